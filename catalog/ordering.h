#pragma once

#include "catalog/catalogitem.h"

#include <QList>
#include <QString>

// Seeded orders: the same seed (the day's date) gives the same order on every
// machine and every run, a new seed a new order. Nothing is stored.

// FNV-1a over the UTF-16 code units of the text, then a short avalanche mix.
// Fixed forever: changing it reshuffles every page.
quint32 stableHash(const QString &text);

// The rows in a pseudo-random order fixed by the seed and each row's kind and
// id; the input order matters only between rows with the same kind and id.
QList<CatalogItem> seededShuffle(const QList<CatalogItem> &rows, const QString &seed);

// The shuffled rows with the first places spread over several categories,
// then de-duplicated: a repeated id is dropped, and a repeated title keeps
// its first place but takes the artwork of a later copy when it had none.
QList<CatalogItem> diversifyByCategory(const QList<CatalogItem> &rows, const QString &seed);

// The row's category name, or "Diğer" when it has none.
QString categoryNameOrOther(const CatalogItem &row);
