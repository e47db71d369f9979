// From a request to play to a playable media map: the viewing access is
// confirmed with the service before every attempt, the item is resolved to
// its catalogue entry (a series to one of its episodes), and the provider's
// stream address is built. Only the latest request can reach playbackReady.
//
// The address carries the provider credentials. It lives only in the map
// handed to the player: never in `error`, a property, a file or an event.
#include "repository/desktoprepository_p.h"

#include "analytics/analyticsschema.h"
#include "analytics/desktopanalytics.h"
#include "catalog/facets.h"
#include "catalog/primitives.h"
#include "catalog/references.h"
#include "catalog/series.h"
#include "store/progress.h"

namespace {

// The lookup is case-sensitive, so "TS" is not accepted. An item without an extension gives an
// empty string, which is not in the set either, and it ends as "unsupported".
const QSet<QString> &playableExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("ts"), QStringLiteral("m3u8"), QStringLiteral("mp4"),
                                          QStringLiteral("mkv"), QStringLiteral("avi")};
    return extensions;
}

QString text(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toString();
}

} // namespace

void DesktopRepository::playItem(const QVariantMap &item)
{
    d->playback(item, false);
}

void DesktopRepository::refreshPlayback(const QVariantMap &item)
{
    d->playback(item, true);
}

// Both entry points meet here. With refresh set, the attempt is not tracked for analytics and a
// series is not resolved to one of its episodes.
void DesktopRepository::Private::playback(const QVariantMap &item, bool refresh)
{
    // The open attempt is closed while its number is still known. This happens even when the new
    // item is then found invalid.
    failPlaybackAttempt(playbackAttempt, playbackAttemptEpoch, QStringLiteral("canceled"));

    PlaybackStep step;
    // Raising the counter makes older steps stale: continuePlayback and emitPlaybackReady compare
    // their own number with it and drop out on a mismatch.
    step.attempt = ++playbackAttemptCounter;
    step.refresh = refresh;
    step.scope = scope;
    step.epoch = analyticsEpoch;
    step.startedAt = options.steadyClock();
    step.item = item;
    if (!isValidItemReference(item, step.scope))
        return;

    step.tracked = !refresh && hasValidSession() && analytics->enabled()
        && analytics->choice() == QLatin1String("accepted");
    if (step.tracked) {
        playbackAttempt = step.attempt;
        playbackAttemptEpoch = step.epoch;
        emit q->analyticsPlaybackRequested(item, step.attempt, step.epoch, step.startedAt);
    }

    // Zero means that no expiry is set, as after resetProviderSource. The failure is reported
    // before the access is revoked, because a source reset reports an attempt still open as
    // "source_unavailable".
    if (expiresAt != 0 && options.wallClock() >= expiresAt) {
        failPlaybackAttempt(step.attempt, step.epoch, QStringLiteral("access_denied"));
        revokeAccess();
        return;
    }
    // The step is captured by value, so the callback can run after this method has returned.
    refreshAccount(false, [this, step](bool ok) { continuePlayback(step, ok); });
}

void DesktopRepository::Private::continuePlayback(const PlaybackStep &step, bool accountOk)
{
    // Nothing is reported here: whatever raised the counter, a newer request or a source reset,
    // has already failed the open attempt with its own reason.
    if (playbackAttemptCounter != step.attempt)
        return;
    if (!accountOk) {
        failPlaybackAttempt(step.attempt, step.epoch, QStringLiteral("network"));
        return;
    }
    // The item reference was checked against the scope at the time of the request, so it does not
    // hold under another one.
    if (scope != step.scope) {
        failPlaybackAttempt(step.attempt, step.epoch, QStringLiteral("source_unavailable"));
        return;
    }
    // An account map without this entry gives an invalid QVariant, which is not equal to true, so
    // a missing answer denies playback.
    if (account.value(QStringLiteral("canPlay")) != QVariant(true)) {
        failPlaybackAttempt(step.attempt, step.epoch, QStringLiteral("access_denied"));
        return;
    }

    if (text(step.item, "kind") == QLatin1String("series") && !step.refresh) {
        getDetail(
            step.item,
            [this, step](QVariantMap detail) {
                // The episode in progress, else the first unwatched one, else the first.
                const QList<CatalogItem> episodes = flattenEpisodes(detail);
                QVariantList list;
                list.reserve(episodes.size());
                for (const CatalogItem &episode : episodes)
                    list.append(episode);
                QVariantMap choice = latestProgress(dataDirectory, list);
                if (choice.isEmpty()) {
                    // With episodes 1 to 3, episode 1 watched and none in progress, this picks 2.
                    // With all three watched, it goes back to 1.
                    const auto unwatched =
                        std::find_if(episodes.cbegin(), episodes.cend(),
                                     [this](const CatalogItem &episode) { return !watchedKeys.contains(itemKey(episode)); });
                    if (unwatched != episodes.cend())
                        choice = *unwatched;
                    else if (!episodes.isEmpty())
                        choice = episodes.constFirst();
                }
                // A series without episodes leaves the choice empty, which emitPlaybackReady turns
                // into "source_unavailable".
                emitPlaybackReady(step, choice);
            },
            {}, false, false);
        return;
    }
    canonical(step.item, [this, step](QVariantMap resolved) { emitPlaybackReady(step, resolved); });
}

QUrl DesktopRepository::Private::streamAddress(const QVariantMap &item) const
{
    const QString kind = text(item, "kind");
    // Episodes are served under the series path, while other kinds use their own name: episode 42
    // with "mkv" ends in "/42.mkv" below "/series/", channel 7 with "ts" in "/7.ts" below
    // "/live/".
    const QString segment = kind == QLatin1String("episode") ? QStringLiteral("series") : kind;
    // The credentials are encoded byte for byte: a "/" in a password stays
    // inside its path segment.
    const QString address = providerOrigin + QLatin1Char('/') + segment + QLatin1Char('/')
        + QString::fromLatin1(QUrl::toPercentEncoding(providerUserName)) + QLatin1Char('/')
        + QString::fromLatin1(QUrl::toPercentEncoding(providerPassword)) + QLatin1Char('/') + text(item, "id")
        + QLatin1Char('.') + text(item, "extension");
    // Strict parsing gives an invalid URL for a malformed address instead of repairing it, and
    // emitPlaybackReady refuses that.
    return QUrl(address, QUrl::StrictMode);
}

void DesktopRepository::Private::emitPlaybackReady(const PlaybackStep &step, const QVariantMap &item)
{
    // Checked a second time, since another request or a source reset may have come in during the
    // detail or catalogue lookup.
    if (playbackAttemptCounter != step.attempt)
        return;
    if (item.isEmpty() || !grantValid(step.scope, sourceGeneration)) {
        failPlaybackAttempt(step.attempt, step.epoch, QStringLiteral("source_unavailable"));
        return;
    }
    const QString kind = text(item, "kind");
    // A refreshed series can arrive here unresolved and has no stream of its own. The exclusion
    // list holds live ids, so the kind is tested too: excluding channel 7 must not block a film
    // with id 7.
    if (kind == QLatin1String("series") || !playableExtensions().contains(text(item, "extension"))
        || (kind == QLatin1String("live") && excludedLiveIds.contains(text(item, "id")))) {
        failPlaybackAttempt(step.attempt, step.epoch, QStringLiteral("unsupported"));
        return;
    }
    const QUrl url = streamAddress(item);
    if (!url.isValid()) {
        failPlaybackAttempt(step.attempt, step.epoch, QStringLiteral("source_unavailable"));
        return;
    }

    // The URL is written fully encoded so that an escaped "/" in a password stays "%2F". An
    // attempt number of 0 tells the receiver that this playback is not tracked.
    const QVariantMap media{
        {QStringLiteral("item"), item},
        {QStringLiteral("url"), url.toString(QUrl::FullyEncoded)},
        {QStringLiteral("expiresAt"), qlonglong(expiresAt)},
        {QStringLiteral("scope"), scope},
        {QStringLiteral("resumeMs"), qlonglong(resumePosition(dataDirectory, item))},
        {QStringLiteral("next"), q->nextEpisode(item)},
        {QStringLiteral("analyticsContinuation"), step.refresh},
        {QStringLiteral("analyticsAttempt"), qulonglong(step.tracked ? step.attempt : 0)},
        {QStringLiteral("analyticsEpoch"), qulonglong(step.epoch)},
        {QStringLiteral("analyticsStartedAt"), qlonglong(step.startedAt)},
    };

    if (!step.refresh && step.tracked) {
        q->forwardAnalyticsEvent(QStringLiteral("select_content"), analyticsContentParams(item, analyticsContentId(item)),
                                 step.epoch);
    }
    // The tracker learns of the success through playbackReady.
    if (playbackAttempt == step.attempt) {
        // Cleared before the signal goes out: a receiver that starts another playback at once
        // would otherwise have this successful attempt reported as canceled.
        playbackAttempt = 0;
        playbackAttemptEpoch = 0;
    }
    errorText.clear();
    notify();
    emit q->playbackReady(media);
}

void DesktopRepository::playAdjacentLive(const QVariantMap &current, int direction)
{
    if (text(current, "kind") != QLatin1String("live") || direction == 0
        || !d->grantValid(text(current, "scope"), d->sourceGeneration))
        return;
    QList<CatalogItem> rows;
    const QVariantList live = d->catalogRows.value(QStringLiteral("live"));
    rows.reserve(live.size());
    for (const QVariant &row : live)
        rows.append(row.toMap());
    // On the live page: the channels it shows, without the search text.
    if (d->route == QLatin1String("live"))
        rows = filterRows(rows, QString(), d->category, d->country);
    const qsizetype count = rows.size();
    // A lone channel has no neighbour, and an empty list must not reach the modulo below.
    if (count < 2)
        return;
    QString id = text(current, "id");
    // An id with an alias is searched under that alias, any other id under itself.
    id = d->liveAliases.value(id, id);
    const auto found = std::find_if(rows.cbegin(), rows.cend(),
                                    [&](const CatalogItem &row) { return text(row, "id") == id; });
    // The current channel can be missing from the filtered rows. There is then no position to step
    // from, and playback stays as it is.
    if (found == rows.cend())
        return;
    const qsizetype index = found - rows.cbegin();
    const qsizetype step = direction < 0 ? -1 : 1;
    // Adding count keeps the sum from going negative, so the list wraps both ways: of 5 rows,
    // index 0 with step -1 gives 4, and index 4 with step 1 gives 0.
    d->playback(rows.at((count + step + index) % count), false);
}

void DesktopRepository::setPlayerActive(bool active)
{
    // A repeated call with the same state must not record the screen view twice.
    if (active == d->playerActive)
        return;
    d->playerActive = active;
    if (!active && d->progressDirty) {
        // The flag set by saveProgress is used up on closing whatever the page, though only the
        // home page is rebuilt here.
        d->progressDirty = false;
        // So that "İzlemeye devam et" shows the new position.
        if (d->route == QLatin1String("home"))
            d->rebuild();
    }
    d->recordScreenView(active ? QStringLiteral("player") : d->route);
}
