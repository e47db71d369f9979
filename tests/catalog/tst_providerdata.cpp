// Hand-made provider replies shaped like those seen in the wild: ids and
// numbers as strings, empty ratings, null icons, nulls in place of objects,
// an empty list where an object belongs.

#include "catalog/epg.h"
#include "catalog/references.h"
#include "catalog/rows.h"
#include "catalog/series.h"

#include "catalogtesthelpers.h"

#include <QTest>

#include <thread>

namespace {

// Rows are built under this scope, and everyRowIsAValidReference relies on it differing from the
// one it expects to be refused.
const QString scope = QStringLiteral("acc-1:v3");

QList<CatalogItem> fixtureRows(const QString &kind)
{
    // The movie fixtures are named with "vod"; for the other kinds the file prefix is the kind
    // itself.
    const QString prefix = kind == QLatin1String("movie") ? QStringLiteral("vod") : kind;
    return buildCatalogRows(kind, jsonArray(fixtureBytes(prefix + QStringLiteral("_streams.json"))),
                            jsonArray(fixtureBytes(prefix + QStringLiteral("_categories.json"))), scope);
}

// Returns the first row with this id, or an empty item when there is none, so a wrong id shows up
// later as missing values.
CatalogItem rowById(const QList<CatalogItem> &rows, const QString &id)
{
    for (const CatalogItem &row : rows) {
        if (row.value(QStringLiteral("id")).toString() == id)
            return row;
    }
    return {};
}

// Reads one column as text, in row order. A missing key gives an empty string and numbers become
// text, so the result has one entry per row but cannot tell absent from empty. Tests that need the
// difference call contains().
QStringList field(const QList<CatalogItem> &rows, const QString &key)
{
    QStringList values;
    for (const CatalogItem &row : rows)
        values.append(row.value(key).toString());
    return values;
}

SeriesDetail fixtureSeries()
{
    // The series row comes from the real row builder, so the detail is parsed with the same kind
    // of item the list provides.
    const CatalogItem series = rowById(fixtureRows(QStringLiteral("series")), QStringLiteral("501"));
    return parseSeriesDetail(series, jsonObject(fixtureBytes(QStringLiteral("series_info.json"))));
}

} // namespace

class TestProviderData : public QObject
{
    Q_OBJECT

private slots:
    void movieRows();
    void seriesRows();
    void liveRows();
    void seriesDetail();
    void programmeGuide();
    void everyRowIsAValidReference_data();
    void everyRowIsAValidReference();
    void artworkSanitiserIsIdempotent();
    void threadsGiveTheSameRows();
};

void TestProviderData::movieRows()
{
    const QList<CatalogItem> rows = fixtureRows(QStringLiteral("movie"));
    // Checks number and order together. The rows.at() calls below depend on it: a failure returns
    // here, before an index could run past the end.
    QCOMPARE(field(rows, QStringLiteral("id")),
             (QStringList{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003"),
                          QStringLiteral("1014"), QStringLiteral("1015"), QStringLiteral("1017")}));
    QCOMPARE(field(rows, QStringLiteral("extension")),
             (QStringList{QStringLiteral("mkv"), QStringLiteral("mp4"), QStringLiteral("mp4"), QStringLiteral("mkv"),
                          QStringLiteral("avi"), QStringLiteral("mp4")}));
    // A row without a known year holds 0, which reads as "0" in this column.
    QCOMPARE(field(rows, QStringLiteral("releaseYear")),
             (QStringList{QStringLiteral("1996"), QStringLiteral("0"), QStringLiteral("2019"), QStringLiteral("0"),
                          QStringLiteral("2004"), QStringLiteral("0")}));
    // The space in the third address is written as %20. Rows without a usable picture give an
    // empty text.
    QCOMPARE(field(rows, QStringLiteral("artworkURL")),
             (QStringList{QStringLiteral("https://img.example/p/eskiya.jpg"), QString(),
                          QStringLiteral("https://img.example/p/cover%201003.jpg"), QString(), QString(), QString()}));

    const CatalogItem eskiya = rows.at(0);
    QCOMPARE(eskiya.value(QStringLiteral("categoryName")).toString(), QStringLiteral("TR | Yerli Filmler"));
    QCOMPARE(eskiya.value(QStringLiteral("rating")).toDouble(), 8.2);
    QCOMPARE(eskiya.value(QStringLiteral("ratingIsIMDb")).toBool(), false);
    // The search key is a slug, so the year in the title follows the name without a space.
    QCOMPARE(eskiya.value(QStringLiteral("_search")).toString(), QStringLiteral("eskiya1996"));
    // An unrated film has no rating key at all. Reading the value would give 0 either way, so the
    // key itself is tested.
    QVERIFY(!rows.at(1).contains(QStringLiteral("rating")));
    QCOMPARE(rows.at(1).value(QStringLiteral("categoryName")).toString(), QStringLiteral(u"TR | AKSİYON (YABANCI)"));
    QCOMPARE(rows.at(2).value(QStringLiteral("rating")).toDouble(), 7.0);
    QCOMPARE(rows.at(2).value(QStringLiteral("categoryID")).toString(), QStringLiteral("14"));
    QCOMPARE(rows.at(3).value(QStringLiteral("rating")).toDouble(), 8.5);
    // Differs from the first row, whose rating is not marked this way, so the flag depends on
    // where the rating came from.
    QCOMPARE(rows.at(3).value(QStringLiteral("ratingIsIMDb")).toBool(), true);
    QCOMPARE(rows.at(3).value(QStringLiteral("categoryName")).toString(), QStringLiteral(u"Yeşilçam Filmleri"));
    QCOMPARE(rows.at(4).value(QStringLiteral("title")).toString(), QStringLiteral("Tab and control"));
    QCOMPARE(rows.at(4).value(QStringLiteral("description")).toString(), QStringLiteral(u"Kısa özet"));
    QVERIFY(!rows.at(5).contains(QStringLiteral("rating")));
}

void TestProviderData::seriesRows()
{
    const QList<CatalogItem> rows = fixtureRows(QStringLiteral("series"));
    QCOMPARE(field(rows, QStringLiteral("id")),
             (QStringList{QStringLiteral("501"), QStringLiteral("502"), QStringLiteral("504"), QStringLiteral("505")}));
    QCOMPARE(field(rows, QStringLiteral("releaseYear")),
             (QStringList{QStringLiteral("2003"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("2011")}));
    // Series rows carry no extension, since the files to play belong to their episodes.
    QCOMPARE(field(rows, QStringLiteral("extension")), QStringList(4, QString()));
    // The third row has no category name and is still listed; an unknown category does not drop a
    // series.
    QCOMPARE(field(rows, QStringLiteral("categoryName")),
             (QStringList{QStringLiteral("TR | Yerli Diziler"), QStringLiteral(u"Yabancı Diziler"), QString(),
                          QStringLiteral("TR | Yerli Diziler")}));
    QCOMPARE(rows.at(0).value(QStringLiteral("rating")).toDouble(), 8.0);
    QCOMPARE(rows.at(1).value(QStringLiteral("rating")).toDouble(), 8.6);
    // An absent key and an empty value both pass here, because toString gives an empty text for
    // each.
    QCOMPARE(rows.at(1).value(QStringLiteral("artworkURL")).toString(), QString());
    QCOMPARE(rows.at(1).value(QStringLiteral("description")).toString(), QString());
}

void TestProviderData::liveRows()
{
    const QList<CatalogItem> rows = fixtureRows(QStringLiteral("live"));
    QCOMPARE(field(rows, QStringLiteral("id")),
             (QStringList{QStringLiteral("9001"), QStringLiteral("9002"), QStringLiteral("9003"), QStringLiteral("9005")}));
    QCOMPARE(field(rows, QStringLiteral("extension")),
             (QStringList{QStringLiteral("ts"), QStringLiteral("m3u8"), QStringLiteral("m3u8"), QStringLiteral("ts")}));
    QCOMPARE(field(rows, QStringLiteral("artworkURL")),
             (QStringList{QStringLiteral("https://img.example/l/trt1.png"), QString(), QString(), QString()}));
    QCOMPARE(rows.at(1).value(QStringLiteral("_search")).toString(), QStringLiteral("trtspor"));
    // A channel has no release year; toInt gives 0 for a stored zero and for a missing key alike.
    QCOMPARE(rows.at(2).value(QStringLiteral("releaseYear")).toInt(), 0);
    QVERIFY(!rows.at(2).contains(QStringLiteral("rating")));
    // The channel is kept although its category id is empty.
    QCOMPARE(rows.at(3).value(QStringLiteral("categoryID")).toString(), QString());
}

void TestProviderData::seriesDetail()
{
    const SeriesDetail detail = fixtureSeries();
    const QVariantList seasons = detail.value(QStringLiteral("seasons")).toList();
    // The size is checked first so that the two at() calls below have something to index.
    QCOMPARE(seasons.size(), 2);
    QCOMPARE(seasons.at(0).toMap().value(QStringLiteral("number")).toInt(), 1);
    QCOMPARE(seasons.at(1).toMap().value(QStringLiteral("number")).toInt(), 2);

    const QList<CatalogItem> episodes = flattenEpisodes(detail);
    // The order is by season and not by id: 70010 comes before 70004, which belongs to season 2.
    QCOMPARE(field(episodes, QStringLiteral("id")),
             (QStringList{QStringLiteral("70001"), QStringLiteral("70002"), QStringLiteral("70003"),
                          QStringLiteral("70010"), QStringLiteral("70004")}));
    QCOMPARE(field(episodes, QStringLiteral("title")),
             (QStringList{QStringLiteral("Kurtlar Vadisi - S01E01"), QStringLiteral(u"2. Bölüm"), QStringLiteral(u"3. Bölüm"),
                          QStringLiteral("Yeni Sezon"), QStringLiteral(u"Sezon 2 Başlangıç")}));
    const QString seriesArtwork = QStringLiteral("https://img.example/s/kv.jpg");
    // Only the first episode has a picture of its own; the other four show that of the series.
    QCOMPARE(field(episodes, QStringLiteral("artworkURL")),
             (QStringList{QStringLiteral("https://img.example/e/70001.jpg"), seriesArtwork, seriesArtwork,
                          seriesArtwork, seriesArtwork}));
    QCOMPARE(field(episodes, QStringLiteral("description")),
             (QStringList{QStringLiteral(u"İlk bölüm."), QString(), QString(), QString(), QString()}));
    // Each episode must carry the id of the series row it was parsed with, because an episode's
    // item key includes it.
    QCOMPARE(field(episodes, QStringLiteral("seriesID")), QStringList(5, QStringLiteral("501")));
}

void TestProviderData::programmeGuide()
{
    const QVariantList programmes = parseEpg(jsonObject(fixtureBytes(QStringLiteral("short_epg.json"))));
    QStringList titles;
    QList<qint64> starts;
    for (const QVariant &programme : programmes) {
        titles.append(programme.toMap().value(QStringLiteral("title")).toString());
        // Milliseconds since 1970 do not fit in 32 bits, hence the 64-bit read.
        starts.append(programme.toMap().value(QStringLiteral("startsAt")).toLongLong());
    }
    QCOMPARE(titles, (QStringList{QStringLiteral(u"Spor Bülteni"), QStringLiteral("Haberler"), QStringLiteral("Sinema")}));
    // The programmes come out in order of their start, each 3600000 ms, or one hour, after the one
    // before.
    QCOMPARE(starts, (QList<qint64>{1699996400000, 1700000000000, 1700003600000}));
}

void TestProviderData::everyRowIsAValidReference_data()
{
    QTest::addColumn<QList<CatalogItem>>("rows");
    // The rows are built here and passed through the table, so the test function is the same for
    // all four sources.
    QTest::newRow("movies") << fixtureRows(QStringLiteral("movie"));
    QTest::newRow("series") << fixtureRows(QStringLiteral("series"));
    QTest::newRow("live") << fixtureRows(QStringLiteral("live"));
    QTest::newRow("episodes") << flattenEpisodes(fixtureSeries());
}

void TestProviderData::everyRowIsAValidReference()
{
    QFETCH(QList<CatalogItem>, rows);
    // An empty list would skip the loop below and pass without checking anything.
    QVERIFY(!rows.isEmpty());
    for (const CatalogItem &row : rows) {
        QVERIFY2(isValidItemReference(row, scope), qPrintable(row.value(QStringLiteral("id")).toString()));
        // The same row under another scope must be refused, so a reference kept from an earlier
        // scope cannot be used in the new one.
        QVERIFY(!isValidItemReference(row, QStringLiteral("acc-1:v4")));
    }
}

void TestProviderData::artworkSanitiserIsIdempotent()
{
    // Every artwork value the fixtures hold, sanitised once and then again.
    QList<QJsonValue> values;
    for (const QString &file : {QStringLiteral("vod_streams.json"), QStringLiteral("series_streams.json"),
                               QStringLiteral("live_streams.json")}) {
        for (const QJsonValue row : jsonArray(fixtureBytes(file))) {
            // Both keys are read from each entry, whichever the file uses. The absent one gives an
            // undefined value, which the sanitiser has to accept too.
            values.append(row.toObject().value(QLatin1String("stream_icon")));
            values.append(row.toObject().value(QLatin1String("cover")));
        }
    }
    // Mixes raw spaces with parts that are already encoded. A second pass that encoded the percent
    // sign again would turn %20 into %2520.
    values.append(QStringLiteral("https://img.example/a b/c%20d/%C3%A7 e.jpg"));
    // Adds a host in capitals, letters outside ASCII and square brackets, which can each be
    // rewritten by the first pass and must then stay put.
    values.append(QStringLiteral(u"https://IMG.example/çay ve şeker/[1].jpg"));
    int sanitised = 0;
    for (const QJsonValue &value : std::as_const(values)) {
        const QString once = sanitizeArtworkUrl(value);
        QCOMPARE(sanitizeArtworkUrl(once), once);
        // Counts the values that gave an address, since an empty result is trivially unchanged by
        // a second pass.
        sanitised += once.isEmpty() ? 0 : 1;
    }
    // Keeps the test from passing on empty results alone.
    QVERIFY(sanitised >= 6);
}

void TestProviderData::threadsGiveTheSameRows()
{
    // Each thread fills its own pattern cache while the others read the same
    // provider arrays and built-in tables.
    const QList<CatalogItem> expected = fixtureRows(QStringLiteral("movie")) + fixtureRows(QStringLiteral("live"));
    // The arrays are parsed once and are const, so the threads share them and only read.
    const QJsonArray movies = jsonArray(fixtureBytes(QStringLiteral("vod_streams.json")));
    const QJsonArray movieCategories = jsonArray(fixtureBytes(QStringLiteral("vod_categories.json")));
    const QJsonArray live = jsonArray(fixtureBytes(QStringLiteral("live_streams.json")));
    const QJsonArray liveCategories = jsonArray(fixtureBytes(QStringLiteral("live_categories.json")));
    // Sized before the threads start, and not resized or copied while they run. Each thread writes
    // only its own element, so no lock is needed; a copy would make results[i] detach the shared
    // list in several threads at once.
    QList<QList<CatalogItem>> results(6);
    std::vector<std::thread> threads;
    for (qsizetype i = 0; i < results.size(); ++i) {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                // Each round overwrites the last, so the comparison sees round 20. The repetition
                // gives the threads time to overlap and runs the later rounds on caches already
                // filled.
                results[i] = buildCatalogRows(QStringLiteral("movie"), movies, movieCategories, scope)
                    + buildCatalogRows(QStringLiteral("live"), live, liveCategories, scope);
            }
        });
    }
    // Joined before any check: a failing QCOMPARE returns at once, and destroying a thread that is
    // still joinable ends the program.
    for (std::thread &thread : threads)
        thread.join();
    for (const QList<CatalogItem> &result : std::as_const(results))
        QCOMPARE(result, expected);
}

QTEST_GUILESS_MAIN(TestProviderData)
#include "tst_providerdata.moc"
