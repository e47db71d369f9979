#pragma once

#include "catalog/catalogitem.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

// The featured part of a browsing page: heroes and shelves, in an order that
// changes once a day.

// {`id`, `title`, `items`}: a titled row of items; never empty.
using Shelf = QVariantMap;

// {`hero`, `heroes`, `shelves`}: `hero` is the first hero or an empty map.
using PageLayout = QVariantMap;

// The heroes and shelves of "home", "movies", "series" or "favorites" from the
// route's rows; any other route gets the empty layout. `now` is milliseconds
// since the epoch and picks the day's order.
PageLayout composePage(const QString &route, const QList<CatalogItem> &rows, qint64 now);

// The day's seed: the date of `now` in Istanbul as "yyyy-MM-dd". Without
// time-zone data it falls back to a fixed UTC+3, the zone's offset since 2016.
QString pageSeed(qint64 now);
// The same in `zone`; an invalid zone means UTC+3.
QString pageSeed(qint64 now, const QTimeZone &zone);

// Whether the item has an artwork address.
bool hasArtwork(const CatalogItem &item);

// The first n items, those with artwork first; each part keeps its order.
QList<CatalogItem> takePreferArtwork(const QList<CatalogItem> &items, qsizetype n);

// Up to a third of the items (1 to 5) as heroes, taken in order among those
// with artwork.
QList<CatalogItem> pickHeroes(const QList<CatalogItem> &items);

// Removes the items whose itemKey is in `known`; returns how many went.
qsizetype removeKnownItems(QList<CatalogItem> &items, const QSet<QString> &known);

// Appends {id, title, items} to the shelves unless items is empty.
void appendShelf(QVariantList &shelves, const QString &id, const QString &title, const QList<CatalogItem> &items);

// Appends a shelf of up to 18 items not yet on the page (all of them when
// every one is already shown), artwork first, and marks them as shown.
void appendItemShelf(QSet<QString> &known, QVariantList &shelves, const QString &id, const QString &title,
                     const QList<CatalogItem> &items);

// The items as a list for QML.
QVariantList catalogItemList(const QList<CatalogItem> &items);
