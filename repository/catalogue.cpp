// The catalogue per kind: served from memory (reloaded behind the viewer once
// it is 6 hours old), else once per provider source from the disk cache, else
// from the provider, whose category and stream lists are fetched together and
// normalised on a worker. Callers that arrive while a kind loads wait for
// that load. Live channels go through the line-up with the exclusions in
// force at install time.
#include "repository/desktoprepository_p.h"

#include "repository/backgroundrelease.h"
#include "store/metadatacache.h"

#include <QJsonArray>
#include <QtConcurrent>

namespace {

constexpr qint64 catalogReloadAgeMs = 21600000; // 6 hours

QString catalogueFailedMessage()
{
    return QStringLiteral("İçerikler yüklenemedi. Yeniden dene.");
}

bool isLive(const QString &kind)
{
    return kind == QLatin1String("live");
}

} // namespace

// Collects the two replies of one provider load. Both reply handlers hold it through a shared
// pointer, so it lives until the later one is gone.
struct DesktopRepository::Private::CatalogPair
{
    // A load dropped half-way (a source reset) still frees its lists off
    // the GUI thread.
    ~CatalogPair()
    {
        // After a complete load the lists have been moved out and nothing is left to hand over.
        if (!categories.isEmpty() || !streams.isEmpty())
            releaseInBackground(std::move(categories), std::move(streams));
    }

    QJsonArray categories;
    QJsonArray streams;
    int remaining = 2;
    bool ok = true;
};

// An entry for the kind in catalogWaiters, even an empty one, marks a load as running. force skips
// memory and the disk cache but still joins a running load. done may be called before this
// returns, when the rows are in memory or the grant is not valid.
void DesktopRepository::Private::ensureCatalog(const QString &kind, bool force, std::function<void(bool)> done)
{
    // A caller that joins a running load must not renew its epoch, or a load begun before a
    // consent change would be counted after it.
    if (!catalogWaiters.contains(kind))
        catalogLoadEpoch.insert(kind, analyticsEpoch);

    // A snapshot to check the answer against: scope and source decide whether it still counts, the
    // exclusion counter whether its live rows must be lined up again.
    const CatalogLoad load{kind, scope, sourceGeneration, liveExclusionChanges};
    if (!grantValid(load.scope, load.source)) {
        if (done)
            done(false);
        return;
    }

    if (!force) {
        if (catalogRows.contains(kind)) {
            if (done)
                done(true);
            // The caller already has its answer; the reload runs with no waiter, and force keeps
            // it from ending up in this branch again.
            if (options.wallClock() - catalogLoadedAt.value(kind) >= catalogReloadAgeMs)
                ensureCatalog(kind, true, {});
            return;
        }
        if (!catalogCacheTried.contains(kind)) {
            // Marked before the read ends, so a caller arriving meanwhile skips this block and
            // joins the waiters below instead of reading the file twice.
            catalogCacheTried.insert(kind);
            // Creates the entry even when done is empty, so that the read counts as a running
            // load.
            auto &waiters = catalogWaiters[kind];
            if (done)
                waiters.append(std::move(done));
            loading = true;
            notify();
            watchTask(QtConcurrent::run(readCatalogCache, dataDirectory, load.scope, kind, expiresAt,
                                        options.wallClock(), excludedLiveIds),
                      [this, load](CatalogCacheResult result) { catalogCacheLoaded(load, std::move(result)); });
            return;
        }
    }

    const auto running = catalogWaiters.find(kind);
    if (running != catalogWaiters.end()) {
        if (done)
            running->append(std::move(done));
        // A joining caller of a running load keeps the flag up.
        if (!loading) {
            loading = true;
            notify();
        }
        return;
    }
    auto &waiters = catalogWaiters[kind];
    if (done)
        waiters.append(std::move(done));
    loading = true;
    notify();

    // Both lists are asked for before either answer is in.
    auto pair = std::make_shared<CatalogPair>();
    // Whichever reply comes second completes the pair; their order does not matter.
    providerRequest(catalogCategoriesAction(kind), QString(), [this, pair, load](int status, QJsonDocument document) {
        catalogReplyArrived(pair, true, load, status, document);
    });
    providerRequest(catalogStreamsAction(kind), QString(), [this, pair, load](int status, QJsonDocument document) {
        catalogReplyArrived(pair, false, load, status, document);
    });
}

void DesktopRepository::Private::catalogReplyArrived(const std::shared_ptr<CatalogPair> &pair, bool isCategories,
                                                     const CatalogLoad &load, int status,
                                                     const QJsonDocument &document)
{
    // A stale reply is not counted, so neither its data nor its failure reaches the current
    // source.
    if (!grantValid(load.scope, load.source))
        return;
    if (status == 200 && document.isArray())
        (isCategories ? pair->categories : pair->streams) = document.array();
    else
        pair->ok = false;
    // Failed replies count down too: remaining goes from 2 to 1 to 0 either way, and a failure is
    // reported once, after both replies are in.
    if (--pair->remaining > 0)
        return;

    if (pair->ok) {
        // The lists move into the call, so that the task holds their only
        // copies and frees them as it goes.
        watchTask(QtConcurrent::run([load, categories = std::exchange(pair->categories, {}),
                                     streams = std::exchange(pair->streams, {}), excluded = excludedLiveIds,
                                     expires = expiresAt, now = options.wallClock()]() mutable {
                      return normalizeCatalog(load.kind, std::move(categories), std::move(streams), load.scope,
                                              excluded, expires, now);
                  }),
                  [this, load](CatalogLoadResult result) { catalogWorkerFinished(load, std::move(result)); });
        return;
    }

    // The waiters are taken first because that also updates loading, which failCatalogLoad then
    // announces. They are called last, so that one asking again finds no running load and starts a
    // new one.
    const QList<std::function<void(bool)>> waiters = takeCatalogWaiters(load.kind);
    failCatalogLoad(load.kind);
    for (const auto &waiter : waiters)
        waiter(false);
}

void DesktopRepository::Private::catalogWorkerFinished(const CatalogLoad &load, CatalogLoadResult result)
{
    if (!grantValid(load.scope, load.source)) {
        releaseInBackground(std::move(result));
        return;
    }
    if (!result.ok) {
        finishCatalogLoad(load, false, {});
        return;
    }
    // Written before the exclusions are compared, so a change to them does not cost the next start
    // its cache entry.
    writeCacheRaw(dataDirectory, load.scope, catalogCacheName(load.kind), std::exchange(result.cache, {}));
    // The exclusions changed while the worker ran, so its line-up is out of date. The rows from
    // before the line-up are reused and nothing is fetched again.
    if (isLive(load.kind) && load.liveExclusions != liveExclusionChanges) {
        releaseInBackground(std::move(result.installed));
        relineLiveCatalog(load, std::move(result.beforeLineup),
                          [this, load](CatalogRows rows) { finishCatalogLoad(load, true, std::move(rows)); });
        return;
    }
    releaseInBackground(std::move(result.beforeLineup));
    finishCatalogLoad(load, true, std::move(result.installed));
}

void DesktopRepository::Private::finishCatalogLoad(const CatalogLoad &load, bool ok, CatalogRows rows)
{
    // Installed before the waiters run, so they find the rows in memory.
    if (ok)
        installLoadedCatalog(load.kind, std::move(rows), options.wallClock());

    const QList<std::function<void(bool)>> waiters = takeCatalogWaiters(load.kind);
    // Another kind that loads well leaves the message of one that failed on
    // this page, so that the viewer still sees why its rows are missing.
    if (!ok)
        failCatalogLoad(load.kind);
    else if (!routeCatalogFailed())
        errorText.clear();
    // Comes after loading and errorText are settled, because rebuild announces the state.
    rebuild();
    for (const auto &waiter : waiters)
        waiter(ok);
}

void DesktopRepository::Private::catalogCacheLoaded(const CatalogLoad &load, CatalogCacheResult result)
{
    if (!grantValid(load.scope, load.source)) {
        releaseInBackground(std::move(result));
        return;
    }
    // The same check as after a provider load, for exclusions that changed during the cache read.
    if (result.hit && isLive(load.kind) && load.liveExclusions != liveExclusionChanges) {
        releaseInBackground(std::move(result.installed));
        const qint64 saved = result.saved;
        relineLiveCatalog(load, std::move(result.beforeLineup), [this, load, saved](CatalogRows rows) {
            CatalogCacheResult relined;
            relined.hit = true;
            relined.saved = saved;
            relined.installed = std::move(rows);
            // Runs this method again with the current exclusion counter, so the check above now
            // passes. The saved time is carried over, or old rows would look freshly loaded.
            catalogCacheLoaded({load.kind, load.scope, load.source, liveExclusionChanges}, std::move(relined));
        });
        return;
    }

    const QList<std::function<void(bool)>> waiters = takeCatalogWaiters(load.kind);
    // The entry was just taken, so the load must be started anew. Without waiters it is started
    // all the same, since a caller without a callback still expects the rows.
    if (!result.hit) {
        // The first waiter starts the provider load; the others join it.
        if (waiters.isEmpty())
            ensureCatalog(load.kind, true, {});
        for (const auto &waiter : waiters)
            ensureCatalog(load.kind, true, waiter);
        return;
    }

    releaseInBackground(std::move(result.beforeLineup));
    // Dated with the time the cache was saved, so the age check counts from the provider's answer
    // and not from the read.
    installLoadedCatalog(load.kind, std::move(result.installed), result.saved);
    for (const auto &waiter : waiters)
        waiter(true);
    // Old rows are shown first and replaced once the forced load is done.
    if (options.wallClock() - result.saved >= catalogReloadAgeMs)
        ensureCatalog(load.kind, true, {});
}

// Lines live rows up with the present exclusions and repeats until they hold still. If the counter
// goes from 3 to 4, a pass for 4 starts; if it reaches 5 before that pass ends, its rows are
// discarded and another pass begins. The rows from before the line-up come back with each result,
// ready for the next pass.
void DesktopRepository::Private::relineLiveCatalog(const CatalogLoad &load, QList<CatalogItem> beforeLineup,
                                                   std::function<void(CatalogRows)> install)
{
    // The counter is read together with the excluded ids passed to the task, so the two belong to
    // the same state.
    const CatalogLoad current{load.kind, load.scope, load.source, liveExclusionChanges};
    watchTask(QtConcurrent::run(relineLiveRows, std::move(beforeLineup), excludedLiveIds),
              [this, current, install = std::move(install)](LiveRelineResult result) {
                  if (!grantValid(current.scope, current.source)) {
                      releaseInBackground(std::move(result));
                      return;
                  }
                  if (current.liveExclusions != liveExclusionChanges) {
                      releaseInBackground(std::move(result.installed));
                      relineLiveCatalog(current, std::move(result.beforeLineup), install);
                      return;
                  }
                  releaseInBackground(std::move(result.beforeLineup));
                  install(std::move(result.installed));
              });
}

// Removing the entry is what ends the load for ensureCatalog. loading stays up while another kind
// still has an entry.
QList<std::function<void(bool)>> DesktopRepository::Private::takeCatalogWaiters(const QString &kind)
{
    QList<std::function<void(bool)>> waiters = catalogWaiters.take(kind);
    loading = !catalogWaiters.isEmpty();
    return waiters;
}

void DesktopRepository::Private::installLoadedCatalog(const QString &kind, CatalogRows rows, qint64 loadedAt)
{
    // Taken out first, because the rest of rows is moved away in the next step.
    LiveAliases aliases = std::exchange(rows.aliases, {});
    installCatalog(kind, std::move(rows));
    // The aliases belong to the live rows alone; installing movies or series must leave them as
    // they are.
    if (isLive(kind))
        releaseInBackground(std::exchange(liveAliases, std::move(aliases)));
    catalogLoadedAt.insert(kind, loadedAt);
    catalogFailedKinds.remove(kind);
    // Runs after the rows and their index are in place.
    resolveLibrary();
}

void DesktopRepository::Private::installCatalog(const QString &kind, CatalogRows rows)
{
    // Dropped when the load began in another analytics epoch.
    q->forwardAnalyticsEvent(QStringLiteral("catalog_page_loaded"),
                             {{QStringLiteral("content_type"), kind},
                              {QStringLiteral("result_count"), int(rows.rows.size())}},
                             catalogLoadEpoch.value(kind, analyticsEpoch));
    // The index was built by the worker that produced the rows; the rows they
    // replace are freed on a worker too.
    releaseInBackground(std::exchange(catalogRows[kind], std::move(rows.rows)),
                        std::exchange(catalogIndex[kind], std::move(rows.index)));
}

// The index gives the row's position for an id, so no list is searched. An unknown id yields -1,
// and a position beyond the rows gives an empty map instead of an invalid access.
QVariantMap DesktopRepository::Private::catalogItemById(const QString &kind, const QString &id) const
{
    const auto rows = catalogRows.constFind(kind);
    const auto index = catalogIndex.constFind(kind);
    if (rows == catalogRows.constEnd() || index == catalogIndex.constEnd())
        return {};
    const int position = index->value(id, -1);
    if (position < 0 || position >= rows->size())
        return {};
    return rows->at(position).toMap();
}

// Joins the kinds in a fixed order, whatever the order of the container; a kind not loaded yet
// adds nothing.
QVariantList DesktopRepository::Private::allCatalogItems() const
{
    QVariantList all;
    qsizetype total = 0;
    for (const QVariantList &rows : catalogRows)
        total += rows.size();
    all.reserve(total);
    for (const QString &kind : {QStringLiteral("movie"), QStringLiteral("series"), QStringLiteral("live")})
        all.append(catalogRows.value(kind));
    return all;
}

// Waiters are dropped without being called. Clearing catalogCacheTried lets each kind be read from
// the disk cache once more.
void DesktopRepository::Private::clearCatalogState()
{
    releaseInBackground(std::exchange(catalogRows, {}), std::exchange(catalogIndex, {}),
                        std::exchange(liveAliases, {}));
    catalogLoadedAt.clear();
    catalogWaiters.clear();
    catalogCacheTried.clear();
    catalogLoadEpoch.clear();
    catalogFailedKinds.clear();
}

// Rows installed earlier stay in place, so a failed reload does not empty the page. The kind
// counts as failed until its next install.
void DesktopRepository::Private::failCatalogLoad(const QString &kind)
{
    catalogFailedKinds.insert(kind);
    errorText = catalogueFailedMessage();
    notify();
}

// Raising the counter makes a live load still under way line its rows up again before they are
// installed. The kind stays in catalogCacheTried, so if its cache was read before, the next load
// asks the provider.
void DesktopRepository::Private::dropLiveCatalog()
{
    ++liveExclusionChanges;
    const QString live = QStringLiteral("live");
    releaseInBackground(catalogRows.take(live), catalogIndex.take(live));
    catalogLoadedAt.remove(live);
}
