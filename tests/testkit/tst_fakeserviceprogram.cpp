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
    static QString program() { return qEnvironmentVariable("ZENVARO_FAKE_SERVICE"); }

private slots:
    void initTestCase()
    {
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
        process.start(program(), {QStringLiteral("--print-base"), QStringLiteral("--data"), QDir::tempPath()});
        QVERIFY(process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 15000);
        const QUrl base(QString::fromUtf8(process.readLine().trimmed()));
        QCOMPARE(base.scheme(), QStringLiteral("http"));
        QCOMPARE(base.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(base.port() > 0);
        QVERIFY(base.path().isEmpty());

        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(base.toString() + QStringLiteral("/analytics/config")))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(15000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("schema")), QJsonValue(1));

        QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
        QVERIFY(process.waitForFinished(15000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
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
        for (const QByteArray &token : {QByteArray("stranger"), QByteArray("demo-access-token")}) {
            QNetworkRequest request(QUrl(base.toString() + QStringLiteral("/me/analytics/events")));
            request.setRawHeader("Content-Type", "application/json");
            request.setRawHeader("Authorization", "Bearer " + token);
            std::unique_ptr<QNetworkReply> reply(network.post(request, QJsonDocument(batch).toJson()));
            QSignalSpy finished(reply.get(), &QNetworkReply::finished);
            QVERIFY(finished.wait(15000));
        }
        QByteArray log;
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
        QTest::newRow("port out of range") << QStringList{QStringLiteral("--port"), QStringLiteral("70000")};
        QTest::newRow("data not a folder") << QStringList{QStringLiteral("--data"), QStringLiteral("/nonexistent/zenvaro-demo")};
    }

    void refusesBadOptions()
    {
        QFETCH(QStringList, arguments);
        QProcess process;
        process.start(program(), arguments);
        QVERIFY(process.waitForFinished(15000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(!process.readAllStandardError().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFakeServiceProgram)
#include "tst_fakeserviceprogram.moc"
