#pragma once

#include "catalog/catalogitem.h"

#include <QJsonArray>
#include <QString>

#include <optional>

// The rows of a catalogue cache entry built from its JSON list, one element
// at a time: each row is the map QJsonValue::toVariant gives the element,
// with its search key set again, but the rows share their key texts and
// their repeated values (kind, scope, extension, category id and name, empty
// texts, a source title equal to the title) instead of holding a copy each.
// The list is consumed, every element freed once its row is built (pass the
// only copy). Nothing when the list holds more than 50,000 elements or one
// element that is not a valid item of the kind and scope.
std::optional<QList<CatalogItem>> catalogRowsFromCache(QJsonArray elements, const QString &scope,
                                                       const QString &kind);
