/*
 * Serves artwork through an HTTP server whose fallback handler builds the replies. Two fixed test
 * paths are matched first; other paths must fit a pattern that yields a kind and an id. The id
 * picks a picture from the lists that setImageFolder filled, or the colour of a drawn one, so
 * repeating a request gives the same picture until the lists change.
 */
#include "support/fakeartwork.h"

#include "support/imagebytes.h"
#include "support/testtls.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>

namespace {

QStringList imagesIn(const QString &folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        files.append(dir.filePath(name));
    return files;
}

// A small image in one colour of the id, for runs without generated artwork.
QByteArray plainImage(int width, int height, quint32 id)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Neighbouring ids land 47 degrees of hue apart, e.g. id 8 gives 376 % 360 = 16. The unsigned
    // product may wrap for large ids, but the remainder stays a valid hue.
    image.fill(QColor::fromHsv(int((id * 47) % 360), 120, 150));
    return encodedImage(image, "JPEG");
}

} // namespace

FakeArtworkServer::FakeArtworkServer(QObject *parent) : QObject(parent)
{
    m_server.setFallback([this](const RecordedRequest &request) { return image(request); });
}

bool FakeArtworkServer::listen(quint16 port)
{
    return m_server.listenTls(TestTls::serverConfiguration(), port);
}

void FakeArtworkServer::setImageFolder(const QString &folder)
{
    m_posters = imagesIn(folder + QStringLiteral("/posters"));
    m_logos = imagesIn(folder + QStringLiteral("/logos"));
}

QString FakeArtworkServer::insecureRedirectPath()
{
    return QStringLiteral("/tests/insecure-redirect.jpg");
}

QString FakeArtworkServer::stalledPath()
{
    return QStringLiteral("/tests/stalled.jpg");
}

FakeReply FakeArtworkServer::image(const RecordedRequest &request) const
{
    if (request.path == insecureRedirectPath()) {
        // The address keeps the server's own host and port; only the scheme is swapped.
        QUrl plain = m_server.url(QStringLiteral("/posters/movie-1.jpg"));
        plain.setScheme(QStringLiteral("http"));
        return FakeReply::redirect(302, plain.toEncoded());
    }
    if (request.path == stalledPath())
        return FakeReply::raw(200, plainImage(342, 513, 1), "image/jpeg").stallingAfter(64);

    // Nine digits at most keep the id within 32 bits, so toUInt cannot overflow.
    static const QRegularExpression artworkPath(
        QRegularExpression::anchoredPattern(QStringLiteral("/(posters/(?:movie|series)|logos/live)-([0-9]{1,9})\\.jpg")));
    const QRegularExpressionMatch match = artworkPath.match(request.path);
    if (request.method != "GET" || !match.hasMatch())
        return FakeReply::empty(404);
    const bool logo = match.captured(1).startsWith(QLatin1String("logos"));
    const quint32 id = match.captured(2).toUInt();
    const QStringList &files = logo ? m_logos : m_posters;
    // With three files, id 7 takes index 1. An empty list must be caught first, as the modulo
    // would divide by zero.
    FakeReply reply = files.isEmpty()
        ? FakeReply::raw(200, logo ? plainImage(320, 180, id) : plainImage(342, 513, id), "image/jpeg")
        : FakeReply::file(files.at(int(id % quint32(files.size()))), "image/jpeg");
    // As an image host would: the client's disk cache keeps them.
    return reply.withHeader("Cache-Control", "max-age=86400");
}
