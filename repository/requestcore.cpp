// Every HTTP request of the repository to the service API and the media
// provider: address checks, common headers, time and size bounds, and the
// bounded JSON parse of the reply on a worker thread.
#include "repository/desktoprepository_p.h"

#include "repository/jsonbounds.h"
#include "store/dataprotection.h"

#include <QFutureWatcher>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent>

#include <algorithm>

namespace {

constexpr int transferTimeoutMs = 20000;
constexpr int hardLimitMs = 60000;
constexpr qint64 readBufferBytes = 131072;
constexpr qsizetype maximumBodyBytes = 20971520;

} // namespace

void appendReplyBytes(QByteArray &buffer, QIODevice *device)
{
    const qint64 available = device->bytesAvailable();
    if (available <= 0)
        return;
    const qsizetype used = buffer.size();
    if (buffer.capacity() - used < available) {
        QByteArray grown;
        grown.reserve(std::max<qsizetype>(used + available, 2 * buffer.capacity()));
        grown.append(QByteArrayView(buffer));
        wipeBytes(buffer);
        buffer = std::move(grown);
    }
    buffer.resize(used + available);
    const qint64 read = device->read(buffer.data() + used, available);
    buffer.resize(used + std::max<qint64>(read, 0));
}

bool DesktopRepository::Private::acceptsRequestUrl(const QUrl &url) const
{
    if (!url.isValid() || !url.userInfo().isEmpty() || url.hasFragment())
        return false;
    // QUrl always writes a backslash as %5C, so look for it where it could
    // change which host or resource is meant: the decoded host and path.
    if (url.host(QUrl::FullyDecoded).contains(QLatin1Char('\\'))
        || url.path(QUrl::FullyDecoded).contains(QLatin1Char('\\')))
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return options.allowLocalApi && isLoopbackOrigin(url);
}

void DesktopRepository::Private::request(const QUrl &url, const QByteArray &method, const QJsonObject &body,
                                         const QString &bearer, ApiCallback callback, const QString &tag)
{
    const quint64 generation = sessionGeneration;
    if (!acceptsRequestUrl(url)) {
        callback(0, QJsonDocument());
        return;
    }

    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("User-Agent", "Zenvaro-Windows/1");
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    QByteArray payload;
    if (method != "GET") {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }

    QNetworkReply *reply = network.sendCustomRequest(request, method, payload);
    reply->setReadBufferSize(readBufferBytes);

    // The hard limit is a named child of the reply, so that a test can fire it.
    auto *hardLimit = new QTimer(reply);
    hardLimit->setObjectName(QStringLiteral("requestHardLimit"));
    hardLimit->setSingleShot(true);
    QObject::connect(hardLimit, &QTimer::timeout, reply, [reply] {
        if (!reply->isFinished())
            reply->abort();
    });
    hardLimit->start(hardLimitMs);

    apiReplies.insert(reply, reply);
    if (!tag.isEmpty())
        replyTags.insert(reply, tag);

    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(reply, &QNetworkReply::readyRead, q, [reply, buffer] {
        // A body of announced length gets its room at once, instead of
        // being copied (and wiped) at every doubling on this thread.
        if (buffer->capacity() == 0) {
            bool known = false;
            const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && announced > 0 && announced <= maximumBodyBytes)
                buffer->reserve(qsizetype(announced));
        }
        appendReplyBytes(*buffer, reply);
        if (buffer->size() > maximumBodyBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, q,
                     [this, reply, generation, buffer, callback = std::move(callback)] {
                         requestFinished(reply, generation, buffer, callback);
                     });
}

void DesktopRepository::Private::requestFinished(QNetworkReply *reply, quint64 generation,
                                                 const std::shared_ptr<QByteArray> &buffer,
                                                 const ApiCallback &callback)
{
    apiReplies.remove(reply);
    replyTags.remove(reply);
    if (reply->isOpen())
        appendReplyBytes(*buffer, reply);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool arrived = reply->error() == QNetworkReply::NoError || status >= 400;
    reply->deleteLater();

    if (generation != sessionGeneration) {
        wipeBytes(*buffer);
        return;
    }
    if (!arrived || buffer->size() > maximumBodyBytes) {
        wipeBytes(*buffer);
        callback(arrived ? status : 0, QJsonDocument());
        return;
    }

    // The body moves into the task, so the worker holds its only copy and
    // wipes the very bytes that were received.
    auto *watcher = new QFutureWatcher<QJsonDocument>(q);
    QObject::connect(watcher, &QFutureWatcherBase::finished, q, [this, watcher, generation, status, callback] {
        // Taken, not copied: the watcher keeps no reference to the parsed
        // tree, which its reader may free on another thread.
        QJsonDocument document = watcher->future().takeResult();
        watcher->deleteLater();
        if (generation == sessionGeneration)
            callback(status, std::move(document));
    });
    watcher->setFuture(QtConcurrent::run([bytes = std::move(*buffer)]() mutable { return parseBoundedJson(bytes); }));
}

void DesktopRepository::Private::abortApiRequests()
{
    // Emptied first: abort() finishes a reply at once, and its finish step
    // must find nothing left to remove.
    const auto replies = std::exchange(apiReplies, {});
    replyTags.clear();
    for (const QPointer<QNetworkReply> &reply : replies) {
        if (reply)
            reply->abort();
    }
}

void DesktopRepository::Private::abortTaggedRequests(const QString &tag)
{
    if (tag.isEmpty())
        return;
    // Taken out of both tables before aborting, as in abortApiRequests.
    QList<QPointer<QNetworkReply>> tagged;
    for (auto it = replyTags.begin(); it != replyTags.end();) {
        if (it.value() == tag) {
            tagged.append(apiReplies.take(it.key()));
            it = replyTags.erase(it);
        } else {
            ++it;
        }
    }
    for (const QPointer<QNetworkReply> &reply : tagged) {
        if (reply)
            reply->abort();
    }
}
