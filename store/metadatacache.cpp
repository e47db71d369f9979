/*
 * Keeps values on disk as JSON envelopes that carry their scope, save time and expiry. A write
 * encodes the envelope, replaces the file atomically and then prunes the folder; a read finds the
 * file by the hash of scope and name and gives the value only if version, scope and both times
 * pass. Large lists can be encoded in pieces with cacheValueElements and joined by
 * encodeCacheEnvelopeOfElements, whose result goes to writeCacheRaw. Failed reads give an
 * undefined or invalid value.
 */
#include "store/metadatacache.h"

#include "store/compactjson.h"
#include "store/localfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr qint64 envelopeLimit = 20971520;
constexpr int maximumFiles = 128;
// One envelope may reach 20 MiB and the whole folder 32 MiB, so two of the largest cannot stay
// together.
constexpr qint64 maximumTotalBytes = 33554432;
// One millisecond under seven days, and the check allows equality, so an entry exactly seven days
// old is already refused.
constexpr qint64 maximumAgeMs = 604799999;
constexpr int envelopeVersion = 1;

QString metadataFolder(const QString &directory)
{
    return directory + QStringLiteral("/metadata");
}

} // namespace

QString cachePath(const QString &directory, const QString &scope, const QString &name)
{
    // The hash gives a name of fixed length with only hexadecimal characters, whatever scope and
    // name contain.
    return metadataFolder(directory) + QLatin1Char('/') + sha256Hex(scope + name) + QStringLiteral(".json");
}

// Empty bytes mean there is nothing to store: no scope, an expiry not after the save time, or a
// result over the limit. writeCacheRaw turns them into false.
QByteArray encodeCacheEnvelope(const QString &scope, const QVariant &value, qint64 expiresAt, qint64 savedAt)
{
    if (scope.isEmpty() || savedAt >= expiresAt)
        return {};
    QJsonObject envelope;
    envelope.insert(QLatin1String("version"), envelopeVersion);
    envelope.insert(QLatin1String("scope"), scope);
    envelope.insert(QLatin1String("savedAt"), savedAt);
    envelope.insert(QLatin1String("expiresAt"), expiresAt);
    envelope.insert(QLatin1String("value"), QJsonValue::fromVariant(value));
    QByteArray bytes = QJsonDocument(envelope).toJson(QJsonDocument::Compact);
    return bytes.size() > envelopeLimit ? QByteArray() : bytes;
}

// Writes the maps from begin up to but not including end as list elements without the surrounding
// brackets, so that separate ranges can be joined later. On false `text` is untouched; an empty
// range gives empty text.
bool cacheValueElements(const QList<QVariantMap> &maps, qsizetype begin, qsizetype end, const QString &skippedKey,
    QByteArray *text)
{
    CompactJsonWriter writer;
    for (qsizetype i = begin; i < end; ++i) {
        if (i > begin)
            writer.appendRaw(",", 1);
        if (!writer.appendMap(maps.at(i), skippedKey))
            return false;
        // Past the limit the envelope is empty anyway.
        if (writer.size() > envelopeLimit)
            break;
    }
    *text = writer.take();
    return true;
}

// Joins element texts, in their given order, into the envelope that decodeCacheEnvelopeJson reads.
// The parts must already be valid JSON elements, as they are copied unchecked.
QByteArray encodeCacheEnvelopeOfElements(const QString &scope, QList<QByteArray> parts, qint64 expiresAt,
    qint64 savedAt)
{
    if (scope.isEmpty() || savedAt >= expiresAt)
        return {};
    // The members in the order the JSON library writes them: by key.
    CompactJsonWriter head;
    head.appendRaw("{\"expiresAt\":");
    head.appendInteger(expiresAt);
    head.appendRaw(",\"savedAt\":");
    head.appendInteger(savedAt);
    head.appendRaw(",\"scope\":");
    head.appendString(scope);
    head.appendRaw(",\"value\":[");
    const QByteArray opening = head.take();
    static constexpr char closing[] = "],\"version\":1}";
    static_assert(envelopeVersion == 1, "the closing text holds the version");
    // sizeof counts the terminating zero, which must not get into the file.
    constexpr qsizetype closingSize = sizeof(closing) - 1;

    qint64 total = opening.size() + closingSize;
    qsizetype written = 0;
    for (const QByteArray &part : std::as_const(parts)) {
        if (!part.isEmpty()) {
            // A comma is counted for each non-empty part after the first: sizes 10, 0 and 5 add 10
            // + 6 = 16. The copy loop below must follow the same rule, because the buffer is
            // allocated to exactly this total.
            total += part.size() + (written > 0 ? 1 : 0);
            ++written;
        }
    }
    if (total > envelopeLimit)
        return {};

    QByteArray envelope(qsizetype(total), Qt::Uninitialized);
    char *cursor = envelope.data();
    const auto copy = [&cursor](const char *text, qsizetype size) {
        std::memcpy(cursor, text, size_t(size));
        cursor += size;
    };
    copy(opening.constData(), opening.size());
    bool first = true;
    for (QByteArray &part : parts) {
        if (part.isEmpty())
            continue;
        if (!first)
            copy(",", 1);
        first = false;
        copy(part.constData(), part.size());
        // Lets go of each part once it is copied, so memory can fall while the envelope fills,
        // provided nobody else shares that part.
        part = QByteArray();
    }
    copy(closing, closingSize);
    return envelope;
}

bool writeCache(const QString &directory, const QString &scope, const QString &name, const QVariant &value,
    qint64 expiresAt, qint64 savedAt)
{
    return writeCacheRaw(directory, scope, name, encodeCacheEnvelope(scope, value, expiresAt, savedAt));
}

bool writeCacheRaw(const QString &directory, const QString &scope, const QString &name, const QByteArray &bytes)
{
    if (scope.isEmpty() || bytes.isEmpty() || bytes.size() > envelopeLimit)
        return false;
    const QString path = cachePath(directory, scope, name);
    if (!writeFileAtomically(path, bytes))
        return false;
    // Pruning runs after the write so that the new file is counted, and its path is passed along
    // so that it is not the one removed.
    pruneCache(directory, path);
    return true;
}

QJsonValue decodeCacheEnvelopeJson(QByteArray bytes, const QString &scope, qint64 now, qint64 *savedAt)
{
    if (bytes.isEmpty() || bytes.size() > envelopeLimit)
        return QJsonValue(QJsonValue::Undefined);
    // The exchange drops this function's hold on the text as soon as parsing is done, before the
    // checks and the extraction of the value.
    QJsonObject envelope = QJsonDocument::fromJson(std::exchange(bytes, QByteArray())).object();
    // A missing or non-numeric time reads as 0, so an envelope without expiresAt counts as expired
    // for any current time.
    const qint64 saved = envelope.value(QLatin1String("savedAt")).toInteger();
    const qint64 expires = envelope.value(QLatin1String("expiresAt")).toInteger();
    const int version = envelope.value(QLatin1String("version")).toInt(0);
    const QJsonValue storedScope = envelope.value(QLatin1String("scope"));
    // The age is checked against saved, not as now - saved, which overflows
    // for a savedAt near the lowest 64-bit value.
    if (version != envelopeVersion || !storedScope.isString() || storedScope.toString() != scope || saved > now
        || saved < now - maximumAgeMs || now >= expires)
        return QJsonValue(QJsonValue::Undefined);
    QJsonValue value = envelope.take(QLatin1String("value"));
    // savedAt is written only when a value is returned; on a refusal the caller's variable keeps
    // what it had.
    if (!value.isUndefined() && savedAt)
        *savedAt = saved;
    return value;
}

QVariant decodeCacheEnvelope(const QByteArray &bytes, const QString &scope, qint64 now, qint64 *savedAt)
{
    return decodeCacheEnvelopeJson(bytes, scope, now, savedAt).toVariant();
}

QJsonValue readCacheJson(const QString &directory, const QString &scope, const QString &name, qint64 notAfter,
    qint64 now, qint64 *savedAt)
{
    // The caller's own deadline applies on top of the stored expiry and is tested first, which
    // saves reading the file.
    if (now >= notAfter)
        return QJsonValue(QJsonValue::Undefined);
    return decodeCacheEnvelopeJson(readBoundedFile(cachePath(directory, scope, name), envelopeLimit), scope, now,
        savedAt);
}

QVariant readCache(const QString &directory, const QString &scope, const QString &name, qint64 notAfter,
    qint64 now, qint64 *savedAt)
{
    return readCacheJson(directory, scope, name, notAfter, now, savedAt).toVariant();
}

// Removes the oldest files until both the count and the total size are within their limits. With
// an empty `spare` no file is exempt.
void pruneCache(const QString &directory, const QString &spare)
{
    QFileInfoList files = QDir(metadataFolder(directory))
                              .entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        // The name settles equal times, which keeps the order the same from run to run.
        return ta != tb ? ta < tb : a.fileName() < b.fileName();
    });
    const QString spared = spare.isEmpty() ? QString() : QFileInfo(spare).absoluteFilePath();

    qint64 total = 0;
    for (const QFileInfo &file : files)
        total += file.size();
    qsizetype remaining = files.size();
    for (const QFileInfo &file : files) {
        if (remaining <= maximumFiles && total <= maximumTotalBytes)
            break;
        // The spared file still counts towards both limits, so older and newer files alike may go
        // to make room for it.
        if (file.absoluteFilePath() == spared)
            continue;
        // A file that could not be removed stays in the counts, and the loop moves on to the next
        // one instead.
        if (QFile::remove(file.absoluteFilePath())) {
            --remaining;
            total -= file.size();
        }
    }
}
