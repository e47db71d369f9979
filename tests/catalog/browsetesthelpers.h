/*
 * Builds catalogue items from a few fields and turns lists of items back into short strings.
 * movie, series and liveChannel all go through browseItem, which fills the remaining keys with
 * fixed values and sets the search key. The string lists keep the order of the items, so a test
 * can compare a whole result at once.
 */
#pragma once

#include "catalog/catalogitem.h"
#include "catalog/primitives.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Hand-built catalogue items for the browse tests (facets, ordering, pages),
// with the keys the catalogue rows and the live line-up write.

struct ItemFields
{
    // The builders below fill this struct by position, so a new or moved field changes what they
    // pass. categoryID comes last so that movie() and series() can leave it empty.
    QString kind;
    QString id;
    QString title;
    QString categoryName = {};
    QString artworkURL = {};
    int releaseYear = 0;
    QString categoryID = {};
};

inline CatalogItem browseItem(const ItemFields &fields)
{
    CatalogItem item{
        {QStringLiteral("id"), fields.id},
        {QStringLiteral("kind"), fields.kind},
        {QStringLiteral("title"), fields.title},
        {QStringLiteral("sourceTitle"), fields.title},
        {QStringLiteral("categoryID"), fields.categoryID},
        {QStringLiteral("categoryName"), fields.categoryName},
        {QStringLiteral("artworkURL"), fields.artworkURL},
        {QStringLiteral("extension"), fields.kind == QLatin1String("series") ? QString() : QStringLiteral("mp4")},
        {QStringLiteral("scope"), QStringLiteral("acc-1:7")},
        {QStringLiteral("seriesID"), QString()},
        {QStringLiteral("season"), 0},
        {QStringLiteral("episode"), 0},
        {QStringLiteral("description"), QString()},
        {QStringLiteral("releaseYear"), fields.releaseYear},
    };
    // Runs once the map is complete. Keys that liveChannel inserts afterwards are not seen by this
    // call.
    setSearchKey(item);
    return item;
}

inline CatalogItem movie(const QString &id, const QString &title, const QString &categoryName = {},
                         const QString &artworkURL = {}, int releaseYear = 0)
{
    return browseItem({QStringLiteral("movie"), id, title, categoryName, artworkURL, releaseYear});
}

inline CatalogItem series(const QString &id, const QString &title, const QString &categoryName = {},
                          const QString &artworkURL = {}, int releaseYear = 0)
{
    return browseItem({QStringLiteral("series"), id, title, categoryName, artworkURL, releaseYear});
}

// A live channel as the line-up leaves it.
inline CatalogItem liveChannel(const QString &id, const QString &title, const QString &countryID,
                               const QString &liveCategoryID, double lineupPosition = 0)
{
    CatalogItem item = browseItem({QStringLiteral("live"), id, title, QStringLiteral("TR | Ulusal"),
                                   QStringLiteral("https://img.example/live/") + id + QStringLiteral(".png"), 0,
                                   QStringLiteral("40")});
    // Replaces the "mp4" that browseItem gives to every kind except series.
    item.insert(QStringLiteral("extension"), QStringLiteral("ts"));
    item.insert(QStringLiteral("countryID"), countryID);
    item.insert(QStringLiteral("liveCategoryID"), liveCategoryID);
    item.insert(QStringLiteral("lineupPosition"), lineupPosition);
    return item;
}

inline QString artworkFor(const QString &id)
{
    return QStringLiteral("https://img.example/") + id + QStringLiteral(".jpg");
}

// "kind:id" of an item, and of every item of a list, to compare orders.
inline QString kindId(const CatalogItem &item)
{
    // The kind keeps equal ids apart: "movie:1" and "series:1". An item without either key gives
    // ":".
    return item.value(QStringLiteral("kind")).toString() + QLatin1Char(':') + item.value(QStringLiteral("id")).toString();
}

inline QStringList kindIds(const QList<CatalogItem> &items)
{
    QStringList keys;
    for (const CatalogItem &item : items)
        keys.append(kindId(item));
    return keys;
}

inline QStringList kindIds(const QVariantList &items)
{
    QList<CatalogItem> maps;
    // A QVariant that holds no map becomes an empty item and shows up as ":", so the length of the
    // list is kept.
    for (const QVariant &item : items)
        maps.append(item.toMap());
    return kindIds(maps);
}

inline QStringList ids(const QList<CatalogItem> &items)
{
    // Without the kind, a movie and a series that share an id look the same here.
    QStringList result;
    for (const CatalogItem &item : items)
        result.append(item.value(QStringLiteral("id")).toString());
    return result;
}
