#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// Resume positions of movies and episodes, kept only in the data directory's
// progress.json: one JSON object from progress key to entry
// {"position": ms, "updatedAt": wall-clock ms, "parent": series key (episodes)}.
// Every function reads the file afresh and holds no state, so page tasks on
// worker threads may call them.

// sha256Hex of the item's scope, ":", and its itemKey.
QString progressKey(const QVariantMap &item);

// All entries; empty when the file is missing, unreadable, over 1 MiB, not a
// JSON object, or holds more than 2000 entries. A damaged entry (not an
// object, or a "position" or "updatedAt" that is missing or not a number from
// 0 to 2^53) reads as absent everywhere, and is the first to go when a save
// trims the file.
QVariantMap loadProgress(const QString &directory);

// Stores (or, within the last twentieth of the duration, at most 15 s, removes)
// the resume entry of a movie or episode with a scope; other items, negative
// positions and durations below 1 change nothing. The file keeps at most 2000
// entries and stays within its read limit: the oldest entries go first, never
// the one written now. False when nothing was written.
bool saveProgressEntry(const QString &directory, const QVariantMap &item, qint64 positionMs, qint64 durationMs,
    qint64 nowMs);

// The stored position of a movie or episode; 0 when there is none.
qint64 resumePosition(const QString &directory, const QVariantMap &item);

// Of the given episodes, the one whose entry has a position above 0 and the
// newest update time (the earlier one in list order on a tie); an empty map
// when none has progress.
QVariantMap latestProgress(const QString &directory, const QVariantList &episodes);

// Up to 20 movies and series of `rows` with progress (a position above 0; for
// a series, on any of its episodes), the most recently updated first, rows
// order on ties.
QVariantList continueWatching(const QString &directory, const QVariantList &rows);
