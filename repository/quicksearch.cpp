// The search sheet's search: the current route's rows under the page's
// filters, matched on a worker and read back 36 at a time. Only the newest
// search delivers.
#include "repository/desktoprepository_p.h"

#include "repository/backgroundrelease.h"

#include <QtConcurrent>

namespace {

// Longer text is cut to its first 256 UTF-16 units. The cut text is what gets matched, measured
// and reported back with searchResolved.
constexpr int queryLimit = 256;
constexpr int sliceSize = 36;

} // namespace

void DesktopRepository::quickSearch(const QString &query)
{
    // Raised before the early return, so a search still running is dropped even when this call
    // starts none.
    ++d->searchGeneration;
    // The member is empty from here until the new results arrive, so searchItems returns nothing
    // in between.
    releaseInBackground(std::exchange(d->searchResults, {}));
    if (!d->hasValidSession() || d->scope.isEmpty())
        return;

    const QString cut = query.left(queryLimit);
    // Both are read now and travel with the task: the generation tells whether its result is still
    // wanted, the epoch dates the analytics event to the start of the search.
    const quint64 generation = d->searchGeneration;
    const quint64 epoch = d->analyticsEpoch;
    QVariantList rows = d->route == QLatin1String("account") ? d->allCatalogItems() : d->routeItems();
    d->watchTask(QtConcurrent::run(quickSearchRows, std::move(rows), cut, d->category, d->country),
                 [this, cut, generation, epoch](QVariantList results) {
                     d->quickSearchFinished(cut, generation, epoch, std::move(results));
                 });
}

void DesktopRepository::cancelQuickSearch()
{
    ++d->searchGeneration;
    releaseInBackground(std::exchange(d->searchResults, {}));
}

QVariantList DesktopRepository::searchItems(int offset)
{
    // With 80 results, offsets 0, 36 and 72 give 36, 36 and 8 rows; offset 80 gives an empty list,
    // which ends the paging.
    if (offset < 0 || offset >= d->searchResults.size())
        return {};
    return d->searchResults.mid(offset, sliceSize);
}

void DesktopRepository::Private::quickSearchFinished(const QString &searchQuery, quint64 generation, quint64 epoch,
                                                     QVariantList results)
{
    if (generation != searchGeneration) {
        releaseInBackground(std::move(results));
        return;
    }
    releaseInBackground(std::exchange(searchResults, std::move(results)));
    const int total = int(searchResults.size());
    // A blank query still resolves below but sends no event. The event carries the query's length,
    // not its text.
    if (!searchQuery.trimmed().isEmpty()) {
        q->forwardAnalyticsEvent(QStringLiteral("search"),
                                 {{QStringLiteral("query_length"), int(searchQuery.size())},
                                  {QStringLiteral("result_count"), total}},
                                 epoch);
    }
    emit q->searchResolved(searchQuery, total);
}
