// Input: a JSON object {"streams": [...], "categories": [...]} as the provider
// would send the two lists of one kind. Besides running clean under the
// sanitizers, every row produced must pass the item check and carry an
// artwork address that sanitises to itself.

#include "catalog/references.h"
#include "catalog/rows.h"

#include <QJsonDocument>

#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonObject input
        = QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)))
              .object();
    const QString scope = QStringLiteral("fuzz:1");
    QList<CatalogItem> rows;
    try {
        rows = buildCatalogRows(QStringLiteral(FUZZ_CATALOG_KIND), input.value(QLatin1String("streams")).toArray(),
                                input.value(QLatin1String("categories")).toArray(), scope);
    } catch (const std::runtime_error &) {
        return 0;
    }
    for (const CatalogItem &row : std::as_const(rows)) {
        if (!isValidItemReference(row, scope) || row.value(QStringLiteral("title")).toString().isEmpty())
            std::abort();
        const QString artwork = row.value(QStringLiteral("artworkURL")).toString();
        if (sanitizeArtworkUrl(artwork) != artwork)
            std::abort();
    }
    return 0;
}
