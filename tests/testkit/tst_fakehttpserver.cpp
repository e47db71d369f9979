/*
 * Exercises a scriptable HTTP server against real Qt clients over the loopback interface. The
 * usual test starts its own server, scripts replies for a method and path, sends requests through
 * a QNetworkAccessManager, then checks both what the client got and what the server logged. Client
 * and server share one thread, so nothing moves unless the event loop runs; that is why waiting
 * goes through spies, QTRY macros or readUntil. Where a test claims that nothing happens, it first
 * waits until the server has the request and then makes a full exchange through a second client.
 * Raw sockets are used where the exact bytes, or the way they are split, matter.
 */
#include "support/fakehttpserver.h"
#include "support/tempdatadir.h"
#include "support/testtls.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTcpSocket>
#include <QTest>

// Lets a FakeReply travel inside a QVariant, which the data table of repliesAsScripted needs for
// its "reply" column and QFETCH.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// Runs the event loop until the reply finishes and returns false on time-out. It says nothing
// about success: a reply that ended with an error or was aborted counts as finished too, so
// callers check status or error themselves.
bool waitFinished(QNetworkReply *reply, int timeoutMs = 15000)
{
    // A reply that has already finished will not emit the signal again, so without this check the
    // spy would sit out the whole time-out and report failure. This happens when several replies
    // run in parallel and a later one completes first.
    if (reply->isFinished())
        return true;
    QSignalSpy finished(reply, &QNetworkReply::finished);
    return finished.wait(timeoutMs);
}

QNetworkRequest requestFor(const QUrl &url)
{
    QNetworkRequest request(url);
    // Qt 6 follows redirects by default. The tests need to see the 3xx answer itself, and the
    // scripted Location points at a port where no test listens.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// Gives 0 when no status line was received, because the missing attribute is an invalid QVariant
// and converts to 0.
int statusOf(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// True when the bytes form exactly one JSON value.
bool isJsonValue(const QByteArray &bytes)
{
    QJsonParseError error;
    // QJsonDocument takes only an object or array at the top level, so the bytes are wrapped in an
    // array to let scalars through. The size check then rejects what the wrapping would hide:
    // empty input becomes "[]" with 0 elements, and "1,2" becomes "[1,2]" with 2.
    const QJsonDocument document = QJsonDocument::fromJson("[" + bytes + "]", &error);
    return error.error == QJsonParseError::NoError && document.array().size() == 1;
}

// Reads from a raw socket, with the event loop running, until `needle` has
// been seen `times` times or the peer has closed.
QByteArray readUntil(QTcpSocket &socket, const QByteArray &needle, int times = 1)
{
    QByteArray seen;
    // The callers check what arrived, so a time-out needs no report of its own.
    (void)QTest::qWaitFor([&] {
        // The buffer is drained before the state is tested, so bytes that came together with the
        // peer's close are kept. Each pass appends to what was seen before, so a needle split over
        // two reads is still found.
        seen += socket.readAll();
        return seen.count(needle) >= times || socket.state() == QAbstractSocket::UnconnectedState;
    }, 15000);
    // Picks up bytes that arrived after the last pass of the predicate, for instance when the wait
    // timed out.
    return seen + socket.readAll();
}

} // namespace

// Qt Test runs the private slots one after another; a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row. No state is kept in members, so a test can
// be run alone or moved freely.
class TestFakeHttpServer : public QObject
{
    Q_OBJECT

private:
    // A full request and reply through a second client, so that the server has
    // had every chance to answer whatever it was asked before.
    void roundTrip(FakeHttpServer &server)
    {
        // This leaves traces on the server: a /ping route, a log entry and one more connection.
        // Callers that check totals must do so before calling it, or count per route. A failed
        // check in here marks the test as failed but returns only from this helper.
        server.on("GET", QStringLiteral("/ping"), FakeReply::raw(200, "pong", "text/plain"));
        // A separate manager has its own connections, so the ping cannot be queued behind the
        // request that the caller has left unanswered.
        QNetworkAccessManager other;
        std::unique_ptr<QNetworkReply> reply(other.get(requestFor(server.url(QStringLiteral("/ping")))));
        QVERIFY(waitFinished(reply.get()));
        QCOMPARE(reply->readAll(), QByteArray("pong"));
    }

private slots:
    void baseUrlNamesTheLoopbackPort()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        // The test passes no port to listen(), so the number has to be read back from the server;
        // each URL in these tests is built from it.
        QVERIFY(server.port() != 0);
        QCOMPARE(server.baseUrl(), QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port())));
        // The query must stay a query: if url() treated its argument as a pure path, the question
        // mark would be escaped as %3F and the comparison would fail.
        QCOMPARE(server.url(QStringLiteral("/a/b?c=d")),
                 QUrl(QStringLiteral("http://127.0.0.1:%1/a/b?c=d").arg(server.port())));
    }

    // Each row holds a scripted reply and the status, body and one header that the client must
    // see. An empty headerValue means the header must be absent, since rawHeader() returns an
    // empty array for a header that was not sent.
    void repliesAsScripted_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("headerName");
        QTest::addColumn<QByteArray>("headerValue");

        QTest::newRow("json object") << FakeReply::json(200, QJsonObject{{QStringLiteral("a"), 1}}) << 200
                                     << QByteArray(R"({"a":1})") << QByteArray("Content-Type")
                                     << QByteArray("application/json");
        QTest::newRow("json array with status") << FakeReply::json(422, QJsonArray{1, 2}) << 422
                                                << QByteArray("[1,2]") << QByteArray("Content-Type")
                                                << QByteArray("application/json");
        // The overload without a status defaults to 200, and a bare scalar is a valid body. Its
        // Content-Length is the 4 bytes of "true".
        QTest::newRow("json scalar") << FakeReply::json(QJsonValue(true)) << 200 << QByteArray("true")
                                     << QByteArray("Content-Length") << QByteArray("4");
        QTest::newRow("raw text") << FakeReply::raw(500, "oops", "text/plain") << 500 << QByteArray("oops")
                                  << QByteArray("Content-Type") << QByteArray("text/plain");
        // Raw bodies must go out byte for byte. Passing this text through a QJsonObject would
        // merge the two equal keys, and the body would no longer be 13 bytes long.
        QTest::newRow("duplicate keys") << FakeReply::raw(200, R"({"a":1,"a":2})") << 200
                                        << QByteArray(R"({"a":1,"a":2})") << QByteArray("Content-Length")
                                        << QByteArray("13");
        // No content type is given here, so the row also fixes the default of raw():
        // application/json, even when the body does not parse.
        QTest::newRow("malformed json") << FakeReply::raw(200, "{\"a\":") << 200 << QByteArray("{\"a\":")
                                        << QByteArray("Content-Type") << QByteArray("application/json");
        QTest::newRow("redirect") << FakeReply::redirect(302, "http://127.0.0.1:1/next") << 302 << QByteArray()
                                  << QByteArray("Location") << QByteArray("http://127.0.0.1:1/next");
        QTest::newRow("no content") << FakeReply::empty(204) << 204 << QByteArray() << QByteArray("X-None")
                                    << QByteArray();
        QTest::newRow("extra header") << FakeReply::json(201, QJsonObject{}).withHeader("X-Trace", "abc") << 201
                                      << QByteArray("{}") << QByteArray("X-Trace") << QByteArray("abc");
    }

    // Sends one GET per row and compares the answer with the scripted reply as the client sees it,
    // after Qt has parsed the response.
    void repliesAsScripted()
    {
        QFETCH(FakeReply, reply);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, headerName);
        QFETCH(QByteArray, headerValue);

        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", QStringLiteral("/thing"), reply);
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> answer(network.get(requestFor(server.url(QStringLiteral("/thing")))));
        QVERIFY(waitFinished(answer.get()));
        QCOMPARE(statusOf(answer.get()), status);
        QCOMPARE(answer->readAll(), body);
        QCOMPARE(answer->rawHeader(headerName), headerValue);
    }

    void unmatchedRoutesAnswer404WithEmptyObject()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", QStringLiteral("/known"), FakeReply::json(QJsonObject{}));
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> unknownPath(network.get(requestFor(server.url(QStringLiteral("/unknown")))));
        // The path has a route, but only for GET. The same path with POST must miss, which shows
        // that the method is part of the match.
        std::unique_ptr<QNetworkReply> otherMethod(
            network.sendCustomRequest(requestFor(server.url(QStringLiteral("/known"))), "POST", QByteArray("{}")));
        for (QNetworkReply *reply : {unknownPath.get(), otherMethod.get()}) {
            QVERIFY(waitFinished(reply));
            QCOMPARE(statusOf(reply), 404);
            QCOMPARE(reply->readAll(), QByteArray("{}"));
        }
        // Requests that matched no route are logged as well, so a test can detect calls that it
        // did not script.
        QCOMPARE(server.count("GET", QStringLiteral("/unknown")), 1);
    }

    void removedRouteAnswers404()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", QStringLiteral("/gone"), FakeReply::json(QJsonObject{}));
        // Removing the route before the first request must leave the server as if the route had
        // never been set.
        server.removeRoute("GET", QStringLiteral("/gone"));
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(requestFor(server.url(QStringLiteral("/gone")))));
        QVERIFY(waitFinished(reply.get()));
        QCOMPARE(statusOf(reply.get()), 404);
    }

    void queryIsRecordedButNotMatched()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", QStringLiteral("/player_api.php"), FakeReply::json(QJsonArray{}));
        QNetworkAccessManager network;
        // The URL is built from its encoded form so that the escapes reach the server exactly as
        // written here; the rawQuery and target checks below compare them byte for byte.
        const QUrl url = QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(server.port())
                                           + "/player_api.php?username=%C3%A7ay&password=a%26b%3D&action=x+y");
        std::unique_ptr<QNetworkReply> reply(network.get(requestFor(url)));
        QVERIFY(waitFinished(reply.get()));
        QCOMPARE(statusOf(reply.get()), 200);

        // value(0) gives a default-constructed record when the log is empty, so a missing entry
        // shows up as a failed comparison instead of an out-of-range access.
        const RecordedRequest request = server.requests().value(0);
        QCOMPARE(request.path, QStringLiteral("/player_api.php"));
        QCOMPARE(request.rawQuery, QByteArray("username=%C3%A7ay&password=a%26b%3D&action=x+y"));
        QCOMPARE(request.target, "/player_api.php?" + request.rawQuery);
        // Values are decoded only after the query has been split: a%26b%3D must come out as "a&b="
        // and not end at the ampersand. %C3%A7 is the UTF-8 form of ç. A plus sign stays a plus
        // sign and is not turned into a space, unlike in form encoding.
        QCOMPARE(request.queryValue(QStringLiteral("username")), QStringLiteral("çay"));
        QCOMPARE(request.queryValue(QStringLiteral("password")), QStringLiteral("a&b="));
        QCOMPARE(request.queryValue(QStringLiteral("action")), QStringLiteral("x+y"));
    }

    void pathIsMatchedDecoded()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        // Routes are written in decoded form and the request path is decoded before the lookup.
        // The log still keeps the encoded target, so both views can be checked.
        server.on("GET", QStringLiteral("/a b/ç"), FakeReply::raw(200, "ok", "text/plain"));
        QNetworkAccessManager network;
        const QUrl url = QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(server.port()) + "/a%20b/%C3%A7");
        std::unique_ptr<QNetworkReply> reply(network.get(requestFor(url)));
        QVERIFY(waitFinished(reply.get()));
        QCOMPARE(reply->readAll(), QByteArray("ok"));
        QCOMPARE(server.requests().value(0).target, QByteArray("/a%20b/%C3%A7"));
    }

    void enqueuedRepliesComeFirstInOrder()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        // The persistent reply is set first, yet the enqueued ones must win: queue entries are
        // used up one per request, and the persistent reply answers once the queue is empty.
        server.on("GET", QStringLiteral("/r"), FakeReply::raw(200, "persistent", "text/plain"));
        server.enqueue("GET", QStringLiteral("/r"), FakeReply::raw(200, "one", "text/plain"));
        server.enqueue("GET", QStringLiteral("/r"), FakeReply::raw(503, "two", "text/plain"));
        QNetworkAccessManager network;
        QList<QByteArray> bodies;
        QList<int> statuses;
        // Each request is awaited before the next is sent, so the order of arrival is fixed. Four
        // rounds are needed: two drain the queue, and two show that the persistent reply is not
        // used up.
        for (int i = 0; i < 4; ++i) {
            std::unique_ptr<QNetworkReply> reply(network.get(requestFor(server.url(QStringLiteral("/r")))));
            QVERIFY(waitFinished(reply.get()));
            statuses << statusOf(reply.get());
            bodies << reply->readAll();
        }
        QCOMPARE(bodies, (QList<QByteArray>{"one", "two", "persistent", "persistent"}));
        QCOMPARE(statuses, (QList<int>{200, 503, 200, 200}));
    }

    void enqueuedReplyWithoutPersistentOneFallsBackTo404()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.enqueue("GET", QStringLiteral("/once"), FakeReply::raw(200, "once", "text/plain"));
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> first(network.get(requestFor(server.url(QStringLiteral("/once")))));
        // The first request must be complete before the second is sent. In parallel they could
        // arrive on two connections in either order, and the second might take the single queued
        // reply.
        QVERIFY(waitFinished(first.get()));
        std::unique_ptr<QNetworkReply> second(network.get(requestFor(server.url(QStringLiteral("/once")))));
        QVERIFY(waitFinished(second.get()));
        QCOMPARE(statusOf(first.get()), 200);
        QCOMPARE(statusOf(second.get()), 404);
    }

    void handlerComputesReplyFromRequest()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        // The handler runs once the body is complete and its return value is sent as the reply.
        // With body "hello" and tag "t1" it yields "hello|t1", which proves that both body and
        // headers reach it.
        server.onRequest("POST", QStringLiteral("/echo"), [](const RecordedRequest &request) {
            return FakeReply::raw(201, request.body + '|' + request.header("X-Tag"), "text/plain");
        });
        QNetworkAccessManager network;
        QNetworkRequest request = requestFor(server.url(QStringLiteral("/echo")));
        request.setRawHeader("X-Tag", "t1");
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/plain"));
        std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray("hello")));
        QVERIFY(waitFinished(reply.get()));
        QCOMPARE(statusOf(reply.get()), 201);
        QCOMPARE(reply->readAll(), QByteArray("hello|t1"));
    }

    void fallbackAnswersPathsWithoutRoute()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", QStringLiteral("/fixed"), FakeReply::raw(200, "fixed", "text/plain"));
        // The fallback is asked only for requests that match no route, so /fixed keeps its own
        // reply. With a fallback set, the 404 for other paths comes from this function and not
        // from the server's default.
        server.setFallback([](const RecordedRequest &request) {
            // The prefix "/movie/" is 7 characters long, so mid(7) turns "/movie/u/p/7.mp4" into
            // "u/p/7.mp4".
            if (request.path.startsWith(QLatin1String("/movie/")))
                return FakeReply::raw(200, request.path.mid(7).toUtf8(), "text/plain");
            return FakeReply::json(404, QJsonObject{});
        });
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> fixed(network.get(requestFor(server.url(QStringLiteral("/fixed")))));
        std::unique_ptr<QNetworkReply> movie(network.get(requestFor(server.url(QStringLiteral("/movie/u/p/7.mp4")))));
        std::unique_ptr<QNetworkReply> other(network.get(requestFor(server.url(QStringLiteral("/series/1")))));
        QVERIFY(waitFinished(fixed.get()));
        QVERIFY(waitFinished(movie.get()));
        QVERIFY(waitFinished(other.get()));
        QCOMPARE(fixed->readAll(), QByteArray("fixed"));
        QCOMPARE(movie->readAll(), QByteArray("u/p/7.mp4"));
        QCOMPARE(statusOf(other.get()), 404);
    }

    // Covers methods with and without a body. DELETE appears both ways, because the server must
    // take the body from the request's headers and not infer it from the method.
    void logKeepsHeadersAndBodies_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("POST") << QByteArray("POST") << QByteArray(R"({"x":1})");
        QTest::newRow("PUT") << QByteArray("PUT") << QByteArray(R"({"x":2})");
        QTest::newRow("PATCH") << QByteArray("PATCH") << QByteArray(R"({"x":3})");
        QTest::newRow("DELETE with body") << QByteArray("DELETE") << QByteArray(R"({"ids":["a","b"]})");
        QTest::newRow("DELETE without body") << QByteArray("DELETE") << QByteArray();
        QTest::newRow("GET") << QByteArray("GET") << QByteArray();
    }

    void logKeepsHeadersAndBodies()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);

        FakeHttpServer server;
        QVERIFY(server.listen());
        // The route has no query while the request URL has "?x=1"; route matching, count() and
        // requests() all work on the path alone.
        server.on(method, QStringLiteral("/items"), FakeReply::empty(204));
        QNetworkAccessManager network;
        QNetworkRequest request = requestFor(server.url(QStringLiteral("/items?x=1")));
        request.setRawHeader("Authorization", "Bearer token-1");
        request.setRawHeader("User-Agent", "Tester/1");
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        // sendCustomRequest takes the method as data, so one call serves every row, including
        // DELETE with a body, which deleteResource() cannot send.
        std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
        QVERIFY(waitFinished(reply.get()));
        QCOMPARE(statusOf(reply.get()), 204);

        QCOMPARE(server.count(method, QStringLiteral("/items")), 1);
        const RecordedRequest recorded = server.requests(method, QStringLiteral("/items")).value(0);
        QCOMPARE(recorded.method, method);
        QCOMPARE(recorded.body, body);
        // Header names are stored in lower case, so direct access to the map needs a lower-case
        // key. header() accepts a name in any case, as the mixed-case lookup on the next line
        // shows.
        QCOMPARE(recorded.headers.value("authorization"), QByteArray("Bearer token-1"));
        QCOMPARE(recorded.header("User-Agent"), QByteArray("Tester/1"));
        // Body-less rows skip these checks, since whether a client sends Content-Length: 0 for
        // them is not what this test is about.
        if (!body.isEmpty()) {
            QCOMPARE(recorded.header("content-type"), QByteArray("application/json"));
            QCOMPARE(recorded.header("content-length"), QByteArray::number(body.size()));
        }
        // Guards the lower-case rule for every header the client added by itself too, not just the
        // ones set above.
        for (auto it = recorded.headers.cbegin(); it != recorded.headers.cend(); ++it)
            QCOMPARE(it.key(), it.key().toLower());
    }

    void requestsAreSignalledAndLogCanBeCleared()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        // The spy must exist before the first request is sent, or that signal would be missed. No
        // routes are set, so this also shows that requests answered with 404 are signalled.
        QSignalSpy received(&server, &FakeHttpServer::requestReceived);
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> first(network.get(requestFor(server.url(QStringLiteral("/a")))));
        QVERIFY(waitFinished(first.get()));
        std::unique_ptr<QNetworkReply> second(network.get(requestFor(server.url(QStringLiteral("/b")))));
        QVERIFY(waitFinished(second.get()));
        QCOMPARE(received.count(), 2);
        // Index 1 is the second emission and index 0 its first argument, the record itself;
        // value() needs RecordedRequest to be known to the meta-type system.
        QCOMPARE(received.at(1).at(0).value<RecordedRequest>().path, QStringLiteral("/b"));
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.count("GET", QStringLiteral("/a")), 1);
        // Clearing empties the log and also resets count(), so a test can drop the requests of its
        // setup phase and count from zero.
        server.clearLog();
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(server.count("GET", QStringLiteral("/a")), 0);
    }

    void delayedReplyWaitsBeforeAnswering()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", QStringLiteral("/slow"), FakeReply::json(QJsonObject{}).withDelay(150));
        QNetworkAccessManager network;
        QElapsedTimer timer;
        // The timer starts before the request is sent, so the measured span covers the whole
        // delay. Only a lower bound is checked; an upper bound would fail on a loaded machine.
        timer.start();
        std::unique_ptr<QNetworkReply> reply(network.get(requestFor(server.url(QStringLiteral("/slow")))));
        QVERIFY(waitFinished(reply.get()));
        QVERIFY2(timer.elapsed() >= 150, QByteArray::number(timer.elapsed()).constData());
        QCOMPARE(reply->readAll(), QByteArray("{}"));
    }

    void trickledBodyArrivesInPieces()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        // Twelve bytes in pieces of 3 make four pieces, with a pause of 30 ms between one and the
        // next.
        server.on("GET", QStringLiteral("/drip"), FakeReply::raw(200, "abcdefghijkl", "text/plain").withTrickle(3, 30));
        QNetworkAccessManager network;
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QNetworkReply> reply(network.get(requestFor(server.url(QStringLiteral("/drip")))));
        QByteArray body;
        int pieces = 0;
        // Counts readyRead signals, not pieces sent. The network stack may join neighbouring
        // pieces, so the check below asks for at least 2 and not for exactly 4.
        connect(reply.get(), &QNetworkReply::readyRead, this, [&] {
            body += reply->readAll();
            ++pieces;
        });
        QVERIFY(waitFinished(reply.get()));
        // Collects any bytes that were not drained by a readyRead handler before the reply
        // finished.
        body += reply->readAll();
        QCOMPARE(body, QByteArray("abcdefghijkl"));
        QVERIFY2(pieces >= 2, QByteArray::number(pieces).constData());
        QVERIFY(timer.elapsed() >= 90); // three pauses between four pieces
    }

    void earlyCloseCutsTheBody()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        // The header announces all 100 bytes but the connection is closed after 10. That mismatch
        // is what lets the client report RemoteHostClosedError; with a matching length the short
        // body would look complete.
        server.on("GET", QStringLiteral("/cut"), FakeReply::raw(200, QByteArray(100, 'z'), "text/plain").closingAfter(10));
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(requestFor(server.url(QStringLiteral("/cut")))));
        QVERIFY(waitFinished(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::RemoteHostClosedError);
        QCOMPARE(reply->rawHeader("Content-Length"), QByteArray("100"));
        // The bytes received before the cut stay readable although the reply ended with an error.
        QCOMPARE(reply->readAll(), QByteArray(10, 'z'));
    }

    // Verification stays on: only a client that trusts the loopback authority
    // gets an answer, over TLS, after the handshake.
    void tlsServerAnswersClientsTrustingTheTestAuthority_data()
    {
        QTest::addColumn<bool>("trusting");
        QTest::newRow("trusting") << true;
        QTest::newRow("not trusting") << false;
    }

    void tlsServerAnswersClientsTrustingTheTestAuthority()
    {
        QFETCH(bool, trusting);
        FakeHttpServer server;
        // TLS changes only the way the server listens and the scheme of its base URL; routes,
        // replies and the log work as before.
        QVERIFY(server.listenTls(TestTls::serverConfiguration()));
        QCOMPARE(server.baseUrl(), QUrl(QStringLiteral("https://127.0.0.1:%1").arg(server.port())));
        server.on("GET", QStringLiteral("/secure"), FakeReply::raw(200, "sealed", "text/plain"));
        QNetworkRequest request = requestFor(server.url(QStringLiteral("/secure")));
        // sslConfiguration() returns a copy, so the extra authority takes effect only once the
        // copy is set on the request, and that has to happen before the request is sent. It
        // applies to this request alone and leaves the process-wide defaults untouched.
        QSslConfiguration tls = request.sslConfiguration();
        if (trusting)
            tls.addCaCertificates(QSslCertificate::fromPath(TestTls::caCertificatePath()));
        request.setSslConfiguration(tls);
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        QVERIFY(waitFinished(reply.get()));
        if (trusting) {
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(reply->readAll(), QByteArray("sealed"));
            QCOMPARE(server.count("GET", QStringLiteral("/secure")), 1);
        } else {
            // The client breaks off the handshake, so no HTTP request is ever transmitted and the
            // log must stay empty.
            QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
            QCOMPARE(server.requests().size(), 0);
        }
    }

    void hangingReplyNeverAnswers()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", QStringLiteral("/hang"), FakeReply::hanging());
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(requestFor(server.url(QStringLiteral("/hang")))));
        // Waits until the server has the request. Otherwise the reply could be unfinished simply
        // because nothing had been delivered yet, and the checks below would prove nothing.
        QTRY_COMPARE(server.count("GET", QStringLiteral("/hang")), 1);
        roundTrip(server);
        // The ping has been answered in the meantime, so an answer to /hang would have had time to
        // arrive. Neither an end nor a single body byte may be visible.
        QVERIFY(!reply->isFinished());
        QCOMPARE(reply->bytesAvailable(), 0);
        reply->abort();
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    }

    void stalledReplyKeepsTheConnectionOpen()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", QStringLiteral("/stall"), FakeReply::raw(200, QByteArray(100, 's'), "video/mp4").stallingAfter(10));
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(requestFor(server.url(QStringLiteral("/stall")))));
        // Polls until the first 10 of the 100 announced bytes have arrived. Reading them here
        // would lower bytesAvailable() and spoil the second check.
        QTRY_COMPARE(reply->bytesAvailable(), 10);
        roundTrip(server);
        QVERIFY(!reply->isFinished());
        // Still exactly 10 after a full exchange elsewhere: no further bytes were sent, and the
        // connection was not closed, which would have finished the reply with an error.
        QCOMPARE(reply->bytesAvailable(), 10);
        reply->abort();
    }

    // The small sizes cover the edges: with 1 byte the value has to be a scalar, as even an empty
    // object takes two, and 13 to 15 are neighbouring lengths. The largest is 20 * 1024 * 1024 + 1
    // = 20971521 bytes.
    void oversizedBodyIsValidJsonOfThatSize_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("1") << qint64(1);
        QTest::newRow("13") << qint64(13);
        QTest::newRow("14") << qint64(14);
        QTest::newRow("15") << qint64(15);
        QTest::newRow("100 KiB") << qint64(100 * 1024);
        QTest::newRow("over 20 MiB") << qint64(20 * 1024 * 1024 + 1);
    }

    void oversizedBodyIsValidJsonOfThatSize()
    {
        QFETCH(qint64, size);
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", QStringLiteral("/big"), FakeReply::oversized(size));
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(requestFor(server.url(QStringLiteral("/big")))));
        // The largest row moves more than 20 MiB through a client and a server that share one
        // thread, so it gets a longer limit than the default 15 seconds.
        QVERIFY(waitFinished(reply.get(), 60000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->rawHeader("Content-Length"), QByteArray::number(size));
        const QByteArray body = reply->readAll();
        // Length and validity are checked separately: a body cut or padded to the right size would
        // pass the first check and fail the second.
        QCOMPARE(body.size(), size);
        QVERIFY(isJsonValue(body));
    }

    void clientAbortDuringLargeBodyLeavesTheServerServing()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        // The size is 4294967296 bytes, 4 GiB. The operand must be 64 bits wide before the shift,
        // since shifting a 32-bit int by 32 is undefined. The transfer cannot finish before the
        // client aborts.
        server.on("GET", QStringLiteral("/big"), FakeReply::oversized(qint64(1) << 32));
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(requestFor(server.url(QStringLiteral("/big")))));
        qint64 received = 0;
        // Reads and discards the data, so the client's memory use stays small, and aborts once
        // more than 1 MiB has arrived. The server is then in the middle of sending.
        connect(reply.get(), &QNetworkReply::readyRead, this, [&] {
            received += reply->readAll().size();
            if (received > 1024 * 1024)
                reply->abort();
        });
        QVERIFY(waitFinished(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        // The server learns of the abort only when its socket reports the disconnect, hence the
        // polling. This check must come before roundTrip, which opens a connection of its own.
        QTRY_COMPARE(server.openConnectionCount(), 0);
        roundTrip(server);
    }

    // Calls the reply object directly, without a server. Slices must depend only on offset and
    // length, so that sending in blocks of any size gives the same body.
    void oversizedSourceProducesAnySlice()
    {
        const FakeReply reply = FakeReply::oversized(40);
        const QByteArray whole = reply.bodySlice(0, 40);
        QCOMPARE(whole.size(), 40);
        QVERIFY(isJsonValue(whole));
        QByteArray pieces;
        // The offsets run 0, 3, ... 39, which is 14 slices. The last one asks for 3 bytes at 39
        // and gets 1, so the loop also covers a clipped slice whose size does not divide the
        // total.
        for (qint64 at = 0; at < 40; at += 3)
            pieces += reply.bodySlice(at, 3);
        QCOMPARE(pieces, whole);
        // Only 2 of the 10 requested bytes exist from offset 38 on. The result is the closing
        // quote and brace, with no padding.
        QCOMPARE(reply.bodySlice(38, 10), QByteArray("\"}"));
    }

    void heldReplyIsReleasedByTheTest()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        // A held reply may come from a handler as here, from the queue, or from a persistent
        // route; other tests use the latter two.
        server.onRequest("GET", QStringLiteral("/held"), [](const RecordedRequest &) { return FakeReply::hold(); });
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(requestFor(server.url(QStringLiteral("/held")))));
        // The request must be on hold before it can be released: respondHeld() only serves
        // requests that are already waiting.
        QTRY_COMPARE(server.heldCount("GET", QStringLiteral("/held")), 1);
        roundTrip(server);
        QVERIFY(!reply->isFinished());
        // Method and path must both match a waiting request. With none waiting for /other the call
        // returns false and leaves the held one alone.
        QVERIFY(!server.respondHeld("GET", QStringLiteral("/other"), FakeReply::empty(204)));
        QVERIFY(server.respondHeld("GET", QStringLiteral("/held"),
                                   FakeReply::json(200, QJsonObject{{QStringLiteral("late"), true}})));
        // Checked without running the event loop: the request leaves the held list during
        // respondHeld() itself, not when the client has read the answer.
        QCOMPARE(server.heldCount(), 0);
        QVERIFY(waitFinished(reply.get()));
        QCOMPARE(reply->readAll(), QByteArray(R"({"late":true})"));
        // One release answers one request, so a second call finds nothing and returns false.
        QVERIFY(!server.respondHeld("GET", QStringLiteral("/held"), FakeReply::empty(204)));
    }

    void abortedHeldRequestIsForgotten()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.enqueue("GET", QStringLiteral("/held"), FakeReply::hold());
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(requestFor(server.url(QStringLiteral("/held")))));
        QTRY_COMPARE(server.heldCount(), 1);
        reply->abort();
        // The entry goes away when the server notices the closed connection, so this needs
        // polling. After that, respondHeld() must report that nobody is waiting instead of writing
        // to a dead connection.
        QTRY_COMPARE(server.heldCount(), 0);
        QVERIFY(!server.respondHeld("GET", QStringLiteral("/held"), FakeReply::empty(204)));
    }

    void keepAliveReusesOneConnection()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", QStringLiteral("/k"), FakeReply::json(QJsonObject{}));
        server.on("POST", QStringLiteral("/k"), FakeReply::json(QJsonObject{}));
        QNetworkAccessManager network;
        // Six requests in sequence, GET and POST in turn. Each is finished before the next starts,
        // so the client has an idle connection to reuse; it stays reusable only if the server
        // consumes every request body and frames every response exactly.
        for (int i = 0; i < 3; ++i) {
            std::unique_ptr<QNetworkReply> get(network.get(requestFor(server.url(QStringLiteral("/k")))));
            QVERIFY(waitFinished(get.get()));
            QNetworkRequest request = requestFor(server.url(QStringLiteral("/k")));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
            std::unique_ptr<QNetworkReply> post(network.post(request, QByteArray("{}")));
            QVERIFY(waitFinished(post.get()));
            QCOMPARE(statusOf(post.get()), 200);
        }
        QCOMPARE(server.connectionCount(), 1);
        // Connections are numbered from 1, so each logged request must carry the number of the
        // first one.
        for (const RecordedRequest &request : server.requests())
            QCOMPARE(request.connection, 1);
    }

    void parallelRequestsRunOnSeparateConnections()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", QStringLiteral("/slow"), FakeReply::hold());
        QNetworkAccessManager network;
        // Both requests are started without waiting between them. The manager opens several
        // connections to the same host, so the second does not wait for the first to be answered.
        std::unique_ptr<QNetworkReply> first(network.get(requestFor(server.url(QStringLiteral("/slow")))));
        std::unique_ptr<QNetworkReply> second(network.get(requestFor(server.url(QStringLiteral("/slow")))));
        QTRY_COMPARE(server.heldCount("GET", QStringLiteral("/slow")), 2);
        const QList<RecordedRequest> held = server.requests("GET", QStringLiteral("/slow"));
        // The records carry the connection they came in on; different numbers prove that the two
        // requests really overlapped and were not sent one after the other.
        QVERIFY(held.at(0).connection != held.at(1).connection);

        // A third request is not stuck behind the two held ones.
        std::unique_ptr<QNetworkReply> third(network.get(requestFor(server.url(QStringLiteral("/free")))));
        // /free has no route and gets the default 404, which is enough: only completion while two
        // others are held matters here.
        QVERIFY(waitFinished(third.get()));

        QVERIFY(server.respondHeld("GET", QStringLiteral("/slow"), FakeReply::raw(200, "A", "text/plain")));
        QVERIFY(server.respondHeld("GET", QStringLiteral("/slow"), FakeReply::raw(200, "B", "text/plain")));
        QVERIFY(waitFinished(first.get()));
        QVERIFY(waitFinished(second.get()));
        // Which client request is held first depends on the order in which the two connections
        // deliver, so both assignments of A and B are accepted.
        const QByteArray bodies = first->readAll() + second->readAll();
        QVERIFY(bodies == "AB" || bodies == "BA");
    }

    void closingReplyEndsTheConnection()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", QStringLiteral("/c"), FakeReply::json(QJsonObject{}).closingConnection());
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> first(network.get(requestFor(server.url(QStringLiteral("/c")))));
        QVERIFY(waitFinished(first.get()));
        QCOMPARE(first->error(), QNetworkReply::NoError);
        QCOMPARE(first->rawHeader("Connection"), QByteArray("close"));
        // Waits until the closed connection is gone on the server side before sending again, so
        // the second request cannot race with the close.
        QTRY_COMPARE(server.openConnectionCount(), 0);
        std::unique_ptr<QNetworkReply> second(network.get(requestFor(server.url(QStringLiteral("/c")))));
        QVERIFY(waitFinished(second.get()));
        QCOMPARE(second->error(), QNetworkReply::NoError);
        // The total counts every connection ever accepted, unlike openConnectionCount(), so the
        // closed one is still included.
        QCOMPARE(server.connectionCount(), 2);
    }

    // The body has 20 bytes at offsets 0 to 19, and range ends are inclusive: "bytes=2-4" gives 3
    // bytes. "bytes=-3" means the last three, offsets 17 to 19. An end beyond the body is clipped,
    // but a start of 20 is one past the last byte and gives 416 with only the total size. Without
    // an offer the header is ignored and the full body is sent with 200.
    void byteRanges_data()
    {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentRange");

        const QByteArray all = "0123456789abcdefghij";
        QTest::newRow("no range") << true << QByteArray() << 200 << all << QByteArray();
        QTest::newRow("open end") << true << QByteArray("bytes=15-") << 206 << QByteArray("fghij")
                                  << QByteArray("bytes 15-19/20");
        QTest::newRow("closed") << true << QByteArray("bytes=2-4") << 206 << QByteArray("234")
                                << QByteArray("bytes 2-4/20");
        QTest::newRow("past the end clipped") << true << QByteArray("bytes=18-99") << 206 << QByteArray("ij")
                                              << QByteArray("bytes 18-19/20");
        QTest::newRow("suffix") << true << QByteArray("bytes=-3") << 206 << QByteArray("hij")
                                << QByteArray("bytes 17-19/20");
        QTest::newRow("unsatisfiable") << true << QByteArray("bytes=20-") << 416 << QByteArray()
                                       << QByteArray("bytes */20");
        QTest::newRow("not offered") << false << QByteArray("bytes=15-") << 200 << all << QByteArray();
    }

    void byteRanges()
    {
        QFETCH(bool, offered);
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentRange);

        const QByteArray all = "0123456789abcdefghij";
        // The source gets an absolute offset into the whole body and an upper limit. mid() returns
        // fewer bytes near the end, and the lambda holds its own copy of the data.
        FakeReply reply = FakeReply::stream(200, all.size(), [all](qint64 offset, qint64 maxBytes) {
            return all.mid(offset, maxBytes);
        }, "video/mp4");
        // Range support is off by default and withRanges() returns the changed reply, so its
        // result has to be assigned.
        if (offered)
            reply = reply.withRanges();
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", QStringLiteral("/clip.mp4"), reply);
        QNetworkAccessManager network;
        QNetworkRequest request = requestFor(server.url(QStringLiteral("/clip.mp4")));
        if (!range.isEmpty())
            request.setRawHeader("Range", range);
        std::unique_ptr<QNetworkReply> answer(network.get(request));
        QVERIFY(waitFinished(answer.get()));
        QCOMPARE(statusOf(answer.get()), status);
        QCOMPARE(answer->readAll(), body);
        QCOMPARE(answer->rawHeader("Content-Range"), contentRange);
        // Accept-Ranges depends on the offer, not on the request: it is expected for the row
        // without a Range header and for the 416 answer as well.
        QCOMPARE(answer->rawHeader("Accept-Ranges"), offered ? QByteArray("bytes") : QByteArray());
    }

    void fileReplyStreamsTheFile()
    {
        TempDataDir dir;
        QVERIFY(dir.isValid());
        QByteArray content;
        // Builds 288890 bytes of consecutive numbers. As the text does not repeat itself block by
        // block, a block that is lost, doubled or out of place shows up in the comparison.
        for (int i = 0; i < 50000; ++i)
            content += QByteArray::number(i) + ',';
        QVERIFY(dir.write(QStringLiteral("clip.mp4"), content));

        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", QStringLiteral("/clip.mp4"), FakeReply::file(dir.filePath(QStringLiteral("clip.mp4")), "video/mp4"));
        // The file does not exist. Scripting it is allowed, and the request gets a 404 instead of
        // an empty 200.
        server.on("GET", QStringLiteral("/missing.mp4"), FakeReply::file(dir.filePath(QStringLiteral("missing.mp4"))));
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> clip(network.get(requestFor(server.url(QStringLiteral("/clip.mp4")))));
        std::unique_ptr<QNetworkReply> missing(network.get(requestFor(server.url(QStringLiteral("/missing.mp4")))));
        QVERIFY(waitFinished(clip.get()));
        QVERIFY(waitFinished(missing.get()));
        QCOMPARE(clip->rawHeader("Content-Type"), QByteArray("video/mp4"));
        QCOMPARE(clip->readAll(), content);
        QCOMPARE(statusOf(missing.get()), 404);
    }

    void headRequestGetsNoBody()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.on("HEAD", QStringLiteral("/h"), FakeReply::raw(200, "twelve bytes", "text/plain"));
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.head(requestFor(server.url(QStringLiteral("/h")))));
        QVERIFY(waitFinished(reply.get()));
        // A HEAD answer carries the length that the body would have, the 12 bytes of "twelve
        // bytes", but not the body.
        QCOMPARE(reply->rawHeader("Content-Length"), QByteArray("12"));
        QCOMPARE(reply->readAll(), QByteArray());
        // The connection is still in step for the next request.
        server.on("GET", QStringLiteral("/h"), FakeReply::raw(200, "body", "text/plain"));
        std::unique_ptr<QNetworkReply> next(network.get(requestFor(server.url(QStringLiteral("/h")))));
        QVERIFY(waitFinished(next.get()));
        QCOMPARE(next->readAll(), QByteArray("body"));
        // Reuse of the same connection is the real check: stray body bytes after the HEAD answer
        // would be taken for the start of the next response.
        QCOMPARE(server.connectionCount(), 1);
    }

    void pipelinedRequestsAreAnsweredInOrder()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        // The delay keeps the first answer pending while the second request is already coming in,
        // so a server that replied as soon as it could would get the order wrong.
        server.on("GET", QStringLiteral("/one"), FakeReply::raw(200, "first", "text/plain").withDelay(50));
        server.onRequest("POST", QStringLiteral("/two"), [](const RecordedRequest &request) {
            return FakeReply::raw(200, "second:" + request.body, "text/plain");
        });
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(socket.waitForConnected(5000));
        // One write holds the whole GET, the head of the POST and 3 of its 7 body bytes. The
        // server must split the stream itself and keep the unfinished request until the rest
        // arrives.
        socket.write("GET /one HTTP/1.1\r\nHost: x\r\n\r\n"
                     "POST /two HTTP/1.1\r\nHost: x\r\nContent-Length: 7\r\n\r\npay");
        socket.flush();
        // Runs the event loop until the first request has been handled, so that "load" reaches the
        // server in a later read and the body really arrives in two parts.
        QTRY_COMPARE(server.count("GET", QStringLiteral("/one")), 1);
        socket.write("load");
        const QByteArray seen = readUntil(socket, "HTTP/1.1 200", 2);
        // If the second answer is missing, its index is -1 and the comparison fails, so this line
        // checks presence as well as order. "second:payload" also proves that the two halves were
        // joined.
        QVERIFY2(seen.indexOf("first") >= 0 && seen.indexOf("first") < seen.indexOf("second:payload"), seen.constData());
        QCOMPARE(server.requests("POST", QStringLiteral("/two")).value(0).body, QByteArray("payload"));
    }

    // A chunked body is well formed but not supported by the server, so that row expects 501 and
    // not 400. Only the start of the status line is compared, which leaves the reason phrase free.
    void malformedRequestGets400AndClose_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::newRow("garbage") << QByteArray("GARBAGE\r\n\r\n") << QByteArray("HTTP/1.1 400");
        QTest::newRow("bad header") << QByteArray("GET / HTTP/1.1\r\nno colon\r\n\r\n") << QByteArray("HTTP/1.1 400");
        QTest::newRow("bad length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: x\r\n\r\n")
                                    << QByteArray("HTTP/1.1 400");
        QTest::newRow("chunked body") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
                                      << QByteArray("HTTP/1.1 501");
    }

    void malformedRequestGets400AndClose()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, statusLine);
        FakeHttpServer server;
        QVERIFY(server.listen());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(bytes);
        // The first blank line ends the head of the answer, which is enough for the status check.
        const QByteArray seen = readUntil(socket, "\r\n\r\n");
        QVERIFY2(seen.startsWith(statusLine), seen.constData());
        // After such input the server cannot know where the next request would begin, so the
        // connection has to be closed and not kept for reuse.
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        // Rejected input must neither reach the log nor be counted as a request.
        QVERIFY(server.requests().isEmpty());
    }

    void destroyingTheServerClosesOpenConnections()
    {
        // Client and reply are declared outside the inner block so that they outlive the server,
        // whose destruction is the event being tested.
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply;
        {
            FakeHttpServer server;
            QVERIFY(server.listen());
            server.on("GET", QStringLiteral("/held"), FakeReply::hold());
            reply.reset(network.get(requestFor(server.url(QStringLiteral("/held")))));
            // Destroying the server before the request arrived would test a failed connection
            // instead of an open one with a pending answer.
            QTRY_COMPARE(server.heldCount(), 1);
        }
        // The client must see the connection end. If the socket were left open, this wait would
        // run into its time-out and return false.
        QVERIFY(waitFinished(reply.get()));
        QVERIFY(reply->error() != QNetworkReply::NoError);
    }
};

// Supplies a main() with a QCoreApplication, which gives the event loop that networking needs
// without requiring a display. The moc file must be included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFakeHttpServer)
#include "tst_fakehttpserver.moc"
