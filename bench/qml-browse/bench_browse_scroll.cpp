// The browse page's render cost per frame while the movies grid and a shelf
// scroll, in the real main window over the Quick Tests' fake repository, with
// posters served from loopback through the artwork network. A frame's cost is
// measured from the start of the frame (the window's update request, where
// the scroll also moves) to frameSwapped, not as the interval between frames,
// which keeps the display's pace even for an empty scene; an empty window is
// measured the same way as the baseline. Aim: under 16 ms a frame, none over
// 33 ms. Figures to read, not gates.
//
//   bench_browse_scroll [frames per pass]    (under X; QT_QUICK_BACKEND defaults to software)

#include "fakeplayer.h"
#include "fakerepository.h"
#include "viewer.h"

#include "app/artworknetwork.h"
#include "app/desktopplatform.h"
#include "app/desktopshell.h"
#include "bench/benchsupport.h"
#include "config/buildconfig.h"
#include "player/nativevideosurface.h"
#include "support/fakehttpserver.h"
#include "support/imagebytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Draws a dozen posters, fills a fake repository with movies that point at them, loads the main
// window and scrolls it under a FrameMeter. Each pass hands the meter a step function that sets a
// scroll position; the window's update request runs the step and starts the clock, the swap stops
// it, and a queued call asks for the next frame. The passes share one window and run in a fixed
// order, since a second pass finds what the first already loaded. An empty window is then metered
// the same way, and the costs are printed only after the last pass, so that output costs no frame
// anything.
QByteArray jpeg(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    // The hue steps by 37 degrees a seed, wrapped to stay under 360, so the posters differ: seed 0
    // gives 0 and 140, seed 11 gives 47 (407 wrapped) and 187.
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 160, 110));
    gradient.setColorAt(1, QColor::fromHsv((seed * 37 + 140) % 360, 140, 40));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.setPen(Qt::NoPen);
    // At 342 by 513 the centre is about (239, 180) and the radius about 120, so the circle runs
    // past the right edge and is clipped there.
    painter.drawEllipse(QPointF(width * 0.7, height * 0.35), width * 0.35, width * 0.35);
    painter.end();
    return encodedImage(image, "JPEG", 85);
}

QVariantMap movie(int id, const QString &artworkBase)
{
    static const char16_t *const words[] = {u"Kara", u"Gece", u"Işık", u"Yolu", u"Sessiz", u"Büyük", u"Deniz",
                                            u"Kader", u"The", u"Lost", u"City", u"Storm"};
    // Id 50 takes words 2 (50 % 12) and 4 (50 / 12), giving "Işık Sessiz 50". The number keeps
    // titles distinct where the word pairs repeat.
    const QString title = QString::fromUtf16(words[id % 12]) + QLatin1Char(' ')
        + QString::fromUtf16(words[(id / 12) % 12]) + QLatin1Char(' ') + QString::number(id);
    // Id 50 becomes "100050" with the year 2004 (1990 + 14), while the poster address carries the
    // bare 50, which the artwork server reads back. The scope has the same value as the one given
    // to the repository in main().
    return {{QStringLiteral("kind"), QStringLiteral("movie")},
            {QStringLiteral("id"), QString::number(100000 + id)},
            {QStringLiteral("title"), title},
            {QStringLiteral("scope"), QStringLiteral("9:v1")},
            {QStringLiteral("categoryName"), QStringLiteral("Aksiyon")},
            {QStringLiteral("releaseYear"), 1990 + id % 36},
            {QStringLiteral("description"), QStringLiteral("Bir aile, eski bir evde geçmişin sırlarıyla yüzleşir.")},
            {QStringLiteral("artworkURL"), artworkBase + QStringLiteral("/posters/movie-%1.jpg").arg(id)}};
}

struct Figures
{
    std::vector<double> costs; // ms per frame
};

// Takes its figures by value because it sorts them, which loses the frame order; the caller's copy
// keeps it.
void report(const char *name, Figures figures)
{
    std::vector<double> &costs = figures.costs;
    // The mean divides by the count and the maximum reads the last element, so an empty pass has
    // to stop here.
    if (costs.empty()) {
        std::printf("%-28s no frames\n", name);
        return;
    }
    std::sort(costs.begin(), costs.end());
    double sum = 0;
    for (double cost : costs)
        sum += cost;
    // Picks a sorted cost by rank without interpolating: of 360 costs, 0.5 reads index 180, the
    // upper of the two middle ones, and 0.95 reads index 342. The clamp keeps a share of 1 on the
    // last element.
    const auto at = [&](double share) { return costs[std::min(costs.size() - 1, size_t(share * costs.size()))]; };
    const long over = std::count_if(costs.begin(), costs.end(), [](double cost) { return cost > 33.0; });
    std::printf("%-28s frames %4zu  mean %6.2f ms  median %6.2f  p95 %6.2f  max %6.2f  over 33 ms: %ld\n", name,
                costs.size(), sum / double(costs.size()), at(0.5), at(0.95), costs.back(), over);
}

// Renders `frames` frames of `window`, calling `step(frame)` at the start of
// each, and returns the cost of each from its start to its frameSwapped.
class FrameMeter : public QObject
{
public:
    // The window is borrowed, not owned. The meter sees its events through the filter and its
    // swaps through the signal, and stays idle until run() is called.
    FrameMeter(QQuickWindow *window) : m_window(window)
    {
        window->installEventFilter(this);
        // The direct connection runs this on whichever thread emits frameSwapped, so the time is
        // read at the swap and not when the GUI thread gets round to a queued call.
        connect(window, &QQuickWindow::frameSwapped, this, [this] {
            // A negative mark means that no frame is being measured, so swaps outside a pass add
            // no cost.
            if (m_started.load() < 0)
                return;
            m_swapThreaded = QThread::currentThread() != qApp->thread();
            // The exchange reads the start and clears the mark in one step, so a further swap
            // cannot count the same frame again. Nanoseconds divided by 1e6 give milliseconds.
            m_costs.push_back(double(m_clock.nsecsElapsed() - m_started.exchange(-1)) / 1e6);
            // Queued to the meter's own thread, so that the frame counter and m_done change there
            // and not on a render thread. The posted event also wakes the loop waiting in run().
            QMetaObject::invokeMethod(this, [this] { next(); }, Qt::QueuedConnection);
        }, Qt::DirectConnection);
        m_clock.start();
    }

    // Runs one pass and blocks until next() ends it, handling events meanwhile so that the window
    // can draw. It needs swaps to get on, which is why main() waits for a window to be exposed
    // before metering it. What the step captures by reference must live until this returns.
    Figures run(int frames, std::function<void(int)> step)
    {
        m_frames = frames;
        m_frame = 0;
        m_step = std::move(step);
        m_costs.clear();
        m_done = false;
        // Only starts the first frame; next() asks for each later one after a swap.
        m_window->requestUpdate();
        while (!m_done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return {m_costs};
    }

    bool swapThreaded() const { return m_swapThreaded; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Begins a measurement only during a pass and with none under way, so an update request
        // that arrives before the swap neither restarts the clock nor moves the scroll again.
        if (event->type() == QEvent::UpdateRequest && m_step && !m_done && m_started.load() < 0) {
            // Set before the step, so the cost includes moving the item and the bindings and
            // delegates that the move sets off.
            m_started = m_clock.nsecsElapsed();
            m_step(m_frame);
            // Something must change for the frame to be drawn.
            m_window->update();
        }
        // The event must still reach the window, whose own handling of it draws the frame.
        return false;
    }

private:
    void next()
    {
        // Frames count from 0, so with 360 frames the step last sees 359 before the pass ends.
        if (++m_frame >= m_frames) {
            m_done = true;
            return;
        }
        m_window->requestUpdate();
    }

    QQuickWindow *m_window;
    QElapsedTimer m_clock;
    // Start of the frame being measured, in nanoseconds on m_clock, or -1 for none. Atomic because
    // the GUI thread sets it and the swap, perhaps on a render thread, clears it.
    std::atomic<qint64> m_started{-1};
    std::function<void(int)> m_step;
    // Filled at each measured swap; run() copies it out only after next() has set m_done.
    std::vector<double> m_costs;
    int m_frames = 0;
    int m_frame = 0;
    // True outside a pass, which lets the window's own updates through unmeasured.
    bool m_done = true;
    bool m_swapThreaded = false;
};


} // namespace

// Returns 1 when something needed for the measurement cannot be set up, and 0 once the figures are
// printed, whatever they are.
int main(int argc, char **argv)
{
    // Set before any window exists, because Qt Quick chooses its backend once. A value from the
    // caller is kept, so the same program can measure another backend.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    prepareProcess();
    QGuiApplication app(argc, argv);
    setApplicationIdentity();
    // Comes before the cache directory is asked for, so that a path taken from QStandardPaths is
    // the test one.
    QStandardPaths::setTestModeEnabled(true);
    // Posters kept by an earlier run would spare the first pass its fetching, so the cache starts
    // out empty.
    QDir(ArtworkFactory::cacheDirectory()).removeRecursively();
    // At least 20 frames a pass; text that is not a number reads as 0 and so gives 20 as well.
    const int frames = argc > 1 ? std::max(20, atoi(argv[1])) : 360;

    // Posters over loopback, a few drawn images handed out by id.
    std::vector<QByteArray> posters;
    for (int i = 0; i < 12; ++i)
        posters.push_back(jpeg(342, 513, i));
    FakeHttpServer artwork;
    // The posters are captured by reference, so the vector has to outlive the server; it is
    // declared first for that.
    artwork.setFallback([&posters](const RecordedRequest &request) {
        // "/posters/movie-50.jpg" is cut to "50.jpg", then to "50", and 50 % 12 picks poster 2.
        const int id = request.path.section(QLatin1Char('-'), -1).section(QLatin1Char('.'), 0, 0).toInt();
        return FakeReply::raw(200, posters[size_t(id) % posters.size()], "image/jpeg")
            .withHeader("Cache-Control", "max-age=86400");
    });
    if (!artwork.listen()) {
        std::fprintf(stderr, "bench_browse_scroll: no artwork server\n");
        return 1;
    }
    const QString base = artwork.baseUrl().toString();

    QVariantList page;
    // The page takes ids 0 to 35, the heroes 36 to 40 and the shelves 50 to 121, so no two movies
    // share a poster address although only 12 images exist.
    for (int i = 0; i < 36; ++i)
        page.append(movie(i, base));
    QVariantList heroes;
    for (int i = 36; i < 41; ++i)
        heroes.append(movie(i, base));
    QVariantList shelves;
    const char *const shelfTitles[] = {"2026 Filmleri", "Çok İzlenenler · Marvel", "Aksiyon Filmleri", "Fantastik Filmler"};
    for (int s = 0; s < 4; ++s) {
        QVariantList items;
        for (int i = 0; i < 18; ++i)
            items.append(movie(50 + s * 18 + i, base));
        shelves.append(QVariantMap{{QStringLiteral("id"), QStringLiteral("shelf-%1").arg(s)},
                                   {QStringLiteral("title"), QString::fromUtf8(shelfTitles[s])},
                                   {QStringLiteral("items"), items}});
    }

    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    registerDesktopResources();
    // The root's player window uses the video surface item.
    registerNativeVideoSurface();
    // The fakes outlive the engine, as the real objects do in the application.
    FakeRepository repository;
    FakePlayer player;
    ArtworkFactory factory;
    QQmlApplicationEngine engine;
    // The engine does not take ownership of the factory, and needs it before loading anything that
    // fetches over the network.
    engine.setNetworkAccessManagerFactory(&factory);
    repository.setEngine(&engine);
    player.setEngine(&engine);
    QQmlContext *context = engine.rootContext();
    // The context properties and the repository's state are in place before the load, so that
    // bindings find them when first evaluated.
    context->setContextProperty(QStringLiteral("repository"), &repository);
    context->setContextProperty(QStringLiteral("player"), &player);
    context->setContextProperty(QStringLiteral("appVersion"), QString::fromLatin1(BuildConfig::applicationVersion));
    context->setContextProperty(QStringLiteral("desktopPlatform"), DesktopPlatform::running(&app));
    context->setContextProperty(QStringLiteral("desktopFocusedWindow"), QVariant::fromValue<QObject *>(nullptr));
    repository.respond(QStringLiteral("pageItems"), engine.toScriptValue(page));
    repository.update({{QStringLiteral("bootstrapping"), false},
                       {QStringLiteral("authenticated"), true},
                       {QStringLiteral("account"), QVariantMap{{QStringLiteral("canPlay"), true}}},
                       {QStringLiteral("posterSoundEnabled"), false},
                       {QStringLiteral("scope"), QStringLiteral("9:v1")},
                       {QStringLiteral("route"), QStringLiteral("movies")},
                       {QStringLiteral("sectionTitle"), QStringLiteral("Filmler")},
                       {QStringLiteral("rowCount"), 50000},
                       {QStringLiteral("matchCount"), 50000},
                       {QStringLiteral("browseRevision"), 1},
                       {QStringLiteral("heroes"), heroes},
                       {QStringLiteral("shelves"), shelves}});

    engine.load(rootQmlUrl());
    // A failed load leaves no root objects, and a root that is not a window casts to null; both
    // end in the message below.
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        std::fprintf(stderr, "bench_browse_scroll: the main window did not load\n");
        return 1;
    }
    window->resize(1280, 800);
    QQuickItem *grid = Viewer::item(window->contentItem(), QStringLiteral("catalogGrid"));
    QQuickItem *shelf = Viewer::item(window->contentItem(), QStringLiteral("shelf-shelf-0"));
    QQuickItem *shelfList = Viewer::item(shelf, QStringLiteral("shelfList"));
    if (!grid || !shelfList) {
        std::fprintf(stderr, "bench_browse_scroll: no grid or shelf\n");
        return 1;
    }
    if (!QTest::qWaitFor([&] { return window->isExposed(); }, 10000)) {
        std::fprintf(stderr, "bench_browse_scroll: the window was never shown\n");
        return 1;
    }
    // The page's first posters have arrived, or the figures go on without
    // the ones that did not.
    static_cast<void>(QTest::qWaitFor([&] { return artwork.requests().size() >= 20; }, 15000));

    FrameMeter meter(window);
    // The furthest contentY that still fills the view: content 4800 high in a view of 800 gives
    // 4000.
    const double gridEnd = grid->property("contentHeight").toDouble() - grid->height();
    const auto scrollGrid = [&](int frame) { grid->setProperty("contentY", pingPong(frame, frames, gridEnd)); };
    // The same scroll runs twice: the first pass also pays for what is loaded or created on the
    // way, the second shows the cost once that is there.
    const Figures gridCold = meter.run(frames, scrollGrid);
    const Figures gridWarm = meter.run(frames, scrollGrid);

    // The shelf, scrolled into view first.
    const double shelfTop = shelf->mapToItem(grid->property("contentItem").value<QQuickItem *>(), QPointF()).y();
    // shelfTop is in the grid's content coordinates, so a shelf at 1500 puts contentY at 1480,
    // leaving 20 pixels above it. The minimum keeps the grid from going past its end.
    grid->setProperty("contentY", std::min(gridEnd, shelfTop - 20));
    const double shelfEnd = shelfList->property("contentWidth").toDouble() - shelfList->width();
    const auto scrollShelf = [&](int frame) { shelfList->setProperty("contentX", pingPong(frame, frames, shelfEnd)); };
    const Figures shelfCold = meter.run(frames, scrollShelf);
    const Figures shelfWarm = meter.run(frames, scrollShelf);
    // Taken from the main window's meter, so the render loop printed below is that window's.
    const bool threaded = meter.swapThreaded();

    // Baseline: an empty window of the same size, one rectangle moving.
    QQmlComponent emptyScene(&engine);
    // The alias makes the rectangle reachable from C++ as the window's "mark" property.
    emptyScene.setData("import QtQuick\nWindow { width: 1280; height: 800; visible: true; color: '#100f11'\n"
                       "  property alias mark: mark\n  Rectangle { id: mark; width: 40; height: 40; color: 'white' } }",
                       QUrl());
    // create() hands the object to its caller. Declared after the component and the engine, it is
    // destroyed before them.
    std::unique_ptr<QObject> emptyObject(emptyScene.create());
    auto *emptyWindow = qobject_cast<QQuickWindow *>(emptyObject.get());
    if (!emptyWindow) {
        std::fprintf(stderr, "bench_browse_scroll: %s\n", qPrintable(emptyScene.errorString()));
        return 1;
    }
    if (!QTest::qWaitFor([&] { return emptyWindow->isExposed(); }, 10000)) {
        std::fprintf(stderr, "bench_browse_scroll: the empty window was never shown\n");
        return 1;
    }
    auto *mark = emptyWindow->property("mark").value<QQuickItem *>();
    FrameMeter emptyMeter(emptyWindow);
    // The rectangle is 40 high and the window 800, so with 700 as the end of its travel it stays
    // in view and every frame has something to redraw.
    const Figures empty = emptyMeter.run(frames, [&](int frame) { mark->setY(pingPong(frame, frames, 700)); });

    std::printf("backend %s (%s), render loop %s, window %dx%d, %d frames a pass\n",
                qPrintable(QQuickWindow::sceneGraphBackend()),
                window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software ? "software renderer"
                                                                                            : "hardware renderer",
                threaded ? "threaded" : "basic (GUI thread)", window->width(), window->height(), frames);
    std::printf("render cost per frame, from the frame's start to frameSwapped; aim under 16 ms, none over 33 ms\n");
    report("movies grid, first pass", gridCold);
    report("movies grid, again", gridWarm);
    report("shelf, first pass", shelfCold);
    report("shelf, again", shelfWarm);
    report("baseline: empty window", empty);
    // Counts every request the server has had, those made before the first pass included.
    std::printf("posters requested: %lld\n", static_cast<long long>(artwork.requests().size()));
    return 0;
}
