/*
 * Reads the often used fields of catalogue rows into flat records, on several threads for long
 * lists, and selects rows through lists of indices. A record stands at the same position as its
 * row, so one index serves both.
 */
#include "catalog/rowfields_p.h"

#include "catalog/itemtext_p.h"
#include "catalog/parallelscan_p.h"

#include <numeric>

std::vector<RowFields> readRowFields(const QList<CatalogItem> &rows)
{
    const QString kindKey = QStringLiteral("kind");
    const QString idKey = QStringLiteral("id");
    const QString seriesKey = QStringLiteral("seriesID");
    const QString titleKey = QStringLiteral("title");
    const QString categoryKey = QStringLiteral("categoryName");
    const QString artworkKey = QStringLiteral("artworkURL");
    const QString yearKey = QStringLiteral("releaseYear");

    // Sized before the scan starts: each chunk writes only its own range of elements, so no lock
    // is needed as long as the vector does not grow.
    std::vector<RowFields> fields(size_t(rows.size()));
    ParallelScan::run(rows.size(), ParallelScan::chunkCount(rows.size()),
                      [&](qsizetype, qsizetype begin, qsizetype end) {
                          // One scratch string per chunk, never shared between threads. It is
                          // reused within a row, so the artwork text is reduced to a bool before
                          // the series id is read.
                          QString spill;
                          for (qsizetype i = begin; i < end; ++i) {
                              const CatalogItem &row = rows.at(i);
                              RowFields &out = fields[size_t(i)];
                              out.kind = itemText(row, kindKey, out.spill[0]);
                              out.id = itemText(row, idKey, out.spill[1]);
                              out.title = itemText(row, titleKey, out.spill[2]);
                              out.categoryName = itemText(row, categoryKey, out.spill[3]);
                              out.artwork = !itemText(row, artworkKey, spill).isEmpty();
                              out.releaseYear = row.value(yearKey).toInt();
                              // The text of itemKey(), built from the views.
                              const QStringView series = itemText(row, seriesKey, spill);
                              // The 2 is for the colons: "movie::42" takes 5 + 0 + 2 + 2 = 9
                              // units.
                              out.itemKey.reserve(out.kind.size() + series.size() + out.id.size() + 2);
                              out.itemKey.append(out.kind).append(QLatin1Char(':')).append(series)
                                  .append(QLatin1Char(':')).append(out.id);
                          }
                      });
    return fields;
}

// Gives 0 to n - 1 in order; n must not be negative, as the cast would turn it into a huge size.
RowIndices allRows(qsizetype n)
{
    RowIndices indices(static_cast<size_t>(n));
    std::iota(indices.begin(), indices.end(), qsizetype(0));
    return indices;
}

// Follows the order of the indices and repeats a row whose index is repeated. Each index must lie
// within rows.
QList<CatalogItem> rowsAt(const QList<CatalogItem> &rows, const RowIndices &indices)
{
    QList<CatalogItem> result;
    result.reserve(qsizetype(indices.size()));
    for (const qsizetype index : indices)
        result.append(rows.at(index));
    return result;
}
