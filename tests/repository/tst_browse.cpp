/*
 * Drives a DesktopRepository through navigation, search, filters and paging, and checks the state
 * it publishes. A change shows in two steps: the setter or navigate() alters its own fields at
 * once, and a page task delivers the rows later, so tests settle the page or drain the workers
 * before reading rows. Typed text takes one step more, waiting in rebuildTimer until fireDebounce
 * or the timer itself starts the task. Two counters tell what happened in between:
 * pageTasksStarted counts work begun, browseRevision counts changes of the shown page. Tests that
 * need loaded rows call serveCatalogue before openRoute, since opening a route fetches from the
 * service.
 */
#include "repository/desktoprepository.h"

#include "cataloguefixtures.h"
#include "store/progress.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTest>

#include <climits>

namespace {

const QString movie = QStringLiteral("movie");

// Keeps the order of the shelves, so a comparison also checks their positions. A shelf without an
// id yields an empty string instead of being skipped, which makes the comparison fail visibly.
QStringList shelfIds(const QVariantList &shelves)
{
    QStringList ids;
    for (const QVariant &shelf : shelves)
        ids.append(shelf.toMap().value(QStringLiteral("id")).toString());
    return ids;
}

QStringList facetIds(const QVariantList &facets)
{
    return rowIds(facets);
}

} // namespace

// Qt Test runs the private slots in order and feeds each slot from the one of the same name ending
// in _data. Each test builds its own RepositoryHarness, so no repository state passes from one
// test or data row to the next.
class TestBrowse : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test and moves the QStandardPaths locations to test directories,
    // away from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void routesHaveTheirTitlesAndUnknownRoutesAreIgnored_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title");
        QTest::newRow("home") << "home" << "Ana Sayfa";
        QTest::newRow("movies") << "movies" << "Filmler";
        QTest::newRow("series") << "series" << "Diziler";
        QTest::newRow("live") << "live" << "Canlı TV";
        QTest::newRow("favorites") << "favorites" << "Favoriler";
        QTest::newRow("account") << "account" << "Hesabım";
        QTest::newRow("search") << "search" << "Ara";
    }

    void routesHaveTheirTitlesAndUnknownRoutesAreIgnored()
    {
        QFETCH(QString, route);
        QFETCH(QString, title);
        RepositoryHarness h;
        // No catalogue is served and no page is settled: the route and its title must be in place
        // as soon as navigate() returns.
        h.repository->navigate(route);
        QCOMPARE(h.repository->route(), route);
        QCOMPARE(h.repository->sectionTitle(), title);

        // Taken after the valid navigation, so the checks below see only what the unknown routes
        // cause.
        const quint64 tasks = h.d().pageTasksStarted;
        const int revision = h.repository->browseRevision();
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);
        // "Home" shows that route names are case-sensitive, and the null string that an empty name
        // is no route either.
        for (const QString &unknown : {QStringLiteral("settings"), QStringLiteral("Home"), QString()})
            h.repository->navigate(unknown);
        QCOMPARE(h.repository->route(), route);
        QCOMPARE(h.d().pageTasksStarted, tasks);
        QCOMPARE(h.repository->browseRevision(), revision);
        QCOMPARE(changed.count(), 0);
    }

    void eachRouteShowsItsRows_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("home") << "home" << texts({"movie", "series", "live"});
        QTest::newRow("search") << "search" << texts({"movie", "series", "live"});
        QTest::newRow("movies") << "movies" << texts({"movie"});
        QTest::newRow("series") << "series" << texts({"series"});
        QTest::newRow("live") << "live" << texts({"live"});
        // With no kinds, the account page expects no rows and no provider calls.
        QTest::newRow("account") << "account" << QStringList();
    }

    void eachRouteShowsItsRows()
    {
        QFETCH(QString, route);
        QFETCH(QStringList, kinds);
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRoute(h, route));
        // The expected count is summed from the rows actually loaded. A missing kind would add 0
        // unnoticed here, so the number of loaded kinds is compared as well.
        int rows = 0;
        for (const QString &kind : kinds)
            rows += int(h.d().catalogRows.value(kind).size());
        QCOMPARE(h.d().catalogRows.size(), kinds.size());
        QCOMPARE(h.repository->rowCount(), rows);
        // Each kind costs two provider calls: 6 for home, 2 for movies, 0 for account.
        QCOMPARE(h.service.providerCalls(), 2 * int(kinds.size()));
    }

    void navigatingAgainReloadsAndClearsTheFilters()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        // Dirties what navigation has to clear: setCategory starts a page task at once, setQuery
        // arms the timer, and the detail and error are written straight into the private state. An
        // entry with an empty map is enough to make seriesDetail non-empty.
        h.repository->setCategory(QStringLiteral("1"));
        h.repository->setQuery(QStringLiteral("Film"));
        h.d().seriesDetail.insert(QStringLiteral("series"), QVariantMap());
        h.d().errorText = QStringLiteral("eski");
        const quint64 tasks = h.d().pageTasksStarted;
        // Read while the page for category 1 is still outstanding. That page must be dropped, or
        // it would add a step to the revision checked at the end.
        const int revision = h.repository->browseRevision();

        h.repository->navigate(QStringLiteral("movies"));
        QCOMPARE(h.repository->query(), QString());
        QCOMPARE(h.repository->category(), QString());
        QCOMPARE(h.repository->country(), QString());
        QVERIFY(h.repository->seriesDetail().isEmpty());
        QCOMPARE(h.repository->error(), QString());
        QVERIFY(h.repository->items().isEmpty()); // emptied until the page arrives
        // A timer left running from setQuery would start a second page task after this one.
        QVERIFY(!h.d().rebuildTimer.isActive());
        QCOMPARE(h.d().pageTasksStarted, tasks + 1);
        QVERIFY(settlePage(h));
        QCOMPARE(h.repository->items().size(), 6);
        QCOMPARE(h.repository->browseRevision(), revision + 2); // the reset, then the page
    }

    void typingIsDebouncedIntoOnePageTask()
    {
        RepositoryHarness h;
        serveCatalogue(h.service, 12);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        const quint64 tasks = h.d().pageTasksStarted;
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);
        for (const QString &typed : {QStringLiteral("f"), QStringLiteral("fi"), QStringLiteral("film 1")}) {
            h.repository->setQuery(typed);
            QVERIFY(h.d().rebuildTimer.isActive());
            QCOMPARE(h.d().rebuildTimer.interval(), 90);
        }
        // Each keystroke is announced at once, while the page work for all three waits for the
        // timer.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(h.d().pageTasksStarted, tasks);
        QVERIFY(fireDebounce(h));
        QCOMPARE(h.d().pageTasksStarted, tasks + 1);
        QVERIFY(settlePage(h));
        // The match ignores case and takes part of a title: "film 1" finds 1, 10, 11 and 12 of the
        // twelve films, but not "Film 2".
        QCOMPARE(rowTitles(h.repository->items()), texts({"Film 1", "Film 10", "Film 11", "Film 12"}));
        QCOMPARE(h.repository->matchCount(), 4);
        QCOMPARE(h.repository->query(), QStringLiteral("film 1"));
        QVERIFY(h.d().shelves.isEmpty()); // a query skips the composition
    }

    // The same with the timer itself: it fires once, 90 ms after the last
    // change, and starts one page task.
    void theDebounceTimerFiresOnceAndRebuildsOnce()
    {
        RepositoryHarness h;
        serveCatalogue(h.service, 12);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        const quint64 tasks = h.d().pageTasksStarted;
        QSignalSpy fired(&h.d().rebuildTimer, &QTimer::timeout);
        QElapsedTimer sinceLastChange;
        for (const QString &typed : {QStringLiteral("f"), QStringLiteral("fi"), QStringLiteral("film 1")}) {
            h.repository->setQuery(typed);
            // Restarted after each change, so the time measured is that since the last one. The
            // clock starts just after the timer does and so reads slightly short.
            sinceLastChange.start();
        }
        // The 5000 ms are only an upper limit; the wait ends with the first timeout. Since 90 ms
        // less 5 % is 85.5, the check below accepts 85 whole milliseconds.
        QVERIFY(fired.wait(5000));
        // A coarse timer may fire up to 5 % early.
        QVERIFY2(sinceLastChange.elapsed() >= 85, qPrintable(QString::number(sinceLastChange.elapsed())));
        QCOMPARE(h.d().pageTasksStarted, tasks + 1);
        QVERIFY(settlePage(h));
        QVERIFY(!h.d().rebuildTimer.isActive());
        // Counted after the page has settled, so a second firing in that time would show up.
        QCOMPARE(fired.count(), 1);
        QCOMPARE(h.d().pageTasksStarted, tasks + 1);
        QCOMPARE(rowTitles(h.repository->items()), texts({"Film 1", "Film 10", "Film 11", "Film 12"}));
    }

    void theSameQueryTwiceRebuildsOnceAndLongQueriesAreCut()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        h.repository->setQuery(QStringLiteral("film"));
        // Uses up the pending rebuild first. Otherwise the timer would still be active from this
        // change and the check below could not tell whether the repeated query armed it.
        QVERIFY(fireDebounce(h));
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);
        h.repository->setQuery(QStringLiteral("film"));
        QVERIFY(!h.d().rebuildTimer.isActive());
        QCOMPARE(changed.count(), 0);

        // 300 characters are cut to 256. The next query has 258 and is cut to the same 256, so it
        // counts as unchanged only if the cut comes before the comparison.
        h.repository->setQuery(QString(300, QLatin1Char('x')));
        QCOMPARE(h.repository->query(), QString(256, QLatin1Char('x')));
        QVERIFY(fireDebounce(h));
        h.repository->setQuery(QString(256, QLatin1Char('x')) + QStringLiteral("yz"));
        QVERIFY(!h.d().rebuildTimer.isActive()); // the same text once cut
    }

    void aPageOfAnEarlierQueryIsDropped()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        const int revision = h.repository->browseRevision();
        // Leaves the firing to fireDebounce. Should the timer run out during the drain, the page
        // for "film 2" could arrive before the checks that expect no change.
        holdDebounce(h);
        {
            // Holds the worker pool until the end of this scope, so the page task for "film 1" has
            // started but cannot finish before the next query is typed.
            WorkerPoolBlock block;
            h.repository->setQuery(QStringLiteral("film 1"));
            QVERIFY(fireDebounce(h));
            // Typed on before that page arrives; its rebuild waits for the timer.
            h.repository->setQuery(QStringLiteral("film 2"));
        }
        drainWorkers();
        // No newer task has started yet, so the changed query alone must be enough to void the
        // finished page. The six unfiltered films stay on show meanwhile.
        QCOMPARE(h.repository->browseRevision(), revision);
        QCOMPARE(h.repository->items().size(), 6);
        QVERIFY(fireDebounce(h));
        QVERIFY(settlePage(h));
        QCOMPARE(rowTitles(h.repository->items()), texts({"Film 2"}));
        // One step in all: the page for "film 2" counts, the dropped one does not.
        QCOMPARE(h.repository->browseRevision(), revision + 1);
    }

    void aLaterRebuildVoidsAnEarlierPage()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        const int revision = h.repository->browseRevision();
        {
            // Both category changes start their tasks without a debounce, and the block keeps the
            // first from finishing before the second is requested.
            WorkerPoolBlock block;
            h.repository->setCategory(QStringLiteral("1"));
            h.repository->setCategory(QStringLiteral("2"));
        }
        drainWorkers();
        // Two tasks ran but only one page was published, the one for category 2.
        QCOMPARE(h.repository->browseRevision(), revision + 1);
        QCOMPARE(rowTitles(h.repository->items()), texts({"Film 2", "Film 4", "Film 6"}));
    }

    void categoriesFilterAndAllClearsTheFilter()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        // Facets by title: "Aksiyon (Yabancı)" then "Komedi (Yerli)".
        QCOMPARE(facetIds(h.repository->categories()), texts({"1", "2"}));

        h.repository->setCategory(QStringLiteral("1"));
        QCOMPARE(h.repository->category(), QStringLiteral("1"));
        QVERIFY(settlePage(h));
        QCOMPARE(rowTitles(h.repository->items()), texts({"Film 1", "Film 3", "Film 5"}));
        // A chosen category drops the shelves. It narrows items() to 3 films, while rowCount()
        // still counts all 6 rows of the route.
        QVERIFY(h.repository->shelves().isEmpty());
        QCOMPARE(h.repository->rowCount(), 6);

        // "all" is stored as the empty string, the value that stands for no filter.
        h.repository->setCategory(QStringLiteral("all"));
        QCOMPARE(h.repository->category(), QString());
        QVERIFY(settlePage(h));
        QCOMPARE(h.repository->items().size(), 6);
    }

    void theLivePageAlwaysShowsOneOfItsCategories()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRoute(h, QStringLiteral("live")));
        // No category chosen: the first one is.
        QCOMPARE(facetIds(h.repository->countries()), texts({"tr", "de"}));
        QCOMPARE(facetIds(h.repository->categories()), texts({"national", "news"}));
        // Nobody set this category: the page filled it in when it arrived, so it can be read only
        // after openRoute has settled the page.
        QCOMPARE(h.repository->category(), QStringLiteral("national"));
        QVERIFY(h.repository->shelves().isEmpty());
        QVERIFY(h.repository->hero().isEmpty());

        h.repository->setCategory(QStringLiteral("news"));
        QVERIFY(settlePage(h));
        QCOMPARE(h.repository->category(), QStringLiteral("news"));
        QCOMPARE(rowTitles(h.repository->items()), texts({"CNN Türk", "NTV"}));

        // Germany has no news channel: its first category is shown.
        h.repository->setCountry(QStringLiteral("de"));
        // On the live route a new country clears the category at once. It stays empty until the
        // page brings the first category of that country.
        QCOMPARE(h.repository->category(), QString());
        QVERIFY(settlePage(h));
        QCOMPARE(h.repository->country(), QStringLiteral("de"));
        QCOMPARE(h.repository->category(), QStringLiteral("national"));
        QCOMPARE(facetIds(h.repository->categories()), texts({"national"}));
        QCOMPARE(rowTitles(h.repository->items()), texts({"Das Erste", "ZDF"}));

        // As with categories, "all" becomes the empty string, and it does so without waiting for a
        // page.
        h.repository->setCountry(QStringLiteral("all"));
        QCOMPARE(h.repository->country(), QString());
    }

    void aCategoryThatTheCountryHasStaysChosen()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRoute(h, QStringLiteral("live")));
        h.repository->setCategory(QStringLiteral("news"));
        // Off the live route a country keeps the category.
        h.d().route = QStringLiteral("home");
        // The route was written straight into its field because navigate() clears the filters and
        // would lose the category under test.
        h.repository->setCountry(QStringLiteral("tr"));
        QCOMPARE(h.repository->category(), QStringLiteral("news"));
    }

    void loadMoreWidensTheWindowBy96_data()
    {
        QTest::addColumn<int>("movies");
        QTest::addColumn<int>("first");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<int>("after");
        QTest::newRow("100 rows") << 100 << 96 << true << 100;
        QTest::newRow("96 rows") << 96 << 96 << false << 96;
        // Two windows make 2 * 96 = 192 of 250 rows, so more remain. With 100 rows the second
        // window is capped at 100 and nothing is left.
        QTest::newRow("250 rows") << 250 << 96 << true << 192;
    }

    void loadMoreWidensTheWindowBy96()
    {
        QFETCH(int, movies);
        QFETCH(int, first);
        QFETCH(bool, hasMore);
        QFETCH(int, after);
        RepositoryHarness h;
        serveCatalogue(h.service, movies);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        QCOMPARE(h.repository->items().size(), first);
        // The match count covers all matching rows, not just those inside the window.
        QCOMPARE(h.repository->matchCount(), movies);
        QCOMPARE(h.repository->hasMore(), hasMore);

        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);
        h.repository->loadMore();
        // When the window already holds every row, loadMore() must neither raise the loading flag
        // nor emit a signal.
        if (!hasMore) {
            QVERIFY(!h.repository->loadingMore());
            QCOMPARE(changed.count(), 0);
            return;
        }
        QVERIFY(h.repository->loadingMore());
        // Were this second call accepted, the 250-row case would widen to 288, capped at 250,
        // instead of stopping at 192.
        h.repository->loadMore(); // one extension at a time
        QCOMPARE(changed.count(), 1);
        QTRY_VERIFY(!h.repository->loadingMore());
        QCOMPARE(h.repository->items().size(), after);
        QCOMPARE(h.repository->hasMore(), after < movies);
        // One signal when loading began and one when the wider window arrived.
        QCOMPARE(changed.count(), 2);
    }

    void pagesOf36CountFromOne_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("page 1") << 1 << texts({"Film 1", "Film 36"});
        // A row names only the first and last title of its page. Page 3 starts after 2 * 36 = 72
        // films, so 80 films leave it 8.
        QTest::newRow("page 3") << 3 << texts({"Film 73", "Film 80"});
        QTest::newRow("page 4") << 4 << QStringList();
        QTest::newRow("page 0") << 0 << QStringList();
        QTest::newRow("page -1") << -1 << QStringList();
        // (page - 1) * 36 is 36 modulo 2^32 here: a 32-bit offset would give page 2.
        QTest::newRow("page 2^30 + 2") << (1 << 30) + 2 << QStringList();
        QTest::newRow("INT_MAX") << INT_MAX << QStringList();
        // Here even page - 1 does not fit into an int, so the page has to be rejected or widened
        // before the subtraction.
        QTest::newRow("INT_MIN") << INT_MIN << QStringList();
    }

    void pagesOf36CountFromOne()
    {
        QFETCH(int, page);
        QFETCH(QStringList, titles);
        RepositoryHarness h;
        serveCatalogue(h.service, 80);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        // The result is returned directly, with no page task to settle, and the current window of
        // items() stays out of it.
        const QVariantList rows = h.repository->pageItems(page);
        // An empty title list stands for a page out of range, below 1 or past the end, which gives
        // no rows rather than an error.
        if (titles.isEmpty()) {
            QVERIFY(rows.isEmpty());
            return;
        }
        QCOMPARE(rowTitles(rows).constFirst(), titles.constFirst());
        QCOMPARE(rowTitles(rows).constLast(), titles.constLast());
        QCOMPARE(rows.size(), page == 3 ? 8 : 36);
    }

    void homeShowsTheContinueWatchingShelfFirst()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRoute(h, QStringLiteral("home")));
        QVERIFY(!shelfIds(h.repository->shelves()).contains(QStringLiteral("continue-watching")));

        // The entry is taken from the loaded catalogue, which is why the route is opened before
        // any progress is saved.
        const QVariantMap watched = h.d().catalogItemById(movie, QStringLiteral("1002"));
        QVERIFY(saveProgressEntry(h.dir.path(), watched, 60'000, 5'400'000, h.wall.now()));
        // The progress was written to storage without going through the repository, so the page
        // has to be built again to show it.
        h.repository->navigate(QStringLiteral("home"));
        QVERIFY(settlePage(h));
        const QVariantList shelves = h.repository->shelves();
        QCOMPARE(shelfIds(shelves).value(0), QStringLiteral("continue-watching"));
        const QVariantMap shelf = shelves.constFirst().toMap();
        QCOMPARE(shelf.value(QStringLiteral("title")).toString(), QStringLiteral("İzlemeye devam et"));
        QCOMPARE(rowIds(shelf.value(QStringLiteral("items")).toList()), texts({"1002"}));

        // A query filters the page and drops its shelves.
        h.repository->setQuery(QStringLiteral("film"));
        QVERIFY(fireDebounce(h));
        QVERIFY(settlePage(h));
        QVERIFY(h.repository->shelves().isEmpty());
    }

    void homeShowsThisYearsReleasesAsShelvesAndHeroes()
    {
        RepositoryHarness h;
        QJsonArray movies;
        for (int i = 1; i <= 6; ++i)
            movies.append(movieStream(3000 + i, QStringLiteral("Yeni %1").arg(i), QStringLiteral("1"), 2026,
                                      QStringLiteral("https://img.example/%1.jpg").arg(i)));
        serveCatalogue(h.service);
        // Comes after serveCatalogue, to replace its film list, and before openRoute, which
        // fetches the list.
        h.service.data().providerLists.insert(QStringLiteral("get_vod_streams"), movies);
        QVERIFY(openRoute(h, QStringLiteral("home")));
        // Six films qualify but only two become heroes, and hero() is the first of them.
        QCOMPARE(h.repository->heroes().size(), 2);
        QCOMPARE(h.repository->hero(), h.repository->heroes().constFirst().toMap());
        // The exact list also shows that shelves without content are left out: there is none for
        // series and none for continued watching.
        QCOMPARE(shelfIds(h.repository->shelves()), texts({"home-movies", "home-live"}));
    }

    void favoritesAndAccountShowTheirOwnRows()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        // Favourites are set directly in the private state, with a row of the catalogue that the
        // movies route has just loaded.
        h.d().favorites = {h.d().catalogItemById(movie, QStringLiteral("1001"))};
        h.repository->navigate(QStringLiteral("favorites"));
        QVERIFY(settlePage(h));
        QCOMPARE(rowIds(h.repository->items()), texts({"1001"}));
        // Favourites are grouped into shelves by kind, so a single film gives one shelf with the
        // id "movie".
        QCOMPARE(shelfIds(h.repository->shelves()), texts({"movie"}));

        h.repository->navigate(QStringLiteral("account"));
        QVERIFY(settlePage(h));
        // The films loaded earlier do not count here: rowCount() follows the current route.
        QCOMPARE(h.repository->rowCount(), 0);
        QVERIFY(h.repository->items().isEmpty());
    }

    void withoutAProviderSessionThePageIsEmpty()
    {
        RepositoryHarness h;
        // No catalogue is served, so there is no session to fetch with. The page task must still
        // finish and publish an empty page instead of leaving the page waiting.
        h.repository->navigate(QStringLiteral("home"));
        QVERIFY(settlePage(h));
        QCOMPARE(h.service.providerCalls(), 0);
        QCOMPARE(h.repository->rowCount(), 0);
        QVERIFY(h.repository->items().isEmpty());
        QCOMPARE(h.repository->browseRevision(), 2); // the reset and the empty page
    }

    void aSourceResetEmptiesThePageAndKeepsTheRoute()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        h.repository->setCategory(QStringLiteral("2"));
        QVERIFY(settlePage(h));
        const int revision = h.repository->browseRevision();
        // Left pending on purpose: the reset has to stop this timer, or a rebuild would follow it.
        h.repository->setQuery(QStringLiteral("film"));
        QVERIFY(h.d().rebuildTimer.isActive());

        h.d().revokeAccess();
        QVERIFY(!h.d().rebuildTimer.isActive());
        QVERIFY(h.repository->items().isEmpty());
        QVERIFY(h.repository->categories().isEmpty());
        QCOMPARE(h.repository->rowCount(), 0);
        QCOMPARE(h.repository->hasMore(), false);
        // Emptying the page is a single step, and no rebuild adds another.
        QCOMPARE(h.repository->browseRevision(), revision + 1);
        QCOMPARE(h.repository->route(), QStringLiteral("movies"));
        // Unlike navigate(), a reset keeps the route and both filters and drops only what was
        // loaded.
        QCOMPARE(h.repository->category(), QStringLiteral("2"));
        QCOMPARE(h.repository->query(), QStringLiteral("film"));
        QCOMPARE(h.repository->programmeStatus(), QStringLiteral("idle"));
    }

    // A page task started before a source reset or a sign-out ends after
    // it and leaves the emptied page as it is.
    void aPageTaskEndingAfterAResetChangesNothing_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("source reset") << false;
        QTest::newRow("sign-out") << true;
    }

    void aPageTaskEndingAfterAResetChangesNothing()
    {
        QFETCH(bool, signOut);
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        const QString scope = h.repository->scope();
        // Declared outside the block because it is set while the workers are held and compared
        // after they have run.
        int revision = 0;
        {
            // Keeps the category's page task from ending until the reset or sign-out below is
            // complete.
            WorkerPoolBlock block;
            const quint64 tasks = h.d().pageTasksStarted;
            h.repository->setCategory(QStringLiteral("1"));
            QCOMPARE(h.d().pageTasksStarted, tasks + 1);
            if (signOut) {
                h.repository->logout();
            } else {
                h.d().resetProviderSource();
                QVERIFY(h.d().applyProviderSession(h.service.providerSessionObject()));
                // The same session gives the same scope again, so comparing scopes would not
                // reveal that the held task belongs to the time before the reset.
                QCOMPARE(h.repository->scope(), scope);
            }
            QVERIFY(h.repository->items().isEmpty());
            // Read after the page was emptied but before the held task can end, so a late page
            // would show as a difference.
            revision = h.repository->browseRevision();
        }
        drainWorkers();
        QVERIFY(h.repository->items().isEmpty());
        QVERIFY(h.repository->categories().isEmpty());
        QCOMPARE(h.repository->rowCount(), 0);
        QCOMPARE(h.repository->browseRevision(), revision);
    }
};

// Supplies a main() with a core application and no GUI, which is enough for the timers and queued
// signals used here. The moc output is included below because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(TestBrowse)
#include "tst_browse.moc"
