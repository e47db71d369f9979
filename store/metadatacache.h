#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>

// Normalised catalogue rows, series details and the personal library kept on
// disk between runs: one compact JSON envelope per entry in the data
// directory's "metadata" folder,
// {"version": 1, "scope", "savedAt", "expiresAt", "value"}, bound to the
// access scope that produced it. The functions hold no state and run on any
// thread.

// <directory>/metadata/<sha256Hex(scope + name)>.json
QString cachePath(const QString &directory, const QString &scope, const QString &name);

// Empty when the scope is empty, savedAt is not before expiresAt, or the
// envelope would exceed 20 MiB.
QByteArray encodeCacheEnvelope(const QString &scope, const QVariant &value, qint64 expiresAt, qint64 savedAt);

// The same bytes as encodeCacheEnvelope of a list of maps (each without
// `skippedKey`, as JSON objects), written straight to text without a JSON
// tree, in two steps so that the maps can be written in parts on several
// threads: the JSON objects of maps [begin, end) separated by commas, then the
// envelope around the parts, in order. The first step is false, with `text`
// untouched, when a map holds a value the direct writer does not write; the
// caller then goes through encodeCacheEnvelope. The envelope is one
// allocation of its final size, and each part is released once copied into
// it (pass the only copies).
bool cacheValueElements(const QList<QVariantMap> &maps, qsizetype begin, qsizetype end, const QString &skippedKey,
    QByteArray *text);
QByteArray encodeCacheEnvelopeOfElements(const QString &scope, QList<QByteArray> parts, qint64 expiresAt,
    qint64 savedAt);

// Encode and write; on success the folder is pruned, sparing the file just
// written. False when nothing was written.
bool writeCache(const QString &directory, const QString &scope, const QString &name, const QVariant &value,
    qint64 expiresAt, qint64 savedAt);
// The same for an envelope encoded earlier (for example on a worker thread).
bool writeCacheRaw(const QString &directory, const QString &scope, const QString &name, const QByteArray &bytes);

// The cached value, or an invalid variant on a miss: asked at or after
// `notAfter`, missing, over 20 MiB, not JSON, another version or scope, saved
// in the future or 7 days ago or more, or expired. On a hit `savedAt` (when
// given) receives the envelope's save time.
QVariant readCache(const QString &directory, const QString &scope, const QString &name, qint64 notAfter,
    qint64 now, qint64 *savedAt = nullptr);

// The same as JSON, undefined on a miss, for a caller that builds its own
// values from it; the file's bytes are freed once parsed.
QJsonValue readCacheJson(const QString &directory, const QString &scope, const QString &name, qint64 notAfter,
    qint64 now, qint64 *savedAt = nullptr);

// The value of envelope bytes under the same hit rules (without the notAfter
// test); an invalid variant on a miss.
QVariant decodeCacheEnvelope(const QByteArray &bytes, const QString &scope, qint64 now, qint64 *savedAt = nullptr);
// The same as JSON, undefined on a miss. The bytes are released once parsed
// (pass the only copy), and the value is taken out of the parsed envelope, so
// that the caller holds its only copy.
QJsonValue decodeCacheEnvelopeJson(QByteArray bytes, const QString &scope, qint64 now, qint64 *savedAt = nullptr);

// Keeps at most 128 files and 32 MiB in the folder, removing the oldest files
// first (by modification time, then name). `spare`, the path of the file just
// written, is never removed. A file that cannot be removed is skipped.
void pruneCache(const QString &directory, const QString &spare = {});
