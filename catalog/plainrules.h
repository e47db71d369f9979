#pragma once

#include "catalog/catalogitem.h"
#include "catalog/lineup.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>

// The row and line-up rules written plainly, step by step as they read, with
// their patterns and one map insert per key, one row after the other. The
// functions of rows.h and lineup.h take faster paths (direct scans, rows
// built in one go, chunks on several cores); for every input they must give
// what these give, which the tests and fuzz targets check. Not for use
// outside them: these are slow.
namespace PlainRules {

QList<CatalogItem> buildCatalogRows(const QString &kind, const QJsonArray &streams, const QJsonArray &categories,
                                    const QString &scope);
QString sanitizeArtworkUrl(const QJsonValue &value);
void normalizeRating(CatalogItem &item, const QJsonObject &row);
int extractReleaseYear(const QJsonObject &row, const QString &title);
QList<CatalogItem> buildLiveLineup(const QList<CatalogItem> &rows, const QSet<QString> &excludedIds,
                                   LiveAliases *aliases = nullptr);

} // namespace PlainRules
