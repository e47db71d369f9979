/*
 * Drives a DesktopRepository against a fake service to check where a series' seasons and episodes
 * come from: memory, the disk cache or a provider request. Tests prepare the fake replies, sign in
 * so that the catalogue rows exist, and then ask. askDetail and resolve reach the detail without
 * opening the dialog, while showSeries also sets what seriesDetail(), busy() and error() report.
 * Time is the harness clock, moved by hand, so ages are exact to the millisecond. Replies can be
 * held and released to place a navigation or a refresh between a request and its answer.
 */
#include "repository/desktoprepository.h"

#include "catalog/series.h"
#include "libraryfixtures.h"
#include "store/metadatacache.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString series = QStringLiteral("series");
const QString seriesInfoAction = QStringLiteral("get_series_info");
// Compared literally with error(), so a change to the message in the repository has to be made
// here too.
const QString failedMessage = QStringLiteral("Bölümler yüklenemedi.");
// 7 x 24 x 3,600,000 ms. An entry of exactly this age no longer serves.
constexpr qint64 weekMs = 604'800'000;
// 6 x 3,600,000 ms. An entry of exactly this age still serves but is refreshed behind the answer.
constexpr qint64 sixHoursMs = 21'600'000;

// The repository's maps are keyed by text while the fixtures count in integers, so 5001 has to
// become "5001" for lookups.
QString name(int seriesId)
{
    return QString::number(seriesId);
}

} // namespace

class TestSeriesDetail : public QObject
{
    Q_OBJECT

private slots:
    // Qt's test mode moves the standard locations to separate test directories, which keeps the
    // run away from the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void episodesResolveThroughTheirSeries()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        serveSeriesInfo(h.service, 4);
        QVERIFY(signInWithCatalogue(h));

        // The reference holds neither title nor season, so the values checked below can only come
        // from the loaded detail.
        QVariantMap reference{{QStringLiteral("kind"), QStringLiteral("episode")},
                              {QStringLiteral("id"), episodeId(5001, 2, 1)},
                              {QStringLiteral("seriesID"), QStringLiteral("5001")},
                              {QStringLiteral("scope"), h.repository->scope()}};
        const std::optional<QVariantMap> episode = resolve(h, reference);
        QVERIFY(episode.has_value());
        QCOMPARE(episode->value(QStringLiteral("title")).toString(), QStringLiteral("Bölüm 2.1"));
        QCOMPARE(episode->value(QStringLiteral("season")).toInt(), 2);
        QCOMPARE(episode->value(QStringLiteral("seriesID")).toString(), QStringLiteral("5001"));

        // An id the series does not have, or another scope, resolves to nothing.
        reference.insert(QStringLiteral("id"), episodeId(5001, 3, 1));
        // The expected value is an optional that holds an empty map, which is not the same as an
        // empty optional: an answer came, and it was nothing.
        QCOMPARE(resolve(h, reference), std::optional<QVariantMap>(QVariantMap()));
        // The id is made valid again so that the foreign scope is the only reason left to refuse.
        reference.insert(QStringLiteral("id"), episodeId(5001, 2, 1));
        reference.insert(QStringLiteral("scope"), QStringLiteral("demo-account:other"));
        const int calls = h.service.providerCalls(seriesInfoAction);
        bool answered = false;
        // canonical is called directly because the callback has to run before it returns. The flag
        // turns true only if the callback runs and brings an empty map.
        h.d().canonical(reference, [&](QVariantMap value) { answered = value.isEmpty(); });
        QVERIFY(answered); // refused at once
        // The refusal is decided from the reference alone and costs no provider request.
        QCOMPARE(h.service.providerCalls(seriesInfoAction), calls);
    }

    void aVariantChannelResolvesToTheKeptOne()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithCatalogue(h));
        // The kept channel is among its own aliases; a dropped variant is not a row.
        QString variant;
        QString kept;
        // liveAliases maps a channel id to the id of the channel that was kept. A kept channel
        // maps to itself, so the first pair with different ends is a dropped variant, and the
        // search stops there.
        for (auto it = h.d().liveAliases.cbegin(); it != h.d().liveAliases.cend() && variant.isEmpty(); ++it) {
            if (it.key() != it.value()) {
                variant = it.key();
                kept = it.value();
            }
        }
        // Guards the test itself: if the fixture merged no channels, the checks below would have
        // nothing to work on.
        QVERIFY(!variant.isEmpty());
        QVERIFY(row(h, QStringLiteral("live"), variant).isEmpty());

        const QVariantMap reference{{QStringLiteral("kind"), QStringLiteral("live")},
                                    {QStringLiteral("id"), variant},
                                    {QStringLiteral("scope"), h.repository->scope()}};
        const std::optional<QVariantMap> channel = resolve(h, reference);
        QVERIFY(channel.has_value());
        // The answer carries the kept channel's id, not the one asked for, so callers must not
        // expect the id to come back unchanged.
        QCOMPARE(channel->value(QStringLiteral("id")).toString(), kept);
    }

    void aMemoryEntryServesForSevenDaysAndRefreshesAfterSix_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("fromMemory");
        QTest::addColumn<bool>("refreshed");
        // 21,599,999 ms: the last age at which the entry serves with no request behind it.
        QTest::newRow("just under six hours") << sixHoursMs - 1 << true << false;
        QTest::newRow("six hours") << sixHoursMs << true << true;
        QTest::newRow("just under seven days") << weekMs - 1 << true << true;
        // "refreshed" is false here because nothing is served from memory that could be refreshed
        // behind the answer; the provider is still asked, in the foreground.
        QTest::newRow("seven days") << weekMs << false << false;
    }

    void aMemoryEntryServesForSevenDaysAndRefreshesAfterSix()
    {
        QFETCH(qint64, age);
        QFETCH(bool, fromMemory);
        QFETCH(bool, refreshed);
        RepositoryHarness h;
        // Session and package last 21 days, so advancing the clock by a week tests the age of the
        // entry and not the end of the access.
        h.service.data().providerSessionLifetimeMs = 3 * weekMs;
        h.service.data().packageLifetimeMs = 3 * weekMs;
        serveCatalogue(h.service);
        serveSeriesInfo(h.service, 1);
        QVERIFY(signInWithCatalogue(h));
        const QVariantMap item = row(h, series, name(5001));
        // The first ask fills the memory and stamps the load time from which the age is counted.
        QVERIFY(!askDetail(h, item).detail->value_or(QVariantMap()).isEmpty());
        QCOMPARE(h.service.providerCalls(seriesInfoAction), 1);

        h.wall.advance(age);
        const DetailAnswer answer = askDetail(h, item);
        QCOMPARE(answer.synchronous, fromMemory);
        QCOMPARE(episodeIds(answer.detail->value_or(QVariantMap())).size(), 6);
        // Checked straight after the answer, while a background request is still open. An answer
        // that was not synchronous has already waited for its request, so there is nothing to look
        // for.
        if (answer.synchronous)
            QCOMPARE(h.d().seriesInFlight.contains(name(5001)), refreshed);
        // Counts and load times are settled only once the background request has left the
        // in-flight set.
        QVERIFY(waitFor([&] { return h.d().seriesInFlight.isEmpty(); }));
        // A second call is due either way once six hours are reached: at six hours as a refresh,
        // at seven days as a new load. One millisecond under six hours the count stays 1.
        QCOMPARE(h.service.providerCalls(seriesInfoAction), refreshed || !fromMemory ? 2 : 1);
        // A successful second load stamps the present time. Without one the stamp stays at the
        // first load, which is now minus the age because only this test moves the clock.
        QCOMPARE(h.d().seriesLoadedAt.value(name(5001)), refreshed || !fromMemory ? h.wall.now() : h.wall.now() - age);
    }

    void theTwentyFifthSeriesEvictsTheOldestLoad()
    {
        RepositoryHarness h;
        // One series more than the memory holds: 5001 to 5025 against a limit of 24.
        serveCatalogue(h.service, 6, 25);
        serveSeriesInfo(h.service, 25);
        QVERIFY(signInWithCatalogue(h));
        for (int id = 5001; id <= 5024; ++id) {
            QVERIFY(!askDetail(h, row(h, series, name(id))).detail->value_or(QVariantMap()).isEmpty());
            // Gives each load its own time. With equal stamps there would be no single oldest
            // entry, and the check on 5001 below could not be relied on.
            h.wall.advance(1);
        }
        QCOMPARE(h.d().seriesDetails.size(), 24);

        // Reloading one of the 24 evicts nothing.
        askDetail(h, row(h, series, name(5010)), true);
        QCOMPARE(h.d().seriesDetails.size(), 24);
        // 5001 has the oldest load and would be the first to go if a reload were counted as a new
        // entry.
        QVERIFY(h.d().seriesDetails.contains(name(5001)));

        // 5025 is the twenty-fifth key, so 5001, loaded first, has to make room while 5002 stays.
        askDetail(h, row(h, series, name(5025)));
        QCOMPARE(h.d().seriesDetails.size(), 24);
        QVERIFY(!h.d().seriesDetails.contains(name(5001)));
        // The two maps must lose the key together; a load time left behind would describe a detail
        // that is gone.
        QVERIFY(!h.d().seriesLoadedAt.contains(name(5001)));
        QVERIFY(h.d().seriesDetails.contains(name(5025)));
        QVERIFY(h.d().seriesDetails.contains(name(5002)));
    }

    void aDetailFromDiskCountsAgainstTheMemoryLimit()
    {
        // The disk path evicts like the network path: memory never holds more than 24.
        RepositoryHarness h;
        serveCatalogue(h.service, 6, 25);
        serveSeriesInfo(h.service, 25);
        QVERIFY(signInWithCatalogue(h));
        // Only this series is loaded before the restart, which puts its detail on disk for the new
        // run to find.
        askDetail(h, row(h, series, name(5025)));
        h.restart();
        QVERIFY(signInWithCatalogue(h));
        // Fills the memory to its limit with the other 24 series, so that the disk entry has to
        // displace one of them.
        for (int id = 5001; id <= 5024; ++id) {
            askDetail(h, row(h, series, name(id)));
            h.wall.advance(1);
        }
        const int calls = h.service.providerCalls(seriesInfoAction);

        const DetailAnswer answer = askDetail(h, row(h, series, name(5025)));
        // A synchronous answer with an unchanged call count shows that the detail came from disk,
        // since this run had not loaded 5025 before.
        QVERIFY(answer.synchronous);
        QCOMPARE(episodeIds(answer.detail->value_or(QVariantMap())).size(), 6);
        QCOMPARE(h.service.providerCalls(seriesInfoAction), calls);
        QCOMPARE(h.d().seriesDetails.size(), 24);
        QCOMPARE(h.d().seriesLoadedAt.size(), 24);
        QVERIFY(!h.d().seriesDetails.contains(name(5001)));
    }

    void disagreeingDiskEntriesAreIgnored_data()
    {
        QTest::addColumn<QString>("flaw");
        QTest::newRow("5,001 episodes") << "too many";
        QTest::newRow("an episode of another series") << "stranger";
        QTest::newRow("another series") << "series id";
        QTest::newRow("an episode of another scope") << "scope";
        // The control row: the same entry without a flaw must be served, which shows that the
        // other rows are refused for their flaw and not for how they were written.
        QTest::newRow("consistent") << "";
    }

    void disagreeingDiskEntriesAreIgnored()
    {
        QFETCH(QString, flaw);
        RepositoryHarness h;
        serveCatalogue(h.service);
        serveSeriesInfo(h.service, 2);
        QVERIFY(signInWithCatalogue(h));
        const QVariantMap item = row(h, series, name(5001));
        // One season with two episodes, whereas the provider serves six. The number of episodes
        // therefore tells which source answered.
        SeriesDetail detail = parseSeriesDetail(item, seriesInfo(5001, 1, 2));
        QVariantList seasons = detail.value(QStringLiteral("seasons")).toList();
        QVariantMap season = seasons.first().toMap();
        QVariantList episodes = season.value(QStringLiteral("episodes")).toList();
        QVariantMap episode = episodes.first().toMap();
        if (flaw == QLatin1String("too many")) {
            // Starts at 2 episodes and appends 4,999 copies with the ids 800002 to 805000. Each
            // copy gets its own id, so repeated ids cannot be the reason for the refusal.
            while (episodes.size() < 5001) {
                episode.insert(QStringLiteral("id"), QString::number(800000 + episodes.size()));
                episodes.append(episode);
            }
        } else if (flaw == QLatin1String("stranger")) {
            episode.insert(QStringLiteral("seriesID"), QStringLiteral("5002"));
            // Only the first episode is changed; one that does not belong is enough to refuse the
            // whole entry.
            episodes[0] = episode;
        } else if (flaw == QLatin1String("scope")) {
            episode.insert(QStringLiteral("scope"), QStringLiteral("demo-account:other"));
            episodes[0] = episode;
        } else if (flaw == QLatin1String("series id")) {
            // The entry stays under the key of 5001 but now describes 5002. Its episodes are left
            // as they were, so the mismatch is in the series map alone.
            detail.insert(QStringLiteral("series"), row(h, series, name(5002)));
        }
        // toList() and toMap() gave copies, so the edited parts are put back from the inside out:
        // episodes into the season, the season into the list, the list into the detail.
        season.insert(QStringLiteral("episodes"), episodes);
        seasons[0] = season;
        detail.insert(QStringLiteral("seasons"), seasons);
        // Written with the current scope, expiry and time, so neither age nor access can be what
        // makes the entry unusable.
        QVERIFY(writeCache(h.dir.path(), h.repository->scope(), QStringLiteral("series-5001"), detail,
                           h.repository->expiresAt(), h.wall.now()));

        const DetailAnswer answer = askDetail(h, item);
        // The consistent entry answers at once, with its 2 episodes and no request. A flawed one
        // is passed over: one provider call, 6 episodes.
        QCOMPARE(answer.synchronous, flaw.isEmpty());
        QCOMPARE(h.service.providerCalls(seriesInfoAction), flaw.isEmpty() ? 0 : 1);
        QCOMPARE(episodeIds(answer.detail->value_or(QVariantMap())).size(), flaw.isEmpty() ? 2 : 6);
    }

    void afterRefreshADetailComesFromTheProviderAgain()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        serveSeriesInfo(h.service, 1);
        h.repository->navigate(QStringLiteral("series"));
        QVERIFY(h.signIn());
        const QVariantMap item = row(h, series, name(5001));
        askDetail(h, item);
        QCOMPARE(h.service.providerCalls(seriesInfoAction), 1);

        // A new run reads the fresh disk entry...
        h.restart();
        h.repository->navigate(QStringLiteral("series"));
        QVERIFY(h.signIn());
        QVERIFY(askDetail(h, item).synchronous);
        // Still the one call of the first run: the fake service and its counters outlive the
        // restart.
        QCOMPARE(h.service.providerCalls(seriesInfoAction), 1);

        // ...but not after refresh, which also empties the memory.
        h.repository->refresh();
        QVERIFY(h.d().seriesDetails.isEmpty());
        // Waits until the series list has been requested again, so that settle() below does not
        // return before the refresh has got that far.
        QVERIFY(waitFor([&] { return h.service.providerCalls(QStringLiteral("get_series")) >= 2; }));
        QVERIFY(h.settle());
        const DetailAnswer answer = askDetail(h, item);
        // Neither the emptied memory nor the entry on disk may answer now, although that entry is
        // no older than when it served above.
        QVERIFY(!answer.synchronous);
        QCOMPARE(episodeIds(answer.detail->value_or(QVariantMap())).size(), 6);
        QCOMPARE(h.service.providerCalls(seriesInfoAction), 2);
    }

    void showSeriesFillsTheDialog()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        serveSeriesInfo(h.service, 1);
        QVERIFY(signInWithCatalogue(h));
        // Holding the reply keeps the dialog in its loading state long enough to be checked.
        h.service.data().heldProviderActions = {seriesInfoAction};
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);

        h.repository->showSeries(row(h, series, name(5001)));
        // busy() and stateChanged come from showSeries itself, before any reply, so the loading
        // state can be shown at once.
        QVERIFY(h.repository->busy());
        QVERIFY(h.repository->seriesDetail().isEmpty());
        QVERIFY(!changed.isEmpty());
        QVERIFY(waitFor([&] { return h.service.heldProviderRequests(seriesInfoAction) == 1; }));
        QVERIFY(h.service.releaseProviderAction(seriesInfoAction));
        QVERIFY(waitFor([&] { return !h.repository->seriesDetail().isEmpty(); }));
        QCOMPARE(h.repository->busy(), false);
        // Compares the order as well as the content: by season, then by number within the season.
        QCOMPARE(episodeIds(h.repository->seriesDetail()),
                 (QStringList{episodeId(5001, 1, 1), episodeId(5001, 1, 2), episodeId(5001, 1, 3),
                              episodeId(5001, 2, 1), episodeId(5001, 2, 2), episodeId(5001, 2, 3)}));

        // Anything but a series is ignored.
        changed.clear();
        h.repository->showSeries(row(h, QStringLiteral("movie"), QStringLiteral("1001")));
        QVERIFY(changed.isEmpty());
        // The ignored call leaves the detail of 5001 in place and does not empty the dialog.
        QVERIFY(!h.repository->seriesDetail().isEmpty());
    }

    void aFailedShowSeriesSaysSoAndEndsBusy_data()
    {
        QTest::addColumn<FakeReply>("reply");
        // This row fails by its HTTP status; the three below are valid JSON of the wrong shape and
        // must end in the same message.
        QTest::newRow("500") << FakeReply::json(500, QJsonObject());
        QTest::newRow("not an object") << FakeReply::json(QJsonArray());
        QTest::newRow("episodes as a list") << FakeReply::json(QJsonObject{{QStringLiteral("episodes"), QJsonArray()}});
        QTest::newRow("a season that is no list")
            << FakeReply::json(QJsonObject{{QStringLiteral("episodes"), QJsonObject{{QStringLiteral("1"), QJsonObject()}}}});
    }

    void aFailedShowSeriesSaysSoAndEndsBusy()
    {
        QFETCH(FakeReply, reply);
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithCatalogue(h));
        // A reply set for the action stands in for the series data, which this test does not
        // serve.
        h.service.data().providerReplies.insert(seriesInfoAction, reply);
        h.repository->showSeries(row(h, series, name(5001)));
        QVERIFY(waitFor([&] { return !h.repository->busy(); }));
        QCOMPARE(h.repository->error(), failedMessage);
        QVERIFY(h.repository->seriesDetail().isEmpty());
        // A failed load must leave no entry behind, or the next attempt would be answered from
        // memory with nothing.
        QVERIFY(h.d().seriesDetails.isEmpty());
    }

    void showSeriesWithoutAProviderSourceEndsAtOnce()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithCatalogue(h));
        // The row is taken while the source still exists, because the call under test comes after
        // the source is dropped.
        const QVariantMap item = row(h, series, name(5001));
        // The access ends: the provider source is dropped, the session stays.
        h.wall.set(h.repository->expiresAt());
        QVERIFY(waitFor([&] { return h.repository->scope().isEmpty(); }));
        QVERIFY(h.repository->authenticated());

        h.repository->showSeries(item);
        // Checked without waiting: with no source to ask, the dialog must not be left in a loading
        // state that no reply would end.
        QCOMPARE(h.repository->busy(), false);
        QVERIFY(h.repository->seriesDetail().isEmpty());
        QCOMPARE(h.service.providerCalls(seriesInfoAction), 0);
    }

    void theBackgroundRefreshReplacesOnlyTheShownSeriesAndFailsQuietly()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        serveSeriesInfo(h.service, 1);
        QVERIFY(signInWithCatalogue(h));
        const QVariantMap item = row(h, series, name(5001));
        h.repository->showSeries(item);
        QVERIFY(waitFor([&] { return !h.repository->seriesDetail().isEmpty(); }));

        // Six hours on (the catalogue itself stays fresh) the provider fails:
        // the dialog keeps what it showed, silently.
        h.d().seriesLoadedAt.insert(name(5001), h.wall.now() - sixHoursMs);
        h.service.data().providerReplies.insert(seriesInfoAction, FakeReply::json(503, QJsonObject()));
        h.repository->showSeries(item);
        // The old detail is shown at once while the request is still in flight.
        QCOMPARE(episodeIds(h.repository->seriesDetail()).size(), 6);
        QVERIFY(h.d().seriesInFlight.contains(name(5001)));
        QVERIFY(waitFor([&] { return h.d().seriesInFlight.isEmpty(); }));
        // The opposite of a failed first load, which sets a message: here the user already has a
        // detail to look at.
        QCOMPARE(h.repository->error(), QString());
        QCOMPARE(episodeIds(h.repository->seriesDetail()).size(), 6);
        QCOMPARE(h.repository->busy(), false);

        // The next refresh succeeds with a third season: the shown detail follows.
        h.service.data().providerReplies.clear();
        // Three seasons of three episodes make 9, which cannot be confused with the 6 shown so
        // far.
        h.service.data().seriesInfo.insert(name(5001), seriesInfo(5001, 3, 3));
        // The failed refresh did not renew the load time, so the entry is still six hours old and
        // this call starts another attempt without moving the clock.
        h.repository->showSeries(item);
        QVERIFY(waitFor([&] { return episodeIds(h.repository->seriesDetail()).size() == 9; }));
        QCOMPARE(h.d().seriesLoadedAt.value(name(5001)), h.wall.now());
        QCOMPARE(h.repository->error(), QString());
    }

    // A background refresh of one series leaves the dialog alone while it
    // shows another one.
    void theBackgroundRefreshOfAnotherSeriesLeavesTheDialog()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        serveSeriesInfo(h.service, 2);
        QVERIFY(signInWithCatalogue(h));
        const QVariantMap first = row(h, series, name(5001));
        const QVariantMap shown = row(h, series, name(5002));
        // Puts 5001 into memory without opening the dialog, which is then given to 5002.
        askDetail(h, first);
        h.repository->showSeries(shown);
        QVERIFY(waitFor([&] { return !h.repository->seriesDetail().isEmpty(); }));

        h.d().seriesLoadedAt.insert(name(5001), h.wall.now() - sixHoursMs);
        h.service.data().seriesInfo.insert(name(5001), seriesInfo(5001, 3, 3));
        // Created before the ask, so that the reply to the background request is counted.
        ProviderReplies replies(h, seriesInfoAction);
        askDetail(h, first);
        QVERIFY(h.d().seriesInFlight.contains(name(5001)));
        QVERIFY(waitFor([&] { return replies.count == 1; }));
        drainWorkers();
        QVERIFY(waitFor([&] { return h.d().seriesInFlight.isEmpty(); }));
        // Shows that the refresh did reach the memory; otherwise the dialog could have stayed the
        // same simply because nothing was loaded.
        QCOMPARE(episodeIds(h.d().seriesDetails.value(name(5001))).size(), 9);
        const QVariantMap dialog = h.repository->seriesDetail();
        QCOMPARE(dialog.value(QStringLiteral("series")).toMap().value(QStringLiteral("id")).toString(), name(5002));
        QCOMPARE(episodeIds(dialog).first(), episodeId(5002, 1, 1));
    }

    void aHeldReplyIsDroppedAcrossNavigationAndRefresh_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::newRow("navigate") << false;
        QTest::newRow("refresh") << true;
    }

    void aHeldReplyIsDroppedAcrossNavigationAndRefresh()
    {
        QFETCH(bool, refresh);
        RepositoryHarness h;
        serveCatalogue(h.service);
        serveSeriesInfo(h.service, 1);
        QVERIFY(signInWithCatalogue(h));
        h.service.data().heldProviderActions = {seriesInfoAction};
        h.repository->showSeries(row(h, series, name(5001)));
        QVERIFY(waitFor([&] { return h.service.heldProviderRequests(seriesInfoAction) == 1; }));

        if (refresh) {
            h.repository->refresh();
            QVERIFY(waitFor([&] { return !h.d().accountRefreshRunning; }));
        } else {
            h.repository->navigate(QStringLiteral("series"));
        }
        // The loading flag falls with the navigation or the refresh, while the reply is still
        // held, so the screen does not wait for an answer that will be dropped.
        QVERIFY(!h.d().detailLoading);
        ProviderReplies replies(h, seriesInfoAction);
        QVERIFY(h.service.releaseProviderAction(seriesInfoAction));
        QVERIFY(waitFor([&] { return replies.count == 1; }));
        // What follows checks that nothing happened, so the reply has to be worked through first;
        // checking earlier would pass even if it were applied later.
        drainWorkers();
        QVERIFY(h.settle());
        QVERIFY(h.repository->seriesDetail().isEmpty());
        QVERIFY(h.d().seriesDetails.isEmpty());
        QCOMPARE(h.repository->error(), QString());
    }

    // Playing an episode asks for its series without a dialog to check: the
    // reply itself must see that refresh came between.
    void anEpisodesSeriesReplyAfterRefreshPlaysNothing()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        serveSeriesInfo(h.service, 1);
        QVERIFY(signInWithCatalogue(h));
        const QVariantMap episode{{QStringLiteral("kind"), QStringLiteral("episode")},
                                  {QStringLiteral("id"), episodeId(5001, 1, 2)},
                                  {QStringLiteral("seriesID"), name(5001)},
                                  {QStringLiteral("extension"), QStringLiteral("mp4")},
                                  {QStringLiteral("scope"), h.repository->scope()}};
        QSignalSpy ready(h.repository.get(), &DesktopRepository::playbackReady);
        h.service.data().heldProviderActions = {seriesInfoAction};
        // The series is not in memory, so playing the episode first has to request its detail, and
        // that request is held.
        h.repository->playItem(episode);
        QVERIFY(waitFor([&] { return h.service.heldProviderRequests(seriesInfoAction) == 1; }));

        h.repository->refresh();
        QVERIFY(waitFor([&] { return !h.d().accountRefreshRunning; }));
        // Emptied before the release, so that the request made when the episode is played again is
        // not held as well.
        h.service.data().heldProviderActions.clear();
        ProviderReplies replies(h, seriesInfoAction);
        QVERIFY(h.service.releaseProviderAction(seriesInfoAction));
        QVERIFY(waitFor([&] { return replies.count == 1; }));
        drainWorkers();
        QVERIFY(h.settle());
        QCOMPARE(ready.count(), 0);
        QVERIFY(h.d().seriesDetails.isEmpty());
        // Still the one held request: the refresh does not ask again on behalf of the abandoned
        // playback.
        QCOMPARE(h.service.providerCalls(seriesInfoAction), 1);

        // Played again, the episode is fetched anew and plays.
        h.repository->playItem(episode);
        QVERIFY(waitFor([&] { return ready.count() == 1; }));
        QCOMPARE(ready.first().first().toMap().value(QStringLiteral("item")).toMap().value(QStringLiteral("id")).toString(),
                 episodeId(5001, 1, 2));
    }

    void nextEpisodeWorksFromMemory()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        serveSeriesInfo(h.service, 2);
        QVERIFY(signInWithCatalogue(h));
        const QVariantMap notLoaded{{QStringLiteral("kind"), QStringLiteral("episode")},
                                    {QStringLiteral("id"), episodeId(5002, 1, 1)},
                                    {QStringLiteral("seriesID"), QStringLiteral("5002")},
                                    {QStringLiteral("scope"), h.repository->scope()}};
        QVERIFY(h.repository->nextEpisode(notLoaded).isEmpty());
        QCOMPARE(h.service.providerCalls(seriesInfoAction), 0); // memory only

        askDetail(h, row(h, series, name(5001)));
        // Goes from a season and number to the id of the following episode, as text; an empty
        // string means that there is none.
        const auto next = [&](int season, int number) {
            return h.repository->nextEpisode(episodeOf(h, name(5001), episodeId(5001, season, number)))
                .value(QStringLiteral("id"))
                .toString();
        };
        QCOMPARE(next(1, 1), episodeId(5001, 1, 2));
        QCOMPARE(next(1, 3), episodeId(5001, 2, 1)); // into the next season
        QCOMPARE(next(2, 3), QString());             // the last one
        QVERIFY(h.repository->nextEpisode(row(h, QStringLiteral("movie"), QStringLiteral("1001"))).isEmpty());
        // The id is a loaded one with a successor, so the changed scope is the only reason for the
        // empty answer.
        QVariantMap stranger = episodeOf(h, name(5001), episodeId(5001, 1, 1));
        stranger.insert(QStringLiteral("scope"), QStringLiteral("demo-account:other"));
        QVERIFY(h.repository->nextEpisode(stranger).isEmpty());
    }

    void aSourceResetForgetsEveryDetail()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        serveSeriesInfo(h.service, 1);
        QVERIFY(signInWithCatalogue(h));
        h.repository->showSeries(row(h, series, name(5001)));
        QVERIFY(waitFor([&] { return !h.repository->seriesDetail().isEmpty(); }));
        const quint64 generation = h.d().detailGeneration;
        // Switched on by hand so that the reset can be seen to clear it, which lets the next
        // source use the disk cache again.
        h.d().skipDiskCache = true;

        h.d().resetProviderSource();
        QVERIFY(h.repository->seriesDetail().isEmpty());
        QVERIFY(h.d().seriesDetails.isEmpty());
        QVERIFY(h.d().seriesLoadedAt.isEmpty());
        QVERIFY(!h.d().skipDiskCache);
        // Only growth is required, not a step of exactly one.
        QVERIFY(h.d().detailGeneration > generation);
    }
};

// Runs the slots under a QCoreApplication, so replies and signals have an event loop but no
// display is needed. The moc include is required because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestSeriesDetail)
#include "tst_seriesdetail.moc"
