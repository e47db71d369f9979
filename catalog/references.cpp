/*
 * Checks an item map field by field and refuses it at the first rule it breaks, using the same id
 * and artwork rules that build catalogue rows.
 */
#include "catalog/references.h"

#include "catalog/primitives.h"
#include "catalog/rows.h"

#include <QJsonValue>

namespace {

bool isValidId(const QVariant &value)
{
    return !normalizeNumericId(QJsonValue::fromVariant(value)).isEmpty();
}

} // namespace

bool isValidItemReference(const QVariantMap &item, const QString &scope)
{
    // Looks the key up first, because value() would make a missing scope equal to an empty one.
    const auto itemScope = item.constFind(QStringLiteral("scope"));
    if (itemScope == item.constEnd() || itemScope->toString() != scope)
        return false;
    const QString kind = item.value(QStringLiteral("kind")).toString();
    if (kind != QLatin1String("live") && kind != QLatin1String("movie") && kind != QLatin1String("series")
        && kind != QLatin1String("episode"))
        return false;
    if (!isValidId(item.value(QStringLiteral("id"))))
        return false;
    // An episode needs its series id and the other kinds must leave it empty, which keeps the keys
    // made by itemKey() consistent.
    if (kind == QLatin1String("episode")) {
        if (!isValidId(item.value(QStringLiteral("seriesID"))))
            return false;
    } else if (!item.value(QStringLiteral("seriesID")).toString().isEmpty()) {
        return false;
    }
    const QString extension = item.value(QStringLiteral("extension")).toString();
    if (!extension.isEmpty() && !streamExtensions().contains(extension))
        return false;
    const QString artwork = item.value(QStringLiteral("artworkURL")).toString();
    // An address counts as sanitised when sanitising it again changes nothing.
    if (!artwork.isEmpty() && sanitizeArtworkUrl(artwork) != artwork)
        return false;
    return !item.contains(QStringLiteral("url")) && !item.contains(QStringLiteral("password"));
}
