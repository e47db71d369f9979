#pragma once

#include "catalog/catalogitem.h"
#include "catalog/lineup.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

// The worker-thread side of catalogue loading: normalising the provider's
// lists, reading the disk cache and lining up live channels. Every function
// works on its arguments only, so that tasks of the global thread pool can
// run them.

// Item id -> its position in the kind's rows; of two rows with one id, the
// later one wins.
using CatalogIndex = QHash<QString, int>;

// Rows ready to install: the list, its id index and, for live channels, the
// variant aliases of the line-up.
struct CatalogRows
{
    QVariantList rows;
    CatalogIndex index;
    LiveAliases aliases;
};

// What a provider load's normalising task hands back.
struct CatalogLoadResult
{
    bool ok = false;
    QByteArray cache;              // the cache envelope of the rows before the line-up
    QList<CatalogItem> beforeLineup; // live only: to line up again with newer exclusions
    CatalogRows installed;
};

// What a cache-reading task hands back.
struct CatalogCacheResult
{
    bool hit = false;
    qint64 saved = 0;
    QList<CatalogItem> beforeLineup; // live only, as above
    CatalogRows installed;
};

// A live line-up done again with other exclusions; it keeps the rows it
// started from, in case the exclusions change once more.
struct LiveRelineResult
{
    QList<CatalogItem> beforeLineup;
    CatalogRows installed;
};

// Name of the cache entry of a kind: "catalog-v2-" and the kind.
QString catalogCacheName(const QString &kind);

// The provider actions of a kind's category list and stream list.
QString catalogCategoriesAction(const QString &kind);
QString catalogStreamsAction(const QString &kind);

CatalogIndex buildCatalogIndex(const QVariantList &rows);

// The rows as installed: for "live" through the line-up with the exclusions,
// otherwise as they are; always with their index.
CatalogRows installableRows(const QString &kind, const QList<CatalogItem> &rows, const QSet<QString> &excludedLiveIds);

// The cache envelope of normalised rows. `_search` is left out: the reader
// computes it again for every row.
QByteArray catalogCacheEnvelope(const QString &scope, const QList<CatalogItem> &rows, qint64 expiresAt,
                                qint64 savedAt);
// The same envelope built as a JSON tree and written by the JSON library:
// the plain form that catalogCacheEnvelope must match byte for byte, and its
// fallback for values the direct writer does not write.
QByteArray catalogCacheEnvelopeThroughJson(const QString &scope, const QList<CatalogItem> &rows, qint64 expiresAt,
                                           qint64 savedAt);

// Builds the kind's rows from the two provider lists (consumed, and released
// on the calling thread as the rows are built: pass the only copies). A
// normaliser failure gives a result that is not ok.
CatalogLoadResult normalizeCatalog(const QString &kind, QJsonArray categories, QJsonArray streams,
                                   const QString &scope, const QSet<QString> &excludedLiveIds, qint64 expiresAt,
                                   qint64 now);

// The kind's cache entry of that scope, checked row by row: a miss when it
// is missing, expired, too old, not a list, over 50,000 rows, or holds one
// row that is not a valid item of the kind and scope.
CatalogCacheResult readCatalogCache(const QString &directory, const QString &scope, const QString &kind,
                                    qint64 expiresAt, qint64 now, const QSet<QString> &excludedLiveIds);

LiveRelineResult relineLiveRows(QList<CatalogItem> beforeLineup, const QSet<QString> &excludedLiveIds);
