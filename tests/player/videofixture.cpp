/*
 * Supplies what the player tests need around them: clips made by ffmpeg, an HTTP server to play
 * them from, a view of the X screen and a window to draw in. A test makes clips in a folder,
 * serves that folder, plays a URL into the window's surface and compares screen pixels with the
 * clip's colour. The server's sockets live on a worker thread, which shares just the request
 * counter and the hold flag with the owner through atomics. The screen probe has its own X
 * connection, so it sees what the server holds rather than what Qt believes.
 */
#include "videofixture.h"

#include "player/libvlcapi.h"
#include "player/nativevideosurface.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

// Programs that play through the real libVLC get its plugin path as the
// application's start-up sets it: once, before main, so before any thread.
Q_CONSTRUCTOR_FUNCTION(exportLibVlcPluginPath)

bool makeSolidClip(const QString &path, const QString &colour, int seconds, QString *error)
{
    // Picture and tone get the same length, and -shortest ends the file with the shorter of the
    // two encoded streams.
    const QString duration = QString::number(seconds);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("color=c=%1:s=320x240:r=25:d=%2").arg(colour, duration),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:d=%1").arg(duration), QStringLiteral("-c:v"),
                  QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                  QStringLiteral("aac"), QStringLiteral("-shortest"), QStringLiteral("-movflags"),
                  QStringLiteral("+faststart"), path});
    // A missing ffmpeg, a run of over 60 seconds, a crash, a non-zero exit code and an empty
    // output file all count as failure. The size test matters because an earlier success of the
    // process alone does not prove that a file was written.
    const bool ok = ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit
        && ffmpeg.exitCode() == 0 && QFileInfo(path).size() > 0;
    // With the log level at "error", this text holds ffmpeg's complaints only; it can be empty,
    // for example when the program could not be started.
    if (!ok && error)
        *error = QString::fromLocal8Bit(ffmpeg.readAllStandardError());
    return ok;
}

bool makeTransportStreamClip(const QString &path, const QString &colour, int seconds, QString *error)
{
    QProcess ffmpeg;
    // At 25 frames a second, -g 25 puts key frames at most one second apart, so a decoder that
    // joins the stream midway soon finds a picture to start from.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("color=c=%1:s=320x240:r=25:d=%2").arg(colour).arg(seconds), QStringLiteral("-c:v"),
                  QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-g"),
                  QStringLiteral("25"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-f"),
                  QStringLiteral("mpegts"), path});
    const bool ok = ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit
        && ffmpeg.exitCode() == 0 && QFileInfo(path).size() > 0;
    if (!ok && error)
        *error = QString::fromLocal8Bit(ffmpeg.readAllStandardError());
    return ok;
}

bool makeServiceClips(const QString &folder, int episodeSeconds, ServiceClips *clips, QString *error)
{
    const QDir dir(folder);
    // The paths are collected in a local value and copied out after all three clips exist. On
    // failure the caller's struct stays as it was, and the error text comes from the first clip
    // that failed, since the later ones are not tried.
    ServiceClips made{dir.filePath(QStringLiteral("movie.mp4")), dir.filePath(QStringLiteral("episode.mp4")),
                      dir.filePath(QStringLiteral("live.ts"))};
    if (!makeSolidClip(made.movie, QStringLiteral("red"), 30, error)
        || !makeSolidClip(made.episode, QStringLiteral("blue"), episodeSeconds, error)
        || !makeTransportStreamClip(made.live, QStringLiteral("yellow"), 3, error))
        return false;
    *clips = made;
    return true;
}

namespace {

// Answers the HTTP requests on the server thread. It borrows the counter and the flag from
// LoopbackFileServer, which therefore has to outlive it.
class FileServerWorker : public QObject
{
public:
    FileServerWorker(const QString &folder, std::atomic<int> *requests, std::atomic<bool> *hold)
        : m_folder(folder), m_requests(requests), m_hold(hold)
    {
    }

    // Must run on the worker's thread: the QTcpServer belongs to the thread that creates it, and
    // its sockets get their events there. Port 0 lets the system pick a free port, so parallel
    // test runs do not collide; a return value of 0 means that listening failed.
    quint16 listen()
    {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                serve(socket);
        });
        return m_server->listen(QHostAddress::LocalHost, 0) ? m_server->serverPort() : 0;
    }

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The lambda shares ownership of the buffer, so the bytes received so far last as long as
        // the connection.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // A request head can arrive in several pieces. Until the blank line that ends it is
            // there, the bytes stay in the buffer and the next readyRead tries again.
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end);
            buffer->clear();
            // Counted before the hold flag is read, so a test can wait for a held request to show
            // up in requestCount(). The head of a held request is not kept: releasing the hold
            // affects later requests, while this one stays unanswered on its open connection.
            m_requests->fetch_add(1);
            if (!m_hold->load())
                answer(socket, head);
        });
    }

    void answer(QTcpSocket *socket, const QByteArray &head)
    {
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes. "GET /movie.mp4 HTTP/1.1" gives the method "GET" and, without the leading
        // slash, the name "movie.mp4". value() yields an empty array for a missing part, so a
        // malformed request line ends in the 404 below.
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        const QByteArray method = requestLine.value(0);
        const QString name = QUrl::fromPercentEncoding(requestLine.value(1).mid(1));
        QByteArray range;
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("range:"))
                range = line.mid(6).trimmed();
        }

        QFile file(QDir(m_folder).filePath(name));
        // Just plain file names are served: for "a/b.mp4" fileName() is "b.mp4", which differs
        // from the name asked for, and the answer is 404.
        if (QFileInfo(name).fileName() != name || name.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            reply(socket, "404 Not Found", {}, {});
            return;
        }
        const qint64 total = file.size();
        qint64 first = 0;
        // Both ends are inclusive, as in HTTP ranges. For a 1000-byte file "bytes=200-299" gives
        // first 200 and last 299, thus 100 bytes, and "bytes=900-" keeps last at 999.
        qint64 last = total - 1;
        QByteArray status = "200 OK";
        QByteArray extra;
        if (!range.isEmpty()) {
            static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
                QStringLiteral("bytes=(\\d*)-(\\d*)")));
            const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(range));
            if (match.hasMatch() && !match.captured(1).isEmpty()) {
                first = match.captured(1).toLongLong();
                // An end beyond the file is cut to the last byte instead of being refused.
                if (!match.captured(2).isEmpty())
                    last = qMin(last, match.captured(2).toLongLong());
            }
            // A start at or past the end cannot be served; the 416 answer carries the total size
            // so that the client can correct its request.
            if (!match.hasMatch() || first >= total || first > last) {
                reply(socket, "416 Range Not Satisfiable",
                      "Content-Range: bytes */" + QByteArray::number(total) + "\r\n", {});
                return;
            }
            status = "206 Partial Content";
            extra = "Content-Range: bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                + QByteArray::number(total) + "\r\n";
        }
        file.seek(first);
        const QByteArray body = file.read(last - first + 1);
        // HEAD sends no body but must announce the length that GET would have, hence the separate
        // length argument.
        reply(socket, status, extra + "Content-Type: video/mp4\r\n", method == "HEAD" ? QByteArray() : body,
              body.size());
    }

    // A negative length means that the body's own size is announced.
    static void reply(QTcpSocket *socket, const QByteArray &status, const QByteArray &headers,
                      const QByteArray &body, qint64 length = -1)
    {
        socket->write("HTTP/1.1 " + status + "\r\nAccept-Ranges: bytes\r\nConnection: close\r\n" + headers
                      + "Content-Length: " + QByteArray::number(length < 0 ? body.size() : length)
                      + "\r\n\r\n" + body);
        // Closes once the pending bytes are written, as the "Connection: close" header promises.
        // The disconnected signal then deletes the socket.
        socket->disconnectFromHost();
    }

    QString m_folder;
    std::atomic<int> *m_requests;
    std::atomic<bool> *m_hold;
    QTcpServer *m_server = nullptr;
};

} // namespace

LoopbackFileServer::LoopbackFileServer(const QString &folder)
{
    // The worker has no parent, because an object with a parent cannot be moved to another thread.
    auto *worker = new FileServerWorker(folder, &m_requests, &m_hold);
    worker->moveToThread(&m_thread);
    m_worker = worker;
    m_thread.start();
    // The thread has to be running by now, or this blocking call would wait forever. Because it
    // blocks, m_port is set before the constructor returns, and isListening() and url() need no
    // lock.
    QMetaObject::invokeMethod(worker, [worker] { return worker->listen(); }, Qt::BlockingQueuedConnection,
                              &m_port);
}

LoopbackFileServer::~LoopbackFileServer()
{
    // The worker is deleted on its own thread, where its server and sockets live, and before
    // quit(), while the event loop can still run the call. Afterwards nothing uses the atomics any
    // more, so the members can go.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QUrl LoopbackFileServer::url(const QString &fileName) const
{
    QUrl address;
    address.setScheme(QStringLiteral("http"));
    address.setHost(QStringLiteral("127.0.0.1"));
    address.setPort(m_port);
    address.setPath(QLatin1Char('/') + fileName);
    return address;
}

namespace {
// Xlib's default handler ends the process on a protocol error. With this one the failed call
// returns its zero or null result, which the probe's methods turn into an empty answer.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}
} // namespace

// Opens the display named by the environment. The result is null on failure, and the query methods
// pass it on unchecked, so isOpen() must be true before they are used.
X11ScreenProbe::X11ScreenProbe() : m_display(XOpenDisplay(nullptr))
{
    XSetErrorHandler(ignoreXError);
}

X11ScreenProbe::~X11ScreenProbe()
{
    if (m_display)
        XCloseDisplay(static_cast<Display *>(m_display));
}

QRect X11ScreenProbe::rootRect(quint64 window) const
{
    auto *display = static_cast<Display *>(m_display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, Window(window), &attributes))
        return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent window, so the window's own origin
    // is translated to the root instead.
    XTranslateCoordinates(display, Window(window), DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

// Returns an invalid colour when the server refuses the read, for example for a position off the
// screen.
QColor X11ScreenProbe::pixel(const QPoint &rootPosition) const
{
    auto *display = static_cast<Display *>(m_display);
    XImage *image = XGetImage(display, DefaultRootWindow(display), rootPosition.x(), rootPosition.y(), 1, 1,
                              AllPlanes, ZPixmap);
    if (!image)
        return {};
    const unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // Takes the pixel as eight bits each of red, green and blue, with red highest: 0xff8000
    // becomes (255, 128, 0).
    return QColor(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff));
}

quint64 X11ScreenProbe::parentOf(quint64 window) const
{
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(static_cast<Display *>(m_display), Window(window), &root, &parent, &children, &count))
        return 0;
    // Xlib allocates the child list even though just the parent is wanted, so it has to be freed
    // here.
    if (children)
        XFree(children);
    return parent;
}

QList<quint64> X11ScreenProbe::childrenOf(quint64 window) const
{
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    QList<quint64> result;
    if (!XQueryTree(static_cast<Display *>(m_display), Window(window), &root, &parent, &children, &count))
        return result;
    for (unsigned i = 0; i < count; ++i)
        result << children[i];
    if (children)
        XFree(children);
    return result;
}

int X11ScreenProbe::inputRectangleCount(quint64 window) const
{
    int count = 0;
    int ordering = 0;
    // An empty input region gives a count of 0: the pointer then passes through the window to what
    // lies beneath.
    XRectangle *rectangles = XShapeGetRectangles(static_cast<Display *>(m_display), Window(window), ShapeInput,
                                                 &count, &ordering);
    if (rectangles)
        XFree(rectangles);
    return count;
}

bool X11ScreenProbe::isMapped(quint64 window) const
{
    XWindowAttributes attributes{};
    // A mapped window below an unmapped ancestor is "unviewable", which also counts as mapped
    // here.
    return XGetWindowAttributes(static_cast<Display *>(m_display), Window(window), &attributes)
        && attributes.map_state != IsUnmapped;
}

void X11ScreenProbe::warpPointer(const QPoint &rootPosition) const
{
    auto *display = static_cast<Display *>(m_display);
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, rootPosition.x(), rootPosition.y());
    // The warp request has no reply to wait for; without the flush it could stay in Xlib's buffer.
    XFlush(display);
}

bool X11ScreenProbe::exists(quint64 window) const
{
    auto *display = static_cast<Display *>(m_display);
    XSync(display, False);
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, Window(window), &attributes) != 0;
}

quint64 X11ScreenProbe::createChild(quint64 parent, const QRect &geometry) const
{
    auto *display = static_cast<Display *>(m_display);
    const Window window = XCreateSimpleWindow(display, Window(parent), geometry.x(), geometry.y(),
                                              unsigned(geometry.width()), unsigned(geometry.height()), 0, 0, 0);
    XMapWindow(display, window);
    // Creating and mapping are merely queued until now. After the sync the window exists on the
    // server, so other connections can use the returned id. It lasts until the probe closes its
    // display, unless it is destroyed earlier.
    XSync(display, False);
    return window;
}

bool looksLike(const QColor &seen, const QColor &expected)
{
    // Each channel may differ by up to 47. An invalid colour reads as (0, 0, 0) and would
    // therefore match black.
    return qAbs(seen.red() - expected.red()) < 48 && qAbs(seen.green() - expected.green()) < 48
        && qAbs(seen.blue() - expected.blue()) < 48;
}

VideoTestWindow::VideoTestWindow()
{
    window.setGeometry(120, 90, 400, 300);
    window.setColor(Qt::darkGray);
    // The surface is centred with a grey margin, 40 + 320 + 40 = 400 wide and 30 + 240 + 30 = 300
    // high, so a pixel outside the video can be told from the clip.
    surface = new NativeVideoSurface(window.contentItem());
    surface->setPosition(QPointF(40, 30));
    surface->setSize(QSizeF(320, 240));
    window.show();
}

bool VideoTestWindow::ready()
{
    // The order matters: waiting for exposure runs the event loop, and the handle is looked at
    // afterwards.
    return QTest::qWaitForWindowExposed(&window) && surface->surfaceHandle() != 0;
}

QVariantMap loopbackMovie(const QUrl &url, const QString &title)
{
    // The item and the surrounding map carry the same scope string.
    const QString scope = QStringLiteral("account-1:1");
    const QVariantMap item = {{QStringLiteral("id"), QStringLiteral("1")},
                              {QStringLiteral("kind"), QStringLiteral("movie")},
                              {QStringLiteral("title"), title},
                              {QStringLiteral("scope"), scope}};
    return {{QStringLiteral("item"), item},
            {QStringLiteral("url"), url.toString()},
            {QStringLiteral("scope"), scope},
            {QStringLiteral("expiresAt"), QDateTime::currentMSecsSinceEpoch() + 24 * 3'600'000},
            {QStringLiteral("resumeMs"), 0}};
}
