#pragma once

#include <QColor>
#include <QQuickWindow>
#include <QRect>
#include <QString>
#include <QThread>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <memory>

class NativeVideoSurface;

// Makes a short MP4 clip of one solid colour (with a quiet sine track) with
// ffmpeg; "+faststart" puts the index first so playback starts from the head.
bool makeSolidClip(const QString &path, const QString &colour, int seconds, QString *error = nullptr);
// The same picture as a short MPEG-TS clip without sound, as the source of a
// live channel that a server repeats without end.
bool makeTransportStreamClip(const QString &path, const QString &colour, int seconds, QString *error = nullptr);

// The clips the fake service plays, made in one folder: a 30 s red movie
// ("movie.mp4"), a blue episode of the given length ("episode.mp4") and a
// 3 s yellow live loop ("live.ts").
struct ServiceClips
{
    QString movie;
    QString episode;
    QString live;
};
bool makeServiceClips(const QString &folder, int episodeSeconds, ServiceClips *clips, QString *error = nullptr);

// Serves the files of one folder on 127.0.0.1 over HTTP/1.1 with byte ranges,
// from a thread of its own, so a busy or blocked GUI thread does not hold up
// libVLC's reads.
class LoopbackFileServer
{
public:
    explicit LoopbackFileServer(const QString &folder);
    ~LoopbackFileServer();

    bool isListening() const { return m_port != 0; }
    QUrl url(const QString &fileName) const;
    int requestCount() const { return m_requests.load(); }
    // While held, requests are read but not answered.
    void setHoldResponses(bool hold) { m_hold.store(hold); }

private:
    QThread m_thread;
    QObject *m_worker = nullptr;
    quint16 m_port = 0;
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_hold{false};
};

// Reads the X screen through a connection of its own: what a viewer sees,
// native child windows included (a Quick window grab leaves them out).
class X11ScreenProbe
{
public:
    // X errors from the probe's own queries (a window that is gone) are
    // answers, not faults: they are ignored process-wide.
    X11ScreenProbe();
    ~X11ScreenProbe();

    bool isOpen() const { return m_display != nullptr; }
    // The window's rectangle in root coordinates, or an empty one.
    QRect rootRect(quint64 window) const;
    QColor pixel(const QPoint &rootPosition) const;
    // The window's parent and its children in stacking order, bottom first.
    quint64 parentOf(quint64 window) const;
    QList<quint64> childrenOf(quint64 window) const;
    // The number of rectangles in the window's input region.
    int inputRectangleCount(quint64 window) const;
    bool isMapped(quint64 window) const;
    void warpPointer(const QPoint &rootPosition) const;
    // Does the window still exist on the server?
    bool exists(quint64 window) const;
    // A plain mapped child window of another client, e.g. as a sibling.
    quint64 createChild(quint64 parent, const QRect &geometry) const;

private:
    void *m_display = nullptr;
};

// True when the colour is close to the clip colour, allowing for the video's
// YUV rounding.
bool looksLike(const QColor &seen, const QColor &expected);

// A playback media map for a movie at `url`, valid for a day.
QVariantMap loopbackMovie(const QUrl &url, const QString &title);

// A shown Quick window with a 320 × 240 video surface inside it, for libVLC
// to draw into.
struct VideoTestWindow
{
    VideoTestWindow();
    // The window is on screen and the surface has its native handle.
    bool ready();

    QQuickWindow window;
    NativeVideoSurface *surface = nullptr;
};
