/*
 * Drives a fake HTTP service through real requests and checks both what a client receives and what
 * the service records about it. Most tests start their own FakeService, call listen() before using
 * an address from url(), and steer later replies by changing data() between requests. fetch() and
 * post() spin the event loop while they wait, so a service living in the test's own thread can
 * answer them. A client that blocks its thread needs FakeServiceThread instead, and a request that
 * must stay open is started by hand, because the helpers return only after it finishes or times
 * out.
 */
#include "support/fakeservice.h"
#include "support/servicethread.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

namespace {

// A status of 0 means that no HTTP response came, through a timeout or a failed connection, so
// comparing it with a real code fails the test.
struct Answer
{
    int status = 0;
    QByteArray body;
};

// Sends one request without a body or credentials and waits up to 15 seconds for the end of its
// reply.
Answer fetch(const QUrl &url, const QByteArray &method = QByteArrayLiteral("GET"))
{
    // The manager must be declared before the reply. It is the reply's parent and would delete it
    // first if destroyed first, leaving the unique_ptr to delete it again.
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // With the manual policy a redirect would come back as its own 3xx status instead of being
    // followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // A reply that is already finished will not emit the signal again, so waiting for it would run
    // into the timeout. The state is therefore asked first.
    if (!reply->isFinished() && !finished.wait(15000))
        return {};
    // The attribute is invalid when no response arrived, and toInt() turns that into 0.
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

// A POST with a JSON body and, when given, a bearer token.
Answer post(const QUrl &url, const QJsonObject &body, const QString &bearer = QString())
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    // Without a token the header is left out altogether, not sent empty. The tests use this to
    // post as a client that is not signed in.
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    std::unique_ptr<QNetworkReply> reply(network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(15000))
        return {};
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

// Builds an upload whose event ids come from the position in the list: two names give event-0 and
// event-1. The numbering restarts with every batch, so ids repeat between uploads.
QJsonObject eventsBatch(const QStringList &names)
{
    QJsonArray events;
    for (int i = 0; i < names.size(); ++i)
        events.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("event-%1").arg(i)},
                                  {QStringLiteral("name"), names.at(i)}});
    return {{QStringLiteral("schema"), 1},
            {QStringLiteral("consentVersion"), 1},
            {QStringLiteral("clientPlatform"), QStringLiteral("windows")},
            {QStringLiteral("clientId"), QStringLiteral("client-1")},
            {QStringLiteral("sessionId"), 1700000000},
            {QStringLiteral("events"), events}};
}

// Text that is not JSON, or JSON that is not an object, gives an empty object, so a bad body shows
// up as a failed comparison.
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
        // The objects are compared whole, so a missing key and an additional one both fail.
        const QJsonObject expected{
            {QStringLiteral("schema"), 1},
            {QStringLiteral("consentVersion"), 1},
            {QStringLiteral("windows"), QJsonObject{{QStringLiteral("enabled"), true},
                                                    {QStringLiteral("measurementId"), QStringLiteral("G-ZENVARO1")}}},
        };
        QCOMPARE(object(answer.body), expected);
        // The server logs requests by method and path, and the single fetch above must appear
        // there exactly once.
        QCOMPARE(service.server().count("GET", QStringLiteral("/analytics/config")), 1);
    }

    void servesWhatTheStateHolds()
    {
        FakeService service;
        QVERIFY(service.listen());
        // toObject() returns a copy, so the changed object has to be inserted again below to reach
        // the service.
        QJsonObject windows = service.data().analyticsConfig.value(QStringLiteral("windows")).toObject();
        // The number 1 replaces the boolean true. QJsonValue keeps the two types apart, so the
        // comparison below passes only if the service sends its state on without turning it into a
        // boolean.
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
        // This path exists for GET, as the tests above show, so the row proves that the method
        // takes part in the lookup.
        QTest::newRow("other method") << QByteArray("POST") << QStringLiteral("/analytics/config");
        QTest::newRow("trailing slash") << QByteArray("GET") << QStringLiteral("/analytics/config/");
    }

    void unknownEndpointsAnswer404()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        FakeService service;
        QVERIFY(service.listen());
        // The POST row sends no body, so the 404 depends on the method and path alone.
        const Answer answer = fetch(service.url(path), method);
        QCOMPARE(answer.status, 404);
        QCOMPARE(answer.body, QByteArray("{}"));
    }

    void takesAnalyticsUploadsWithTheBearer()
    {
        FakeService service;
        QVERIFY(service.listen());
        QSignalSpy received(&service, &FakeService::analyticsEventsReceived);
        const QUrl events = service.url(QStringLiteral("/me/analytics/events"));

        // A refused upload is recorded and signalled like an accepted one, which is why the checks
        // below expect two batches and two signals.
        const Answer refused = post(events, eventsBatch({QStringLiteral("login")}), QStringLiteral("stranger"));
        QCOMPARE(refused.status, 401);
        const Answer taken = post(events, eventsBatch({QStringLiteral("app_screen_view"), QStringLiteral("logout")}),
                                  service.data().accessToken);
        QCOMPARE(taken.status, 202);
        // The reply counts the events of this upload alone: two names were sent, and the one in
        // the refused batch is not added.
        QCOMPARE(object(taken.body), (QJsonObject{{QStringLiteral("accepted"), 2}}));

        QCOMPARE(service.data().analyticsBatches.size(), 2);
        QCOMPARE(service.data().analyticsBatches.value(0).status, 401);
        const auto &batch = service.data().analyticsBatches.value(1);
        // The header is stored in full, with its "Bearer " prefix.
        QCOMPARE(batch.authorization, "Bearer " + service.data().accessToken.toUtf8());
        QCOMPARE(batch.clientId, QStringLiteral("client-1"));
        QCOMPARE(batch.sessionId, 1700000000);
        QCOMPARE(batch.names, (QStringList{QStringLiteral("app_screen_view"), QStringLiteral("logout")}));
        QCOMPARE(batch.ids, (QStringList{QStringLiteral("event-0"), QStringLiteral("event-1")}));
        QCOMPARE(received.count(), 2);
        // The outer index picks the emission and the inner one its argument: here the names and
        // then the status of the second upload.
        QCOMPARE(received.value(1).value(0).toStringList(), batch.names);
        QCOMPARE(received.value(1).value(1).toInt(), 202);
    }

    // A setting in data() stays in force until it is changed, so every step puts its own back
    // before the next one begins.
    void analyticsUploadVariants()
    {
        FakeService service;
        QVERIFY(service.listen());
        const QUrl events = service.url(QStringLiteral("/me/analytics/events"));
        const QString token = service.data().accessToken;

        // The token is valid, so the 413 comes from the configured status and not from the check
        // of the bearer.
        service.data().analyticsEventsStatus = 413;
        QCOMPARE(post(events, eventsBatch({QStringLiteral("search")}), token).status, 413);

        service.data().analyticsEventsStatus = 202;
        service.data().analyticsEventsOversized = true;
        const Answer large = post(events, eventsBatch({QStringLiteral("search")}), token);
        QCOMPARE(large.status, 202);
        // The status is still 202; the switch changes the size of the body, which is checked to
        // the byte.
        QCOMPARE(large.body.size(), 16385);
        service.data().analyticsEventsOversized = false;

        service.data().analyticsEventsDelayMs = 150;
        QElapsedTimer clock;
        // The clock starts before the request is sent, so the measured time includes connection
        // work and only a lower bound can be checked.
        clock.start();
        QCOMPARE(post(events, eventsBatch({QStringLiteral("search")}), token).status, 202);
        QVERIFY(clock.elapsed() >= 150);
        service.data().analyticsEventsDelayMs = 0;

        // A held request gets no answer until the test gives one. post() would sit out its timeout
        // here, so the request is started by hand.
        service.data().analyticsEventsToHold = 1;
        QNetworkAccessManager network;
        QNetworkRequest request(events);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        std::unique_ptr<QNetworkReply> held(network.post(request, QByteArray("{}")));
        // This keeps the event loop running until the request has reached the server;
        // respondHeld() needs one that is already waiting.
        QTRY_COMPARE(service.server().heldCount(), 1);
        // The batch is recorded on arrival, before any answer, and has the status 0 until then.
        QCOMPARE(service.data().analyticsBatches.last().status, 0);
        QVERIFY(service.server().respondHeld("POST", QStringLiteral("/me/analytics/events"), FakeReply::empty(500)));
        QSignalSpy finished(held.get(), &QNetworkReply::finished);
        QVERIFY(held->isFinished() || finished.wait(15000));
        // The client gets the 500 passed to respondHeld(), although the configured status is still
        // 202.
        QCOMPARE(held->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 500);
    }

    void answersRevocations()
    {
        FakeService service;
        QVERIFY(service.listen());
        const QUrl consent = service.url(QStringLiteral("/me/analytics/consent"));
        const QJsonObject body{{QStringLiteral("clientId"), QStringLiteral("client-1")},
                               {QStringLiteral("consent"), QStringLiteral("rejected")}};
        // No token is given, so the revocation is refused before the configured status matters.
        QCOMPARE(post(consent, body).status, 401);
        service.data().analyticsConsentStatus = 500;
        QCOMPARE(post(consent, body, service.data().accessToken).status, 500);
        // Neither the 401 nor the 500 has left a client id behind; only the 204 below records one.
        QCOMPARE(service.data().revokedClientIds, QStringList());
        service.data().analyticsConsentStatus = 204;
        QCOMPARE(post(consent, body, service.data().accessToken).status, 204);
        QCOMPARE(service.data().revokedClientIds, QStringList{QStringLiteral("client-1")});
    }

    // Checks that no refused configuration equals the enabled one and that their names differ.
    // Contents are not compared among the refused ones.
    void refusedConfigurationsAreDistinct()
    {
        const auto configs = FakeService::refusedAnalyticsConfigs();
        QSet<QString> names;
        for (const auto &[name, config] : configs) {
            QVERIFY2(config != FakeService::enabledAnalyticsConfig(), qPrintable(name));
            names.insert(name);
        }
        // A set drops duplicates, so with three configurations of which two share a name this
        // would compare 2 with 3.
        QCOMPARE(names.size(), configs.size());
    }

    void rotatesTheTokens()
    {
        FakeService service;
        QVERIFY(service.listen());
        // The first pair is copied now, because a renewal replaces both tokens in data().
        const QString access = service.data().accessToken;
        const QString refresh = service.data().refreshToken;
        const QUrl url = service.url(QStringLiteral("/auth/refresh"));

        // A wrong token must not rotate anything; the count of 1 after the successful renewal
        // confirms it.
        QCOMPARE(post(url, {{QStringLiteral("refreshToken"), QStringLiteral("wrong")}}).status, 401);
        const Answer renewed = post(url, {{QStringLiteral("refreshToken"), refresh}});
        QCOMPARE(renewed.status, 200);
        // sessionObject() describes the state after the renewal, so the reply must already carry
        // the new pair.
        QCOMPARE(object(renewed.body), service.sessionObject());
        QVERIFY(service.data().accessToken != access);
        QVERIFY(service.data().refreshToken != refresh);
        QCOMPARE(service.data().rotations, 1);
        // A refresh token works once. This refused attempt leaves the current pair alone, as the
        // "-1" suffix below shows.
        QCOMPARE(post(url, {{QStringLiteral("refreshToken"), refresh}}).status, 401);
        // Each pair is named after the first one.
        QCOMPARE(service.data().accessToken, access + QStringLiteral("-1"));
        QCOMPARE(post(url, {{QStringLiteral("refreshToken"), refresh + QStringLiteral("-1")}}).status, 200);
        // The suffix is the running number on the original name, so the second renewal gives "-2"
        // and not "-1-2".
        QCOMPARE(service.data().refreshToken, refresh + QStringLiteral("-2"));

        QNetworkAccessManager network;
        QNetworkRequest request(service.url(QStringLiteral("/me")));
        // The access token from before the renewals must be refused as well, not just the old
        // refresh token.
        request.setRawHeader("Authorization", "Bearer " + access.toUtf8());
        std::unique_ptr<QNetworkReply> me(network.get(request));
        QSignalSpy finished(me.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(15000));
        QCOMPARE(me->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
    }

    void scriptedReplyGoesBeforeTheHandler()
    {
        FakeService service;
        QVERIFY(service.listen());
        // A queued reply serves one request and is then used up, so the second fetch reaches the
        // normal handler and gets 200.
        service.server().enqueue("GET", QStringLiteral("/analytics/config"), FakeReply::empty(204));
        QCOMPARE(fetch(service.url(QStringLiteral("/analytics/config"))).status, 204);
        QCOMPARE(fetch(service.url(QStringLiteral("/analytics/config"))).status, 200);
    }

    void theProviderIsShapedPerAction()
    {
        FakeService service;
        QVERIFY(service.listen());
        const auto provider = [&](const char *action) {
            return service.url(QStringLiteral("/player_api.php?username=demo-viewer&password=demo-secret&action=")
                               + QLatin1String(action));
        };
        // providerLists replaces the list that an action returns, while providerReplies below
        // replaces its whole reply, status included.
        service.data().providerLists.insert(QStringLiteral("get_series"), QJsonArray{1, 2});
        service.data().providerReplies.insert(QStringLiteral("get_live_streams"), FakeReply::empty(503));
        QCOMPARE(QJsonDocument::fromJson(fetch(provider("get_series")).body).array(), (QJsonArray{1, 2}));
        QCOMPARE(fetch(provider("get_live_streams")).status, 503);
        // The tiny catalogue's one movie stands in a whitelisted category.
        QVERIFY(fetch(provider("get_vod_categories")).body.contains("Aksiyon (Yab"));
        QCOMPARE(service.providerCalls(QStringLiteral("get_series")), 1);
        // Without an action every provider call counts: the series, the live streams answered with
        // 503 and the categories make 3.
        QCOMPARE(service.providerCalls(), 3);

        // Holds are per action, though every action shares one path.
        service.data().heldProviderActions = {QStringLiteral("get_series"), QStringLiteral("get_vod_streams")};
        QNetworkAccessManager network;
        // Both requests are opened without waiting, so that they are held at the same time.
        std::unique_ptr<QNetworkReply> series(network.get(QNetworkRequest(provider("get_series"))));
        std::unique_ptr<QNetworkReply> movies(network.get(QNetworkRequest(provider("get_vod_streams"))));
        QTRY_COMPARE(service.heldProviderRequests(QStringLiteral("get_series")), 1);
        QTRY_COMPARE(service.heldProviderRequests(QStringLiteral("get_vod_streams")), 1);
        // The spy must exist before the release, or the end of the reply could go unnoticed.
        QSignalSpy moviesDone(movies.get(), &QNetworkReply::finished);
        // The later request is released first, and the series must stay open. A release matched by
        // path alone could have answered the wrong one.
        QVERIFY(service.releaseProviderAction(QStringLiteral("get_vod_streams")));
        QVERIFY(moviesDone.wait(15000));
        QVERIFY(!series->isFinished());
        // Nothing of this action is waiting, so the release reports false and leaves the held
        // series request alone.
        QVERIFY(!service.releaseProviderAction(QStringLiteral("get_live_streams")));
        QSignalSpy seriesDone(series.get(), &QNetworkReply::finished);
        QVERIFY(service.releaseProviderAction(QStringLiteral("get_series")));
        QVERIFY(seriesDone.wait(15000));
        // A released request gets the action's usual answer, here the list set at the start.
        QCOMPARE(QJsonDocument::fromJson(series->readAll()).array(), (QJsonArray{1, 2}));

        // A delay holds one action's answer back by that long.
        service.data().heldProviderActions.clear();
        // The holds had to be cleared first, since get_series was still among them and would stay
        // open instead of being delayed.
        service.data().providerDelaysMs.insert(QStringLiteral("get_series"), 200);
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(fetch(provider("get_series")).status, 200);
        QVERIFY(elapsed.elapsed() >= 200);
    }

    void aProviderActionFailsAsOftenAsAsked()
    {
        FakeService service;
        QVERIFY(service.listen());
        const QUrl streams = service.url(
            QStringLiteral("/player_api.php?username=demo-viewer&password=demo-secret&action=get_vod_streams"));
        // The number is how many failures are left: with 1, the first accepted request gets 500
        // and the next one 200.
        service.data().providerFailures.insert(QStringLiteral("get_vod_streams"), 1);
        // A stranger's request is refused as ever and uses up nothing.
        QCOMPARE(fetch(service.url(QStringLiteral("/player_api.php?username=x&password=y&action=get_vod_streams"))).status,
                 401);
        QCOMPARE(fetch(streams).status, 500);
        QCOMPARE(fetch(streams).status, 200);
        QVERIFY(fetch(streams).body.contains("Demo Film"));
        // Other actions were never touched.
        service.data().providerFailures.insert(QStringLiteral("get_vod_streams"), 2);
        QCOMPARE(fetch(service.url(QStringLiteral(
                     "/player_api.php?username=demo-viewer&password=demo-secret&action=get_series"))).status, 200);
        // The successful get_series call has not lowered the counter of the other action.
        QCOMPARE(service.data().providerFailures.value(QStringLiteral("get_vod_streams")), 2);
    }

    // The client's thread blocks in a socket read; the service still answers.
    void theServiceOnItsThreadAnswersABlockedClient()
    {
        FakeServiceThread service;
        QVERIFY(service.listening());
        QCOMPARE(service.baseUrl().scheme(), QStringLiteral("http"));
        QCOMPARE(service.artworkBaseUrl().scheme(), QStringLiteral("https"));
        // The service's state is reached through call(), which also returns the lambda's result,
        // as the checks at the end use it.
        service.call([](FakeService &fake) { fake.data().analyticsConsentStatus = 500; });
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(service.baseUrl().port()));
        // The waitFor functions of the socket block without running this thread's event loop, so a
        // service living here could never answer.
        QVERIFY(socket.waitForConnected(15000));
        // "Connection: close" makes the server hang up after its answer. That ends the loop below
        // at once; on a connection kept open the last wait would take 15 seconds.
        socket.write("GET /analytics/config HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        while (socket.waitForReadyRead(15000))
            answer += socket.readAll();
        // A raw socket delivers the status line and headers too, so the check looks at the start
        // of the text.
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK"), answer.constData());
        QCOMPARE(service.call([](FakeService &fake) { return fake.server().count("GET", QStringLiteral("/analytics/config")); }),
                 1);
        QCOMPARE(service.call([](FakeService &fake) { return fake.data().analyticsConsentStatus; }), 500);
    }

    void theProviderSessionCarriesTheLivePolicy()
    {
        FakeService service;
        // The session object is built without a listening server. With no policy set the key is
        // absent, not null or empty.
        QVERIFY(!service.providerSessionObject().contains(QStringLiteral("livePolicy")));
        const QJsonObject policy{{QStringLiteral("revision"), QString(64, QLatin1Char('a'))},
                                 {QStringLiteral("excludedIds"), QJsonArray{7}}};
        service.data().livePolicy = policy;
        QCOMPARE(service.providerSessionObject().value(QStringLiteral("livePolicy")).toObject(), policy);
    }
};

// The guiless main creates a QCoreApplication, whose event loop the requests need. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFakeService)
#include "tst_fakeservice.moc"
