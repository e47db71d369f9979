#include "catalog/primitives.h"

QString itemKey(const QVariantMap &item)
{
    return item.value(QStringLiteral("kind")).toString() + QLatin1Char(':')
        + item.value(QStringLiteral("seriesID")).toString() + QLatin1Char(':')
        + item.value(QStringLiteral("id")).toString();
}
