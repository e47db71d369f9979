#include "catalog/rowfields_p.h"

#include "catalog/parallelscan_p.h"
#include "catalog/primitives.h"

#include <numeric>

namespace {

QString textAt(const CatalogItem &row, const QString &key)
{
    const auto found = row.constFind(key);
    return found == row.cend() ? QString() : found->toString();
}

} // namespace

std::vector<RowFields> readRowFields(const QList<CatalogItem> &rows)
{
    const QString kindKey = QStringLiteral("kind");
    const QString idKey = QStringLiteral("id");
    const QString titleKey = QStringLiteral("title");
    const QString categoryKey = QStringLiteral("categoryName");
    const QString artworkKey = QStringLiteral("artworkURL");
    const QString yearKey = QStringLiteral("releaseYear");

    std::vector<RowFields> fields(size_t(rows.size()));
    ParallelScan::run(rows.size(), ParallelScan::chunkCount(rows.size()),
                      [&](qsizetype, qsizetype begin, qsizetype end) {
                          for (qsizetype i = begin; i < end; ++i) {
                              const CatalogItem &row = rows.at(i);
                              RowFields &out = fields[size_t(i)];
                              out.kind = textAt(row, kindKey);
                              out.id = textAt(row, idKey);
                              out.title = textAt(row, titleKey);
                              out.categoryName = textAt(row, categoryKey);
                              out.artwork = !textAt(row, artworkKey).isEmpty();
                              out.releaseYear = row.value(yearKey).toInt();
                              out.itemKey = itemKey(row);
                          }
                      });
    return fields;
}

RowIndices allRows(qsizetype n)
{
    RowIndices indices(static_cast<size_t>(n));
    std::iota(indices.begin(), indices.end(), qsizetype(0));
    return indices;
}

QList<CatalogItem> rowsAt(const QList<CatalogItem> &rows, const RowIndices &indices)
{
    QList<CatalogItem> result;
    result.reserve(qsizetype(indices.size()));
    for (const qsizetype index : indices)
        result.append(rows.at(index));
    return result;
}
