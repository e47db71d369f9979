/*
 * Runs quick searches against a served catalogue and checks what comes back. The usual path is to
 * serve films or channels, open a route, attach a spy to searchResolved, call quickSearch, then
 * read the outcome in two places: the signal carries the query and the total, and searchItems
 * returns the rows from a given offset. Answers arrive asynchronously, so a test waits on the spy
 * for an expected answer and drains the workers before it claims that none came. The spy has to
 * exist before the query, or the answer would go uncounted.
 */
#include "repository/desktoprepository.h"

#include "cataloguefixtures.h"

#include <QStandardPaths>
#include <QTest>

namespace {

const QString movie = QStringLiteral("movie");

// Searches and waits for the answer; the spy holds every searchResolved.
bool searchAndWait(RepositoryHarness &h, QSignalSpy &resolved, const QString &query)
{
    // Taken before the call, so earlier answers in the same spy cannot end the wait, and one
    // emitted inside quickSearch would still count as new.
    const qsizetype before = resolved.count();
    h.repository->quickSearch(query);
    return waitFor([&] { return resolved.count() > before; });
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot X from X_data, once per row. Each test
// builds its own harness, so no search or filter carries over.
class TestQuickSearch : public QObject
{
    Q_OBJECT

private slots:
    // Test mode sends QStandardPaths to separate locations, which keeps these runs out of the
    // user's real data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void aQueryFindsEveryMatchInSlicesOf36()
    {
        RepositoryHarness h;
        serveCatalogue(h.service, 500);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        QSignalSpy resolved(h.repository.get(), &DesktopRepository::searchResolved);
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);
        QVERIFY(searchAndWait(h, resolved, QStringLiteral("film")));
        QCOMPARE(resolved.constLast().value(0).toString(), QStringLiteral("film"));
        // The signal's second value is the number of matches, not of rows handed out: 500 here,
        // while one searchItems call returns at most 36.
        QCOMPARE(resolved.constLast().value(1).toInt(), 500);
        // A search reports through searchResolved alone. The spy was attached after the route had
        // opened, so any stateChanged counted here would come from the search.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(h.repository->searchItems(0).size(), 36);
        QCOMPARE(rowTitles(h.repository->searchItems(0)).constFirst(), QStringLiteral("Film 1"));
        // An offset need not fall on a multiple of 36. From 480 there are 500 - 480 = 20 rows
        // left, so the slice is short.
        QCOMPARE(h.repository->searchItems(480).size(), 20);
        QCOMPARE(rowTitles(h.repository->searchItems(499)), texts({"Film 500"}));
        // Rows run from 0 to 499, so offset 500 is already past the end. A negative offset also
        // gives an empty list; it is not clamped to 0.
        QVERIFY(h.repository->searchItems(500).isEmpty());
        QVERIFY(h.repository->searchItems(-1).isEmpty());
    }

    void aBlankQueryGivesTheFirstFiveRows_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("empty") << "";
        // Whitespace alone has to behave like the empty string.
        QTest::newRow("blanks") << "   ";
    }

    void aBlankQueryGivesTheFirstFiveRows()
    {
        QFETCH(QString, query);
        RepositoryHarness h;
        serveCatalogue(h.service, 12);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        QSignalSpy resolved(h.repository.get(), &DesktopRepository::searchResolved);
        QVERIFY(searchAndWait(h, resolved, query));
        // The total is cut as well: it reads 5 although twelve films are served.
        QCOMPARE(resolved.constLast().value(1).toInt(), 5);
        QCOMPARE(rowTitles(h.repository->searchItems(0)), texts({"Film 1", "Film 2", "Film 3", "Film 4", "Film 5"}));
    }

    void theSearchKeepsThePageFilters()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRoute(h, QStringLiteral("live")));
        h.repository->setCategory(QStringLiteral("news"));
        QSignalSpy resolved(h.repository.get(), &DesktopRepository::searchResolved);
        // The search follows setCategory without waiting for the page to settle, so it has to use
        // the filter as just set.
        QVERIFY(searchAndWait(h, resolved, QString()));
        QCOMPARE(rowTitles(h.repository->searchItems(0)), texts({"CNN Türk", "NTV"}));

        h.repository->setCountry(QStringLiteral("de"));
        QVERIFY(settlePage(h));
        QVERIFY(searchAndWait(h, resolved, QStringLiteral("zdf")));
        QCOMPARE(rowTitles(h.repository->searchItems(0)), texts({"ZDF"}));
        // "ntv" was among the rows under the earlier filter. Now it has no match, yet
        // searchResolved still fires with a total of 0, which is what ends the wait.
        QVERIFY(searchAndWait(h, resolved, QStringLiteral("ntv")));
        QCOMPARE(resolved.constLast().value(1).toInt(), 0);
    }

    // Category "1" holds the odd films: seven of them.
    void aBlankQueryUnderAFilterGivesItsFirstFive()
    {
        RepositoryHarness h;
        serveCatalogue(h.service, 14);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        h.repository->setCategory(QStringLiteral("1"));
        QVERIFY(settlePage(h));
        QSignalSpy resolved(h.repository.get(), &DesktopRepository::searchResolved);
        QVERIFY(searchAndWait(h, resolved, QStringLiteral("  ")));
        QCOMPARE(resolved.constLast().value(1).toInt(), 5);
        // The filter comes before the cut. Cutting to Film 1 to Film 5 first and filtering
        // afterwards would leave only films 1, 3 and 5.
        QCOMPARE(rowTitles(h.repository->searchItems(0)), texts({"Film 1", "Film 3", "Film 5", "Film 7", "Film 9"}));
        // A query under the same filter is not cut.
        QVERIFY(searchAndWait(h, resolved, QStringLiteral("film")));
        QCOMPARE(resolved.constLast().value(1).toInt(), 7);
    }

    void onlyTheRoutesRowsAreSearched_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("home") << "home" << texts({"movie", "series", "live"});
        QTest::newRow("account") << "account" << texts({"movie", "series", "live"});
        QTest::newRow("movies") << "movies" << texts({"movie"});
        QTest::newRow("series") << "series" << texts({"series"});
    }

    void onlyTheRoutesRowsAreSearched()
    {
        QFETCH(QString, route);
        QFETCH(QStringList, kinds);
        RepositoryHarness h;
        serveCatalogue(h.service);
        // Loading everything first matters: otherwise a result with movies only could just mean
        // that the other kinds had never been loaded.
        QVERIFY(openRoute(h, QStringLiteral("home"))); // every kind in memory
        h.repository->navigate(route);
        QVERIFY(settlePage(h));
        QSignalSpy resolved(h.repository.get(), &DesktopRepository::searchResolved);
        // "Film 1", "Dizi 1" and "TRT 1".
        QVERIFY(searchAndWait(h, resolved, QStringLiteral("1")));
        // As a set, repeated kinds collapse and row order is irrelevant, while a missing kind and
        // an extra one both fail the comparison.
        QSet<QString> found;
        for (const QVariant &row : h.repository->searchItems(0))
            found.insert(row.toMap().value(QStringLiteral("kind")).toString());
        QCOMPARE(found, QSet<QString>(kinds.cbegin(), kinds.cend()));
    }

    void onFavoritesOnlyFavoritesAreSearched()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        // The favourite is put straight into the private state. It is looked up in the loaded
        // catalogue, so the movies route has to be open first.
        h.d().favorites = {h.d().catalogItemById(movie, QStringLiteral("1004"))};
        h.repository->navigate(QStringLiteral("favorites"));
        QSignalSpy resolved(h.repository.get(), &DesktopRepository::searchResolved);
        QVERIFY(searchAndWait(h, resolved, QStringLiteral("film")));
        QCOMPARE(rowIds(h.repository->searchItems(0)), texts({"1004"}));
    }

    void onlyTheLastOfTwoSearchesResolves()
    {
        RepositoryHarness h;
        serveCatalogue(h.service, 12);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        QSignalSpy resolved(h.repository.get(), &DesktopRepository::searchResolved);
        h.repository->quickSearch(QStringLiteral("film 1"));
        h.repository->quickSearch(QStringLiteral("film 2"));
        QVERIFY(waitFor([&] { return resolved.count() == 1; }));
        // A late answer from the replaced search would arrive during this wait and raise the count
        // to 2.
        drainWorkers();
        QCOMPARE(resolved.count(), 1);
        QCOMPARE(resolved.constFirst().value(0).toString(), QStringLiteral("film 2"));
        QCOMPARE(rowTitles(h.repository->searchItems(0)), texts({"Film 2"}));
    }

    void voidedSearchesNeverResolve_data()
    {
        QTest::addColumn<QString>("voidedBy");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("navigation") << "navigate";
        QTest::newRow("source reset") << "reset";
    }

    void voidedSearchesNeverResolve()
    {
        QFETCH(QString, voidedBy);
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        QSignalSpy resolved(h.repository.get(), &DesktopRepository::searchResolved);
        // This completed search leaves rows behind and sets the count to 1, so the checks at the
        // end can show both that nothing was added and that the rows went away.
        QVERIFY(searchAndWait(h, resolved, QStringLiteral("film")));
        QVERIFY(!h.repository->searchItems(0).isEmpty());
        {
            // Holds the workers so the search cannot finish before it is voided. The scope ends
            // the block before drainWorkers waits on the pool.
            WorkerPoolBlock block;
            h.repository->quickSearch(QStringLiteral("film 3"));
            if (voidedBy == QLatin1String("cancel"))
                h.repository->cancelQuickSearch();
            else if (voidedBy == QLatin1String("navigate"))
                h.repository->navigate(QStringLiteral("movies"));
            else
                h.d().revokeAccess();
        }
        drainWorkers();
        QCOMPARE(resolved.count(), 1);
        // Voiding drops the rows of the earlier, completed search too, not only the pending one.
        QVERIFY(h.repository->searchItems(0).isEmpty());
    }

    void withoutASessionOrScopeNothingIsSearched()
    {
        RepositoryHarness h;
        QSignalSpy resolved(h.repository.get(), &DesktopRepository::searchResolved);
        h.repository->quickSearch(QStringLiteral("film"));
        drainWorkers();
        // Silence differs from a search without matches, which does emit searchResolved with a
        // total of 0.
        QCOMPARE(resolved.count(), 0);

        serveCatalogue(h.service);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        h.d().revokeAccess(); // signed in, but no provider scope
        h.repository->quickSearch(QStringLiteral("film"));
        drainWorkers();
        QCOMPARE(resolved.count(), 0);
    }

    void longQueriesAreCut()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(openRoute(h, QStringLiteral("movies")));
        QSignalSpy resolved(h.repository.get(), &DesktopRepository::searchResolved);
        QVERIFY(searchAndWait(h, resolved, QString(300, QLatin1Char('f'))));
        // Of 300 letters 256 remain, and the signal reports the shortened query. A caller that
        // compares it with the typed text will see a difference.
        QCOMPARE(resolved.constLast().value(0).toString(), QString(256, QLatin1Char('f')));
        QCOMPARE(resolved.constLast().value(1).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestQuickSearch)
#include "tst_quicksearch.moc"
