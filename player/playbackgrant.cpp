/*
 * Decides whether a grant may be extended and when a following episode may start, with the time
 * passed in as `now` rather than read here.
 */
#include "player/playbackgrant.h"

bool PlaybackGrant::renew(const QString &newScope, const QString &newItemKey, qint64 newExpiresAt,
                          qint64 now)
{
    const bool ok = !invalidated && !scope.isEmpty() && scope == newScope.toUtf8()
        && itemKey == newItemKey.toUtf8() && newExpiresAt > now;
    if (!ok) {
        invalidated = true;
        return false;
    }
    expiresAt = newExpiresAt;
    return true;
}

bool isLaterEpisode(const EpisodeKey &current, const EpisodeKey &next)
{
    // The next episode need not be adjacent: season 2 episode 1 counts as later than season 1
    // episode 10.
    return !current.scope.isEmpty() && current.scope == next.scope && !current.seriesID.isEmpty()
        && current.seriesID == next.seriesID && !next.id.isEmpty() && next.id != current.id
        && (next.season > current.season || (next.season == current.season && next.episode > current.episode));
}

bool NextEpisodeTimer::arm(const EpisodeKey &current, const EpisodeKey &next, qint64 durationMs, qint64 now)
{
    if (cancelled || fired || deadline >= 0 || durationMs <= 0 || !isLaterEpisode(current, next))
        return false;
    deadline = now + countdownMs;
    return true;
}

int NextEpisodeTimer::secondsLeft(qint64 now) const
{
    if (!running())
        return 0;
    // Adding 999 rounds up: 4001 ms left gives 5, 4000 gives 4, a passed deadline 0.
    return int(qMax<qint64>(0, deadline - now + 999) / 1000);
}
