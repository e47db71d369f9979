#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QVariantMap>
#include <QString>

// Provider lists for comparing the normaliser's fast paths with their plain
// forms. Small, but every key the normaliser reads takes values of every
// JSON type and the awkward texts providers send: ids as numbers and texts
// with leading zeros and signs, names with control characters, lone
// surrogates, small capitals, brackets and inline images, years and dates
// right and wrong, ratings with commas and exponents, addresses of every
// scheme, with user information, queries, ports, IP hosts, spaces and
// backslashes, repeated ids and conflicting categories. Separate from the
// benchmarks' generators, so that nothing is tuned to one of them. The same
// seed always gives the same lists.
struct CatalogueInput
{
    QJsonArray categories;
    QJsonArray streams;
};

// `kind` "movie", "series" or "live"; about `rows` streams. With
// `conflicts` false no category id comes with two names, so that the rows
// are built instead of the load failing.
CatalogueInput generatedCatalogueInput(const QString &kind, quint32 seed, int rows, bool conflicts = false);

// One awkward value of a kind the rows read: "name", "year", "date",
// "rating", "artwork", "id" or "extension".
QJsonValue awkwardValue(const QString &field, quint32 seed);

// The first difference between two lists of catalogue rows, keys, value
// types and values compared exactly (an int 0 is not a double 0); empty when
// they are the same.
QString catalogueRowDifference(const QList<QVariantMap> &expected, const QList<QVariantMap> &actual);
