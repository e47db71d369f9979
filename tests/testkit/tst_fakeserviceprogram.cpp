/*
 * Launches the program named by an environment variable as a child process and checks it from
 * outside, through its output, its replies and its exit code. Each test that talks to the service
 * starts a process of its own, reads the base address from the first output line and sends
 * requests there, so no server state passes between tests or data rows. Waiting is done in ways
 * that keep process output and network replies arriving, and every wait has a time limit. The
 * serving tests end by sending a signal and waiting for the process to leave.
 */
#include "support/fakeartwork.h"
#include "support/fakeservice.h"
#include "support/tempdatadir.h"
#include "support/testtls.h"

#include <QDateTime>
#include <QImage>
#include <QSslCertificate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <signal.h>

// The zenvaro-fake-service program as scripts/demo runs it.
class TestFakeServiceProgram : public QObject
{
    Q_OBJECT

private:
    // An unset variable gives an empty string, which initTestCase() turns into a failure before a
    // process is started.
    static QString program() { return qEnvironmentVariable("ZENVARO_FAKE_SERVICE"); }

    // Starts the program with the switches and returns its base address.
    static QUrl start(QProcess &process, const QStringList &switches)
    {
        process.start(program(), QStringList{QStringLiteral("--print-base")} + switches);
        // An empty QUrl stands for a failed start. It is not valid, so callers check isValid()
        // before they send anything.
        if (!process.waitForStarted(10000))
            return {};
        // canReadLine() stays false for a partial line, so the address cannot be read cut in half.
        if (!QTest::qWaitFor([&] { return process.canReadLine(); }, 15000))
            return {};
        // The line end has to go, or it would become part of the URL.
        return QUrl(QString::fromUtf8(process.readLine().trimmed()));
    }

    // One request of the demo account; the reply's JSON object.
    static QJsonObject call(const QUrl &base, const QByteArray &method, const QString &path,
                            const QJsonObject &body = {})
    {
        // Declared before the reply, so the reply is destroyed first. A reply is a child of its
        // manager; in the other order it would be deleted twice.
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(base.toString() + path));
        request.setRawHeader("Authorization", "Bearer demo-access-token");
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // An omitted body is sent as the empty object {}, also with GET.
        std::unique_ptr<QNetworkReply> reply(
            network.sendCustomRequest(request, method, QJsonDocument(body).toJson(QJsonDocument::Compact)));
        // Attaching the spy after sending loses nothing: finished comes from the event loop, which
        // does not run before wait().
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(15000))
            return {};
        // The HTTP status is not looked at. A timeout or a body that is not a JSON object ends as
        // an empty object, so it shows up as a wrong field value in the caller.
        return QJsonDocument::fromJson(reply->readAll()).object();
    }

private slots:
    void initTestCase()
    {
        // QtTest skips the other tests when this one fails, so a missing variable gives one clear
        // message instead of a failed start in each test.
        QVERIFY2(!program().isEmpty(), "ZENVARO_FAKE_SERVICE is not set");
    }

    void printsItsBaseServesAndQuitsOnSignal_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void printsItsBaseServesAndQuitsOnSignal()
    {
        QFETCH(int, signalNumber);
        QProcess process;
        // The folder given to --data has to exist; refusesBadOptions() shows that a missing one
        // ends the program with code 2.
        process.start(program(), {QStringLiteral("--print-base"), QStringLiteral("--data"), QDir::tempPath()});
        QVERIFY(process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 15000);
        const QUrl base(QString::fromUtf8(process.readLine().trimmed()));
        QCOMPARE(base.scheme(), QStringLiteral("http"));
        QCOMPARE(base.host(), QStringLiteral("127.0.0.1"));
        // port() is -1 when the URL names no port, so the printed address must hold one.
        QVERIFY(base.port() > 0);
        // Requests are built by joining strings, so a trailing slash here would give
        // //analytics/config.
        QVERIFY(base.path().isEmpty());

        QNetworkAccessManager network;
        // No Authorization header is set: this route has to answer without a signed-in account.
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(base.toString() + QStringLiteral("/analytics/config")))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(15000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("schema")), QJsonValue(1));

        // kill() can send either signal, while QProcess::terminate() sends SIGTERM only.
        QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
        QVERIFY(process.waitForFinished(15000));
        // A process that dies from the signal itself is reported as CrashExit, so the program has
        // to handle the signal and return 0.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // Each switch changes its one side of the demo account and nothing else.
    void switchesShapeTheDemoAccount_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<bool>("welcomeOffered");
        QTest::addColumn<bool>("accessOpen");
        // Every row is checked against all three columns. For --access-ended, for instance,
        // approval and the welcome offer must still behave as they do without switches.
        QTest::newRow("none") << QStringList() << true << true << true;
        QTest::newRow("--never-approve") << QStringList{QStringLiteral("--never-approve")} << false << true << true;
        QTest::newRow("--no-welcome-offer") << QStringList{QStringLiteral("--no-welcome-offer")} << true << false
                                            << true;
        QTest::newRow("--access-ended") << QStringList{QStringLiteral("--access-ended")} << true << true << false;
    }

    void switchesShapeTheDemoAccount()
    {
        QFETCH(QStringList, switches);
        QFETCH(bool, approved);
        QFETCH(bool, welcomeOffered);
        QFETCH(bool, accessOpen);
        QProcess process;
        const QUrl base = start(process, switches);
        QVERIFY(base.isValid());

        // The demo approves after two pending polls.
        const QJsonObject pairing = call(base, "POST", QStringLiteral("/auth/device/start"));
        // The poll sends back both values from the start reply, and the same object serves all
        // three polls.
        const QJsonObject poll{{QStringLiteral("requestId"), pairing.value(QStringLiteral("requestId"))},
                               {QStringLiteral("deviceSecret"), pairing.value(QStringLiteral("deviceSecret"))}};
        QStringList statuses;
        for (int i = 0; i < 3; ++i)
            statuses.append(call(base, "POST", QStringLiteral("/auth/device/token"), poll)
                                .value(QStringLiteral("status")).toString());
        // Comparing the whole list also catches an approval that comes too early, such as pending,
        // authorized, authorized.
        QCOMPARE(statuses, QStringList({QStringLiteral("pending"), QStringLiteral("pending"),
                                        approved ? QStringLiteral("authorized") : QStringLiteral("pending")}));

        const QJsonObject offer = call(base, "GET", QStringLiteral("/me/welcome-offer"));
        // Compared as a QJsonValue, a missing field fails even where false is expected; toBool()
        // would turn it into false.
        QCOMPARE(offer.value(QStringLiteral("eligible")), QJsonValue(welcomeOffered));
        QCOMPARE(offer.value(QStringLiteral("state")).toString(),
                 welcomeOffered ? QStringLiteral("pending") : QStringLiteral("not_eligible"));

        const QJsonObject user = call(base, "GET", QStringLiteral("/me")).value(QStringLiteral("user")).toObject();
        QCOMPARE(user.value(QStringLiteral("hasActiveSubscription")), QJsonValue(accessOpen));
        // The end date is needed in every row, also when access has ended. A missing level in the
        // nested objects gives an empty string and so an invalid date, which the next check
        // catches.
        const QDateTime endsAt = QDateTime::fromString(
            user.value(QStringLiteral("activePackage")).toObject().value(QStringLiteral("endsAt")).toString(),
            Qt::ISODateWithMs);
        QVERIFY(endsAt.isValid());
        // The date has to agree with the flag: still ahead while access is open, already past once
        // it has ended.
        QCOMPARE(endsAt > QDateTime::currentDateTimeUtc(), accessOpen);

        process.terminate();
        QVERIFY(process.waitForFinished(15000));
    }

    // The demo's artwork comes over TLS from the program itself, at addresses
    // written once that server listens.
    void servesTheArtworkOverTls()
    {
        TempDataDir dir;
        const QString poster = FakeService::demoArtworkPlaceholder() + QStringLiteral("/posters/movie-7.jpg");
        const QJsonArray movies{QJsonObject{{QStringLiteral("stream_id"), 7}, {QStringLiteral("name"), QStringLiteral("Işık")},
                                            {QStringLiteral("stream_icon"), poster}}};
        QVERIFY(dir.write(QStringLiteral("provider/get_vod_streams.json"), QJsonDocument(movies).toJson()));
        // The size identifies the picture after the round trip. JPEG is lossy, so comparing pixels
        // exactly would not work.
        QImage drawn(30, 45, QImage::Format_RGB32);
        drawn.fill(Qt::darkMagenta);
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("artwork/posters"))));
        // The file is poster-00.jpg while the list asks for movie-7.jpg, so the program has to
        // answer a name that the folder does not contain.
        QVERIFY(drawn.save(dir.filePath(QStringLiteral("artwork/posters/poster-00.jpg"))));

        QProcess process;
        const QUrl base = start(process, {QStringLiteral("--data"), dir.path()});
        QVERIFY(base.isValid());
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> list(network.get(QNetworkRequest(QUrl(
            base.toString() + QStringLiteral("/player_api.php?username=demo-viewer&password=demo-secret&action=get_vod_streams")))));
        QSignalSpy listed(list.get(), &QNetworkReply::finished);
        QVERIFY(listed.wait(15000));
        const QUrl address(QJsonDocument::fromJson(list->readAll()).array().at(0).toObject()
                               .value(QStringLiteral("stream_icon")).toString());
        QCOMPARE(address.scheme(), QStringLiteral("https"));
        QCOMPARE(address.host(), QStringLiteral("127.0.0.1"));
        // A port other than the base's shows that the pictures come from a second listener.
        QVERIFY(address.port() > 0 && address.port() != base.port());
        QCOMPARE(address.path(), QStringLiteral("/posters/movie-7.jpg"));

        // Owns the managers made by fetch(). It must be declared before the replies, which are
        // then destroyed first and not deleted a second time by their managers.
        QObject managers;
        const auto fetch = [&](const QString &path, bool trusting, int timeoutMs = 0) {
            // A manager per request: a connection already verified would be reused.
            auto *network = new QNetworkAccessManager(&managers);
            // Only the path is swapped; scheme, host and port stay those of the artwork server.
            QNetworkRequest request(address.resolved(QUrl(path)));
            // The manual policy hands the 302 to the test as an ordinary reply instead of letting
            // Qt act on it.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            if (timeoutMs > 0)
                request.setTransferTimeout(timeoutMs);
            QSslConfiguration tls = request.sslConfiguration();
            // The CA is added to this one request, so a fetch with trusting set to false cannot
            // verify the certificate.
            if (trusting)
                tls.addCaCertificates(QSslCertificate::fromPath(TestTls::caCertificatePath()));
            request.setSslConfiguration(tls);
            auto reply = std::unique_ptr<QNetworkReply>(network->get(request));
            QSignalSpy finished(reply.get(), &QNetworkReply::finished);
            // A timeout only warns and still returns the reply. The warning tells which path a
            // failed check further down belongs to.
            if (!finished.wait(15000))
                qWarning("no answer for %s", qPrintable(path));
            return reply;
        };
        auto image = fetch(address.path(), true);
        QCOMPARE(image->error(), QNetworkReply::NoError);
        QCOMPARE(QImage::fromData(image->readAll()).size(), drawn.size());
        // The missing CA is the only difference from the fetch that succeeded.
        QCOMPARE(fetch(address.path(), false)->error(), QNetworkReply::SslHandshakeFailedError);

        auto redirect = fetch(FakeArtworkServer::insecureRedirectPath(), true);
        QCOMPARE(redirect->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
        QCOMPARE(QUrl(QString::fromUtf8(redirect->rawHeader("Location"))).scheme(), QStringLiteral("http"));
        // The 500 ms limit ends this request well before the 15 s wait does; Qt reports a transfer
        // timeout as a cancelled operation.
        auto stalled = fetch(FakeArtworkServer::stalledPath(), true, 500);
        QCOMPARE(stalled->error(), QNetworkReply::OperationCanceledError);

        process.terminate();
        QVERIFY(process.waitForFinished(15000));
    }

    void logsTheNamesOfTheAnalyticsEventsItReceives()
    {
        QProcess process;
        process.start(program(), {QStringLiteral("--print-base")});
        QVERIFY(process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 15000);
        const QUrl base(QString::fromUtf8(process.readLine().trimmed()));

        const QJsonObject batch{
            {QStringLiteral("clientId"), QStringLiteral("client-1")},
            {QStringLiteral("sessionId"), 1},
            {QStringLiteral("events"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("app_screen_view")}},
                                                  QJsonObject{{QStringLiteral("name"), QStringLiteral("logout")}}}},
        };
        QNetworkAccessManager network;
        // The unknown token goes first and its reply is awaited, so once the 202 line is in the
        // log, the 401 line is expected there too.
        for (const QByteArray &token : {QByteArray("stranger"), QByteArray("demo-access-token")}) {
            QNetworkRequest request(QUrl(base.toString() + QStringLiteral("/me/analytics/events")));
            request.setRawHeader("Content-Type", "application/json");
            request.setRawHeader("Authorization", "Bearer " + token);
            std::unique_ptr<QNetworkReply> reply(network.post(request, QJsonDocument(batch).toJson()));
            QSignalSpy finished(reply.get(), &QNetworkReply::finished);
            QVERIFY(finished.wait(15000));
        }
        QByteArray log;
        // Each read empties the process buffer, so the pieces are gathered in log. The condition
        // runs again on every try, and a line split over two reads is still found.
        QTRY_VERIFY_WITH_TIMEOUT((log += process.readAllStandardError()).contains("analytics events 202: app_screen_view logout\n"), 15000);
        QVERIFY(log.contains("analytics events 401: app_screen_view logout\n"));

        QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
        QVERIFY(process.waitForFinished(15000));
        QCOMPARE(process.exitCode(), 0);
    }

    void refusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("port not a number") << QStringList{QStringLiteral("--port"), QStringLiteral("abc")};
        // 70000 parses as a number but lies above 65535, the highest TCP port, so the range is
        // tested apart from the parsing.
        QTest::newRow("port out of range") << QStringList{QStringLiteral("--port"), QStringLiteral("70000")};
        QTest::newRow("data not a folder") << QStringList{QStringLiteral("--data"), QStringLiteral("/nonexistent/zenvaro-demo")};
    }

    void refusesBadOptions()
    {
        QFETCH(QStringList, arguments);
        QProcess process;
        process.start(program(), arguments);
        // The program has to leave by itself; if it accepted the option and went on serving, this
        // wait would time out.
        QVERIFY(process.waitForFinished(15000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(!process.readAllStandardError().isEmpty());
    }
};

// Runs with a QCoreApplication, so no display is needed; QImage works without one.
QTEST_GUILESS_MAIN(TestFakeServiceProgram)
#include "tst_fakeserviceprogram.moc"
