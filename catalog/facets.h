#pragma once

#include "catalog/catalogitem.h"

#include <QCollator>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// Filter entries of the browse pages and the filter itself.
//
// A facet id is the filter value passed back: "" or "all" for no filter,
// "@kind/" + a kind ("@kind/movie"), a live-category key ("news"), or a
// provider category id. A country filter is "" or "all" or a country key.

// {`id`, `title`, `count`}: one entry of a category or country list.
using FacetEntry = QVariantMap;

// The category list of a page. Live pages list the live categories present
// (only those of `country` unless it is "" or "all"), in their fixed order.
// Other pages list one "@kind/" entry per kind when the rows mix kinds, then
// the provider categories ordered by title.
QVariantList categoryFacets(const QList<CatalogItem> &rows, bool isLive, const QString &country);

// The known countries present in the rows, in their fixed order.
QVariantList countryFacets(const QList<CatalogItem> &rows);

// The display title of a provider category: country prefix removed, "_" as
// spaces, every word recased the Turkish way ("KORKU (YERLİ)" gives "Korku
// (Yerli)"), a few brand spellings kept.
QString cleanCategoryTitle(const QString &name);

// The collator category titles are ordered with: Turkish, numeric, ignoring case.
QCollator categoryTitleCollator();

// Whether key `a` sorts before key `b` by their titles in `titles`; titles the
// collator finds equal fall back to the key texts, so the order is total.
bool collatedNameLess(const QCollator &collator, const QHash<QString, QString> &titles,
                      const QString &a, const QString &b);

// The rows that match the query (as a slug inside `_search`), the category
// filter and the country filter, in input order. A query of only punctuation
// matches nothing; no filter and a blank query return the rows unchanged.
QList<CatalogItem> filterRows(const QList<CatalogItem> &rows, const QString &query,
                              const QString &category, const QString &country);
