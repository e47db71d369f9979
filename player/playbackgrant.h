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

// The next-episode countdown's state; the player resets it on every open and
// cancels it on close and on a stop with an error.
struct NextEpisodeTimer
{
    qint64 deadline = -1;
    bool cancelled = false;
    bool fired = false;

    void reset() { *this = NextEpisodeTimer{}; }
    void cancel()
    {
        cancelled = true;
        deadline = -1;
    }
};
