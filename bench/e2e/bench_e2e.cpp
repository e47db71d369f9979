// The whole application from the sign-in screen to a movie played and
// closed, over the large demo catalogue (50,000 movies in whitelisted
// categories, 15,000 series, 20,000 live rows) and the small one the demo
// browses (1,200 movies, 300 series): the real repository, player and QML root as
// startDesktop builds them, with the local-API switch on, against the fake
// service program in a process of its own, so that its serving is not in the
// figures. Every run is a child process on a data folder of its own that
// signs in by QR pairing (the service approves after its pending polls):
//   - the time from the end of sign-in (the token accepted) to the home page
//     shown: the first frame swapped after its shelves and their cards exist,
//     posters not awaited; cold, with empty data and cache folders, and warm,
//     a new process on the folders the cold run left (the catalogue from the
//     disk cache);
//   - the same until the home page shows every kind of the catalogue;
//   - the longest GUI-thread gap, seen by a 1 ms timer, while loading, in the
//     two seconds after, while the home page and its first shelf scroll, while
//     the movies page opens and while it scrolls;
//   - the provider's catalogue calls;
//   - the resident memory (VmRSS) beside the peak so far (VmHWM) at each stage
//     of a viewer's walk: the sign-in screen, the home page shown, the movies
//     page, its first three pages each scrolled to the bottom and back, a
//     movie played 40 s with real libVLC (the demo clips, sound to a null
//     device) and 25 s after the player closed. The first warm run of each
//     catalogue plays; the other runs stop after the pages.
// Medians of the runs. Figures to read; nothing fails on time.
//
//   bench_e2e [runs] [large|small]   (default 1, both catalogues; needs an X
//                        screen, for example
//                        tests/qml/with-own-display build/bin/bench_e2e)

#include "viewer.h"

#include "app/desktopshell.h"
#include "bench/benchsupport.h"
#include "bench/support/benchsession.h"
#include "bench/support/childruns.h"
#include "bench/support/serviceprocess.h"
#include "support/testtls.h"
#include "tools/demo/democatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace {

constexpr int scrollSteps = 240;    // one step a 16 ms tick: about 4 s down and back
constexpr qint64 afterHomeNs = 2000000000;
constexpr int scrolledPages = 3;
constexpr int playMs = 40000;
constexpr int afterPlayerMs = 25000;

// The resident memory now and the peak so far, in MiB, as figures of a stage.
void reportMemory(const char *stage)
{
    reportFigure(qPrintable(QStringLiteral("%1_rss_mib").arg(QLatin1String(stage))), statusKiB("VmRSS:") / 1024.0);
    reportFigure(qPrintable(QStringLiteral("%1_peak_mib").arg(QLatin1String(stage))), statusKiB("VmHWM:") / 1024.0);
}

double msBetween(qint64 fromNs, qint64 toNs)
{
    return fromNs < 0 || toNs < 0 ? -1 : (toNs - fromNs) / 1e6;
}

struct ScrollReading
{
    double longestGapMs = -1;
    double distancePx = 0;
    double framesPerSecond = 0;
};

// Scrolls `view` from its start to its end and back, one step a tick, down
// or, `across`, sideways, while the probe watches the GUI thread.
ScrollReading scroll(StallProbe &probe, QQuickItem *view, const std::atomic<int> &frames, bool across = false)
{
    if (!view)
        return {};
    const char *position = across ? "contentX" : "contentY";
    const double end = across ? view->property("contentWidth").toDouble() - view->width()
                              : view->property("contentHeight").toDouble() - view->height();
    int step = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(16);
    QObject::connect(&ticks, &QTimer::timeout, view, [&] {
        view->setProperty(position, pingPong(step, scrollSteps, end));
        ++step;
    });
    const int framesBefore = frames;
    const StallProbe::Reading reading = probe.run([&] { ticks.start(); }, [&] { return step > scrollSteps; });
    return {reading.longestStallMs, std::max(0.0, end), (frames - framesBefore) / (reading.elapsedMs / 1000)};
}

// One run of the application in this process; reports its figures.
int childRun(int argc, char *argv[])
{
    prepareProcess();
    QGuiApplication app(argc, argv);
    setApplicationIdentity();
    // Posters come from the service's artwork server over TLS.
    if (!TestTls::trustCertificateAuthority())
        std::fprintf(stderr, "bench_e2e: the loopback certificate authority is missing; no posters\n");
    RepositoryOptions options = defaultRepositoryOptions();
    options.allowLocalApi = true;
    options.apiBaseUrl = QUrl(QString::fromUtf8(argv[3]));

    QElapsedTimer clock;
    clock.start();
    const auto desktop = startDesktop(app, std::move(options), rootQmlUrl());
    auto *window = desktop ? qobject_cast<QQuickWindow *>(desktop->engine.rootObjects().value(0)) : nullptr;
    if (!window) {
        std::fprintf(stderr, "bench_e2e: the main window did not load\n");
        return 1;
    }
    DesktopRepository &repository = desktop->repository;

    // Times in nanoseconds of `clock`; written on the render thread too.
    std::atomic<qint64> signedInNs{-1}, bootstrappedNs{-1}, homeShownNs{-1}, completeShownNs{-1};
    std::atomic<bool> onHome{false}, homeBuiltFromAll{false}, renderThreaded{false};
    std::atomic<bool> shelvesSynchronised{false}, completeSynchronised{false};
    std::atomic<int> frames{0};
    std::atomic<qint64> longestCheckNs{0}; // this program's own look for the shelves, inside the gaps
    QObject::connect(&repository, &DesktopRepository::stateChanged, window, [&] {
        if (signedInNs < 0 && repository.authenticated())
            signedInNs = clock.nsecsElapsed();
        if (signedInNs >= 0 && bootstrappedNs < 0 && repository.pairingStatus() == QLatin1String("complete"))
            bootstrappedNs = clock.nsecsElapsed();
        onHome = repository.authenticated() && repository.route() == QLatin1String("home");
        const bool builtFromAll = onHome && homeComplete(repository);
        // A frame follows even when the last kind changed nothing in view.
        if (builtFromAll && !homeBuiltFromAll.exchange(true))
            window->update();
        homeBuiltFromAll = builtFromAll;
    });
    // The scene as it is synchronised is the scene of the next frame; the GUI
    // thread waits meanwhile, so the item tree can be read from either thread.
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [&] {
            if (!onHome || completeSynchronised)
                return;
            const qint64 checkStartNs = clock.nsecsElapsed();
            const bool shelves = !Viewer::shownWithPrefix(window, QStringLiteral("shelf-inspect-")).isEmpty();
            longestCheckNs = std::max<qint64>(longestCheckNs, clock.nsecsElapsed() - checkStartNs);
            shelvesSynchronised = shelvesSynchronised || shelves;
            completeSynchronised = shelves && homeBuiltFromAll;
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            ++frames;
            renderThreaded = QThread::currentThread() != app.thread();
            if (shelvesSynchronised && homeShownNs < 0)
                homeShownNs = clock.nsecsElapsed();
            if (completeSynchronised && completeShownNs < 0)
                completeShownNs = clock.nsecsElapsed();
        },
        Qt::DirectConnection);

    StallProbe probe;
    const bool play = qstrcmp(argv[4], "play") == 0;
    if (probe.run([] {}, [&] { return signedInNs >= 0 || Viewer::shown(window, QStringLiteral("pairingQrImage")); },
                  120000)
            .done
        && signedInNs < 0)
        reportMemory("sign_in");
    if (!probe.run([] {}, [&] { return signedInNs >= 0; }, 120000).done) {
        std::fprintf(stderr, "bench_e2e: the pairing was not approved (status \"%s\")\n",
                     qPrintable(repository.pairingStatus()));
        return 1;
    }
    const StallProbe::Reading loading = probe.run([] {}, [&] { return completeShownNs >= 0; }, 300000);
    if (!loading.done) {
        std::fprintf(stderr, "bench_e2e: the home page did not show (route \"%s\", error \"%s\")\n",
                     qPrintable(repository.route()), qPrintable(repository.error()));
        return 1;
    }
    const StallProbe::Reading afterHome = probe.run(
        [] {}, [&] { return clock.nsecsElapsed() - completeShownNs >= afterHomeNs && !repository.busy(); });

    reportMemory("home");

    const ScrollReading homeScroll = scroll(probe, Viewer::shown(window, QStringLiteral("catalogGrid")), frames);
    const ScrollReading shelfScroll = scroll(probe, Viewer::shown(window, QStringLiteral("shelfList")), frames, true);

    const int revision = repository.browseRevision();
    const qint64 moviesAskedNs = clock.nsecsElapsed();
    const StallProbe::Reading moviesOpening = probe.run(
        [&] { repository.navigate(QStringLiteral("movies")); },
        [&] {
            return !repository.busy() && repository.browseRevision() > revision
                && !Viewer::shownWithPrefix(window, QStringLiteral("inspect-movie-")).isEmpty();
        });
    const qint64 moviesShownNs = clock.nsecsElapsed();
    reportMemory("movies");
    const ScrollReading moviesScroll = scroll(probe, Viewer::shown(window, QStringLiteral("catalogGrid")), frames);

    // The next pages through the pager, each scrolled there and back.
    double pagesGapMs = moviesScroll.longestGapMs;
    QQuickItem *browsePage = Viewer::item(window, QStringLiteral("browsePage"));
    for (int page = 2; page <= scrolledPages && browsePage; ++page) {
        const StallProbe::Reading turning = probe.run(
            [&] { Viewer::click(Viewer::shown(window, QStringLiteral("pageNext"))); },
            [&] {
                return browsePage->property("number").toInt() == page && !repository.busy()
                    && !Viewer::shownWithPrefix(window, QStringLiteral("inspect-movie-")).isEmpty();
            },
            30000);
        if (!turning.done) {
            std::fprintf(stderr, "bench_e2e: page %d of the movies did not show\n", page);
            return 1;
        }
        pagesGapMs = std::max(pagesGapMs, turning.longestStallMs);
        pagesGapMs = std::max(pagesGapMs, scroll(probe, Viewer::shown(window, QStringLiteral("catalogGrid")), frames).longestGapMs);
    }
    reportMemory("pages");
    reportFigure("pages_gap_ms", pagesGapMs);

    if (play) {
        DesktopPlayer &player = desktop->player;
        QQuickItem *card = Viewer::shownWithPrefix(window, QStringLiteral("inspect-movie-")).value(0);
        const QVariantMap movie =
            card && card->parentItem() ? card->parentItem()->property("media").toMap() : QVariantMap();
        const StallProbe::Reading starting = probe.run(
            [&] { repository.playItem(movie); },
            [&] {
                return player.active() && player.hasVideoFrame() && player.playing()
                    && player.item().value(QStringLiteral("id")) == movie.value(QStringLiteral("id"));
            },
            60000);
        if (!starting.done) {
            std::fprintf(stderr, "bench_e2e: the movie did not play (\"%s\")\n", qPrintable(player.error()));
            return 1;
        }
        QElapsedTimer watching;
        watching.start();
        const StallProbe::Reading playing = probe.run([] {}, [&] { return watching.elapsed() >= playMs; }, playMs + 5000);
        reportMemory("playing");
        reportFigure("playing_gap_ms", playing.longestStallMs);
        reportFigure("playing_over16", playing.stallsOver16);
        probe.run([&] { player.close(); }, [&] { return !player.active(); }, 30000);
        QElapsedTimer closed;
        closed.start();
        const StallProbe::Reading after =
            probe.run([] {}, [&] { return closed.elapsed() >= afterPlayerMs; }, afterPlayerMs + 5000);
        reportMemory("after_player");
        reportFigure("after_player_gap_ms", after.longestStallMs);
    }

    reportFigure("home_ms", msBetween(signedInNs, homeShownNs));
    reportFigure("complete_ms", msBetween(signedInNs, completeShownNs));
    reportFigure("bootstrap_ms", msBetween(signedInNs, bootstrappedNs));
    reportFigure("loading_gap_ms", loading.longestStallMs);
    reportFigure("loading_over16", loading.stallsOver16);
    reportFigure("shelf_check_ms", longestCheckNs / 1e6);
    reportFigure("after_home_gap_ms", afterHome.longestStallMs);
    reportFigure("home_scroll_gap_ms", homeScroll.longestGapMs);
    reportFigure("home_scroll_px", homeScroll.distancePx);
    reportFigure("home_scroll_fps", homeScroll.framesPerSecond);
    reportFigure("shelf_scroll_gap_ms", shelfScroll.longestGapMs);
    reportFigure("shelf_scroll_px", shelfScroll.distancePx);
    reportFigure("shelf_scroll_fps", shelfScroll.framesPerSecond);
    reportFigure("movies_open_ms", moviesOpening.done ? msBetween(moviesAskedNs, moviesShownNs) : -1);
    reportFigure("movies_open_gap_ms", moviesOpening.longestStallMs);
    reportFigure("movies_scroll_gap_ms", moviesScroll.longestGapMs);
    reportFigure("movies_scroll_px", moviesScroll.distancePx);
    reportFigure("movies_scroll_fps", moviesScroll.framesPerSecond);
    reportFigure("peak_mib", statusKiB("VmHWM:") / 1024.0);
    reportFigure("render_threaded", renderThreaded ? 1 : 0);
    reportFigure("software_renderer",
                 window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software ? 1 : 0);
    return 0;
}

// A child's own home, data, cache and configuration folders below `folder`,
// so that a warm run finds what the cold run on the same folder left.
QProcessEnvironment childEnvironment(const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::pair<const char *, const char *> places[] = {
        {"HOME", "home"},          {"XDG_DATA_HOME", "data"},      {"XDG_CACHE_HOME", "cache"},
        {"XDG_CONFIG_HOME", "config"}, {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto &[variable, name] : places) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QString::fromLatin1(variable), path);
    }
    // The movie's sound goes nowhere, as in the tests that play.
    environment.insert(QStringLiteral("ALSA_CONFIG_PATH"), QStringLiteral(ZENVARO_NULL_ALSA_CONFIG));
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/pulse"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/dbus"));
    return environment;
}

int catalogueCalls(const ServiceProcess &service)
{
    int calls = 0;
    for (const QString &action : demoCatalogueActions())
        calls += service.providerCalls(action);
    return calls;
}

QString shown(const std::vector<double> &values, int decimals = 1)
{
    const double value = median(values);
    return value < 0 ? QStringLiteral("-") : QString::number(value, 'f', decimals);
}

void printRow(const char *label, const QString &cold, const QString &warm)
{
    std::printf("  %-64s %10s %10s\n", label, qPrintable(cold), qPrintable(warm));
}

// The demo's stream clips, made once into a folder of the build and kept.
bool makeClips(const QString &folder)
{
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedChannels);
    maker.start(QStringLiteral(ZENVARO_DEMO_CLIPS_SCRIPT), {folder});
    return maker.waitForFinished(300000) && maker.exitStatus() == QProcess::NormalExit && maker.exitCode() == 0;
}

// Cold and warm runs over one catalogue, its table printed; false when a run failed.
bool measure(const char *name, const DemoCatalogueSize &size, int runs, QTemporaryDir &work)
{
    const QString dataSet = work.filePath(QStringLiteral("demo-%1").arg(QLatin1String(name)));
    QString error;
    if (!writeDemoCatalogue(dataSet, makeDemoCatalogue(size), &error)) {
        std::fprintf(stderr, "bench_e2e: the demo data set could not be written: %s\n", qPrintable(error));
        return false;
    }
    // The account is not offered the welcome offer: sign-in leads to the home page.
    ServiceProcess service;
    if (!service.start(dataSet, {QStringLiteral("--no-welcome-offer"), QStringLiteral("--media"),
                                 QStringLiteral(ZENVARO_BENCH_CLIPS_DIR)})) {
        std::fprintf(stderr, "bench_e2e: the fake service did not start\n");
        return false;
    }

    Figures cold, warm;
    std::vector<double> coldCalls, warmCalls;
    for (int run = 0; run < runs; ++run) {
        const QProcessEnvironment environment =
            childEnvironment(work.filePath(QStringLiteral("run-%1-%2").arg(QLatin1String(name)).arg(run)));
        for (auto [figures, calls] : {std::pair{&cold, &coldCalls}, std::pair{&warm, &warmCalls}}) {
            const int before = catalogueCalls(service);
            const bool play = run == 0 && figures == &warm;
            if (!runChild({QStringLiteral("run"), service.base().toString(),
                           play ? QStringLiteral("play") : QStringLiteral("browse")},
                          *figures, {}, environment)) {
                std::fprintf(stderr, "bench_e2e: a run failed\n");
                return false;
            }
            calls->push_back(catalogueCalls(service) - before);
        }
    }

    std::printf("bench_e2e, %s catalogue: %d movies in %d whitelisted categories, %d series, %d live rows; %d cold "
                "and warm runs, each a new process signed in by pairing; medians\n",
                name, size.movies, size.movieCategories, size.series, size.liveRows, runs);
    std::printf("  render loop %s, %s renderer\n", median(cold[QStringLiteral("render_threaded")]) > 0 ? "threaded" : "basic",
                median(cold[QStringLiteral("software_renderer")]) > 0 ? "software" : "OpenGL");
    printRow("", QStringLiteral("cold"), QStringLiteral("warm"));
    const struct
    {
        const char *label;
        const char *name;
        int decimals;
    } rows[] = {
        {"end of sign-in to the home page shown, ms", "home_ms", 1},
        {"  of which the account's bootstrap, ms", "bootstrap_ms", 1},
        {"end of sign-in to the home page with every kind shown, ms", "complete_ms", 1},
        {"longest GUI gap until then, ms", "loading_gap_ms", 1},
        {"  gaps over 16 ms meanwhile", "loading_over16", 0},
        {"  longest look of this program for the shelves in a frame, ms", "shelf_check_ms", 2},
        {"longest GUI gap in the 2 s after, until idle, ms", "after_home_gap_ms", 1},
        {"longest GUI gap scrolling the home page, ms", "home_scroll_gap_ms", 1},
        {"  distance scrolled each way, px", "home_scroll_px", 0},
        {"  frames a second meanwhile", "home_scroll_fps", 0},
        {"longest GUI gap scrolling its first shelf sideways, ms", "shelf_scroll_gap_ms", 1},
        {"  distance scrolled each way, px", "shelf_scroll_px", 0},
        {"  frames a second meanwhile", "shelf_scroll_fps", 0},
        {"movies page built, its cards in place, ms", "movies_open_ms", 1},
        {"  longest GUI gap meanwhile, ms", "movies_open_gap_ms", 1},
        {"longest GUI gap scrolling the movies page, ms", "movies_scroll_gap_ms", 1},
        {"  distance scrolled each way, px", "movies_scroll_px", 0},
        {"  frames a second meanwhile", "movies_scroll_fps", 0},
        {"longest GUI gap turning and scrolling its first pages, ms", "pages_gap_ms", 1},
        {"longest GUI gap while the movie plays, ms", "playing_gap_ms", 1},
        {"  gaps over 16 ms meanwhile", "playing_over16", 0},
        {"longest GUI gap after the player closed, ms", "after_player_gap_ms", 1},
    };
    for (const auto &row : rows) {
        const QString name = QString::fromLatin1(row.name);
        printRow(row.label, shown(cold[name], row.decimals), shown(warm[name], row.decimals));
    }
    printRow("catalogue calls to the provider", shown(coldCalls, 0), shown(warmCalls, 0));
    const struct
    {
        const char *label;
        const char *stage;
    } stages[] = {
        {"the sign-in screen", "sign_in"},
        {"the home page shown", "home"},
        {"the movies page", "movies"},
        {"three pages scrolled to the bottom and back", "pages"},
        {"a movie played 40 s", "playing"},
        {"25 s after the player closed", "after_player"},
    };
    std::printf("  resident memory (VmRSS) / peak so far (VmHWM), MiB, at\n");
    for (const auto &stage : stages) {
        const auto both = [&](Figures &figures) {
            const QString rss = shown(figures[QStringLiteral("%1_rss_mib").arg(QLatin1String(stage.stage))], 0);
            const QString peak = shown(figures[QStringLiteral("%1_peak_mib").arg(QLatin1String(stage.stage))], 0);
            return rss == QLatin1String("-") ? rss : rss + QLatin1String(" / ") + peak;
        };
        printRow(qPrintable(QStringLiteral("  ") + QLatin1String(stage.label)), both(cold), both(warm));
    }
    printRow("peak resident memory of the run (VmHWM), MiB", shown(cold[QStringLiteral("peak_mib")], 0),
             shown(warm[QStringLiteral("peak_mib")], 0));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 4 && qstrcmp(argv[1], "--child") == 0 && qstrcmp(argv[2], "run") == 0)
        return childRun(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = std::max(1, argc > 1 ? atoi(argv[1]) : 1);
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_e2e: needs an X screen (tests/qml/with-own-display %s)\n", argv[0]);
        return 1;
    }
    if (!makeClips(QStringLiteral(ZENVARO_BENCH_CLIPS_DIR))) {
        std::fprintf(stderr, "bench_e2e: the stream clips could not be made\n");
        return 1;
    }
    QTemporaryDir work;
    if ((only.isEmpty() || only == "large") && !measure("large", DemoCatalogueSize::large(), runs, work))
        return 1;
    if ((only.isEmpty() || only == "small") && !measure("small", DemoCatalogueSize::standard(), runs, work))
        return 1;
    return 0;
}
