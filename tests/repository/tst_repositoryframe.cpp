/*
 * Checks the repository from the outside in: which API base addresses it accepts, what a new
 * object reports, how its properties notify, and what its start and its timers do without a
 * session. Each object is built from RepositoryOptions, which the constructor acts on, so
 * preference files, the listening service and the clock have to be ready beforehand.
 * RepositoryTestProbe opens the private state where the public surface does not show enough.
 */
#include "config/buildconfig.h"
#include "repository/desktoprepository.h"

#include "support/fakeclock.h"
#include "support/fakeservice.h"
#include "support/repositoryprobe.h"
#include "support/tempdatadir.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

class RepositoryFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Both names become the tail of AppLocalDataLocation, which the last test compares, so
        // they are set before any repository exists.
        QCoreApplication::setOrganizationName(QStringLiteral("Zenvaro"));
        QCoreApplication::setApplicationName(QStringLiteral("Zenvaro Pro"));
        QStandardPaths::setTestModeEnabled(true);
    }

    void apiBaseAcceptance_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("allowLocalApi");
        QTest::addColumn<bool>("kept");

        // The rows are derived from the configured origin and host, so the table stays valid when
        // the build configuration changes.
        const QString origin = QString::fromLatin1(BuildConfig::apiOrigin);
        const QString host = QString::fromLatin1(BuildConfig::apiHost);
        QTest::newRow("built-in origin") << origin << false << true;
        // A port is the one addition to the built-in origin that is kept. A path, even a bare
        // slash, a query, a fragment, user info or plain http gets the address refused.
        QTest::newRow("api host with port") << origin + QStringLiteral(":8443") << false << true;
        QTest::newRow("api host with path") << origin + QStringLiteral("/v1") << false << false;
        QTest::newRow("api host with slash") << origin + QStringLiteral("/") << false << false;
        QTest::newRow("api host over http") << QStringLiteral("http://") + host << false << false;
        QTest::newRow("api host with user") << QStringLiteral("https://me@") + host << false << false;
        QTest::newRow("api host with query") << origin + QStringLiteral("?x=1") << false << false;
        QTest::newRow("api host with fragment") << origin + QStringLiteral("#x") << false << false;
        QTest::newRow("other https host") << QStringLiteral("https://api.other.example") << false << false;
        // The host has to match as a whole; a longer name that merely begins with it is a
        // different host.
        QTest::newRow("host suffix") << QStringLiteral("https://") + host + QStringLiteral(".evil.example")
                                     << false << false;
        // The same address as in the next row, so the switch alone decides between refused and
        // kept.
        QTest::newRow("loopback without switch") << QStringLiteral("http://127.0.0.1:8080") << false << false;
        QTest::newRow("loopback http with port") << QStringLiteral("http://127.0.0.1:8080") << true << true;
        QTest::newRow("loopback https") << QStringLiteral("https://127.0.0.1") << true << true;
        QTest::newRow("ipv6 loopback") << QStringLiteral("http://[::1]:9000") << true << true;
        // Loopback rules are looser than those for the API host: http and a path are both accepted
        // once the switch is on.
        QTest::newRow("localhost with path") << QStringLiteral("http://localhost:9000/api") << true << true;
        // The switch opens loopback only. A private network address stays refused, as does a
        // scheme other than http or https.
        QTest::newRow("private address") << QStringLiteral("http://10.0.0.1:8080") << true << false;
        QTest::newRow("loopback ftp") << QStringLiteral("ftp://127.0.0.1") << true << false;
        QTest::newRow("empty") << QString() << true << false;
    }

    void apiBaseAcceptance()
    {
        QFETCH(QString, base);
        QFETCH(bool, allowLocalApi);
        QFETCH(bool, kept);
        QCOMPARE(acceptsApiBase(QUrl(base), allowLocalApi), kept);
    }

    void surfaceStartsInItsInitialState()
    {
        TempDataDir dir;
        RepositoryOptions options;
        options.dataDirectory = dir.path();
        DesktopRepository repository(options);

        // No event is processed between construction and these checks, so they see the starting
        // values before any network answer could change them.
        QCOMPARE(repository.bootstrapping(), true);
        QCOMPARE(repository.authenticated(), false);
        QCOMPARE(repository.busy(), false);
        QCOMPARE(repository.loadingMore(), false);
        QCOMPARE(repository.hasMore(), false);
        QCOMPARE(repository.welcomeVisible(), false);
        QCOMPARE(repository.posterSoundEnabled(), true);
        QCOMPARE(repository.analyticsAvailable(), false);
        // The choice already reads "accepted" while analytics is still unavailable; the two values
        // are independent.
        QCOMPARE(repository.analyticsChoice(), QStringLiteral("accepted"));
        QCOMPARE(repository.pairingRemaining(), 180);
        QCOMPARE(repository.emailLoginPending(), false);
        QCOMPARE(repository.error(), QString());
        QCOMPARE(repository.route(), QStringLiteral("home"));
        QCOMPARE(repository.scope(), QString());
        QCOMPARE(repository.expiresAt(), 0);
        QCOMPARE(repository.programmeStatus(), QStringLiteral("idle"));
        QCOMPARE(repository.trialCountdownStatus(), QStringLiteral("none"));
        QCOMPARE(repository.trialRemainingSeconds(), 0);
        QVERIFY(repository.account().isEmpty());
        QVERIFY(repository.items().isEmpty());
        QCOMPARE(repository.analyticsEpoch(), quint64(1));
    }

    void everyPropertyNotifiesThroughOneSignal()
    {
        const QMetaObject &meta = DesktopRepository::staticMetaObject;
        const QSet<QByteArray> trialProperties{"trialCountdownStatus", "trialCountdownText",
                                               "trialRemainingSeconds"};
        int properties = 0;
        // Starting at propertyOffset leaves out what QObject declares. Its objectName is writable
        // and has a notify signal of its own, so it would fail the checks below.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            ++properties;
            QVERIFY2(!property.isWritable(), property.name());
            QVERIFY2(property.hasNotifySignal(), property.name());
            // The three trial properties share a separate signal, so a countdown change need not
            // wake everything that listens to stateChanged.
            const QByteArray expected = trialProperties.contains(property.name())
                ? QByteArrayLiteral("trialCountdownChanged")
                : QByteArrayLiteral("stateChanged");
            QCOMPARE(property.notifySignal().name(), expected);
        }
        // Pins the size of the surface: whoever adds or removes a property has to change this
        // number, and the set above if it belongs to the trial countdown.
        QCOMPARE(properties, 43);
    }

    void posterSoundPreferenceIsReadAtConstruction()
    {
        TempDataDir dir;
        // The file has to be in place before the constructor runs, as the test reads the result
        // without turning the event loop.
        QVERIFY(dir.write(QStringLiteral("preferences.ini"), "[General]\nposterSoundEnabled=false\n"));
        RepositoryOptions options;
        options.dataDirectory = dir.path();
        DesktopRepository repository(options);
        QCOMPARE(repository.posterSoundEnabled(), false);
    }

    void unreadablePreferencesLeaveTheSoundOn()
    {
        TempDataDir dir;
        // The explicit length of 10 is needed because the third byte is zero; without it
        // QByteArray would stop after two bytes.
        QVERIFY(dir.write(QStringLiteral("preferences.ini"), QByteArray("\xff\xfe\x00garbage", 10)));
        RepositoryOptions options;
        options.dataDirectory = dir.path();
        DesktopRepository repository(options);
        QCOMPARE(repository.posterSoundEnabled(), true);
    }

    void analyticsConfigurationIsRequestedOnceWithoutASession()
    {
        FakeService service;
        QVERIFY(service.listen());
        TempDataDir dir;
        RepositoryOptions options;
        options.apiBaseUrl = service.baseUrl();
        // The fake service listens on loopback, which is accepted only with this switch; otherwise
        // the built-in origin would be used instead.
        options.allowLocalApi = true;
        options.dataDirectory = dir.path();
        DesktopRepository repository(options);
        QSignalSpy changed(&repository, &DesktopRepository::stateChanged);

        QTRY_VERIFY(repository.analyticsAvailable());
        QVERIFY(changed.count() >= 1);
        // Two counts together: the configuration was fetched once, and nothing else was sent.
        QCOMPARE(service.server().count("GET", QStringLiteral("/analytics/config")), 1);
        QCOMPARE(service.server().requests().size(), 1);
        QCOMPARE(repository.authenticated(), false);
    }

    void accountRefreshTimerIdlesWithoutASession()
    {
        FakeService service;
        QVERIFY(service.listen());
        TempDataDir dir;
        // Declared before the repository and therefore destroyed after it, so the clock function
        // in the options stays usable for the repository's whole life.
        FakeClock wall(1'700'000'000'000);
        RepositoryOptions options;
        options.apiBaseUrl = service.baseUrl();
        options.allowLocalApi = true;
        options.dataDirectory = dir.path();
        options.wallClock = wall.fn();
        DesktopRepository repository(options);
        // Letting the start-up request through first means that any further request or
        // stateChanged below must come from the timer handlers.
        QTRY_COMPARE(service.server().requests().size(), 1); // the analytics configuration

        auto &d = RepositoryTestProbe::of(repository);
        QVERIFY(d.accountRefreshTimer.isActive());
        QCOMPARE(d.accountRefreshTimer.interval(), 60000);
        QVERIFY(d.accessExpiryTimer.isActive());
        QCOMPARE(d.accessExpiryTimer.interval(), 250);
        QSignalSpy changed(&repository, &DesktopRepository::stateChanged);
        // The handlers are called directly, so five minutes pass on the fake clock without waiting
        // for the real intervals of 60000 and 250 ms.
        for (int minute = 0; minute < 5; ++minute) {
            wall.advance(60000);
            d.refreshAccountOnTimer();
            d.checkAccessExpiry();
        }
        // Gives queued signals and requests a turn before the checks that nothing happened.
        QCoreApplication::processEvents();
        QCOMPARE(service.server().requests().size(), 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(repository.busy(), false);
    }

    void unacceptableBaseFallsBackToTheBuiltInOrigin()
    {
        TempDataDir dir;
        RepositoryOptions options;
        // The loopback address is given without allowLocalApi, so it is refused, and the
        // constructor replaces it instead of failing.
        options.apiBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        options.dataDirectory = dir.path();
        DesktopRepository repository(options);
        QCOMPARE(RepositoryTestProbe::of(repository).options.apiBaseUrl, builtInApiBase());
    }

    void emptyDataDirectoryUsesTheLocalDataLocation()
    {
        DesktopRepository repository;
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        QCOMPARE(repository.dataDirectory(), expected);
        // Guards the comparison above, which would also pass if both sides were wrong alike: the
        // path has to end in the names set in initTestCase.
        QVERIFY(expected.endsWith(QStringLiteral("/Zenvaro/Zenvaro Pro")));
    }
};

QTEST_GUILESS_MAIN(RepositoryFrameTest)
#include "tst_repositoryframe.moc"
