#pragma once

#include "catalog/catalogitem.h"
#include "catalog/primitives.h"
#include "catalog/references.h"

#include <QVariant>

#include <optional>

// The rows of a catalogue cache entry built through QJsonValue::toVariant of
// the whole list, each element then taken as a map: the plain form that
// catalogRowsFromCache must give the same rows as, and the reader's earlier
// way, for the benchmarks. `value` is what decodeCacheEnvelope gives.
inline std::optional<QList<CatalogItem>> catalogRowsThroughVariant(QVariant value, const QString &scope,
                                                                   const QString &kind)
{
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QVariantList elements = value.toList();
    value.clear();
    if (elements.size() > 50000)
        return std::nullopt;
    const QString kindKey = QStringLiteral("kind");
    QList<CatalogItem> rows;
    rows.reserve(elements.size());
    for (QVariant &element : elements) {
        CatalogItem row = element.toMap();
        element = QVariant();
        if (!isValidItemReference(row, scope) || row.value(kindKey).toString() != kind)
            return std::nullopt;
        setSearchKey(row);
        rows.append(std::move(row));
    }
    return rows;
}
