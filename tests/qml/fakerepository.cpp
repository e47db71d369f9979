/*
 * Sets up the fake's starting state: the base class first gives the properties declared by this
 * class their types' empty values, then the defaults below replace those that start otherwise,
 * such as 180 for `pairingRemaining`.
 */
#include "fakerepository.h"

// The values of a freshly constructed repository (tst_qmlfakes compares them).
FakeRepository::FakeRepository(QObject *parent) : FakeQmlObject(parent)
{
    initialiseState(staticMetaObject, {
        {QStringLiteral("bootstrapping"), true},
        {QStringLiteral("posterSoundEnabled"), true},
        {QStringLiteral("analyticsChoice"), QStringLiteral("accepted")},
        {QStringLiteral("pairingRemaining"), 180},
        {QStringLiteral("route"), QStringLiteral("home")},
        {QStringLiteral("sectionTitle"), QStringLiteral("Ana Sayfa")},
        {QStringLiteral("programmeStatus"), QStringLiteral("idle")},
        {QStringLiteral("trialCountdownStatus"), QStringLiteral("none")},
    });
}
