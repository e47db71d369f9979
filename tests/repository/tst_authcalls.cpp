/*
 * Tests how a repository call reacts when its access token is refused, and what logging out leaves
 * behind. The harness starts with an outdated token, so a plain call goes through a fixed path:
 * 401, a refresh request, then a retry with the new token. A refused refresh signs the user out,
 * while other refresh failures answer the call with status 0 and keep the session. Tests hold a
 * reply at the server, change the session, scope or a generation counter meanwhile, and then
 * release it to see whether the callback still runs.
 */
#include "repository/desktoprepository.h"

#include "support/fakehttpserver.h"
#include "support/repositoryprobe.h"
#include "support/tempdatadir.h"

#include <QFutureWatcher>
#include <QJsonArray>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

// Records what a call's callback received. The count matters as much as the status, because
// several tests require that the callback does not run at all and others that it runs exactly
// once.
struct Answer
{
    int calls = 0;
    // Starts at -1 because 0 is a real result, the one given when a rotation fails.
    int status = -1;
    QJsonDocument document;
};

// Builds the body of a successful refresh. The default suffix differs from the "1234" the harness
// signs in with, so a record taken from the reply can be told from the old one.
QJsonObject sessionReply(const QString &access, const QString &refresh, const QString &account,
                         const QJsonValue &suffix = QStringLiteral("9876"))
{
    return {{QStringLiteral("accessToken"), access},
            {QStringLiteral("refreshToken"), refresh},
            {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), account}, {QStringLiteral("codeSuffix"), suffix}}}};
}

QByteArray bearer(const QString &token)
{
    return "Bearer " + token.toUtf8();
}

// A signed-in repository on the local-API switch (memory-only session),
// pointed at a loopback server; GET /me answers 200 to the token "fresh" and
// 401 to anything else unless a test says otherwise.
struct Harness
{
    // Members are destroyed in reverse order, so the repository goes first, while its server and
    // data directory still exist.
    FakeHttpServer server;
    TempDataDir dir;
    std::unique_ptr<DesktopRepository> repository;

    Harness()
    {
        server.listen();
        RepositoryOptions options;
        options.apiBaseUrl = server.baseUrl();
        options.dataDirectory = dir.path();
        options.allowLocalApi = true;
        repository = std::make_unique<DesktopRepository>(options);
        // The token "stale" is refused by the /me route below, so a test gets a rotation simply by
        // making a call. Tests that want none set "fresh" first.
        signIn({QStringLiteral("stale"), QStringLiteral("refresh-1"), QStringLiteral("acct-7"), QStringLiteral("1234")});
        // The scope is set by hand here. A call is tagged with it when it is sent, and a reply
        // whose tag no longer matches is ignored.
        d().scope = QStringLiteral("acct-7:v1");
        server.onRequest("GET", QStringLiteral("/me"), [](const RecordedRequest &request) {
            return request.header("Authorization") == bearer(QStringLiteral("fresh"))
                ? FakeReply::json(QJsonObject{{QStringLiteral("id"), QStringLiteral("acct-7")}})
                : FakeReply::json(401, QJsonObject{{QStringLiteral("error"), QStringLiteral("expired")}});
        });
    }

    DesktopRepository::Private &d() { return RepositoryTestProbe::of(*repository); }

    // Writes the record to memory and to the store, as the tests compare both. A failing QVERIFY
    // marks the test as failed but only returns from this helper, so the caller carries on.
    void signIn(const SessionRecord &record)
    {
        d().session = record;
        QVERIFY(d().sessionStore.save(record));
    }

    std::shared_ptr<Answer> call(const QString &path = QStringLiteral("/me"), const QByteArray &method = "GET")
    {
        // The callback shares ownership of the answer, so a reply that arrives late still writes
        // to a live object, even if the test has let go of its own pointer.
        auto answer = std::make_shared<Answer>();
        d().api(path, method, QJsonObject(), [answer](int status, QJsonDocument document) {
            ++answer->calls;
            answer->status = status;
            answer->document = document;
        });
        return answer;
    }

    int refreshes() const { return server.count("POST", QStringLiteral("/auth/refresh")); }
};

} // namespace

class TestAuthCalls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void noValidSessionAnswers401WithoutSending()
    {
        Harness h;
        // An account id with a colon makes the session invalid. The call is then answered before
        // api() returns, which is why the count can be checked without waiting, and no reply is
        // registered.
        h.d().session.accountID = QStringLiteral("a:b");
        const auto answer = h.call();
        QCOMPARE(answer->calls, 1);
        QCOMPARE(answer->status, 401);
        QVERIFY(answer->document.isNull());
        QVERIFY(h.d().apiReplies.isEmpty());
    }

    void callCarriesTheBearerAndTheScopeTag()
    {
        Harness h;
        // With the accepted token the call succeeds the first time, so the test sees a single
        // request and no refresh.
        h.d().session.accessToken = QStringLiteral("fresh");
        const auto answer = h.call();
        // The tag is looked at while the call is still under way.
        QCOMPARE(h.d().replyTags.size(), 1);
        QCOMPARE(h.d().replyTags.constBegin().value(), QStringLiteral("acct-7:v1"));
        QTRY_COMPARE(answer->calls, 1);
        QCOMPARE(answer->status, 200);
        QCOMPARE(h.server.requests("GET", QStringLiteral("/me")).value(0).header("Authorization"),
                 bearer(QStringLiteral("fresh")));
        QCOMPARE(h.refreshes(), 0);
    }

    void forbiddenIsPassedOn()
    {
        Harness h;
        h.server.enqueue("GET", QStringLiteral("/me"),
                         FakeReply::json(403, QJsonObject{{QStringLiteral("error"), QStringLiteral("no_access")}}));
        const auto answer = h.call();
        QTRY_COMPARE(answer->calls, 1);
        // A 403 to an ordinary call reaches the caller with its body and changes nothing in the
        // session. Compare a 403 to the refresh request, which signs the user out.
        QCOMPARE(answer->status, 403);
        QCOMPARE(answer->document.object().value(QStringLiteral("error")).toString(), QStringLiteral("no_access"));
        QCOMPARE(h.refreshes(), 0);
        QVERIFY(h.repository->authenticated());
    }

    void concurrent401sShareOneRotationAndBothRetry()
    {
        Harness h;
        // The refresh is held so that the second call's 401 arrives while the first rotation is
        // still open.
        h.server.enqueue("POST", QStringLiteral("/auth/refresh"), FakeReply::hold());
        const auto first = h.call();
        const auto second = h.call(QStringLiteral("/me"), "GET");
        // Both calls must be waiting before the refresh is answered; otherwise the second could
        // meet a finished rotation and the test would not cover the sharing.
        QTRY_COMPARE(h.d().rotationWaiters.size(), 2);
        QTRY_COMPARE(h.server.heldCount(), 1);
        QVERIFY(h.d().rotationInFlight);
        QVERIFY(h.server.respondHeld("POST", QStringLiteral("/auth/refresh"),
                                     FakeReply::json(sessionReply(QStringLiteral("fresh"), QStringLiteral("refresh-2"),
                                                                  QStringLiteral("acct-7"), QStringLiteral("ABCD5678")))));
        QTRY_COMPARE(first->calls, 1);
        QTRY_COMPARE(second->calls, 1);
        QCOMPARE(first->status, 200);
        QCOMPARE(second->status, 200);
        QCOMPARE(h.refreshes(), 1);
        QVERIFY(!h.d().rotationInFlight);
        QVERIFY(h.d().rotationWaiters.isEmpty());

        // Only the last four characters of the suffix are kept: "ABCD5678" becomes "5678". The
        // record in memory and the stored one must be the same.
        const SessionRecord expected{QStringLiteral("fresh"), QStringLiteral("refresh-2"), QStringLiteral("acct-7"),
                                     QStringLiteral("5678")};
        QCOMPARE(h.d().session, expected);
        QCOMPARE(h.d().sessionStore.load(), expected);

        const RecordedRequest refresh = h.server.requests("POST", QStringLiteral("/auth/refresh")).value(0);
        // The refresh request identifies itself by the refresh token in its body and must not
        // carry the access token that was just refused.
        QCOMPARE(refresh.body, QByteArray("{\"refreshToken\":\"refresh-1\"}"));
        QVERIFY(!refresh.hasHeader("Authorization"));
        // Two calls, each sent once with the old token and once with the new one, make four
        // requests.
        QCOMPARE(h.server.count("GET", QStringLiteral("/me")), 4);
    }

    void failedRotationAnswersZeroAndKeepsTheSession_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("reply");
        // A well-formed reply for acct-8 must not replace the session of acct-7.
        QTest::newRow("another account") << 200
                                         << sessionReply(QStringLiteral("fresh"), QStringLiteral("r2"), QStringLiteral("acct-8"));
        QTest::newRow("server error") << 500 << QJsonObject();
        QTest::newRow("account id with a colon")
            << 200 << sessionReply(QStringLiteral("fresh"), QStringLiteral("r2"), QStringLiteral("acct:7"));
        // A suffix this long is dropped as a whole, not shortened to its last four characters, and
        // the rotation still counts as valid. This row therefore expects the opposite of the
        // others.
        QTest::newRow("suffix of 17 characters is dropped, session still valid")
            << 200 << sessionReply(QStringLiteral("fresh"), QStringLiteral("r2"), QStringLiteral("acct-7"),
                                   QStringLiteral("ABCDEFGHIJKLM5678"));
        // The account is right but both tokens are absent, so there is nothing to continue the
        // session with.
        QTest::newRow("missing token") << 200 << QJsonObject{{QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QStringLiteral("acct-7")}}}};
    }

    void failedRotationAnswersZeroAndKeepsTheSession()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        Harness h;
        const SessionRecord before = h.d().session;
        h.server.enqueue("POST", QStringLiteral("/auth/refresh"), FakeReply::json(status, reply));
        const auto answer = h.call();
        QTRY_COMPARE(answer->calls, 1);
        // The row is recognised by the start of its tag, so renaming the tag would send it through
        // the checks for failed rotations.
        if (QByteArray(QTest::currentDataTag()).startsWith("suffix")) {
            // A valid rotation: only the suffix is empty.
            QCOMPARE(answer->status, 200);
            QCOMPARE(h.d().session.codeSuffix, QString());
            QCOMPARE(h.d().session.accessToken, QStringLiteral("fresh"));
            return;
        }
        // Status 0 tells the caller that the call failed while the user is still signed in. The
        // old record stays in memory and in the store, so a later call can try the rotation again.
        QCOMPARE(answer->status, 0);
        QVERIFY(answer->document.isNull());
        QCOMPARE(h.d().session, before);
        QCOMPARE(h.d().sessionStore.load(), before);
        QVERIFY(h.repository->authenticated());
        QVERIFY(!h.d().rotationInFlight);
    }

    void failedSaveKeepsTheOldTokens()
    {
        Harness h;
        const SessionRecord before = h.d().session;
        // An ordinary file takes the place of the store's directory, so a session file cannot be
        // created beneath it and saving fails.
        QVERIFY(h.dir.write(QStringLiteral("blocker"), "x"));
        h.d().sessionStore = SessionStore(h.dir.filePath(QStringLiteral("blocker")), false,
                                          h.dir.filePath(QStringLiteral("keys")));
        h.server.enqueue("POST", QStringLiteral("/auth/refresh"),
                         FakeReply::json(sessionReply(QStringLiteral("fresh"), QStringLiteral("r2"), QStringLiteral("acct-7"))));
        const auto answer = h.call();
        QTRY_COMPARE(answer->calls, 1);
        QCOMPARE(answer->status, 0);
        // New tokens are taken into memory only if they could be saved, which keeps memory from
        // running ahead of the store.
        QCOMPARE(h.d().session, before);
    }

    void refreshRefusedSignsOut_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("401") << 401;
        QTest::newRow("403") << 403;
    }

    void refreshRefusedSignsOut()
    {
        QFETCH(int, status);
        Harness h;
        // A running playback attempt lets the test see that the sign-out reports it, with the same
        // attempt number and epoch.
        h.d().playbackAttempt = 5;
        h.d().playbackAttemptEpoch = 1;
        QSignalSpy failed(h.repository.get(), &DesktopRepository::analyticsPlaybackFailed);
        QSignalSpy revoked(h.repository.get(), &DesktopRepository::accessRevoked);
        h.server.enqueue("POST", QStringLiteral("/auth/refresh"), FakeReply::json(status, QJsonObject()));
        const auto answer = h.call();
        // The test waits for the signal and not for the answer, because the callback of a call
        // that ends in a sign-out is not run.
        QTRY_COMPARE(revoked.size(), 1);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toULongLong(), 5ull);
        QCOMPARE(failed.at(0).at(1).toULongLong(), 1ull);
        QCOMPARE(failed.at(0).at(2).toString(), QStringLiteral("access_denied"));
        QVERIFY(!h.repository->authenticated());
        QCOMPARE(h.d().sessionStore.load(), SessionRecord());
        // Gives a callback that was wrongly queued the chance to run before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(answer->calls, 0);
    }

    void second401WithTheSameTokenSignsOut()
    {
        Harness h;
        // The standard route would accept "fresh". Replacing it with a constant 401 makes the
        // retry fail as well.
        h.server.removeRoute("GET", QStringLiteral("/me"));
        h.server.on("GET", QStringLiteral("/me"), FakeReply::json(401, QJsonObject()));
        h.server.enqueue("POST", QStringLiteral("/auth/refresh"),
                         FakeReply::json(sessionReply(QStringLiteral("fresh"), QStringLiteral("r2"), QStringLiteral("acct-7"))));
        h.d().playbackAttempt = 3;
        h.d().playbackAttemptEpoch = 2;
        QSignalSpy failed(h.repository.get(), &DesktopRepository::analyticsPlaybackFailed);
        QSignalSpy revoked(h.repository.get(), &DesktopRepository::accessRevoked);
        const auto answer = h.call();
        QTRY_COMPARE(revoked.size(), 1);
        // The sequence is: request with "stale", 401, refresh, request with "fresh", 401,
        // sign-out. Ending after one refresh keeps a server that refuses each new token from
        // causing an endless round of rotations.
        QCOMPARE(h.refreshes(), 1);
        QCOMPARE(h.server.count("GET", QStringLiteral("/me")), 2);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(2).toString(), QStringLiteral("access_denied"));
        QVERIFY(!h.repository->authenticated());
        QCoreApplication::processEvents();
        QCOMPARE(answer->calls, 0);
    }

    // A 401 for a token that another rotation has already replaced is retried
    // once with the current token, without a new rotation; a further 401
    // after the token changed again answers 0.
    void tokenRenewedMeanwhile()
    {
        Harness h;
        h.server.removeRoute("GET", QStringLiteral("/me"));
        h.server.on("GET", QStringLiteral("/me"), FakeReply::hold());
        const auto answer = h.call();
        QTRY_COMPARE(h.server.heldCount(), 1);
        // Changes the token while the first request, sent with "stale", is still held. Its 401
        // then concerns a token that is no longer current.
        h.d().session.accessToken = QStringLiteral("second");
        QVERIFY(h.server.respondHeld("GET", QStringLiteral("/me"), FakeReply::json(401, QJsonObject())));
        // The held request was just answered, so a count of 1 means that the retry has arrived.
        // The next check confirms that it carries the current token.
        QTRY_COMPARE(h.server.heldCount(), 1);
        QCOMPARE(h.server.requests("GET", QStringLiteral("/me")).value(1).header("Authorization"),
                 bearer(QStringLiteral("second")));
        h.d().session.accessToken = QStringLiteral("third");
        QVERIFY(h.server.respondHeld("GET", QStringLiteral("/me"), FakeReply::json(401, QJsonObject())));
        QTRY_COMPARE(answer->calls, 1);
        // The retry went out with "second" and failed after the token had become "third". The call
        // has used its one retry, so it ends with 0; no refresh is made, and the user stays signed
        // in.
        QCOMPARE(answer->status, 0);
        QCOMPARE(h.refreshes(), 0);
        QVERIFY(h.repository->authenticated());
    }

    void repliesOfAnOlderSessionSourceOrScopeCallNothing_data()
    {
        QTest::addColumn<QString>("change");
        // Each row changes one thing while the reply is under way, so that each condition for
        // dropping a reply is tested alone.
        QTest::newRow("session generation") << QStringLiteral("session");
        QTest::newRow("source generation") << QStringLiteral("source");
        QTest::newRow("scope") << QStringLiteral("scope");
        QTest::newRow("session no longer valid") << QStringLiteral("invalid");
    }

    void repliesOfAnOlderSessionSourceOrScopeCallNothing()
    {
        QFETCH(QString, change);
        Harness h;
        h.server.enqueue("GET", QStringLiteral("/me"), FakeReply::hold());
        const auto answer = h.call();
        QTRY_COMPARE(h.server.heldCount(), 1);
        if (change == QLatin1String("session"))
            ++h.d().sessionGeneration;
        else if (change == QLatin1String("source"))
            ++h.d().sourceGeneration;
        else if (change == QLatin1String("scope"))
            h.d().scope = QStringLiteral("acct-7:v2");
        else
            h.d().session.refreshToken.clear();
        // The server answers with success, so if the callback stays silent it is because of the
        // change above and not because of an error.
        QVERIFY(h.server.respondHeld("GET", QStringLiteral("/me"), FakeReply::json(QJsonObject())));
        // Waiting until the reply and the parsing are finished gives the final check its meaning:
        // a count of 0 would also be seen if the reply had not been handled yet.
        QTRY_VERIFY(h.d().apiReplies.isEmpty());
        // The body was parsed and handed back by then: its watcher is gone.
        QTRY_VERIFY(h.repository->findChildren<QFutureWatcherBase *>().isEmpty());
        QCOMPARE(answer->calls, 0);
    }

    void rotationFinishingAfterASourceChangeCallsNothing()
    {
        Harness h;
        h.server.enqueue("POST", QStringLiteral("/auth/refresh"), FakeReply::hold());
        const auto answer = h.call();
        QTRY_COMPARE(h.server.heldCount(), 1);
        // A failed rotation normally answers its waiting call with 0. As the source has changed
        // since the call was made, even that answer must be left out.
        ++h.d().sourceGeneration;
        QVERIFY(h.server.respondHeld("POST", QStringLiteral("/auth/refresh"), FakeReply::json(500, QJsonObject())));
        QTRY_VERIFY(!h.d().rotationInFlight);
        QCoreApplication::processEvents();
        QCOMPARE(answer->calls, 0);
    }

    void logoutDropsTheRotationAndItsWaiters()
    {
        Harness h;
        h.server.enqueue("POST", QStringLiteral("/auth/refresh"), FakeReply::hold());
        const auto answer = h.call();
        QTRY_COMPARE(h.server.heldCount(), 1);
        QVERIFY(h.d().rotationInFlight);
        // The counter must have moved on after the logout, so that a reply to the old refresh
        // cannot pass for one of the current rotation.
        const quint64 rotation = h.d().rotationCounter;

        QSignalSpy revoked(h.repository.get(), &DesktopRepository::accessRevoked);
        QSignalSpy state(h.repository.get(), &DesktopRepository::stateChanged);
        h.repository->logout();
        QCOMPARE(revoked.size(), 1);
        QVERIFY(state.size() >= 1);
        QVERIFY(!h.d().rotationInFlight);
        QVERIFY(h.d().rotationWaiters.isEmpty());
        QVERIFY(h.d().rotationCounter > rotation);
        QVERIFY(h.d().apiReplies.isEmpty());

        // A session signed in afterwards is not touched by the old reply.
        const SessionRecord next{QStringLiteral("n"), QStringLiteral("nr"), QStringLiteral("acct-7"), QString()};
        // The new session has the same account id as the old one, so comparing accounts could not
        // filter out the late reply. It has to be ignored because its rotation has ended.
        h.signIn(next);
        h.server.respondHeld("POST", QStringLiteral("/auth/refresh"),
                             FakeReply::json(sessionReply(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("acct-7"))));
        QCoreApplication::processEvents();
        QCOMPARE(h.d().session, next);
        QCOMPARE(answer->calls, 0);
    }

    void logoutReturnsToTheSignedOutState()
    {
        Harness h;
        // Each field is given a value that differs from its signed-out state, so a field the
        // logout forgets to reset shows up below.
        h.d().bootstrapping = true;
        h.d().loading = true;
        h.d().accountRefreshRunning = true;
        h.d().route = QStringLiteral("movies");
        h.d().query = QStringLiteral("q");
        h.d().category = QStringLiteral("c");
        h.d().country = QStringLiteral("tr");
        h.d().errorText = QStringLiteral("e");
        h.d().account = {{QStringLiteral("canPlay"), true}};
        h.d().welcome = {{QStringLiteral("x"), 1}};
        h.d().playerActive = true;
        h.d().playbackAttempt = 9;
        h.d().playbackAttemptEpoch = 4;
        const quint64 epoch = h.d().analyticsEpoch;
        const quint64 generation = h.d().sessionGeneration;

        // Both signals write to one list because their order matters: accessRevoked has to come
        // before stateChanged.
        QStringList order;
        QSignalSpy failed(h.repository.get(), &DesktopRepository::analyticsPlaybackFailed);
        QObject::connect(h.repository.get(), &DesktopRepository::accessRevoked, [&order] { order << QStringLiteral("revoked"); });
        QObject::connect(h.repository.get(), &DesktopRepository::stateChanged, [&order] { order << QStringLiteral("state"); });
        QSignalSpy trial(h.repository.get(), &DesktopRepository::trialCountdownChanged);

        h.repository->logout();
        QCOMPARE(order, (QStringList{QStringLiteral("revoked"), QStringLiteral("state")}));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toULongLong(), 9ull);
        // A logout by the user reports the playback as "canceled", whereas a sign-out forced by
        // the server reports "access_denied".
        QCOMPARE(failed.at(0).at(2).toString(), QStringLiteral("canceled"));
        QCOMPARE(trial.size(), 1);
        QVERIFY(!h.repository->authenticated());
        QCOMPARE(h.d().sessionStore.load(), SessionRecord());
        // Epoch and session generation each rise by exactly one. The first makes older analytics
        // events out of date, the second older replies.
        QCOMPARE(h.d().analyticsEpoch, epoch + 1);
        QCOMPARE(h.d().sessionGeneration, generation + 1);
        QVERIFY(!h.repository->bootstrapping());
        QVERIFY(!h.repository->busy());
        QVERIFY(!h.d().playerActive);
        QCOMPARE(h.repository->route(), QStringLiteral("home"));
        QVERIFY(h.repository->query().isEmpty());
        QVERIFY(h.repository->category().isEmpty());
        QVERIFY(h.repository->country().isEmpty());
        QVERIFY(h.repository->error().isEmpty());
        QVERIFY(h.repository->account().isEmpty());
        QVERIFY(h.repository->welcome().isEmpty());

        // Twice: everything is cleared again and the signal comes again.
        h.repository->logout();
        // Two signals from each of two logouts make four entries. The playback failure stays at
        // one, as the first logout had already ended the attempt.
        QCOMPARE(order.size(), 4);
        QCOMPARE(failed.size(), 1);
    }

    void logoutRemovesTheSessionFile()
    {
        Harness h;
        // A second store writes a real session file into the repository's data directory, because
        // the harness itself keeps its session in memory. Logging out must remove such a file all
        // the same.
        SessionStore fileStore(h.dir.path(), false, h.dir.filePath(QStringLiteral("keys")));
        QVERIFY(fileStore.save(h.d().session));
        QVERIFY(h.dir.exists(QStringLiteral("session.bin")));
        h.repository->logout();
        QVERIFY(!h.dir.exists(QStringLiteral("session.bin")));
    }
};

QTEST_GUILESS_MAIN(TestAuthCalls)
#include "tst_authcalls.moc"
