#include "support/fakeservice.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Answer
{
    int status = 0;
    QByteArray body;
};

Answer fetch(const QUrl &url, const QByteArray &method = QByteArrayLiteral("GET"))
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(15000))
        return {};
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

QJsonObject object(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

} // namespace

class TestFakeService : public QObject
{
    Q_OBJECT

private slots:
    void servesAnEnabledAnalyticsConfiguration()
    {
        FakeService service;
        QVERIFY(service.listen());
        const Answer answer = fetch(service.url(QStringLiteral("/analytics/config")));
        QCOMPARE(answer.status, 200);
        const QJsonObject expected{
            {QStringLiteral("schema"), 1},
            {QStringLiteral("consentVersion"), 1},
            {QStringLiteral("windows"), QJsonObject{{QStringLiteral("enabled"), true},
                                                    {QStringLiteral("measurementId"), QStringLiteral("G-ZENVARO1")}}},
        };
        QCOMPARE(object(answer.body), expected);
        QCOMPARE(service.server().count("GET", QStringLiteral("/analytics/config")), 1);
    }

    void servesWhatTheStateHolds()
    {
        FakeService service;
        QVERIFY(service.listen());
        QJsonObject windows = service.data().analyticsConfig.value(QStringLiteral("windows")).toObject();
        windows.insert(QStringLiteral("enabled"), 1);
        service.data().analyticsConfig.insert(QStringLiteral("windows"), windows);
        const Answer answer = fetch(service.url(QStringLiteral("/analytics/config")));
        QCOMPARE(answer.status, 200);
        QCOMPARE(object(answer.body).value(QStringLiteral("windows")).toObject().value(QStringLiteral("enabled")),
                 QJsonValue(1));
    }

    void unknownEndpointsAnswer404_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("unknown path") << QByteArray("GET") << QStringLiteral("/no/such/endpoint");
        QTest::newRow("other method") << QByteArray("POST") << QStringLiteral("/analytics/config");
        QTest::newRow("trailing slash") << QByteArray("GET") << QStringLiteral("/analytics/config/");
    }

    void unknownEndpointsAnswer404()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        FakeService service;
        QVERIFY(service.listen());
        const Answer answer = fetch(service.url(path), method);
        QCOMPARE(answer.status, 404);
        QCOMPARE(answer.body, QByteArray("{}"));
    }

    void scriptedReplyGoesBeforeTheHandler()
    {
        FakeService service;
        QVERIFY(service.listen());
        service.server().enqueue("GET", QStringLiteral("/analytics/config"), FakeReply::empty(204));
        QCOMPARE(fetch(service.url(QStringLiteral("/analytics/config"))).status, 204);
        QCOMPARE(fetch(service.url(QStringLiteral("/analytics/config"))).status, 200);
    }
};

QTEST_GUILESS_MAIN(TestFakeService)
#include "tst_fakeservice.moc"
