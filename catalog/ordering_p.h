#pragma once

#include "catalog/rowfields_p.h"

#include <QString>
#include <QStringView>

// Internal to the catalogue library: the seeded orders over row indices, so
// that page composition reads each row's fields only once.

// `rows` (indices into `fields`) in seeded-shuffle order.
RowIndices seededShuffleIndices(const std::vector<RowFields> &fields, const RowIndices &rows, const QString &seed);

// `rows` (indices into `fields`) spread over categories and de-duplicated.
RowIndices diversifyIndices(const std::vector<RowFields> &fields, const RowIndices &rows, const QString &seed);

// A category name, or "Diğer" for none: rows without a category join those of
// the category literally named so.
QStringView categoryGroupName(QStringView categoryName);
