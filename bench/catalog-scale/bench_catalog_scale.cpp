// The whole provider catalogue at scale, two shapes side by side: the
// benchmark's own catalogue (about 33 MB of provider JSON: 50,000 movies,
// 15,000 series with plots, 20,000 live rows) and the demo data set's large
// size (another generator, lighter rows). For each, on 1 core, 8 cores and
// every core of the machine (child processes pinned with taskset):
//   - the bare QJsonDocument parse of the six lists (the denominator);
//   - rows, line-up and id index of the three kinds one after the other on
//     the calling thread, and the cache envelopes apart;
//   - the three kinds normalised at once on the global pool as a load does,
//     and the process's peak resident memory through it;
// and, for the main shape on 8 cores, a load through ensureCatalog against
// the fake service program on loopback (pinned to other cores when there are
// some): the time from the last byte of the last reply to all three kinds
// installed, the longest GUI-thread stall (1 ms timer) with the metadata
// folder unwritable, the same with the cache written, the bare writes of the
// three cache files, and the peak resident memory; then the app shape: a
// signed-in repository showing home as the application does, first from the
// provider (writing the cache), then in a new process from that cache, each
// with its peak resident memory and the larger of the two; and the cache
// read of the three kinds at once, the rows built through
// QJsonValue::toVariant of the whole list (the earlier way) beside the rows
// built from the JSON one by one, each with its peak and the heap its rows
// hold.
// Every figure is the median of several child runs, printed beside the one
// measured by this program at the commit where this work started, and the
// aim. Figures to read; nothing fails on time.
//
//   bench_catalog_scale [runs] [load]   (default 3; "load": only the main
//                                        shape's loads and app shape)

#include "catalog/rows.h"
#include "repository/cataloguetasks.h"
#include "repository/desktoprepository_p.h"
#include "repository/jsonbounds.h"
#include "scalecatalogue.h"
#include "store/localfiles.h"
#include "store/metadatacache.h"
#include "support/cachedrowsthroughvariant.h"
#include "support/repositoryprobe.h"
#include "tools/demo/democatalogue.h"
#include "bench/benchsupport.h"
#include "bench/support/benchsession.h"
#include "bench/support/childruns.h"
#include "bench/support/serviceprocess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

const QStringList kinds{QStringLiteral("movie"), QStringLiteral("series"), QStringLiteral("live")};
// Repetitions inside a normalising child; ZENVARO_BENCH_REPETITIONS=1 makes
// one pass, for a run under callgrind.
const int innerRepetitions = std::max(1, qEnvironmentVariableIntValue("ZENVARO_BENCH_REPETITIONS") > 0
                                             ? qEnvironmentVariableIntValue("ZENVARO_BENCH_REPETITIONS")
                                             : 5);

QTextStream out(stdout);


int affinityCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return QThread::idealThreadCount();
    return CPU_COUNT(&set);
}



double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

struct ProviderBytes
{
    QByteArray lists[6]; // categories and streams of movie, series, live
};

ProviderBytes readProviderBytes(const QString &dataDir)
{
    ProviderBytes bytes;
    for (int i = 0; i < 3; ++i) {
        for (int part = 0; part < 2; ++part) {
            const QString action = part == 0 ? catalogCategoriesAction(kinds.at(i)) : catalogStreamsAction(kinds.at(i));
            QFile file(dataDir + QStringLiteral("/provider/") + action + QStringLiteral(".json"));
            if (file.open(QIODevice::ReadOnly))
                bytes.lists[i * 2 + part] = file.readAll();
        }
    }
    return bytes;
}

struct ParsedLists
{
    QJsonArray lists[6];
};

ParsedLists parseAll(const ProviderBytes &bytes)
{
    ParsedLists parsed;
    for (int i = 0; i < 6; ++i)
        parsed.lists[i] = QJsonDocument::fromJson(bytes.lists[i]).array();
    return parsed;
}

// Child: the bare parse, then rows, line-up and index of each kind on this
// thread, then the cache envelopes; in turns, so that a busy machine slows
// them alike.
int childNormalise(const QString &dataDir)
{
    const ProviderBytes bytes = readProviderBytes(dataDir);
    const QSet<QString> excluded = benchExcludedLiveIds();
    const QString scope = QStringLiteral("bench:1");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::vector<double> parses, boundedParses, rows, rowsAlone, envelopes;
    qsizetype installed = 0;
    for (int run = 0; run < innerRepetitions; ++run) {
        QElapsedTimer timer;
        timer.start();
        ParsedLists parsed = parseAll(bytes);
        parses.push_back(msSince(timer));
        {
            // The request core's parse: the structural scan, then the library.
            ProviderBytes copies = bytes;
            timer.start();
            for (QByteArray &list : copies.lists) {
                list.detach();
                parseBoundedJson(list);
            }
            boundedParses.push_back(msSince(timer));
        }

        std::vector<QList<CatalogItem>> built;
        std::vector<CatalogRows> lined;
        timer.start();
        double alone = 0;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer part;
            part.start();
            built.push_back(buildCatalogRows(kinds.at(i), parsed.lists[i * 2 + 1], parsed.lists[i * 2], scope));
            alone += msSince(part);
            lined.push_back(installableRows(kinds.at(i), built.back(), excluded));
        }
        rows.push_back(msSince(timer));
        rowsAlone.push_back(alone);
        installed = 0;
        for (const CatalogRows &kind : lined)
            installed += kind.rows.size();

        timer.start();
        qsizetype envelopeBytes = 0;
        for (int i = 0; i < 3; ++i)
            envelopeBytes += catalogCacheEnvelope(scope, built[size_t(i)], now + 3600000, now).size();
        envelopes.push_back(msSince(timer));
        if (envelopeBytes == 0)
            std::fprintf(stderr, "bench_catalog_scale: empty cache envelopes\n");
    }
    reportFigure("parse_ms", median(parses));
    reportFigure("bounded_parse_ms", median(boundedParses));
    reportFigure("rows_ms", median(rows));
    reportFigure("rows_alone_ms", median(rowsAlone));
    reportFigure("envelope_ms", median(envelopes));
    reportFigure("installed_rows", double(installed));
    return 0;
}

// Child: the six lists parsed (their bytes then freed), and the three kinds
// normalised at once on the global pool, as three provider loads do.
int childTogether(const QString &dataDir)
{
    const QSet<QString> excluded = benchExcludedLiveIds();
    const QString scope = QStringLiteral("bench:1");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    ParsedLists parsed;
    const size_t heapBefore = heapInUse();
    {
        const ProviderBytes bytes = readProviderBytes(dataDir);
        parsed = parseAll(bytes);
    }
    reportFigure("trees_mib", double(heapInUse() - heapBefore) / 1048576.0);
    QElapsedTimer timer;
    timer.start();
    QList<QFuture<CatalogLoadResult>> tasks;
    for (int i = 0; i < 3; ++i) {
        tasks.append(QtConcurrent::run([kind = kinds.at(i), categories = std::exchange(parsed.lists[i * 2], {}),
                                        streams = std::exchange(parsed.lists[i * 2 + 1], {}), &scope, &excluded,
                                        now]() mutable {
            return normalizeCatalog(kind, std::move(categories), std::move(streams), scope, excluded, now + 3600000,
                                    now);
        }));
    }
    std::vector<CatalogLoadResult> results;
    for (QFuture<CatalogLoadResult> &task : tasks)
        results.push_back(task.result());
    reportFigure("together_ms", msSince(timer));
    reportFigure("together_peak_mib", statusKiB("VmHWM:") / 1024.0);
    results.erase(results.begin() + 1, results.end()); // the movie rows alone stay
    malloc_trim(0);
    reportFigure("movie_rows_heap_mib", double(heapInUse() - heapBefore) / 1048576.0);
    return 0;
}

// Child: a signed-in repository loads the three kinds from the provider at
// `base`; with `writable` false its metadata folder is a regular file, so
// that every cache write fails at once.
int childLoad(const QUrl &base, bool writable)
{
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    QTemporaryDir work;
    const QString dataDir = work.filePath(QStringLiteral("data"));
    QDir().mkpath(dataDir);
    if (!writable) {
        QFile blocker(dataDir + QStringLiteral("/metadata"));
        if (blocker.open(QIODevice::WriteOnly))
            blocker.write("not a folder");
    }

    const auto repository = signedInRepository(base, dataDir, benchSession(base));
    if (!repository) {
        std::fprintf(stderr, "bench_catalog_scale: the provider session was refused\n");
        return 1;
    }
    auto &d = RepositoryTestProbe::of(*repository);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    const qint64 residentBefore = statusKiB("VmRSS:");

    QElapsedTimer clock;
    clock.start();
    double lastByteMs = -1;
    int replies = 0;
    QObject::connect(&d.network, &QNetworkAccessManager::finished, [&](QNetworkReply *) {
        lastByteMs = msSince(clock);
        ++replies;
    });
    int installed = 0;
    bool allOk = true;
    double installedMs = -1;
    std::map<QString, double> installedAt;
    StallProbe probe;
    const StallProbe::Reading reading = probe.run(
        [&] {
            for (const QString &kind : kinds) {
                d.ensureCatalog(kind, false, [&, kind](bool ok) {
                    installedAt[kind] = msSince(clock);
                    allOk = allOk && ok;
                    if (++installed == 3)
                        installedMs = msSince(clock);
                });
            }
        },
        [&] { return installed == 3; });
    const bool done = reading.done;
    if (!done || !allOk || replies < 6) {
        std::fprintf(stderr, "bench_catalog_scale: the load did not complete (%d kinds, %d replies)\n", installed,
                     replies);
        return 1;
    }
    reportFigure("load_last_byte_ms", lastByteMs);
    reportFigure("load_after_last_byte_ms", installedMs - lastByteMs);
    for (const auto &[kind, at] : installedAt)
        reportFigure(qPrintable(QStringLiteral("load_%1_after_last_byte_ms").arg(kind)), at - lastByteMs);
    reportFigure("load_stall_ms", reading.longestStallMs);
    reportFigure("load_peak_mib", statusKiB("VmHWM:") / 1024.0);
    reportFigure("load_resident_before_mib", residentBefore / 1024.0);
    if (writable) {
        // The three cache files written again, bare: what the GUI thread
        // spends on them.
        const QString scope = d.scope;
        double writeMs = 0;
        for (const QString &kind : kinds) {
            const QString path = cachePath(dataDir, scope, catalogCacheName(kind));
            const QByteArray bytes = readBoundedFile(path, 20971520);
            QElapsedTimer timer;
            timer.start();
            writeCacheRaw(dataDir, scope, catalogCacheName(kind), bytes);
            writeMs += msSince(timer);
        }
        reportFigure("cache_write_ms", writeMs);
    }
    return 0;
}

// Child: a signed-in repository on `dataDir` shows home, as the application
// does after sign-in: from the provider when the folder holds no cache,
// otherwise from it.
int childApp(const QUrl &base, const QString &dataDir)
{
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    const auto repository = signedInRepository(base, dataDir, benchSession(base));
    if (!repository) {
        std::fprintf(stderr, "bench_catalog_scale: the provider session was refused\n");
        return 1;
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    StallProbe probe;
    const StallProbe::Reading reading = probe.run([&] { repository->navigate(QStringLiteral("home")); },
                                                  [&] { return homeComplete(*repository); });
    if (!reading.done) {
        std::fprintf(stderr, "bench_catalog_scale: home was not complete\n");
        return 1;
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    reportFigure("app_home_ms", reading.elapsedMs);
    reportFigure("app_stall_ms", reading.longestStallMs);
    reportFigure("app_peak_mib", statusKiB("VmHWM:") / 1024.0);
    reportFigure("app_resident_mib", statusKiB("VmRSS:") / 1024.0);
    return 0;
}

// The cache reader's earlier way: the file's bytes, the JSON tree and the
// variant tree of the whole list held together, then the rows taken out of
// the variant list.
CatalogCacheResult readCacheThroughVariant(const QString &directory, const QString &scope, const QString &kind,
                                           const QSet<QString> &excluded)
{
    const QByteArray bytes = readBoundedFile(cachePath(directory, scope, catalogCacheName(kind)), 20971520);
    const QJsonObject envelope = QJsonDocument::fromJson(bytes).object();
    const qint64 saved = envelope.value(QLatin1String("savedAt")).toInteger();
    std::optional<QList<CatalogItem>> rows =
        catalogRowsThroughVariant(envelope.value(QLatin1String("value")).toVariant(), scope, kind);
    CatalogCacheResult result;
    if (!rows)
        return result;
    result.hit = true;
    result.saved = saved;
    result.installed = installableRows(kind, *rows, excluded);
    if (kind == QLatin1String("live"))
        result.beforeLineup = std::move(*rows);
    return result;
}

// Child: the three kinds read from the cache in `dataDir` at once on the
// global pool, as a start from the cache does; `way` "variant" for the
// earlier reader, "json" for readCatalogCache, "built" for the rows
// normalised from the provider lists in `providerDir` instead (their heap
// only: the lists' trees are in that peak).
int childCacheRead(const QString &dataDir, const QString &scope, const QString &way, const QString &providerDir)
{
    const QSet<QString> excluded = benchExcludedLiveIds();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool throughVariant = way == QLatin1String("variant");
    const bool built = way == QLatin1String("built");
    malloc_trim(0);
    const size_t heapBefore = heapInUse();
    const qint64 residentBefore = statusKiB("VmRSS:");
    ParsedLists parsed;
    if (built)
        parsed = parseAll(readProviderBytes(providerDir));
    QElapsedTimer timer;
    timer.start();
    QList<QFuture<CatalogCacheResult>> tasks;
    for (int i = 0; i < 3; ++i) {
        tasks.append(QtConcurrent::run([&, kind = kinds.at(i), categories = std::exchange(parsed.lists[i * 2], {}),
                                        streams = std::exchange(parsed.lists[i * 2 + 1], {})]() mutable {
            if (built) {
                CatalogLoadResult load = normalizeCatalog(kind, std::move(categories), std::move(streams), scope,
                                                          excluded, now + 3600000, now);
                CatalogCacheResult result;
                result.hit = load.ok;
                result.installed = std::move(load.installed);
                result.beforeLineup = std::move(load.beforeLineup);
                return result;
            }
            return throughVariant ? readCacheThroughVariant(dataDir, scope, kind, excluded)
                                  : readCatalogCache(dataDir, scope, kind, now + 3600000, now, excluded);
        }));
    }
    std::vector<CatalogCacheResult> results;
    qsizetype rows = 0;
    for (QFuture<CatalogCacheResult> &task : tasks) {
        results.push_back(task.result());
        if (!results.back().hit) {
            std::fprintf(stderr, "bench_catalog_scale: a cache entry was a miss\n");
            return 1;
        }
        rows += results.back().installed.rows.size();
    }
    reportFigure("cacheread_ms", msSince(timer));
    reportFigure("cacheread_peak_mib", (statusKiB("VmHWM:") - residentBefore) / 1024.0);
    reportFigure("cacheread_rows", double(rows));
    // What stays: the rows as installed (and, for live, the rows before the
    // line-up that a change of exclusions lines up again).
    malloc_trim(0);
    reportFigure("cacheread_heap_mib", double(heapInUse() - heapBefore) / 1048576.0);
    return 0;
}

// ---- parent ----

struct Config
{
    QString name;
    QString cpus; // taskset list; empty: no pinning
};

// The figures this program measured at the commit where this work started
// (a76ea9a), on this machine under the load of the other engineers' builds.
// Keyed by "shape/config/figure".
const std::map<QString, double> &startingFigures()
{
    static const std::map<QString, double> figures{
        {QStringLiteral("main/0/parse"), 178},
        {QStringLiteral("main/0/rows"), 602},
        {QStringLiteral("main/0/ratio"), 3.4},
        {QStringLiteral("main/0/envelope"), 882},
        {QStringLiteral("main/0/together"), 1820},
        {QStringLiteral("main/0/peak"), 434},
        {QStringLiteral("main/0-7/parse"), 209},
        {QStringLiteral("main/0-7/rows"), 600},
        {QStringLiteral("main/0-7/ratio"), 2.9},
        {QStringLiteral("main/0-7/envelope"), 922},
        {QStringLiteral("main/0-7/together"), 1212},
        {QStringLiteral("main/0-7/peak"), 590},
        {QStringLiteral("main/0-14/parse"), 198},
        {QStringLiteral("main/0-14/rows"), 710},
        {QStringLiteral("main/0-14/ratio"), 3.6},
        {QStringLiteral("main/0-14/envelope"), 956},
        {QStringLiteral("main/0-14/together"), 1521},
        {QStringLiteral("main/0-14/peak"), 590},
        {QStringLiteral("main/load/last_byte"), 67.6},
        {QStringLiteral("main/load/after"), 1556},
        {QStringLiteral("main/load/after_written"), 1443},
        {QStringLiteral("main/load/stall"), 19.2},
        {QStringLiteral("main/load/stall_written"), 75.9},
        {QStringLiteral("main/load/cache_write"), 79.4},
        {QStringLiteral("main/load/peak"), 626},
        {QStringLiteral("main/load/peak_bare"), 613},
        {QStringLiteral("main/load/resident_before"), 19.7},
        {QStringLiteral("second/0/parse"), 103},
        {QStringLiteral("second/0/rows"), 580},
        {QStringLiteral("second/0/ratio"), 5.6},
        {QStringLiteral("second/0/envelope"), 889},
        {QStringLiteral("second/0/together"), 1683},
        {QStringLiteral("second/0/peak"), 365},
        {QStringLiteral("second/0-7/parse"), 122},
        {QStringLiteral("second/0-7/rows"), 571},
        {QStringLiteral("second/0-7/ratio"), 4.7},
        {QStringLiteral("second/0-7/envelope"), 986},
        {QStringLiteral("second/0-7/together"), 1026},
        {QStringLiteral("second/0-7/peak"), 507},
        {QStringLiteral("second/0-14/parse"), 85.3},
        {QStringLiteral("second/0-14/rows"), 521},
        {QStringLiteral("second/0-14/ratio"), 6.1},
        {QStringLiteral("second/0-14/envelope"), 908},
        {QStringLiteral("second/0-14/together"), 986},
        {QStringLiteral("second/0-14/peak"), 507},
    };
    return figures;
}

QString shown(double value)
{
    return value < 0 ? QStringLiteral("-") : QString::number(value, 'f', value >= 100 ? 0 : 1);
}

void printRow(const QString &key, const QString &label, double now, const QString &aim)
{
    const auto start = startingFigures().find(key);
    out << "  " << label.leftJustified(58) << shown(start == startingFigures().end() ? -1 : start->second).rightJustified(9)
        << shown(now).rightJustified(9) << "   " << aim << "\n";
}

double med(Figures &figures, const char *name)
{
    return median(figures[QString::fromLatin1(name)]);
}

struct Shape
{
    QString name;
    QString dataDir;
    qint64 bytes = 0;
};

void measureShape(const Shape &shape, const std::vector<Config> &configs, int runs)
{
    out << "\n" << shape.name << " (" << shape.bytes / 1000 / 1000.0 << " MB of provider JSON)\n";
    out << "  " << QStringLiteral("figure").leftJustified(58) << QStringLiteral("at start").rightJustified(9)
        << QStringLiteral("now").rightJustified(9) << "   aim\n";
    for (const Config &config : configs) {
        Figures figures;
        bool ok = true;
        for (int run = 0; run < runs && ok; ++run) {
            ok = runChild({QStringLiteral("normalise"), shape.dataDir}, figures, config.cpus)
                && runChild({QStringLiteral("together"), shape.dataDir}, figures, config.cpus);
        }
        if (!ok) {
            out << "  " << config.name << ": a child run failed\n";
            continue;
        }
        const QString prefix = shape.name.section(QLatin1Char(' '), 0, 0) + QLatin1Char('/') + config.cpus + QLatin1Char('/');
    out.flush();
        const double parse = med(figures, "parse_ms");
        const double rows = med(figures, "rows_ms");
        out << "  -- " << config.name << " (" << med(figures, "installed_rows") << " rows installed)\n";
        printRow(prefix + QStringLiteral("parse"), QStringLiteral("bare QJsonDocument parse of the six lists, ms"), parse,
                 QString());
        printRow(prefix + QStringLiteral("bounded_parse"), QStringLiteral("  the request core's bounded parse of them, ms"),
                 med(figures, "bounded_parse_ms"), QString());
        printRow(prefix + QStringLiteral("rows"), QStringLiteral("rows, line-up and index of the three kinds, ms"), rows,
                 QString());
        printRow(prefix + QStringLiteral("rows_alone"), QStringLiteral("  of which buildCatalogRows, ms"),
                 med(figures, "rows_alone_ms"), QString());
        printRow(prefix + QStringLiteral("ratio"), QStringLiteral("  the same against the bare parse, x"),
                 parse > 0 ? rows / parse : -1, config.cpus == QLatin1String("0") ? QStringLiteral("at most 2x on 1 core")
                                                                                  : QString());
        printRow(prefix + QStringLiteral("envelope"), QStringLiteral("cache envelopes of the three kinds, ms"),
                 med(figures, "envelope_ms"), QString());
        printRow(prefix + QStringLiteral("together"), QStringLiteral("three kinds normalised at once (with envelopes), ms"),
                 med(figures, "together_ms"), QString());
        printRow(prefix + QStringLiteral("peak"), QStringLiteral("  peak resident through it, MiB"),
                 med(figures, "together_peak_mib"), QString());
    }
}

void measureLoad(const Shape &shape, int runs)
{
    const int cores = affinityCores();
    // The service gets cores of its own when there are some beside the eight.
    ServiceProcess service;
    if (!service.start(shape.dataDir, {}, cores > 8 ? QStringLiteral("8-%1").arg(cores - 1) : QString())) {
        out << "  the fake service did not start\n";
        return;
    }
    const QString base = service.base().toString();
    const Config eight{QStringLiteral("8 cores"), QStringLiteral("0-7")};
    Figures bare, written;
    bool ok = true;
    for (int run = 0; run < runs && ok; ++run) {
        ok = runChild({QStringLiteral("load"), base, QStringLiteral("0")}, bare, eight.cpus)
            && runChild({QStringLiteral("load"), base, QStringLiteral("1")}, written, eight.cpus);
    }
    if (!ok) {
        out << "  a load run failed\n";
        return;
    }
    const QString prefix = shape.name.section(QLatin1Char(' '), 0, 0) + QStringLiteral("/load/");
    out << "  -- through ensureCatalog against the fake service on loopback, 8 cores"
        << (cores > 8 ? " (service on the others)" : "") << "\n";
    printRow(prefix + QStringLiteral("last_byte"), QStringLiteral("first request to the last byte of the last reply, ms"),
             med(bare, "load_last_byte_ms"), QString());
    printRow(prefix + QStringLiteral("after"), QStringLiteral("last byte to all three kinds installed, no cache write, ms"),
             med(bare, "load_after_last_byte_ms"), QStringLiteral("at most 500 ms"));
    for (const QString &kind : kinds) {
        printRow(prefix + QStringLiteral("after_") + kind, QStringLiteral("  of which %1 installed after, ms").arg(kind),
                 median(bare[QStringLiteral("load_%1_after_last_byte_ms").arg(kind)]), QString());
    }
    printRow(prefix + QStringLiteral("after_written"), QStringLiteral("  the same with the cache written, ms"),
             med(written, "load_after_last_byte_ms"), QString());
    printRow(prefix + QStringLiteral("stall"), QStringLiteral("longest GUI stall, no cache write, ms"),
             med(bare, "load_stall_ms"), QStringLiteral("at most 16 ms"));
    printRow(prefix + QStringLiteral("stall_written"), QStringLiteral("longest GUI stall with the cache write, ms"),
             med(written, "load_stall_ms"), QStringLiteral("reported apart"));
    printRow(prefix + QStringLiteral("cache_write"), QStringLiteral("  bare writes of the three cache files, ms"),
             med(written, "cache_write_ms"), QString());
    printRow(prefix + QStringLiteral("peak"), QStringLiteral("peak resident with the three kinds installed, MiB"),
             med(written, "load_peak_mib"), QStringLiteral("at most 300 MiB"));
    printRow(prefix + QStringLiteral("peak_bare"), QStringLiteral("  the same without the cache write, MiB"),
             med(bare, "load_peak_mib"), QString());
    printRow(prefix + QStringLiteral("resident_before"), QStringLiteral("  resident before the load, MiB"),
             med(bare, "load_resident_before_mib"), QString());

    // The app shape: home shown by a fresh process, first from the provider
    // (the cache written), then from that cache; a folder of its own each run.
    Figures first, next, throughVariant, fromJson, normalised;
    QTemporaryDir appWork;
    const BenchSession session = benchSession(service.base());
    const QString scope = session.record.accountID + QLatin1Char(':')
        + session.providerSession.value(QStringLiteral("sourceVersion")).toString();
    std::vector<double> nextCalls;
    for (int run = 0; run < runs && ok; ++run) {
        const QString dataDir = appWork.filePath(QStringLiteral("run-%1").arg(run));
        QDir().mkpath(dataDir);
        ok = runChild({QStringLiteral("app"), base, dataDir}, first, eight.cpus);
        const int callsBefore = service.providerCalls();
        ok = ok && runChild({QStringLiteral("app"), base, dataDir}, next, eight.cpus);
        nextCalls.push_back(service.providerCalls() - callsBefore);
        ok = ok && runChild({QStringLiteral("cacheread"), dataDir, scope, QStringLiteral("variant")}, throughVariant,
                            eight.cpus)
            && runChild({QStringLiteral("cacheread"), dataDir, scope, QStringLiteral("json")}, fromJson, eight.cpus)
            && runChild({QStringLiteral("cacheread"), dataDir, scope, QStringLiteral("built"), shape.dataDir},
                        normalised, eight.cpus);
    }
    if (!ok) {
        out << "  an app-shape run failed\n";
        return;
    }
    out << "  -- app shape: a new process shows home on 8 cores, first from the provider, then from the cache\n";
    const auto printAppTimes = [&](const QString &run, const QString &title, Figures &figures) {
        printRow(prefix + QStringLiteral("app_%1_home").arg(run), title, med(figures, "app_home_ms"), QString());
        printRow(prefix + QStringLiteral("app_%1_stall").arg(run), QStringLiteral("  longest GUI stall, ms"),
                 med(figures, "app_stall_ms"), QString());
    };
    const auto printAppMemory = [&](const QString &run, Figures &figures) {
        printRow(prefix + QStringLiteral("app_%1_peak").arg(run), QStringLiteral("  peak resident, MiB"),
                 med(figures, "app_peak_mib"), QString());
        printRow(prefix + QStringLiteral("app_%1_resident").arg(run), QStringLiteral("  resident with home shown, MiB"),
                 med(figures, "app_resident_mib"), QString());
    };
    printAppTimes(QStringLiteral("first"), QStringLiteral("first run: home shown from the provider, ms"), first);
    printAppMemory(QStringLiteral("first"), first);
    printAppTimes(QStringLiteral("next"), QStringLiteral("next run: home shown from the cache, ms"), next);
    printRow(prefix + QStringLiteral("app_next_calls"), QStringLiteral("  provider calls"), median(nextCalls),
             QStringLiteral("0"));
    printAppMemory(QStringLiteral("next"), next);
    printRow(prefix + QStringLiteral("app_peak"), QStringLiteral("app-shape peak resident, the larger of the two, MiB"),
             std::max(med(first, "app_peak_mib"), med(next, "app_peak_mib")), QStringLiteral("at most 300 MiB"));
    out << "  -- the three kinds read from that cache at once ("
        << med(fromJson, "cacheread_rows") << " rows): earlier reader / now\n";
    printRow(prefix + QStringLiteral("cacheread_ms_variant"), QStringLiteral("rows through toVariant of the whole list, ms"),
             med(throughVariant, "cacheread_ms"), QString());
    printRow(prefix + QStringLiteral("cacheread_ms_json"), QStringLiteral("rows built from the JSON one by one, ms"),
             med(fromJson, "cacheread_ms"), QString());
    printRow(prefix + QStringLiteral("cacheread_peak_variant"), QStringLiteral("  peak resident above the start, through toVariant, MiB"),
             med(throughVariant, "cacheread_peak_mib"), QString());
    printRow(prefix + QStringLiteral("cacheread_peak_json"), QStringLiteral("  the same, from the JSON one by one, MiB"),
             med(fromJson, "cacheread_peak_mib"), QString());
    printRow(prefix + QStringLiteral("cacheread_heap_variant"), QStringLiteral("  heap the rows hold, through toVariant, MiB"),
             med(throughVariant, "cacheread_heap_mib"), QString());
    printRow(prefix + QStringLiteral("cacheread_heap_json"), QStringLiteral("  the same, from the JSON one by one, MiB"),
             med(fromJson, "cacheread_heap_mib"), QString());
    printRow(prefix + QStringLiteral("cacheread_heap_built"), QStringLiteral("  the same rows normalised from the provider, MiB"),
             med(normalised, "cacheread_heap_mib"), QString());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("--child")) {
        const QString mode = arguments.value(2);
        if (mode == QLatin1String("normalise"))
            return childNormalise(arguments.value(3));
        if (mode == QLatin1String("together"))
            return childTogether(arguments.value(3));
        // The main shape's files alone, for profiling a child by hand.
        if (mode == QLatin1String("write"))
            return writeScaleCatalogue(arguments.value(3), makeScaleCatalogue(1)) ? 0 : 1;
        if (mode == QLatin1String("load"))
            return childLoad(QUrl(arguments.value(3)), arguments.value(4) == QLatin1String("1"));
        if (mode == QLatin1String("app"))
            return childApp(QUrl(arguments.value(3)), arguments.value(4));
        if (mode == QLatin1String("cacheread"))
            return childCacheRead(arguments.value(3), arguments.value(4), arguments.value(5), arguments.value(6));
        return 2;
    }
    const int runs = std::max(1, arguments.value(1).toInt() > 0 ? arguments.value(1).toInt() : 3);

    QTemporaryDir work;
    const int cores = affinityCores();
    double load[3] = {0, 0, 0};
    if (FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = -1;
        std::fclose(file);
    }
    out << "bench_catalog_scale: " << cores << " cores, load average " << load[0] << " " << load[1] << " " << load[2]
        << ", medians of " << runs << " child runs (each normalising figure itself a median of "
        << innerRepetitions << ")\n";

    Shape main{QStringLiteral("main shape: benchmark catalogue, seed 1"), work.filePath(QStringLiteral("main"))};
    {
        const ScaleCatalogue catalogue = makeScaleCatalogue(1);
        main.bytes = catalogue.totalBytes();
        if (!writeScaleCatalogue(main.dataDir, catalogue)) {
            std::fprintf(stderr, "bench_catalog_scale: cannot write the catalogue\n");
            return 1;
        }
    }
    Shape demo{QStringLiteral("second shape: demo data set, large size"), work.filePath(QStringLiteral("demo"))};
    {
        const DemoCatalogue catalogue = makeDemoCatalogue(DemoCatalogueSize::large());
        if (!writeDemoCatalogue(demo.dataDir, catalogue)) {
            std::fprintf(stderr, "bench_catalog_scale: cannot write the demo catalogue\n");
            return 1;
        }
        const ProviderBytes bytes = readProviderBytes(demo.dataDir);
        for (const QByteArray &list : bytes.lists)
            demo.bytes += list.size();
    }

    std::vector<Config> configs{{QStringLiteral("1 core"), QStringLiteral("0")},
                                {QStringLiteral("8 cores"), QStringLiteral("0-7")}};
    if (cores > 8)
        configs.push_back({QStringLiteral("all %1 cores").arg(cores), QStringLiteral("0-%1").arg(cores - 1)});
    const bool loadsOnly = arguments.value(2) == QLatin1String("load");
    if (!loadsOnly)
        measureShape(main, configs, runs);
    measureLoad(main, runs);
    if (!loadsOnly)
        measureShape(demo, configs, runs);
    return 0;
}
