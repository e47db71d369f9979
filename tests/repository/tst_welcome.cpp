/*
 * Checks the welcome offer from its first reading to the viewer's choice. parseWelcomeOffer
 * accepts one campaign with exact terms; chooseWelcome posts the choice, takes over the offer in
 * the reply, opens the packages page for a monthly choice and refreshes the account. Most choice
 * tests use a helper to bring up a signed-in account with the prompt showing, then hold or replace
 * the service's reply to reach failures and overlapping work. They judge the outcome by the
 * prompt, busy, the error text and the number of requests. One test walks the same path against a
 * separate service process.
 */
#include "repository/desktoprepository.h"

#include "config/buildconfig.h"
#include "cataloguefixtures.h"
#include "support/jsonedit.h"
#include "support/repositoryharness.h"

#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <signal.h>

// QTest::addColumn and QFETCH need FakeReply as a known metatype to use it as a column. The macro
// must stand at global scope, so it comes before the unnamed namespace.
Q_DECLARE_METATYPE(FakeReply)

namespace {

const QString choicePath = QStringLiteral("/me/welcome-offer/choice");
const QString mePath = QStringLiteral("/me");
// Compared with error() letter for letter, so this text and the repository's must change together.
const QString failureText = QStringLiteral("Seçimin kaydedilemedi. Yeniden dene.");
const QString web = QString::fromLatin1(BuildConfig::webOrigin);

QJsonObject eligible()
{
    return FakeService::eligibleWelcomeOffer();
}

// The empty offers array is part of a valid reply: offers for an account that is not eligible get
// the whole reply refused. The state is free, so a row can also build a contradiction.
QJsonObject notEligible(const QString &state)
{
    return {{QStringLiteral("campaign"), QStringLiteral("welcome-monthly-50-v1")},
            {QStringLiteral("eligible"), false},
            {QStringLiteral("state"), state},
            {QStringLiteral("offers"), QJsonArray()}};
}

// The offer with one term of its offer at `index` changed, or removed when
// the value is undefined.
QJsonObject withTerm(QJsonObject object, int index, const QString &key, const QJsonValue &value)
{
    // The array and the offer taken from it are copies. The changed offer has to go back into the
    // array, and the array into the object, or the edit would be lost.
    QJsonArray offers = object.value(QStringLiteral("offers")).toArray();
    QJsonObject offer = offers.at(index).toObject();
    if (value.isUndefined())
        offer.remove(key);
    else
        offer.insert(key, value);
    offers.replace(index, offer);
    object.insert(QStringLiteral("offers"), offers);
    return object;
}

QJsonObject reversedOffers(QJsonObject object)
{
    const QJsonArray offers = object.value(QStringLiteral("offers")).toArray();
    object.insert(QStringLiteral("offers"), QJsonArray{offers.at(1), offers.at(0)});
    return object;
}

// The eligible offer as the service would write it, with one piece of its
// text replaced, then parsed: for numbers written with a fraction part.
QJsonObject eligibleText(const QByteArray &from, const QByteArray &to)
{
    // Compact output puts no space after a colon, and search texts such as "users":2 rely on that.
    // The replacement changes each match; the opening quote in "amountMinor" keeps
    // regularAmountMinor from matching. With asserts on, a search text that is not found stops the
    // test here, where it would otherwise run with an unchanged offer.
    QByteArray text = QJsonDocument(eligible()).toJson(QJsonDocument::Compact);
    Q_ASSERT(text.contains(from));
    text.replace(from, to);
    return QJsonDocument::fromJson(text).object();
}

// Builds the map welcome() is expected to return. Both prices are in it for each state, even when
// the reply has no offers: a redeemed reply still gives 12500 and 19950, with counts of 0.
QVariantMap welcomeMap(const QString &state, bool isEligible, bool prompt, int movies, int live, int series)
{
    return {{QStringLiteral("state"), state},
            {QStringLiteral("eligible"), isEligible},
            {QStringLiteral("showPrompt"), prompt},
            {QStringLiteral("singlePriceMinor"), 12500},
            {QStringLiteral("dualPriceMinor"), 19950},
            {QStringLiteral("movies"), movies},
            {QStringLiteral("live"), live},
            {QStringLiteral("series"), series}};
}

// Planted before parsing, so that a refused offer can be seen to leave the earlier state whole.
const QVariantMap untouched{{QStringLiteral("state"), QStringLiteral("before")}};

// A new account of the fake service, signed in with a forced refresh, so that
// the welcome screen is up and no viewing access is open.
bool openNewAccountOffer(RepositoryHarness &h)
{
    h.service.data().user.insert(QStringLiteral("activePackage"), QJsonValue::Null); // none made up
    h.service.data().user.insert(QStringLiteral("hasActiveSubscription"), false);
    h.service.data().welcomeOffer = eligible();
    // The service data above must be in place before the refresh reads it. This refresh makes the
    // one /me request that later counts build on: a completed choice brings the total to 2.
    h.adoptServiceSession();
    return h.refreshAndWait(true) == std::optional<bool>(true) && h.repository->welcomeVisible()
        && h.repository->scope().isEmpty();
}

// A subscribed account (a provider scope in force) that is still offered the
// welcome offer.
bool openSubscribedOffer(RepositoryHarness &h)
{
    // The account's package is left as it is here, so signing in opens access that a test can
    // later revoke or let expire.
    h.service.data().welcomeOffer = eligible();
    return h.signIn() && h.repository->welcomeVisible();
}

// Waits for a choice and the account refresh that follows it. meRequests is the total since the
// harness was built and has to match exactly; busy ending would not by itself show that the
// refresh took place, since a failed choice ends busy without one.
bool choiceDone(RepositoryHarness &h, int meRequests)
{
    return waitFor([&] { return h.count("GET", mePath) == meRequests && !h.repository->busy(); });
}

} // namespace

class TestWelcome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void readsOnlyTheKnownCampaign_data()
    {
        QTest::addColumn<QJsonObject>("offer");
        QTest::addColumn<QVariantMap>("expected"); // empty: refused

        const QVariantMap pending = welcomeMap(QStringLiteral("pending"), true, true, 1, 1, 1);
        const QVariantMap refused;

        // The accepted rows come first, the refused ones after them. Most rows change a single
        // thing in a valid offer, so that a refusal points at that one check.
        QTest::newRow("eligible and pending") << eligible() << pending;
        // The two offers are told apart by their users value, not by their place in the array.
        QTest::newRow("offers in the order two users, one user") << reversedOffers(eligible()) << pending;
        // Eligible and prompting are separate: a dismissed offer is still accepted and stays
        // eligible, but the prompt is down.
        QTest::newRow("dismissed: eligible without the prompt")
            << withMember(eligible(), QStringLiteral("state"), QStringLiteral("dismissed"))
            << welcomeMap(QStringLiteral("dismissed"), true, false, 1, 1, 1);
        QTest::newRow("redeemed without a catalogue")
            << notEligible(QStringLiteral("redeemed")) << welcomeMap(QStringLiteral("redeemed"), false, false, 0, 0, 0);
        // Without eligibility the counts are not held to the bounds: 2'000'000 is kept although an
        // eligible offer may not exceed a million, and text in place of a number reads as 0
        // without refusing the reply.
        QTest::newRow("not eligible: counts read without checks")
            << withMember(notEligible(QStringLiteral("not_eligible")), QStringLiteral("catalogue"),
                    QJsonObject{{QStringLiteral("movies"), 12}, {QStringLiteral("live"), QStringLiteral("many")},
                                {QStringLiteral("series"), 2'000'000}})
            << welcomeMap(QStringLiteral("not_eligible"), false, false, 12, 0, 2'000'000);
        // A whole number may be written with a fraction part; the value is what counts, so 12500.0
        // passes and 12500.5 further down does not.
        QTest::newRow("amount written as 12500.0")
            << eligibleText("\"amountMinor\":12500", "\"amountMinor\":12500.0") << pending;
        QTest::newRow("users written as 2.0") << eligibleText("\"users\":2", "\"users\":2.0") << pending;
        // Both ends of the range are allowed, 0 and 1'000'000; the rows with -1 and 1'000'001
        // below are the first values outside it.
        QTest::newRow("catalogue counts at the bounds")
            << withMember(eligible(), QStringLiteral("catalogue"),
                    QJsonObject{{QStringLiteral("movies"), 0}, {QStringLiteral("live"), 1'000'000},
                                {QStringLiteral("series"), 5}})
            << welcomeMap(QStringLiteral("pending"), true, true, 0, 1'000'000, 5);
        QTest::newRow("unknown members are ignored") << withMember(eligible(), QStringLiteral("note"), 1) << pending;

        QTest::newRow("amount 12500.5") << eligibleText("\"amountMinor\":12500", "\"amountMinor\":12500.5") << refused;
        // Cutting the fraction off would turn 1.5 into a valid 1, so the number has to be checked
        // for being whole before it is converted.
        QTest::newRow("users 1.5") << eligibleText("\"users\":1", "\"users\":1.5") << refused;
        // The array still holds two offers, but none for two users. Counting its entries is
        // therefore not enough.
        QTest::newRow("two offers for one user") << withTerm(eligible(), 1, QStringLiteral("users"), 1) << refused;
        QTest::newRow("users 3") << withTerm(eligible(), 1, QStringLiteral("users"), 3) << refused;
        QTest::newRow("users as text") << withTerm(eligible(), 0, QStringLiteral("users"), QStringLiteral("1"))
                                       << refused;
        QTest::newRow("users missing") << withTerm(eligible(), 0, QStringLiteral("users"), QJsonValue()) << refused;
        QTest::newRow("an offer that is not an object")
            << withMember(eligible(), QStringLiteral("offers"),
                    QJsonArray{eligible().value(QStringLiteral("offers")).toArray().at(0), 2})
            << refused;
        // The campaign name must match in full; here just the ending is left off.
        QTest::newRow("other campaign") << withMember(eligible(), QStringLiteral("campaign"), QStringLiteral("welcome-monthly-50"))
                                        << refused;
        QTest::newRow("campaign missing") << withoutMember(eligible(), QStringLiteral("campaign")) << refused;
        QTest::newRow("eligible as text") << withMember(eligible(), QStringLiteral("eligible"), QStringLiteral("true"))
                                          << refused;
        QTest::newRow("unknown state") << withMember(eligible(), QStringLiteral("state"), QStringLiteral("Pending"))
                                       << refused;
        // Eligible and state have to agree. Both values are valid alone, but a redeemed offer
        // cannot be open for choosing, and in the next row a pending one cannot belong to an
        // account that is not eligible.
        QTest::newRow("eligible but redeemed")
            << withMember(eligible(), QStringLiteral("state"), QStringLiteral("redeemed")) << refused;
        QTest::newRow("pending but not eligible")
            << withMember(notEligible(QStringLiteral("redeemed")), QStringLiteral("state"), QStringLiteral("pending"))
            << refused;
        QTest::newRow("one offer when eligible")
            << withMember(eligible(), QStringLiteral("offers"),
                    QJsonArray{eligible().value(QStringLiteral("offers")).toArray().at(0)})
            << refused;
        // These two offers would be fine in an eligible reply; here they contradict it.
        QTest::newRow("offers when not eligible")
            << withMember(notEligible(QStringLiteral("redeemed")), QStringLiteral("offers"),
                    eligible().value(QStringLiteral("offers")))
            << refused;
        // An empty object is not taken for an empty list.
        QTest::newRow("offers not an array") << withMember(notEligible(QStringLiteral("redeemed")), QStringLiteral("offers"),
                                                     QJsonObject())
                                             << refused;
        QTest::newRow("offer id") << withTerm(eligible(), 0, QStringLiteral("id"), QStringLiteral("welcome-monthly-50"))
                                  << refused;
        QTest::newRow("currency in capitals") << withTerm(eligible(), 1, QStringLiteral("currency"), QStringLiteral("TRY"))
                                              << refused;
        QTest::newRow("two months") << withTerm(eligible(), 0, QStringLiteral("durationMonths"), 2) << refused;
        QTest::newRow("duration as text")
            << withTerm(eligible(), 0, QStringLiteral("durationMonths"), QStringLiteral("1")) << refused;
        // 19950 is a valid amount, but for the other offer. Terms are checked against the offer's
        // own number of users, not against a list of allowed values.
        QTest::newRow("two-user amount for one user") << withTerm(eligible(), 0, QStringLiteral("amountMinor"), 19950)
                                                      << refused;
        QTest::newRow("regular amount") << withTerm(eligible(), 1, QStringLiteral("regularAmountMinor"), 39000)
                                        << refused;
        QTest::newRow("regular amount missing")
            << withTerm(eligible(), 0, QStringLiteral("regularAmountMinor"), QJsonValue()) << refused;
        QTest::newRow("package slugs swapped")
            << withTerm(eligible(), 0, QStringLiteral("packageSlug"), QStringLiteral("1-ay-2-kullanici")) << refused;
        // The catalogue can be left out only without eligibility, as the redeemed row above shows.
        // An eligible reply needs all three counts.
        QTest::newRow("catalogue missing when eligible") << withoutMember(eligible(), QStringLiteral("catalogue")) << refused;
        QTest::newRow("catalogue empty when eligible") << withMember(eligible(), QStringLiteral("catalogue"), QJsonObject())
                                                       << refused;
        QTest::newRow("catalogue without live and series")
            << withMember(eligible(), QStringLiteral("catalogue"), QJsonObject{{QStringLiteral("movies"), 10}}) << refused;
        QTest::newRow("catalogue count negative")
            << withMember(eligible(), QStringLiteral("catalogue"),
                    QJsonObject{{QStringLiteral("movies"), -1}, {QStringLiteral("live"), 1}, {QStringLiteral("series"), 1}})
            << refused;
        QTest::newRow("catalogue count above a million")
            << withMember(eligible(), QStringLiteral("catalogue"),
                    QJsonObject{{QStringLiteral("movies"), 1}, {QStringLiteral("live"), 1'000'001},
                                {QStringLiteral("series"), 1}})
            << refused;
        // Unlike the fraction in the row for users, this one sits in a count; the same rule of
        // whole numbers holds there.
        QTest::newRow("catalogue count with a fraction")
            << eligibleText("\"series\":1", "\"series\":1.5") << refused;
        QTest::newRow("catalogue count as text")
            << withMember(eligible(), QStringLiteral("catalogue"),
                    QJsonObject{{QStringLiteral("movies"), QStringLiteral("1")}, {QStringLiteral("live"), 1},
                                {QStringLiteral("series"), 1}})
            << refused;
    }

    void readsOnlyTheKnownCampaign()
    {
        QFETCH(QJsonObject, offer);
        QFETCH(QVariantMap, expected);

        RepositoryHarness h;
        h.d().welcome = untouched;
        // Calls the parser directly, without a request, so the row tests the reading of the offer
        // and nothing around it.
        const bool accepted = h.d().parseWelcomeOffer(offer);

        QCOMPARE(accepted, !expected.isEmpty());
        // A refusal must be complete: had the parser written fields before its last check, the
        // planted state would no longer compare equal.
        QCOMPARE(h.repository->welcome(), accepted ? expected : untouched);
        QCOMPARE(h.repository->welcomeVisible(), accepted && expected.value(QStringLiteral("showPrompt")).toBool());
    }

    void welcomeVisibleFollowsThePrompt()
    {
        RepositoryHarness h;
        QCOMPARE(h.repository->welcomeVisible(), false);
        // A pending state is not enough to show the prompt. The showPrompt key decides, and a
        // missing key reads as false.
        h.d().welcome = {{QStringLiteral("state"), QStringLiteral("pending")}};
        QCOMPARE(h.repository->welcomeVisible(), false);
        h.d().welcome.insert(QStringLiteral("showPrompt"), true);
        QCOMPARE(h.repository->welcomeVisible(), true);
    }

    void aNewAccountIsOfferedTheWelcomeOffer()
    {
        RepositoryHarness h;
        QVERIFY(openNewAccountOffer(h));
        QCOMPARE(h.repository->welcome(), welcomeMap(QStringLiteral("pending"), true, true, 1, 1, 1));
        // The offer comes up while the account has no viewing access, so choosing is possible
        // before anything can be played.
        QCOMPARE(h.repository->account().value(QStringLiteral("canPlay")), QVariant(false));
    }

    void theDemoProgramOffersItToItsAccount()
    {
        // The path of the service program comes from the environment. Without it the test fails
        // here with a clear message, not later with a process that did not start.
        QVERIFY2(!qEnvironmentVariableIsEmpty("ZENVARO_FAKE_SERVICE"), "ZENVARO_FAKE_SERVICE is not set");
        QProcess program;
        program.start(qEnvironmentVariable("ZENVARO_FAKE_SERVICE"), {QStringLiteral("--print-base")});
        QVERIFY(program.waitForStarted(10000));
        // Waits for a whole line, because readLine further down would otherwise return a partial
        // address or nothing.
        QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine(), 15000);

        TempDataDir dir;
        // This test needs a real address and no fake server, so it fills in the options itself.
        // The temporary directory is declared before the repository and therefore outlives it.
        RepositoryOptions options;
        options.apiBaseUrl = QUrl(QString::fromUtf8(program.readLine().trimmed()));
        options.allowLocalApi = true;
        options.dataDirectory = dir.path();
        DesktopRepository repository(options);
        auto &d = RepositoryTestProbe::of(repository);
        // The session the program's pairing hands out.
        d.session = parseSessionRecord(FakeService().sessionObject());

        // The callback writes to this local through a reference, so the test has to stay in scope
        // until the callback has run, which QTRY_VERIFY waits for.
        bool refreshed = false;
        d.refreshAccount(true, [&](bool ok) { refreshed = ok; });
        QTRY_VERIFY(refreshed);
        QVERIFY(repository.welcomeVisible());
        // The offer's buttons wait for the catalogue loads of the refresh.
        QTRY_VERIFY(!repository.busy());

        // Made only after busy has ended, because a choice during a load is ignored without an
        // error and the wait below would run out.
        repository.chooseWelcome(false);
        QTRY_COMPARE(repository.trialCountdownStatus(), QStringLiteral("active"));
        QTRY_VERIFY(!repository.busy());
        QVERIFY(!repository.welcomeVisible());
        QCOMPARE(repository.account().value(QStringLiteral("packageTitle")), QVariant(QStringLiteral("3 Saat Deneme")));

        // SIGTERM asks the program to quit; it is then expected to finish by itself with code 0.
        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitCode(), 0);
    }

    void sendsOnlyTheChoice_data()
    {
        // The users column changes the call but not the expected body: both monthly rows send the
        // same JSON. The number of users matters for the page address, not for the request.
        QTest::addColumn<bool>("monthly");
        QTest::addColumn<int>("users");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("free test") << false << 1 << QByteArray(R"({"choice":"trial"})");
        QTest::newRow("monthly for one") << true << 1 << QByteArray(R"({"choice":"monthly"})");
        QTest::newRow("monthly for two") << true << 2 << QByteArray(R"({"choice":"monthly"})");
    }

    void sendsOnlyTheChoice()
    {
        QFETCH(bool, monthly);
        QFETCH(int, users);
        QFETCH(QByteArray, body);

        RepositoryHarness h;
        QVERIFY(openNewAccountOffer(h));
        QSignalSpy state(h.repository.get(), &DesktopRepository::stateChanged);

        h.repository->chooseWelcome(monthly, users);
        // Busy is set before chooseWelcome returns, not when the request goes out, so a second
        // press finds the first one already under way.
        QVERIFY(h.repository->busy());
        QVERIFY(state.count() >= 1);
        // The request reaches the server only once the event loop runs, hence the wait before its
        // body and headers are read.
        QTRY_COMPARE(h.count("POST", choicePath), 1);

        const RecordedRequest request = h.server().requests("POST", choicePath).value(0);
        QCOMPARE(request.body, body);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"), "Bearer " + h.service.data().accessToken.toUtf8());
        QCOMPARE(h.service.data().welcomeChoices,
                 QStringList{monthly ? QStringLiteral("monthly") : QStringLiteral("trial")});
    }

    void theMonthlyChoiceOpensThePackagesPage_data()
    {
        QTest::addColumn<int>("users");
        QTest::addColumn<bool>("defaultUsers");
        QTest::newRow("one user, users left out") << 1 << true;
        QTest::newRow("one user") << 1 << false;
        QTest::newRow("two users") << 2 << false;
    }

    void theMonthlyChoiceOpensThePackagesPage()
    {
        QFETCH(int, users);
        QFETCH(bool, defaultUsers);

        RepositoryHarness h;
        QVERIFY(openNewAccountOffer(h));
        // Opening the offer has already read it, so the test compares with this count and not with
        // zero.
        const int welcomeReads = h.count("GET", QStringLiteral("/me/welcome-offer"));

        if (defaultUsers)
            h.repository->chooseWelcome(true);
        else
            h.repository->chooseWelcome(true, users);
        QVERIFY(choiceDone(h, 2));

        QCOMPARE(h.service.data().welcomeChoices, QStringList{QStringLiteral("monthly")});
        // The chosen number of users travels in the page address, and leaving the argument out
        // gives users=1. The list must hold exactly this one page.
        QCOMPARE(h.pages.pages,
                 QList<QUrl>{QUrl(web + QStringLiteral("/paketler?welcome=1&users=%1&from=windows").arg(users))});
        // The dismissed state comes from the reply to the POST, which also takes the prompt down.
        QCOMPARE(h.repository->welcome().value(QStringLiteral("state")), QVariant(QStringLiteral("dismissed")));
        QVERIFY(!h.repository->welcomeVisible());
        QCOMPARE(h.repository->error(), QString());
        // The refresh after the choice does not read the offer again.
        QCOMPARE(h.count("GET", QStringLiteral("/me/welcome-offer")), welcomeReads);
    }

    void theFreeChoiceStartsTheServiceTrial()
    {
        RepositoryHarness h;
        QVERIFY(openNewAccountOffer(h));

        h.repository->chooseWelcome(false, 1);
        QVERIFY(choiceDone(h, 2));

        QVERIFY(h.pages.pages.isEmpty());
        QVERIFY(!h.repository->welcomeVisible());
        // The reply to a free choice says redeemed and has no catalogue, so the counts fall from 1
        // to 0 with it.
        QCOMPARE(h.repository->welcome(), welcomeMap(QStringLiteral("redeemed"), false, false, 0, 0, 0));
        const QVariantMap account = h.repository->account();
        QCOMPARE(account.value(QStringLiteral("packageTitle")), QVariant(QStringLiteral("3 Saat Deneme")));
        QCOMPARE(account.value(QStringLiteral("trial")), QVariant(true));
        QCOMPARE(account.value(QStringLiteral("canPlay")), QVariant(true));
        // Three hours in full: 3 * 3600 = 10800 s. The countdown arrives with the account refresh
        // after the choice, so no extra call is needed.
        QCOMPARE(h.repository->trialCountdownText(), QStringLiteral("Deneme · 03:00:00"));
    }

    void aPackagesPageThatCannotOpenStillRefreshes()
    {
        RepositoryHarness h;
        QVERIFY(openNewAccountOffer(h));
        QList<QUrl> asked;
        // Stands in for the browser call and reports failure. The service has already recorded the
        // choice by then, so the repository goes on to refresh the account and shows no error.
        h.d().openUrl = [&asked](const QUrl &url) {
            asked.append(url);
            return false;
        };

        h.repository->chooseWelcome(true, 2);
        QVERIFY(choiceDone(h, 2));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(h.repository->error(), QString());
    }

    void ignoresAChoiceItCannotMake_data()
    {
        QTest::addColumn<int>("users");
        QTest::addColumn<QString>("situation");
        // Only 1 and 2 are allowed; 0 and 3 are the nearest values outside. The empty situation
        // leaves the harness in a state where a choice would otherwise work.
        QTest::newRow("three users") << 3 << QString();
        QTest::newRow("no users") << 0 << QString();
        QTest::newRow("negative users") << -1 << QString();
        QTest::newRow("a load in flight") << 1 << QStringLiteral("loading");
        QTest::newRow("prompt not shown") << 1 << QStringLiteral("dismissed");
        QTest::newRow("no welcome state") << 1 << QStringLiteral("empty");
    }

    void ignoresAChoiceItCannotMake()
    {
        QFETCH(int, users);
        QFETCH(QString, situation);

        RepositoryHarness h;
        QVERIFY(openNewAccountOffer(h));
        // Each branch breaks one condition for choosing and leaves the others met: nothing
        // loading, or a visible prompt, which both a false value and a missing key take away.
        if (situation == QLatin1String("loading"))
            h.d().loading = true;
        else if (situation == QLatin1String("dismissed"))
            h.d().welcome.insert(QStringLiteral("showPrompt"), false);
        else if (situation == QLatin1String("empty"))
            h.d().welcome.clear();
        QSignalSpy state(h.repository.get(), &DesktopRepository::stateChanged);

        // Both kinds of choice are tried with the same users, so a bad number also blocks the free
        // choice, although that one does not use it for a page.
        h.repository->chooseWelcome(true, users);
        h.repository->chooseWelcome(false, users);

        // An ignored call leaves no trace: no signal, no change of loading. In the loading row the
        // flag set above must still be there, as it belongs to other work.
        QCOMPARE(state.count(), 0);
        QCOMPARE(h.d().loading, situation == QLatin1String("loading"));
        // A request that was sent would be in the log before the next one
        // is answered.
        QCOMPARE(h.refreshAndWait(false), std::optional<bool>(true));
        QCOMPARE(h.count("POST", choicePath), 0);
    }

    void aFailedChoiceLeavesTheOfferUp_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QVariantMap>("welcome"); // empty: the offer as before

        // The counts 7, 8 and 9 differ from the usual 1, 1, 1, so the comparison shows whether
        // this offer replaced the old one.
        QJsonObject stillPending = eligible();
        stillPending.insert(QStringLiteral("catalogue"),
                            QJsonObject{{QStringLiteral("movies"), 7}, {QStringLiteral("live"), 8},
                                        {QStringLiteral("series"), 9}});

        QTest::newRow("server error") << FakeReply::json(500, QJsonObject()) << QVariantMap();
        // The body is a valid offer, so it must be the status that makes this a failure.
        QTest::newRow("conflict") << FakeReply::json(409, eligible()) << QVariantMap();
        QTest::newRow("forbidden") << FakeReply::json(403, QJsonObject()) << QVariantMap();
        // The reverse case: the request succeeds, but the parser refuses what came back.
        QTest::newRow("refused body")
            << FakeReply::json(withMember(eligible(), QStringLiteral("campaign"), QStringLiteral("other"))) << QVariantMap();
        QTest::newRow("not JSON") << FakeReply::raw(200, "done") << QVariantMap();
        QTest::newRow("connection lost") << FakeReply::json(eligible()).closingAfter(3) << QVariantMap();
        // Taken, so it replaces the welcome state, but the prompt is still up.
        QTest::newRow("still pending") << FakeReply::json(stillPending)
                                       << welcomeMap(QStringLiteral("pending"), true, true, 7, 8, 9);
    }

    void aFailedChoiceLeavesTheOfferUp()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QVariantMap, welcome);

        RepositoryHarness h;
        QVERIFY(openNewAccountOffer(h));
        const QVariantMap before = h.repository->welcome();

        // The queued reply is used for the next POST only. The second choice below gets the
        // service's normal answer.
        h.server().enqueue("POST", choicePath, reply);
        h.repository->chooseWelcome(true, 2);
        QTRY_COMPARE(h.repository->error(), failureText);

        QVERIFY(!h.repository->busy());
        QVERIFY(h.repository->welcomeVisible());
        // An empty column stands for an unchanged offer. The still pending row is the one that
        // brings new contents, and it reports a failure all the same, since the prompt did not go
        // away.
        QCOMPARE(h.repository->welcome(), welcome.isEmpty() ? before : welcome);
        QVERIFY(h.pages.pages.isEmpty());
        // The one read is from opening the offer: a failed choice does not refresh the account.
        QCOMPARE(h.count("GET", mePath), 1);

        // The viewer may choose again.
        h.repository->chooseWelcome(true, 2);
        QVERIFY(choiceDone(h, 2));
        QCOMPARE(h.count("POST", choicePath), 2);
        QVERIFY(!h.repository->welcomeVisible());
    }

    void aSignOutDuringTheChoiceClearsBusy()
    {
        RepositoryHarness h;
        QVERIFY(openNewAccountOffer(h));
        // Holding the reply keeps the choice in flight, so the sign-out falls between request and
        // answer.
        h.server().enqueue("POST", choicePath, FakeReply::hold());
        h.repository->chooseWelcome(false, 1);
        QTRY_COMPARE(h.server().heldCount("POST", choicePath), 1);
        QVERIFY(h.repository->busy());

        h.repository->logout();
        // Busy has to end with the sign-out itself, because the answer it was waiting for no
        // longer counts.
        QVERIFY(!h.repository->busy());

        // This late answer would pass the parser and fill the welcome state if it were applied.
        // The state staying empty, with no further /me read, shows it was dropped.
        QVERIFY(h.server().respondHeld("POST", choicePath, FakeReply::json(notEligible(QStringLiteral("redeemed")))));
        QCoreApplication::processEvents();
        QVERIFY(!h.repository->busy());
        QCOMPARE(h.repository->error(), QString());
        QVERIFY(h.repository->welcome().isEmpty());
        QCOMPARE(h.count("GET", mePath), 1);
    }

    void aChoiceEndingBesideACatalogueLoadKeepsBusy()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openSubscribedOffer(h));
        // The loads started by signing in have to finish first; chooseWelcome would ignore the
        // call while they run.
        QVERIFY(h.settle());
        h.server().enqueue("POST", choicePath, FakeReply::hold());
        h.repository->chooseWelcome(false, 1);
        QTRY_COMPARE(h.server().heldCount("POST", choicePath), 1);
        // Set only now, after signing in has settled, so the hold catches the movie load started
        // below and none of the earlier ones. The wait after it makes sure both pieces of work are
        // open at once.
        h.service.data().heldProviderActions = {QStringLiteral("get_vod_streams")};
        h.d().ensureCatalog(QStringLiteral("movie"), true, {});
        QVERIFY(waitFor([&] { return h.service.heldProviderRequests(QStringLiteral("get_vod_streams")) == 1; }));

        // A failed choice ends without an account refresh of its own.
        QVERIFY(h.server().respondHeld("POST", choicePath, FakeReply::json(500, QJsonObject())));
        QTRY_COMPARE(h.repository->error(), failureText);
        // Busy covers the choice and the catalogue load together. The choice is over and its error
        // is shown, but clearing busy now would hide the load that is still held.
        QVERIFY(h.repository->busy());

        // The hold is lifted before the release, so that any follow-up request goes through and
        // busy can end.
        h.service.data().heldProviderActions.clear();
        QVERIFY(h.service.releaseProviderAction(QStringLiteral("get_vod_streams")));
        QTRY_VERIFY(!h.repository->busy());
    }

    void aRevocationDuringTheChoiceClearsBusy_data()
    {
        QTest::addColumn<QString>("how");
        // Three ways to the same end: a direct call, the clock reaching the expiry, and a 403
        // answer to an unrelated request.
        QTest::newRow("revocation") << QStringLiteral("revoke");
        QTest::newRow("access expiry") << QStringLiteral("expiry");
        QTest::newRow("403 on another call") << QStringLiteral("403");
    }

    void aRevocationDuringTheChoiceClearsBusy()
    {
        QFETCH(QString, how);

        RepositoryHarness h;
        QVERIFY(openSubscribedOffer(h));
        // Read here and not assumed to be 1, because this helper signs in by another path than the
        // one for new accounts.
        const int meRequests = h.count("GET", mePath);
        h.server().enqueue("POST", choicePath, FakeReply::hold());
        h.repository->chooseWelcome(true, 1);
        QTRY_COMPARE(h.server().heldCount("POST", choicePath), 1);
        QVERIFY(h.repository->busy());
        QSignalSpy revoked(h.repository.get(), &DesktopRepository::accessRevoked);

        if (how == QLatin1String("revoke")) {
            h.d().revokeAccess();
        } else if (how == QLatin1String("expiry")) {
            // The clock is set to the expiry itself, not past it, so access has to count as ended
            // at that very instant.
            h.wall.set(h.repository->expiresAt());
            h.d().checkAccessExpiry();
        } else {
            const QString path = QStringLiteral("/me/personal-library");
            // The callback passed below does nothing, so the revocation must come from the
            // handling that api applies to a 403 by itself.
            h.server().enqueue("GET", path, FakeReply::json(403, QJsonObject()));
            h.d().api(path, "GET", QJsonObject(), [](int, QJsonDocument) {});
        }
        QTRY_COMPARE(revoked.count(), 1);
        // The server still holds the POST at this point, so busy is cleared by the loss of access
        // and not by an answer.
        QVERIFY(!h.repository->busy());

        // The choice's reply belonged to the source that ended: the viewer is
        // told it did not go through, and may choose again.
        QTRY_COMPARE(h.repository->error(), failureText);
        QVERIFY(!h.repository->busy());
        QVERIFY(h.repository->welcomeVisible());
        // A choice cut short in this way opens no page and starts no account refresh, even though
        // it was a monthly one.
        QVERIFY(h.pages.pages.isEmpty());
        QCOMPARE(h.count("GET", mePath), meRequests);
    }
};

// The event loop of the QCoreApplication made here is what drives the fake server, the child
// process and the QTRY waits.
QTEST_GUILESS_MAIN(TestWelcome)
#include "tst_welcome.moc"
