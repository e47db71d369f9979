/*
 * Builds the scripted replies that the fake server sends. Factories such as json, stream and file
 * make a FakeReply, and the const modifiers below them return a changed copy, so calls can be
 * chained and a stored reply can be reused. A body is either bytes kept in the reply or a function
 * that makes a slice on demand, and bodySlice reads both the same way. Generated, endless and file
 * bodies go through stream, which sets the function and its size together.
 */
#include "support/fakehttpserver.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>
#include <memory>

// A source takes precedence over `body` and gets the range unchecked, so it has to cope with
// offsets at or past its end itself.
QByteArray FakeReply::bodySlice(qint64 offset, qint64 maxBytes) const
{
    if (source)
        return source(offset, maxBytes);
    return body.mid(offset, maxBytes);
}

// Names match whatever their case. With duplicates the first one wins, and a missing header reads
// the same as an empty one.
QByteArray FakeReply::header(const QByteArray &name) const
{
    const QByteArray wanted = name.toLower();
    for (const Header &header : headers) {
        if (header.first.toLower() == wanted)
            return header.second;
    }
    return {};
}

FakeReply FakeReply::json(int status, const QJsonValue &value)
{
    QByteArray bytes;
    if (value.isObject()) {
        bytes = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    } else if (value.isArray()) {
        bytes = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    } else {
        // A bare scalar: serialise it inside an array and drop the brackets.
        bytes = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // For the number 5 the array is "[5]"; skipping one byte and keeping size - 2 leaves "5".
        bytes = bytes.mid(1, bytes.size() - 2);
    }
    return raw(status, bytes);
}

FakeReply FakeReply::raw(int status, const QByteArray &body, const QByteArray &contentType)
{
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    // An empty type adds no Content-Type header at all.
    if (!contentType.isEmpty())
        reply.headers.append({QByteArrayLiteral("Content-Type"), contentType});
    return reply;
}

FakeReply FakeReply::empty(int status)
{
    FakeReply reply;
    reply.status = status;
    return reply;
}

FakeReply FakeReply::redirect(int status, const QByteArray &location)
{
    return empty(status).withHeader(QByteArrayLiteral("Location"), location);
}

// Makes a JSON body of exactly `bytes` bytes without holding it in memory. The frame takes 12 + 2
// bytes, so 20 gives the prefix, six 'x' and the suffix, while 5 gives "11111".
FakeReply FakeReply::oversized(qint64 bytes)
{
    static const QByteArray prefix = QByteArrayLiteral("{\"padding\":\"");
    static const QByteArray suffix = QByteArrayLiteral("\"}");
    const qint64 frame = prefix.size() + suffix.size();
    bytes = qMax<qint64>(0, bytes);
    // Below the size of the object frame a run of digits is still valid JSON.
    const bool framed = bytes >= frame;
    return stream(200, bytes, [bytes, framed](qint64 offset, qint64 maxBytes) {
        // A slice that starts at or past the end gets end <= offset: nothing is reserved and the
        // loop does not run.
        const qint64 end = qMin(bytes, offset + maxBytes);
        QByteArray out;
        out.reserve(qMax<qint64>(0, end - offset));
        // Each pass copies from one region and moves on, so a slice may cross borders: of 20
        // bytes, offset 10 with maxBytes 6 gives two prefix bytes, then four 'x'.
        for (qint64 at = offset; at < end;) {
            if (!framed) {
                out.append(end - at, '1');
                break;
            }
            if (at < prefix.size()) {
                const qint64 n = qMin<qint64>(prefix.size() - at, end - at);
                out.append(prefix.constData() + at, n);
                at += n;
            } else if (at < bytes - suffix.size()) {
                const qint64 n = qMin<qint64>(bytes - suffix.size() - at, end - at);
                out.append(n, 'x');
                at += n;
            } else {
                // Position within the suffix: at byte 19 of 20 it is 19 - 18 = 1, the closing
                // brace.
                const qint64 from = at - (bytes - suffix.size());
                const qint64 n = qMin<qint64>(suffix.size() - from, end - at);
                out.append(suffix.constData() + from, n);
                at += n;
            }
        }
        return out;
    }, QByteArrayLiteral("application/json"));
}

FakeReply FakeReply::stream(int status, qint64 size, BodySource source, const QByteArray &contentType)
{
    FakeReply reply = raw(status, {}, contentType);
    reply.sourceSize = qMax<qint64>(0, size);
    reply.source = std::move(source);
    return reply;
}

FakeReply FakeReply::endless(BodySource source, const QByteArray &contentType)
{
    // The size is just the largest qint64, not a real length; `chunked` tells this reply from a
    // sized stream.
    FakeReply reply = stream(200, std::numeric_limits<qint64>::max(), std::move(source), contentType);
    reply.chunked = true;
    return reply;
}

FakeReply FakeReply::file(const QString &path, const QByteArray &contentType)
{
    // Shared because std::function needs a copyable callable: copies of the reply use one open
    // QFile, which closes when the last of them goes.
    auto file = std::make_shared<QFile>(path);
    if (!QFileInfo(path).isFile() || !file->open(QIODevice::ReadOnly))
        return json(404, QJsonObject{});
    return stream(200, file->size(), [file](qint64 offset, qint64 maxBytes) {
        // Copies share the file position, so each slice seeks first.
        if (!file->seek(offset))
            return QByteArray();
        return file->read(maxBytes);
    }, contentType);
}

FakeReply FakeReply::hold()
{
    FakeReply reply;
    reply.held = true;
    return reply;
}

FakeReply FakeReply::hanging()
{
    FakeReply reply;
    reply.hang = true;
    return reply;
}

FakeReply FakeReply::withHeader(const QByteArray &name, const QByteArray &value) const
{
    // Appends without replacing: a second value for the same name is kept, but header() still
    // returns the first.
    FakeReply reply = *this;
    reply.headers.append({name, value});
    return reply;
}

FakeReply FakeReply::withDelay(int ms) const
{
    FakeReply reply = *this;
    reply.delayMs = ms;
    return reply;
}

FakeReply FakeReply::withTrickle(int chunkBytes, int intervalMs) const
{
    FakeReply reply = *this;
    reply.trickleChunk = chunkBytes;
    reply.trickleIntervalMs = intervalMs;
    return reply;
}

FakeReply FakeReply::closingAfter(qint64 bodyBytes) const
{
    FakeReply reply = *this;
    reply.closeAfterBytes = bodyBytes;
    return reply;
}

FakeReply FakeReply::stallingAfter(qint64 bodyBytes) const
{
    FakeReply reply = *this;
    reply.stallAfterBytes = bodyBytes;
    return reply;
}

FakeReply FakeReply::closingConnection() const
{
    FakeReply reply = *this;
    reply.closeConnection = true;
    return reply;
}

FakeReply FakeReply::withRanges() const
{
    FakeReply reply = *this;
    reply.acceptRanges = true;
    return reply;
}
