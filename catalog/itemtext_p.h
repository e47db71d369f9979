#pragma once

#include "catalog/catalogitem.h"

#include <QHash>
#include <QString>
#include <QStringView>

// Internal to the catalogue library.
//
// The text stored under `key`, viewed in place when the value is a string, so
// that scans on several threads do not copy it. Rows share texts such as the
// kind or a category name, and copying one from many threads makes them all
// fight over its reference count. A value of another type is converted into
// `spill`, which must outlive the view; a missing key views empty text.
inline QStringView variantText(const QVariant &value, QString &spill)
{
    if (value.metaType() == QMetaType::fromType<QString>())
        return *static_cast<const QString *>(value.constData());
    spill = value.toString();
    return spill;
}

inline QStringView itemText(const CatalogItem &row, const QString &key, QString &spill)
{
    const auto found = row.constFind(key);
    return found == row.cend() ? QStringView() : variantText(*found, spill);
}

// A QString over the viewed characters without copying them, for lookups in
// QString-keyed tables. It is valid only while the viewed text is.
inline QString borrowedString(QStringView text)
{
    return QString::fromRawData(text.data(), text.size());
}

// The hash of a text for the tables of the scans. Seeded per process, so
// that texts from a provider cannot be made to pile up in one place.
inline size_t textHash(QStringView text)
{
    return qHash(text, QHashSeed::globalSeed());
}
