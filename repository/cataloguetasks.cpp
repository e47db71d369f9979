/*
 * Turns catalogue lists into rows ready to install, and writes the cache bytes for them. A
 * provider load enters at normalizeCatalog, a disk read at readCatalogCache and a change of
 * exclusions at relineLiveRows; all three end in installableRows, which lines up live rows and
 * then builds the id index. For live channels the rows from before the line-up travel along in the
 * result, because a later line-up has to start from them. The functions share no state, so what
 * must be ordered is inside each one: rows are moved into a result only after their last reader is
 * done.
 */
#include "repository/cataloguetasks.h"

#include "catalog/pages.h"
#include "catalog/parallelchunks.h"
#include "catalog/rows.h"
#include "repository/cachedrows.h"
#include "store/metadatacache.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <exception>

namespace {

// Exact, case-sensitive match. Only this kind goes through the line-up and has its earlier rows
// kept.
bool isLive(const QString &kind)
{
    return kind == QLatin1String("live");
}

} // namespace

// The prefix is part of the name readCatalogCache looks up, so changing it makes entries already
// on disk unreachable.
QString catalogCacheName(const QString &kind)
{
    return QStringLiteral("catalog-v2-") + kind;
}

QString catalogCategoriesAction(const QString &kind)
{
    if (kind == QLatin1String("movie"))
        return QStringLiteral("get_vod_categories");
    if (kind == QLatin1String("series"))
        return QStringLiteral("get_series_categories");
    // Every other kind, even an empty one, falls through to live here, while isLive accepts only
    // the exact word.
    return QStringLiteral("get_live_categories");
}

QString catalogStreamsAction(const QString &kind)
{
    if (kind == QLatin1String("movie"))
        return QStringLiteral("get_vod_streams");
    if (kind == QLatin1String("series"))
        return QStringLiteral("get_series");
    return QStringLiteral("get_live_streams");
}

// Inserting an id again overwrites its position: ids a, b, a give a at 2 and b at 1. A row without
// an id is filed under the empty string.
CatalogIndex buildCatalogIndex(const QVariantList &rows)
{
    CatalogIndex index;
    index.reserve(rows.size());
    const QString idKey = QStringLiteral("id");
    for (int position = 0; position < rows.size(); ++position)
        index.insert(rows.at(position).toMap().value(idKey).toString(), position);
    return index;
}

CatalogRows installableRows(const QString &kind, const QList<CatalogItem> &rows, const QSet<QString> &excludedLiveIds)
{
    CatalogRows result;
    if (isLive(kind))
        result.rows = catalogItemList(buildLiveLineup(rows, excludedLiveIds, &result.aliases));
    else
        result.rows = catalogItemList(rows);
    // Built from the finished list, since the positions must be those of the installed rows and
    // not of the incoming ones. The aliases stay empty for kinds other than live.
    result.index = buildCatalogIndex(result.rows);
    return result;
}

QByteArray catalogCacheEnvelope(const QString &scope, const QList<CatalogItem> &rows, qint64 expiresAt,
                                qint64 savedAt)
{
    // An entry that would already be expired when saved gives empty bytes; savedAt equal to
    // expiresAt counts as expired.
    if (scope.isEmpty() || savedAt >= expiresAt)
        return {};
    // Parts written on several cores and joined in order.
    const qsizetype chunks = parallelChunkCount(rows.size());
    // One slot per chunk lets each worker write its own element without a lock. The list must stay
    // unshared while they run, or the non-const access would detach it from several threads at
    // once.
    QList<QByteArray> parts(std::max<qsizetype>(chunks, 0));
    const QString searchKey = QStringLiteral("_search");
    // Chunks only ever clear the flag, so it does not matter which of them fails first.
    std::atomic<bool> written{true};
    runParallelChunks(rows.size(), chunks, [&](qsizetype chunk, qsizetype begin, qsizetype end) {
        if (!cacheValueElements(rows, begin, end, searchKey, &parts[chunk]))
            written = false;
    });
    // One failed chunk discards the parts of all chunks, and the whole list is written again the
    // slower way.
    if (!written)
        return catalogCacheEnvelopeThroughJson(scope, rows, expiresAt, savedAt);
    return encodeCacheEnvelopeOfElements(scope, std::move(parts), expiresAt, savedAt);
}

QByteArray catalogCacheEnvelopeThroughJson(const QString &scope, const QList<CatalogItem> &rows, qint64 expiresAt,
                                           qint64 savedAt)
{
    // The same refusal as in catalogCacheEnvelope, so both forms agree on input they do not write.
    if (scope.isEmpty() || savedAt >= expiresAt)
        return {};
    const QString searchKey = QStringLiteral("_search");
    QJsonArray value;
    for (const CatalogItem &row : rows) {
        QJsonObject object;
        for (auto field = row.constBegin(); field != row.constEnd(); ++field) {
            if (field.key() != searchKey)
                object.insert(field.key(), QJsonValue::fromVariant(field.value()));
        }
        value.append(object);
    }
    return encodeCacheEnvelope(scope, QVariant::fromValue(value), expiresAt, savedAt);
}

CatalogLoadResult normalizeCatalog(const QString &kind, QJsonArray categories, QJsonArray streams,
                                   const QString &scope, const QSet<QString> &excludedLiveIds, qint64 expiresAt,
                                   qint64 now)
{
    CatalogLoadResult result;
    try {
        // The stream list goes object by object as its rows are built, here,
        // off the GUI thread.
        QList<CatalogItem> rows = buildCatalogRows(kind, std::move(streams), categories, scope);
        // The categories have served their purpose once the rows exist; letting go of them here
        // comes before the envelope and line-up need memory.
        categories = QJsonArray();
        // The cache envelope is written beside the line-up and index; both
        // only read the rows.
        QFuture<QByteArray> envelope = QtConcurrent::run(
            [&rows, &scope, expiresAt, now] { return catalogCacheEnvelope(scope, rows, expiresAt, now); });
        result.installed = installableRows(kind, rows, excludedLiveIds);
        // Waits for the task, and rethrows here what it threw, so the catch below covers it too.
        // This must come before the move of the rows, which the task reads by reference.
        result.cache = envelope.result();
        if (isLive(kind))
            result.beforeLineup = std::move(rows);
        // Set last, so that an exception in any step above cannot leave a result marked as ok.
        result.ok = true;
    } catch (const std::exception &) {
        // A fresh result, so that no half-filled rows or cache bytes are handed back with the
        // failure.
        return CatalogLoadResult();
    }
    return result;
}

CatalogCacheResult readCatalogCache(const QString &directory, const QString &scope, const QString &kind,
                                    qint64 expiresAt, qint64 now, const QSet<QString> &excludedLiveIds)
{
    qint64 saved = 0;
    QJsonValue value = readCacheJson(directory, scope, catalogCacheName(kind), expiresAt, now, &saved);
    // Only a list is a catalogue; anything else in the file is a miss, not an
    // empty catalogue.
    if (!value.isArray())
        return {};
    QJsonArray elements = value.toArray();
    // Drops the second reference to the array, so that elements is the only one held here when it
    // is moved on.
    value = QJsonValue();
    std::optional<QList<CatalogItem>> rows = catalogRowsFromCache(std::move(elements), scope, kind);
    if (!rows)
        return {};

    CatalogCacheResult result;
    result.hit = true;
    result.saved = saved;
    result.installed = installableRows(kind, *rows, excludedLiveIds);
    // The move comes after installableRows has read the rows.
    if (isLive(kind))
        result.beforeLineup = std::move(*rows);
    return result;
}

// Works from the full rows, not from the last line-up: a channel left out under the exclusions {7}
// is still in beforeLineup, so a later call with an empty set can bring it back.
LiveRelineResult relineLiveRows(QList<CatalogItem> beforeLineup, const QSet<QString> &excludedLiveIds)
{
    LiveRelineResult result;
    result.installed = installableRows(QStringLiteral("live"), beforeLineup, excludedLiveIds);
    result.beforeLineup = std::move(beforeLineup);
    return result;
}
