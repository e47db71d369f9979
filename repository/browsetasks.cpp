/*
 * Turns a route's rows into a finished browse page or a quick search result, without touching
 * repository state, so both can run on a worker. A page is built in a fixed order: the category
 * facets first, then the category in force, which decides whether shelves are composed and which
 * rows pass the filter. Both entry points convert the rows to catalogue items and share the same
 * row filter.
 */
#include "repository/browsetasks.h"

#include "catalog/facets.h"
#include "catalog/pages.h"
#include "store/progress.h"

namespace {

constexpr qsizetype blankSearchRows = 5;

QList<CatalogItem> catalogItems(const QVariantList &rows)
{
    QList<CatalogItem> items;
    items.reserve(rows.size());
    for (const QVariant &row : rows)
        items.append(row.toMap());
    return items;
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

BrowsePage composeBrowsePage(const QVariantList &rows, const QString &route, const QString &query,
                             const QString &category, const QString &country, qint64 now,
                             const QString &dataDirectory)
{
    const bool live = route == QLatin1String("live");
    const QList<CatalogItem> items = catalogItems(rows);
    BrowsePage page;
    page.categories = categoryFacets(items, live, country);

    // The live page always shows one of its categories.
    page.category = category;
    if (live) {
        const bool listed = std::any_of(page.categories.cbegin(), page.categories.cend(), [&](const QVariant &facet) {
            return facet.toMap().value(QStringLiteral("id")).toString() == category;
        });
        // A category left over from another country, or none at all, gives way to the first facet.
        // With no facets the category becomes empty, which filters nothing by category.
        if (!listed) {
            page.category = page.categories.isEmpty()
                ? QString()
                : page.categories.constFirst().toMap().value(QStringLiteral("id")).toString();
        }
    }

    // Tests page.category and not the argument, so the shelves follow the filter really applied.
    if (!live && route != QLatin1String("account") && isBlank(query) && page.category.isEmpty() && !items.isEmpty()) {
        const PageLayout layout = composePage(route, items, now);
        page.hero = layout.value(QStringLiteral("hero")).toMap();
        page.heroes = layout.value(QStringLiteral("heroes")).toList();
        page.shelves = layout.value(QStringLiteral("shelves")).toList();
        if (route == QLatin1String("home")) {
            // An empty shelf is left out rather than shown with only its title.
            const QVariantList watching = continueWatching(dataDirectory, rows);
            if (!watching.isEmpty()) {
                page.shelves.prepend(QVariantMap{{QStringLiteral("id"), QStringLiteral("continue-watching")},
                                                 {QStringLiteral("title"), QStringLiteral("İzlemeye devam et")},
                                                 {QStringLiteral("items"), watching}});
            }
        }
    }

    // Counts the rows before filtering; the number of matches is the size of filtered.
    page.rowCount = int(items.size());
    page.filtered = catalogItemList(filterRows(items, query, page.category, country));
    if (live)
        page.countries = countryFacets(items);
    return page;
}

QVariantList quickSearchRows(const QVariantList &rows, const QString &query, const QString &category,
                             const QString &country)
{
    // With nothing to filter, the first rows are returned without converting the whole list.
    if (isBlank(query) && category.isEmpty() && country.isEmpty())
        return rows.mid(0, blankSearchRows);
    const QVariantList matches = catalogItemList(filterRows(catalogItems(rows), query, category, country));
    return isBlank(query) ? matches.mid(0, blankSearchRows) : matches;
}
