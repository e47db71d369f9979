#pragma once

#include "catalog/catalogitem.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>

// The recognised container extensions: "mp4", "mkv", "avi", "m3u8", "ts".
const QSet<QString> &streamExtensions();

// The category name keys (categoryNameKey) of the built-in movie categories;
// a movie is kept only in one of these.
const QSet<QString> &movieCategoryWhitelist();

// The catalogue items of one kind ("live", "movie" or "series") from the
// provider's stream and category lists, in stream order. Adult content,
// movies outside the whitelist, malformed rows and repeated ids are left out.
// Throws std::runtime_error "catalog limit" for an unknown kind or more than
// 50,000 streams or categories, and "conflicting category" when one category
// id comes with two names.
QList<CatalogItem> buildCatalogRows(const QString &kind, const QJsonArray &streams,
                                    const QJsonArray &categories, const QString &scope);
// The same, taking the stream list: its objects are freed one by one as
// their rows are built (when no one else holds the list), so that the parsed
// provider JSON and the rows made from it are not held in full together.
QList<CatalogItem> buildCatalogRows(const QString &kind, QJsonArray &&streams, const QJsonArray &categories,
                                    const QString &scope);

// An https artwork address without user information, query or fragment, in
// fully encoded form (a space becomes "%20"); empty when the value is not
// such an address or either form is longer than 2048 characters. Sanitising
// a result again gives it back unchanged.
QString sanitizeArtworkUrl(const QJsonValue &value);

// Adds `rating` (0 to 10) and `ratingIsIMDb` from the first usable rating key
// of the provider row; adds nothing when none is usable.
void normalizeRating(CatalogItem &item, const QJsonObject &row);

// The release year (1900 to 2099) from the row's year and date keys, or from a
// bracketed year that ends the title; 0 when unknown or contradictory.
int extractReleaseYear(const QJsonObject &row, const QString &title);
