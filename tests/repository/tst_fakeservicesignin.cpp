#include "repository/desktoprepository.h"

#include "support/analyticsprobe.h"
#include "support/repositoryharness.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <signal.h>

// A repository against the zenvaro-fake-service program, as the demo runs it:
// sign-in by device code, then an authenticated state with a provider scope;
// the program's log shows the analytics events it received.
class TestFakeServiceSignIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(!qEnvironmentVariableIsEmpty("ZENVARO_FAKE_SERVICE"), "ZENVARO_FAKE_SERVICE is not set");
    }

    void signsInByDeviceCode()
    {
        QProcess service;
        service.start(qEnvironmentVariable("ZENVARO_FAKE_SERVICE"), {QStringLiteral("--print-base")});
        QVERIFY(service.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(service.canReadLine(), 15000);
        const QUrl base(QString::fromUtf8(service.readLine().trimmed()));

        TempDataDir dir;
        RepositoryOptions options;
        options.apiBaseUrl = base;
        options.allowLocalApi = true;
        options.dataDirectory = dir.path();
        DesktopRepository repository(options);
        auto &d = RepositoryTestProbe::of(repository);
        repository.restore();
        QVERIFY(!repository.bootstrapping());

        repository.startDeviceLogin();
        QTRY_COMPARE(repository.pairingStatus(), QStringLiteral("pending"));
        QVERIFY(repository.pairingQrSource().startsWith(QStringLiteral("data:image/png;base64,")));
        // The program approves after a few polls; the polls are fired here
        // instead of waiting for their interval.
        for (int polls = 0; polls < 10 && !d.pairingTokenReceived; ++polls) {
            QTRY_VERIFY(d.pairingPollTimer.isActive() || d.pairingTokenReceived);
            if (d.pairingTokenReceived)
                break;
            QVERIFY(fireTimer(d.pairingPollTimer, [&] { d.pollDeviceToken(); }));
            QTRY_VERIFY(!d.pendingPairingReply);
        }
        QTRY_COMPARE(repository.pairingStatus(), QStringLiteral("complete"));
        QVERIFY(repository.authenticated());
        QVERIFY(!repository.scope().isEmpty());
        QVERIFY(repository.account().value(QStringLiteral("canPlay")).toBool());
        QVERIFY(repository.expiresAt() > 0);

        int status = -1;
        d.providerRequest(QStringLiteral("get_live_categories"), QString(),
                          [&](int answered, QJsonDocument) { status = answered; });
        QTRY_COMPARE(status, 200);

        // The sign-in's screen view and the home route's catalogue loads
        // arrive with the next tick.
        QTRY_VERIFY(!repository.busy());
        QByteArray log;
        const auto logged = [&](const QByteArray &line) {
            log += service.readAllStandardError();
            return log.contains(line);
        };
        AnalyticsTestProbe analytics(*d.analytics);
        QVERIFY(repository.analyticsAvailable());
        analytics.tick();
        QTRY_VERIFY_WITH_TIMEOUT(
            logged("analytics events 202: app_screen_view catalog_page_loaded catalog_page_loaded catalog_page_loaded\n"),
            15000);

        // After a token rotation the old token is refused, so the final
        // batch is accepted only when it carries the rotated bearer.
        const QString oldToken = d.session.accessToken;
        std::optional<bool> renewed;
        d.rotate([&](bool ok) { renewed = ok; });
        QTRY_VERIFY(renewed.has_value());
        QVERIFY(*renewed);
        QVERIFY(d.session.accessToken != oldToken);
        QCOMPARE(analytics.accessToken(), d.session.accessToken);
        repository.logout();
        QVERIFY(!repository.authenticated());
        QTRY_VERIFY_WITH_TIMEOUT(logged("analytics events 202: logout\n"), 15000);
        QVERIFY(!log.contains("analytics events 401"));

        QCOMPARE(::kill(pid_t(service.processId()), SIGTERM), 0);
        QVERIFY(service.waitForFinished(15000));
        QCOMPARE(service.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFakeServiceSignIn)
#include "tst_fakeservicesignin.moc"
