#pragma once

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>

// The network access of QML images (posters, channel logos, heroes): a disk
// cache, a transfer time-out, redirects that are no less safe, and a size
// guard on every reply.
class ArtworkNetwork : public QNetworkAccessManager
{
    Q_OBJECT

public:
    // A reply whose received bytes or announced length exceed this is aborted.
    static constexpr qint64 maximumReplyBytes = 8 * 1024 * 1024;

    explicit ArtworkNetwork(QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;
};

// Gives each request thread of the QML engine a manager of its own; the
// managers share nothing but the cache folder.
class ArtworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    static constexpr int defaultTransferTimeoutMs = 20000;
    static constexpr qint64 cacheBytes = 160 * 1024 * 1024;

    // Tests pass a short time-out; the application uses the default.
    explicit ArtworkFactory(int transferTimeoutMs = defaultTransferTimeoutMs);

    QNetworkAccessManager *create(QObject *parent) override;

    int transferTimeoutMs() const { return m_transferTimeoutMs; }

    // "artwork" inside the application's cache location.
    static QString cacheDirectory();

private:
    const int m_transferTimeoutMs;
};
