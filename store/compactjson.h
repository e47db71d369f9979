#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantMap>

// Writes values straight to compact JSON text, byte for byte what
// QJsonDocument::toJson(Compact) gives for QJsonValue::fromVariant of them,
// without building the JSON tree in between. Only the types that catalogue
// rows hold are written: text, bool, int, qint64 and double, and maps of them;
// anything else makes the call return false, and the caller falls back to
// the JSON library.
namespace CompactJson {

void appendString(QByteArray &out, QStringView text);
bool appendScalar(QByteArray &out, const QVariant &value);
// The map as an object, its keys in map order (the order QJsonObject keeps
// for keys of ASCII letters, digits and underscores, which are all a caller
// may use), leaving out `skippedKey`.
bool appendMap(QByteArray &out, const QVariantMap &map, const QString &skippedKey = QString());

} // namespace CompactJson
