#pragma once

#include "catalog/catalogitem.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <vector>

// Internal to the catalogue library.
//
// The fields that ordering and page composition read, taken out of the rows
// once. On catalogues of tens of thousands of rows each map lookup is mostly a
// cache miss, so reading every field once (on several cores) and then working
// on row indices is far cheaper than looking the same keys up at every step.
//
// The texts are views into the rows (see itemText), valid while the rows are;
// a row is neither copied nor moved, since a view may point into its spill.
struct RowFields
{
    QStringView kind;
    QStringView id;
    QStringView title;
    QStringView categoryName;
    QString itemKey;
    bool artwork = false;
    int releaseYear = 0;
    // Texts of values that were not strings; the views above may point here.
    QString spill[4];

    RowFields() = default;
    RowFields(const RowFields &) = delete;
    RowFields &operator=(const RowFields &) = delete;
};

// Positions of rows in the list the fields were read from.
using RowIndices = std::vector<qsizetype>;

std::vector<RowFields> readRowFields(const QList<CatalogItem> &rows);

// 0, 1, ... n - 1.
RowIndices allRows(qsizetype n);

// The rows at `indices`, in that order.
QList<CatalogItem> rowsAt(const QList<CatalogItem> &rows, const RowIndices &indices);
