#include "app/artworknetwork.h"

#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

ArtworkNetwork::ArtworkNetwork(QObject *parent) : QNetworkAccessManager(parent) {}

QNetworkReply *ArtworkNetwork::createRequest(Operation operation, const QNetworkRequest &request,
                                             QIODevice *outgoingData)
{
    QNetworkRequest safe(request);
    safe.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = QNetworkAccessManager::createRequest(operation, safe, outgoingData);
    const auto guard = [reply](qint64 received, qint64 total) {
        if (received > maximumReplyBytes || total > maximumReplyBytes)
            reply->abort();
    };
    const auto announced = [reply] { return reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(); };
    connect(reply, &QNetworkReply::downloadProgress, reply, guard);
    // Progress is reported at most every 100 ms, and a fast transfer ends
    // before its first report: the announced length and the bytes received
    // are checked as they arrive too. The image reader reads a reply only
    // once it has finished, so the bytes waiting are all the bytes received.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [guard, announced] { guard(0, announced()); });
    connect(reply, &QIODevice::readyRead, reply, [reply, guard, announced] {
        guard(reply->bytesAvailable(), announced());
    });
    return reply;
}

ArtworkFactory::ArtworkFactory(int transferTimeoutMs) : m_transferTimeoutMs(transferTimeoutMs) {}

QString ArtworkFactory::cacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/artwork");
}

QNetworkAccessManager *ArtworkFactory::create(QObject *parent)
{
    auto *network = new ArtworkNetwork(parent);
    auto *cache = new QNetworkDiskCache(network);
    cache->setCacheDirectory(cacheDirectory());
    cache->setMaximumCacheSize(cacheBytes);
    network->setCache(cache);
    network->setTransferTimeout(m_transferTimeoutMs);
    return network;
}
