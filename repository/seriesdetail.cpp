// Item references resolved to their stored catalogue items, and series
// detail from memory, the disk cache or the provider, with the series dialog
// and the next episode on top.
#include "repository/desktoprepository_p.h"

#include "catalog/primitives.h"
#include "catalog/references.h"
#include "catalog/series.h"
#include "store/metadatacache.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Age limit for a detail held in memory. At 5 hours a detail is just served, at 7 hours it is
// served and refreshed, and at 7 days the memory copy is passed over.
constexpr qint64 detailMaximumAgeMs = 604'800'000; // 7 days
constexpr qint64 detailRefreshAgeMs = 21'600'000;  // 6 hours
constexpr qsizetype detailsInMemory = 24;
constexpr qsizetype cachedEpisodeLimit = 5000;

QString detailCacheName(const QString &seriesId)
{
    return QStringLiteral("series-") + seriesId;
}

QString idText(const QVariantMap &item)
{
    return item.value(QStringLiteral("id")).toString();
}

} // namespace

// An episode is looked up inside its series' detail, and getDetail calls back here for that
// series. The second call has kind "series" and takes the catalogue branch, so the recursion ends
// there. An invalid reference or an unknown episode answers with an empty map, but an episode
// lookup overtaken by a new detail generation or source gets no answer at all.
void DesktopRepository::Private::canonical(const QVariantMap &item, ItemCallback done)
{
    const QString itemScope = scope;
    const quint64 source = sourceGeneration;
    if (!isValidItemReference(item, itemScope) || !grantValid(itemScope, source)) {
        done({});
        return;
    }
    const QString kind = item.value(QStringLiteral("kind")).toString();
    const QString id = idText(item);
    if (kind != QLatin1String("episode")) {
        ensureCatalog(kind, false, [this, kind, id, itemScope, source, done](bool ok) {
            // The grant is checked again because scope or source may have changed while the
            // catalogue loaded.
            if (!ok || !grantValid(itemScope, source)) {
                done({});
                return;
            }
            // A variant channel resolves to the channel the line-up kept.
            const QString key = kind == QLatin1String("live") ? liveAliases.value(id, id) : id;
            done(catalogItemById(kind, key));
        });
        return;
    }
    const QVariantMap series{{QStringLiteral("kind"), QStringLiteral("series")},
                             {QStringLiteral("id"), item.value(QStringLiteral("seriesID"))},
                             {QStringLiteral("scope"), itemScope}};
    getDetail(
        series,
        [id, done](QVariantMap detail) {
            for (const CatalogItem &episode : flattenEpisodes(detail)) {
                if (idText(episode) == id) {
                    done(episode);
                    return;
                }
            }
            done({});
        },
        {}, false, false);
}

// Tries memory, then disk, then the provider; force goes straight to the provider. A failure
// answers with an empty map and sets the error text, unless quiet, which then gives no answer. A
// load that is no longer current is dropped without calling done, so a caller must not rely on
// done to end a wait.
void DesktopRepository::Private::getDetail(const QVariantMap &item, ItemCallback done,
                                           std::function<bool()> isCurrent, bool force, bool quiet)
{
    const QString detailScope = scope;
    const quint64 source = sourceGeneration;
    const quint64 generation = detailGeneration;
    canonical(item, [=](QVariantMap series) {
        if ((isCurrent && !isCurrent()) || generation != detailGeneration || !grantValid(detailScope, source))
            return;
        // canonical gives an empty map for an unresolved reference, so this covers both a missing
        // item and one of another kind.
        if (series.isEmpty() || series.value(QStringLiteral("kind")).toString() != QLatin1String("series")) {
            done({});
            return;
        }
        const QString seriesId = idText(series);
        const qint64 now = options.wallClock();

        if (!force) {
            QVariantMap detail;
            qint64 loadedAt = 0;
            const auto memory = seriesDetails.constFind(seriesId);
            if (memory != seriesDetails.constEnd() && !memory->isEmpty()) {
                const qint64 at = seriesLoadedAt.value(seriesId);
                // A load time later than now, as after the wall clock was set back, is refused
                // too, since its age would be negative and pass the limit.
                if (at <= now && now - at < detailMaximumAgeMs) {
                    detail = *memory;
                    loadedAt = at;
                }
            }
            if (detail.isEmpty() && !skipDiskCache) {
                qint64 savedAt = 0;
                const QVariantMap stored =
                    readCache(dataDirectory, detailScope, detailCacheName(seriesId), expiresAt, now, &savedAt)
                        .toMap();
                // A stored detail is used only if it belongs to this series and scope; otherwise
                // the provider is asked.
                if (seriesDetailConsistent(seriesId, detailScope, stored)) {
                    detail = stored;
                    loadedAt = savedAt;
                }
            }
            if (!detail.isEmpty()) {
                // Stored under its original load time, so that being read does not make it look
                // newer and the refresh age keeps counting.
                storeSeriesDetail(seriesId, detail, loadedAt);
                done(detail);
                // One refresh per series is enough: opening a 7-hour-old series again while its
                // request is running only serves the stored copy.
                if (now - loadedAt >= detailRefreshAgeMs && !seriesInFlight.contains(seriesId)) {
                    // Served at once, refreshed behind the viewer; only the
                    // dialog still showing this series takes the new one.
                    getDetail(
                        series,
                        [this, seriesId, detailScope, source, generation](QVariantMap fresh) {
                            // The dialog may show another series by now. The refreshed detail is
                            // already in both caches at this point, so returning early loses
                            // nothing.
                            const QVariantMap shown = seriesDetail.value(QStringLiteral("series")).toMap();
                            if (fresh.isEmpty() || generation != detailGeneration
                                || !grantValid(detailScope, source) || idText(shown) != seriesId
                                || shown.value(QStringLiteral("scope")).toString() != detailScope)
                                return;
                            seriesDetail = fresh;
                            notify();
                        },
                        {}, true, true);
                }
                return;
            }
        }

        seriesInFlight.insert(seriesId);
        providerRequest(QStringLiteral("get_series_info"), seriesId,
                        [=](int status, QJsonDocument document) {
                            // This return comes before the mark is removed: after
                            // clearSeriesDetails, a mark for the same series may belong to a newer
                            // request.
                            if (generation != detailGeneration || !grantValid(detailScope, source))
                                return;
                            seriesInFlight.remove(seriesId);
                            // Checked after the mark is removed, or a closed dialog would leave
                            // the series marked and block later refreshes.
                            if (isCurrent && !isCurrent())
                                return;
                            SeriesDetail detail;
                            bool ok = status == 200 && document.isObject();
                            if (ok) {
                                try {
                                    // A reply the parser rejects by throwing is handled like a
                                    // failed status, so nothing of it reaches the caches.
                                    detail = parseSeriesDetail(series, document.object());
                                } catch (const std::runtime_error &) {
                                    ok = false;
                                }
                            }
                            if (!ok) {
                                // A quiet refresh keeps the older detail and says nothing.
                                if (!quiet) {
                                    setErrorMessage(QStringLiteral("Bölümler yüklenemedi."));
                                    done({});
                                }
                                return;
                            }
                            // The clock is read again because the age counts from the reply's
                            // arrival, not from when the request was sent.
                            const qint64 loadedAt = options.wallClock();
                            storeSeriesDetail(seriesId, detail, loadedAt);
                            writeCache(dataDirectory, detailScope, detailCacheName(seriesId), detail, expiresAt,
                                       loadedAt);
                            done(detail);
                        });
    });
}

// seriesDetails and seriesLoadedAt must hold the same keys: eviction picks its victim from the
// load times alone, and a detail without one would read as loaded at 0.
void DesktopRepository::Private::storeSeriesDetail(const QString &seriesId, const QVariantMap &detail,
                                                   qint64 loadedAt)
{
    // Details read from disk count against the limit too, or browsing many
    // cached series would grow the memory cache without bound.
    if (seriesDetails.size() >= detailsInMemory && !seriesDetails.contains(seriesId)) {
        QString oldest;
        qint64 oldestAt = 0;
        bool found = false;
        // The victim is the detail with the oldest load time, not the one unused for longest. With
        // 24 held, a 25th series pushes one out, while storing a series already held replaces it
        // and evicts nothing.
        for (auto it = seriesLoadedAt.cbegin(); it != seriesLoadedAt.cend(); ++it) {
            if (!found || it.value() < oldestAt) {
                found = true;
                oldest = it.key();
                oldestAt = it.value();
            }
        }
        seriesDetails.remove(oldest);
        seriesLoadedAt.remove(oldest);
    }
    seriesDetails.insert(seriesId, detail);
    seriesLoadedAt.insert(seriesId, loadedAt);
}

// Checks the series' id and reference, then each episode's reference and its link to the series. A
// detail without episodes passes, since there is nothing to contradict it.
bool DesktopRepository::Private::seriesDetailConsistent(const QString &seriesId, const QString &scope,
                                                        const QVariantMap &detail)
{
    const QVariantMap series = detail.value(QStringLiteral("series")).toMap();
    if (idText(series) != seriesId || !isValidItemReference(series, scope))
        return false;
    const QList<CatalogItem> episodes = flattenEpisodes(detail);
    // Tested before the walk below, so an oversized list is refused without checking its entries.
    if (episodes.size() > cachedEpisodeLimit)
        return false;
    return std::all_of(episodes.cbegin(), episodes.cend(), [&](const CatalogItem &episode) {
        return isValidItemReference(episode, scope)
            && episode.value(QStringLiteral("seriesID")).toString() == seriesId;
    });
}

void DesktopRepository::Private::clearSeriesDetails()
{
    seriesDetails.clear();
    seriesLoadedAt.clear();
    seriesInFlight.clear();
    // Loads begun earlier compare against this number and drop their answers, so an old reply
    // cannot refill the maps just cleared.
    ++detailGeneration;
}

// The counter is captured by reference and compared with its value at this call, so it must
// outlive the returned function; pass a member, not a local or a temporary. The step also ends
// when session, source or scope changes.
std::function<bool()> DesktopRepository::Private::stepStillCurrent(const quint64 &counter) const
{
    const quint64 at = counter;
    const quint64 sessionAt = sessionGeneration;
    const quint64 source = sourceGeneration;
    const QString stepScope = scope;
    return [this, &counter, at, sessionAt, source, stepScope] {
        return counter == at && sessionAt == sessionGeneration && source == sourceGeneration && stepScope == scope
            && hasValidSession();
    };
}

void DesktopRepository::showSeries(const QVariantMap &item)
{
    if (item.value(QStringLiteral("kind")).toString() != QLatin1String("series"))
        return;
    // Raised before the snapshot is taken: this ends the previous dialog's step and makes the new
    // number the current one.
    ++d->seriesViewGeneration;
    const std::function<bool()> isCurrent = d->stepStillCurrent(d->seriesViewGeneration);
    // Without a current provider source the detail load stops without an
    // answer, so the wait would never end: the dialog stays empty instead.
    const bool canLoad = d->grantValid(d->scope, d->sourceGeneration);
    d->seriesDetail.clear();
    d->detailLoading = canLoad;
    d->errorText.clear();
    emit stateChanged();
    if (!canLoad)
        return;

    d->getDetail(
        item,
        [this, isCurrent](QVariantMap detail) {
            if (!isCurrent())
                return;
            // A failed load arrives here as an empty detail, so the waiting state ends in that
            // case too.
            d->detailLoading = false;
            d->seriesDetail = detail;
            emit stateChanged();
        },
        isCurrent, false, false);
}

// Looks only at details in memory and loads nothing. If the series was never opened or has been
// evicted, the value is an empty map and so is the answer.
QVariantMap DesktopRepository::nextEpisode(const QVariantMap &episode) const
{
    if (episode.value(QStringLiteral("scope")).toString() != d->scope
        || episode.value(QStringLiteral("kind")).toString() != QLatin1String("episode"))
        return {};
    const QList<CatalogItem> episodes =
        flattenEpisodes(d->seriesDetails.value(episode.value(QStringLiteral("seriesID")).toString()));
    const QString key = itemKey(episode);
    // Stops one short of the end because the last episode has no successor. With three episodes i
    // takes 0 and 1, and the third falls through to the empty result.
    for (qsizetype i = 0; i + 1 < episodes.size(); ++i) {
        if (itemKey(episodes.at(i)) == key)
            return episodes.at(i + 1);
    }
    return {};
}
