#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The worker-thread side of the browse page and the quick search: pure
// functions over copies of a route's rows.

// What a page task hands back. `hero`, `heroes` and `shelves` stay empty
// unless the page was composed; `countries` is filled on the live route only.
struct BrowsePage
{
    QVariantMap hero;
    QVariantList heroes;
    QVariantList shelves;
    QString category; // the filter in force; on the live route one of its categories
    int rowCount = 0;
    QVariantList filtered;
    QVariantList categories;
    QVariantList countries;
};

// The page of a route's rows under the query, category and country filters.
// Shelves and heroes are composed only when nothing filters the page (and
// never on "live" or "account"); on "home" the continue-watching shelf from
// the progress file in `dataDirectory` comes first.
BrowsePage composeBrowsePage(const QVariantList &rows, const QString &route, const QString &query,
                             const QString &category, const QString &country, qint64 now,
                             const QString &dataDirectory);

// The quick search of rows under the page's filters: everything that matches
// a query; with a blank query, the first 5 rows (of the filtered ones when a
// filter is set).
QVariantList quickSearchRows(const QVariantList &rows, const QString &query, const QString &category,
                             const QString &country);
