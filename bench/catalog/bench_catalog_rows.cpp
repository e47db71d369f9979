// Normalises a generated movie catalogue (50,000 rows in 300 categories, with
// realistic titles, posters, ratings and years) and prints the time of
// buildCatalogRows beside the bare JSON parse of the same bytes, measured in
// this run, the heap held per row, and what the main steps cost on their own.
// A figure to read, not a test: it never fails on time.

#include "catalog/primitives.h"
#include "catalog/rows.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTextStream>

#include <malloc.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int movieCount = 50000;
constexpr int categoryCount = 300;
// Used both by the parse and build loop in main and by fastestMs for the single steps, so all
// printed times are minima over the same number of runs.
constexpr int repetitions = 7;

// Empty parts are kept, so a doubled or trailing space would add an empty word. Literals continued
// on a second line need the space at the join, or two words would fuse.
QStringList words(const char16_t *text)
{
    return QString::fromUtf16(text).split(QLatin1Char(' '));
}

// Category names: mostly the built-in movie categories with the prefixes
// providers use, a tenth that no movie page shows.
QByteArray generatedCategories()
{
    const QStringList known = QStringLiteral(
        u"Vizyondaki Filmler|Yerli Filmler|Yeşilçam Filmleri|Aksiyon (Yabancı)|Aksiyon (Yerli)|Komedi (Yerli)|"
        u"Komedi (Yabancı)|Dram (Yerli)|Dram (Yabancı)|Korku (Yabancı)|Gerilim (Yabancı)|Bilim Kurgu|Animasyon|"
        u"Belgesel|Aile|Netflix|Disney+|Amazon|HBO Max|Apple TV+|MUBI FILMLER|Tarih / Savaş|Suç / Polisiye|Anime")
                                  .split(QLatin1Char('|'));
    const QStringList prefixes{QString(), QStringLiteral("TR | "), QStringLiteral("TR: "), QStringLiteral("tr|")};
    QJsonArray categories;
    for (int i = 0; i < categoryCount; ++i) {
        // Indexes ending in 9 form the tenth with an unlisted name. As 24 names are a multiple of
        // 4 prefixes, a given name always meets the same prefix, and names recur: i = 0 and i = 24
        // are both "Vizyondaki Filmler", with ids 1 and 25.
        const QString name = i % 10 == 9 ? QStringLiteral("4K | Koleksiyon %1").arg(i)
                                         : prefixes.at(i % prefixes.size()) + known.at(i % known.size());
        categories.append(QJsonObject{{QStringLiteral("category_id"), QString::number(i + 1)},
                                      {QStringLiteral("category_name"), name},
                                      {QStringLiteral("parent_id"), 0}});
    }
    return QJsonDocument(categories).toJson(QJsonDocument::Compact);
}

QByteArray generatedMovies()
{
    // The fixed seed makes every run measure the same bytes, so times from different builds can be
    // compared.
    QRandomGenerator random(20240101);
    const QStringList first = words(u"Karanlık Son Büyük Kayıp Gizli Sessiz Kırık Eski Yeni The Last Dark Silent "
                                    u"Lost Broken Deadly Secret Aşk Kara Beyaz Uzak");
    const QStringList second = words(u"Şehir Yolculuk Gece Vadisi Deniz Ev Oyun Kalpler Journey Night City Game "
                                     u"Hearts River Empire Mirror Sınır Rüzgar Hikaye");
    const QStringList extensions{QStringLiteral("mkv"), QStringLiteral("mp4"), QStringLiteral("MP4"),
                                 QStringLiteral("avi")};
    QJsonArray movies;
    for (int i = 0; i < movieCount; ++i) {
        QString title = first.at(random.bounded(first.size())) + QLatin1Char(' ') + second.at(random.bounded(second.size()));
        // Drawn for every row, from 1960 to 2023, even when neither the title nor the year key
        // uses it.
        const int year = 1960 + random.bounded(64);
        // bounded excludes its upper end, so case 2 appends 2, 3 or 4. Remainders 3 and 4 leave
        // the title plain.
        switch (i % 5) {
        case 0: title += QStringLiteral(" (%1)").arg(year); break;
        case 1: title = QStringLiteral("TR: ") + title; break;
        case 2: title += QStringLiteral(" %1").arg(random.bounded(2, 5)); break;
        default: break;
        }
        // Gaps follow the index instead of chance: every seventh picture is a JSON null and every
        // fourth rating an empty string. Category ids run from 1 to 300, matching
        // generatedCategories. A whole rating loses its decimal, so 70 / 10.0 becomes "7".
        QJsonObject movie{
            {QStringLiteral("num"), i + 1},
            {QStringLiteral("name"), title},
            {QStringLiteral("stream_type"), QStringLiteral("movie")},
            {QStringLiteral("stream_id"), 100000 + i},
            {QStringLiteral("stream_icon"),
             i % 7 == 0 ? QJsonValue(QJsonValue::Null)
                        : QJsonValue(QStringLiteral("https://image.tmdb.example/t/p/w600_and_h900_bestv2/%1.jpg")
                                         .arg(random.generate64(), 0, 36))},
            {QStringLiteral("rating"), i % 4 == 0 ? QString() : QString::number(random.bounded(10, 95) / 10.0)},
            {QStringLiteral("rating_5based"), random.bounded(1, 50) / 10.0},
            {QStringLiteral("added"), QString::number(1600000000 + i)},
            {QStringLiteral("is_adult"), QStringLiteral("0")},
            {QStringLiteral("category_id"), QString::number(1 + random.bounded(categoryCount))},
            {QStringLiteral("container_extension"), extensions.at(random.bounded(extensions.size()))},
            {QStringLiteral("custom_sid"), QString()},
            {QStringLiteral("direct_source"), QString()},
        };
        // Uses the same year as the title, so the two agree where both are present, as in row 15.
        // A row whose index is divisible by neither 3 nor 5 shows no year anywhere.
        if (i % 3 == 0)
            movie.insert(QStringLiteral("year"), QString::number(year));
        movies.append(movie);
    }
    return QJsonDocument(movies).toJson(QJsonDocument::Compact);
}

// The fastest of a few runs, in milliseconds.
double fastestMs(const std::function<void()> &work)
{
    // Larger than any real time, so the first run always replaces it.
    double best = 1e300;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// mallinfo2 belongs to glibc. The figure covers the whole process, so only the difference between
// two readings says something about the rows.
size_t heapInUse()
{
    return mallinfo2().uordblks;
}

} // namespace

int main()
{
    QTextStream out(stdout);
    const QByteArray categoryBytes = generatedCategories();
    const QByteArray movieBytes = generatedMovies();
    const QString scope = QStringLiteral("bench:1");

    // Parse and build take turns, so that a busy machine slows both alike;
    // the fastest run of each counts. Releasing the previous run's rows stays
    // outside the timed part.
    QJsonArray categories;
    QJsonArray movies;
    QList<CatalogItem> rows;
    double parseMs = 1e300;
    double buildMs = 1e300;
    for (int i = 0; i < repetitions; ++i) {
        // Drops the old rows before the clock starts; otherwise the assignment from
        // buildCatalogRows would free them inside the timed part.
        rows = {};
        QElapsedTimer timer;
        timer.start();
        // Both replies are parsed inside the timed part, because buildCatalogRows takes both
        // arrays and its time is compared with this one.
        categories = QJsonDocument::fromJson(categoryBytes).array();
        movies = QJsonDocument::fromJson(movieBytes).array();
        parseMs = std::min(parseMs, timer.nsecsElapsed() / 1e6);
        timer.start();
        rows = buildCatalogRows(QStringLiteral("movie"), movies, categories, scope);
        buildMs = std::min(buildMs, timer.nsecsElapsed() / 1e6);
    }

    // Emptied first so that the earlier rows do not count in heapBefore. The parsed arrays are
    // alive at both readings and cancel out.
    rows = {};
    const size_t heapBefore = heapInUse();
    // These rows also stay alive for the slug timing and the row count below.
    rows = buildCatalogRows(QStringLiteral("movie"), movies, categories, scope);
    const size_t heapAfter = heapInUse();
    // The check avoids dividing by zero when no row was kept. As a scale, 153,600,000 bytes over
    // 50,000 rows would be the 3072 of the aim.
    const double bytesPerRow = rows.isEmpty() ? 0 : double(heapAfter - heapBefore) / double(rows.size());

    // The main steps alone, over the same rows.
    QList<QJsonObject> objects;
    // Unpacks the objects beforehand so that the conversion is not charged to the steps timed
    // below.
    for (const QJsonValue movie : std::as_const(movies))
        objects.append(movie.toObject());
    const double artworkMs = fastestMs([&] {
        for (const QJsonObject &movie : std::as_const(objects))
            sanitizeArtworkUrl(movie.value(QLatin1String("stream_icon")));
    });
    const double namesMs = fastestMs([&] {
        for (const QJsonObject &movie : std::as_const(objects))
            cleanJsonText(movie.value(QLatin1String("name")), 512);
    });
    // Runs over the titles of the built rows, so rows that buildCatalogRows left out are missing
    // here, while the other three steps cover every generated movie.
    const double searchMs = fastestMs([&] {
        for (const CatalogItem &row : std::as_const(rows))
            slugify(row.value(QStringLiteral("title")).toString());
    });
    // Passes the raw name, so looking it up and converting it to a string is part of this time.
    const double yearsMs = fastestMs([&] {
        for (const QJsonObject &movie : std::as_const(objects))
            extractReleaseYear(movie, movie.value(QLatin1String("name")).toString());
    });

    out << "movie catalogue: " << movieCount << " streams, " << categoryCount << " categories, "
        << (movieBytes.size() + categoryBytes.size()) / 1024 << " KiB of JSON, " << rows.size() << " rows kept\n";
    out << Qt::fixed << qSetRealNumberPrecision(1);
    out << "bare QJsonDocument::fromJson: " << parseMs << " ms\n";
    // A precision stays in force until the next one is set, so the ratio switches to two decimals
    // and the lines below set their own. A build of 150 ms against a parse of 50 ms prints 3.00.
    out << "buildCatalogRows:             " << buildMs << " ms (" << qSetRealNumberPrecision(2) << buildMs / parseMs
        << "x the bare parse; aim 3x)\n";
    out << qSetRealNumberPrecision(0) << "heap per row:                 " << bytesPerRow << " bytes (aim 3072)\n";
    out << qSetRealNumberPrecision(1) << "steps alone: artwork " << artworkMs << " ms, name cleaning " << namesMs
        << " ms, search slugs " << searchMs << " ms, release years " << yearsMs << " ms\n";
    return 0;
}
