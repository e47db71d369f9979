/*
 * Runs a repository against a fake service and checks the personal library: favourites, watched
 * marks, their cache and the analytics events they cause. A test sets the service's data or queues
 * a reply, signs in or toggles something, waits for the outcome and then compares the public state
 * with the internal state behind d(). A reply must be queued before the call that asks for it.
 * Tests that expect an answer to change nothing first wait until it is counted and then drain the
 * workers, since otherwise they could pass before it was handled.
 */
#include "repository/desktoprepository.h"

#include "analytics/analyticsschema.h"
#include "libraryfixtures.h"
#include "store/metadatacache.h"
#include "support/analyticsprobe.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString libraryPath = QStringLiteral("/me/personal-library");
const QString favoritesPath = QStringLiteral("/me/personal-library/favorites");
// The same message is expected for a refused addition and a refused removal.
const QString failedMessage = QStringLiteral("Listen güncellenemedi.");

// A body that is not JSON, or has no ref object, gives an empty object, so the comparison in the
// test fails instead of the helper.
QJsonObject sentReference(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("ref")).toObject();
}

// Gives kind:id texts such as movie:1002, sorted so that tests do not depend on the order in which
// the repository lists its favourites.
QStringList favoriteIds(const DesktopRepository &repository)
{
    QStringList ids;
    for (const QVariant &favorite : repository.favorites())
        ids.append(favorite.toMap().value(QStringLiteral("kind")).toString() + QLatin1Char(':')
                   + favorite.toMap().value(QStringLiteral("id")).toString());
    ids.sort();
    return ids;
}

} // namespace

// Each test that signs in builds its own RepositoryHarness, so no account, service data or cache
// directory is carried from one to the next.
class TestLibrary : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other tests, so that standard paths already point to Qt's test locations
    // when the first repository is built.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void theServicesLibraryResolvesToCatalogueRows()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        // Three of these have a catalogue row. Movie 1999 has none, which separates the count of
        // references from the count of rows below.
        h.service.data().libraryFavorites = {libraryReference(QStringLiteral("movie"), QStringLiteral("1002")),
                                             libraryReference(QStringLiteral("series"), QStringLiteral("5001")),
                                             libraryReference(QStringLiteral("live"), QStringLiteral("9005")),
                                             libraryReference(QStringLiteral("movie"), QStringLiteral("1999"))};
        h.service.data().libraryWatched = {
            libraryReference(QStringLiteral("episode"), QStringLiteral("500111"), QStringLiteral("5001"))};
        // The page is chosen before signing in, so the items counted below are those of the
        // favourites page.
        h.repository->navigate(QStringLiteral("favorites"));
        QVERIFY(h.signIn());
        // The library asks for the catalogues its references name.
        QVERIFY(waitFor([&] { return h.repository->favorites().size() == 3; }));
        QVERIFY(settlePage(h));
        QCOMPARE(favoriteIds(*h.repository), (QStringList{QStringLiteral("live:9005"), QStringLiteral("movie:1002"),
                                                          QStringLiteral("series:5001")}));
        // A reference without a catalogue row stays a reference.
        QCOMPARE(h.d().favoriteReferences.size(), 4);
        QCOMPARE(h.repository->items().size(), 3);

        QVERIFY(h.repository->isFavorite(row(h, QStringLiteral("movie"), QStringLiteral("1002"))));
        QVERIFY(!h.repository->isFavorite(row(h, QStringLiteral("movie"), QStringLiteral("1001"))));
        const QVariantMap episode{{QStringLiteral("kind"), QStringLiteral("episode")},
                                  {QStringLiteral("id"), QStringLiteral("500111")},
                                  {QStringLiteral("seriesID"), QStringLiteral("5001")},
                                  {QStringLiteral("scope"), h.repository->scope()}};
        // The two questions use different keys: the favourite is found through series 5001, the
        // watched mark through episode 500111 itself.
        QVERIFY(h.repository->isFavorite(episode)); // as its series
        QVERIFY(h.repository->isWatched(episode));

        // Items of an earlier scope are neither.
        QVariantMap stale = episode;
        // Nothing but the scope changes, so the two refusals below can only come from it.
        stale.insert(QStringLiteral("scope"), QStringLiteral("demo-account:demo-v0"));
        QVERIFY(!h.repository->isFavorite(stale));
        QVERIFY(!h.repository->isWatched(stale));

        // The library is cached for the scope.
        const QVariantMap cached =
            readCache(h.dir.path(), h.repository->scope(), QStringLiteral("library"), h.repository->expiresAt(),
                      h.wall.now())
                .toMap();
        // Rows and references are cached side by side. The three rows leave out movie 1999, while
        // the four references keep it.
        QCOMPARE(cached.value(QStringLiteral("favorites")).toList().size(), 3);
        QCOMPARE(cached.value(QStringLiteral("references")).toList().size(), 4);
        // A watched key is kind, series and id joined by colons.
        QCOMPARE(cached.value(QStringLiteral("watched")).toList(), QVariantList{QStringLiteral("episode:5001:500111")});
    }

    // Each limit is tried at its last accepted size and one above it, with the other list kept to
    // a single entry.
    void limitsOfTheServicesLibrary_data()
    {
        QTest::addColumn<int>("favorites");
        QTest::addColumn<int>("watched");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("500 and 20,000") << 500 << 20000 << true;
        QTest::newRow("501 favourites") << 501 << 1 << false;
        QTest::newRow("20,001 watched") << 1 << 20001 << false;
    }

    void limitsOfTheServicesLibrary()
    {
        QFETCH(int, favorites);
        QFETCH(int, watched);
        QFETCH(bool, accepted);
        RepositoryHarness h;
        // The ids differ, here from 1001 upwards, because references are kept by key and repeated
        // ones would make the count come out too small.
        for (int i = 1; i <= favorites; ++i)
            h.service.data().libraryFavorites.append(libraryReference(QStringLiteral("movie"), QString::number(1000 + i)));
        for (int i = 1; i <= watched; ++i) {
            h.service.data().libraryWatched.append(
                libraryReference(QStringLiteral("episode"), QString::number(700000 + i), QStringLiteral("5001")));
        }
        // Counting starts before the sign-in, so that the first answer for the library is not
        // missed.
        ServiceReplies replies(h, libraryPath);
        QVERIFY(signInWithoutLoads(h));
        QVERIFY(waitFor([&] { return replies.count == 1; }));
        drainWorkers();
        // One list over its limit refuses the whole answer: with 501 favourites the single watched
        // episode is not taken either, and nothing is cut down to fit.
        QCOMPARE(h.d().favoriteReferences.size(), accepted ? favorites : 0);
        QCOMPARE(h.d().watchedKeys.size(), accepted ? watched : 0);
    }

    void entriesThatDoNotBelongAreDropped_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<bool>("kept");
        const QJsonObject movie = libraryReference(QStringLiteral("movie"), QStringLiteral("1002"));
        const QJsonObject episode = libraryReference(QStringLiteral("episode"), QStringLiteral("500111"),
                                                     QStringLiteral("5001"));
        // The entry is taken by value, so each row changes a copy and the movie and episode stay
        // intact for the rows after it.
        const auto with = [](QJsonObject entry, const char *key, const QJsonValue &value) {
            entry.insert(QLatin1String(key), value);
            return entry;
        };
        QTest::newRow("a favourite") << movie << false << true;
        // A numeric id is taken like its text form; the test below finds it under the same key,
        // movie::1002.
        QTest::newRow("a favourite with a numeric id") << with(movie, "id", 1002) << false << true;
        QTest::newRow("another source version") << with(movie, "sourceVersion", QStringLiteral("demo-v2")) << false << false;
        QTest::newRow("a capital Personal") << with(movie, "source", QStringLiteral("Personal")) << false << false;
        // A default QJsonValue is null, so the source field is still present here but holds no
        // text.
        QTest::newRow("no source") << with(movie, "source", QJsonValue()) << false << false;
        QTest::newRow("a letter id") << with(movie, "id", QStringLiteral("10a2")) << false << false;
        // An empty series id is already enough to drop a movie: the field must not be there at
        // all.
        QTest::newRow("a favourite with a series id") << with(movie, "seriesId", QString()) << false << false;
        QTest::newRow("an episode as favourite") << episode << false << false;
        QTest::newRow("an upper-case kind") << with(movie, "kind", QStringLiteral("Movie")) << false << false;
        QTest::newRow("a watched episode") << episode << true << true;
        // The episode does carry a series id, but x is not a number.
        QTest::newRow("a watched episode without series") << with(episode, "seriesId", QStringLiteral("x")) << true << false;
        // The same movie is kept as a favourite in the first row; in the watched list it is
        // dropped.
        QTest::newRow("a watched movie") << movie << true << false;
    }

    void entriesThatDoNotBelongAreDropped()
    {
        QFETCH(QJsonObject, entry);
        QFETCH(bool, watched);
        QFETCH(bool, kept);
        RepositoryHarness h;
        (watched ? h.service.data().libraryWatched : h.service.data().libraryFavorites).append(entry);
        ServiceReplies replies(h, libraryPath);
        QVERIFY(signInWithoutLoads(h));
        QVERIFY(waitFor([&] { return replies.count == 1; }));
        drainWorkers();
        // The library belongs to the current scope even when its only entry was dropped. One bad
        // entry is left out alone, unlike a list over its limit, which refuses the whole answer.
        QCOMPARE(h.d().libraryScope, h.repository->scope());
        QCOMPARE((watched ? h.d().watchedKeys.size() : h.d().favoriteReferences.size()), kept ? 1 : 0);
        // The middle part of the key is the series id, which is empty for a movie, hence the two
        // colons.
        if (kept && !watched)
            QVERIFY(h.d().favoriteReferences.contains(QStringLiteral("movie::1002")));
        if (kept && watched)
            QVERIFY(h.d().watchedKeys.contains(QStringLiteral("episode:5001:500111")));
    }

    void togglingAnEpisodeTogglesItsSeries()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithCatalogue(h));
        // The wishlist events are looked up in the analytics queue, so analytics must be available
        // before the first toggle.
        QVERIFY(waitFor([&] { return h.repository->analyticsAvailable(); }));
        AnalyticsTestProbe analytics(*h.d().analytics);
        const QVariantMap episode{{QStringLiteral("kind"), QStringLiteral("episode")},
                                  {QStringLiteral("id"), QStringLiteral("500111")},
                                  {QStringLiteral("seriesID"), QStringLiteral("5001")},
                                  {QStringLiteral("extension"), QStringLiteral("mp4")},
                                  {QStringLiteral("scope"), h.repository->scope()}};
        // Taken before the toggle, as the starting point for the comparison below.
        const int revision = h.repository->libraryRevision();

        h.repository->toggleFavorite(episode);
        QVERIFY(waitFor([&] { return h.repository->isFavorite(episode); }));
        QCOMPARE(favoriteIds(*h.repository), QStringList{QStringLiteral("series:5001")});
        // A lower bound, not an exact count. A refused change, by contrast, leaves the revision as
        // it was.
        QVERIFY(h.repository->libraryRevision() >= revision + 2);
        const QList<RecordedRequest> added = h.server().requests("PUT", favoritesPath);
        QCOMPARE(added.size(), 1);
        // The whole object is compared, so a field left over from the episode, such as its
        // extension or series id, would fail here.
        QCOMPARE(sentReference(added.first()),
                 (QJsonObject{{QStringLiteral("source"), QStringLiteral("personal")},
                              {QStringLiteral("sourceVersion"), QStringLiteral("demo-v1")},
                              {QStringLiteral("kind"), QStringLiteral("series")},
                              {QStringLiteral("id"), QStringLiteral("5001")}}));
        QVERIFY(analytics.queuedNames().contains(QStringLiteral("add_to_wishlist")));

        // Added through the episode and removed through the series row: both must lead to the same
        // favourite.
        h.repository->toggleFavorite(row(h, QStringLiteral("series"), QStringLiteral("5001")));
        QVERIFY(waitFor([&] { return !h.repository->isFavorite(episode); }));
        const QList<RecordedRequest> removed = h.server().requests("DELETE", favoritesPath);
        QCOMPARE(removed.size(), 1);
        // Wrapped in a QJsonValue so that the type counts as well: the id must be sent as text,
        // not as a number.
        QCOMPARE(sentReference(removed.first()).value(QStringLiteral("id")), QJsonValue(QStringLiteral("5001")));
        QVERIFY(analytics.queuedNames().contains(QStringLiteral("remove_from_wishlist")));
        // Looks at the service's own list, to show that the removal arrived there and was not only
        // applied locally.
        QVERIFY(h.service.data().libraryFavorites.isEmpty());
    }

    // The wishlist events name the item by its kind, pseudonym and title,
    // and belong to the analytics epoch of the toggle.
    void wishlistEventsDescribeTheItemInTheirEpoch()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithCatalogue(h));
        QVERIFY(waitFor([&] { return h.repository->analyticsAvailable(); }));
        // The probe is built anew on each call, so it reads the analytics object as it stands
        // then, also after the consent changes below.
        const auto params = [&h](const char *name) {
            return AnalyticsTestProbe(*h.d().analytics).paramsOf(QString::fromLatin1(name));
        };
        const QVariantMap movie = row(h, QStringLiteral("movie"), QStringLiteral("1003"));
        // The id is sent only as the hash of kind:id, here movie:1003, while the title goes out as
        // it is.
        const QVariantMap movieParams{{QStringLiteral("content_type"), QStringLiteral("movie")},
                                      {QStringLiteral("content_id"), analyticsHash(QStringLiteral("movie:1003"))},
                                      {QStringLiteral("content_name"), QStringLiteral("Film 3")}};
        h.repository->toggleFavorite(movie);
        QVERIFY(waitFor([&] { return h.repository->isFavorite(movie); }));
        // Compares the full list, so a second event for the same toggle would fail too.
        QCOMPARE(params("add_to_wishlist"), QList<QVariantMap>{movieParams});
        h.repository->toggleFavorite(movie);
        QVERIFY(waitFor([&] { return !h.repository->isFavorite(movie); }));
        QCOMPARE(params("remove_from_wishlist"), QList<QVariantMap>{movieParams});

        // An episode stands for its series.
        const QVariantMap episode{{QStringLiteral("kind"), QStringLiteral("episode")},
                                  {QStringLiteral("id"), QStringLiteral("500111")},
                                  {QStringLiteral("seriesID"), QStringLiteral("5001")},
                                  {QStringLiteral("extension"), QStringLiteral("mp4")},
                                  {QStringLiteral("scope"), h.repository->scope()}};
        h.repository->toggleFavorite(episode);
        QVERIFY(waitFor([&] { return h.repository->isFavorite(episode); }));
        // The movie's event is at index 0, so the series is at 1. If it were missing, value would
        // give an empty map and the comparison would fail without reading past the end.
        QCOMPARE(params("add_to_wishlist").value(1),
                 (QVariantMap{{QStringLiteral("content_type"), QStringLiteral("series")},
                              {QStringLiteral("content_id"), analyticsHash(QStringLiteral("series:5001"))},
                              {QStringLiteral("content_name"), QStringLiteral("Dizi 1")}}));

        // A change confirmed after a consent change records nothing.
        h.repository->toggleFavorite(movie);
        // The test does not wait between the toggle and these two calls, so consent goes off and
        // on again before the confirmation is awaited. The change itself still goes through; only
        // its event is lost.
        h.repository->setAnalyticsConsent(false);
        h.repository->setAnalyticsConsent(true);
        QVERIFY(waitFor([&] { return h.repository->isFavorite(movie); }));
        drainWorkers();
        // The list is empty altogether: the two additions recorded earlier in this test are gone
        // from the queue as well.
        QVERIFY(params("add_to_wishlist").isEmpty());
    }

    void theHeartWaitsForTheService()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithCatalogue(h));
        const QVariantMap movie = row(h, QStringLiteral("movie"), QStringLiteral("1003"));
        // Holding the answer keeps the change between sent and confirmed for as long as the checks
        // below need.
        h.server().enqueue("PUT", favoritesPath, FakeReply::hold());
        h.repository->toggleFavorite(movie);
        // Waits until the request has reached the service. Checked any earlier, the heart would be
        // off simply because nothing had been sent.
        QVERIFY(waitFor([&] { return h.server().heldCount("PUT", favoritesPath) == 1; }));
        QVERIFY(!h.repository->isFavorite(movie));
        QVERIFY(h.d().favoriteReferences.isEmpty());
        QVERIFY(h.server().respondHeld("PUT", favoritesPath, FakeReply::json(QJsonObject{{QStringLiteral("ok"), true}})));
        QVERIFY(waitFor([&] { return h.repository->isFavorite(movie); }));
        // A movie's reference carries its file extension, unlike the series reference in the test
        // above, which has four fields and no extension.
        QCOMPARE(sentReference(h.server().requests("PUT", favoritesPath).first()).value(QStringLiteral("extension")),
                 QJsonValue(QStringLiteral("mp4")));
    }

    // Only a successful status together with a boolean true in ok confirms a change. Each row
    // breaks one part of that, the last one only the status.
    void aRefusedChangeSaysSoAndChangesNothing_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("ok false") << FakeReply::json(QJsonObject{{QStringLiteral("ok"), false}});
        QTest::newRow("ok as text") << FakeReply::json(QJsonObject{{QStringLiteral("ok"), QStringLiteral("true")}});
        QTest::newRow("no ok") << FakeReply::json(QJsonObject());
        QTest::newRow("500 with ok") << FakeReply::json(500, QJsonObject{{QStringLiteral("ok"), true}});
    }

    void aRefusedChangeSaysSoAndChangesNothing()
    {
        QFETCH(FakeReply, reply);
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithCatalogue(h));
        const QVariantMap movie = row(h, QStringLiteral("movie"), QStringLiteral("1003"));
        const int revision = h.repository->libraryRevision();
        h.server().enqueue("PUT", favoritesPath, reply);
        h.repository->toggleFavorite(movie);
        // The change leaves no other trace when it is refused, so the error text is what the test
        // can wait for.
        QVERIFY(waitFor([&] { return !h.repository->error().isEmpty(); }));
        QCOMPARE(h.repository->error(), failedMessage);
        QVERIFY(!h.repository->isFavorite(movie));
        QVERIFY(h.d().favoriteReferences.isEmpty());
        // An unchanged revision shows that the library was not altered and then set back.
        QCOMPARE(h.repository->libraryRevision(), revision);
    }

    void removingAChannelRemovesEveryVariantUntilOneIsRefused()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        // TRT 1 in two variants: the line-up keeps one row for both.
        h.service.data().libraryFavorites = {libraryReference(QStringLiteral("live"), QStringLiteral("9001")),
                                             libraryReference(QStringLiteral("live"), QStringLiteral("9002"))};
        h.repository->navigate(QStringLiteral("live"));
        QVERIFY(h.signIn());
        // Two references but one row: both variants are resolved to the same channel.
        QVERIFY(waitFor([&] { return h.repository->favorites().size() == 1; }));
        const QVariantMap channel = h.repository->favorites().first().toMap();
        QVERIFY(h.repository->isFavorite(channel));

        // Queued replies are used in order: the first removal is confirmed and the second is
        // refused.
        h.server().enqueue("DELETE", favoritesPath, FakeReply::json(QJsonObject{{QStringLiteral("ok"), true}}));
        h.server().enqueue("DELETE", favoritesPath, FakeReply::json(500, QJsonObject()));
        h.repository->toggleFavorite(channel);
        QVERIFY(waitFor([&] { return !h.repository->error().isEmpty(); }));
        QCOMPARE(h.repository->error(), failedMessage);
        const QList<RecordedRequest> removals = h.server().requests("DELETE", favoritesPath);
        QCOMPARE(removals.size(), 2);
        // The variants may be removed in either order, so the ids are sorted before they are
        // compared.
        QStringList sent{sentReference(removals.at(0)).value(QStringLiteral("id")).toString(),
                         sentReference(removals.at(1)).value(QStringLiteral("id")).toString()};
        sent.sort();
        QCOMPARE(sent, (QStringList{QStringLiteral("9001"), QStringLiteral("9002")}));
        // The first removal stays; the refused one is kept, and nothing is resolved again.
        QCOMPARE(h.d().favoriteReferences.size(), 1);
        // The second request was the refused one, so its id must be the one that remains,
        // whichever variant it was.
        QVERIFY(h.d().favoriteReferences.contains(QStringLiteral("live::")
                                                  + sentReference(removals.at(1)).value(QStringLiteral("id")).toString()));
        // The channel is still a favourite through the variant that is left, so its row stays.
        QCOMPARE(h.repository->favorites().size(), 1);
    }

    void anAnswerAskedForBeforeAConfirmedChangeIsDropped()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithCatalogue(h));
        // Queued only after the sign-in, so that it is the read started on the next line that is
        // held.
        h.server().enqueue("GET", libraryPath, FakeReply::hold());
        h.d().loadLibrary(true);
        QVERIFY(waitFor([&] { return h.server().heldCount("GET", libraryPath) == 1; }));

        const QVariantMap movie = row(h, QStringLiteral("movie"), QStringLiteral("1004"));
        // This change is sent and confirmed while the older read is still waiting for its answer.
        h.repository->toggleFavorite(movie);
        QVERIFY(waitFor([&] { return h.repository->isFavorite(movie); }));

        // The service's older view knew nothing of it.
        ServiceReplies replies(h, libraryPath);
        // The late answer lists no favourites. Applied as it is, it would take away the one just
        // confirmed.
        QVERIFY(h.server().respondHeld("GET", libraryPath,
                                       FakeReply::json(QJsonObject{{QStringLiteral("favorites"), QJsonArray()},
                                                                   {QStringLiteral("watched"), QJsonArray()}})));
        QVERIFY(waitFor([&] { return replies.count == 1; }));
        // The answer has been counted but may still be in work; without this the checks could pass
        // before it had a chance to do harm.
        drainWorkers();
        QVERIFY(h.repository->isFavorite(movie));
        QCOMPARE(h.d().favoriteReferences.size(), 1);
    }

    // The service cannot know a mark it has not confirmed yet: the library
    // read in between keeps it.
    void aWatchedMarkInFlightSurvivesALibraryRead()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        serveSeriesInfo(h.service, 1);
        QVERIFY(signInWithCatalogue(h));
        // The series detail is loaded before the episode is looked up. A detail that never arrived
        // is treated like an empty one, so both fail here.
        QVERIFY(!askDetail(h, row(h, QStringLiteral("series"), QStringLiteral("5001"))).detail->value_or(QVariantMap()).isEmpty());
        const QVariantMap episode = episodeOf(h, QStringLiteral("5001"), episodeId(5001, 1, 2));
        const QString watchedPath = QStringLiteral("/me/personal-library/watched");
        h.server().enqueue("PUT", watchedPath, FakeReply::hold());
        // Saved at 1,195,000 of 1,200,000, so 5,000 before the end, which sends a watched mark to
        // the service.
        h.repository->saveProgress(episode, 1'195'000, 1'200'000, true);
        QVERIFY(waitFor([&] { return h.server().heldCount("PUT", watchedPath) == 1; }));

        // Created after the sign-in, so that the count of 1 below stands for the read started on
        // the next line.
        ServiceReplies replies(h, libraryPath);
        h.d().loadLibrary(true);
        QVERIFY(waitFor([&] { return replies.count == 1; }));
        drainWorkers();
        QCOMPARE(h.d().libraryScope, h.repository->scope());
        // The service's data has no watched episode, so after this read the mark can only come
        // from the change still in flight.
        QVERIFY(h.repository->isWatched(episode));

        QVERIFY(h.server().respondHeld("PUT", watchedPath, FakeReply::json(QJsonObject{{QStringLiteral("ok"), true}})));
        // The confirmation ends the pending state; the mark must then hold without it.
        QVERIFY(waitFor([&] { return h.d().watchedPending.isEmpty(); }));
        QVERIFY(h.repository->isWatched(episode));
    }

    // Every row but the first spoils the cached library in one way, and one flaw is enough for the
    // whole entry to be ignored.
    void aNewScopeStartsFromItsCachedLibrary_data()
    {
        QTest::addColumn<QString>("flaw");
        QTest::newRow("as cached") << "";
        QTest::newRow("an episode among the favourites") << "episode";
        QTest::newRow("a favourite of another scope") << "scope";
        QTest::newRow("501 favourites") << "too many";
        QTest::newRow("a favourite channel the live policy now excludes") << "excluded live";
    }

    void aNewScopeStartsFromItsCachedLibrary()
    {
        QFETCH(QString, flaw);
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithCatalogue(h));
        const QString scope = h.repository->scope();
        // A valid favourite comes first in every row, so that a refusal can only be due to what is
        // added after it.
        QVariantList favorites{row(h, QStringLiteral("movie"), QStringLiteral("1002"))};
        if (flaw == QLatin1String("episode")) {
            favorites.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("episode")},
                                         {QStringLiteral("id"), QStringLiteral("500111")},
                                         {QStringLiteral("seriesID"), QStringLiteral("5001")},
                                         {QStringLiteral("scope"), scope}});
        } else if (flaw == QLatin1String("scope")) {
            QVariantMap stranger = favorites.first().toMap();
            // The same movie with only its scope changed.
            stranger.insert(QStringLiteral("scope"), QStringLiteral("demo-account:other"));
            favorites.append(stranger);
        } else if (flaw == QLatin1String("too many")) {
            // The list already holds one movie and is filled with copies of it up to 501, one over
            // the limit. Entries are counted, not distinct titles.
            while (favorites.size() < 501)
                favorites.append(favorites.first());
        } else if (flaw == QLatin1String("excluded live")) {
            // The row is taken while the channel is still allowed. The policy changes only
            // afterwards, so the next run meets a cached favourite that it now excludes.
            favorites.append(row(h, QStringLiteral("live"), QStringLiteral("9004")));
            h.service.data().livePolicy = {{QStringLiteral("revision"), QString(64, QLatin1Char('a'))},
                                           {QStringLiteral("excludedIds"), QJsonArray{9004}}};
        }
        // The second reference has an older source version. That is not a flaw of the entry: the
        // reference is left out and the rest is used.
        const QVariantMap entry{
            {QStringLiteral("favorites"), favorites},
            {QStringLiteral("references"),
             QVariantList{libraryReference(QStringLiteral("movie"), QStringLiteral("1002")).toVariantMap(),
                          libraryReference(QStringLiteral("movie"), QStringLiteral("1005"), QString(),
                                           QStringLiteral("demo-v0"))
                              .toVariantMap()}},
            {QStringLiteral("watched"), QVariantList{QStringLiteral("episode:5001:500112")}}};
        // Written with the repository's own scope, expiry and clock, so that none of these is a
        // reason to pass the entry over.
        QVERIFY(writeCache(h.dir.path(), scope, QStringLiteral("library"), entry, h.repository->expiresAt(), h.wall.now()));

        // A new run; the service's answer is held back.
        h.restart();
        // With the service's answer held back, whatever the library contains below can only come
        // from the cache.
        h.server().enqueue("GET", libraryPath, FakeReply::hold());
        QVERIFY(signInWithoutLoads(h));
        QVERIFY(waitFor([&] { return h.server().heldCount("GET", libraryPath) == 1; }));
        if (flaw.isEmpty()) {
            QCOMPARE(h.d().libraryScope, scope);
            QCOMPARE(favoriteIds(*h.repository), QStringList{QStringLiteral("movie:1002")});
            // Movie 1005, whose source version is demo-v0, is missing here, while the rest of the
            // cached entry was taken over.
            QCOMPARE(h.d().favoriteReferences.keys(), QStringList{QStringLiteral("movie::1002")});
            QVERIFY(h.d().watchedKeys.contains(QStringLiteral("episode:5001:500112")));
        } else {
            // Makes sure the new policy has arrived, so that the empty library below is judged
            // against it. The id was sent as the number 9004 and is kept as text.
            if (flaw == QLatin1String("excluded live"))
                QVERIFY(h.d().excludedLiveIds.contains(QStringLiteral("9004")));
            // An empty scope means the cached entry was not adopted at all: its valid movie, its
            // references and its watched episode are ignored together.
            QCOMPARE(h.d().libraryScope, QString());
            QVERIFY(h.repository->favorites().isEmpty());
            QVERIFY(h.d().favoriteReferences.isEmpty());
            QVERIFY(h.d().watchedKeys.isEmpty());
        }
    }

    void aSourceResetEmptiesTheLibrary()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        h.service.data().libraryFavorites = {libraryReference(QStringLiteral("movie"), QStringLiteral("1002"))};
        h.service.data().libraryWatched = {
            libraryReference(QStringLiteral("episode"), QStringLiteral("500111"), QStringLiteral("5001"))};
        QVERIFY(signInWithCatalogue(h));
        // Waits until the library is filled, since emptying it would otherwise prove nothing.
        QVERIFY(waitFor([&] { return h.repository->favorites().size() == 1; }));
        const int revision = h.repository->libraryRevision();
        // Put in by hand, because no change is in flight here and the reset must clear the pending
        // marks too.
        h.d().watchedPending.insert(QStringLiteral("episode:5001:500112"));

        h.d().resetProviderSource();
        QVERIFY(h.repository->favorites().isEmpty());
        QVERIFY(h.d().favoriteReferences.isEmpty());
        QVERIFY(h.d().watchedKeys.isEmpty());
        QVERIFY(h.d().watchedPending.isEmpty());
        // Without a scope the emptied library no longer passes for that of the account, in
        // contrast to one that was read and found empty.
        QCOMPARE(h.d().libraryScope, QString());
        // Emptying the library counts as a change, so the revision must move on.
        QVERIFY(h.repository->libraryRevision() > revision);
    }
};

// The tests need an event loop for the requests but no window system, so the main function is the
// one without a GUI.
QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"
