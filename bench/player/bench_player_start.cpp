// Measures, with the real libVLC from the application folder, the time from
// DesktopPlayer::open to the clip's first picture on the X screen, and the
// longest the GUI thread goes without running a 1 ms timer during the start,
// a second of playback (the tick and its samples) and the close. Baseline: a
// plain HTTP GET of the same clip from the same loopback server. Prints
// figures; never fails on time.
#include "bench/benchsupport.h"
#include "player/desktopplayer.h"
#include "player/nativevideosurface.h"
#include "videofixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

constexpr int kRuns = 9;
constexpr qint64 kBudgetMs = 1500 + 500;  // network caching of a film, plus half a second
constexpr int kGuiLimitMs = 16;

// Watches one screen point from a thread (and X connection) of its own and
// reports when it takes the expected colour.
qint64 waitForColour(const QPoint &point, const QColor &colour, const QElapsedTimer &since, int timeoutMs)
{
    std::atomic<qint64> seenAt{-1};
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        X11ScreenProbe probe;
        while (!done.load() && since.elapsed() < timeoutMs) {
            if (looksLike(probe.pixel(point), colour)) {
                seenAt = since.elapsed();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // The GUI thread keeps running its event loop meanwhile, as in the application.
    while (seenAt.load() < 0 && since.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    done = true;
    watcher.join();
    return seenAt.load();
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

QVariantMap mediaFor(const QUrl &url, int run)
{
    const QString scope = QStringLiteral("bench:1");
    return {{QStringLiteral("item"), QVariantMap{{QStringLiteral("id"), QString::number(run)},
                                                 {QStringLiteral("kind"), QStringLiteral("movie")},
                                                 {QStringLiteral("scope"), scope}}},
            {QStringLiteral("url"), url.toString()},
            {QStringLiteral("scope"), scope},
            {QStringLiteral("expiresAt"), QDateTime::currentMSecsSinceEpoch() + 3'600'000},
            {QStringLiteral("resumeMs"), 0}};
}

} // namespace

int main(int argc, char **argv)
{
    prepareVideoPlatform();
    QGuiApplication app(argc, argv);

    QTemporaryDir folder;
    const QList<QPair<QString, QColor>> clips = {{QStringLiteral("red"), QColor(255, 0, 0)},
                                                 {QStringLiteral("lime"), QColor(0, 255, 0)},
                                                 {QStringLiteral("blue"), QColor(0, 0, 255)}};
    for (const auto &clip : clips) {
        QString error;
        if (!makeSolidClip(folder.filePath(clip.first + QStringLiteral(".mp4")), clip.first, 6, &error)) {
            std::fprintf(stderr, "ffmpeg failed: %s\n", qPrintable(error));
            return 1;
        }
    }
    LoopbackFileServer server(folder.path());

    QQuickWindow window;
    window.setGeometry(100, 100, 400, 300);
    auto *surface = new NativeVideoSurface(window.contentItem());
    surface->setPosition(QPointF(40, 30));
    surface->setSize(QSizeF(320, 240));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !surface->surfaceHandle()) {
        std::fprintf(stderr, "no X window for the video\n");
        return 1;
    }
    X11ScreenProbe probe;
    const QPoint centre = probe.rootRect(surface->surfaceHandle()).center();

    DesktopPlayer player;
    player.setSurface(surface->surfaceHandle());
    StallProbe stalls;

    // Baseline: the whole clip over the same loopback server.
    QList<qint64> fetches;  // microseconds
    QNetworkAccessManager network;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        QNetworkReply *reply = network.get(QNetworkRequest(server.url(QStringLiteral("red.mp4"))));
        while (!reply->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        fetches << clock.nsecsElapsed() / 1000;
        reply->deleteLater();
    }

    QList<qint64> firstFrames;
    qint64 longestOpenCall = 0;
    qint64 longestCloseCall = 0;
    double longestStartStall = 0;
    double longestCloseStall = 0;
    double longestPlayStall = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto &clip = clips.at(run % clips.size());
        stalls.start();
        QElapsedTimer clock;
        clock.start();
        player.open(mediaFor(server.url(clip.first + QStringLiteral(".mp4")), run));
        longestOpenCall = std::max(longestOpenCall, clock.elapsed());
        const qint64 firstFrame = waitForColour(centre, clip.second, clock, 10000);
        longestStartStall = std::max(longestStartStall, stalls.stop());
        if (firstFrame < 0) {
            std::fprintf(stderr, "run %d: no picture within 10 s (%s)\n", run, qPrintable(player.error()));
            return 1;
        }
        firstFrames << firstFrame;

        // Playing: the tick samples libVLC on the worker four times a second.
        stalls.start();
        QTest::qWait(1000);
        longestPlayStall = std::max(longestPlayStall, stalls.stop());

        stalls.start();
        QElapsedTimer closeClock;
        closeClock.start();
        player.close();
        longestCloseCall = std::max(longestCloseCall, closeClock.elapsed());
        // The release runs on the worker meanwhile.
        QTest::qWait(500);
        longestCloseStall = std::max(longestCloseStall, stalls.stop());
    }

    std::printf("open to first frame, %d runs on loopback: median %lld ms, max %lld ms (budget %lld ms)\n",
                kRuns, qlonglong(median(firstFrames)),
                qlonglong(*std::max_element(firstFrames.begin(), firstFrames.end())), qlonglong(kBudgetMs));
    std::printf("GUI thread, longest gap of a 1 ms timer: %.1f ms during start, %.1f ms while playing, "
                "%.1f ms during close (limit %d ms)\n",
                longestStartStall, longestPlayStall, longestCloseStall, kGuiLimitMs);
    std::printf("longest call: open %lld ms, close %lld ms\n", qlonglong(longestOpenCall),
                qlonglong(longestCloseCall));
    std::printf("baseline, plain GET of the clip on the same server: median %.2f ms\n",
                double(median(fetches)) / 1000.0);
    return 0;
}
