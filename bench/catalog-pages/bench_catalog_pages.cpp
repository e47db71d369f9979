// Browse-page work over a generated catalogue of realistic size: the filter,
// the facets and page composition, each beside its aim and beside a bare scan
// of the same rows measured in the same run. Figures to read, not gates.
//
//   bench_catalog_pages [repetitions] [part of a figure's name, to run only those]

#include "catalog/facets.h"
#include "catalog/pages.h"
#include "catalog/primitives.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

// The three counts add up to 100,000 rows. The labels in runAll() state the sizes as fixed text,
// so a change here needs the same change there.
constexpr int movieCount = 50000;
constexpr int seriesCount = 15000;
constexpr int liveCount = 35000;

// Apart from letter case, "Kara" is the one word here that contains "kar", the text the filter
// figures search for. Removing it or adding similar words changes how many rows match, and so what
// those figures measure.
const char16_t *const titleWords[] = {
    u"Kara",   u"Gece",    u"Aşk",     u"Yolu",  u"Sessiz", u"Büyük",  u"Son",    u"Kurtlar", u"Vadisi",
    u"Şehir",  u"Deniz",   u"Yıldız",  u"Çocuk", u"Ölüm",   u"Kader",  u"İstanbul", u"Dağ",   u"Savaş",
    u"The",    u"Dark",    u"Night",   u"Lost",  u"City",   u"Return", u"Shadow", u"Blood",   u"King",
    u"Queen",  u"Story",   u"Game",    u"Fire",  u"Heart",  u"Storm",  u"Ghost",  u"Hunter",  u"Road",
};
const char16_t *const franchiseTitles[] = {
    u"Iron Man", u"Thor", u"Spider-Man", u"Avengers", u"Deadpool", u"Harry Potter", u"Hobbit", u"Narnia",
};
const char16_t *const movieCategories[] = {
    u"TR | Vizyondaki Filmler", u"TR | Yerli Filmler",     u"TR | Aksiyon (Yabancı)", u"TR | Aksiyon (Yerli)",
    u"TR | Komedi (Yabancı)",   u"TR | Komedi (Yerli)",    u"TR | Dram (Yabancı)",    u"TR | Dram (Yerli)",
    u"TR | Korku (Yabancı)",    u"TR | Korku (Yerli)",     u"TR | Bilim Kurgu",       u"TR | Fantastik",
    u"Bilim Kurgu - Fantastik Filmler", u"Aksiyon - Macera Filmleri", u"Animasyon / Çizgi Film", u"Belgesel",
    u"Aile",                    u"Suç / Polisiye",         u"Tarih / Savaş",          u"Netflix",
    u"Disney+",                 u"HBO Max",                u"Amazon",                 u"Apple TV+",
    u"Yeşilçam Filmleri",       u"Romantik",               u"Müzikal",                u"Anime",
    u"Gerilim (Yabancı)",       u"Sinema",                 u"Seri Filmler",           u"MUBI FILMLER",
};
const char16_t *const seriesCategories[] = {
    u"TR | Yerli Diziler",   u"TR | Yabancı Diziler", u"Netflix Dizileri", u"Disney+ Dizileri", u"HBO Dizileri",
    u"Amazon Dizileri",      u"Kore Dizileri",        u"Anime",            u"Belgesel Dizileri", u"Çocuk Dizileri",
    u"Polisiye Diziler",     u"Komedi Dizileri",      u"Dram Dizileri",    u"Tarih Dizileri",   u"Bilim Kurgu Dizileri",
    u"Gerilim Dizileri",     u"Eski Diziler",         u"TV Programları",   u"Yarışmalar",       u"Talk Show",
};
// Repeats are weights: "tr" fills 3 of the 16 places, so about 6,560 of the 35,000 live rows carry
// it. The figures for the live rows of "tr" depend on that share.
const char16_t *const countries[] = {u"tr", u"tr", u"tr", u"de", u"fr", u"gb", u"us", u"it", u"es",
                                     u"pt", u"bg", u"gr", u"ru", u"arabic", u"kurdish", u"other"};
const char16_t *const liveCategories[] = {u"national", u"news", u"sports", u"kids", u"documentary",
                                          u"music", u"local", u"themed", u"radio"};

// Takes the array by reference so that its length N comes from the type. The distribution includes
// both ends, hence N - 1.
template<typename T, size_t N>
QString pick(T (&table)[N], std::mt19937 &random)
{
    return QString::fromUtf16(table[std::uniform_int_distribution<size_t>(0, N - 1)(random)]);
}

// Joins one to four random words. About 2 in 100 titles start with a franchise name and about 1 in
// 10 end with a number from 2 to 5, as in "Iron Man Kara Gece 3". Words may repeat within a title,
// and titles may repeat across rows.
QString title(std::mt19937 &random)
{
    std::uniform_int_distribution<int> words(1, 4);
    QStringList parts;
    if (std::uniform_int_distribution<int>(0, 99)(random) < 2)
        parts.append(pick(franchiseTitles, random));
    for (int i = words(random); i > 0; --i)
        parts.append(pick(titleWords, random));
    if (std::uniform_int_distribution<int>(0, 9)(random) == 0)
        parts.append(QString::number(std::uniform_int_distribution<int>(2, 5)(random)));
    return parts.join(QLatin1Char(' '));
}

// Builds one catalogue row with the fields that the three kinds share. Rows without artwork keep
// the key with an empty text, while live rows have no rating keys at all.
CatalogItem row(const QString &kind, int id, const QString &name, const QString &categoryName, int categoryId,
                bool artwork, int year)
{
    CatalogItem item{
        {QStringLiteral("id"), QString::number(id)},
        {QStringLiteral("kind"), kind},
        {QStringLiteral("title"), name},
        {QStringLiteral("sourceTitle"), name},
        {QStringLiteral("categoryID"), QString::number(categoryId)},
        {QStringLiteral("categoryName"), categoryName},
        {QStringLiteral("artworkURL"),
         artwork ? QStringLiteral("https://img.example/p/") + QString::number(id) + QStringLiteral(".jpg") : QString()},
        {QStringLiteral("extension"), kind == QLatin1String("series") ? QString() : QStringLiteral("mkv")},
        {QStringLiteral("scope"), QStringLiteral("account-1:42")},
        {QStringLiteral("seriesID"), QString()},
        {QStringLiteral("season"), 0},
        {QStringLiteral("episode"), 0},
        {QStringLiteral("description"), QStringLiteral("Bir açıklama.")},
        {QStringLiteral("releaseYear"), year},
    };
    if (kind != QLatin1String("live"))
        item.insert(QStringLiteral("rating"), 6.5);
    if (kind != QLatin1String("live"))
        item.insert(QStringLiteral("ratingIsIMDb"), true);
    // Comes after the titles are in place. The country and live category fields that generate()
    // adds to a channel are inserted later, so they play no part in the key.
    setSearchKey(item);
    return item;
}

// Rolls 0 to 2 give 2026 (3 in 100), the year of the fixed date that main() passes to the pages.
// Rolls 3 to 7 give 0 (5 in 100), the value live rows have too. The rest spread over 1960 to 2025.
int releaseYear(std::mt19937 &random)
{
    const int roll = std::uniform_int_distribution<int>(0, 99)(random);
    if (roll < 3)
        return 2026;
    if (roll < 8)
        return 0;
    return std::uniform_int_distribution<int>(1960, 2025)(random);
}

// The rows by kind, and in `all` the same rows joined in the order movies, series, live.
struct Catalogue
{
    QList<CatalogItem> movies;
    QList<CatalogItem> series;
    QList<CatalogItem> live;
    QList<CatalogItem> all;
};

Catalogue generate()
{
    // The fixed seed repeats the catalogue from run to run of one build. The standard leaves the
    // algorithm of the distributions open, so another standard library may draw other rows from
    // the same seed.
    std::mt19937 random(20260305);
    std::uniform_int_distribution<int> percent(0, 99);
    Catalogue catalogue;
    // Rows share their kind and category name texts, as built rows do.
    const QString movieKind = QStringLiteral("movie");
    const QString seriesKind = QStringLiteral("series");
    const QString liveKind = QStringLiteral("live");
    QStringList movieNames, seriesNames;
    for (const char16_t *name : movieCategories)
        movieNames.append(QString::fromUtf16(name));
    for (const char16_t *name : seriesCategories)
        seriesNames.append(QString::fromUtf16(name));
    // One counter runs through the three loops and is raised before use, so IDs are unique across
    // kinds: movies have 1001 to 51000, series 51001 to 66000 and live rows 66001 to 101000.
    int id = 1000;
    for (int i = 0; i < movieCount; ++i) {
        // One index picks both the name and the ID, so they agree: index 3 gives "TR | Aksiyon
        // (Yerli)" and 103. Movies use category IDs from 100, series from 300 and live rows from
        // 500, and the ranges do not overlap.
        const int category = std::uniform_int_distribution<int>(0, int(std::size(movieCategories)) - 1)(random);
        catalogue.movies.append(row(movieKind, ++id, title(random), movieNames.at(category), 100 + category,
                                    percent(random) < 85, releaseYear(random)));
    }
    for (int i = 0; i < seriesCount; ++i) {
        const int category = std::uniform_int_distribution<int>(0, int(std::size(seriesCategories)) - 1)(random);
        catalogue.series.append(row(seriesKind, ++id, title(random), seriesNames.at(category), 300 + category,
                                    percent(random) < 80, releaseYear(random)));
    }
    for (int i = 0; i < liveCount; ++i) {
        const QString country = pick(countries, random);
        // A live name looks like "TR Kara Gece HD". The category ID is worked out from the country
        // text, so all rows of one country share it, between 500 and 539; two countries may land
        // on the same one.
        CatalogItem channel = row(liveKind, ++id,
                                  country.toUpper() + QLatin1Char(' ') + title(random) + QStringLiteral(" HD"),
                                  country.toUpper() + QStringLiteral(" | Kanallar"), 500 + int(qHash(country) % 40),
                                  percent(random) < 70, 0);
        channel.insert(QStringLiteral("countryID"), country);
        channel.insert(QStringLiteral("liveCategoryID"), pick(liveCategories, random));
        channel.insert(QStringLiteral("lineupPosition"), double(i));
        channel.insert(QStringLiteral("countryTitle"), country);
        channel.insert(QStringLiteral("liveCategoryTitle"), QStringLiteral("Ulusal"));
        catalogue.live.append(channel);
    }
    catalogue.all = catalogue.movies + catalogue.series + catalogue.live;
    return catalogue;
}

struct Timing
{
    double median;
    double best;
};

// Times the work after one unmeasured call. The volatile sink uses every result, which keeps the
// compiler from dropping the work. `repetitions` must be at least 1, since the median and the best
// are read from the list without a check; main() sees to that.
Timing measureAlways(int repetitions, const std::function<qsizetype()> &work)
{
    volatile qsizetype sink = work(); // warm caches and per-thread patterns
    std::vector<double> runs;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        sink = sink + work();
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    return {runs[runs.size() / 2], runs.front()};
}

// Set once in main() before the first report. Left empty it selects every figure, because every
// text contains the empty one.
QString nameFilter;

bool selected(const char *name)
{
    return QString::fromUtf8(name).contains(nameFilter);
}

// Prints one line of figures. The name is checked first, so a figure that is not selected costs no
// time. A target of 0 means there is no aim and no verdict; otherwise the median decides, and a
// median equal to the aim counts as met.
void report(const char *name, int repetitions, double target, const std::function<qsizetype()> &work)
{
    if (!selected(name))
        return;
    const Timing timing = measureAlways(repetitions, work);
    if (target > 0)
        std::printf("  %-52s %8.2f ms %8.2f ms   aim %5.0f ms  %s\n", name, timing.median, timing.best, target,
                    timing.median <= target ? "met" : "missed");
    else
        std::printf("  %-52s %8.2f ms %8.2f ms\n", name, timing.median, timing.best);
}

// Counts what a page shows: 5 heroes and shelves of 20 and 12 items give 37. It runs inside the
// timed work, so the page figures include this walk over the result.
qsizetype shelfItemCount(const PageLayout &page)
{
    qsizetype count = page.value(QStringLiteral("heroes")).toList().size();
    for (const QVariant &shelf : page.value(QStringLiteral("shelves")).toList())
        count += shelf.toMap().value(QStringLiteral("items")).toList().size();
    return count;
}

// Runs every figure once for the current size of the global thread pool; main() calls it twice
// with the same rows to compare the two sizes.
void runAll(const Catalogue &catalogue, int n, qint64 now)
{
    const QString searchKey = QStringLiteral("_search");
    const QString slug = QStringLiteral("kar");
    std::printf("  %-52s %11s %11s\n", "", "median", "best");
    // The yardstick for the filters below: one field lookup and one text search per row, on the
    // calling thread. Each match adds 1 to the count.
    report("baseline: read _search of every row, one thread", n, 0, [&] {
        qsizetype hits = 0;
        for (const CatalogItem &item : catalogue.all)
            hits += item.value(searchKey).toString().contains(slug);
        return hits;
    });
    report("baseline: rows to a QML list (all rows)", n, 0, [&] { return catalogItemList(catalogue.all).size(); });

    report("filterRows \"kar\", all 100,000 rows", n, 16, [&] {
        return filterRows(catalogue.all, QStringLiteral("kar"), QString(), QString()).size();
    });
    report("filterRows \"kar\" + @kind/movie, all rows", n, 16, [&] {
        return filterRows(catalogue.all, QStringLiteral("kar"), QStringLiteral("@kind/movie"), QString()).size();
    });
    // Searches the live rows alone, the only ones that generate() gives a countryID and a
    // liveCategoryID.
    report("filterRows \"kar\" + sports + tr, live rows", n, 16, [&] {
        return filterRows(catalogue.live, QStringLiteral("kar"), QStringLiteral("sports"), QStringLiteral("tr")).size();
    });
    report("categoryFacets, all rows (search/home)", n, 20,
           [&] { return categoryFacets(catalogue.all, false, QString()).size(); });
    report("categoryFacets, movie rows", n, 20, [&] { return categoryFacets(catalogue.movies, false, QString()).size(); });
    report("categoryFacets, live rows of \"tr\"", n, 20,
           [&] { return categoryFacets(catalogue.live, true, QStringLiteral("tr")).size(); });
    report("countryFacets, live rows", n, 20, [&] { return countryFacets(catalogue.live).size(); });
    report("countryFacets, all rows", n, 20, [&] { return countryFacets(catalogue.all).size(); });
    report("composePage \"movies\" (50,000 movies)", n, 100,
           [&] { return shelfItemCount(composePage(QStringLiteral("movies"), catalogue.movies, now)); });
    report("composePage \"home\" (all rows)", n, 50,
           [&] { return shelfItemCount(composePage(QStringLiteral("home"), catalogue.all, now)); });
    report("composePage \"series\" (15,000 series)", n, 0,
           [&] { return shelfItemCount(composePage(QStringLiteral("series"), catalogue.series, now)); });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0, and the lower bound turns that and negative values
    // into 1. Without an argument there are 15 repetitions, whose median is the eighth sorted run.
    const int repetitions = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 15;
    if (argc > 2)
        nameFilter = QString::fromLocal8Bit(argv[2]);

    QElapsedTimer timer;
    timer.start();
    // Generation is timed apart and appears only in the first line of output, not in the figures.
    const Catalogue catalogue = generate();
    std::printf("catalogue: %lld rows (%lld movies, %lld series, %lld live), generated in %.0f ms\n",
                qlonglong(catalogue.all.size()), qlonglong(catalogue.movies.size()),
                qlonglong(catalogue.series.size()), qlonglong(catalogue.live.size()), double(timer.elapsed()));
    // A fixed moment instead of the clock, so that whatever the pages derive from the date is the
    // same on any day the benchmark runs.
    const qint64 now = QDateTime::fromString(QStringLiteral("2026-03-05T09:00:00Z"), Qt::ISODate).toMSecsSinceEpoch();

    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    std::printf("\nall cores of the global pool (%d threads), %d repetitions:\n", threads, repetitions);
    runAll(catalogue, repetitions, now);

    // The second pass repeats the figures with the pool limited to one thread, over the same
    // catalogue, which shows how much of each result comes from parallel work. The old limit is
    // put back afterwards.
    pool->setMaxThreadCount(1);
    std::printf("\none core (the caller alone), %d repetitions:\n", repetitions);
    runAll(catalogue, repetitions, now);
    pool->setMaxThreadCount(threads);
    return 0;
}
