/*
 * Compares the fakes with the real classes through Qt's metaobjects, then checks the fakes' own
 * controls. Properties and methods are turned into sorted lines of text, so that a difference in
 * type, notify signal or signature shows up as two unequal strings; the starting values are read
 * from one live object of each kind. The later tests drive a FakeRepository directly or through a
 * QJSEngine, which is needed where an answer is a JavaScript function or an error must be
 * reported.
 */
#include "fakeplayer.h"
#include "fakerepository.h"

#include "player/desktopplayer.h"
#include "repository/desktoprepository.h"

#include "support/repositoryharness.h"

#include <QJSEngine>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

// The fakes of the Quick Tests must look to QML exactly like the real classes:
// the same properties with the same types and notify signals, the same signals
// and invokable methods, and the values of a fresh object.
class QmlFakesTest : public QObject
{
    Q_OBJECT

private:
    // Starting at propertyOffset leaves out inherited properties such as `objectName`, so a
    // different base class doesn't matter. A line reads "bool busy notify stateChanged()", with "
    // writable" or " constant" added where it applies.
    static QStringList propertiesOf(const QMetaObject &meta)
    {
        QStringList list;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            list.append(QStringLiteral("%1 %2 notify %3%4%5")
                            .arg(QString::fromLatin1(property.typeName()), QString::fromLatin1(property.name()),
                                 QString::fromLatin1(property.notifySignal().methodSignature()),
                                 property.isWritable() ? QStringLiteral(" writable") : QString(),
                                 property.isConstant() ? QStringLiteral(" constant") : QString()));
        }
        list.sort();
        return list;
    }

    // Everything QML can call or connect to: signals and public methods and slots.
    static QStringList methodsOf(const QMetaObject &meta)
    {
        // Indexed by QMetaMethod::MethodType, so the order must follow that enum: Method is 0,
        // Signal 1, Slot 2, Constructor 3. pageItems becomes "method QVariantList pageItems(int)".
        static const char *const kinds[] = {"method", "signal", "slot", "constructor"};
        QStringList list;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.access() != QMetaMethod::Public)
                continue;
            list.append(QStringLiteral("%1 %2 %3")
                            .arg(QString::fromLatin1(kinds[method.methodType()]),
                                 QString::fromLatin1(method.typeName()),
                                 QString::fromLatin1(method.methodSignature())));
        }
        list.sort();
        return list;
    }

    static void compareValues(const QObject &fake, const QObject &real)
    {
        // The real object's properties lead the loop: one the fake lacks reads as an invalid
        // QVariant there. A failed QVERIFY2 returns from this helper alone, so callers make it
        // their last step.
        const QMetaObject *meta = real.metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const char *name = meta->property(i).name();
            QVERIFY2(fake.property(name) == real.property(name),
                     qPrintable(QStringLiteral("%1: fake %2, real %3")
                                    .arg(QString::fromLatin1(name), fake.property(name).toString(),
                                         real.property(name).toString())));
        }
    }

private slots:
    void repositoryLooksLikeTheRealOne()
    {
        QCOMPARE(propertiesOf(FakeRepository::staticMetaObject), propertiesOf(DesktopRepository::staticMetaObject));
        QCOMPARE(methodsOf(FakeRepository::staticMetaObject), methodsOf(DesktopRepository::staticMetaObject));
    }

    void playerLooksLikeTheRealOne()
    {
        QCOMPARE(propertiesOf(FakePlayer::staticMetaObject), propertiesOf(DesktopPlayer::staticMetaObject));
        QCOMPARE(methodsOf(FakePlayer::staticMetaObject), methodsOf(DesktopPlayer::staticMetaObject));
    }

    // A control named like a real member would be mistaken for it in QML. The property lookup
    // includes inherited ones, while methods are checked from the class's own offset on.
    void testControlsDoNotShadowRealNames()
    {
        for (const QString &control : FakeQmlObject::controlNames()) {
            const QByteArray name = control.toLatin1();
            for (const QMetaObject *meta : {&DesktopRepository::staticMetaObject, &DesktopPlayer::staticMetaObject}) {
                QVERIFY2(meta->indexOfProperty(name.constData()) < 0, name.constData());
                for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
                    QVERIFY2(meta->method(i).name() != name, name.constData());
            }
        }
    }

    void repositoryStartsAsAFreshRepository()
    {
        RepositoryHarness real;
        FakeRepository fake;
        compareValues(fake, *real.repository);
    }

    void playerStartsAsAFreshPlayer()
    {
        PlayerOptions options;
        options.tickTimer = false;
        DesktopPlayer real(nullptr, false, options);
        FakePlayer fake;
        compareValues(fake, real);
    }

    void updateEmitsEachNotifySignalOnce()
    {
        FakeRepository fake;
        QSignalSpy state(&fake, &FakeRepository::stateChanged);
        QSignalSpy trial(&fake, &FakeRepository::trialCountdownChanged);

        fake.update({{QStringLiteral("route"), QStringLiteral("account")},
                     {QStringLiteral("authenticated"), true}});
        // Both changed properties share stateChanged, so one emission is expected, not two.
        QCOMPARE(state.count(), 1);
        QCOMPARE(trial.count(), 0);
        QCOMPARE(fake.route(), QStringLiteral("account"));
        QVERIFY(fake.authenticated());

        fake.update({{QStringLiteral("trialCountdownText"), QStringLiteral("Deneme · 00:00:09")},
                     {QStringLiteral("trialRemainingSeconds"), 9}});
        // Still 1 from the first update: the countdown properties notify through their own signal.
        QCOMPARE(state.count(), 1);
        QCOMPARE(trial.count(), 1);
        QCOMPARE(fake.trialRemainingSeconds(), 9);
    }

    void updateRefusesUnknownPropertiesAndWrongTypes_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("unknown property") << QStringLiteral("repository.update({ signedIn: true })");
        QTest::newRow("wrong type") << QStringLiteral("repository.update({ account: [1, 2] })");
        // `objectName` exists on the object, but QObject declares it, not FakeRepository; `update`
        // must accept the subclass's own properties alone.
        QTest::newRow("property of the test controls' base") << QStringLiteral("repository.update({ objectName: 'x' })");
    }

    void updateRefusesUnknownPropertiesAndWrongTypes()
    {
        QFETCH(QString, script);
        QJSEngine engine;
        FakeRepository fake;
        fake.setEngine(&engine);
        // The fake lives on the stack, while newQObject would hand a parentless object to the
        // engine's garbage collector. C++ ownership has to be set so that the engine never deletes
        // it.
        QJSEngine::setObjectOwnership(&fake, QJSEngine::CppOwnership);
        engine.globalObject().setProperty(QStringLiteral("repository"), engine.newQObject(&fake));
        QSignalSpy state(&fake, &FakeRepository::stateChanged);
        const QJSValue result = engine.evaluate(script);
        QVERIFY(result.isError());
        QCOMPARE(state.count(), 0);
        QVERIFY(fake.account().isEmpty());
    }

    void callsAreRecordedAndAnswered()
    {
        // Declared before the fake and so destroyed after it, because the fake keeps JavaScript
        // functions of this engine as answers.
        QJSEngine engine;
        FakeRepository fake;
        fake.setEngine(&engine);
        QJSEngine::setObjectOwnership(&fake, QJSEngine::CppOwnership);
        engine.globalObject().setProperty(QStringLiteral("repository"), engine.newQObject(&fake));

        // Recorded even without an answer, which is why the count of pageItems ends at 2.
        QVERIFY(fake.pageItems(1).isEmpty());
        const QJSValue answer = engine.evaluate(QStringLiteral(
            "repository.respond('pageItems', function (page) { return [{ id: 'p' + page }] });"
            "repository.respond('isFavorite', true);"
            "repository.respond('cancelDeviceLogin', function () { repository.update({ emailLoginPending: false }) });"));
        QVERIFY2(!answer.isError(), qPrintable(answer.toString()));

        const QVariantList rows = fake.pageItems(3);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toMap().value(QStringLiteral("id")).toString(), QStringLiteral("p3"));
        QVERIFY(fake.isFavorite({}));

        // Set to true before the spy exists, so that the single emission counted below comes from
        // the answer's own update during cancelDeviceLogin.
        fake.update({{QStringLiteral("emailLoginPending"), true}});
        QSignalSpy state(&fake, &FakeRepository::stateChanged);
        fake.cancelDeviceLogin();
        QVERIFY(!fake.emailLoginPending());
        QCOMPARE(state.count(), 1);

        fake.chooseWelcome(true, 2);
        // `respond` and `update` are controls and don't appear among the calls.
        QCOMPARE(fake.callNames(),
                 QStringList({QStringLiteral("pageItems"), QStringLiteral("pageItems"), QStringLiteral("isFavorite"),
                              QStringLiteral("cancelDeviceLogin"), QStringLiteral("chooseWelcome")}));
        QCOMPARE(fake.callCount(QStringLiteral("pageItems")), 2);
        // `calls` gives a list of argument lists. The explicit QVariant keeps the inner list as
        // one element, so this reads as one call with the arguments true and 2.
        QCOMPARE(fake.calls(QStringLiteral("chooseWelcome")), QVariantList({QVariant(QVariantList({true, 2}))}));
        fake.clearCalls();
        QCOMPARE(fake.callCount(QStringLiteral("chooseWelcome")), 0);
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(QmlFakesTest)
#include "tst_qmlfakes.moc"
