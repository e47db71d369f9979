/*
 * Checks what the repository puts into the analytics queue as the user signs in, changes screen,
 * changes consent, opens web pages and logs out. A typical test brings analytics on, signs in
 * against the fake service, calls the repository and then reads the queue through a probe; a tick
 * uploads the queue, and the service keeps each batch it received. Two pieces of repository state
 * run through the tests: the last screen name, which suppresses repeats, and the epoch, which
 * rises at logout and at each change of consent so that late events can be told apart.
 */
#include "analytics/desktopanalytics.h"
#include "config/buildconfig.h"
#include "repository/desktoprepository.h"

#include "support/analyticsprobe.h"
#include "support/repositoryharness.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString configPath = QStringLiteral("/analytics/config");
const QString eventsPath = QStringLiteral("/me/analytics/events");

// The probe wraps the analytics object that the harness owns, so it must not outlive the harness.
// It is cheap to make, and the helpers below build a new one for each look at the queue.
AnalyticsTestProbe analyticsOf(RepositoryHarness &h)
{
    return AnalyticsTestProbe(*h.d().analytics);
}

// Runs what the event loop already holds, such as the zero-delay steps.
void drain()
{
    // The first pass can itself queue another zero-delay step, which the second pass then runs.
    // Tests that expect no event rely on this, as a step still waiting would make the count look
    // right too early.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The result is that of the wait. The drain comes after it because a screen view held back until
// analytics came on is sent from the event loop, and callers look at the queue straight away.
bool analyticsOn(RepositoryHarness &h)
{
    const bool on = waitFor([&] { return h.repository->analyticsAvailable(); });
    drain();
    return on;
}

// An event without parameters gives an empty object, since a missing key converts to one, so
// callers need no check of their own.
QJsonObject paramsOf(const QJsonObject &event)
{
    return event.value(QStringLiteral("params")).toObject();
}

// The screen names of the screen views queued, oldest first.
QStringList queuedScreens(RepositoryHarness &h)
{
    QStringList screens;
    const AnalyticsTestProbe probe = analyticsOf(h);
    for (int i = 0; i < probe.queued(); ++i) {
        if (probe.queuedEvent(i).value(QStringLiteral("name")).toString() == QLatin1String("app_screen_view"))
            screens.append(paramsOf(probe.queuedEvent(i)).value(QStringLiteral("screen_name")).toString());
    }
    return screens;
}

// One tick can start an upload, a revocation or the final batch of a logout, so all three must be
// idle before the result is read. If the tick has nothing to send, the condition holds at once and
// the call still succeeds.
bool tickAndWait(RepositoryHarness &h)
{
    analyticsOf(h).tick();
    return waitFor([&] {
        const AnalyticsTestProbe probe = analyticsOf(h);
        return !probe.uploadInFlight() && !probe.revocationInFlight() && !probe.finalInFlight();
    });
}

// Signed in (a provider scope installed) with analytics on, the account
// attached as restore attaches it, and nothing queued: the events of the
// sign-in's catalogue loads are uploaded first and forgotten by the service.
bool signedInWithAnalytics(RepositoryHarness &h)
{
    // Analytics has to be on before the sign-in, and a failure of either step ends the helper
    // before an account is attached.
    if (!analyticsOn(h) || !h.signIn())
        return false;
    h.d().analytics->attachAccount(h.d().session.accessToken, h.d().session.accountID);
    // The tick is made only when something is queued; a failed wait is reported to the test rather
    // than hidden.
    if (analyticsOf(h).queued() > 0 && !tickAndWait(h))
        return false;
    // Batches and request log are emptied together, so that a test can expect its own first upload
    // at index 0 and count requests from zero.
    h.service.data().analyticsBatches.clear();
    h.server().clearLog();
    return analyticsOf(h).queued() == 0;
}

// Uses the token the service holds at the moment of the call. A test that compares tokens across a
// rotation or a logout must therefore store the result beforehand.
QByteArray bearerOf(RepositoryHarness &h)
{
    return "Bearer " + h.service.data().accessToken.toUtf8();
}

} // namespace

// The repository's side of analytics: screen views, the epoch, consent, and
// the events of sign-in, restore, the web pages, the welcome choice and logout.
class TestAnalyticsHooks : public QObject
{
    Q_OBJECT

private slots:
    // Test mode moves the standard locations to separate test directories, so that files placed
    // there do not mix with the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // As main does it: the configuration request is under way before the
    // restore begins, and the screen restored before it arrives is sent
    // once analytics is on.
    void configurationBeforeRestoreThenOneDeferredScreenView()
    {
        RepositoryHarness h;
        // The held reply keeps analytics off until the test releases it further down, which fixes
        // the order of restore and configuration.
        h.server().enqueue("GET", configPath, FakeReply::hold());
        h.d().sessionStore.save(parseSessionRecord(h.service.sessionObject()));
        bool configAskedFirst = false;
        // The flag is read before restore() is called in the same step, so it shows whether the
        // configuration request was already out by then and not merely at some later time.
        QTimer::singleShot(0, h.repository.get(), [&] {
            configAskedFirst = analyticsOf(h).configInFlight();
            h.repository->restore();
        });
        QVERIFY(waitFor([&] { return !h.repository->bootstrapping(); }));
        // The route's catalogue loads end while analytics is still off, so the
        // deferred screen view is the only event once the configuration arrives.
        QVERIFY(h.settle());
        QVERIFY(configAskedFirst);
        QVERIFY(h.repository->authenticated());
        QCOMPARE(analyticsOf(h).queued(), 0);
        // The name must stay empty while analytics is off. Had the restored screen been remembered
        // here, the later view of "home" would count as a repeat and be suppressed.
        QCOMPARE(h.d().lastScreenName, QString());
        QCOMPARE(analyticsOf(h).accountId(), QStringLiteral("demo-account"));

        QVERIFY(h.server().respondHeld("GET", configPath, FakeReply::json(FakeService::enabledAnalyticsConfig())));
        QVERIFY(analyticsOn(h));
        QCOMPARE(queuedScreens(h), QStringList{QStringLiteral("home")});
        QCOMPARE(h.d().lastScreenName, QStringLiteral("home"));
        // Another turn of the event loop shows that no second copy of the deferred view follows.
        drain();
        QCOMPARE(analyticsOf(h).queued(), 1);
    }

    void refusedConfigurationSendsNoScreenView()
    {
        RepositoryHarness h;
        h.service.data().analyticsConfig = FakeService::refusedAnalyticsConfigs().value(0).second;
        // Both conditions are needed: no request is in flight before the first one starts either,
        // so the count proves that it was made and the flag that its answer was handled.
        QVERIFY(waitFor([&] { return h.count("GET", configPath) == 1 && !analyticsOf(h).configInFlight(); }));
        QVERIFY(h.signIn());
        drain();
        h.d().recordScreenView(QStringLiteral("movies"));
        // Turning consent off and on normally sends a fresh screen view. With a refused
        // configuration even this must leave the queue and the last screen name empty.
        h.repository->setAnalyticsConsent(false);
        h.repository->setAnalyticsConsent(true);
        drain();
        QCOMPARE(analyticsOf(h).queued(), 0);
        QCOMPARE(h.d().lastScreenName, QString());
        QVERIFY(!h.repository->analyticsAvailable());
    }

    void restoreRecordsTheRestoredScreen()
    {
        RepositoryHarness h;
        QVERIFY(analyticsOn(h));
        h.d().sessionStore.save(parseSessionRecord(h.service.sessionObject()));
        h.repository->restore();
        // Nothing waits between restore() and these checks, so with analytics already on, the
        // screen view and the account must be in place when restore() returns.
        QCOMPARE(queuedScreens(h), QStringList{QStringLiteral("home")});
        QCOMPARE(analyticsOf(h).accountId(), QStringLiteral("demo-account"));
    }

    void signedOutScreensAreNotSent()
    {
        RepositoryHarness h;
        QVERIFY(analyticsOn(h));
        // No session was saved, so restore() ends signed out. The screen name given next is
        // neither queued nor remembered.
        h.repository->restore();
        QVERIFY(!h.repository->authenticated());
        h.d().recordScreenView(QStringLiteral("login"));
        QCOMPARE(analyticsOf(h).queued(), 0);
        QCOMPARE(h.d().lastScreenName, QString());
    }

    void oneScreenViewPerScreen()
    {
        RepositoryHarness h;
        QVERIFY(signedInWithAnalytics(h));
        // Only a repeat of the directly preceding screen is dropped. Of movies, movies, player,
        // movies the second is left out, and the last counts again because player came between.
        h.d().recordScreenView(QStringLiteral("movies"));
        h.d().recordScreenView(QStringLiteral("movies"));
        h.d().recordScreenView(QStringLiteral("player"));
        h.d().recordScreenView(QStringLiteral("movies"));
        QCOMPARE(queuedScreens(h),
                 (QStringList{QStringLiteral("movies"), QStringLiteral("player"), QStringLiteral("movies")}));
        // A name outside the schema is remembered but not sent.
        h.d().recordScreenView(QStringLiteral("nowhere"));
        QCOMPARE(analyticsOf(h).queued(), 3);
        QCOMPARE(h.d().lastScreenName, QStringLiteral("nowhere"));
    }

    void deferredScreenViewShowsThePlayerWhileItPlays()
    {
        RepositoryHarness h;
        h.server().enqueue("GET", configPath, FakeReply::hold());
        // The request must have reached the server before the test goes on, because respondHeld
        // can only answer a request that is being held.
        QVERIFY(waitFor([&] { return h.server().heldCount() == 1; }));
        QVERIFY(h.signIn());
        // Set after the sign-in but before the configuration arrives. The deferred view thus has
        // to choose its screen when analytics comes on, not when the sign-in ended.
        h.d().playerActive = true;
        QVERIFY(h.server().respondHeld("GET", configPath, FakeReply::json(FakeService::enabledAnalyticsConfig())));
        QVERIFY(analyticsOn(h));
        QCOMPARE(queuedScreens(h), QStringList{QStringLiteral("player")});
    }

    void eventsOfAnOlderEpochAreDropped()
    {
        RepositoryHarness h;
        QVERIFY(signedInWithAnalytics(h));
        const quint64 before = h.repository->analyticsEpoch();
        h.repository->logout();
        QCOMPARE(h.repository->analyticsEpoch(), before + 1);
        // Sends off what the logout queued, so that the counts below start at zero.
        QVERIFY(tickAndWait(h));

        // With an epoch of 5 before the logout, the current one is now 6: an event marked 5 is
        // dropped, one marked 6 is queued, and one marked 0 is queued without regard to the
        // current epoch.
        h.repository->forwardAnalyticsEvent(QStringLiteral("trial_select"), {}, before);
        QCOMPARE(analyticsOf(h).queued(), 0);
        h.repository->forwardAnalyticsEvent(QStringLiteral("trial_select"), {}, 0);
        QCOMPARE(analyticsOf(h).queued(), 1);
        h.repository->forwardAnalyticsEvent(QStringLiteral("search"), {}, before + 1);
        QCOMPARE(analyticsOf(h).queuedNames(), (QStringList{QStringLiteral("trial_select"), QStringLiteral("search")}));
    }

    void consentThatDoesNotChangeChangesNothing()
    {
        RepositoryHarness h;
        QVERIFY(signedInWithAnalytics(h));
        const quint64 epoch = h.repository->analyticsEpoch();
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);
        // Consent is already accepted at this point, so the call must return without raising the
        // epoch, emitting stateChanged or queuing a screen view.
        h.repository->setAnalyticsConsent(true);
        drain();
        QCOMPARE(h.repository->analyticsEpoch(), epoch);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(analyticsOf(h).queued(), 0);
    }

    void rejectingThenAcceptingSendsAFreshScreenView()
    {
        RepositoryHarness h;
        QVERIFY(signedInWithAnalytics(h));
        h.d().recordScreenView(QStringLiteral("home"));
        const quint64 epoch = h.repository->analyticsEpoch();
        // Kept from before the rejection, since the same id must turn up in the revoked list and
        // must differ from the one in use after accepting again.
        const QString clientId = h.d().analytics->clientId();

        // Rejecting discards the queued view of "home" and clears the last screen name. Without
        // the clearing, accepting again on the same screen would look like a repeat and send
        // nothing.
        h.repository->setAnalyticsConsent(false);
        QCOMPARE(h.repository->analyticsChoice(), QStringLiteral("rejected"));
        QCOMPARE(h.repository->analyticsEpoch(), epoch + 1);
        QCOMPARE(h.d().lastScreenName, QString());
        QCOMPARE(analyticsOf(h).queued(), 0);
        QCOMPARE(analyticsOf(h).revoked(), QStringList{clientId});

        h.repository->setAnalyticsConsent(true);
        QCOMPARE(h.repository->analyticsChoice(), QStringLiteral("accepted"));
        // Both changes raise the epoch by one, so an event begun before the rejection stays out of
        // date even though consent is accepted again.
        QCOMPARE(h.repository->analyticsEpoch(), epoch + 2);
        QCOMPARE(queuedScreens(h), QStringList{QStringLiteral("home")});
        drain();
        QCOMPARE(analyticsOf(h).queued(), 1);
        QVERIFY(h.d().analytics->clientId() != clientId);
        QVERIFY(!h.repository->analyticsPromptVisible());
    }

    void acceptingWhilePlayingSendsThePlayer()
    {
        RepositoryHarness h;
        QVERIFY(signedInWithAnalytics(h));
        h.repository->setAnalyticsConsent(false);
        // While the player is active it takes precedence over the route, so the fresh view names
        // the player and not "home".
        h.d().playerActive = true;
        h.repository->setAnalyticsConsent(true);
        QCOMPARE(queuedScreens(h), QStringList{QStringLiteral("player")});
    }

    void promptIsNeverVisible()
    {
        RepositoryHarness h;
        QVERIFY(!h.repository->analyticsPromptVisible());
        QVERIFY(analyticsOn(h));
        QVERIFY(!h.repository->analyticsPromptVisible());
        // The choice reads as accepted although the test has not called setAnalyticsConsent, which
        // is why no prompt is needed before or after the configuration arrives.
        QCOMPARE(h.repository->analyticsChoice(), QStringLiteral("accepted"));
    }

    void packagesPageRecordsItsOpening_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("packages") << QStringLiteral("packages") << true << true;
        // The event stands for a page that did open, so a failing openUrl must leave the queue
        // empty.
        QTest::newRow("packages that cannot open") << QStringLiteral("packages") << false << false;
        QTest::newRow("support") << QStringLiteral("support") << true << false;
        // The destination is compared with regard to case: with a capital P it is another name and
        // records nothing.
        QTest::newRow("unknown") << QStringLiteral("Packages") << true << false;
    }

    void packagesPageRecordsItsOpening()
    {
        QFETCH(QString, destination);
        QFETCH(bool, opens);
        QFETCH(bool, recorded);
        RepositoryHarness h;
        QVERIFY(signedInWithAnalytics(h));
        // Replacing openUrl keeps the test from starting a browser and lets the row decide whether
        // opening succeeds.
        h.d().openUrl = [opens](const QUrl &) { return opens; };
        h.repository->openWebsite(destination);
        QCOMPARE(analyticsOf(h).queuedNames(), recorded ? QStringList{QStringLiteral("package_open")} : QStringList());
        if (recorded) {
            // The whole object is compared, so an extra parameter such as package_users would fail
            // here. The version is written out, and the test has to follow when the reported
            // app_version changes.
            QCOMPARE(paramsOf(analyticsOf(h).queuedEvent(0)),
                     (QJsonObject{{QStringLiteral("client_platform"), QStringLiteral("windows")},
                                  {QStringLiteral("app_version"), QStringLiteral("1.0.6")}}));
        }
    }

    void welcomeChoiceEvents_data()
    {
        QTest::addColumn<bool>("monthly");
        QTest::addColumn<int>("users");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("events"); // each event as its name and own parameters
        QTest::newRow("trial") << false << 1 << true << QStringList{QStringLiteral("trial_select")};
        QTest::newRow("monthly for two")
            << true << 2 << true
            << QStringList{QStringLiteral("welcome_offer_select offer_id=welcome-monthly-50-v1 package_users=2"),
                           QStringLiteral("package_open package_users=2")};
        // The choice of the offer is recorded even if the page cannot be opened; only package_open
        // depends on that.
        QTest::newRow("monthly, page cannot open")
            << true << 1 << false
            << QStringList{QStringLiteral("welcome_offer_select offer_id=welcome-monthly-50-v1 package_users=1")};
    }

    void welcomeChoiceEvents()
    {
        QFETCH(bool, monthly);
        QFETCH(int, users);
        QFETCH(bool, opens);
        QFETCH(QStringList, events);
        RepositoryHarness h;
        // The offer is placed in the service before the sign-in, because the welcome choice must
        // already be visible when the helper returns.
        h.service.data().welcomeOffer = FakeService::eligibleWelcomeOffer();
        QVERIFY(signedInWithAnalytics(h));
        QVERIFY(h.repository->welcomeVisible());
        h.d().openUrl = [opens](const QUrl &) { return opens; };
        // A choice ends with one more read of /me. Counting from the present number lets the wait
        // below recognise that read among those the sign-in made.
        const int meReads = h.count("GET", QStringLiteral("/me"));
        h.repository->chooseWelcome(monthly, users);
        QVERIFY(waitFor([&] { return h.count("GET", QStringLiteral("/me")) == meReads + 1 && !h.repository->busy(); }));

        QStringList recorded;
        const AnalyticsTestProbe probe = analyticsOf(h);
        for (int i = 0; i < probe.queued(); ++i) {
            QString line = probe.queuedEvent(i).value(QStringLiteral("name")).toString();
            QJsonObject params = paramsOf(probe.queuedEvent(i));
            params.remove(QStringLiteral("client_platform"));
            params.remove(QStringLiteral("app_version"));
            // QJsonObject iterates in key order, so the text is stable: offer_id comes before
            // package_users whatever order they were inserted in. The two parameters shared by the
            // events were removed above to keep the rows short.
            for (auto it = params.begin(); it != params.end(); ++it)
                line += u' ' + it.key() + u'=' + it.value().toVariant().toString();
            recorded.append(line);
        }
        QCOMPARE(recorded, events);
    }

    void welcomeChoiceOfAnOlderEpochRecordsNothing()
    {
        RepositoryHarness h;
        h.service.data().welcomeOffer = FakeService::eligibleWelcomeOffer();
        QVERIFY(signedInWithAnalytics(h));
        // Holding the answer lets the consent change twice while the choice is under way. The
        // choice began in one epoch and its answer arrives two epochs later, so its trial_select
        // must be dropped.
        h.server().enqueue("POST", QStringLiteral("/me/welcome-offer/choice"), FakeReply::hold());
        h.repository->chooseWelcome(false);
        QVERIFY(waitFor([&] { return h.server().heldCount() == 1; }));
        h.repository->setAnalyticsConsent(false);
        h.repository->setAnalyticsConsent(true);
        const int queued = analyticsOf(h).queued(); // the fresh screen view
        QJsonObject redeemed = FakeService::eligibleWelcomeOffer();
        redeemed.insert(QStringLiteral("state"), QStringLiteral("redeemed"));
        redeemed.insert(QStringLiteral("eligible"), false);
        redeemed.insert(QStringLiteral("offers"), QJsonArray());
        QVERIFY(h.server().respondHeld("POST", QStringLiteral("/me/welcome-offer/choice"), FakeReply::json(redeemed)));
        // The welcome choice disappearing proves that the answer was processed. Without this wait
        // the unchanged queue would prove nothing.
        QVERIFY(waitFor([&] { return !h.repository->welcomeVisible() && !h.repository->busy(); }));
        QCOMPARE(analyticsOf(h).queued(), queued);
        QVERIFY(!analyticsOf(h).queuedNames().contains(QStringLiteral("trial_select")));
    }

    // The playback attempt is reported first, so the tracker's last event
    // still carries the current epoch and goes in the last batch, with the
    // token of the account that signs out.
    void logoutSendsTheLastBatchWithTheTrackersLastEvent()
    {
        RepositoryHarness h;
        QVERIFY(signedInWithAnalytics(h));
        h.d().recordScreenView(QStringLiteral("movies"));
        // An attempt number other than 0 makes the logout report the playback as ended; the epoch
        // stored beside it is the one the signal carries.
        h.d().playbackAttempt = 3;
        h.d().playbackAttemptEpoch = h.repository->analyticsEpoch();
        // The lambda plays the tracker's part. It runs inside the emission, so its event is queued
        // while the logout is still going on and lands before the logout event itself.
        connect(h.repository.get(), &DesktopRepository::analyticsPlaybackFailed, this,
                [&](qulonglong, qulonglong epoch, const QString &reason) {
                    h.repository->forwardAnalyticsEvent(
                        QStringLiteral("playback_end"),
                        {{QStringLiteral("content_type"), QStringLiteral("movie")},
                         {QStringLiteral("reason"), reason},
                         {QStringLiteral("status"), QStringLiteral("closed")}},
                        epoch);
                });
        // Token and client id are stored first because the logout removes both from analytics, as
        // the checks below confirm. The batch must still go out with these earlier values.
        const QByteArray bearer = bearerOf(h);
        const QString clientId = h.d().analytics->clientId();

        h.repository->logout();
        QCOMPARE(analyticsOf(h).accessToken(), QString());
        QCOMPARE(h.d().analytics->clientId(), QString());
        QCOMPARE(h.d().lastScreenName, QString());
        QVERIFY(tickAndWait(h));
        QCOMPARE(h.service.data().analyticsBatches.size(), 1);
        const auto &last = h.service.data().analyticsBatches.first();
        QCOMPARE(last.authorization, bearer);
        QCOMPARE(last.clientId, clientId);
        QCOMPARE(last.names, (QStringList{QStringLiteral("app_screen_view"), QStringLiteral("playback_end"),
                                          QStringLiteral("logout")}));
        QCOMPARE(last.status, 202);

        // Without a valid session the second logout sends nothing.
        h.repository->logout();
        QVERIFY(tickAndWait(h));
        // The count is still 1, the batch of the first logout.
        QCOMPARE(h.count("POST", eventsPath), 1);
    }

    void screensAreSentAgainAfterSigningInAgain()
    {
        RepositoryHarness h;
        QVERIFY(signedInWithAnalytics(h));
        h.d().recordScreenView(QStringLiteral("home"));
        // Logging out forgets the last screen name, so "home" is sent again after the next sign-in
        // instead of being taken for a repeat.
        h.repository->logout();
        QVERIFY(tickAndWait(h));
        QVERIFY(h.signIn());
        h.d().recordScreenView(QStringLiteral("home"));
        QCOMPARE(queuedScreens(h), QStringList{QStringLiteral("home")});
    }

    void tokenRotationKeepsTheQueueAndSendsTheNewBearer()
    {
        RepositoryHarness h;
        QVERIFY(signedInWithAnalytics(h));
        h.d().recordScreenView(QStringLiteral("movies"));
        const QString clientId = h.d().analytics->clientId();
        const qint64 session = h.d().analytics->sessionId();
        const QByteArray oldBearer = bearerOf(h);

        // Empty means the callback has not run yet, which keeps an unfinished rotation apart from
        // one that reported false.
        std::optional<bool> renewed;
        h.d().rotate([&](bool ok) { renewed = ok; });
        QVERIFY(waitFor([&] { return renewed.has_value(); }));
        QVERIFY(*renewed);
        QCOMPARE(h.service.data().rotations, 1);
        // Analytics must take over the new token at once, while client id, session id and queue
        // stay as they were: a rotation renews the credentials of the same sign-in.
        QCOMPARE(analyticsOf(h).accessToken(), h.service.data().accessToken);
        QCOMPARE(h.d().analytics->clientId(), clientId);
        QCOMPARE(h.d().analytics->sessionId(), session);
        QCOMPARE(queuedScreens(h), QStringList{QStringLiteral("movies")});

        QVERIFY(tickAndWait(h));
        const auto &sent = h.service.data().analyticsBatches.value(0);
        QCOMPARE(sent.authorization, bearerOf(h));
        // Makes sure the service really issued another token, as the comparison above would also
        // pass with an unchanged one.
        QVERIFY(sent.authorization != oldBearer);
        QCOMPARE(sent.status, 202);
        QCOMPARE(sent.clientId, clientId);
        QCOMPARE(analyticsOf(h).queued(), 0);
    }

    void deviceSignInAttachesTheAccountAndRecordsTheScreen()
    {
        RepositoryHarness h;
        QVERIFY(analyticsOn(h));
        h.repository->startDeviceLogin();
        QVERIFY(waitFor([&] { return h.repository->pairingStatus() == QLatin1String("pending"); }));
        // The timer is fired by hand, so the test does not sit through the real polling interval.
        // Each round waits for the timer or the token, polls once and waits for the reply to end;
        // ten rounds bound the loop if no token comes.
        for (int polls = 0; polls < 10 && !h.d().pairingTokenReceived; ++polls) {
            QVERIFY(waitFor([&] { return h.d().pairingPollTimer.isActive() || h.d().pairingTokenReceived; }));
            if (h.d().pairingTokenReceived)
                break;
            QVERIFY(fireTimer(h.d().pairingPollTimer, [&] { h.d().pollDeviceToken(); }));
            QVERIFY(waitFor([&] { return !h.d().pendingPairingReply; }));
        }
        QVERIFY(waitFor([&] { return h.repository->pairingStatus() == QLatin1String("complete"); }));
        // This test does not call attachAccount itself, so account and token here were attached by
        // the device sign-in.
        QCOMPARE(analyticsOf(h).accountId(), QStringLiteral("demo-account"));
        QCOMPARE(analyticsOf(h).accessToken(), h.service.data().accessToken);
        QCOMPARE(queuedScreens(h), QStringList{QStringLiteral("home")});
        QVERIFY(tickAndWait(h));
        QCOMPARE(h.service.data().analyticsBatches.value(0).names, QStringList{QStringLiteral("app_screen_view")});
        QCOMPARE(h.service.data().analyticsBatches.value(0).status, 202);
    }
};

// Runs the tests under a QCoreApplication, which gives timers and network replies an event loop
// without needing a display.
QTEST_GUILESS_MAIN(TestAnalyticsHooks)
#include "tst_analyticshooks.moc"
