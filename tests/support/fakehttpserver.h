#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QSslConfiguration;
class QTcpServer;

// One scripted answer of FakeHttpServer. The static helpers build the usual
// shapes; the `with…` helpers return a changed copy so that replies chain:
//   FakeReply::json(200, object).withDelay(300).withTrickle(4, 20)
struct FakeReply
{
    using Header = QPair<QByteArray, QByteArray>;
    // Hands out up to maxBytes of the body from offset on, so that a large body
    // is produced while it is sent instead of being held in memory.
    using BodySource = std::function<QByteArray(qint64 offset, qint64 maxBytes)>;

    int status = 200;
    QList<Header> headers;
    QByteArray body;
    int delayMs = 0;               // wait before sending anything
    int trickleChunk = 0;          // body bytes per write; 0 sends as fast as the socket takes them
    int trickleIntervalMs = 0;     // pause between two trickled writes
    qint64 closeAfterBytes = -1;   // close after this many body bytes; Content-Length still announces all
    qint64 stallAfterBytes = -1;   // stop after this many body bytes and keep the connection open, silent
    bool hang = false;             // never answer; the connection stays open
    bool held = false;             // wait until the test calls FakeHttpServer::respondHeld
    bool closeConnection = false;  // answer with "Connection: close" and close afterwards
    bool acceptRanges = false;     // offer byte ranges and answer "Range: bytes=" with 206
    bool chunked = false;          // "Transfer-Encoding: chunked"; the body ends when `source` runs dry
    qint64 sourceSize = -1;        // body length when the body comes from `source`
    BodySource source;

    qint64 bodySize() const { return source ? sourceSize : body.size(); }
    QByteArray bodySlice(qint64 offset, qint64 maxBytes) const;
    // Value of the first header of that name (case-insensitive), or null.
    QByteArray header(const QByteArray &name) const;

    static FakeReply json(int status, const QJsonValue &value);
    static FakeReply json(const QJsonValue &value) { return json(200, value); }
    // Bytes exactly as given: malformed JSON, duplicate keys, plain text.
    static FakeReply raw(int status, const QByteArray &body,
                         const QByteArray &contentType = QByteArrayLiteral("application/json"));
    static FakeReply empty(int status);
    static FakeReply redirect(int status, const QByteArray &location);
    // A syntactically valid JSON body of exactly `bytes` bytes, produced while sent.
    static FakeReply oversized(qint64 bytes);
    static FakeReply stream(int status, qint64 size, BodySource source,
                            const QByteArray &contentType = QByteArrayLiteral("application/octet-stream"));
    // A chunked body from `source` that never ends unless the source runs dry.
    static FakeReply endless(BodySource source,
                             const QByteArray &contentType = QByteArrayLiteral("application/octet-stream"));
    // The file's bytes, read while sent; 404 when it cannot be read.
    static FakeReply file(const QString &path,
                          const QByteArray &contentType = QByteArrayLiteral("application/octet-stream"));
    // Keeps the request in flight until respondHeld releases it.
    static FakeReply hold();
    static FakeReply hanging();

    FakeReply withHeader(const QByteArray &name, const QByteArray &value) const;
    FakeReply withDelay(int ms) const;
    FakeReply withTrickle(int chunkBytes, int intervalMs) const;
    FakeReply closingAfter(qint64 bodyBytes) const;
    FakeReply stallingAfter(qint64 bodyBytes) const;
    FakeReply closingConnection() const;
    FakeReply withRanges() const;
};

// One request as the server received it.
struct RecordedRequest
{
    QByteArray method;
    QString path;                         // percent-decoded, without the query
    QUrlQuery query;                      // read values with QUrl::FullyDecoded, or use queryValue
    QMap<QByteArray, QByteArray> headers; // lower-case names; repeated headers joined with ", "
    QByteArray body;
    QByteArray target;                    // request target exactly as sent
    QByteArray rawQuery;                  // text after "?" exactly as sent
    int connection = 0;                   // serial number of the connection it came on, from 1

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    QString queryValue(const QString &key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }
};
Q_DECLARE_METATYPE(RecordedRequest)

// A small HTTP/1.1 server on 127.0.0.1 for tests and the fake service program.
// Routes are a method and a path (the query is not matched). For a request the
// server answers, in this order: the oldest reply queued with enqueue, the
// route's persistent reply or handler (on / onRequest), the fallback handler,
// and otherwise 404 with an empty JSON object. Connections are kept alive;
// each one answers its requests in order.
class FakeHttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<FakeReply(const RecordedRequest &)>;

    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    bool listen(quint16 port = 0);
    // Listens for TLS connections with the configuration's certificate and
    // key (see support/testtls.h); requests are answered as over plain HTTP.
    bool listenTls(const QSslConfiguration &configuration, quint16 port = 0);
    bool isListening() const;
    QString errorString() const; // why listen failed
    quint16 port() const;
    QUrl baseUrl() const;                       // "http://127.0.0.1:PORT", or https with TLS
    QUrl url(const QString &pathAndQuery) const; // the base with a path and optional "?query"

    void on(const QByteArray &method, const QString &path, const FakeReply &reply);
    void onRequest(const QByteArray &method, const QString &path, Handler handler);
    void enqueue(const QByteArray &method, const QString &path, const FakeReply &reply);
    void removeRoute(const QByteArray &method, const QString &path);
    // Answers requests that no route names, e.g. paths that carry ids.
    void setFallback(Handler handler);

    // Releases the oldest held request of that route with the given reply;
    // false when none is held.
    bool respondHeld(const QByteArray &method, const QString &path, const FakeReply &reply);
    int heldCount(const QByteArray &method, const QString &path) const;
    int heldCount() const;
    // The same for held requests that `matches` picks (routes that share one
    // path and differ in their query); the reply is made for the request.
    using RequestFilter = std::function<bool(const RecordedRequest &)>;
    bool respondHeld(const RequestFilter &matches, const Handler &reply);
    int heldCount(const RequestFilter &matches) const;

    QList<RecordedRequest> requests() const { return m_log; }
    QList<RecordedRequest> requests(const QByteArray &method, const QString &path) const;
    int count(const QByteArray &method, const QString &path) const;
    void clearLog() { m_log.clear(); }

    int connectionCount() const { return m_connectionSerial; } // accepted since construction
    int openConnectionCount() const { return int(m_connections.size()); }

signals:
    void requestReceived(const RecordedRequest &request);

private:
    class Connection;
    friend class Connection;
    using RouteKey = QPair<QByteArray, QString>;
    struct Route
    {
        Handler handler;
        QList<FakeReply> queue;
    };

    void acceptConnections();
    FakeReply replyFor(const RecordedRequest &request);
    void dispatch(Connection *connection, RecordedRequest request);
    void forget(Connection *connection);

    QTcpServer *m_tcp = nullptr;
    bool m_tls = false;
    QHash<RouteKey, Route> m_routes;
    Handler m_fallback;
    QList<RecordedRequest> m_log;
    QList<Connection *> m_connections;
    QList<Connection *> m_held; // oldest first
    int m_connectionSerial = 0;
};
