/*
 * Checks how a repository loads, caches and serves its catalogues, by running it against a fake
 * service and looking at the answers, rows, error text, busy flag and request counts. A typical
 * test serves the lists, signs in without loads, calls ensureCatalog and waits for its callback.
 * Held provider actions decide when a reply arrives, and a block on the worker pool decides when a
 * parse, normalising task or cache read may run, which makes the races repeatable. A restart drops
 * what is in memory but keeps the files on disk, and the harness's own wall clock is moved forward
 * to age entries.
 */
#include "repository/desktoprepository.h"

#include "cataloguefixtures.h"
#include "store/metadatacache.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTest>
#include <QThreadPool>

namespace {

const QString movie = QStringLiteral("movie");
const QString series = QStringLiteral("series");
const QString live = QStringLiteral("live");
// Compared as a whole with the repository's error(), so it has to match the shown message letter
// for letter.
const QString failedMessage = QStringLiteral("İçerikler yüklenemedi. Yeniden dene.");
// 6 * 3 600 000 ms. The tests use this value and one millisecond less, so both sides of the limit
// are pinned.
constexpr qint64 sixHoursMs = 21'600'000;
constexpr qint64 hourMs = 3'600'000;
const QString policyRevisionA = QString(64, QLatin1Char('a'));
const QString policyRevisionB = QString(64, QLatin1Char('b'));

// The ids may be given as numbers or as texts; one test passes 9007 and "9101" together and
// expects both to be excluded.
QJsonObject livePolicy(const QString &revision, const QJsonArray &ids)
{
    return {{QStringLiteral("revision"), revision}, {QStringLiteral("excludedIds"), ids}};
}

// The envelope of the kind's cache entry as stored, or an empty object.
QJsonObject storedCacheEntry(RepositoryHarness &h, const QString &kind)
{
    QFile file(cachePath(h.dir.path(), h.repository->scope(), QStringLiteral("catalog-v2-") + kind));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Text that does not parse also ends as an empty object, so a caller's checks on the fields
    // fail instead of the read itself.
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Waits until `replies` replies of the repository's network access manager
// have finished and the repository has handled them.
void handleFinishedReplies(QSignalSpy &finished, int replies)
{
    // A QVERIFY that fails here marks the test as failed but returns from this helper only; the
    // calling test goes on.
    QVERIFY(waitFor([&] { return finished.count() >= replies; }));
    // A reply's work continues on the pool after finished() is emitted, so counting signals alone
    // would be too early.
    drainWorkers();
}

// The row carries no "_search" key, as a stored row should not, so a test can tell that the key
// was added while reading. A series row gets an empty extension.
QVariantMap cachedRow(const QString &scope, const QString &kind, const QString &id)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("title"), QStringLiteral("Film ") + id},
            {QStringLiteral("sourceTitle"), QStringLiteral("Film ") + id},
            {QStringLiteral("categoryID"), QStringLiteral("1")},
            {QStringLiteral("categoryName"), QStringLiteral("Aksiyon (Yabancı)")},
            {QStringLiteral("artworkURL"), QString()},
            {QStringLiteral("extension"), kind == QLatin1String("series") ? QString() : QStringLiteral("mp4")},
            {QStringLiteral("scope"), scope},
            {QStringLiteral("seriesID"), QString()},
            {QStringLiteral("season"), 0},
            {QStringLiteral("episode"), 0},
            {QStringLiteral("description"), QString()},
            {QStringLiteral("releaseYear"), 2020}};
}

} // namespace

// Every test builds its own harness or data directory, so the tests share no state and none
// depends on another having run.
class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Test mode sends QStandardPaths to separate test locations, so a run does not touch the
    // user's own settings or cache.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void aProviderLoadAsksForBothListsBeforeEitherAnswers()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithoutLoads(h));
        // With both actions held, a loader that waited for the first answer before asking for the
        // second list would never bring both counts to 1, and the wait below would time out.
        h.service.data().heldProviderActions = {QStringLiteral("get_vod_categories"), QStringLiteral("get_vod_streams")};

        QList<bool> answers;
        h.d().ensureCatalog(movie, false, [&](bool ok) { answers.append(ok); });
        QVERIFY(h.repository->busy());
        QVERIFY(waitFor([&] {
            return h.service.heldProviderRequests(QStringLiteral("get_vod_categories")) == 1
                && h.service.heldProviderRequests(QStringLiteral("get_vod_streams")) == 1;
        }));
        QVERIFY(answers.isEmpty());

        h.service.data().heldProviderActions.clear();
        // The streams are let go before the categories, so the load has to keep the list that
        // comes first until the other one is in.
        QVERIFY(h.service.releaseProviderAction(QStringLiteral("get_vod_streams")));
        QVERIFY(h.service.releaseProviderAction(QStringLiteral("get_vod_categories")));
        QVERIFY(waitFor([&] { return !answers.isEmpty(); }));
        QCOMPARE(answers, QList<bool>{true});
        QCOMPARE(h.repository->busy(), false);
        QCOMPARE(rowTitles(h.d().catalogRows.value(movie)),
                 texts({"Film 1", "Film 2", "Film 3", "Film 4", "Film 5", "Film 6"}));
        QCOMPARE(h.d().catalogItemById(movie, QStringLiteral("1003")).value(QStringLiteral("title")).toString(),
                 QStringLiteral("Film 3"));
        // The load time is taken from the harness's wall clock, on which the six-hour limit is
        // measured.
        QCOMPARE(h.d().catalogLoadedAt.value(movie), h.wall.now());
        QCOMPARE(h.repository->error(), QString());
    }

    void theIndexFindsRowsAndNothingElse()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithoutLoads(h));
        // A lookup before any load gives an empty row, the same answer as for an unknown id.
        QVERIFY(h.d().catalogItemById(movie, QStringLiteral("1001")).isEmpty()); // never loaded
        QCOMPARE(ensureAndWait(h, movie), std::optional<bool>(true));
        QVERIFY(!h.d().catalogItemById(movie, QStringLiteral("1001")).isEmpty());
        QVERIFY(h.d().catalogItemById(movie, QStringLiteral("999")).isEmpty());
        // Ids are looked up within one kind, so a movie's id finds nothing among the series.
        QVERIFY(h.d().catalogItemById(series, QStringLiteral("1001")).isEmpty());
        QCOMPARE(rowIds(h.d().allCatalogItems()).size(), 6);

        // Of two rows with one id, the later one wins.
        const QVariantList twins{QVariantMap{{QStringLiteral("id"), QStringLiteral("7")}},
                                 QVariantMap{{QStringLiteral("id"), QStringLiteral("8")}},
                                 QVariantMap{{QStringLiteral("id"), QStringLiteral("7")}}};
        // The ids 7, 8, 7 sit at positions 0, 1 and 2. The index maps an id to a position, and the
        // second 7 overwrites 0 with 2.
        QCOMPARE(buildCatalogIndex(twins).value(QStringLiteral("7")), 2);
    }

    void callersWaitingForOneLoadAreAnsweredInOrder()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithoutLoads(h));
        h.service.data().heldProviderActions = {QStringLiteral("get_series")};
        QStringList order;
        for (int caller = 1; caller <= 3; ++caller) {
            // The bool is written as a number, so "2 1" means that the second caller was answered
            // with success.
            h.d().ensureCatalog(series, false, [&order, caller](bool ok) {
                order.append(QStringLiteral("%1 %2").arg(caller).arg(ok));
            });
        }
        QVERIFY(waitFor([&] { return h.service.heldProviderRequests(QStringLiteral("get_series")) == 1; }));
        h.service.data().heldProviderActions.clear();
        QVERIFY(h.service.releaseProviderAction(QStringLiteral("get_series")));
        QVERIFY(waitFor([&] { return order.size() == 3; }));
        QCOMPARE(order, texts({"1 1", "2 1", "3 1"}));
        // Three callers cause one request for each list: the later two join the load that is
        // already running.
        QCOMPARE(h.service.providerCalls(QStringLiteral("get_series")), 1);
        QCOMPARE(h.service.providerCalls(QStringLiteral("get_series_categories")), 1);
    }

    // In each row the failing list is answered at once while the other is held, so the failure is
    // known before the load is complete.
    void oneFailedListFailsTheLoadOnceBothAreIn_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("held");
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("categories 500") << "get_vod_categories" << "get_vod_streams" << FakeReply::json(500, QJsonArray());
        QTest::newRow("streams not an array") << "get_vod_streams" << "get_vod_categories" << FakeReply::json(QJsonObject());
        QTest::newRow("categories cut off")
            << "get_vod_categories" << "get_vod_streams" << FakeReply::json(movieCategoryList()).closingAfter(5);
    }

    void oneFailedListFailsTheLoadOnceBothAreIn()
    {
        QFETCH(QString, failing);
        QFETCH(QString, held);
        QFETCH(FakeReply, reply);
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithoutLoads(h));
        h.service.data().providerReplies.insert(failing, reply);
        h.service.data().heldProviderActions = {held};

        QSignalSpy finished(&h.d().network, &QNetworkAccessManager::finished);
        QList<bool> answers;
        h.d().ensureCatalog(movie, false, [&](bool ok) { answers.append(ok); });
        QVERIFY(waitFor([&] { return h.service.heldProviderRequests(held) == 1; }));
        // The failed reply has now been handled, yet nobody may be answered and the repository
        // stays busy until the held list is in too.
        handleFinishedReplies(finished, 1);
        QVERIFY(answers.isEmpty());
        QVERIFY(h.repository->busy());

        // The spy is attached just before the release, so it counts no state change from the start
        // of the load or from the first reply.
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);
        QVERIFY(h.service.releaseProviderAction(held));
        QVERIFY(waitFor([&] { return !answers.isEmpty(); }));
        drainWorkers();
        QCOMPARE(answers, QList<bool>{false});
        QCOMPARE(h.repository->error(), failedMessage);
        QVERIFY(changed.count() >= 1);
        QCOMPARE(h.repository->busy(), false);
        QVERIFY(!h.d().catalogRows.contains(movie));
    }

    void aFailedReloadKeepsTheRowsInMemory()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithoutLoads(h));
        QCOMPARE(ensureAndWait(h, movie), std::optional<bool>(true));
        // Replaces one of the two replies; the categories still load, and that is not enough for
        // the reload to succeed.
        h.service.data().providerReplies.insert(QStringLiteral("get_vod_streams"), FakeReply::json(503, QJsonObject()));
        // The last argument forces the reload. Without it the rows in memory would be served at
        // once and the 503 would never be asked for.
        QCOMPARE(ensureAndWait(h, movie, true), std::optional<bool>(false));
        QCOMPARE(h.repository->error(), failedMessage);
        QCOMPARE(h.d().catalogRows.value(movie).size(), 6);

        // The next good load clears the message.
        h.service.data().providerReplies.clear();
        QCOMPARE(ensureAndWait(h, movie, true), std::optional<bool>(true));
        QCOMPARE(h.repository->error(), QString());
    }

    // The live kind fails first in every row. On home, loading the movies leaves the message
    // because live is still missing there, and loading live clears it. On the movies page the live
    // failure does not count, so loading the movies is enough.
    void theMessageStaysWhileAKindOfTheRouteHasFailed_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<bool>("stays");
        QTest::newRow("home, another kind loads") << "home" << movie << true;
        QTest::newRow("search, another kind loads") << "search" << series << true;
        QTest::newRow("home, the failed kind loads again") << "home" << live << false;
        QTest::newRow("movies, a kind the page does not show had failed") << "movies" << movie << false;
    }

    void theMessageStaysWhileAKindOfTheRouteHasFailed()
    {
        QFETCH(QString, route);
        QFETCH(QString, loaded);
        QFETCH(bool, stays);
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithoutLoads(h));
        h.d().route = route;
        h.service.data().providerReplies.insert(QStringLiteral("get_live_streams"), FakeReply::json(503, QJsonObject()));
        QCOMPARE(ensureAndWait(h, live), std::optional<bool>(false));
        QCOMPARE(h.repository->error(), failedMessage);

        h.service.data().providerReplies.clear();
        // The load is forced, and whether the message survives depends on the route and on which
        // kind has now succeeded.
        QCOMPARE(ensureAndWait(h, loaded, true), std::optional<bool>(true));
        QCOMPARE(h.repository->error(), stays ? failedMessage : QString());
    }

    void aNormaliserFailureFailsTheLoadAndRebuildsThePage()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithoutLoads(h));
        // One category id with two names.
        h.service.data().providerLists.insert(
            QStringLiteral("get_vod_categories"),
            QJsonArray{providerCategory(QStringLiteral("1"), QStringLiteral("Aksiyon (Yabancı)")),
                       providerCategory(QStringLiteral("1"), QStringLiteral("Komedi"))});
        // The count is taken before the load so that the check below can ask for exactly one page
        // task more, even though the load failed.
        const quint64 tasks = h.d().pageTasksStarted;
        QCOMPARE(ensureAndWait(h, movie), std::optional<bool>(false));
        QCOMPARE(h.repository->error(), failedMessage);
        QVERIFY(!h.d().catalogRows.contains(movie));
        QCOMPARE(h.d().pageTasksStarted, tasks + 1);
        // A list the normaliser refused must leave no cache entry, or the next run would start
        // from it.
        QVERIFY(!QFile::exists(cachePath(h.dir.path(), h.repository->scope(), QStringLiteral("catalog-v2-movie"))));
    }

    // The limit belongs to the old side: at exactly six hours the kind reloads, one millisecond
    // earlier it does not.
    void aKindInMemoryReloadsBehindTheViewerAfterSixHours_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("21 599 999 ms") << sixHoursMs - 1 << false;
        QTest::newRow("21 600 000 ms") << sixHoursMs << true;
    }

    void aKindInMemoryReloadsBehindTheViewerAfterSixHours()
    {
        QFETCH(qint64, age);
        QFETCH(bool, reloads);
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithoutLoads(h));
        QCOMPARE(ensureAndWait(h, movie), std::optional<bool>(true));
        // Clears the two requests of the first load, so that the count of 2 further down can only
        // come from the reload.
        h.server().clearLog();

        h.wall.advance(age);
        QList<bool> answers;
        h.d().ensureCatalog(movie, false, [&](bool ok) { answers.append(ok); });
        // There is no wait between the call and this check: rows in memory are answered before
        // ensureCatalog returns, and a reload runs behind that answer.
        QCOMPARE(answers, QList<bool>{true}); // served at once, whatever its age
        QCOMPARE(h.repository->busy(), reloads); // nothing was started otherwise
        if (reloads) {
            QVERIFY(waitFor([&] { return h.service.providerCalls() == 2; }));
            QVERIFY(h.settle());
            // The reload moves the load time to the advanced clock, so the next six hours count
            // from here.
            QCOMPARE(h.d().catalogLoadedAt.value(movie), h.wall.now());
        }
    }

    void aNewRunStartsFromTheCacheWithoutProviderCalls()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(h.signIn()); // home: all three kinds
        const QVariantList movies = h.d().catalogRows.value(movie);
        const QVariantList channels = h.d().catalogRows.value(live);
        QCOMPARE(movies.size(), 6);
        QVERIFY(!channels.isEmpty());
        // Two requests, categories and entries, for each of the three kinds.
        QCOMPARE(h.service.providerCalls(), 6);

        h.restart();
        h.server().clearLog();
        QVERIFY(h.signIn());
        QCOMPARE(h.service.providerCalls(), 0);
        QCOMPARE(h.d().catalogRows.value(movie), movies);
        QCOMPARE(h.d().catalogRows.value(live), channels);
        QCOMPARE(h.d().catalogRows.value(series).size(), 4);
        // The page is built by a task of its own after the rows are installed, so rowCount() is
        // only meaningful once that has settled.
        QVERIFY(settlePage(h));
        // The home page counts the rows of all three kinds: the movies, the channels and the 4
        // series.
        QCOMPARE(h.repository->rowCount(), int(movies.size() + channels.size() + 4));
    }

    void aCachedKindOlderThanSixHoursIsShownThenReloaded_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<int>("providerCalls");
        QTest::newRow("saved 1 hour ago") << hourMs << 0;
        QTest::newRow("saved 21 599 999 ms ago") << sixHoursMs - 1 << 0;
        QTest::newRow("saved 21 600 000 ms ago") << sixHoursMs << 2;
        QTest::newRow("saved 7 hours ago") << 7 * hourMs << 2;
    }

    void aCachedKindOlderThanSixHoursIsShownThenReloaded()
    {
        QFETCH(qint64, age);
        QFETCH(int, providerCalls);
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithoutLoads(h));
        // Taken before the clock moves, so that it can be told apart from the time of the later
        // read.
        const qint64 savedAt = h.wall.now();
        QCOMPARE(ensureAndWait(h, movie), std::optional<bool>(true));

        h.restart();
        h.wall.advance(age);
        h.server().clearLog();
        QVERIFY(signInWithoutLoads(h));
        QList<bool> answers;
        h.d().ensureCatalog(movie, false, [&](bool ok) { answers.append(ok); });
        QVERIFY(waitFor([&] { return !answers.isEmpty(); }));
        QCOMPARE(answers, QList<bool>{true});
        QCOMPARE(h.d().catalogRows.value(movie).size(), 6);
        // Rows from the cache keep the time they were saved, not the time they were read.
        // Otherwise a seven-hour-old entry would count as fresh for another six hours.
        QCOMPARE(h.d().catalogLoadedAt.value(movie), savedAt);
        // The cached rows have been answered already, so a busy repository at this point means
        // that a reload was started behind them.
        QCOMPARE(h.repository->busy(), providerCalls > 0);
        QVERIFY(h.settle());
        // An old entry costs two requests, one for each list, and a younger one costs none.
        QCOMPARE(h.service.providerCalls(), providerCalls);
    }

    void theCacheIsReadOncePerSource()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithoutLoads(h));
        QCOMPARE(ensureAndWait(h, movie), std::optional<bool>(true));
        h.restart();
        QVERIFY(signInWithoutLoads(h));
        h.server().clearLog();
        QCOMPARE(ensureAndWait(h, movie), std::optional<bool>(true));
        // Memory was empty after the restart, so an answer without requests shows that the cache
        // was read.
        QCOMPARE(h.service.providerCalls(), 0);

        // Once read, the cache is not read again for this source: a load of
        // the kind that is no longer in memory goes to the provider.
        h.d().catalogRows.remove(movie);
        QCOMPARE(ensureAndWait(h, movie), std::optional<bool>(true));
        // The entry is still on disk and young enough, so the two requests show that it was
        // skipped and not that it was missing.
        QCOMPARE(h.service.providerCalls(), 2);
    }

    void theCacheHoldsRowsBeforeTheLineupWithoutSearchKeys()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithoutLoads(h));
        QCOMPARE(ensureAndWait(h, live), std::optional<bool>(true));
        const QJsonObject entry = storedCacheEntry(h, live);
        QCOMPARE(entry.value(QStringLiteral("scope")).toString(), h.repository->scope());
        QCOMPARE(entry.value(QStringLiteral("savedAt")).toInteger(), h.wall.now());
        // The entry lasts no longer than the session it was loaded under.
        QCOMPARE(entry.value(QStringLiteral("expiresAt")).toInteger(), h.repository->expiresAt());
        const QJsonArray cached = entry.value(QStringLiteral("value")).toArray();
        // Every variant is cached; the line-up keeps one row per channel.
        QCOMPARE(cached.size(), liveStreamList().size());
        // The rows in memory are fewer because the line-up merges variants, while the cache keeps
        // the ungrouped rows so that a later run can line them up under other exclusions.
        QVERIFY(h.d().catalogRows.value(live).size() < cached.size());
        for (const QJsonValue row : cached)
            QVERIFY(!row.toObject().contains(QStringLiteral("_search")));
        // The rows read back carry their search keys again.
        for (const QVariant &row : h.d().catalogRows.value(live))
            QVERIFY(!row.toMap().value(QStringLiteral("_search")).toString().isEmpty());
        // 9001 and 9002 are variants of one channel, so both lead to the same entry.
        QCOMPARE(h.d().liveAliases.value(QStringLiteral("9002")), h.d().liveAliases.value(QStringLiteral("9001")));
    }

    // Each row spoils one thing and leaves the rest valid, so a miss can be traced to that change.
    // The limits are exact: 50 000 rows still fit and 50 001 do not, an age of 7 days is already
    // too old, and an end equal to the present moment has passed.
    void cacheEntriesThatDoNotFitAreMisses_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("hit");
        QTest::newRow("valid") << "" << true;
        QTest::newRow("a row of another kind") << "kind" << false;
        QTest::newRow("a row of another scope") << "scope" << false;
        QTest::newRow("a row with a password") << "password" << false;
        QTest::newRow("a row with a bad id") << "id" << false;
        QTest::newRow("a row that is not an object") << "not an object" << false;
        QTest::newRow("not a list") << "not a list" << false;
        QTest::newRow("50 000 rows") << "50000" << true;
        QTest::newRow("50 001 rows") << "50001" << false;
        QTest::newRow("expired") << "expired" << false;
        QTest::newRow("7 days old") << "old" << false;
        QTest::newRow("asked at the session's end") << "session end" << false;
    }

    void cacheEntriesThatDoNotFitAreMisses()
    {
        QFETCH(QString, change);
        QFETCH(bool, hit);
        TempDataDir dir;
        const QString scope = QStringLiteral("acc:v1");
        // The present moment is passed in as a number, so the limits can be met to the millisecond
        // without a clock.
        const qint64 now = 1'700'000'000'000;
        qint64 savedAt = now - hourMs;
        qint64 expiresAt = now + hourMs;
        qint64 sessionEnd = now + hourMs;

        QVariantList rows{cachedRow(scope, movie, QStringLiteral("1")), cachedRow(scope, movie, QStringLiteral("2"))};
        QVariant value = rows;
        // The second of two rows is changed, so each miss also shows that one good row does not
        // save the list.
        QVariantMap changed = rows.at(1).toMap();
        if (change == QLatin1String("kind"))
            changed.insert(QStringLiteral("kind"), series);
        else if (change == QLatin1String("scope"))
            changed.insert(QStringLiteral("scope"), QStringLiteral("acc:v2"));
        else if (change == QLatin1String("password"))
            changed.insert(QStringLiteral("password"), QStringLiteral("x"));
        else if (change == QLatin1String("id"))
            changed.insert(QStringLiteral("id"), QStringLiteral("0"));
        rows[1] = changed;
        if (change == QLatin1String("not an object"))
            rows[1] = QStringLiteral("row");
        // The QVariant holds its own copy of the list, so it has to be set again after the rows
        // were changed.
        value = rows;
        if (change == QLatin1String("not a list"))
            value = QVariantMap{{QStringLiteral("rows"), rows}};
        // Matches both "50000" and "50001"; toInt() then gives the number of rows to write.
        if (change.startsWith(QLatin1String("5000"))) {
            QVariantList many;
            // Counting starts at 1 because the id "0" is the bad id of another row and would make
            // the list a miss for the wrong reason.
            for (int i = 1, count = change.toInt(); i <= count; ++i)
                many.append(cachedRow(scope, movie, QString::number(i)));
            value = many;
        }
        if (change == QLatin1String("expired"))
            expiresAt = now;
        // 7 * 24 * 3 600 000 ms, so the entry is exactly seven days old.
        if (change == QLatin1String("old"))
            savedAt = now - 604'800'000;
        if (change == QLatin1String("session end"))
            sessionEnd = now;
        QVERIFY(writeCache(dir.path(), scope, QStringLiteral("catalog-v2-movie"), value, expiresAt, savedAt));

        const CatalogCacheResult result = readCatalogCache(dir.path(), scope, movie, sessionEnd, now, {});
        QCOMPARE(result.hit, hit);
        if (hit) {
            QCOMPARE(result.saved, savedAt);
            QVERIFY(!result.installed.rows.isEmpty());
            // Each id occurs once, so the index must have as many entries as there are rows.
            QCOMPARE(result.installed.index.size(), result.installed.rows.size());
            // cachedRow writes no such key, so the reader must have added it.
            QVERIFY(result.installed.rows.constFirst().toMap().contains(QStringLiteral("_search")));
        }
    }

    void aCacheMissLoadsFromTheProviderWithoutAMessage()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithoutLoads(h));
        // A damaged entry under the right name.
        const QString path = cachePath(h.dir.path(), h.repository->scope(), QStringLiteral("catalog-v2-movie"));
        // Nothing has been cached yet in this harness, so the folder may not exist and opening the
        // file for writing would fail.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The text stops inside the list and is not valid JSON, so the entry cannot be decoded.
        file.write("{\"version\": 1, \"value\": [");
        file.close();

        QCOMPARE(ensureAndWait(h, movie), std::optional<bool>(true));
        QCOMPARE(h.service.providerCalls(), 2);
        // A damaged entry is treated as a plain miss, and the viewer is told nothing as long as
        // the provider answers.
        QCOMPARE(h.repository->error(), QString());
        QCOMPARE(h.d().catalogRows.value(movie).size(), 6);
    }

    void aCacheMissHandsItsWaitersToTheProviderLoadInOrder()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithoutLoads(h));
        QStringList order;
        // No entry was ever written, so the callers first wait for a cache read that misses and
        // then for the provider load. The order and the single answer to each must survive that
        // change.
        for (int caller = 1; caller <= 3; ++caller)
            h.d().ensureCatalog(series, false, [&order, caller](bool ok) { order.append(QStringLiteral("%1 %2").arg(caller).arg(ok)); });
        QVERIFY(waitFor([&] { return order.size() == 3; }));
        QCOMPARE(order, texts({"1 1", "2 1", "3 1"}));
        QCOMPARE(h.service.providerCalls(), 2);
    }

    void aNewRunAppliesItsOwnExclusionsToTheCachedChannels()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithoutLoads(h));
        QCOMPARE(ensureAndWait(h, live), std::optional<bool>(true));
        QVERIFY(!h.d().catalogItemById(live, QStringLiteral("9007")).isEmpty());

        h.restart();
        // The exclusions change while the repository is down, so the entry on disk was written
        // when 9007 and 9101 were still allowed.
        h.service.data().livePolicy = livePolicy(policyRevisionA, {9007, QStringLiteral("9101")});
        h.server().clearLog();
        QVERIFY(signInWithoutLoads(h));
        QCOMPARE(ensureAndWait(h, live), std::optional<bool>(true));
        // No request was made, so the channels can only have been removed from the cached rows
        // themselves.
        QCOMPARE(h.service.providerCalls(), 0);
        QVERIFY(h.d().catalogItemById(live, QStringLiteral("9007")).isEmpty());
        QVERIFY(h.d().catalogItemById(live, QStringLiteral("9101")).isEmpty());
        QVERIFY(!h.d().liveAliases.contains(QStringLiteral("9007")));
        // A channel that is not excluded is still there, so the checks above do not pass merely
        // because the line-up is empty.
        QVERIFY(!h.d().catalogItemById(live, QStringLiteral("9005")).isEmpty());
    }

    void aChangeOfExclusionsDropsOnlyTheLiveCatalogue()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(h.signIn());
        QVERIFY(h.d().catalogRows.contains(live));
        h.service.data().livePolicy = livePolicy(policyRevisionA, {9007});
        QCOMPARE(h.refreshAndWait(false), std::optional<bool>(true));
        // The refresh's route load brings the channels back with the exclusion.
        QVERIFY(h.settle());
        // The movies are still in memory, as the live policy does not concern them.
        QVERIFY(h.d().catalogRows.contains(movie));
        QVERIFY(h.d().catalogItemById(live, QStringLiteral("9007")).isEmpty());
        QVERIFY(!h.d().catalogItemById(live, QStringLiteral("9005")).isEmpty());
    }

    // A load that began under the old exclusions is lined up again with the
    // new ones before anything is installed or answered.
    void aProviderLoadAcrossAChangeOfExclusionsInstallsTheNewExclusions()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        // The policy goes from 9101 to 9007. Keeping the old set would leave 9007 in, and joining
        // both sets would leave 9101 out, so the checks at the end catch either mistake.
        h.service.data().livePolicy = livePolicy(policyRevisionA, {9101});
        QVERIFY(signInWithoutLoads(h));
        h.service.data().heldProviderActions = {QStringLiteral("get_live_streams")};
        // Marks the cache as already read, so the load goes straight to the provider and no cache
        // task stands in the queue that the blocks below control.
        h.d().catalogCacheTried.insert(live);
        QSignalSpy finished(&h.d().network, &QNetworkAccessManager::finished);
        QList<bool> answers;
        h.d().ensureCatalog(live, false, [&](bool ok) { answers.append(ok); });
        QVERIFY(waitFor([&] { return h.service.heldProviderRequests(QStringLiteral("get_live_streams")) == 1; }));
        handleFinishedReplies(finished, 1); // the categories

        // The streams arrive; the pool is held before their parse can run,
        // then again once it ran, so that the normalising task is started
        // with the exclusions of now but cannot run before they change.
        std::optional<WorkerPoolBlock> block;
        connect(&h.d().network, &QNetworkAccessManager::finished, this, [&] { block.emplace(); });
        h.service.data().heldProviderActions.clear();
        QVERIFY(h.service.releaseProviderAction(QStringLiteral("get_live_streams")));
        QVERIFY(waitFor([&] { return block.has_value(); }));
        // The lambda refers to the local block, while the test object used as its context outlives
        // this function. The connection must also end so that a later reply does not block the
        // pool again.
        disconnect(&h.d().network, nullptr, this, nullptr);
        block.reset();
        // Runs the parse to its end. The pool is then held again before the posted result is
        // delivered, and delivering it starts the normalising task, which now has to wait.
        QThreadPool::globalInstance()->waitForDone();
        block.emplace();
        QCoreApplication::sendPostedEvents();
        QVERIFY(answers.isEmpty());
        h.service.data().livePolicy = livePolicy(policyRevisionB, {9007});
        // Applies the new policy directly, without a request, so the change falls exactly between
        // the start of the normalising task and its run.
        QVERIFY(h.d().applyProviderSession(h.service.providerSessionObject()));
        QCOMPARE(h.d().excludedLiveIds, QSet<QString>{QStringLiteral("9007")});
        block.reset();
        QVERIFY(waitFor([&] { return !answers.isEmpty(); }));
        QCOMPARE(answers, QList<bool>{true});
        QVERIFY(h.d().catalogItemById(live, QStringLiteral("9007")).isEmpty());
        QVERIFY(!h.d().liveAliases.contains(QStringLiteral("9007")));
        // 9101 was excluded when the load began, so its return shows that the line-up was made
        // afresh and not just trimmed by the new set.
        QVERIFY(!h.d().catalogItemById(live, QStringLiteral("9101")).isEmpty());
        QVERIFY(h.d().liveAliases.contains(QStringLiteral("9101")));
    }

    void aCacheReadAcrossAChangeOfExclusionsInstallsTheNewExclusions()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithoutLoads(h));
        QCOMPARE(ensureAndWait(h, live), std::optional<bool>(true));
        h.restart();
        QVERIFY(signInWithoutLoads(h));
        h.server().clearLog();

        QList<bool> answers;
        {
            // The cache read is started but has not run when the exclusions change.
            WorkerPoolBlock block;
            // The read is queued under the old exclusions and cannot start while the block lives.
            // Leaving this scope ends the block, after the policy has changed.
            h.d().ensureCatalog(live, false, [&](bool ok) { answers.append(ok); });
            h.service.data().livePolicy = livePolicy(policyRevisionA, {9003});
            QVERIFY(h.d().applyProviderSession(h.service.providerSessionObject()));
        }
        QVERIFY(waitFor([&] { return !answers.isEmpty(); }));
        QCOMPARE(answers, QList<bool>{true});
        // The entry holds the channels before any exclusion, so the new policy can be applied to
        // it without asking the provider.
        QCOMPARE(h.service.providerCalls(), 0);
        QVERIFY(h.d().catalogItemById(live, QStringLiteral("9003")).isEmpty());
        QVERIFY(!h.d().liveAliases.contains(QStringLiteral("9003")));
        QVERIFY(!h.d().catalogItemById(live, QStringLiteral("9004")).isEmpty());
    }

    void aResetDropsWaitersUncalledAndForgetsEverything()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(h.signIn());
        QVERIFY(!h.d().catalogRows.isEmpty());
        h.service.data().heldProviderActions = {QStringLiteral("get_vod_streams")};
        QList<bool> answers;
        // The load is forced because the movies are already in memory and would be answered at
        // once, leaving no waiter to drop.
        h.d().ensureCatalog(movie, true, [&](bool ok) { answers.append(ok); });
        QVERIFY(waitFor([&] { return h.service.heldProviderRequests(QStringLiteral("get_vod_streams")) == 1; }));

        h.d().revokeAccess();
        QVERIFY(h.d().catalogRows.isEmpty());
        QVERIFY(h.d().catalogIndex.isEmpty());
        QVERIFY(h.d().catalogLoadedAt.isEmpty());
        QVERIFY(h.d().catalogWaiters.isEmpty());
        QVERIFY(h.d().catalogCacheTried.isEmpty());
        QVERIFY(h.d().liveAliases.isEmpty());
        QCOMPARE(h.repository->busy(), false);
        h.service.data().heldProviderActions.clear();
        // The reply arrives after the reset. It must not call the dropped callback, and it must
        // not put rows back into the emptied catalogue.
        QVERIFY(h.service.releaseProviderAction(QStringLiteral("get_vod_streams")));
        drainWorkers();
        QVERIFY(answers.isEmpty());
        QVERIFY(h.d().catalogRows.isEmpty());
    }

    // A worker task started before a source reset or a sign-out finishes
    // after it: its result installs, writes and answers nothing, even when
    // the same scope is back (the source generation tells them apart).
    void aWorkerResultAfterAResetChangesNothing_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<bool>("signOut");
        // Three stages with two endings each give six rows. Each stage names the task that is
        // still queued when the reset comes.
        for (const char *stage : {"normalising", "cache read", "redone line-up"}) {
            QTest::addRow("%s, source reset", stage) << QString::fromLatin1(stage) << false;
            QTest::addRow("%s, sign-out", stage) << QString::fromLatin1(stage) << true;
        }
    }

    void aWorkerResultAfterAResetChangesNothing()
    {
        QFETCH(QString, stage);
        QFETCH(bool, signOut);
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithoutLoads(h));
        const bool fromCache = stage == QLatin1String("cache read");
        const QString kind = stage == QLatin1String("redone line-up") ? live : movie;
        const QString streams = kind == live ? QStringLiteral("get_live_streams") : QStringLiteral("get_vod_streams");
        if (fromCache) {
            // A cache entry from the run before.
            QCOMPARE(ensureAndWait(h, kind), std::optional<bool>(true));
            // The restart empties the memory but keeps the entry, so the next load has a cache
            // read to be caught in.
            h.restart();
            QVERIFY(signInWithoutLoads(h));
            h.server().clearLog();
        }
        const QString scope = h.repository->scope();
        const QString cacheFile = cachePath(h.dir.path(), scope, QStringLiteral("catalog-v2-") + kind);
        QList<bool> answers;
        std::optional<WorkerPoolBlock> block;
        // Lets the task queued now run, and holds the pool again before its
        // result is handled and starts the next task.
        const auto nextTask = [&] {
            block.reset();
            QThreadPool::globalInstance()->waitForDone();
            block.emplace();
            QCoreApplication::sendPostedEvents();
        };

        if (fromCache) {
            // The block must be in place before the call, or the read could finish before the
            // reset.
            block.emplace();
            h.d().ensureCatalog(kind, false, [&](bool ok) { answers.append(ok); });
        } else {
            // Held as the streams arrive, so that their parse and then the
            // normalising task are started but do not run.
            h.service.data().heldProviderActions = {streams};
            h.d().catalogCacheTried.insert(kind);
            QSignalSpy finished(&h.d().network, &QNetworkAccessManager::finished);
            h.d().ensureCatalog(kind, false, [&](bool ok) { answers.append(ok); });
            QVERIFY(waitFor([&] { return h.service.heldProviderRequests(streams) == 1; }));
            // The categories are handled completely here, so after the streams arrive just their
            // parse is left to run.
            handleFinishedReplies(finished, 1);
            connect(&h.d().network, &QNetworkAccessManager::finished, this, [&] { block.emplace(); });
            h.service.data().heldProviderActions.clear();
            QVERIFY(h.service.releaseProviderAction(streams));
            QVERIFY(waitFor([&] { return block.has_value(); }));
            disconnect(&h.d().network, nullptr, this, nullptr);
            // Runs the parse; handling its result queues the normalising task.
            nextTask();
            if (kind == live) {
                // The normaliser ends under other exclusions and lines the channels up again.
                h.service.data().livePolicy = livePolicy(policyRevisionA, {9003});
                // The policy changes while the normaliser is queued. When its result comes back
                // under other exclusions, a second line-up task is started, and that is the one
                // left waiting.
                QVERIFY(h.d().applyProviderSession(h.service.providerSessionObject()));
                nextTask();
            }
        }
        QVERIFY(answers.isEmpty());
        // Whatever the stage, a waiter is registered and a task is pending, so the reset really
        // has something to drop.
        QVERIFY(h.d().catalogWaiters.contains(kind));

        if (signOut) {
            h.repository->logout();
            QVERIFY(h.repository->scope().isEmpty());
        } else {
            h.d().resetProviderSource();
            QVERIFY(h.d().applyProviderSession(h.service.providerSessionObject()));
            // The scope is the same as before the reset, so comparing scopes could not tell the
            // old task's result from a new one.
            QCOMPARE(h.repository->scope(), scope);
        }
        // Lets the leftover task run now that its source is gone; the checks after it look for any
        // trace of the result.
        block.reset();
        drainWorkers();
        QVERIFY(answers.isEmpty());
        QVERIFY(!h.d().catalogRows.contains(kind));
        QVERIFY(h.d().catalogIndex.isEmpty());
        QVERIFY(h.d().liveAliases.isEmpty());
        // Only the entry of the run before, or the one the normaliser wrote
        // before the line-up was redone, is on disk.
        QCOMPARE(QFile::exists(cacheFile), stage != QLatin1String("normalising"));
        // With the log cleared after the restart, the cache stage shows no request. The other
        // stages show the one that was held, so the reset started no load of its own.
        QCOMPARE(h.service.providerCalls(streams), fromCache ? 0 : 1);
    }

    void busyHoldsWhileALoadRunsAcrossAnAccountRefresh()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithoutLoads(h));
        h.d().route = QStringLiteral("movies");
        h.service.data().heldProviderActions = {QStringLiteral("get_vod_streams")};
        // The callback is empty, as this test follows the load through the busy flag and the
        // request count.
        h.d().ensureCatalog(movie, false, {});
        QVERIFY(waitFor([&] { return h.service.heldProviderRequests(QStringLiteral("get_vod_streams")) == 1; }));

        // The refresh's end leaves the flag set, and its route load joins the running load.
        QCOMPARE(h.refreshAndWait(false), std::optional<bool>(true));
        // The account refresh and the load share the busy flag, so the end of the first must not
        // clear it under the second.
        QVERIFY(h.repository->busy());
        h.service.data().heldProviderActions.clear();
        QVERIFY(h.service.releaseProviderAction(QStringLiteral("get_vod_streams")));
        QVERIFY(h.settle());
        QCOMPARE(h.d().catalogRows.value(movie).size(), 6);
        // One request in all: the refresh's route load waited for the running one and did not ask
        // again.
        QCOMPARE(h.service.providerCalls(QStringLiteral("get_vod_streams")), 1);
    }

    void busyHoldsWhileALoadOfAnotherKindRunsAcrossAnAccountRefresh()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithoutLoads(h));
        h.d().route = QStringLiteral("movies");
        // The movies are loaded beforehand, so the refresh's route load has nothing to fetch and
        // the live load alone keeps the repository busy.
        QCOMPARE(ensureAndWait(h, movie), std::optional<bool>(true));
        h.service.data().heldProviderActions = {QStringLiteral("get_live_streams")};
        h.d().ensureCatalog(live, false, {});
        QVERIFY(waitFor([&] { return h.service.heldProviderRequests(QStringLiteral("get_live_streams")) == 1; }));

        // The refresh ends beside the live load; its route load finds the movies in memory.
        QCOMPARE(h.refreshAndWait(false), std::optional<bool>(true));
        QVERIFY(h.repository->busy());
        // The periodic refresh waits for the load.
        const int refreshes = h.count("GET", QStringLiteral("/me"));
        h.d().refreshAccountOnTimer();
        QVERIFY(!h.d().accountRefreshRunning);
        // The timer's refresh did not start, and the unchanged count shows that no request for the
        // account went out either.
        QCOMPARE(h.count("GET", QStringLiteral("/me")), refreshes);

        h.service.data().heldProviderActions.clear();
        QVERIFY(h.service.releaseProviderAction(QStringLiteral("get_live_streams")));
        QVERIFY(h.settle());
        QVERIFY(!h.repository->busy());
        QVERIFY(h.d().catalogRows.contains(live));
    }

    void aLoadWithoutAValidGrantFailsAtOnce()
    {
        RepositoryHarness h;
        QList<bool> answers;
        h.d().ensureCatalog(movie, false, [&](bool ok) { answers.append(ok); });
        // Nobody has signed in, so the answer is a failure given before ensureCatalog returns,
        // with no request and no busy phase.
        QCOMPARE(answers, QList<bool>{false});
        QCOMPARE(h.service.providerCalls(), 0);
        QVERIFY(!h.repository->busy());
    }

    void refreshReloadsTheRouteFromTheProvider()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        // The route is chosen before signing in, so the sign-in loads just the movies: two
        // requests, where home would need six.
        h.repository->navigate(QStringLiteral("movies"));
        QVERIFY(h.signIn());
        QCOMPARE(h.service.providerCalls(), 2);
        // Eight movies replace the six loaded at sign-in, so the new size alone shows that the
        // rows came from the second load.
        h.service.data().providerLists.insert(QStringLiteral("get_vod_streams"), movieStreamList(8));
        h.repository->refresh();
        QVERIFY(waitFor([&] { return h.d().catalogRows.value(movie).size() == 8; }));
        // One request from the sign-in and one from the refresh. The series are not on this page,
        // so they are not asked for.
        QCOMPARE(h.service.providerCalls(QStringLiteral("get_vod_streams")), 2);
        QCOMPARE(h.service.providerCalls(QStringLiteral("get_series")), 0);
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
