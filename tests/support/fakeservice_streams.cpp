/*
 * Serves video for stream paths of the form /kind/user/password/file, where kind is movie, series
 * or live. The name and password are part of the path, so these requests are taken by the server's
 * fallback and picked apart here instead of having fixed routes. Films and episodes are sent as
 * files with range support; a live channel repeats its clip for as long as the client reads.
 */
#include "support/fakeservice.h"

#include <QFile>
#include <QJsonObject>

#include <memory>

namespace {

// The clip's bytes again and again, without end.
FakeReply endlessClip(const QString &path)
{
    QFile file(path);
    // An empty file has to be refused as well, since the remainder below would divide by zero.
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return FakeReply::json(404, QJsonObject{});
    // Shared with the lambda, which is still called for more bytes after this function has
    // returned.
    auto clip = std::make_shared<const QByteArray>(file.readAll());
    return FakeReply::endless(
        [clip](qint64 offset, qint64 maxBytes) {
            // Each piece stops at the end of the clip and may be shorter than asked. With 1000
            // bytes, offset 2900 and a limit of 500, it starts at 900 and returns 100; the next
            // call, at 3000, begins again at 0.
            const qint64 at = offset % clip->size();
            return clip->mid(at, qMin(maxBytes, clip->size() - at));
        },
        QByteArrayLiteral("video/mp2t"));
}

} // namespace

void FakeService::installStreams()
{
    m_server.setFallback([this](const RecordedRequest &request) { return streamReply(request); });
}

FakeReply FakeService::streamReply(const RecordedRequest &request) const
{
    // The path is split before it is decoded: a "/" of a password arrives
    // as "%2F" and belongs to its segment.
    const int question = request.target.indexOf('?');
    const QList<QByteArray> segments = (question < 0 ? request.target : request.target.left(question)).split('/');
    // The leading slash makes an empty first segment, so "/movie/user/pass/101.mp4" splits into
    // five.
    if (request.method != "GET" || segments.size() != 5 || !segments.at(0).isEmpty())
        return FakeReply::json(404, QJsonObject{});
    const QString kind = QUrl::fromPercentEncoding(segments.at(1));
    const QString userName = QUrl::fromPercentEncoding(segments.at(2));
    const QString password = QUrl::fromPercentEncoding(segments.at(3));
    const QString file = QUrl::fromPercentEncoding(segments.at(4));
    QString clip;
    if (kind == QLatin1String("movie"))
        clip = m_data.movieClip;
    else if (kind == QLatin1String("series"))
        clip = m_data.episodeClip;
    else if (kind == QLatin1String("live"))
        clip = m_data.liveClip;
    else
        return FakeReply::json(404, QJsonObject{});
    // Tested before the clip, so wrong credentials get 401 even when no clip is set.
    if (userName != m_data.providerUserName || password != m_data.providerPassword)
        return FakeReply::json(401, QJsonObject{});
    // The file name only needs a dot; its number is not looked up, so every id of a kind plays the
    // same clip.
    if (clip.isEmpty() || !file.contains(QLatin1Char('.')))
        return FakeReply::json(404, QJsonObject{});
    if (kind == QLatin1String("live"))
        return endlessClip(clip);
    return FakeReply::file(clip, QByteArrayLiteral("video/mp4")).withRanges();
}
