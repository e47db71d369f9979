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
// anything else makes a call return false, and the caller falls back to the
// JSON library.
class CompactJsonWriter
{
public:
    void appendRaw(const char *text, qsizetype size);
    void appendRaw(const char *text) { appendRaw(text, qsizetype(qstrlen(text))); }
    void appendInteger(qint64 number);
    void appendString(QStringView text);
    bool appendScalar(const QVariant &value);
    // The map as an object, its keys in map order (the order QJsonObject
    // keeps for keys of ASCII letters, digits and underscores, the only keys
    // it takes), leaving out `skippedKey`.
    bool appendMap(const QVariantMap &map, const QString &skippedKey = QString());

    qsizetype size() const { return m_used; }
    // The text written; the writer is empty afterwards.
    QByteArray take();

private:
    char *room(qsizetype size);

    QByteArray m_bytes; // holds m_used bytes of text, the rest is room
    qsizetype m_used = 0;
};
