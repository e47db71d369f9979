/*
 * Checks how DesktopRepository takes on a provider session, sends catalogue requests to the
 * provider and gives the source up again. The tests run against a harness with a fake server and a
 * clock that is moved by hand, and reach the repository's inner state through h.d(). Session tests
 * pass JSON replies straight to applyProviderSession, while request tests sign in first and go
 * through ask() to providerRequest. Counts of signals and requests are exact, so the order
 * matters: sign in, clear the log, create the spies, then act. Data functions hold the rows, and
 * the test of the same name without _data runs once for each of them.
 */
#include "repository/desktoprepository.h"

#include "repository/jsonbounds.h"
#include "support/repositoryharness.h"

#include <QDateTime>
#include <QJsonArray>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString apiPath = QStringLiteral("/player_api.php");
const QString revisionA = QString(64, QLatin1Char('a'));
// Ends in a digit, so the two revisions together cover both letters and digits at the same length
// of 64.
const QString revisionB = QString(63, QLatin1Char('b')) + QLatin1Char('0');

// Milliseconds must stay in the text, because one row ends a single millisecond after the clock
// and would otherwise read as ending at that very instant.
QString iso(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Nothing is validated here, so tests can build broken policies as well. The ids may mix numbers
// and strings.
QJsonObject livePolicy(const QString &revision, const QJsonArray &ids)
{
    return {{QStringLiteral("revision"), revision}, {QStringLiteral("excludedIds"), ids}};
}

QVariantMap item(const char *kind, const char *id)
{
    return {{QStringLiteral("kind"), QLatin1String(kind)}, {QStringLiteral("id"), QLatin1String(id)}};
}

// Collects what a provider callback delivered. The status starts at -1 because 0 is a real
// outcome, the one a refused request reports, and calls tells a missing callback from a repeated
// one.
struct Answer
{
    int calls = 0;
    int status = -1;
    QJsonDocument document;
};

// The callback holds its own share of the Answer, so a late call still writes to live memory after
// the test has let go of its copy. A refusal calls back before providerRequest returns, in which
// case the Answer is already filled in when the caller gets it.
std::shared_ptr<Answer> ask(RepositoryHarness &h, const QString &action, const QString &id = QString())
{
    auto answer = std::make_shared<Answer>();
    h.d().providerRequest(action, id, [answer](int status, QJsonDocument document) {
        ++answer->calls;
        answer->status = status;
        answer->document = document;
    });
    return answer;
}

// Signs in and forgets the requests of the catalogue loads it started.
bool signInQuietly(RepositoryHarness &h)
{
    if (!h.signIn())
        return false;
    // Later checks expect exactly one request or none at all, which works only from an empty log.
    h.server().clearLog();
    return true;
}

} // namespace

// Each test builds its own harness, so no session, clock setting or queued reply carries over from
// one row to the next.
class TestProvider : public QObject
{
    Q_OBJECT

private:
    // A reply for the signed-in demo account on an https provider.
    static QJsonObject validReply(RepositoryHarness &h)
    {
        // The origin is replaced with an https one because a plain http loopback address is
        // accepted only with the local switch on. With this origin the reply passes with the
        // switch off too, and a row that fails does so for the one key it changed.
        QJsonObject reply = h.service.providerSessionObject();
        reply.insert(QStringLiteral("providerOrigin"), QStringLiteral("https://provider.example:8443"));
        return reply;
    }

private slots:
    // Sends QStandardPaths to separate test locations, so a run does not touch the user's real
    // settings and data. It has to happen before the first harness is built.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each row changes at most one key of a valid reply. Limits come in pairs, the last accepted
    // value and the first refused one, such as 128 and 129 characters for the version.
    void providerSessionChecks_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined: the key is removed
        QTest::addColumn<bool>("allowLocalApi");
        QTest::addColumn<bool>("accepted");

        // The expiry rows rely on the harness clock standing at exactly this instant: an end at
        // now + 1 is accepted and one at now is refused. If the harness starts elsewhere, this
        // number has to follow.
        const qint64 now = 1'700'000'000'000;
        // Undefined differs from a default QJsonValue, which is null. The test removes the key for
        // undefined, while the first row has an empty key and a null value and so leaves the reply
        // untouched.
        const QJsonValue undefined(QJsonValue::Undefined);
        const auto origin = [](const char *text) { return QJsonValue(QLatin1String(text)); };
        QTest::newRow("valid with a port") << QString() << QJsonValue() << false << true;
        QTest::newRow("no port") << "providerOrigin" << origin("https://provider.example") << false << true;
        // An explicit default port is accepted and kept as written, since the test compares the
        // stored origin with the text of the reply.
        QTest::newRow("default port given") << "providerOrigin" << origin("https://provider.example:443") << false << true;
        // An origin is scheme, host and optional port with nothing after them. Even one closing
        // slash is refused rather than trimmed, and capitals below are refused rather than
        // lowered.
        QTest::newRow("lone slash") << "providerOrigin" << origin("https://provider.example:8443/") << false << false;
        QTest::newRow("path") << "providerOrigin" << origin("https://provider.example/api") << false << false;
        QTest::newRow("capital in host") << "providerOrigin" << origin("https://Provider.example") << false << false;
        QTest::newRow("capital in scheme") << "providerOrigin" << origin("HTTPS://provider.example") << false << false;
        QTest::newRow("user info") << "providerOrigin" << origin("https://me@provider.example") << false << false;
        QTest::newRow("query") << "providerOrigin" << origin("https://provider.example?x=1") << false << false;
        QTest::newRow("fragment") << "providerOrigin" << origin("https://provider.example#x") << false << false;
        QTest::newRow("backslash") << "providerOrigin" << origin("https://provider.example\\") << false << false;
        // The local switch is on here, which shows that it opens http for a loopback address and
        // not for a named host.
        QTest::newRow("http") << "providerOrigin" << origin("http://provider.example") << true << false;
        QTest::newRow("loopback with the switch") << "providerOrigin" << origin("http://127.0.0.1:8080") << true << true;
        QTest::newRow("loopback without the switch") << "providerOrigin" << origin("http://127.0.0.1:8080") << false << false;
        QTest::newRow("no host") << "providerOrigin" << origin("https://") << false << false;
        QTest::newRow("origin missing") << "providerOrigin" << undefined << false << false;
        QTest::newRow("other account") << "accountId" << QJsonValue(QStringLiteral("someone-else")) << false << false;
        QTest::newRow("account with colon") << "accountId" << QJsonValue(QStringLiteral("demo:account")) << false << false;
        QTest::newRow("account a number") << "accountId" << QJsonValue(5) << false << false;
        QTest::newRow("version of 128") << "sourceVersion" << QJsonValue(QString(128, QLatin1Char('v'))) << false << true;
        QTest::newRow("version of 129") << "sourceVersion" << QJsonValue(QString(129, QLatin1Char('v'))) << false << false;
        QTest::newRow("version with full stop") << "sourceVersion" << QJsonValue(QStringLiteral("v1.2")) << false << false;
        QTest::newRow("version with newline") << "sourceVersion" << QJsonValue(QStringLiteral("v1\n")) << false << false;
        QTest::newRow("version empty") << "sourceVersion" << QJsonValue(QString()) << false << false;
        QTest::newRow("user name of 256") << "username" << QJsonValue(QString(256, QLatin1Char('u'))) << false << true;
        QTest::newRow("user name of 257") << "username" << QJsonValue(QString(257, QLatin1Char('u'))) << false << false;
        QTest::newRow("user name with tab") << "username" << QJsonValue(QStringLiteral("demo\tviewer")) << false << false;
        // The escape takes in as many hex digits as follow it. It stops at the v, but a next
        // letter from a to f would be read as part of the number.
        QTest::newRow("user name with DEL") << "username" << QJsonValue(QStringLiteral("demo\x7fviewer")) << false << false;
        QTest::newRow("user name empty") << "username" << QJsonValue(QString()) << false << false;
        QTest::newRow("user name a number") << "username" << QJsonValue(12) << false << false;
        QTest::newRow("password of 2048") << "password" << QJsonValue(QString(2048, QLatin1Char('p'))) << false << true;
        QTest::newRow("password of 2049") << "password" << QJsonValue(QString(2049, QLatin1Char('p'))) << false << false;
        QTest::newRow("password with newline") << "password" << QJsonValue(QStringLiteral("pass\n")) << false << false;
        QTest::newRow("password missing") << "password" << undefined << false << false;
        // The end must lie strictly after the clock.
        QTest::newRow("ends 1 ms after now") << "expiresAt" << QJsonValue(iso(now + 1)) << false << true;
        QTest::newRow("ends now") << "expiresAt" << QJsonValue(iso(now)) << false << false;
        QTest::newRow("ended") << "expiresAt" << QJsonValue(iso(now - 60000)) << false << false;
        QTest::newRow("end unparsable") << "expiresAt" << QJsonValue(QStringLiteral("tomorrow")) << false << false;
        // The timestamp itself has 24 characters, so 50 spaces bring it to 74. Its date lies a
        // minute ahead, which leaves the length and the trailing spaces as grounds for refusal.
        QTest::newRow("end over 64 characters")
            << "expiresAt" << QJsonValue(iso(now + 60000) + QString(50, QLatin1Char(' '))) << false << false;
        QTest::newRow("movie policy missing") << "moviePolicy" << undefined << false << false;
        QTest::newRow("movie policy other") << "moviePolicy" << QJsonValue(QStringLiteral("all")) << false << false;
        QJsonArray many;
        for (int i = 1; i <= 50000; ++i)
            many.append(i);
        QTest::newRow("50 000 excluded") << "livePolicy" << QJsonValue(livePolicy(revisionA, many)) << false << true;
        // The row above holds its own copy of the array, so growing this one to 50 001 entries
        // leaves that row at the accepted limit.
        many.append(50001);
        QTest::newRow("50 001 excluded") << "livePolicy" << QJsonValue(livePolicy(revisionA, many)) << false << false;
        QTest::newRow("excluded letters") << "livePolicy" << QJsonValue(livePolicy(revisionA, {QStringLiteral("abc")})) << false << false;
        QTest::newRow("excluded zero") << "livePolicy" << QJsonValue(livePolicy(revisionA, {0})) << false << false;
        QTest::newRow("upper-case revision") << "livePolicy" << QJsonValue(livePolicy(revisionA.toUpper(), {1})) << false << false;
        // Cutting to 63 before adding the newline keeps the length at 64, so the refusal has to
        // come from the character and not from the length.
        QTest::newRow("revision with newline") << "livePolicy" << QJsonValue(livePolicy(revisionA.left(63) + QLatin1Char('\n'), {1})) << false << false;
        QTest::newRow("ids not an array")
            << "livePolicy" << QJsonValue(QJsonObject{{QStringLiteral("revision"), revisionA}, {QStringLiteral("excludedIds"), 5}})
            << false << false;
        // An empty object, or a value that is no object, does not spoil the reply. An object that
        // does carry a revision and ids must have both in order, as the rows above show.
        QTest::newRow("empty live policy") << "livePolicy" << QJsonValue(QJsonObject()) << false << true;
        QTest::newRow("live policy not an object") << "livePolicy" << QJsonValue(QStringLiteral("none")) << false << true;
    }

    void providerSessionChecks()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, allowLocalApi);
        QFETCH(bool, accepted);
        RepositoryHarness h(allowLocalApi);
        h.adoptServiceSession();
        QJsonObject reply = validReply(h);
        // Undefined is tested first because it means removal. An empty key then skips the insert
        // and leaves the valid reply as it is.
        if (value.isUndefined())
            reply.remove(key);
        else if (!key.isEmpty())
            reply.insert(key, value);

        // The spies start after the session is adopted, so they count only what
        // applyProviderSession emits.
        QSignalSpy sources(h.repository.get(), &DesktopRepository::sourceChanged);
        QSignalSpy extended(h.repository.get(), &DesktopRepository::accessExtended);
        QCOMPARE(h.d().applyProviderSession(reply), accepted);
        // A refused reply must leave no trace: no scope, no expiry, no credentials and no signal.
        // A check that ran after the first field was stored would fail here.
        if (!accepted) {
            QCOMPARE(h.repository->scope(), QString());
            QCOMPARE(h.repository->expiresAt(), 0);
            QVERIFY(h.d().providerOrigin.isEmpty());
            QVERIFY(h.d().providerPassword.isEmpty());
            QCOMPARE(sources.count(), 0);
            QCOMPARE(extended.count(), 0);
            return;
        }
        QCOMPARE(h.d().providerOrigin, reply.value(QStringLiteral("providerOrigin")).toString());
        // The scope is the account id, a colon and the source version, for example
        // demo-account:demo-v1. An account id containing a colon is among the refused rows.
        QCOMPARE(h.repository->scope(), QStringLiteral("demo-account:") + reply.value(QStringLiteral("sourceVersion")).toString());
        QCOMPARE(h.repository->expiresAt(), parseJsonTimestamp(reply.value(QStringLiteral("expiresAt"))));
        QCOMPARE(sources.count(), 1);
        QCOMPARE(extended.count(), 1);
    }

    // Version, origin, user name and password each identify the source, so a change to any one of
    // them resets it. The row with an empty key changes the expiry alone.
    void signalsComeInOrder_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("reset");
        QTest::newRow("same source") << QString() << QString() << false;
        QTest::newRow("other version") << "sourceVersion" << "v2" << true;
        QTest::newRow("other origin") << "providerOrigin" << "https://other.example" << true;
        QTest::newRow("other user name") << "username" << "someone" << true;
        QTest::newRow("other password") << "password" << "changed" << true;
    }

    void signalsComeInOrder()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, reset);
        RepositoryHarness h;
        h.adoptServiceSession();
        QStringList events;
        // Both handlers append to one list, which records the order between the two signals.
        // Separate spies would give only a count for each.
        connect(h.repository.get(), &DesktopRepository::sourceChanged, this, [&] { events << QStringLiteral("source"); });
        connect(h.repository.get(), &DesktopRepository::accessExtended, this,
                [&](qlonglong expiresAt, const QString &scope) {
                    events << QStringLiteral("extended %1 %2").arg(expiresAt).arg(scope);
                });
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);

        QJsonObject reply = validReply(h);
        QVERIFY(h.d().applyProviderSession(reply));
        const qint64 first = h.repository->expiresAt();
        QCOMPARE(events, (QStringList{QStringLiteral("source"),
                                      QStringLiteral("extended %1 demo-account:demo-v1").arg(first)}));
        events.clear();
        // Serves as a marker: a source reset empties the favourites, while a mere extension leaves
        // this entry in place.
        h.d().favorites = {item("movie", "101")};

        h.wall.advance(1000);
        // The new end is five seconds after the first one, so the extended signal must carry the
        // new value and not a remembered one.
        reply.insert(QStringLiteral("expiresAt"), iso(first + 5000));
        if (!key.isEmpty())
            reply.insert(key, value);
        QVERIFY(h.d().applyProviderSession(reply));
        // Read after the reply is applied, because the scope changes only with the version. That
        // row gives demo-account:v2, while a new origin, user name or password keeps
        // demo-account:demo-v1 and still resets the source.
        const QString scope = h.repository->scope();
        QStringList expected{QStringLiteral("extended %1 %2").arg(first + 5000).arg(scope)};
        if (reset)
            expected.prepend(QStringLiteral("source"));
        QCOMPARE(events, expected);
        QCOMPARE(h.d().favorites.isEmpty(), reset);
        // Applying a session does not announce stateChanged by itself, with or without a reset.
        QCOMPARE(changed.count(), 0);
    }

    // One reply object is changed step by step, and each step builds on the state left by the one
    // before, so the blocks cannot be reordered.
    void livePolicyIsKeptDroppedOrRenewed()
    {
        RepositoryHarness h;
        h.adoptServiceSession();
        auto &d = h.d();
        QJsonObject reply = validReply(h);
        // Ids may arrive as numbers or strings and may repeat. These three entries become the two
        // strings 9001 and 9002.
        reply.insert(QStringLiteral("livePolicy"), livePolicy(revisionA, {9001, QStringLiteral("9002"), 9001}));
        QVERIFY(d.applyProviderSession(reply));
        QCOMPARE(d.excludedLiveIds, (QSet<QString>{QStringLiteral("9001"), QStringLiteral("9002")}));
        QCOMPARE(d.livePolicyRevision, revisionA);
        // The movie shares its id with an excluded live channel, so it stays only if the filter
        // looks at the kind too. The list is assigned directly and still contains excluded
        // channels; their survival or removal shows whether a reply ran the filter.
        const QVariantList favorites{item("live", "9001"), item("movie", "9001"), item("live", "7"), item("live", "9002")};

        // No policy in a reply for the same source keeps the one in force.
        d.favorites = favorites;
        reply.remove(QStringLiteral("livePolicy"));
        QVERIFY(d.applyProviderSession(reply));
        QCOMPARE(d.excludedLiveIds.size(), 2);
        QCOMPARE(d.livePolicyRevision, revisionA);
        QCOMPARE(d.favorites, favorites);

        // The same revision and ids in another order change nothing.
        reply.insert(QStringLiteral("livePolicy"), livePolicy(revisionA, {9002, 9001}));
        QVERIFY(d.applyProviderSession(reply));
        QCOMPARE(d.favorites, favorites);

        // A new revision with the same ids drops the excluded live favourites.
        reply.insert(QStringLiteral("livePolicy"), livePolicy(revisionB, {9002, 9001}));
        QVERIFY(d.applyProviderSession(reply));
        QCOMPARE(d.livePolicyRevision, revisionB);
        QCOMPARE(d.favorites, (QVariantList{item("movie", "9001"), item("live", "7")}));

        // A refused policy leaves everything as it was.
        d.favorites = favorites;
        // One bad id refuses the whole policy, even though 9001 beside it is valid, and the
        // revision in force stays revisionB.
        reply.insert(QStringLiteral("livePolicy"), livePolicy(revisionA, {9001, QStringLiteral("x")}));
        QVERIFY(!d.applyProviderSession(reply));
        QCOMPARE(d.livePolicyRevision, revisionB);
        QCOMPARE(d.favorites, favorites);

        // A new source starts without the old exclusions.
        reply.remove(QStringLiteral("livePolicy"));
        reply.insert(QStringLiteral("sourceVersion"), QStringLiteral("demo-v2"));
        QVERIFY(d.applyProviderSession(reply));
        QVERIFY(d.excludedLiveIds.isEmpty());
        QVERIFY(d.livePolicyRevision.isEmpty());
    }

    // The expected text fixes the order of the parameters as well as their encoding: user name,
    // password, action, then the id and the limit where they apply.
    void providerQueriesAreExact_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("query");

        const QString user = QStringLiteral("demo-viewer");
        const QString pass = QStringLiteral("demo-secret");
        QTest::newRow("live streams") << user << pass << "get_live_streams" << QString()
                                      << QByteArray("username=demo-viewer&password=demo-secret&action=get_live_streams");
        // A space becomes %20, not a plus sign, and the ampersand is escaped so that it cannot
        // begin a new parameter.
        QTest::newRow("space and ampersand") << QStringLiteral("a b&c") << pass << "get_vod_streams" << QString()
                                             << QByteArray("username=a%20b%26c&password=demo-secret&action=get_vod_streams");
        QTest::newRow("unreserved marks") << QStringLiteral("Az09-._~") << pass << "get_vod_categories" << QString()
                                          << QByteArray("username=Az09-._~&password=demo-secret&action=get_vod_categories");
        // Each of these marks has to be escaped. A bare plus could be read as a space, and a bare
        // # would cut the query short.
        QTest::newRow("reserved characters") << user << QStringLiteral("+=#%/?:@!*'()[];,$")
                                             << "get_series_categories" << QString()
                                             << QByteArray("username=demo-viewer&password=%2B%3D%23%25%2F%3F%3A%40%21%2A%27%28%29%5B%5D%3B%2C%24"
                                                           "&action=get_series_categories");
        // Characters outside ASCII are escaped byte by byte in UTF-8: ç is the two bytes C3 A7,
        // and the emoji takes four.
        QTest::newRow("non-ASCII") << QStringLiteral("çğİş€") << QStringLiteral("😀") << "get_series" << QString()
                                   << QByteArray("username=%C3%A7%C4%9F%C4%B0%C5%9F%E2%82%AC&password=%F0%9F%98%80&action=get_series");
        // The id travels as series_id for this action, but as stream_id in the guide and live
        // category rows below.
        QTest::newRow("series info") << user << pass << "get_series_info" << "501"
                                     << QByteArray("username=demo-viewer&password=demo-secret&action=get_series_info&series_id=501");
        QTest::newRow("short guide") << user << pass << "get_short_epg" << "9001"
                                     << QByteArray("username=demo-viewer&password=demo-secret&action=get_short_epg&stream_id=9001&limit=24");
        // Without an id the stream_id parameter is left out altogether instead of being sent
        // empty, and the limit of 24 stays.
        QTest::newRow("short guide without id") << user << pass << "get_short_epg" << QString()
                                                << QByteArray("username=demo-viewer&password=demo-secret&action=get_short_epg&limit=24");
        QTest::newRow("live categories with id") << user << pass << "get_live_categories" << "5"
                                                 << QByteArray("username=demo-viewer&password=demo-secret&action=get_live_categories&stream_id=5");
    }

    void providerQueriesAreExact()
    {
        QFETCH(QString, userName);
        QFETCH(QString, password);
        QFETCH(QString, action);
        QFETCH(QString, id);
        QFETCH(QByteArray, query);
        RepositoryHarness h;
        // The credentials must be in the service before sign-in, since the session it hands out
        // then supplies them for the query.
        h.service.data().providerUserName = userName;
        h.service.data().providerPassword = password;
        QVERIFY(signInQuietly(h));
        QCOMPARE(h.d().providerOrigin, h.service.baseUrl().toString());

        const auto answer = ask(h, action, id);
        // A request that is really sent answers later, from the event loop. Zero calls at this
        // point sets it apart from a refusal, which has already called back by now.
        QCOMPARE(answer->calls, 0);
        QTRY_COMPARE(answer->calls, 1);
        QCOMPARE(answer->status, 200);
        const QList<RecordedRequest> sent = h.server().requests("GET", apiPath);
        QCOMPARE(sent.size(), 1);
        // The raw bytes are compared, because a parsed query would hide differences in escaping
        // and order.
        QCOMPARE(sent.value(0).rawQuery, query);
        // The provider gets its credentials in the query, and no Authorization header may go to
        // it.
        QVERIFY(!sent.value(0).hasHeader("Authorization"));
        QCOMPARE(sent.value(0).header("User-Agent"), QByteArray("Zenvaro-Windows/1"));
    }

    void providerReturnsTheCatalogueOfTheFakeProvider()
    {
        RepositoryHarness h;
        QVERIFY(signInQuietly(h));
        // No reply is queued here, so the fake server answers from its own catalogue.
        const auto answer = ask(h, QStringLiteral("get_vod_streams"));
        QTRY_COMPARE(answer->calls, 1);
        QCOMPARE(answer->status, 200);
        QVERIFY(answer->document.isArray());
        QCOMPARE(answer->document.array().first().toObject().value(QStringLiteral("stream_id")).toInt(), 101);
    }

    // Actions must match exactly, including case. Ids must be plain positive numbers in their
    // shortest form: 501 passes in the query rows, while 0501 and 501 with a newline do not.
    void refusalsAnswerAtOnceAndSendNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("id");
        QTest::newRow("account data") << "get_user_info" << QString();
        QTest::newRow("empty action") << QString() << QString();
        QTest::newRow("action in other case") << "GET_VOD_STREAMS" << QString();
        QTest::newRow("letters id") << "get_series_info" << "abc";
        QTest::newRow("zero id") << "get_short_epg" << "0";
        QTest::newRow("leading zero") << "get_series_info" << "0501";
        QTest::newRow("id with newline") << "get_series_info" << "501\n";
        QTest::newRow("id of 16 digits") << "get_short_epg" << "1234567890123456";
    }

    void refusalsAnswerAtOnceAndSendNothing()
    {
        QFETCH(QString, action);
        QFETCH(QString, id);
        RepositoryHarness h;
        QVERIFY(signInQuietly(h));
        const auto answer = ask(h, action, id);
        // No event loop has run since the call, so the callback must have come from inside
        // providerRequest. Code that calls it has to be ready for that. Status 0 with a null
        // document marks the refusal.
        QCOMPARE(answer->calls, 1);
        QCOMPARE(answer->status, 0);
        QVERIFY(answer->document.isNull());
        QVERIFY(h.d().apiReplies.isEmpty());
        // Gives a wrongly sent request time to reach the server before the count is taken.
        QTest::qWait(20);
        QCOMPARE(h.count("GET", apiPath), 0);
        // A refused request is the caller's mistake and must not cost the user the session.
        QVERIFY(!h.repository->scope().isEmpty());
    }

    void expiredSessionAnswers403AtOnce()
    {
        RepositoryHarness h;
        QVERIFY(signInQuietly(h));
        QSignalSpy revocations(h.repository.get(), &DesktopRepository::accessRevoked);
        // The clock stands exactly on the end, which already counts as expired, in line with the
        // "ends now" row.
        h.wall.set(h.repository->expiresAt());
        const auto answer = ask(h, QStringLiteral("get_live_streams"));
        QCOMPARE(answer->calls, 1);
        QCOMPARE(answer->status, 403);
        QCOMPARE(revocations.count(), 1);
        QCOMPARE(h.repository->scope(), QString());
        // With the source already gone the answer is still 403, but the revocation is not
        // announced a second time.
        const auto again = ask(h, QStringLiteral("get_live_streams"));
        QCOMPARE(again->status, 403);
        QCOMPARE(revocations.count(), 1);
        QTest::qWait(20);
        QCOMPARE(h.count("GET", apiPath), 0);
    }

    void providerStatuses_data()
    {
        QTest::addColumn<int>("providerStatus");
        QTest::addColumn<int>("answered");
        QTest::addColumn<bool>("revoked");
        // The caller sees 403 for either status, so it has one code to check for lost access.
        // Other errors pass through unchanged and leave the session alone.
        QTest::newRow("401") << 401 << 403 << true;
        QTest::newRow("403") << 403 << 403 << true;
        QTest::newRow("500") << 500 << 500 << false;
        QTest::newRow("404") << 404 << 404 << false;
    }

    void providerStatuses()
    {
        QFETCH(int, providerStatus);
        QFETCH(int, answered);
        QFETCH(bool, revoked);
        RepositoryHarness h;
        QVERIFY(signInQuietly(h));
        QSignalSpy revocations(h.repository.get(), &DesktopRepository::accessRevoked);
        h.server().enqueue("GET", apiPath, FakeReply::json(providerStatus, QJsonObject{{QStringLiteral("error"), 1}}));
        const auto answer = ask(h, QStringLiteral("get_vod_streams"));
        QTRY_COMPARE(answer->calls, 1);
        QCOMPARE(answer->status, answered);
        // The provider's error body reaches the caller for 500 and 404, but is dropped when access
        // is revoked.
        QCOMPARE(answer->document.isNull(), revoked);
        QCOMPARE(revocations.count(), revoked ? 1 : 0);
        QCOMPARE(h.repository->scope().isEmpty(), revoked);
        QCOMPARE(h.repository->account().value(QStringLiteral("canPlay")).toBool(), !revoked);
    }

    void resetAbortsAHeldProviderRequestWithoutACallback()
    {
        RepositoryHarness h;
        QVERIFY(signInQuietly(h));
        h.server().enqueue("GET", apiPath, FakeReply::hold());
        const auto answer = ask(h, QStringLiteral("get_series"));
        // Wait until the server holds the request. Resetting earlier could abort it before it
        // arrives, and respondHeld below would have nothing to answer.
        QTRY_COMPARE(h.server().heldCount(), 1);
        // A pending reply is tagged with the scope it was sent under.
        QCOMPARE(h.d().replyTags.values(), QStringList{QStringLiteral("demo-account:demo-v1")});

        QSignalSpy sources(h.repository.get(), &DesktopRepository::sourceChanged);
        const quint64 generation = h.d().sourceGeneration;
        h.d().resetProviderSource();
        QCOMPARE(sources.count(), 1);
        QCOMPARE(h.d().sourceGeneration, generation + 1);
        QVERIFY(h.d().apiReplies.isEmpty());
        QVERIFY(h.d().replyTags.isEmpty());
        // Answers after the reset, and the wait that follows gives a stray callback the chance to
        // show up. A caller must not count on hearing back once the source has been reset.
        h.server().respondHeld("GET", apiPath, FakeReply::json(QJsonArray()));
        QTest::qWait(50);
        QCOMPARE(answer->calls, 0);
        QCOMPARE(h.repository->scope(), QString());
        QVERIFY(h.d().providerUserName.isEmpty());
        QVERIFY(h.d().providerPassword.isEmpty());
    }

    void expiryWithAHeldProviderRequestRevokesOnce()
    {
        // The aborted reply of the old source must not start a second
        // revocation from inside the first one.
        RepositoryHarness h;
        QVERIFY(signInQuietly(h));
        h.server().enqueue("GET", apiPath, FakeReply::hold());
        const auto answer = ask(h, QStringLiteral("get_series"));
        QTRY_COMPARE(h.server().heldCount(), 1);

        QSignalSpy revocations(h.repository.get(), &DesktopRepository::accessRevoked);
        QSignalSpy sources(h.repository.get(), &DesktopRepository::sourceChanged);
        const quint64 generation = h.d().sourceGeneration;
        // Moving the clock is not enough here; checkAccessExpiry is called by hand to act on it
        // while the request is still open.
        h.wall.set(h.repository->expiresAt());
        h.d().checkAccessExpiry();
        QCOMPARE(revocations.count(), 1);
        QCOMPARE(sources.count(), 1);
        // A nested revocation would raise the generation twice, so a step of exactly one backs up
        // the signal counts.
        QCOMPARE(h.d().sourceGeneration, generation + 1);
        QCOMPARE(answer->calls, 0);
        QCOMPARE(h.repository->expiresAt(), qlonglong(0));
    }

    void resetFailsAFollowedPlaybackAttempt()
    {
        RepositoryHarness h;
        QVERIFY(signInQuietly(h));
        // The attempt is set up by hand, without real playback. Its number 7 and epoch 1 must come
        // back in the failure signal, and the attempt then returns to 0.
        h.d().playbackAttempt = 7;
        h.d().playbackAttemptEpoch = 1;
        // Both flags are raised so that the reset has loading states to clear before busy() is
        // checked.
        h.d().loading = true;
        h.d().detailLoading = true;
        QSignalSpy failed(h.repository.get(), &DesktopRepository::analyticsPlaybackFailed);
        h.d().resetProviderSource();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.value(0), (QVariantList{qulonglong(7), qulonglong(1), QStringLiteral("source_unavailable")}));
        QCOMPARE(h.d().playbackAttempt, quint64(0));
        QCOMPARE(h.repository->busy(), false);
    }

    void credentialsStayOutOfEveryProperty()
    {
        RepositoryHarness h;
        // Unusual values keep the text search below from matching something unrelated by chance.
        h.service.data().providerUserName = QStringLiteral("viewer-name-7731");
        h.service.data().providerPassword = QStringLiteral("secret-pass-9914");
        QVERIFY(signInQuietly(h));
        // A failed request is provoked first, since an error text could otherwise carry the
        // request's address and with it the credentials.
        h.server().enqueue("GET", apiPath, FakeReply::json(500, QJsonObject()));
        const auto answer = ask(h, QStringLiteral("get_vod_streams"));
        QTRY_COMPARE(answer->calls, 1);

        const QMetaObject &meta = DesktopRepository::staticMetaObject;
        // Starting at the offset skips properties inherited from the base class. New properties of
        // the repository are covered without a change here.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QVariant value = meta.property(i).read(h.repository.get());
            // The value is wrapped in a map because a JSON document needs an object or array at
            // the top. As text, nested lists and maps are searched as well.
            const QByteArray text = QJsonDocument::fromVariant(QVariantMap{{QStringLiteral("v"), value}}).toJson();
            QVERIFY2(!text.contains("viewer-name-7731") && !text.contains("secret-pass-9914"), meta.property(i).name());
            QVERIFY2(!text.contains(h.service.baseUrl().toString().toUtf8()), meta.property(i).name());
        }
        QCOMPARE(h.repository->error(), QString());
    }
};

// Runs the tests with an event loop but without a GUI. The generated include after it is needed
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestProvider)
#include "tst_provider.moc"
