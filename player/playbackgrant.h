#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// The player's local right to ask for a fresh media map of the item it opened:
// made when an item is opened, renewed by refreshes and access extensions, and
// dead for good once a renewal fails.
struct PlaybackGrant
{
    QByteArray scope;    // UTF-8
    QByteArray itemKey;  // UTF-8
    qint64 expiresAt = 0;
    int refreshAttempts = 0;
    bool invalidated = false;

    bool renew(const QString &scope, const QString &itemKey, qint64 newExpiresAt, qint64 now);
};

// What identifies an episode within its series, for the next-episode rules.
struct EpisodeKey
{
    QString scope;
    QString seriesID;
    QString id;
    int season = 0;
    int episode = 0;
};

// True when `next` is a later episode of the same series and scope as
// `current`: a higher season, or the same season and a higher episode.
bool isLaterEpisode(const EpisodeKey &current, const EpisodeKey &next);

// The next-episode countdown's state; the player resets it on every open and
// cancels it on close and on a stop with an error. Armed at most once per open.
struct NextEpisodeTimer
{
    static constexpr qint64 countdownMs = 5000;

    qint64 deadline = -1;  // ms since the epoch; -1 when none
    bool cancelled = false;
    bool fired = false;

    void reset() { *this = NextEpisodeTimer{}; }
    void cancel()
    {
        cancelled = true;
        deadline = -1;
    }
    // Starts the countdown when `next` follows `current` and nothing has
    // armed, cancelled or fired it since the last reset.
    bool arm(const EpisodeKey &current, const EpisodeKey &next, qint64 durationMs, qint64 now);
    // Whole seconds left, rounded up; 0 when no countdown runs.
    int secondsLeft(qint64 now) const;
    bool running() const { return deadline >= 0 && !cancelled && !fired; }
};
