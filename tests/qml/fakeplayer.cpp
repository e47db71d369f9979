#include "fakeplayer.h"

// The values of a freshly constructed player (tst_qmlfakes compares them).
FakePlayer::FakePlayer(QObject *parent) : FakeQmlObject(parent)
{
    initialiseState(staticMetaObject, {
        {QStringLiteral("controlsVisible"), true},
        {QStringLiteral("fullScreen"), true},
        {QStringLiteral("volume"), 85},
        {QStringLiteral("rate"), 1.0},
        {QStringLiteral("aspect"), QStringLiteral("Otomatik")},
        {QStringLiteral("audioTrack"), -1},
        {QStringLiteral("subtitleTrack"), -1},
    });
}
