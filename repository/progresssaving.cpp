// The player's position reports: the resume entry in the local progress file,
// and for an episode watched to near its end, the watched mark on the
// service. Resume positions stay on this machine.
#include "repository/desktoprepository_p.h"

#include "catalog/primitives.h"
#include "catalog/references.h"
#include "catalog/series.h"
#include "store/progress.h"

#include <algorithm>

namespace {

// Within 5 % of the end, but never more than 2 minutes before it.
constexpr qint64 watchedTailLimitMs = 120'000;

bool countsAsWatched(qint64 positionMs, qint64 durationMs)
{
    return positionMs >= durationMs - std::min<qint64>(durationMs / 20, watchedTailLimitMs);
}

} // namespace

void DesktopRepository::saveProgress(const QVariantMap &item, qlonglong positionMs, qlonglong durationMs)
{
    saveProgress(item, positionMs, durationMs, false);
}

void DesktopRepository::saveProgress(const QVariantMap &item, qlonglong positionMs, qlonglong durationMs, bool)
{
    if (!d->grantValid(item.value(QStringLiteral("scope")).toString(), d->sourceGeneration)
        || !isValidItemReference(item, d->scope) || positionMs < 0 || durationMs <= 0)
        return;
    const QVariantMap played = d->resolvePlayedItem(item);
    if (played.isEmpty())
        return;
    // An episode watched through is saved at its end, which the progress file
    // takes as finished: playing the series then goes on with the next
    // episode instead of resuming these credits.
    const bool watched = played.value(QStringLiteral("kind")).toString() == QLatin1String("episode")
        && countsAsWatched(positionMs, durationMs);
    saveProgressEntry(d->dataDirectory, played, watched ? durationMs : positionMs, durationMs,
                      d->options.wallClock());
    d->progressDirty = true;
    if (watched)
        d->markWatched(played);
}

QVariantMap DesktopRepository::Private::resolvePlayedItem(const QVariantMap &item) const
{
    const QString kind = item.value(QStringLiteral("kind")).toString();
    if (kind != QLatin1String("episode"))
        return catalogItemById(kind, item.value(QStringLiteral("id")).toString());
    // Only what is in memory: a report never waits for the network.
    const QString key = itemKey(item);
    const QList<CatalogItem> episodes =
        flattenEpisodes(seriesDetails.value(item.value(QStringLiteral("seriesID")).toString()));
    const auto found = std::find_if(episodes.cbegin(), episodes.cend(), [&](const CatalogItem &episode) {
        return itemKey(episode) == key && episode.value(QStringLiteral("scope")).toString() == scope;
    });
    return found == episodes.cend() ? QVariantMap() : *found;
}

void DesktopRepository::Private::markWatched(const QVariantMap &episode)
{
    // Sent once while it is in flight or known.
    const QString key = itemKey(episode);
    if (watchedKeys.contains(key) || watchedPending.contains(key))
        return;
    watchedPending.insert(key);
    watchedKeys.insert(key);
    ++libraryRevision;
    notify();

    const QString markScope = scope;
    const quint64 source = sourceGeneration;
    api(QStringLiteral("/me/personal-library/watched"), "PUT",
        QJsonObject{{QStringLiteral("ref"), QJsonObject::fromVariantMap(makeLibraryReference(episode))}},
        [this, key, markScope, source](int status, QJsonDocument document) {
            if (!grantValid(markScope, source))
                return;
            watchedPending.remove(key);
            const bool marked = status >= 200 && status <= 299
                && document.object().value(QStringLiteral("ok")) == QJsonValue(true);
            // A refused mark is taken back; the next report past the end sends it again.
            if (!marked)
                watchedKeys.remove(key);
            ++libraryRevision;
            resolveLibrary();
        });
}
