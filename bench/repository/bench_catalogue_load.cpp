// The repository's catalogue over the large demo data set (50,000 movies in
// 300 whitelisted categories, 15,000 series, 20,000 live rows in variants,
// 1,000 live exclusions), served by the fake service program in a process of
// its own so that serving costs this process nothing:
//   - the longest GUI-thread stall, seen by a 1 ms timer, during a first full
//     load (with the cache write, and with the metadata folder unwritable so
//     that nothing is written) and during a cold start from the cache;
//   - the time until all three kinds are installed and the home page built,
//     and the provider calls made;
//   - the cache files' sizes, the folder total, and whether pruning removed
//     a catalogue file;
//   - page rebuilds of home and movies with and without a query or category,
//     and quick searches of 1 and 3 characters;
//   - the heap held with every kind loaded, and the process's peak.
// Baselines from the same run: the bare parse of the movie list and a bare
// atomic write of the movie cache file. Figures to read; nothing fails on time.
//
//   bench_catalogue_load [runs]

#include "repository/desktoprepository_p.h"
#include "store/localfiles.h"
#include "store/metadatacache.h"
#include "support/repositoryprobe.h"
#include "tools/demo/democatalogue.h"
#include "bench/benchsupport.h"
#include "bench/support/benchsession.h"
#include "bench/support/serviceprocess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QStringList kinds{QStringLiteral("movie"), QStringLiteral("series"), QStringLiteral("live")};

QTextStream out(stdout);


void drainPool()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}


// Resets the process's peak resident size (VmHWM) to what it holds now.
void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct LoadFigures
{
    qint64 peakResidentKiB = 0;
    std::vector<double> elapsed;
    std::vector<double> stalls;
    std::vector<double> over16;
    std::vector<double> calls;
    bool complete = true;
};

void printLoad(const char *name, const LoadFigures &figures)
{
    out << qSetRealNumberPrecision(1) << Qt::fixed;
    out << name << ": " << median(figures.elapsed) << " ms until home is built (median of "
        << figures.elapsed.size() << "), longest GUI stall " << median(figures.stalls) << " ms (worst "
        << *std::max_element(figures.stalls.begin(), figures.stalls.end()) << " ms; aim 16 ms), stalls over 16 ms: "
        << median(figures.over16) << ", provider calls " << median(figures.calls) << ", peak resident "
        << figures.peakResidentKiB / 1024 << " MiB" << (figures.complete ? "" : "  [did not complete]") << "\n";
}

LoadFigures measureLoads(ServiceProcess &service, const BenchSession &session, int runs,
                         const std::function<QString(int)> &dataDirFor, StallProbe &probe)
{
    LoadFigures figures;
    malloc_trim(0);
    resetPeakResident();
    for (int run = 0; run < runs; ++run) {
        auto repository = signedInRepository(service.base(), dataDirFor(run), session);
        if (!repository) {
            figures.complete = false;
            continue;
        }
        drainPool();
        const int callsBefore = service.providerCalls();
        const StallProbe::Reading reading = probe.run([&] { repository->navigate(QStringLiteral("home")); },
                                                      [&] { return homeComplete(*repository); });
        figures.complete = figures.complete && reading.done;
        figures.elapsed.push_back(reading.elapsedMs);
        figures.stalls.push_back(reading.longestStallMs);
        figures.over16.push_back(reading.stallsOver16);
        figures.calls.push_back(service.providerCalls() - callsBefore);
    }
    figures.peakResidentKiB = statusKiB("VmHWM:");
    return figures;
}

std::vector<double> timeRebuilds(DesktopRepository &repository, StallProbe &probe, int runs,
                                 const std::function<void()> &trigger)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        drainPool();
        int revision = -1;
        const StallProbe::Reading reading = probe.run(
            [&] {
                trigger();
                revision = repository.browseRevision();
            },
            [&] { return repository.browseRevision() > revision; });
        times.push_back(reading.elapsedMs);
    }
    return times;
}

std::vector<double> timeSearches(DesktopRepository &repository, StallProbe &probe, int runs, const QString &query,
                                 int *total)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        drainPool();
        bool resolved = false;
        const QMetaObject::Connection connection = QObject::connect(
            &repository, &DesktopRepository::searchResolved, [&](const QString &, int count) {
                resolved = true;
                *total = count;
            });
        const StallProbe::Reading reading =
            probe.run([&] { repository.quickSearch(query); }, [&] { return resolved; });
        QObject::disconnect(connection);
        times.push_back(reading.elapsedMs);
    }
    return times;
}


} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 3);
    QThreadPool::globalInstance()->setExpiryTimeout(-1);

    QTemporaryDir work;
    const QString dataSet = work.filePath(QStringLiteral("demo"));
    {
        QProcess generator;
        generator.start(QStringLiteral(ZENVARO_DEMO_DATA_PROGRAM), {QStringLiteral("--size"), QStringLiteral("large"), dataSet});
        if (!generator.waitForFinished(120000) || generator.exitCode() != 0) {
            std::fprintf(stderr, "bench_catalogue_load: the demo data set could not be made\n");
            return 1;
        }
    }
    ServiceProcess service;
    if (!service.start(dataSet)) {
        std::fprintf(stderr, "bench_catalogue_load: the fake service did not start\n");
        return 1;
    }
    const BenchSession session = benchSession(service.base());

    // Baselines.
    const QByteArray movieBytes = [&] {
        QFile file(dataSet + QStringLiteral("/provider/get_vod_streams.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    std::vector<double> parses;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QJsonDocument parsed = QJsonDocument::fromJson(movieBytes);
        parses.push_back(timer.nsecsElapsed() / 1e6);
    }

    out << "data set: " << DemoCatalogueSize::large().movies << " movies in " << DemoCatalogueSize::large().movieCategories
        << " categories, " << DemoCatalogueSize::large().series << " series, " << DemoCatalogueSize::large().liveRows
        << " live rows, " << benchExcludedChannels << " live exclusions; movie list " << movieBytes.size() / 1024 << " KiB\n";
    out << qSetRealNumberPrecision(1) << Qt::fixed;
    out << "baseline: bare QJsonDocument::fromJson of the movie list " << median(parses) << " ms\n";

    StallProbe probe;
    const size_t heapBefore = heapInUse();

    // First full loads, writing the cache.
    const LoadFigures withWrite = measureLoads(service, session, runs, [&](int run) {
        return work.filePath(QStringLiteral("written-%1").arg(run));
    }, probe);
    printLoad("first full load, cache written", withWrite);

    // First full loads with the metadata folder a regular file: every write fails at once.
    const LoadFigures withoutWrite = measureLoads(service, session, runs, [&](int run) {
        const QString dir = work.filePath(QStringLiteral("unwritable-%1").arg(run));
        QDir().mkpath(dir);
        QFile blocker(dir + QStringLiteral("/metadata"));
        if (blocker.open(QIODevice::WriteOnly))
            blocker.write("not a folder");
        return dir;
    }, probe);
    printLoad("first full load, no cache write", withoutWrite);

    // The cache the first run wrote.
    const QString cacheDir = work.filePath(QStringLiteral("written-0"));
    const QString scope = session.record.accountID + QLatin1Char(':') + session.providerSession.value(QStringLiteral("sourceVersion")).toString();
    qint64 folderTotal = 0;
    const QFileInfoList files = QDir(cacheDir + QStringLiteral("/metadata")).entryInfoList(QDir::Files);
    for (const QFileInfo &file : files)
        folderTotal += file.size();
    bool catalogueMissing = false;
    out << "cache files:";
    for (const QString &kind : kinds) {
        const QFileInfo file(cachePath(cacheDir, scope, QStringLiteral("catalog-v2-") + kind));
        catalogueMissing = catalogueMissing || !file.exists();
        out << " " << kind << " " << (file.exists() ? QString::number(file.size() / 1024) + QStringLiteral(" KiB")
                                                    : QStringLiteral("missing"));
    }
    out << "; folder " << folderTotal / 1024 << " KiB of " << 33554432 / 1024 << " KiB in " << files.size()
        << " files; " << (catalogueMissing ? "a catalogue file is missing (pruned or not written)" : "no catalogue file pruned")
        << "\n";

    // Bare atomic write of the movie cache file, the GUI thread's share of a load.
    {
        const QByteArray cacheBytes = readBoundedFile(cachePath(cacheDir, scope, QStringLiteral("catalog-v2-movie")), 20971520);
        std::vector<double> writes;
        for (int i = 0; i < 3 && !cacheBytes.isEmpty(); ++i) {
            QElapsedTimer timer;
            timer.start();
            writeFileAtomically(work.filePath(QStringLiteral("bare/movie.json")), cacheBytes);
            writes.push_back(timer.nsecsElapsed() / 1e6);
        }
        out << "baseline: bare atomic write of the " << cacheBytes.size() / 1024 << " KiB movie cache file "
            << median(writes) << " ms\n";
    }

    // Cold starts from the cache: a new run of the application each time.
    const LoadFigures cold = measureLoads(service, session, runs, [&](int) { return cacheDir; }, probe);
    printLoad("cold start from cache", cold);

    // The cache-reading task of each kind alone, on this thread.
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const qint64 ends = now + 3600000;
        const QSet<QString> excluded = benchExcludedLiveIds();
        out << "cache read task alone:";
        for (const QString &kind : kinds) {
            QElapsedTimer timer;
            timer.start();
            const CatalogCacheResult result = readCatalogCache(cacheDir, scope, kind, ends, now, excluded);
            out << " " << kind << " " << timer.nsecsElapsed() / 1e6 << " ms" << (result.hit ? "" : " (miss)");
        }
        out << "\n";
    }

    // Pages and searches on a repository with every kind loaded.
    auto repository = signedInRepository(service.base(), cacheDir, session);
    auto &d = RepositoryTestProbe::of(*repository);
    probe.run([&] { repository->navigate(QStringLiteral("home")); }, [&] { return homeComplete(*repository); });
    drainPool();
    const size_t heapLoaded = heapInUse();
    out << "rows in memory: movie " << d.catalogRows.value(QStringLiteral("movie")).size() << ", series "
        << d.catalogRows.value(QStringLiteral("series")).size() << ", live " << d.catalogRows.value(QStringLiteral("live")).size()
        << " (after the line-up)\n";

    const auto fireQuery = [&](const QString &text) {
        repository->setQuery(text);
        d.rebuildTimer.stop();
        d.rebuildBrowsePage();
    };
    const int rebuildRuns = std::max(5, runs * 3);
    struct Case
    {
        const char *name;
        QString route;
        std::function<void()> trigger;
    };
    const QString firstMovieCategory = [&] {
        repository->navigate(QStringLiteral("movies"));
        probe.run([] {}, [&] { return repository->rowCount() > 0; });
        return repository->categories().value(0).toMap().value(QStringLiteral("id")).toString();
    }();
    const std::vector<Case> cases{
        {"home", QStringLiteral("home"), [&] { d.rebuild(); }},
        {"home, query \"kara\"", QStringLiteral("home"), [&] { fireQuery(QStringLiteral("kara")); }},
        {"home, category \"@kind/movie\"", QStringLiteral("home"), [&] { repository->setCategory(QStringLiteral("@kind/movie")); }},
        {"movies", QStringLiteral("movies"), [&] { d.rebuild(); }},
        {"movies, query \"kara\"", QStringLiteral("movies"), [&] { fireQuery(QStringLiteral("kara")); }},
        {"movies, first category", QStringLiteral("movies"), [&] { repository->setCategory(firstMovieCategory); }},
    };
    for (const Case &entry : cases) {
        repository->navigate(entry.route);
        drainPool();
        const std::vector<double> times = timeRebuilds(*repository, probe, rebuildRuns, [&] {
            repository->setQuery(QString());
            d.rebuildTimer.stop();
            entry.trigger();
        });
        out << "page rebuild, " << entry.name << ": " << median(times) << " ms (median of " << times.size()
            << "), " << repository->matchCount() << " rows matched\n";
    }
    for (const QString &route : {QStringLiteral("home"), QStringLiteral("movies")}) {
        repository->navigate(route);
        drainPool();
        for (const QString &query : {QStringLiteral("k"), QStringLiteral("kar")}) {
            int total = 0;
            const std::vector<double> times = timeSearches(*repository, probe, rebuildRuns, query, &total);
            out << "quick search on " << route << ", \"" << query << "\": " << median(times) << " ms (median of "
                << times.size() << "), " << total << " results\n";
        }
    }

    const qint64 residentKiB = statusKiB("VmRSS:");
    malloc_trim(0);
    out << qSetRealNumberPrecision(0) << "memory: heap held with every kind loaded "
        << (heapLoaded > heapBefore ? (heapLoaded - heapBefore) / 1024 / 1024 : 0) << " MiB; process peak (VmHWM) "
        << statusKiB("VmHWM:") / 1024 << " MiB since the cold starts; resident now " << residentKiB / 1024
        << " MiB, " << statusKiB("VmRSS:") / 1024 << " MiB once the allocator returned its free memory\n";
    return 0;
}
