/*
 * Runs the repository's account refresh against a fake HTTP service and a wall clock that the
 * tests set by hand. A refresh reads the account, then the provider session if the account grants
 * access, then the welcome offer if the caller forces it. Around that chain the tests check what
 * ends access, what merely fails, and whether the continuation is called with true, with false or
 * not at all. Each test builds its own harness, so no account state passes from one to the next.
 * Most of them queue a special reply, start a refresh and then look at the public state, the
 * signals and the request log.
 */
#include "repository/desktoprepository.h"

#include "support/repositoryharness.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <limits>

// Lets malformedAccountRepliesFail carry whole replies in a test data column. The macro
// specialises a Qt template, so it has to stand at global scope, before the unnamed namespace
// opens.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// The order of these three is the order a forced refresh requests them in; the tests that hold or
// count one step pick it by its path.
const QString mePath = QStringLiteral("/me");
const QString providerPath = QStringLiteral("/me/provider-session");
const QString welcomePath = QStringLiteral("/me/welcome-offer");
// The repository's user-facing texts, compared character for character: a change of wording there
// has to be made here as well.
const QString openMessage = QStringLiteral("İzleme erişimin açık.");
const QString noAccessMessage = QStringLiteral("Aktif izleme erişimin bulunmuyor.");
const QString failedMessage = QStringLiteral("Bağlantı tamamlanamadı. Lütfen yeniden dene.");

// Milliseconds are kept because a test row lets a package end 1 ms after now; iso(1) gives
// "1970-01-01T00:00:00.001Z", while whole seconds would round that end down to now.
QString iso(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// The account's requests; the personal library that a refresh's end loads is not one.
QStringList accountPaths(FakeHttpServer &server)
{
    QStringList paths;
    for (const RecordedRequest &request : server.requests()) {
        // A prefix match, so a further "/me/..." request made by a refresh turns up in the list
        // and breaks the exact comparisons instead of passing unseen.
        if (request.path.startsWith(QStringLiteral("/me"))
            && !request.path.startsWith(QStringLiteral("/me/personal-library")))
            paths << request.path;
    }
    return paths;
}

// Counts how often a continuation was called and with what.
struct Continuation
{
    // Shared with the function handed out, so a reply that arrives late still appends to a live
    // list even if this object is gone.
    std::shared_ptr<QList<bool>> calls = std::make_shared<QList<bool>>();
    std::function<void(bool)> fn() const
    {
        // Copied to a local first: naming the member in the lambda would capture `this` and tie
        // the continuation to this object's lifetime.
        auto shared = calls;
        return [shared](bool ok) { shared->append(ok); };
    }
};

// An eligible welcome offer exactly as the service sends it.
QJsonObject eligibleOffer()
{
    // The two offers differ in users, prices and slug; campaign id, currency and duration are
    // common to both.
    const auto offer = [](int users, int amount, int regular, const char *slug) {
        return QJsonObject{{QStringLiteral("users"), users},
                           {QStringLiteral("id"), QStringLiteral("welcome-monthly-50-v1")},
                           {QStringLiteral("currency"), QStringLiteral("try")},
                           {QStringLiteral("durationMonths"), 1},
                           {QStringLiteral("amountMinor"), amount},
                           {QStringLiteral("regularAmountMinor"), regular},
                           {QStringLiteral("packageSlug"), QLatin1String(slug)}};
    };
    // Each amount is half its regular one: 12500 of 25000 for one user, 19950 of 39900 for two.
    // The rejected rows of the welcome test are this object with one thing changed.
    return {{QStringLiteral("campaign"), QStringLiteral("welcome-monthly-50-v1")},
            {QStringLiteral("eligible"), true},
            {QStringLiteral("state"), QStringLiteral("pending")},
            {QStringLiteral("offers"), QJsonArray{offer(1, 12500, 25000, "1-ay"), offer(2, 19950, 39900, "1-ay-2-kullanici")}},
            {QStringLiteral("catalogue"), QJsonObject{{QStringLiteral("movies"), 1200},
                                                      {QStringLiteral("live"), 300},
                                                      {QStringLiteral("series"), 80}}}};
}

// Works on a copy, so the caller's object stays as it was and can serve as the base of the next
// row.
QJsonObject withOffers(QJsonObject object, const std::function<void(QJsonArray &)> &change)
{
    // toArray returns a copy, so the changed array has to be inserted again to take effect.
    QJsonArray offers = object.value(QStringLiteral("offers")).toArray();
    change(offers);
    object.insert(QStringLiteral("offers"), offers);
    return object;
}

// Changes one member of the offer at `index`, which must exist in the array. As at() hands out a
// copy, the edited offer is put back with replace.
QJsonObject withOfferValue(const QJsonObject &object, int index, const QString &key, const QJsonValue &value)
{
    return withOffers(object, [&](QJsonArray &offers) {
        QJsonObject offer = offers.at(index).toObject();
        offer.insert(key, value);
        offers.replace(index, offer);
    });
}

// An undefined value takes the key out, which is how a row describes a reply that lacks the
// member; any other value adds or overwrites it.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with a `_data` twin runs
// once per row that the twin adds.
class TestAccount : public QObject
{
    Q_OBJECT

private slots:
    // Sends QStandardPaths to test locations, so that a run leaves the user's own files alone. It
    // has to happen before the first harness creates a repository.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void forcedRefreshReadsTheAccountThenTheProviderThenTheOffer()
    {
        RepositoryHarness h;
        h.adoptServiceSession();
        QCOMPARE(h.refreshAndWait(true), std::optional<bool>(true));
        QCOMPARE(accountPaths(h.server()), (QStringList{mePath, providerPath, welcomePath}));
        // This covers the personal library too, which accountPaths leaves out: whatever lies under
        // "/me" has to carry the session's token.
        for (const RecordedRequest &request : h.server().requests()) {
            if (request.path.startsWith(QStringLiteral("/me")))
                QCOMPARE(request.header("Authorization"), QByteArray("Bearer demo-access-token"));
        }
        QCOMPARE(h.repository->bootstrapping(), false);
        // Busy ends once the home route's catalogue loads are in.
        QVERIFY(h.settle());

        // Cleared after settling, so that the second comparison sees the requests of the unforced
        // refresh alone.
        h.server().clearLog();
        QCOMPARE(h.refreshAndWait(false), std::optional<bool>(true));
        QCOMPARE(accountPaths(h.server()), (QStringList{mePath, providerPath}));
    }

    void refreshWithoutASessionFailsAtOnce()
    {
        RepositoryHarness h;
        // Set by hand, so that the check for false below proves the failing path resets it.
        h.d().loading = true;
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);
        Continuation done;
        h.d().refreshAccount(true, done.fn());
        // No event loop has run since the call, so the continuation must have been called before
        // refreshAccount returned.
        QCOMPARE(*done.calls, QList<bool>{false});
        QCOMPARE(h.repository->bootstrapping(), false);
        QCOMPARE(h.d().loading, false);
        QCOMPARE(changed.count(), 1);
    }

    void busyWhileTheRefreshRuns()
    {
        RepositoryHarness h;
        h.adoptServiceSession();
        // A held reply leaves the request open until respondHeld, which keeps the refresh in its
        // first step for as long as the checks need.
        h.server().enqueue("GET", mePath, FakeReply::hold());
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);
        // An empty continuation is allowed, so the end of the refresh has to cope with having
        // nothing to call.
        h.d().refreshAccount(false, {});
        QVERIFY(h.repository->busy());
        QCOMPARE(changed.count(), 1);
        // The request reaches the server through the event loop, so it has to be waited for before
        // it can be answered.
        QTRY_COMPARE(h.server().heldCount(), 1);
        QVERIFY(h.server().respondHeld("GET", mePath, FakeReply::json(QJsonObject{{QStringLiteral("user"), h.service.data().user}})));
        QTRY_VERIFY(!h.repository->busy());
    }

    void accessMessages_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<qint64>("endsIn"); // package end relative to now; a negative sentinel leaves it out
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("message");

        const QJsonObject none;
        // The end is exclusive: access is open while now is before it, so 1 ms ahead is open and 0
        // ms is closed. This works because the harness clock moves only when a test moves it.
        QTest::newRow("ends 1 ms after now") << none << qint64(1) << true << openMessage;
        QTest::newRow("ends now") << none << qint64(0) << false << noAccessMessage;
        QTest::newRow("ended") << none << qint64(-3600000) << false << noAccessMessage;
        QTest::newRow("no package end") << none << std::numeric_limits<qint64>::min() << false << noAccessMessage;
        // A blocked account gets the support message although its subscription and package are
        // still running; the next row shows that it also comes before the missing link.
        QTest::newRow("blocked with a subscription")
            << QJsonObject{{QStringLiteral("status"), QStringLiteral("blocked")}} << qint64(86400000) << false
            << QStringLiteral("Hesabın için destek ekibimizle iletişime geç.");
        QTest::newRow("blocked without a link")
            << QJsonObject{{QStringLiteral("status"), QStringLiteral("blocked")}, {QStringLiteral("hasAssignedLink"), false}}
            << qint64(86400000) << false << QStringLiteral("Hesabın için destek ekibimizle iletişime geç.");
        QTest::newRow("linked without a subscription")
            << QJsonObject{{QStringLiteral("hasActiveSubscription"), false}} << qint64(86400000) << false << noAccessMessage;
        // The missing link has a text of its own, unlike the missing subscription, which shares
        // the general one.
        QTest::newRow("no link yet")
            << QJsonObject{{QStringLiteral("hasAssignedLink"), false}} << qint64(86400000) << false
            << QStringLiteral("İçerik bağlantın henüz hazır değil.");
        // The status is compared with its case: "Blocked" does not block, and access stays open.
        QTest::newRow("other status is not blocked")
            << QJsonObject{{QStringLiteral("status"), QStringLiteral("Blocked")}} << qint64(86400000) << true << openMessage;
    }

    void accessMessages()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(qint64, endsIn);
        QFETCH(bool, open);
        QFETCH(QString, message);
        RepositoryHarness h;
        // A reference into the fake service's data: what is inserted here is what the next account
        // request answers.
        QJsonObject &user = h.service.data().user;
        for (auto it = changes.begin(); it != changes.end(); ++it)
            user.insert(it.key(), it.value());
        QJsonObject package{{QStringLiteral("title"), QStringLiteral("Aylık")}};
        // The smallest qint64 means "no end", so it must not reach the addition below the check;
        // the package is then sent with its title alone.
        if (endsIn != std::numeric_limits<qint64>::min())
            package.insert(QStringLiteral("endsAt"), iso(h.wall.now() + endsIn));
        user.insert(QStringLiteral("activePackage"), package);

        h.adoptServiceSession();
        // Closed access is a valid answer, not a failure: the continuation gets true in every row
        // and the error stays empty.
        QCOMPARE(h.refreshAndWait(false), std::optional<bool>(true));
        const QVariantMap account = h.repository->account();
        QCOMPARE(account.value(QStringLiteral("message")).toString(), message);
        QCOMPARE(account.value(QStringLiteral("canPlay")).toBool(), open);
        // The provider session is not even requested when the account gives no access.
        QCOMPARE(h.count("GET", providerPath), open ? 1 : 0);
        QCOMPARE(h.repository->scope().isEmpty(), !open);
        if (!open) {
            // A missing end is reported as 0, a past one as it is: the "ended" row expects now
            // minus 3600000. Open rows are left out because the provider session then sets the
            // end.
            const qint64 packageEnd = endsIn == std::numeric_limits<qint64>::min() ? 0 : h.wall.now() + endsIn;
            QCOMPARE(account.value(QStringLiteral("expiresAt")).toLongLong(), packageEnd);
        }
        QCOMPARE(h.repository->error(), QString());
    }

    void accountMapCarriesTheProfileAndTheTrialFlag_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("trial");
        QTest::newRow("three hours") << QStringLiteral("3 Saat Deneme") << true;
        QTest::newRow("one day") << QStringLiteral("24 Saat Test") << true;
        // The title's case counts: "3 Saat Deneme" is a trial, "3 saat deneme" is not.
        QTest::newRow("other case") << QStringLiteral("3 saat deneme") << false;
        QTest::newRow("monthly") << QStringLiteral("Zenvaro Aylık") << false;
    }

    void accountMapCarriesTheProfileAndTheTrialFlag()
    {
        QFETCH(QString, title);
        QFETCH(bool, trial);
        RepositoryHarness h;
        h.service.data().packageTitle = title;
        QJsonObject &user = h.service.data().user;
        // One character over the longest email accepted; the 254 characters set further down are
        // kept.
        user.insert(QStringLiteral("email"), QString(255, QLatin1Char('e')));
        // The ends are trimmed and the tab becomes a single space, which gives "+90 555 000".
        user.insert(QStringLiteral("phone"), QStringLiteral("  +90\t555 000  "));
        // A number is not turned into text: the field is left out, just like the first name that
        // is missing.
        user.insert(QStringLiteral("lastName"), 7);
        user.remove(QStringLiteral("firstName"));
        QVERIFY(h.signIn());

        const QVariantMap account = h.repository->account();
        QCOMPARE(account.value(QStringLiteral("packageTitle")).toString(), title);
        QCOMPARE(account.value(QStringLiteral("trial")).toBool(), trial);
        QCOMPARE(account.value(QStringLiteral("phone")).toString(), QStringLiteral("+90 555 000"));
        QVERIFY(!account.contains(QStringLiteral("email")));
        QVERIFY(!account.contains(QStringLiteral("lastName")));
        QVERIFY(!account.contains(QStringLiteral("firstName")));
        QCOMPARE(account.value(QStringLiteral("expiresAt")).toLongLong(), h.repository->expiresAt());
        // QVariantMap keeps its keys sorted, so the list is alphabetical. It is also complete: a
        // new key in the account map has to be added here.
        QCOMPARE(account.keys(), (QStringList{QStringLiteral("canPlay"), QStringLiteral("expiresAt"),
                                              QStringLiteral("message"), QStringLiteral("packageTitle"),
                                              QStringLiteral("phone"), QStringLiteral("trial")}));

        // `user` still refers to the service's data, so the next refresh reads this address
        // without a new sign-in.
        user.insert(QStringLiteral("email"), QString(254, QLatin1Char('e')));
        QCOMPARE(h.refreshAndWait(false), std::optional<bool>(true));
        QCOMPARE(h.repository->account().value(QStringLiteral("email")).toString(), QString(254, QLatin1Char('e')));
    }

    void malformedAccountRepliesFail_data()
    {
        QTest::addColumn<FakeReply>("reply");
        // Whether the failure also takes the access away. A reply with a wrong body and a 403 do;
        // a 500 and a broken connection do not, so a passing outage does not stop a running
        // session.
        QTest::addColumn<bool>("revoked");
        QJsonObject user = FakeService::demoUser();
        user.insert(QStringLiteral("hasActiveSubscription"), QStringLiteral("true"));
        QTest::newRow("subscription as a string") << FakeReply::json(QJsonObject{{QStringLiteral("user"), user}}) << true;
        user = FakeService::demoUser();
        user.remove(QStringLiteral("hasAssignedLink"));
        QTest::newRow("link missing") << FakeReply::json(QJsonObject{{QStringLiteral("user"), user}}) << true;
        user = FakeService::demoUser();
        user.insert(QStringLiteral("id"), 42);
        QTest::newRow("id a number") << FakeReply::json(QJsonObject{{QStringLiteral("user"), user}}) << true;
        QTest::newRow("no user") << FakeReply::json(QJsonObject()) << true;
        // The body is a valid account on purpose: the status alone has to make this reply fail.
        QTest::newRow("server error") << FakeReply::json(500, QJsonObject{{QStringLiteral("user"), FakeService::demoUser()}}) << false;
        QTest::newRow("cut off") << FakeReply::json(QJsonObject{{QStringLiteral("user"), FakeService::demoUser()}}).closingAfter(10) << false;
        QTest::newRow("forbidden") << FakeReply::json(403, QJsonObject()) << true;
    }

    void malformedAccountRepliesFail()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, revoked);
        RepositoryHarness h;
        // Signed in first, so that there is access to lose and the count of revocations means
        // something.
        QVERIFY(h.signIn());
        QSignalSpy revocations(h.repository.get(), &DesktopRepository::accessRevoked);
        h.server().enqueue("GET", mePath, reply);
        QCOMPARE(h.refreshAndWait(false), std::optional<bool>(false));
        QCOMPARE(h.repository->error(), failedMessage);
        QCOMPARE(h.repository->busy(), false);
        QCOMPARE(revocations.count(), revoked ? 1 : 0);
        // An empty scope and canPlay go together: both change when access is revoked and both
        // survive a mere failure.
        QCOMPARE(h.repository->scope().isEmpty(), revoked);
        QCOMPARE(h.repository->account().value(QStringLiteral("canPlay")).toBool(), !revoked);
        // Losing access is not signing out; the service session outlives every row.
        QVERIFY(h.repository->authenticated());
    }

    void anotherUserIdSignsOut()
    {
        RepositoryHarness h;
        QVERIFY(h.signIn());
        QJsonObject user = FakeService::demoUser();
        // The id is a proper string but belongs to another account, which is treated more severely
        // than a malformed one: the session ends.
        user.insert(QStringLiteral("id"), QStringLiteral("someone-else"));
        h.server().enqueue("GET", mePath, FakeReply::json(QJsonObject{{QStringLiteral("user"), user}}));
        QSignalSpy revocations(h.repository.get(), &DesktopRepository::accessRevoked);
        Continuation done;
        h.d().refreshAccount(true, done.fn());
        QTRY_VERIFY(!h.repository->authenticated());
        QCOMPARE(h.repository->error(), QStringLiteral("Bağlanan hesap doğrulanamadı. E-posta ile yeniden giriş yap."));
        QVERIFY(revocations.count() >= 1);
        // That something does not happen can only be seen by waiting: a late continuation gets 50
        // ms to show up.
        QTest::qWait(50);
        QVERIFY(done.calls->isEmpty());
        QVERIFY(h.repository->account().isEmpty());
        QCOMPARE(h.repository->scope(), QString());
        // The one request is from the sign-in; the refresh stopped before its provider step
        // although it was forced.
        QCOMPARE(h.count("GET", providerPath), 1);
    }

    void refusedProviderSessionKeepsTheAccount()
    {
        RepositoryHarness h;
        // No provider session had been in force: the package end stays.
        h.adoptServiceSession();
        // A queued reply answers one request, so the refresh further down gets the service's
        // regular session again.
        h.server().enqueue("GET", providerPath, FakeReply::json(500, QJsonObject()));
        QSignalSpy revocations(h.repository.get(), &DesktopRepository::accessRevoked);
        // The refresh counts as successful because the account itself was read; the refused
        // session shows in canPlay.
        QCOMPARE(h.refreshAndWait(false), std::optional<bool>(true));
        QCOMPARE(revocations.count(), 0);
        QVariantMap account = h.repository->account();
        QCOMPARE(account.value(QStringLiteral("canPlay")).toBool(), false);
        QCOMPARE(account.value(QStringLiteral("expiresAt")).toLongLong(), h.wall.now() + h.service.data().packageLifetimeMs);
        // The message follows the package, which is still running, so it can say that access is
        // open while canPlay is false.
        QCOMPARE(account.value(QStringLiteral("message")).toString(), openMessage);

        // One had been: the revocation clears the end and the message says so.
        QCOMPARE(h.refreshAndWait(false), std::optional<bool>(true));
        QVERIFY(h.repository->account().value(QStringLiteral("canPlay")).toBool());
        // A regular session with a single policy value that is not accepted: the whole session is
        // refused for it, even with status 200.
        QJsonObject session = h.service.providerSessionObject();
        session.insert(QStringLiteral("moviePolicy"), QStringLiteral("everything"));
        h.server().enqueue("GET", providerPath, FakeReply::json(session));
        QCOMPARE(h.refreshAndWait(false), std::optional<bool>(true));
        QCOMPARE(revocations.count(), 1);
        account = h.repository->account();
        QCOMPARE(account.value(QStringLiteral("canPlay")).toBool(), false);
        QCOMPARE(account.value(QStringLiteral("expiresAt")).toLongLong(), 0);
        QCOMPARE(account.value(QStringLiteral("message")).toString(), noAccessMessage);
        // The revocation clears the grant, not the profile: package title and name stay for the
        // account page.
        QCOMPARE(account.value(QStringLiteral("packageTitle")).toString(), QStringLiteral("Zenvaro Aylık"));
        QCOMPARE(account.value(QStringLiteral("firstName")).toString(), QStringLiteral("Deniz"));
        QCOMPARE(h.repository->scope(), QString());
        QCOMPARE(h.repository->error(), QString());
    }

    void revokingTwiceSignalsOnce()
    {
        RepositoryHarness h;
        QVERIFY(h.signIn());
        QSignalSpy revocations(h.repository.get(), &DesktopRepository::accessRevoked);
        QSignalSpy sources(h.repository.get(), &DesktopRepository::sourceChanged);
        h.d().revokeAccess();
        // The second call finds no access left and must not signal again, or listeners would tear
        // down the same source twice.
        h.d().revokeAccess();
        QCOMPARE(revocations.count(), 1);
        QCOMPARE(sources.count(), 1);
        QCOMPARE(h.repository->expiresAt(), 0);
        QCOMPARE(h.repository->scope(), QString());
        QVERIFY(h.repository->authenticated());
    }

    void onlyTheNewestRefreshFinishes()
    {
        RepositoryHarness h;
        h.adoptServiceSession();
        // The 100 ms let the second refresh overtake the first; the 200 ms wait below then covers
        // the arrival of the outdated reply.
        h.server().enqueue("GET", mePath, FakeReply::json(QJsonObject{{QStringLiteral("user"), h.service.data().user}}).withDelay(100));
        Continuation first;
        Continuation second;
        h.d().refreshAccount(true, first.fn());
        h.d().refreshAccount(false, second.fn());
        QTRY_COMPARE(*second.calls, QList<bool>{true});
        QTest::qWait(200);
        QVERIFY(first.calls->isEmpty());
        // Both account requests go out, but the first refresh gets no further. Its `force` is not
        // inherited by the second, so the offer is not read.
        QCOMPARE(h.count("GET", mePath), 2);
        QCOMPARE(h.count("GET", providerPath), 1);
        QCOMPARE(h.count("GET", welcomePath), 0);
    }

    void refreshDroppedByARevocationStillEnds_data()
    {
        // One row for each step of a forced refresh, as the request in flight has to be dropped
        // cleanly wherever the chain stands.
        QTest::addColumn<QString>("heldPath");
        QTest::newRow("account") << mePath;
        QTest::newRow("provider session") << providerPath;
        QTest::newRow("welcome offer") << welcomePath;
    }

    void refreshDroppedByARevocationStillEnds()
    {
        QFETCH(QString, heldPath);
        RepositoryHarness h;
        QVERIFY(h.signIn());
        h.server().enqueue("GET", heldPath, FakeReply::hold());
        Continuation done;
        h.d().refreshAccount(true, done.fn());
        QTRY_COMPARE(h.server().heldCount(), 1);
        QVERIFY(h.repository->busy());

        // The access ends while the step is in flight: its request, tagged
        // with the old scope, is aborted and its reply dropped.
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);
        // Setting the clock to the end itself is enough, as the end no longer belongs to the
        // access.
        h.wall.set(h.repository->expiresAt());
        h.d().checkAccessExpiry();
        QCOMPARE(h.repository->scope(), QString());
        // Here the continuation is called, with false, since no newer refresh or sign-out has
        // taken over. Without it the refresh would stay marked as running and hold back the
        // periodic one.
        QTRY_COMPARE(*done.calls, QList<bool>{false});
        QCOMPARE(h.repository->busy(), false);
        QCOMPARE(h.repository->bootstrapping(), false);
        QVERIFY(changed.count() >= 2);

        // The periodic refresh runs again.
        h.server().removeRoute("GET", heldPath);
        // The sign-in and the dropped refresh have already asked for the account, so the check
        // counts from here.
        const int before = h.count("GET", mePath);
        h.d().refreshAccountOnTimer();
        QTRY_COMPARE(h.count("GET", mePath), before + 1);
        QTRY_VERIFY(!h.repository->busy());
    }

    void refreshSupersededBySignOutCallsNothing()
    {
        RepositoryHarness h;
        QVERIFY(h.signIn());
        h.server().enqueue("GET", mePath, FakeReply::hold());
        Continuation done;
        h.d().refreshAccount(true, done.fn());
        QTRY_COMPARE(h.server().heldCount(), 1);
        h.repository->logout();
        // Checked without waiting: signing out ends the busy state itself and does not rely on the
        // held reply.
        QCOMPARE(h.repository->busy(), false);
        QTest::qWait(50);
        // A superseded refresh stays silent, whereas one cut off by a revocation reports false.
        QVERIFY(done.calls->isEmpty());
    }

    void expiryTimerRevokesAtTheEnd()
    {
        RepositoryHarness h;
        QVERIFY(h.signIn());
        auto &d = h.d();
        QVERIFY(d.accessExpiryTimer.isActive());
        // The timer looks at the clock every 250 ms, so an expiry is noticed about a quarter of a
        // second late at most. The test calls the check directly and need not wait for it.
        QCOMPARE(d.accessExpiryTimer.interval(), 250);
        QSignalSpy revocations(h.repository.get(), &DesktopRepository::accessRevoked);
        // Read beforehand, because the revocation sets expiresAt to 0.
        const qint64 end = h.repository->expiresAt();
        h.wall.set(end - 1);
        d.checkAccessExpiry();
        QCOMPARE(revocations.count(), 0);
        QCOMPARE(h.repository->scope(), QStringLiteral("demo-account:demo-v1"));
        h.wall.set(end);
        d.checkAccessExpiry();
        QCOMPARE(revocations.count(), 1);
        QCOMPARE(h.repository->expiresAt(), 0);
        QCOMPARE(h.repository->account().value(QStringLiteral("message")).toString(), noAccessMessage);
        // With the end at 0 any time lies past it, yet there is nothing left to revoke, so the
        // count stays at 1.
        d.checkAccessExpiry();
        QCOMPARE(revocations.count(), 1);
    }

    void grantValidity()
    {
        RepositoryHarness h;
        QVERIFY(h.signIn());
        auto &d = h.d();
        const QString scope = h.repository->scope();
        const quint64 source = d.sourceGeneration;
        // A grant is the pair of scope and source generation; the three checks below change one
        // half at a time and each has to fail.
        QVERIFY(d.grantValid(scope, source));
        QVERIFY(!d.grantValid(scope + QLatin1Char('x'), source));
        QVERIFY(!d.grantValid(QString(), source));
        QVERIFY(!d.grantValid(scope, source + 1));

        QSignalSpy revocations(h.repository.get(), &DesktopRepository::accessRevoked);
        h.wall.set(h.repository->expiresAt());
        // Asking is not free of effects: once the end is reached, grantValid revokes the access
        // itself, without waiting for the timer.
        QVERIFY(!d.grantValid(scope, source));
        QCOMPARE(revocations.count(), 1);
        // The empty scope now equals the current one and the generation is current as well, but no
        // scope means no grant.
        QVERIFY(!d.grantValid(QString(), d.sourceGeneration));
    }

    void periodicRefreshSkipsTheOfferAndHoldsBackWhileBusy()
    {
        RepositoryHarness h;
        QVERIFY(h.signIn());
        auto &d = h.d();
        QVERIFY(d.accountRefreshTimer.isActive());
        QCOMPARE(d.accountRefreshTimer.interval(), 60000);
        h.server().clearLog();

        // The two conditions that hold the timer back are set one at a time, so that each is shown
        // to be enough alone.
        d.loading = true;
        d.refreshAccountOnTimer();
        d.loading = false;
        d.accountRefreshRunning = true;
        d.refreshAccountOnTimer();
        d.accountRefreshRunning = false;

        // A request of the held-back calls would have been sent before this
        // refresh's own: once it has its answers, the log holds only its two.
        d.refreshAccountOnTimer();
        QTRY_VERIFY(!h.repository->busy());
        // The offer's path is missing because the periodic refresh is not forced.
        QCOMPARE(accountPaths(h.server()), (QStringList{mePath, providerPath}));
    }

    void sameProviderSessionOnRefreshOnlyExtends()
    {
        RepositoryHarness h;
        QVERIFY(h.signIn());
        QSignalSpy sources(h.repository.get(), &DesktopRepository::sourceChanged);
        QSignalSpy extended(h.repository.get(), &DesktopRepository::accessExtended);
        // Moves the clock so that the new end differs from the old one: the session's lifetime is
        // counted from now, which puts the end 60000 ms later.
        h.wall.advance(60000);
        QCOMPARE(h.refreshAndWait(false), std::optional<bool>(true));
        // No source change for an unchanged session, so that whatever depends on the source is not
        // reset at each refresh.
        QCOMPARE(sources.count(), 0);
        QCOMPARE(extended.count(), 1);
        // The signal's first argument is the new end, the same value that expiresAt returns
        // afterwards.
        QCOMPARE(extended.value(0).value(0).toLongLong(), h.wall.now() + h.service.data().providerSessionLifetimeMs);
        QCOMPARE(h.repository->expiresAt(), h.wall.now() + h.service.data().providerSessionLifetimeMs);
    }
    void welcomeOfferFeedsTheWelcomeState_data()
    {
        QTest::addColumn<QJsonObject>("offer");
        // Whether the offer replaces the welcome state at all; `prompt` is the showPrompt expected
        // of an accepted one.
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("prompt");
        const QJsonObject eligible = eligibleOffer();
        const QJsonValue undefined(QJsonValue::Undefined);
        QTest::newRow("eligible") << eligible << true << true;
        // The offers are told apart by their number of users, not by position: the single and dual
        // prices must come out the same.
        QTest::newRow("users 2 first") << withOffers(eligible, [](QJsonArray &o) { o = QJsonArray{o.at(1), o.at(0)}; }) << true << true;
        QTest::newRow("users 1 twice") << withOfferValue(eligible, 1, QStringLiteral("users"), 1) << false << false;
        // JSON has one number type, so 12500.0 is the whole number 12500; the next row's 12500.5
        // is not whole and is refused.
        QTest::newRow("amount 12500.0") << withOfferValue(eligible, 0, QStringLiteral("amountMinor"), 12500.0) << true << true;
        QTest::newRow("amount 12500.5") << withOfferValue(eligible, 0, QStringLiteral("amountMinor"), 12500.5) << false << false;
        QTest::newRow("amount as text") << withOfferValue(eligible, 0, QStringLiteral("amountMinor"), QStringLiteral("12500")) << false << false;
        // "1-ay" is a valid slug, but for one user; the slug has to fit the number of users.
        QTest::newRow("other slug") << withOfferValue(eligible, 1, QStringLiteral("packageSlug"), QStringLiteral("1-ay")) << false << false;
        QTest::newRow("other currency") << withOfferValue(eligible, 0, QStringLiteral("currency"), QStringLiteral("TRY")) << false << false;
        // An accepted state without a prompt: the offer is still good, but it has been dismissed.
        QTest::newRow("dismissed") << with(eligible, QStringLiteral("state"), QStringLiteral("dismissed")) << true << false;
        // Pending contradicts `eligible` being false, and a contradictory reply is refused as a
        // whole.
        QTest::newRow("pending but not eligible") << with(eligible, QStringLiteral("eligible"), false) << false << false;
        QTest::newRow("eligible as text") << with(eligible, QStringLiteral("eligible"), QStringLiteral("true")) << false << false;
        QTest::newRow("other campaign") << with(eligible, QStringLiteral("campaign"), QStringLiteral("welcome-v2")) << false << false;
        QTest::newRow("unknown state") << with(eligible, QStringLiteral("state"), QStringLiteral("open")) << false << false;
        QTest::newRow("one offer") << withOffers(eligible, [](QJsonArray &o) { o.removeLast(); }) << false << false;
        QTest::newRow("catalogue incomplete") << with(eligible, QStringLiteral("catalogue"), QJsonObject{{QStringLiteral("movies"), 10}}) << false << false;
        QTest::newRow("catalogue count fractional")
            << with(eligible, QStringLiteral("catalogue"), QJsonObject{{QStringLiteral("movies"), 1.5}, {QStringLiteral("live"), 1}, {QStringLiteral("series"), 1}})
            << false << false;
        // One above the highest count accepted.
        QTest::newRow("catalogue over a million")
            << with(eligible, QStringLiteral("catalogue"), QJsonObject{{QStringLiteral("movies"), 1000001}, {QStringLiteral("live"), 1}, {QStringLiteral("series"), 1}})
            << false << false;
        QTest::newRow("catalogue missing") << with(eligible, QStringLiteral("catalogue"), undefined) << false << false;
        // With nothing to offer, the empty list and the absent catalogue are in order; the row
        // after this one keeps the offers and is refused.
        QTest::newRow("redeemed without catalogue")
            << QJsonObject{{QStringLiteral("campaign"), QStringLiteral("welcome-monthly-50-v1")},
                           {QStringLiteral("eligible"), false},
                           {QStringLiteral("state"), QStringLiteral("redeemed")},
                           {QStringLiteral("offers"), QJsonArray()}}
            << true << false;
        QTest::newRow("not eligible with offers") << with(with(eligible, QStringLiteral("eligible"), false), QStringLiteral("state"), QStringLiteral("redeemed")) << false << false;
    }

    void welcomeOfferFeedsTheWelcomeState()
    {
        QFETCH(QJsonObject, offer);
        QFETCH(bool, accepted);
        QFETCH(bool, prompt);
        RepositoryHarness h;
        QVERIFY(h.signIn());
        const QVariantMap before = h.repository->welcome();
        QCOMPARE(before.value(QStringLiteral("state")).toString(), QStringLiteral("not_eligible"));

        // Replaced after the sign-in, so that the state before is known and the forced refresh is
        // what brings the offer in.
        h.service.data().welcomeOffer = offer;
        QCOMPARE(h.refreshAndWait(true), std::optional<bool>(true));
        const QVariantMap welcome = h.repository->welcome();
        if (!accepted) {
            // A refused offer leaves the earlier state untouched, and the refresh that read it
            // still reports true.
            QCOMPARE(welcome, before);
            return;
        }
        QCOMPARE(welcome.value(QStringLiteral("state")).toString(), offer.value(QStringLiteral("state")).toString());
        QCOMPARE(welcome.value(QStringLiteral("showPrompt")).toBool(), prompt);
        // Expected of the redeemed row as well, whose list of offers is empty: the prices do not
        // depend on the offers sent.
        QCOMPARE(welcome.value(QStringLiteral("singlePriceMinor")).toInt(), 12500);
        QCOMPARE(welcome.value(QStringLiteral("dualPriceMinor")).toInt(), 19950);
        // A missing catalogue gives an empty object and thus counts of 0, which is what the
        // redeemed row expects.
        const QJsonObject catalogue = offer.value(QStringLiteral("catalogue")).toObject();
        QCOMPARE(welcome.value(QStringLiteral("movies")).toInt(), catalogue.value(QStringLiteral("movies")).toInt());
        QCOMPARE(welcome.value(QStringLiteral("series")).toInt(), catalogue.value(QStringLiteral("series")).toInt());
    }
};

// Runs on QCoreApplication, which has the event loop that the network and the timers need, without
// a display. The moc include after it is needed because the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(TestAccount)
#include "tst_account.moc"
