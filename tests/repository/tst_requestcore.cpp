/*
 * Exercises the repository's request function from the address check to the callback, against a
 * loopback server whose replies can be held, trickled, cut short or oversized. A refused address
 * is answered at once with status 0; otherwise the reply stays in apiReplies until it finishes,
 * its body is parsed on a worker, and the callback gets the status and a document, null when there
 * is nothing usable. Raising sessionGeneration, logging out or destroying the repository silences
 * the callback, while abortApiRequests answers it with 0. Callbacks write into a shared Answer,
 * which the tests wait on or expect to stay untouched.
 */
#include "repository/desktoprepository.h"

#include "support/fakehttpserver.h"
#include "support/repositoryprobe.h"
#include "support/tempdatadir.h"

#include <QFutureWatcher>
#include <QJsonArray>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

// What one request's callback delivered. The flag serves the waiting, and the counter reveals a
// second call, which the flag alone would hide.
struct Answer
{
    bool called = false;
    int calls = 0;
    // Starts at -1 because 0 is a real outcome: a refused address, a failed transfer or an abort.
    int status = -1;
    QJsonDocument document;
};

// A repository on the local-API switch, pointed at a loopback server.
struct Harness
{
    // Members are destroyed in reverse order, so the repository goes first, while the server and
    // the data directory it uses still exist.
    FakeHttpServer server;
    TempDataDir dir;
    std::unique_ptr<DesktopRepository> repository;

    explicit Harness(bool allowLocalApi = true)
    {
        // The server has to listen before its address is read into the options.
        server.listen();
        RepositoryOptions options;
        options.apiBaseUrl = server.baseUrl();
        options.dataDirectory = dir.path();
        options.allowLocalApi = allowLocalApi;
        repository = std::make_unique<DesktopRepository>(options);
    }

    DesktopRepository::Private &d() { return RepositoryTestProbe::of(*repository); }

    // Sends one request and returns the Answer its callback will fill. The callback may run before
    // this returns, as for a refused address, or much later, or never, so callers have to check
    // called before they trust the other fields.
    std::shared_ptr<Answer> send(const QUrl &url, const QByteArray &method = "GET", const QJsonObject &body = {},
                                 const QString &bearer = {}, const QString &tag = {})
    {
        // Shared between the caller and the lambda, which holds its own reference; a callback that
        // runs after the test has dropped its copy still writes into live memory.
        auto answer = std::make_shared<Answer>();
        d().request(url, method, body, bearer,
                    [answer](int status, QJsonDocument document) {
                        answer->called = true;
                        ++answer->calls;
                        answer->status = status;
                        answer->document = document;
                    },
                    tag);
        return answer;
    }

    std::shared_ptr<Answer> get(const QString &path) { return send(server.url(path)); }

    // Counts by path alone, whatever the method; each match adds 1 through the conversion from
    // bool to int.
    int requestsTo(const QString &path) const
    {
        int count = 0;
        for (const RecordedRequest &request : server.requests())
            count += request.path == path;
        return count;
    }

    // Gives the reply in flight if there is exactly one. With none or several it returns nullptr
    // instead of picking one, so callers verify the pointer before using it.
    QNetworkReply *onlyReply()
    {
        return d().apiReplies.size() == 1 ? d().apiReplies.constBegin().key() : nullptr;
    }
};

} // namespace

// Each test builds its own Harness, so the reply tables and the session generation start fresh
// every time.
class TestRequestCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void getSendsTheCommonHeadersAndNoBody()
    {
        Harness h;
        h.server.on("GET", QStringLiteral("/me"), FakeReply::json(QJsonObject{{QStringLiteral("ok"), true}}));
        const auto answer = h.get(QStringLiteral("/me"));
        QTRY_VERIFY(answer->called);
        QCOMPARE(answer->status, 200);
        QCOMPARE(answer->document.object().value(QStringLiteral("ok")).toBool(), true);

        // value(0) yields a default-constructed record when nothing was received, so a missing
        // request shows up as a failed comparison rather than an index out of range.
        const RecordedRequest sent = h.server.requests("GET", QStringLiteral("/me")).value(0);
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
        QCOMPARE(sent.header("User-Agent"), QByteArray("Zenvaro-Windows/1"));
        // With an empty bearer the header is left out altogether, not sent with an empty value.
        QVERIFY(!sent.hasHeader("Authorization"));
        QVERIFY(sent.body.isEmpty());
    }

    void otherMethodsSendCompactJsonAndTheBearer_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("POST") << QByteArray("POST");
        QTest::newRow("PUT") << QByteArray("PUT");
        QTest::newRow("DELETE with a body") << QByteArray("DELETE");
    }

    void otherMethodsSendCompactJsonAndTheBearer()
    {
        QFETCH(QByteArray, method);
        Harness h;
        h.server.on(method, QStringLiteral("/me/personal-library"), FakeReply::json(QJsonObject()));
        const auto answer = h.send(h.server.url(QStringLiteral("/me/personal-library")), method,
                                   QJsonObject{{QStringLiteral("kind"), QStringLiteral("movie")}},
                                   QString::fromUtf8("t\xc3\xb6ken"));
        QTRY_VERIFY(answer->called);
        QCOMPARE(answer->status, 200);
        const RecordedRequest sent = h.server.requests(method, QStringLiteral("/me/personal-library")).value(0);
        // Compact means no spaces or line breaks, which is why the body can be compared byte for
        // byte.
        QCOMPARE(sent.body, QByteArray("{\"kind\":\"movie\"}"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        // The token goes out as UTF-8: the letter ö has to arrive as the two bytes c3 b6, not as
        // the single Latin-1 byte f6.
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer t\xc3\xb6ken"));
    }

    void refusedAddressesAnswerAtOnceAndSendNothing_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowLocalApi");
        QTest::newRow("http to the API host") << QStringLiteral("http://api.zenvaro.example/me") << true;
        // LOCAL is replaced in the test by the server's address, which is known only once the
        // harness has started it.
        QTest::newRow("loopback without the switch") << QStringLiteral("LOCAL/me") << false;
        QTest::newRow("private address over http") << QStringLiteral("http://10.0.0.1/me") << true;
        QTest::newRow("user info") << QStringLiteral("https://user:pw@api.zenvaro.example/me") << true;
        QTest::newRow("fragment") << QStringLiteral("https://api.zenvaro.example/me#x") << true;
        QTest::newRow("backslash in the path") << QStringLiteral("https://api.zenvaro.example/a\\b") << true;
        // The encoded form is refused like the raw backslash above, so escaping does not get one
        // past the path check.
        QTest::newRow("encoded backslash") << QStringLiteral("LOCAL/a%5Cb") << true;
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/me") << true;
        QTest::newRow("invalid") << QStringLiteral("https://[bad") << true;
        QTest::newRow("empty") << QString() << true;
    }

    void refusedAddressesAnswerAtOnceAndSendNothing()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowLocalApi);
        Harness h(allowLocalApi);
        const QString target = QString(url).replace(QStringLiteral("LOCAL"), h.server.baseUrl().toString());
        const auto answer = h.send(QUrl(target));
        // Synchronously, before any event is processed.
        QVERIFY(answer->called);
        QCOMPARE(answer->status, 0);
        QVERIFY(answer->document.isNull());
        // A refused address never enters the reply table, so there is nothing to abort or clean up
        // later.
        QVERIFY(h.d().apiReplies.isEmpty());
        // Turns the event loop once, so that a request sent in spite of the refusal has a chance
        // to reach the server.
        QTest::qWait(0);
        // Counts these two paths instead of all requests, as the repository may send requests of
        // its own to the same server.
        QCOMPARE(h.requestsTo(QStringLiteral("/me")) + h.requestsTo(QStringLiteral("/a\\b")), 0);
    }

    void queryMayCarryABackslash()
    {
        Harness h;
        h.server.on("GET", QStringLiteral("/player_api.php"), FakeReply::json(QJsonArray()));
        QUrl url = h.server.url(QStringLiteral("/player_api.php"));
        // The rule against backslashes covers the path only. In a query, such as a password
        // holding one, %5C is allowed through.
        url.setQuery(QStringLiteral("password=a%5Cb"));
        const auto answer = h.send(url);
        QTRY_VERIFY(answer->called);
        QCOMPARE(answer->status, 200);
    }

    void errorStatusesCarryTheirBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("parsed");
        // The parsed column says whether a document is expected. The status is expected unchanged
        // in every row, so a body that does not parse never turns a 200 into a failure.
        QTest::newRow("404 with a JSON error") << 404 << QByteArray("{\"error\":\"not_found\"}") << true;
        QTest::newRow("500 with text") << 500 << QByteArray("Internal error") << false;
        QTest::newRow("409 empty") << 409 << QByteArray() << false;
        QTest::newRow("200 not JSON") << 200 << QByteArray("<html>") << false;
        // Qt's own JSON parser accepts duplicate keys, so this null document depends on a stricter
        // check.
        QTest::newRow("200 duplicate keys") << 200 << QByteArray("{\"a\":1,\"a\":2}") << false;
        QTest::newRow("200 trailing token") << 200 << QByteArray("{} {}") << false;
        QTest::newRow("200 raw control character") << 200 << QByteArray("[\"a\tb\"]") << false;
        // Forty nested arrays are well-formed and far below the 1024 levels Qt's parser allows, so
        // a tighter depth bound is at work.
        QTest::newRow("200 too deep") << 200 << QByteArray(40, '[') + QByteArray(40, ']') << false;
        QTest::newRow("204") << 204 << QByteArray() << false;
    }

    void errorStatusesCarryTheirBody()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, parsed);
        Harness h;
        h.server.on("GET", QStringLiteral("/x"), FakeReply::raw(status, body));
        const auto answer = h.get(QStringLiteral("/x"));
        QTRY_VERIFY(answer->called);
        QCOMPARE(answer->status, status);
        QCOMPARE(!answer->document.isNull(), parsed);
        if (parsed)
            QCOMPARE(answer->document.object().value(QStringLiteral("error")).toString(), QStringLiteral("not_found"));
    }

    void redirectsAreNotFollowed()
    {
        Harness h;
        h.server.on("GET", QStringLiteral("/old"),
                    FakeReply::redirect(302, h.server.url(QStringLiteral("/new")).toEncoded()));
        // The target has a proper answer, so a followed redirect would show up as status 200 with
        // a document instead of the bare 302.
        h.server.on("GET", QStringLiteral("/new"), FakeReply::json(QJsonObject{{QStringLiteral("moved"), true}}));
        const auto answer = h.get(QStringLiteral("/old"));
        QTRY_VERIFY(answer->called);
        QCOMPARE(answer->status, 302);
        QVERIFY(answer->document.isNull());
        QTest::qWait(0);
        QCOMPARE(h.requestsTo(QStringLiteral("/new")), 0);
    }

    void requestCarriesItsLimits()
    {
        Harness h;
        // A held reply stays in flight, so its limits can be read off the live object.
        h.server.on("GET", QStringLiteral("/slow"), FakeReply::hold());
        const auto answer = h.get(QStringLiteral("/slow"));
        // Fetched before the event loop turns, while this request is the only one in the table.
        QNetworkReply *reply = h.onlyReply();
        QVERIFY(reply);
        // This timeout covers a stall: it starts again whenever data moves. A reply that keeps
        // dripping would never trip it, which is why the hard limit of 60000 ms exists beside it.
        QCOMPARE(reply->request().transferTimeout(), 20000);
        QCOMPARE(reply->request().attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::ManualRedirectPolicy));
        // 131072 bytes is 128 KiB. The buffer bounds what Qt holds unread, so a large body has to
        // be drained while it arrives.
        QCOMPARE(reply->readBufferSize(), qint64(131072));
        // The timer is found as a child of the reply, by object name. Renaming it or giving it
        // another parent breaks this test and the next; as a child it is also deleted with the
        // reply.
        auto *limit = reply->findChild<QTimer *>(QStringLiteral("requestHardLimit"));
        QVERIFY(limit);
        QVERIFY(limit->isActive());
        QVERIFY(limit->isSingleShot());
        QCOMPARE(limit->interval(), 60000);
        // Ends the held request, and the next line shows that the callback has run before
        // abortApiRequests returns.
        h.d().abortApiRequests();
        QVERIFY(answer->called);
    }

    // The 60 s limit fires through its timer; the test fires it at once
    // instead of waiting a minute.
    void hardLimitAbortsAndAnswersZero()
    {
        Harness h;
        // The slow trickle keeps the body unfinished, so the answer cannot complete by itself
        // before the limit fires.
        h.server.on("GET", QStringLiteral("/slow"), FakeReply::raw(200, "{\"a\":1}").withTrickle(1, 1000));
        const auto answer = h.get(QStringLiteral("/slow"));
        QNetworkReply *reply = h.onlyReply();
        QVERIFY(reply);
        QTRY_VERIFY(h.server.requests().size() >= 1);
        // Restarting the timer with 0 makes it fire on the next turn of the event loop, through
        // the same connection as the real limit.
        reply->findChild<QTimer *>(QStringLiteral("requestHardLimit"))->start(0);
        QTRY_VERIFY(answer->called);
        QCOMPARE(answer->status, 0);
        QVERIFY(answer->document.isNull());
        QVERIFY(h.d().apiReplies.isEmpty());
    }

    void tricklingBodyIsAssembled()
    {
        Harness h;
        QJsonArray rows;
        for (int i = 0; i < 2000; ++i)
            rows.append(QJsonObject{{QStringLiteral("id"), i}, {QStringLiteral("name"), QStringLiteral("Film %1").arg(i)}});
        // The rows come to about 60 kB of JSON, so in steps of 7000 the body arrives in some nine
        // pieces, cut wherever the count falls. The parse therefore has to wait for the whole
        // body.
        h.server.on("GET", QStringLiteral("/rows"), FakeReply::json(rows).withTrickle(7000, 1));
        const auto answer = h.get(QStringLiteral("/rows"));
        QTRY_VERIFY(answer->called);
        QCOMPARE(answer->status, 200);
        QCOMPARE(answer->document.array(), rows);
    }

    void bodySizeCap_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("expected");
        // The cap is 20 * 1024 * 1024 = 20971520 bytes and inclusive: this size still passes, one
        // byte more does not.
        QTest::newRow("exactly 20 MiB") << 200 << qint64(20971520) << 200;
        QTest::newRow("one byte over, 200") << 200 << qint64(20971521) << 0;
        // An error status outlives the cap, as the status alone already tells the caller what
        // happened. Only the oversized success becomes 0.
        QTest::newRow("one byte over, 500") << 500 << qint64(20971521) << 500;
    }

    void bodySizeCap()
    {
        QFETCH(int, status);
        QFETCH(qint64, size);
        QFETCH(int, expected);
        Harness h;
        FakeReply big = FakeReply::oversized(size);
        big.status = status;
        h.server.on("GET", QStringLiteral("/big"), big);
        const auto answer = h.get(QStringLiteral("/big"));
        // The default wait of QTRY_VERIFY is five seconds; moving 20 MiB over loopback may need
        // longer on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(answer->called, 20000);
        QCOMPARE(answer->status, expected);
        // A 20 MiB string is beyond the string bound: never a document.
        QVERIFY(answer->document.isNull());
    }

    void transportFailuresAnswerZero_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("connection refused") << QStringLiteral("refused");
        QTest::newRow("closed mid-body") << QStringLiteral("early close");
        QTest::newRow("error status closed mid-body") << QStringLiteral("error early close");
    }

    void transportFailuresAnswerZero()
    {
        QFETCH(QString, failure);
        Harness h;
        QUrl url = h.server.url(QStringLiteral("/x"));
        // Port 9 on loopback is closed; a port freed by a server of this test
        // could be taken by a server of a test running beside it.
        if (failure == QLatin1String("refused"))
            url = QUrl(QStringLiteral("http://127.0.0.1:9/x"));
        // The connection closes after five of the 23 body bytes, so the headers have arrived but
        // the body is incomplete.
        FakeReply reply = FakeReply::raw(200, "{\"abc\":\"defghijklmnop\"}").closingAfter(5);
        if (failure == QLatin1String("error early close"))
            reply.status = 503;
        h.server.on("GET", QStringLiteral("/x"), reply);
        const auto answer = h.send(url);
        QTRY_VERIFY(answer->called);
        // A 200 with a broken body becomes 0, or the caller would take it for a complete answer. A
        // 503 stays 503, since it is a failure either way.
        QCOMPARE(answer->status, failure == QLatin1String("error early close") ? 503 : 0);
        QVERIFY(answer->document.isNull());
    }

    void staleRepliesCallNothing()
    {
        Harness h;
        h.server.on("GET", QStringLiteral("/me"), FakeReply::hold());
        const auto answer = h.get(QStringLiteral("/me"));
        // The server has to hold the request before respondHeld can answer it.
        QTRY_COMPARE(h.server.heldCount(), 1);
        ++h.d().sessionGeneration; // as a logout or a new sign-in would
        QVERIFY(h.server.respondHeld("GET", QStringLiteral("/me"), FakeReply::json(QJsonObject())));
        // The finish step has run once the reply left the table; a stale one
        // starts no parse and calls nothing.
        QTRY_VERIFY(h.d().apiReplies.isEmpty());
        QCoreApplication::processEvents();
        // A parse in progress would show as a future watcher among the repository's children; none
        // means that the stale body was never handed to a worker.
        QVERIFY(h.repository->findChildren<QFutureWatcherBase *>().isEmpty());
        QVERIFY(!answer->called);
    }

    void staleAfterTheReplyArrivedCallsNothing()
    {
        Harness h;
        h.server.on("GET", QStringLiteral("/me"), FakeReply::json(QJsonObject()));
        const auto answer = h.get(QStringLiteral("/me"));
        // Bump the generation as soon as the reply is in, while its body is
        // being parsed on the worker.
        QNetworkReply *reply = h.onlyReply();
        // Qt calls slots in the order they were connected, so a handler connected earlier by
        // request() runs before this one and still sees the old generation. The change then falls
        // between the finish step and the parse result, which needs a check of its own.
        QObject::connect(reply, &QNetworkReply::finished, [&h] { ++h.d().sessionGeneration; });
        QTRY_VERIFY(h.d().apiReplies.isEmpty());
        // Wait for the parse task to report and its watcher to go.
        QTRY_VERIFY(h.repository->findChildren<QFutureWatcherBase *>().isEmpty());
        // Only meaningful after the watcher has gone; any earlier, the callback might merely not
        // have run yet.
        QVERIFY(!answer->called);
    }

    void logoutDropsRepliesInFlight()
    {
        Harness h;
        h.server.on("GET", QStringLiteral("/me"), FakeReply::hold());
        const auto answer = h.get(QStringLiteral("/me"));
        QTRY_COMPARE(h.server.heldCount(), 1);
        h.repository->logout();
        // Logout empties the table at once and leaves the callback uncalled, whereas
        // abortApiRequests answers each request with 0. Code that waits for its callback gets
        // nothing after a logout.
        QVERIFY(h.d().apiReplies.isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(!answer->called);
    }

    void abortAnswersEveryReplyOnceAndEmptiesTheTables()
    {
        Harness h;
        h.server.on("GET", QStringLiteral("/a"), FakeReply::hold());
        h.server.on("GET", QStringLiteral("/b"), FakeReply::hold());
        const auto first = h.send(h.server.url(QStringLiteral("/a")), "GET", {}, {}, QStringLiteral("acct:1"));
        const auto second = h.get(QStringLiteral("/b"));
        QCOMPARE(h.d().apiReplies.size(), 2);
        // Two replies but one tag: a request sent without a tag gets no entry in replyTags, so the
        // two tables differ in size.
        QCOMPARE(h.d().replyTags.size(), 1);
        QCOMPARE(h.d().replyTags.constBegin().value(), QStringLiteral("acct:1"));
        h.d().abortApiRequests();
        QVERIFY(first->called);
        QVERIFY(second->called);
        QCOMPARE(first->status, 0);
        QCOMPARE(second->status, 0);
        QVERIFY(h.d().apiReplies.isEmpty());
        QVERIFY(h.d().replyTags.isEmpty());
        // Finish signals still queued for the aborted replies get their turn here; the counters
        // then show that nobody was answered twice.
        QCoreApplication::processEvents();
        QCOMPARE(first->calls, 1);
        QCOMPARE(second->calls, 1);
    }

    void finishedRepliesLeaveTheTables()
    {
        Harness h;
        h.server.on("GET", QStringLiteral("/me"), FakeReply::json(QJsonObject()));
        const auto answer = h.send(h.server.url(QStringLiteral("/me")), "GET", {}, {}, QStringLiteral("acct:1"));
        QCOMPARE(h.d().replyTags.size(), 1);
        QTRY_VERIFY(answer->called);
        // Both entries are gone by the time the callback has run, so a caller that looks at the
        // tables afterwards does not find its own request.
        QVERIFY(h.d().apiReplies.isEmpty());
        QVERIFY(h.d().replyTags.isEmpty());
    }

    void destructionCallsNothing()
    {
        auto h = std::make_unique<Harness>();
        h->server.on("GET", QStringLiteral("/me"), FakeReply::hold());
        const auto answer = h->get(QStringLiteral("/me"));
        QTRY_COMPARE(h->server.heldCount(), 1);
        // Destroys only the repository; the server keeps holding the request. The callback has to
        // stay silent, because what it captured may belong to objects that are being torn down as
        // well.
        h->repository.reset();
        QCoreApplication::processEvents();
        QVERIFY(!answer->called);
    }
};

// Creates a QCoreApplication without a GUI, whose event loop the replies and timers need. The moc
// include below is required because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestRequestCore)
#include "tst_requestcore.moc"
