#pragma once

#include <QJsonObject>
#include <QJsonValue>

// A copy of the object with one member set, or removed when the value is
// undefined: for tables of replies that differ from a good one in one place.
inline QJsonObject withMember(QJsonObject object, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

inline QJsonObject withoutMember(const QJsonObject &object, const QString &key)
{
    return withMember(object, key, QJsonValue::Undefined);
}
