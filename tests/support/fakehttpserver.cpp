/*
 * Runs a scripted HTTP/1.x server on loopback, driven by the event loop. Each accepted socket gets
 * a Connection that parses one request, hands it to dispatch and waits; dispatch logs it, picks a
 * reply and passes that back to start. From there the reply is sent at once, after a delay, in
 * timed pieces, or is parked until respondHeld releases it. The Connection's state decides which
 * steps may run, so late timers and socket signals fall through harmlessly. Only when a reply is
 * complete does the connection read the next request.
 */
#include "support/fakehttpserver.h"

#include <QJsonObject>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace {

constexpr qint64 kMaxHeadBytes = 64 * 1024;
constexpr qint64 kMaxRequestBodyBytes = 64 * 1024 * 1024;
constexpr qint64 kWriteChunkBytes = 64 * 1024;
// Keeps at most this much queued in the socket, so a large body never sits in memory whole.
constexpr qint64 kSocketHighWater = 256 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Content Too Large";
    case 416: return "Range Not Satisfiable";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// Used both for the length headers and for the bytes sent, so that the two agree: a 204 or 304
// gets neither a body nor a generated length.
bool statusAllowsBody(int status)
{
    return status >= 200 && status != 204 && status != 304;
}

// "bytes=A-B", "bytes=A-" or "bytes=-N" against a body of `size` bytes; the
// range found is [begin, end). False when the header is not one such range.
bool parseRange(const QByteArray &header, qint64 size, qint64 *begin, qint64 *end)
{
    if (!header.startsWith("bytes="))
        return false;
    const QByteArray spec = header.mid(6).trimmed();
    const int dash = spec.indexOf('-');
    if (dash < 0 || spec.contains(','))
        return false;
    const QByteArray first = spec.left(dash).trimmed();
    const QByteArray last = spec.mid(dash + 1).trimmed();
    bool ok = true;
    // The suffix form counts from the end: "bytes=-100" of 1000 bytes gives [900, 1000), and a
    // suffix longer than the body gives the whole body.
    if (first.isEmpty()) {
        const qint64 suffix = last.toLongLong(&ok);
        if (!ok || suffix <= 0)
            return false;
        *begin = qMax<qint64>(0, size - suffix);
        *end = size;
        return true;
    }
    *begin = first.toLongLong(&ok);
    if (!ok || *begin < 0)
        return false;
    *end = size;
    // The header's last byte is inclusive while the end here is exclusive: "bytes=200-299" gives
    // [200, 300). An end past the body is cut to its size; a start past it is left for the caller
    // to refuse.
    if (!last.isEmpty()) {
        const qint64 lastByte = last.toLongLong(&ok);
        if (!ok || lastByte < *begin)
            return false;
        *end = qMin(size, lastByte + 1);
    }
    return true;
}

} // namespace

// One accepted socket: reads requests, hands them to the server, and sends
// the replies one after the other.
class FakeHttpServer::Connection : public QObject
{
public:
    Connection(FakeHttpServer *server, QTcpSocket *socket, int serial);

    int serial() const { return m_serial; }
    const RecordedRequest &request() const { return m_request; }
    void start(const FakeReply &reply);
    void release(FakeReply reply);
    void shutdown();

private:
    // Waiting means a request is parsed and its reply is not yet begun, which includes a running
    // delay. Held connections are also listed in the server's m_held. Silent keeps the socket open
    // but sends nothing more, and no new request is parsed from it.
    enum class State { Reading, Waiting, Sending, Held, Silent, Closing, Closed };
    // What follows once m_limit is reached: carry on with the connection, close it, or leave it
    // open and mute.
    enum class AfterBody { Done, Close, Stall };

    void readRequests();
    void sendHead();
    void sendBody();
    void finishBody();
    void fail(int status);
    void closeSoon();

    FakeHttpServer *m_server;
    QTcpSocket *m_socket;
    int m_serial;
    State m_state = State::Reading;
    QByteArray m_input;
    RecordedRequest m_request;
    bool m_keepAlive = true;
    FakeReply m_reply;
    qint64 m_position = 0; // next body offset to send
    qint64 m_limit = 0;    // body offset where sending stops
    AfterBody m_after = AfterBody::Done;
    QTimer m_trickle;
};

FakeHttpServer::Connection::Connection(FakeHttpServer *server, QTcpSocket *socket, int serial)
    : QObject(server), m_server(server), m_socket(socket), m_serial(serial)
{
    // The socket becomes a child of the connection, so deleting the connection deletes the socket
    // too.
    socket->setParent(this);
    m_trickle.setSingleShot(true);
    m_trickle.setTimerType(Qt::PreciseTimer);
    connect(&m_trickle, &QTimer::timeout, this, [this] { sendBody(); });
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        m_input += m_socket->readAll();
        readRequests();
    });
    // Resumes a body that stopped at the high-water mark. Trickled replies are left out because
    // the timer alone paces them; a write here would break the interval.
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_state == State::Sending && m_reply.trickleChunk <= 0)
            sendBody();
    });
    // The server must drop its pointers before the deferred delete, or its lists would hold a dead
    // connection. The state change stops a delayed reply from writing to the closed socket.
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        m_state = State::Closed;
        m_trickle.stop();
        m_server->forget(this);
        deleteLater();
    });
}

void FakeHttpServer::Connection::shutdown()
{
    m_state = State::Closed;
    m_trickle.stop();
    // Signals are cut before the abort, which would otherwise run the disconnected handler and
    // schedule a second deletion while the server's destructor is deleting the connections itself.
    m_socket->disconnect(this);
    m_socket->abort();
}

void FakeHttpServer::Connection::readRequests()
{
    // A reply that finishes inside dispatch puts the state back to Reading, and the loop goes on
    // with the next buffered request. Any other reply ends the loop, and later input just collects
    // in m_input.
    while (m_state == State::Reading) {
        const int headEnd = m_input.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (m_input.size() > kMaxHeadBytes)
                fail(431);
            return;
        }
        QList<QByteArray> lines = m_input.left(headEnd).split('\n');
        for (QByteArray &line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
        }
        const QList<QByteArray> requestLine = lines.value(0).split(' ');
        if (requestLine.size() != 3 || requestLine[0].isEmpty() || !requestLine[1].startsWith('/')
            || !requestLine[2].startsWith("HTTP/1.")) {
            fail(400);
            return;
        }
        RecordedRequest request;
        request.method = requestLine[0];
        request.target = requestLine[1];
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon <= 0) {
                fail(400);
                return;
            }
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            // Repeated headers are folded in order of arrival: "a" and then "b" are stored as "a,
            // b".
            auto existing = request.headers.find(name);
            if (existing == request.headers.end())
                request.headers.insert(name, value);
            else
                existing.value() += ", " + value;
        }
        // Request bodies are measured by Content-Length alone. A transfer coding is refused
        // because the end of such a body, and so the start of the next request, would not be
        // found.
        if (request.hasHeader("transfer-encoding")) {
            fail(501);
            return;
        }
        qint64 length = 0;
        if (request.hasHeader("content-length")) {
            bool ok = false;
            length = request.header("content-length").toLongLong(&ok);
            if (!ok || length < 0) {
                fail(400);
                return;
            }
            // The announced length is checked before the body is awaited, so an excessive one is
            // refused without collecting its bytes.
            if (length > kMaxRequestBodyBytes) {
                fail(413);
                return;
            }
        }
        // Nothing has been taken from the buffer yet, so an incomplete body simply means parsing
        // the head again when more data arrives.
        if (m_input.size() < headEnd + 4 + length)
            return;
        request.body = m_input.mid(headEnd + 4, length);
        m_input.remove(0, headEnd + 4 + length);

        // The query is split off before the path is decoded, so an encoded "?" (%3F) stays part of
        // the path.
        const int question = request.target.indexOf('?');
        const QByteArray rawPath = question < 0 ? request.target : request.target.left(question);
        request.rawQuery = question < 0 ? QByteArray() : request.target.mid(question + 1);
        request.path = QUrl::fromPercentEncoding(rawPath);
        request.query = QUrlQuery(QString::fromUtf8(request.rawQuery));
        request.connection = m_serial;

        const QByteArray connectionHeader = request.header("connection").toLower();
        // HTTP/1.1 keeps the connection unless told to close it; for other 1.x versions it is the
        // reverse.
        m_keepAlive = requestLine[2] == "HTTP/1.1" ? !connectionHeader.contains("close")
                                                   : connectionHeader.contains("keep-alive");
        m_request = request;
        // The state has to change before dispatch, since start ignores a connection that is not
        // Waiting.
        m_state = State::Waiting;
        m_server->dispatch(this, std::move(request));
    }
}

// Takes the reply for the current request, once per request. Held wins over hang, and either one
// ends here without a byte being sent; a delay applies only to the remaining replies.
void FakeHttpServer::Connection::start(const FakeReply &reply)
{
    if (m_state != State::Waiting)
        return;
    m_reply = reply;
    if (reply.held) {
        m_state = State::Held;
        m_server->m_held.append(this);
        return;
    }
    if (reply.hang) {
        m_state = State::Silent;
        return;
    }
    // The connection is the timer's context object, so the callback is dropped if the connection
    // is deleted first. If it merely closed, the state check in sendHead stops it.
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, [this] { sendHead(); });
    else
        sendHead();
}

void FakeHttpServer::Connection::release(FakeReply reply)
{
    if (m_state != State::Held)
        return;
    // Without clearing the flag, start would park the connection again. A delay or trickle set on
    // the released reply still takes effect.
    reply.held = false;
    m_state = State::Waiting;
    start(reply);
}

void FakeHttpServer::Connection::sendHead()
{
    if (m_state != State::Waiting)
        return;
    const qint64 size = m_reply.bodySize();
    int status = m_reply.status;
    qint64 begin = 0;
    qint64 end = size;
    QByteArray extra;
    // Ranges are applied only to a 200 reply. For 1000 bytes, "bytes=900-2000" becomes 206 with
    // "bytes 900-999/1000" and a length of 100. A start at or past the end gives 416, as does a
    // header that parseRange rejects, and no body follows.
    if (m_reply.acceptRanges) {
        extra += "Accept-Ranges: bytes\r\n";
        const QByteArray range = m_request.header("range");
        if (status == 200 && !range.isEmpty()) {
            if (parseRange(range, size, &begin, &end) && begin < size) {
                status = 206;
                extra += "Content-Range: bytes " + QByteArray::number(begin) + '-' + QByteArray::number(end - 1)
                    + '/' + QByteArray::number(size) + "\r\n";
            } else {
                status = 416;
                begin = end = 0;
                extra += "Content-Range: bytes */" + QByteArray::number(size) + "\r\n";
            }
        }
    }
    const bool bodyAllowed = statusAllowsBody(status);
    if (!bodyAllowed)
        end = begin;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const FakeReply::Header &header : qAsConst(m_reply.headers))
        head += header.first + ": " + header.second + "\r\n";
    head += extra;
    // Chunked framing and a length exclude each other. A Content-Length among the reply's own
    // headers is kept as given, and none is computed.
    if (bodyAllowed && m_reply.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (bodyAllowed && m_reply.header("content-length").isNull())
        head += "Content-Length: " + QByteArray::number(end - begin) + "\r\n";
    if (!m_keepAlive || m_reply.closeConnection)
        head += "Connection: close\r\n";
    head += "\r\n";
    m_socket->write(head);

    // Cut only after the head is written, so a HEAD reply still announces the length that a GET
    // would get.
    if (m_request.method == "HEAD")
        end = begin;
    m_position = begin;
    m_limit = end;
    m_after = AfterBody::Done;
    // Both cut-offs count from the first byte sent, not from the start of the body: a range
    // beginning at 100 with a close after 50 stops at offset 150. If both are set the smaller one
    // wins, and closing wins a tie. A cut-off beyond the end still decides what happens after the
    // last byte.
    const qint64 closeAt = m_reply.closeAfterBytes >= 0 ? begin + m_reply.closeAfterBytes : -1;
    const qint64 stallAt = m_reply.stallAfterBytes >= 0 ? begin + m_reply.stallAfterBytes : -1;
    if (closeAt >= 0 && (stallAt < 0 || closeAt <= stallAt)) {
        m_limit = qMin(m_limit, closeAt);
        m_after = AfterBody::Close;
    } else if (stallAt >= 0) {
        m_limit = qMin(m_limit, stallAt);
        m_after = AfterBody::Stall;
    }
    m_state = State::Sending;
    sendBody();
}

// Entered from sendHead, the trickle timer and bytesWritten; m_position carries the progress
// between calls. It returns early when the socket queue is full or a trickled piece is out, and
// reaches finishBody only when the limit is met or the source is empty.
void FakeHttpServer::Connection::sendBody()
{
    if (m_state != State::Sending)
        return;
    while (m_position < m_limit) {
        const bool trickling = m_reply.trickleChunk > 0;
        if (!trickling && m_socket->bytesToWrite() >= kSocketHighWater)
            return; // bytesWritten resumes
        const qint64 want = qMin<qint64>(trickling ? m_reply.trickleChunk : kWriteChunkBytes, m_limit - m_position);
        const QByteArray data = m_reply.bodySlice(m_position, want);
        if (data.isEmpty()) {
            // The body source ran dry before its announced size: end like an
            // early close. A chunked body just ends there.
            if (!m_reply.chunked)
                m_after = AfterBody::Close;
            break;
        }
        // Each chunk is preceded by its size in hexadecimal, e.g. 1a for 26 bytes. Empty data has
        // already left the loop; written here it would form the zero-size chunk that ends a body.
        if (m_reply.chunked)
            m_socket->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
        else
            m_socket->write(data);
        // Counts body bytes only, not chunk framing, so limits and source offsets stay comparable.
        m_position += data.size();
        if (trickling && m_position < m_limit) {
            m_trickle.start(qMax(0, m_reply.trickleIntervalMs));
            return;
        }
    }
    finishBody();
}

void FakeHttpServer::Connection::finishBody()
{
    switch (m_after) {
    case AfterBody::Close:
        closeSoon();
        return;
    case AfterBody::Stall:
        m_state = State::Silent;
        return;
    case AfterBody::Done:
        break;
    }
    // The closing zero-size chunk goes out only on this normal path. After a scripted close or
    // stall it is left out, so the client sees a body that was cut short.
    if (m_reply.chunked && m_request.method != "HEAD" && statusAllowsBody(m_reply.status))
        m_socket->write("0\r\n\r\n");
    if (!m_keepAlive || m_reply.closeConnection) {
        closeSoon();
        return;
    }
    // Dropping the old reply also releases its body source. The call queued below matters when the
    // body ended from a timer or a socket signal, because no readRequests loop is then running to
    // pick up buffered input.
    m_reply = FakeReply();
    m_state = State::Reading;
    // Requests already buffered on this connection are answered from the event loop.
    QMetaObject::invokeMethod(this, [this] { readRequests(); }, Qt::QueuedConnection);
}

// Answers a request that could not be parsed, bypassing dispatch, so it is neither logged nor
// matched to a route. The connection closes afterwards, since the start of the next request is
// unknown. Clearing m_request keeps an earlier HEAD or Range from shaping this reply.
void FakeHttpServer::Connection::fail(int status)
{
    m_state = State::Waiting;
    m_keepAlive = false;
    FakeReply reply = FakeReply::json(status, QJsonObject{});
    m_request = RecordedRequest();
    start(reply);
}

void FakeHttpServer::Connection::closeSoon()
{
    m_state = State::Closing;
    m_socket->disconnectFromHost(); // flushes what is queued first
}

FakeHttpServer::FakeHttpServer(QObject *parent) : QObject(parent), m_tcp(new QTcpServer(this))
{
    connect(m_tcp, &QTcpServer::newConnection, this, &FakeHttpServer::acceptConnections);
}

// The lists are emptied and a copy is walked, so nothing can reach a connection through the server
// while it is being torn down. The connections are deleted here, while the server's members still
// exist, rather than later as its child objects.
FakeHttpServer::~FakeHttpServer()
{
    m_tcp->close();
    const QList<Connection *> connections = m_connections;
    m_connections.clear();
    m_held.clear();
    for (Connection *connection : connections)
        connection->shutdown();
    qDeleteAll(connections);
}

// A repeated call succeeds without looking at the port. Port 0 lets the system choose a free one,
// which port() then reports.
bool FakeHttpServer::listen(quint16 port)
{
    return m_tcp->isListening() || m_tcp->listen(QHostAddress::LocalHost, port);
}

bool FakeHttpServer::listenTls(const QSslConfiguration &configuration, quint16 port)
{
    // An already running server is not switched over: the result only tells whether it is the TLS
    // one.
    if (m_tcp->isListening())
        return m_tls;
    auto *tls = new QSslServer(this);
    tls->setSslConfiguration(configuration);
    // A TLS server announces a connection once its handshake is done; its
    // newConnection comes before that, while nextPendingConnection is still null.
    connect(tls, &QTcpServer::pendingConnectionAvailable, this, &FakeHttpServer::acceptConnections);
    delete m_tcp;
    m_tcp = tls;
    m_tls = true;
    return m_tcp->listen(QHostAddress::LocalHost, port);
}

bool FakeHttpServer::isListening() const
{
    return m_tcp->isListening();
}

QString FakeHttpServer::errorString() const
{
    return m_tcp->errorString();
}

quint16 FakeHttpServer::port() const
{
    return m_tcp->serverPort();
}

QUrl FakeHttpServer::baseUrl() const
{
    const QString scheme = m_tls ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(scheme + QStringLiteral("://127.0.0.1:") + QString::number(port()));
}

QUrl FakeHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl(baseUrl().toString() + pathAndQuery);
}

void FakeHttpServer::on(const QByteArray &method, const QString &path, const FakeReply &reply)
{
    onRequest(method, path, [reply](const RecordedRequest &) { return reply; });
}

void FakeHttpServer::onRequest(const QByteArray &method, const QString &path, Handler handler)
{
    // Replaces the handler but leaves queued replies in place, and they still go first.
    m_routes[{method, path}].handler = std::move(handler);
}

void FakeHttpServer::enqueue(const QByteArray &method, const QString &path, const FakeReply &reply)
{
    // May create a route without a handler. Once its queue is used up, requests go to the fallback
    // or get the 404.
    m_routes[{method, path}].queue.append(reply);
}

void FakeHttpServer::removeRoute(const QByteArray &method, const QString &path)
{
    // Drops the queued replies along with the handler. Connections already held are unaffected and
    // can still be answered.
    m_routes.remove({method, path});
}

void FakeHttpServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

bool FakeHttpServer::respondHeld(const QByteArray &method, const QString &path, const FakeReply &reply)
{
    for (Connection *connection : qAsConst(m_held)) {
        if (connection->request().method == method && connection->request().path == path) {
            // Removal comes before the release, because a reply that is itself held appends the
            // connection again. Returning straight away also avoids iterating over the changed
            // list.
            m_held.removeOne(connection);
            connection->release(reply);
            return true;
        }
    }
    return false;
}

int FakeHttpServer::heldCount(const QByteArray &method, const QString &path) const
{
    int n = 0;
    for (const Connection *connection : m_held) {
        if (connection->request().method == method && connection->request().path == path)
            ++n;
    }
    return n;
}

int FakeHttpServer::heldCount() const
{
    return int(m_held.size());
}

bool FakeHttpServer::respondHeld(const RequestFilter &matches, const Handler &reply)
{
    for (Connection *connection : qAsConst(m_held)) {
        if (matches(connection->request())) {
            m_held.removeOne(connection);
            // The reply is built while the connection still keeps its request; once released, the
            // connection may move on to another one.
            connection->release(reply(connection->request()));
            return true;
        }
    }
    return false;
}

int FakeHttpServer::heldCount(const RequestFilter &matches) const
{
    return int(std::count_if(m_held.cbegin(), m_held.cend(),
                             [&](const Connection *connection) { return matches(connection->request()); }));
}

QList<RecordedRequest> FakeHttpServer::requests(const QByteArray &method, const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : m_log) {
        if (request.method == method && request.path == path)
            matching.append(request);
    }
    return matching;
}

int FakeHttpServer::count(const QByteArray &method, const QString &path) const
{
    return int(requests(method, path).size());
}

void FakeHttpServer::acceptConnections()
{
    // One signal can stand for several waiting sockets, so the queue is drained. The serial is
    // raised before use, which makes the first connection number 1.
    while (m_tcp->hasPendingConnections()) {
        QTcpSocket *socket = m_tcp->nextPendingConnection();
        m_connections.append(new Connection(this, socket, ++m_connectionSerial));
    }
}

FakeReply FakeHttpServer::replyFor(const RecordedRequest &request)
{
    const auto route = m_routes.find({request.method, request.path});
    if (route != m_routes.end()) {
        // A queued reply is used up by one request: with a 503 queued on a route whose handler
        // gives 200, the first request gets 503 and the next one 200.
        if (!route->queue.isEmpty())
            return route->queue.takeFirst();
        if (route->handler) {
            // A copy: the handler may replace its own route while it runs.
            const Handler handler = route->handler;
            return handler(request);
        }
    }
    if (m_fallback) {
        const Handler fallback = m_fallback;
        return fallback(request);
    }
    return FakeReply::json(404, QJsonObject{});
}

// The request is logged and announced before a reply is chosen. A directly connected slot
// therefore finds it in the log and can still change the route that will answer it.
void FakeHttpServer::dispatch(Connection *connection, RecordedRequest request)
{
    m_log.append(request);
    emit requestReceived(request);
    connection->start(replyFor(request));
}

// Also takes a held connection off the waiting list, so a client that gives up no longer counts in
// heldCount and cannot be picked by respondHeld.
void FakeHttpServer::forget(Connection *connection)
{
    m_connections.removeAll(connection);
    m_held.removeAll(connection);
}
