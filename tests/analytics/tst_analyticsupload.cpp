/*
 * Drives the analytics object through a rig that supplies a fake HTTP server, a wall clock moved
 * by hand and a probe into the queue. Events are recorded into the queue first; a tick then turns
 * the oldest ones into an upload, and the reply decides whether they leave the queue or stay. The
 * tests follow that path and change one condition at a time: the schema, the clock, the reply, the
 * body size, the account. Sign-out has its own path, one last batch that goes out while the
 * account's state is already cleared. Tests that need an upload in flight have the server hold the
 * reply, act meanwhile, and then answer or abandon it.
 */
#include "analytics/desktopanalytics.h"

#include "analyticsrig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QTest>

// Lets a FakeReply travel inside a QVariant, which the typed column in replyRules_data() and its
// QFETCH need.
Q_DECLARE_METATYPE(FakeReply)

namespace {

const QString eventsPath = QStringLiteral("/me/analytics/events");
// In milliseconds, the unit of the rig's clock. The 64-bit type keeps products such as 60 *
// minute, 3600000, in the type that timestamps use.
constexpr qint64 minute = 60 * 1000;

QVariantMap screen(const QString &name)
{
    return {{QStringLiteral("screen_name"), name}};
}

// Twenty-one parameters that pass the schema on their own.
QVariantMap twentyOneParams()
{
    // The values differ in kind, text and whole numbers, and the keys are distinct, so the map
    // really holds 21 entries. A key listed twice would shrink it and spoil the count that
    // eventsThatMayNotBeRecorded() relies on.
    return {
        {QStringLiteral("screen_name"), QStringLiteral("home")},
        {QStringLiteral("content_type"), QStringLiteral("movie")},
        {QStringLiteral("reason"), QStringLiteral("user")},
        {QStringLiteral("status"), QStringLiteral("playing")},
        {QStringLiteral("method"), QStringLiteral("code")},
        {QStringLiteral("source_platform"), QStringLiteral("web")},
        {QStringLiteral("package_id"), QStringLiteral("1-ay")},
        {QStringLiteral("offer_id"), QStringLiteral("welcome-monthly-50")},
        {QStringLiteral("item_list_id"), QStringLiteral("home")},
        {QStringLiteral("file_extension"), QStringLiteral("exe")},
        {QStringLiteral("download_platform"), QStringLiteral("windows")},
        {QStringLiteral("content_name"), QStringLiteral("Film")},
        {QStringLiteral("category_name"), QStringLiteral("Aksiyon")},
        {QStringLiteral("content_id"), QStringLiteral("0123456789abcdef")},
        {QStringLiteral("category_id"), QStringLiteral("0123456789abcdef")},
        {QStringLiteral("update_version"), QStringLiteral("1.0.7")},
        {QStringLiteral("query_length"), 3},
        {QStringLiteral("result_count"), 4},
        {QStringLiteral("page_number"), 1},
        {QStringLiteral("startup_ms"), 5},
        {QStringLiteral("buffer_ms"), 6},
    };
}

// A record as the queue holds it, with a padding parameter the schema would
// refuse: only for batch sizes.
QJsonObject paddedEvent(int index, qint64 at, int padding)
{
    // JSON numbers are doubles, which hold a millisecond timestamp exactly. The padding is plain
    // ASCII, so one more character makes the serialized body exactly one byte longer; the size
    // tests depend on that.
    return {
        {QStringLiteral("id"), uuidNumber(index)},
        {QStringLiteral("name"), QStringLiteral("app_screen_view")},
        {QStringLiteral("eventTimestampMs"), double(at)},
        {QStringLiteral("params"), QJsonObject{{QStringLiteral("padding"), QString(padding, u'x')}}},
    };
}

// {"accepted":count,"padding":"xx…"} of exactly `size` bytes.
QByteArray acceptedPadded(int count, int size)
{
    // Built with an empty padding first, to learn how long the rest is. For a one-digit count the
    // text {"accepted":2,"padding":""} is 27 bytes.
    QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("accepted"), count},
                                                {QStringLiteral("padding"), QString()}})
                          .toJson(QJsonDocument::Compact);
    // Two bytes from the end is the place between the padding's quotes. The number of x's is
    // worked out before the insertion changes the length: for 16384 bytes that is 16384 - 27 =
    // 16357. A size below the bare text cannot be met.
    body.insert(body.size() - 2, QByteArray(size - body.size(), 'x'));
    return body;
}

QJsonObject accepted(int count)
{
    return {{QStringLiteral("accepted"), count}};
}

} // namespace

// The event queue, the uploads and the last batch at sign-out.
class TestAnalyticsUpload : public QObject
{
    Q_OBJECT

private slots:
    // Follows one event from the call to the bytes on the wire: the batch around it, the event
    // object, then headers and formatting.
    void recordedEventHasItsFixedShape()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        rig.analytics->recordEvent(QStringLiteral("welcome_offer_select"),
                                   {{QStringLiteral("offer_id"), QStringLiteral("welcome-monthly-50-v1")},
                                    {QStringLiteral("package_users"), 2}});
        // Recording does no more than queue the event; the request starts with the tick below.
        QCOMPARE(rig.probe().queued(), 1);
        QVERIFY(rig.tickAndWait());

        QCOMPARE(rig.batches().size(), 1);
        const auto &sent = rig.batches().first();
        QCOMPARE(sent.authorization, "Bearer " + rig.service.data().accessToken.toUtf8());
        QCOMPARE(sent.body.value(QStringLiteral("schema")), QJsonValue(1));
        QCOMPARE(sent.body.value(QStringLiteral("consentVersion")), QJsonValue(1));
        QCOMPARE(sent.body.value(QStringLiteral("clientPlatform")), QJsonValue(QStringLiteral("windows")));
        QCOMPARE(sent.clientId, rig.analytics->clientId());
        // A session is named by the second in which it began. The clock has not moved since, so
        // the current time gives the same number.
        QCOMPARE(sent.sessionId, rig.wall.now() / 1000);
        // The member count makes an extra field fail the test, which the comparisons by key would
        // not notice. The event's own count below does the same.
        QCOMPARE(sent.body.size(), 6);

        const QJsonObject event = sent.body.value(QStringLiteral("events")).toArray().at(0).toObject();
        QCOMPARE(event.size(), 4);
        QVERIFY(isLowerUuid(event.value(QStringLiteral("id")).toString()));
        QCOMPARE(event.value(QStringLiteral("name")), QJsonValue(QStringLiteral("welcome_offer_select")));
        QCOMPARE(event.value(QStringLiteral("eventTimestampMs")), QJsonValue(double(rig.wall.now())));
        // Compares the whole object: the two parameters given by the caller and the two that
        // recording adds, with nothing else allowed.
        QCOMPARE(event.value(QStringLiteral("params")).toObject(),
                 (QJsonObject{{QStringLiteral("offer_id"), QStringLiteral("welcome-monthly-50-v1")},
                              {QStringLiteral("package_users"), 2},
                              {QStringLiteral("client_platform"), QStringLiteral("windows")},
                              {QStringLiteral("app_version"), QStringLiteral("1.0.6")}}));

        const RecordedRequest request = rig.service.server().requests("POST", eventsPath).value(0);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("User-Agent"), QByteArray("Zenvaro-Windows/1.0.6"));
        // Compact JSON.
        QVERIFY(!request.body.contains('\n'));
        // Indented output puts a blank after the colon of each key. None of the values sent here
        // contains a colon and a blank, so a match could come from formatting alone.
        QVERIFY(!request.body.contains(": "));
    }

    // Goes through the states in order: no configuration yet, enabled, then consent withdrawn.
    // Refused events disappear silently, so the queue length is the one thing to check.
    void eventsThatMayNotBeRecorded()
    {
        AnalyticsRig rig;
        rig.create();
        rig.attach();
        rig.recordScreen();
        QCOMPARE(rig.probe().queued(), 0); // not enabled yet

        QVERIFY(rig.configure());
        // Three refusals share the check below: the name page_view, a screen name with a capital
        // letter ("home" passes elsewhere), and one parameter too many.
        rig.analytics->recordEvent(QStringLiteral("page_view"), {});
        rig.analytics->recordEvent(QStringLiteral("app_screen_view"), screen(QStringLiteral("Home")));
        rig.analytics->recordEvent(QStringLiteral("search"), twentyOneParams()); // 23 with the two added
        QCOMPARE(rig.probe().queued(), 0);

        // The counterpart of the refusal above: 20 given and 2 added make 22, and the event is
        // queued. It also shows that the name and the other twenty parameters pass, so the refusal
        // was not caused by one of them.
        QVariantMap twenty = twentyOneParams();
        twenty.remove(QStringLiteral("buffer_ms"));
        rig.analytics->recordEvent(QStringLiteral("search"), twenty);
        QCOMPARE(rig.probe().queued(), 1);

        // Withdrawing consent also empties what was queued before. The count was 1, so 0 means
        // that the old event went and the new one was not taken.
        rig.analytics->setConsent(false);
        rig.recordScreen();
        QCOMPARE(rig.probe().queued(), 0);
    }

    // An event that carries these two keys is not refused. It is queued, and the version given by
    // the caller is replaced by the client's own.
    void callersCannotSetPlatformOrVersion()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        rig.analytics->recordEvent(QStringLiteral("app_screen_view"),
                                   {{QStringLiteral("screen_name"), QStringLiteral("home")},
                                    {QStringLiteral("client_platform"), QStringLiteral("windows")},
                                    {QStringLiteral("app_version"), QStringLiteral("9.9.9")}});
        QCOMPARE(rig.probe().queuedEvent(0).value(QStringLiteral("params")).toObject().value(QStringLiteral("app_version")),
                 QJsonValue(QStringLiteral("1.0.6")));
    }

    // A content name that cannot be sent costs the parameter and not the event. A number or an
    // e-mail address is left out, while surrounding blanks and excess length are repaired: 120
    // characters are cut to the first 100.
    void namesAreFilteredBeforeTheSchema_data()
    {
        QTest::addColumn<QVariant>("contentName");
        QTest::addColumn<QVariant>("sent"); // invalid: left out
        QTest::newRow("number") << QVariant(42) << QVariant();
        QTest::newRow("e-mail") << QVariant(QStringLiteral("deniz@zenvaro.example")) << QVariant();
        QTest::newRow("blanks around") << QVariant(QStringLiteral("  Kış Masalı  ")) << QVariant(QStringLiteral("Kış Masalı"));
        QTest::newRow("too long") << QVariant(QString(120, u'a')) << QVariant(QString(100, u'a'));
    }

    void namesAreFilteredBeforeTheSchema()
    {
        QFETCH(QVariant, contentName);
        QFETCH(QVariant, sent);
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        rig.analytics->recordEvent(QStringLiteral("select_content"),
                                   {{QStringLiteral("content_type"), QStringLiteral("movie")},
                                    {QStringLiteral("content_name"), contentName}});
        QCOMPARE(rig.probe().queued(), 1);
        const QJsonObject params = rig.probe().queuedEvent(0).value(QStringLiteral("params")).toObject();
        // A missing key reads as an undefined JSON value, whose variant is invalid. So the rows
        // with an invalid expectation check absence with the same comparison that checks the
        // repaired texts.
        QCOMPARE(params.value(QStringLiteral("content_name")).toVariant(), sent);
        QCOMPARE(params.value(QStringLiteral("content_type")), QJsonValue(QStringLiteral("movie")));
    }

    // Tests both sides of the limit: a gap of exactly 30 minutes keeps the session, one
    // millisecond more opens a new one.
    void sessionEndsAfterThirtyMinutesWithoutEvents()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        // The session id can be read before the first event, and that event then belongs to it.
        const qint64 first = rig.analytics->sessionId();
        rig.recordScreen();
        rig.wall.advance(30 * minute);
        rig.recordScreen();
        QCOMPARE(rig.analytics->sessionId(), first);
        rig.wall.advance(30 * minute + 1);
        rig.recordScreen();
        QCOMPARE(rig.analytics->sessionId(), rig.wall.now() / 1000);
        QVERIFY(rig.analytics->sessionId() != first);
        // A queued record keeps the session it was recorded in. The second event still carries the
        // first id after the third has opened a new session; oneSessionPerBatch() shows what this
        // means for uploads.
        QCOMPARE(rig.probe().queuedSession(1), first);
        QCOMPARE(rig.probe().queuedSession(2), rig.wall.now() / 1000);
    }

    void fullQueueDropsItsOldest()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        // The clock moves by 1 ms after each event, so the timestamp tells which event it was.
        // With the first at t, the events lie at t to t + 100 and the clock ends at t + 101.
        for (int i = 0; i < 101; ++i) {
            rig.recordScreen();
            rig.wall.advance(1);
        }
        QCOMPARE(rig.probe().queued(), 100);
        // The oldest one left is from t + 1, which is the current time minus 100. Had the newest
        // been refused instead, this would read the current time minus 101.
        QCOMPARE(qint64(rig.probe().queuedEvent(0).value(QStringLiteral("eventTimestampMs")).toDouble()),
                 rig.wall.now() - 100);
    }

    // Events in an upload stay in the queue until the reply, so new ones line up behind them. Of
    // 25 events 20 are sent, one is added meanwhile, and the reply removes the 20: 25 + 1 - 20 =
    // 6.
    void batchesHoldTwentyEventsOfOneSession()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        for (int i = 0; i < 25; ++i)
            rig.recordScreen();
        QVERIFY(rig.tickHeld());
        // Nothing more goes while an upload is in flight.
        rig.probe().tick();
        rig.recordScreen(QStringLiteral("movies"));
        QVERIFY(rig.service.server().respondHeld("POST", eventsPath, FakeReply::json(202, accepted(20))));
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.batches().size(), 1);
        QCOMPARE(rig.batches().value(0).names.size(), 20);
        QCOMPARE(rig.probe().queued(), 6);
        // The event recorded during the upload is the last of the six, so the reply removed
        // records from the front and kept the order.
        QCOMPARE(rig.probe().queuedEvent(5).value(QStringLiteral("params")).toObject().value(QStringLiteral("screen_name")),
                 QJsonValue(QStringLiteral("movies")));

        QVERIFY(rig.tickAndWait());
        QCOMPARE(rig.batches().size(), 2);
        QCOMPARE(rig.batches().value(1).names.size(), 6);
        QCOMPARE(rig.probe().queued(), 0);
    }

    void oneSessionPerBatch()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        rig.recordScreen();
        rig.recordScreen(QStringLiteral("movies"));
        const qint64 sessionA = rig.analytics->sessionId();
        // Long enough to end the session, yet within the hour after which events are no longer
        // sent. With a longer step the first two events would be dropped and not uploaded.
        rig.wall.advance(31 * minute);
        rig.recordScreen(QStringLiteral("series"));
        // The first tick stops at the session change and sends two events, although there is room
        // for the third. That one waits for the next tick.
        QVERIFY(rig.tickAndWait());
        QCOMPARE(rig.batches().value(0).sessionId, sessionA);
        QCOMPARE(rig.batches().value(0).ids.size(), 2);
        QVERIFY(rig.tickAndWait());
        QCOMPARE(rig.batches().value(1).sessionId, rig.wall.now() / 1000);
        QCOMPARE(rig.batches().value(1).ids.size(), 1);
    }

    // The number left tells which of three things happened: 1 means the batch was taken, 3 that it
    // was kept to go again, 0 that the whole queue was thrown away, including the event that was
    // not in the batch.
    void replyRules_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("left"); // queued events after the reply, of 2 sent and 1 recorded meanwhile
        QTest::newRow("202 accepted all") << FakeReply::json(202, accepted(2)) << 1;
        // The count is checked but not used to pick events: a valid 0 still removes both. It has
        // to be a whole number from 0 to the number sent, as the next rows show.
        QTest::newRow("202 accepted none") << FakeReply::json(202, accepted(0)) << 1;
        QTest::newRow("202 accepted more than sent") << FakeReply::json(202, accepted(3)) << 3;
        QTest::newRow("202 accepted negative") << FakeReply::json(202, accepted(-1)) << 3;
        QTest::newRow("202 accepted as text")
            << FakeReply::json(202, QJsonObject{{QStringLiteral("accepted"), QStringLiteral("2")}}) << 3;
        QTest::newRow("202 accepted with a fraction")
            << FakeReply::json(202, QJsonObject{{QStringLiteral("accepted"), 1.5}}) << 3;
        QTest::newRow("202 without accepted") << FakeReply::json(202, QJsonObject()) << 3;
        QTest::newRow("202 not JSON") << FakeReply::raw(202, "accepted") << 3;
        // The same body that counts as accepted with 202 changes nothing under 200; the exact
        // status matters.
        QTest::newRow("200") << FakeReply::json(200, accepted(2)) << 3;
        QTest::newRow("401") << FakeReply::json(401, QJsonObject()) << 3;
        QTest::newRow("500") << FakeReply::json(500, QJsonObject()) << 3;
        // These two statuses are final: the batch would be refused again, and the event waiting
        // behind it goes too.
        QTest::newRow("400 empties the queue") << FakeReply::json(400, QJsonObject()) << 0;
        QTest::newRow("413 empties the queue") << FakeReply::empty(413) << 0;
        // The limit includes its last byte: a body of 16384 bytes is read and accepted, one of
        // 16385 is not, although its content is just as valid.
        QTest::newRow("202 of exactly 16 KiB") << FakeReply::raw(202, acceptedPadded(2, 16384)) << 1;
        QTest::newRow("202 one byte over 16 KiB") << FakeReply::raw(202, acceptedPadded(2, 16385)) << 3;
        QTest::newRow("connection dropped in the reply") << FakeReply::json(202, accepted(2)).closingAfter(3) << 3;
    }

    void replyRules()
    {
        QFETCH(FakeReply, reply);
        QFETCH(int, left);
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        rig.recordScreen();
        rig.recordScreen(QStringLiteral("movies"));
        // The order matters here. The upload must be held before the third event is recorded, or
        // that event would be part of the batch and the expected numbers would not hold.
        QVERIFY(rig.tickHeld());
        rig.recordScreen(QStringLiteral("series"));
        QVERIFY(rig.service.server().respondHeld("POST", eventsPath, reply));
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.probe().queued(), left);
        // The number alone would not tell which event is left. It has to be the one recorded
        // during the upload.
        if (left == 1)
            QCOMPARE(rig.probe().queuedEvent(0).value(QStringLiteral("params")).toObject().value(QStringLiteral("screen_name")),
                     QJsonValue(QStringLiteral("series")));

        // What stays goes again, with the same ids.
        if (left == 3) {
            QVERIFY(rig.tickAndWait());
            // Parses the raw body of an upload by its position. If there was no such upload the
            // result is an empty array, so the size check below fails cleanly.
            const auto eventsOf = [&rig](int index) {
                const RecordedRequest request = rig.service.server().requests("POST", eventsPath).value(index);
                return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("events")).toArray();
            };
            // The retry is filled anew from the queue, so it also takes the event recorded
            // meanwhile, which belongs to the same session.
            QCOMPARE(eventsOf(1).size(), 3);
            // Compares whole events, so id, name, time and parameters must all be unchanged, in
            // the same order.
            QCOMPARE(eventsOf(1).at(0), eventsOf(0).at(0));
            QCOMPARE(eventsOf(1).at(1), eventsOf(0).at(1));
        }
    }

    // Sets the answer through the fake service's own data, where replyRules() hands over a
    // finished reply. Other tests lean on these built-in answers, so they are checked against the
    // same rules.
    void fakeServiceAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("oversized");
        QTest::addColumn<int>("left");
        QTest::newRow("202") << 202 << false << 0;
        QTest::newRow("400") << 400 << false << 0;
        QTest::newRow("413") << 413 << false << 0;
        QTest::newRow("500") << 500 << false << 1;
        // The status is the same as in the first row but the event stays, because the body is too
        // long.
        QTest::newRow("202 over 16 KiB") << 202 << true << 1;
    }

    void fakeServiceAnswers()
    {
        QFETCH(int, status);
        QFETCH(bool, oversized);
        QFETCH(int, left);
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        rig.service.data().analyticsEventsStatus = status;
        rig.service.data().analyticsEventsOversized = oversized;
        rig.recordScreen();
        QVERIFY(rig.tickAndWait());
        QCOMPARE(rig.batches().size(), 1);
        QCOMPARE(rig.batches().value(0).status, status);
        QCOMPARE(rig.probe().queued(), left);
    }

    // Every analytics request ends after 5 s without progress and follows
    // no redirect (one would forward the access token).
    void everyRequestHasItsTimeoutAndNoRedirects()
    {
        AnalyticsRig rig;
        // Holding the configuration reply keeps its request in flight long enough to be seen by
        // the probe.
        rig.service.server().enqueue("GET", QStringLiteral("/analytics/config"), FakeReply::hold());
        rig.create();
        rig.analytics->reloadConfiguration();
        QTRY_COMPARE(rig.service.server().heldCount(), 1);
        QCOMPARE(rig.probe().requestsInFlight().size(), 1);
        QVERIFY(rig.service.server().respondHeld("GET", QStringLiteral("/analytics/config"),
                                                 FakeReply::json(FakeService::enabledAnalyticsConfig())));
        QTRY_VERIFY(rig.analytics->enabled());
        rig.attach();
        rig.recordScreen();
        QVERIFY(rig.tickHeld());
        // The loop below would pass without checking anything on an empty list, so the count comes
        // first.
        QCOMPARE(rig.probe().requestsInFlight().size(), 1);
        for (const QNetworkRequest &request : rig.probe().requestsInFlight()) {
            QCOMPARE(request.transferTimeout(), 5000);
            QCOMPARE(request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                     int(QNetworkRequest::ManualRedirectPolicy));
        }
        QVERIFY(rig.service.server().respondHeld("POST", eventsPath, FakeReply::json(202, accepted(1))));
        QVERIFY(rig.waitIdle());
    }

    void redirectsAreNotFollowed_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("302") << 302;
        QTest::newRow("307") << 307;
        QTest::newRow("308") << 308;
    }

    void redirectsAreNotFollowed()
    {
        QFETCH(int, status);
        // The second server would answer both requests properly. If a redirect were followed,
        // analytics would come on or the event would leave the queue, and the request count at the
        // end would show it.
        FakeHttpServer elsewhere;
        QVERIFY(elsewhere.listen());
        elsewhere.on("GET", QStringLiteral("/analytics/config"), FakeReply::json(FakeService::enabledAnalyticsConfig()));
        elsewhere.on("POST", eventsPath, FakeReply::json(202, accepted(1)));

        // The configuration, moved to another server, leaves analytics off.
        AnalyticsRig rig;
        rig.service.server().enqueue(
            "GET", QStringLiteral("/analytics/config"),
            FakeReply::redirect(status, elsewhere.url(QStringLiteral("/analytics/config")).toEncoded()));
        rig.create();
        // True here means that the configuration request has ended, not that analytics is on; the
        // next line checks that.
        QVERIFY(rig.configure());
        QVERIFY(!rig.analytics->enabled());

        // An upload moved elsewhere stays queued, and its token goes nowhere else.
        QVERIFY(rig.configure());
        QVERIFY(rig.analytics->enabled());
        rig.attach();
        rig.recordScreen();
        rig.service.server().enqueue("POST", eventsPath,
                                     FakeReply::redirect(status, elsewhere.url(eventsPath).toEncoded()));
        QVERIFY(rig.tickAndWait());
        // One upload reached the first server and its event is still queued: a redirect counts as
        // a failed upload, not as an accepted one.
        QCOMPARE(rig.service.server().count("POST", eventsPath), 1);
        QCOMPARE(rig.probe().queued(), 1);
        QCOMPARE(elsewhere.requests().size(), 0);
    }

    // The analytics transport keeps no cookies: one set on any reply would
    // tie the next account's uploads to the account before.
    void cookiesAreNeitherKeptNorSent()
    {
        AnalyticsRig rig;
        // Path=/ makes the cookie apply to any later request to this server, so a transport that
        // kept cookies would have to send it with the uploads.
        rig.service.server().enqueue(
            "GET", QStringLiteral("/analytics/config"),
            FakeReply::json(FakeService::enabledAnalyticsConfig()).withHeader("Set-Cookie", "visitor=config; Path=/"));
        rig.create();
        QVERIFY(rig.configure());
        QVERIFY(rig.analytics->enabled());
        rig.attach(AnalyticsRig::accountA());
        rig.recordScreen();
        rig.service.server().enqueue(
            "POST", eventsPath,
            FakeReply::json(202, accepted(1)).withHeader("Set-Cookie", "visitor=account-a; Path=/; Max-Age=3600"));
        QVERIFY(rig.tickAndWait());

        // The second account is attached without a sign-out in between, so both accounts use the
        // same transport.
        rig.attach(AnalyticsRig::accountB());
        rig.recordScreen(QStringLiteral("movies"));
        QVERIFY(rig.tickAndWait());
        rig.analytics->recordLogoutAndDetach();
        QVERIFY(rig.waitIdle());

        const QList<RecordedRequest> uploads = rig.service.server().requests("POST", eventsPath);
        // One upload of the first account, one of the second and the second's last batch. Without
        // this count the loop below could pass although the later uploads were missing.
        QCOMPARE(uploads.size(), 3);
        for (const RecordedRequest &request : rig.service.server().requests())
            QVERIFY2(!request.hasHeader("Cookie"), qPrintable(request.path + QStringLiteral(": ")
                                                              + QString::fromLatin1(request.header("Cookie"))));
    }

    // Here, too, the limit itself is still allowed. The first event is one hour and 1 ms old at
    // the tick and is dropped; the second is exactly one hour old and is sent.
    void eventsOlderThanAnHourAreNotSent()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        rig.recordScreen(QStringLiteral("movies"));
        rig.wall.advance(1);
        rig.recordScreen(QStringLiteral("series"));
        rig.wall.advance(60 * minute);
        QVERIFY(rig.tickAndWait());
        QCOMPARE(rig.batches().size(), 1);
        QCOMPARE(rig.batches().value(0).names.size(), 1);
        const QJsonObject event = rig.batches().value(0).body.value(QStringLiteral("events")).toArray().at(0).toObject();
        QCOMPARE(event.value(QStringLiteral("params")).toObject().value(QStringLiteral("screen_name")),
                 QJsonValue(QStringLiteral("series")));

        // With nothing but an expired event in the queue no request is made at all, and the event
        // is removed, not just skipped.
        rig.recordScreen();
        rig.wall.advance(60 * minute + 1);
        QVERIFY(rig.tickAndWait());
        QCOMPARE(rig.batches().size(), 1);
        QCOMPARE(rig.probe().queued(), 0);
    }

    // Without an account events are still queued, but a tick sends nothing. Attaching one does not
    // clear the queue, so the same event goes with the next tick.
    void nothingGoesWithoutAnAccount()
    {
        AnalyticsRig rig;
        rig.create();
        QVERIFY(rig.configure());
        rig.recordScreen();
        QCOMPARE(rig.probe().queued(), 1);
        QVERIFY(rig.tickAndWait());
        QCOMPARE(rig.service.server().count("POST", eventsPath), 0);
        rig.attach();
        QVERIFY(rig.tickAndWait());
        QCOMPARE(rig.service.server().count("POST", eventsPath), 1);
    }

    // A batch of exactly 32768 bytes goes; one byte more costs the oldest
    // record. Valid events never get that large, so padded records are put
    // in the queue directly; the first upload measures the frame.
    void batchSizeLimit()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        const qint64 session = rig.analytics->sessionId();
        rig.probe().appendRecord(paddedEvent(1, rig.wall.now(), 1000), session);
        QVERIFY(rig.tickAndWait());
        // What is left after taking off the padding is the fixed part: batch fields, quotes, id
        // and timestamp. The records below have fixed parts of the same length, so padding of
        // 32768 - frame gives a body of exactly 32768 bytes.
        const qsizetype frame = rig.service.server().requests("POST", eventsPath).value(0).body.size() - 1000;

        rig.probe().appendRecord(paddedEvent(2, rig.wall.now(), int(32768 - frame)), session);
        QVERIFY(rig.tickAndWait());
        QCOMPARE(rig.service.server().count("POST", eventsPath), 2);
        QCOMPARE(rig.service.server().requests("POST", eventsPath).value(1).body.size(), 32768);
        QCOMPARE(rig.probe().queued(), 0);

        // This record alone is one byte over the limit. The tick drops it and sends nothing,
        // although a small record waits behind it; that one goes with the next tick, so the upload
        // count stays at 2 here and reaches 3 below.
        rig.probe().appendRecord(paddedEvent(3, rig.wall.now(), int(32769 - frame)), session);
        rig.probe().appendRecord(paddedEvent(4, rig.wall.now(), 10), session);
        QVERIFY(rig.tickAndWait());
        QCOMPARE(rig.service.server().count("POST", eventsPath), 2);
        QCOMPARE(rig.probe().queued(), 1);
        QVERIFY(rig.tickAndWait());
        QCOMPARE(rig.service.server().count("POST", eventsPath), 3);
        QCOMPARE(rig.batches().last().ids.size(), 1);
        QVERIFY(rig.batches().last().ids.first().endsWith(QStringLiteral("000000000004")));
    }

    void logoutSendsTheLastBatchWithTheOldToken()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        // Token and client id are read beforehand, because signing out clears both while the last
        // batch must still carry them.
        const QByteArray bearer = "Bearer " + rig.service.data().accessToken.toUtf8();
        const QString clientId = rig.analytics->clientId();
        rig.recordScreen(QStringLiteral("movies")); // an older session: left out
        rig.wall.advance(31 * minute);
        for (int i = 0; i < 24; ++i)
            rig.recordScreen();
        const qint64 session = rig.analytics->sessionId();

        rig.analytics->recordLogoutAndDetach();
        // These checks run before the test waits for the network. The account's state, the queue
        // and the stored client id are gone at once, while the last batch, with its own copy of
        // what it needs, is still under way.
        QCOMPARE(rig.probe().accessToken(), QString());
        QCOMPARE(rig.probe().accountId(), QString());
        QCOMPARE(rig.analytics->clientId(), QString());
        QCOMPARE(rig.analytics->sessionId(), 0);
        QCOMPARE(rig.probe().queued(), 0);
        QVERIFY(!rig.storedHas(QStringLiteral("analytics/v1/clientId")));
        QVERIFY(rig.probe().finalInFlight());

        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.batches().size(), 1);
        const auto &last = rig.batches().first();
        QCOMPARE(last.authorization, bearer);
        QCOMPARE(last.clientId, clientId);
        QCOMPARE(last.sessionId, session);
        // The session has 24 screens and the logout, 25 events in all. The newest 20 go: 19
        // screens and the logout as the last one.
        QCOMPARE(last.names.size(), 20);
        QCOMPARE(last.names.last(), QStringLiteral("logout"));
        QVERIFY(!last.names.mid(0, 19).contains(QStringLiteral("logout")));
        const QJsonObject logout = last.body.value(QStringLiteral("events")).toArray().last().toObject();
        QCOMPARE(logout.value(QStringLiteral("params")).toObject(),
                 (QJsonObject{{QStringLiteral("client_platform"), QStringLiteral("windows")},
                              {QStringLiteral("app_version"), QStringLiteral("1.0.6")}}));

        // Never retried, and nothing more goes without an account.
        QVERIFY(rig.tickAndWait());
        QCOMPARE(rig.batches().size(), 1);
    }

    // The second call finds no account, so it has no batch of its own to send; it still cancels
    // the one in flight. The server notices the closed connection a little later, hence the
    // retrying check, and the count of 1 shows that nothing new was sent.
    void secondLogoutAbandonsTheFirstLastBatch()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        rig.service.data().analyticsEventsToHold = 1;
        rig.analytics->recordLogoutAndDetach();
        QTRY_COMPARE(rig.service.server().heldCount(), 1);
        rig.analytics->recordLogoutAndDetach();
        QVERIFY(!rig.probe().finalInFlight());
        QTRY_COMPARE(rig.service.server().heldCount(), 0);
        QCOMPARE(rig.service.server().count("POST", eventsPath), 1);
    }

    void logoutWhileDisabledSendsNothingButForgets()
    {
        AnalyticsRig rig;
        rig.service.data().analyticsConfig = FakeService::refusedAnalyticsConfigs().value(0).second;
        rig.create();
        QVERIFY(rig.configure());
        rig.attach();
        // An account has a client id even while analytics is off. Checking it here gives the empty
        // value after the sign-out a meaning.
        QVERIFY(!rig.analytics->clientId().isEmpty());
        rig.analytics->recordLogoutAndDetach();
        QVERIFY(!rig.probe().finalInFlight());
        QCOMPARE(rig.probe().accessToken(), QString());
        QCOMPARE(rig.probe().accountId(), QString());
        QCOMPARE(rig.analytics->clientId(), QString());
        QCOMPARE(rig.service.server().count("POST", eventsPath), 0);
    }

    void uploadInFlightAtLogoutGoesAgainInTheLastBatch()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        rig.recordScreen();
        rig.recordScreen(QStringLiteral("movies"));
        QVERIFY(rig.tickHeld());
        // The server has already received this upload, though it has not answered, so its ids can
        // be read now and compared with the last batch.
        const QStringList uploadIds = rig.batches().value(0).ids;

        rig.analytics->recordLogoutAndDetach();
        // Signing out cancels the upload at once. Its two events are still in the queue, since no
        // reply removed them, so they lead the last batch and the logout comes third.
        QVERIFY(!rig.probe().uploadInFlight());
        QVERIFY(rig.waitIdle());
        QTRY_COMPARE(rig.service.server().heldCount(), 0);
        QCOMPARE(rig.batches().size(), 2);
        const auto &last = rig.batches().value(1);
        QCOMPARE(last.ids.mid(0, 2), uploadIds);
        QCOMPARE(last.names.value(2), QStringLiteral("logout"));
    }

    void oversizedLastBatchLosesItsOldestEvents()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        const qint64 session = rig.analytics->sessionId();
        rig.recordScreen(); // opens the session's clock
        // Three paddings of 14000 make 42000 bytes, over the limit. Dropping the screen event does
        // not help enough; dropping record 1 leaves 28000 and the small fixed parts, which fit.
        // Records 2 and 3 and the logout remain.
        for (int i = 1; i <= 3; ++i)
            rig.probe().appendRecord(paddedEvent(i, rig.wall.now(), 14000), session);
        rig.analytics->recordLogoutAndDetach();
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.batches().size(), 1);
        const auto &last = rig.batches().first();
        QCOMPARE(last.names.size(), 3);
        QVERIFY(last.ids.value(0).endsWith(QStringLiteral("000000000002")));
        QVERIFY(last.ids.value(1).endsWith(QStringLiteral("000000000003")));
        QCOMPARE(last.names.value(2), QStringLiteral("logout"));
        QVERIFY(rig.service.server().requests("POST", eventsPath).value(0).body.size() <= 32768);
    }

    // The last batch is trimmed only from 32769 bytes on: at exactly 32768
    // every event goes. The first logout measures the frame around the
    // padding; the next sign-ins give the same sizes (ids, times and the
    // session have fixed lengths).
    void lastBatchOfExactly32768BytesIsSentWhole()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        // One round: two padded records, a sign-out, then a sign-in for the next round. The
        // session is read again each time because signing out resets it, and records of another
        // session would be left out of the batch.
        const auto logoutWith = [&rig](int padding) {
            const qint64 session = rig.analytics->sessionId();
            rig.probe().appendRecord(paddedEvent(1, rig.wall.now(), padding), session);
            rig.probe().appendRecord(paddedEvent(2, rig.wall.now(), 10), session);
            rig.analytics->recordLogoutAndDetach();
            const bool idle = rig.waitIdle();
            rig.attach();
            return idle;
        };
        QVERIFY(logoutWith(1000));
        // The fixed part is larger here than in batchSizeLimit(), as it also contains the second
        // record and the logout event.
        const qsizetype frame = rig.service.server().requests("POST", eventsPath).value(0).body.size() - 1000;

        QVERIFY(logoutWith(int(32768 - frame)));
        QCOMPARE(rig.service.server().requests("POST", eventsPath).value(1).body.size(), 32768);
        QCOMPARE(rig.batches().value(1).names.size(), 3);
        QVERIFY(rig.batches().value(1).ids.value(0).endsWith(QStringLiteral("000000000001")));

        // One byte over, and the oldest record goes while the small one and the logout are still
        // sent in the same batch. Here the trimming does not cost the upload, unlike the tick in
        // batchSizeLimit().
        QVERIFY(logoutWith(int(32769 - frame)));
        QCOMPARE(rig.batches().value(2).names.size(), 2);
        QVERIFY(rig.batches().value(2).ids.value(0).endsWith(QStringLiteral("000000000002")));
        QCOMPARE(rig.batches().value(2).names.value(1), QStringLiteral("logout"));
    }
};

// Starts a core application without a GUI; its event loop drives the network and the timers. The
// moc file is included after it because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestAnalyticsUpload)
#include "tst_analyticsupload.moc"
