/*
 * Drives a repository against a harness's own service and checks which analytics events its
 * actions leave in the queue. A test opens a route, which signs in and uploads whatever that
 * queued, so its own events start from an empty queue. It then acts on the repository, waits for
 * the load, page or search to settle, and compares the queue as plain text lines. Events stay
 * queued for the rest of a test, so later checks look at an index or a growing count.
 */
#include "analytics/analyticsschema.h"
#include "repository/desktoprepository.h"

#include "cataloguefixtures.h"
#include "support/analyticsprobe.h"

#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString movie = QStringLiteral("movie");

AnalyticsTestProbe analyticsOf(RepositoryHarness &h)
{
    // Built anew from h.d() on each call, so no probe is kept across h.restart().
    return AnalyticsTestProbe(*h.d().analytics);
}

// Each queued event as its name and own parameters, "name key=value ...".
QStringList queuedEvents(RepositoryHarness &h)
{
    QStringList lines;
    const AnalyticsTestProbe probe = analyticsOf(h);
    for (int i = 0; i < probe.queued(); ++i) {
        const QJsonObject event = probe.queuedEvent(i);
        QString line = event.value(QStringLiteral("name")).toString();
        // A copy, so dropping parameters below leaves the queued event as it was.
        QJsonObject params = event.value(QStringLiteral("params")).toObject();
        // Both are dropped so that the expected lines hold only what the event itself adds.
        params.remove(QStringLiteral("client_platform"));
        params.remove(QStringLiteral("app_version"));
        // QJsonObject iterates in key order, so expected lines must list parameters
        // alphabetically: query_length before result_count, whatever order they were added in.
        for (auto it = params.begin(); it != params.end(); ++it)
            line += QLatin1Char(' ') + it.key() + QLatin1Char('=') + it.value().toVariant().toString();
        lines.append(line);
    }
    return lines;
}

// Analytics on, signed in on a route with its loads in, the account
// attached, and the queue emptied by an upload.
bool openRouteWithAnalytics(RepositoryHarness &h, const QString &route)
{
    if (!waitFor([&] { return h.repository->analyticsAvailable(); }))
        return false;
    if (!openRoute(h, route))
        return false;
    // The token and account ID come from the session, so this has to follow the sign-in done by
    // openRoute.
    h.d().analytics->attachAccount(h.d().session.accessToken, h.d().session.accountID);
    analyticsOf(h).tick();
    // Waits for both conditions, so that no upload from the setup is still running when the test
    // queues its first event.
    return waitFor([&] { return analyticsOf(h).queued() == 0 && !analyticsOf(h).uploadInFlight(); });
}

} // namespace

// Each test builds its own harness, so neither queue nor cache carries over from one test to the
// next.
class TestCatalogueEvents : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths at separate directories, keeping the user's real data and
    // settings out of the run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void everyInstallRecordsTheCataloguePage()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRouteWithAnalytics(h, QStringLiteral("account")));
        QCOMPARE(ensureAndWait(h, movie), std::optional<bool>(true));
        QCOMPARE(queuedEvents(h), texts({"catalog_page_loaded content_type=movie result_count=6"}));
        QCOMPARE(ensureAndWait(h, QStringLiteral("live")), std::optional<bool>(true));
        // value(1) is the second event, after the movie one, and gives an empty string if it is
        // absent, so the comparison fails instead of asserting. The live count is read from the
        // loaded rows rather than fixed here.
        QCOMPARE(queuedEvents(h).value(1),
                 QStringLiteral("catalog_page_loaded content_type=live result_count=%1")
                     .arg(h.d().catalogRows.value(QStringLiteral("live")).size()));
        // From the cache too.
        h.restart();
        // Cleared after the restart so that the check for zero provider calls covers only the
        // second run.
        h.server().clearLog();
        QVERIFY(openRouteWithAnalytics(h, QStringLiteral("account")));
        QCOMPARE(ensureAndWait(h, movie), std::optional<bool>(true));
        QCOMPARE(h.service.providerCalls(), 0);
        QCOMPARE(queuedEvents(h), texts({"catalog_page_loaded content_type=movie result_count=6"}));
    }

    void aLoadBegunBeforeAConsentChangeRecordsNothing()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRouteWithAnalytics(h, QStringLiteral("account")));
        // Holding the provider's answer keeps the load unfinished while consent changes.
        h.service.data().heldProviderActions = {QStringLiteral("get_vod_streams")};
        QList<bool> answers;
        h.d().ensureCatalog(movie, false, [&](bool ok) { answers.append(ok); });
        QVERIFY(waitFor([&] { return h.service.heldProviderRequests(QStringLiteral("get_vod_streams")) == 1; }));
        // Off and on again: analytics ends up enabled, so a missing event can only come from the
        // load's older epoch.
        h.repository->setAnalyticsConsent(false);
        h.repository->setAnalyticsConsent(true);
        const QStringList before = queuedEvents(h); // the fresh screen view
        // A caller that joins the load now leaves it in its first epoch.
        h.d().ensureCatalog(movie, false, [&](bool ok) { answers.append(ok); });
        // The hold is lifted before the release, so the reload further down is not held as well.
        h.service.data().heldProviderActions.clear();
        QVERIFY(h.service.releaseProviderAction(QStringLiteral("get_vod_streams")));
        QVERIFY(waitFor([&] { return answers.size() == 2; }));
        QCOMPARE(answers, (QList<bool>{true, true}));
        // One request for two answers shows that the second caller joined the running load.
        QCOMPARE(h.service.providerCalls(QStringLiteral("get_vod_streams")), 1);
        QCOMPARE(queuedEvents(h), before);

        // The next load belongs to the new epoch.
        QCOMPARE(ensureAndWait(h, movie, true), std::optional<bool>(true));
        QCOMPARE(queuedEvents(h).mid(before.size()), texts({"catalog_page_loaded content_type=movie result_count=6"}));
    }

    void categoriesAreRecordedByTheirAnalyticsId()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRouteWithAnalytics(h, QStringLiteral("movies")));
        h.repository->setCategory(QStringLiteral("1"));
        QCOMPARE(queuedEvents(h), QStringList{QStringLiteral("category_select category_id=%1 category_name=Aksiyon (Yabancı)")
                                                  .arg(analyticsCategoryId(QStringLiteral("1")))});
        // A kind, "all", and a category no facet names.
        h.repository->setCategory(QStringLiteral("@kind/movie"));
        // Neither this nor the kind above adds to the one event already queued.
        h.repository->setCategory(QStringLiteral("all"));
        QCOMPARE(analyticsOf(h).queued(), 1);
        // The event is still recorded, but without a category_name parameter.
        h.repository->setCategory(QStringLiteral("77"));
        QCOMPARE(queuedEvents(h).value(1),
                 QStringLiteral("category_select category_id=%1").arg(analyticsCategoryId(QStringLiteral("77"))));
        // A country records nothing.
        h.repository->setCountry(QStringLiteral("tr"));
        QCOMPARE(analyticsOf(h).queued(), 2);
    }

    void typingGivesOneSearchEventWithTheFinalLength()
    {
        RepositoryHarness h;
        serveCatalogue(h.service, 12);
        QVERIFY(openRouteWithAnalytics(h, QStringLiteral("movies")));
        // Taken before typing, so the check below shows that three changes of the query cost one
        // page task.
        const quint64 tasks = h.d().pageTasksStarted;
        for (const QString &typed : {QStringLiteral("f"), QStringLiteral("fi"), QStringLiteral("fil")})
            h.repository->setQuery(typed);
        QVERIFY(fireDebounce(h));
        QVERIFY(settlePage(h));
        QCOMPARE(h.d().pageTasksStarted, tasks + 1);
        QCOMPARE(queuedEvents(h), texts({"search query_length=3 result_count=12"}));
        // A rebuild of the same query owes nothing more.
        h.repository->setCategory(QStringLiteral("@kind/movie"));
        QVERIFY(settlePage(h));
        QCOMPARE(analyticsOf(h).queued(), 1);
    }

    void aPageWhileTheUserStillTypesOwesTheEventToTheLastQuery()
    {
        RepositoryHarness h;
        serveCatalogue(h.service, 12);
        QVERIFY(openRouteWithAnalytics(h, QStringLiteral("movies")));
        // Keeps the debounce from firing by itself, so the category change is certain to build its
        // page first.
        holdDebounce(h);
        h.repository->setQuery(QStringLiteral("film"));
        // A category change rebuilds at once, while the debounce still runs.
        h.repository->setCategory(QStringLiteral("@kind/movie"));
        QVERIFY(settlePage(h));
        // The page is built, but the event stays owed until the debounce has run.
        QCOMPARE(analyticsOf(h).queued(), 0);
        QVERIFY(fireDebounce(h));
        QVERIFY(settlePage(h));
        QCOMPARE(queuedEvents(h), texts({"search query_length=4 result_count=12"}));
    }

    void blankQueriesAndClearedEventsRecordNothing()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRouteWithAnalytics(h, QStringLiteral("movies")));
        h.repository->setQuery(QStringLiteral("   "));
        QVERIFY(fireDebounce(h));
        QVERIFY(settlePage(h));
        QCOMPARE(analyticsOf(h).queued(), 0);

        // A consent change drops the event owed, like a navigation.
        h.repository->setQuery(QStringLiteral("film"));
        h.repository->setAnalyticsConsent(false);
        h.repository->setAnalyticsConsent(true);
        // Counted after the consent change, which can queue a screen view of its own.
        const int queued = analyticsOf(h).queued();
        QVERIFY(fireDebounce(h));
        QVERIFY(settlePage(h));
        QCOMPARE(analyticsOf(h).queued(), queued);
        QVERIFY(!analyticsOf(h).queuedNames().contains(QStringLiteral("search")));
    }

    void quickSearchesRecordTheirQueryLength()
    {
        RepositoryHarness h;
        serveCatalogue(h.service, 12);
        QVERIFY(openRouteWithAnalytics(h, QStringLiteral("movies")));
        QSignalSpy resolved(h.repository.get(), &DesktopRepository::searchResolved);
        h.repository->quickSearch(QStringLiteral(" film 1"));
        QVERIFY(waitFor([&] { return resolved.count() == 1; }));
        // The length is that of the text as given: " film 1" counts 7 with its leading space,
        // where the trimmed text would give 6.
        QCOMPARE(queuedEvents(h), texts({"search query_length=7 result_count=4"}));
        h.repository->quickSearch(QStringLiteral("  "));
        // A blank search still resolves, but the queue stays at one event.
        QVERIFY(waitFor([&] { return resolved.count() == 2; }));
        QCOMPARE(analyticsOf(h).queued(), 1);

        // A search begun before a consent change resolves without its event.
        {
            // Holds the worker pool so that the search cannot finish before consent has changed;
            // the block ends with this scope, ahead of the wait.
            WorkerPoolBlock block;
            h.repository->quickSearch(QStringLiteral("film"));
            h.repository->setAnalyticsConsent(false);
            h.repository->setAnalyticsConsent(true);
        }
        QVERIFY(waitFor([&] { return resolved.count() == 3; }));
        QVERIFY(!analyticsOf(h).queuedNames().mid(1).contains(QStringLiteral("search")));
    }

    void navigationRecordsTheScreen()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRouteWithAnalytics(h, QStringLiteral("movies")));
        h.repository->navigate(QStringLiteral("series"));
        h.repository->navigate(QStringLiteral("series"));
        h.repository->navigate(QStringLiteral("settings")); // not a route
        h.repository->navigate(QStringLiteral("live"));
        // Four calls give two events: the repeated route and the unknown name add none.
        QCOMPARE(queuedEvents(h), texts({"app_screen_view screen_name=series", "app_screen_view screen_name=live"}));
    }
};

// No GUI application is created, so the tests need no display, while timers and network replies
// still have an event loop.
QTEST_GUILESS_MAIN(TestCatalogueEvents)
#include "tst_catalogueevents.moc"
