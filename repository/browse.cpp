// The browse state: the route, the query with its debounce, the category and
// country filters, and the page built from them by a worker. A result counts
// only while the page generation and the query are those it was asked for.
#include "repository/desktoprepository_p.h"

#include "analytics/analyticsschema.h"
#include "repository/backgroundrelease.h"

#include <QtConcurrent>

#include <algorithm>

namespace {

// The list grows by this many rows at a time: 96, then 192, then 288.
constexpr int windowStep = 96;
constexpr int pageSize = 36;
constexpr int queryLimit = 256;

// The keys double as the list of routes that navigate accepts, so a new route needs an entry here.
const QHash<QString, QString> &sectionTitles()
{
    static const QHash<QString, QString> titles{
        {QStringLiteral("home"), QStringLiteral("Ana Sayfa")},
        {QStringLiteral("movies"), QStringLiteral("Filmler")},
        {QStringLiteral("series"), QStringLiteral("Diziler")},
        {QStringLiteral("live"), QStringLiteral("Canlı TV")},
        {QStringLiteral("favorites"), QStringLiteral("Favoriler")},
        {QStringLiteral("account"), QStringLiteral("Hesabım")},
        {QStringLiteral("search"), QStringLiteral("Ara")},
    };
    return titles;
}

// Empty for routes that are not tied to a single kind: home, search, favorites and account.
QString routeKind(const QString &route)
{
    if (route == QLatin1String("movies"))
        return QStringLiteral("movie");
    if (route == QLatin1String("series"))
        return QStringLiteral("series");
    if (route == QLatin1String("live"))
        return QStringLiteral("live");
    return {};
}

// The catalogue kinds whose rows the route shows, in the order they load.
QStringList routeCatalogKinds(const QString &route)
{
    if (route == QLatin1String("home") || route == QLatin1String("search"))
        return {QStringLiteral("movie"), QStringLiteral("series"), QStringLiteral("live")};
    const QString kind = routeKind(route);
    return kind.isEmpty() ? QStringList() : QStringList{kind};
}

// The filters use an empty string for "no filter", so "all" is translated before it is stored.
QString filterValue(const QString &value)
{
    return value == QLatin1String("all") ? QString() : value;
}

} // namespace

QString DesktopRepository::Private::sectionTitle() const
{
    return sectionTitles().value(route);
}

QString DesktopRepository::sectionTitle() const
{
    return d->sectionTitle();
}

// Every field of the old page is reset before loadRoute, because the rebuild at its end reads the
// route, query and filters from these members.
void DesktopRepository::navigate(const QString &route)
{
    if (!sectionTitles().contains(route))
        return;
    d->recordScreenView(route);
    d->searchEventPending = false;
    ++d->seriesViewGeneration;
    ++d->epgGeneration;
    d->detailLoading = false;
    d->programmes.clear();
    d->resetBrowse();
    d->route = route;
    d->visibleRows = windowStep;
    d->query.clear();
    d->category.clear();
    d->country.clear();
    d->seriesDetail.clear();
    d->errorText.clear();
    d->loadRoute(false);
}

void DesktopRepository::Private::loadRoute(bool force)
{
    // Without a scope no catalogue can be loaded, but the page is still rebuilt so that the new
    // route replaces the old one.
    if (scope.isEmpty()) {
        rebuild();
        return;
    }
    for (const QString &kind : routeCatalogKinds(route))
        ensureCatalog(kind, force, {});
    if (route == QLatin1String("favorites"))
        loadLibrary(force);
    // The page shows what is in memory now; every later install rebuilds it.
    rebuild();
}

// True when even one of the route's kinds failed: on home, a failed series load counts although
// movies and live channels loaded.
bool DesktopRepository::Private::routeCatalogFailed() const
{
    const QStringList kinds = routeCatalogKinds(route);
    return std::any_of(kinds.cbegin(), kinds.cend(),
                       [this](const QString &kind) { return catalogFailedKinds.contains(kind); });
}

QVariantList DesktopRepository::Private::routeItems() const
{
    if (route == QLatin1String("home") || route == QLatin1String("search"))
        return allCatalogItems();
    if (route == QLatin1String("favorites"))
        return favorites;
    const QString kind = routeKind(route);
    return kind.isEmpty() ? QVariantList() : catalogRows.value(kind);
}

// Empties the page at once. Raising pageGeneration makes a page task that is still running miss
// its check in rebuildFinished, and stopping the timer keeps a pending query change from
// rebuilding the page just left.
void DesktopRepository::Private::resetBrowse()
{
    ++pageGeneration;
    ++browseRevision;
    rebuildTimer.stop();
    ++searchGeneration;
    releaseInBackground(std::exchange(searchResults, {}), std::exchange(hero, {}), std::exchange(heroes, {}),
                        std::exchange(shelves, {}), std::exchange(items, {}), std::exchange(filteredRows, {}),
                        std::exchange(categories, {}), std::exchange(countries, {}));
    rowCount = 0;
    matchCount = 0;
    hasMore = false;
    programmeStatus = QStringLiteral("idle");
}

void DesktopRepository::Private::rebuild()
{
    // The latest rebuild wins: if tasks 5 and 6 both run and 5 ends last, its page is discarded
    // because pageGeneration is already 6.
    const quint64 generation = ++pageGeneration;
    ++pageTasksStarted;
    const QString requestQuery = query;
    // The task gets its own copies of the arguments, so these members may change while it runs.
    watchTask(QtConcurrent::run(composeBrowsePage, routeItems(), route, requestQuery, category, country,
                                options.wallClock(), dataDirectory),
              [this, generation, requestQuery](BrowsePage page) {
                  rebuildFinished(generation, requestQuery, std::move(page));
              });
    notify();
}

void DesktopRepository::Private::rebuildBrowsePage()
{
    rebuild();
}

void DesktopRepository::Private::rebuildFinished(quint64 generation, const QString &requestQuery, BrowsePage page)
{
    // The query is compared as well because setQuery changes it at once but raises no generation
    // until the timer has led to a rebuild.
    if (generation != pageGeneration || requestQuery != query) {
        releaseInBackground(std::move(page));
        return;
    }
    // What the page replaces is freed on a worker.
    releaseInBackground(std::exchange(filteredRows, std::move(page.filtered)),
                        std::exchange(categories, std::move(page.categories)),
                        std::exchange(countries, std::move(page.countries)),
                        std::exchange(shelves, std::move(page.shelves)),
                        std::exchange(heroes, std::move(page.heroes)), std::exchange(hero, std::move(page.hero)),
                        std::exchange(items, {}));
    // Cuts items from the filteredRows just installed, so it has to come after the exchange above.
    showVisibleRows();
    rowCount = page.rowCount;
    // On the live route the task may have replaced the requested category, so the filter is taken
    // back from the page.
    category = page.category;
    ++browseRevision;

    // While the timer runs, the text has changed again or was typed back to the same value; the
    // event then waits for the later rebuild, so one search is not counted twice.
    if (searchEventPending && !rebuildTimer.isActive()) {
        searchEventPending = false;
        q->forwardAnalyticsEvent(QStringLiteral("search"),
                                 {{QStringLiteral("query_length"), int(requestQuery.size())},
                                  {QStringLiteral("result_count"), int(filteredRows.size())}},
                                 searchEventEpoch);
    }
    notify();
}

void DesktopRepository::Private::showVisibleRows()
{
    // With 250 matches and visibleRows at 96, items holds 96 rows and hasMore is true. At 288, mid
    // stops at the end, items holds all 250 and hasMore turns false.
    items = filteredRows.mid(0, visibleRows);
    matchCount = int(filteredRows.size());
    hasMore = items.size() < filteredRows.size();
}

void DesktopRepository::Private::clearPendingSearchEvent()
{
    searchEventPending = false;
    searchEventEpoch = 0;
}

void DesktopRepository::setQuery(const QString &text)
{
    // Cut before comparing, so typing beyond the limit changes nothing and starts no rebuild.
    const QString cut = text.left(queryLimit);
    if (cut == d->query)
        return;
    // The event keeps the epoch in which the text was typed; if consent changes before the result
    // is in, forwardAnalyticsEvent drops it.
    d->searchEventEpoch = d->analyticsEpoch;
    // Clearing the text, or typing only spaces, also withdraws an event still waiting.
    d->searchEventPending = !cut.trimmed().isEmpty();
    d->query = cut;
    d->visibleRows = windowStep;
    // Starting a running timer restarts it, so quick typing leads to a single rebuild.
    d->rebuildTimer.start();
    emit stateChanged();
}

void DesktopRepository::setCategory(const QString &value)
{
    d->category = filterValue(value);
    // An empty result, as when the filter is unset, means that no event is sent; the filter itself
    // is still applied below.
    const QString categoryId = analyticsCategoryId(d->category);
    if (!categoryId.isEmpty()) {
        QVariantMap params{{QStringLiteral("category_id"), categoryId}};
        // The title comes from the facets of the page on show. If none has this id, or nothing is
        // left of its title after sanitizing, the event goes out without a name.
        for (const QVariant &entry : std::as_const(d->categories)) {
            const QVariantMap facet = entry.toMap();
            if (facet.value(QStringLiteral("id")).toString() != d->category)
                continue;
            const QString name = sanitizeAnalyticsText(facet.value(QStringLiteral("title")).toString(), 80);
            if (!name.isEmpty())
                params.insert(QStringLiteral("category_name"), name);
            break;
        }
        forwardAnalyticsEvent(QStringLiteral("category_select"), params, 0);
    }
    // A new filter starts again from the first window, however far the old list had been extended.
    d->visibleRows = windowStep;
    d->rebuild();
}

void DesktopRepository::setCountry(const QString &value)
{
    // On the live route the page task then picks the new country's first category.
    if (d->route == QLatin1String("live"))
        d->category.clear();
    d->country = filterValue(value);
    d->visibleRows = windowStep;
    d->rebuild();
}

void DesktopRepository::loadMore()
{
    // The flag turns away repeated calls until the queued step below has run, so a burst of scroll
    // events adds one window and not several.
    if (d->items.size() >= d->filteredRows.size() || d->loadingMore)
        return;
    d->loadingMore = true;
    emit stateChanged();
    // Deferred to the next turn of the event loop, so that the loading state is announced before
    // the rows grow.
    QTimer::singleShot(0, this, [this] {
        d->visibleRows += windowStep;
        d->loadingMore = false;
        d->showVisibleRows();
        emit stateChanged();
    });
}

// Pages count from 1 and are cut from all filtered rows, independent of visibleRows: page 3 starts
// at offset 72 and ends with row 107. A page out of range gives an empty list.
QVariantList DesktopRepository::pageItems(int page)
{
    // 64-bit: QML may pass any int, and (page - 1) * 36 overflows an int.
    const qint64 offset = (qint64(page) - 1) * pageSize;
    if (page < 1 || offset >= d->filteredRows.size())
        return {};
    return d->filteredRows.mid(qsizetype(offset), pageSize);
}
