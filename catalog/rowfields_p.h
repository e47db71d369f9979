#pragma once

#include "catalog/catalogitem.h"

#include <QList>
#include <QSet>
#include <QString>

#include <vector>

// Internal to the catalogue library.
//
// The fields that ordering and page composition read, taken out of the rows
// once. On catalogues of tens of thousands of rows each map lookup is mostly a
// cache miss, so reading every field once (on several cores) and then working
// on row indices is far cheaper than looking the same keys up at every step.
struct RowFields
{
    QString kind;
    QString id;
    QString title;
    QString categoryName;
    QString itemKey;
    bool artwork = false;
    int releaseYear = 0;
};

// Positions of rows in the list the fields were read from.
using RowIndices = std::vector<qsizetype>;

std::vector<RowFields> readRowFields(const QList<CatalogItem> &rows);

// 0, 1, ... n - 1.
RowIndices allRows(qsizetype n);

// The rows at `indices`, in that order.
QList<CatalogItem> rowsAt(const QList<CatalogItem> &rows, const RowIndices &indices);
