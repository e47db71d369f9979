#pragma once

#include "support/fakehttpserver.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

// The artwork of the demo catalogue over TLS on loopback: posters
// ("/posters/movie-<id>.jpg", "/posters/series-<id>.jpg", also used for the
// heroes) and channel logos ("/logos/live-<id>.jpg"), the paths of the demo
// data set's artwork addresses. Each is one of the generated images of the
// image folder (tools/demo/make-demo-artwork), chosen by its id, or a small
// plain image when the folder has none of that shape. Two further paths serve
// the tests: an https→http redirect and a reply that stalls after its first
// bytes.
class FakeArtworkServer : public QObject
{
    Q_OBJECT

public:
    explicit FakeArtworkServer(QObject *parent = nullptr);

    // Listens with the loopback authority's server certificate (support/testtls.h).
    bool listen(quint16 port = 0);
    QUrl baseUrl() const { return m_server.baseUrl(); }
    FakeHttpServer &server() { return m_server; }

    // A folder with "posters/*.jpg" and "logos/*.jpg"; read at once.
    void setImageFolder(const QString &folder);

    static QString insecureRedirectPath(); // answers 302 to the same host over plain http
    static QString stalledPath();          // sends a few bytes of a larger image, then nothing

private:
    FakeReply image(const RecordedRequest &request) const;

    FakeHttpServer m_server;
    QStringList m_posters;
    QStringList m_logos;
};
