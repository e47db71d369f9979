/*
 * Checks parseSeriesDetail, flattenEpisodes and episodeLess against JSON replies built by hand.
 * Most tests take the series map from seriesItem, wrap episode objects with reply, parse the two
 * together and read the result back through flattenEpisodes, so a change in flattening shows up in
 * the parser tests as well. A refused reply is an exception whose text thrownMessage hands back,
 * and an empty text stands for a parse that went through. The test class has no fields: each test
 * builds its own input and can run alone.
 */
#include "catalog/series.h"

#include "catalog/primitives.h"

#include "catalogtesthelpers.h"

#include <QTest>

namespace {

// A series with nearly every field filled, so that a value an episode takes over from it can be
// told from one left empty. The extension, seriesID, season and episode stay empty or zero here;
// episodeItem expects the parser to set them on each episode.
CatalogItem seriesItem()
{
    CatalogItem item{
        {QStringLiteral("id"), QStringLiteral("7")},
        {QStringLiteral("kind"), QStringLiteral("series")},
        {QStringLiteral("title"), QStringLiteral("Kurtlar Vadisi")},
        {QStringLiteral("sourceTitle"), QStringLiteral("TR: Kurtlar Vadisi")},
        {QStringLiteral("categoryID"), QStringLiteral("12")},
        {QStringLiteral("categoryName"), QStringLiteral("Yerli Diziler")},
        {QStringLiteral("artworkURL"), QStringLiteral("https://img.example/series.jpg")},
        {QStringLiteral("extension"), QString()},
        {QStringLiteral("scope"), QStringLiteral("acc-1:v3")},
        {QStringLiteral("seriesID"), QString()},
        {QStringLiteral("season"), 0},
        {QStringLiteral("episode"), 0},
        {QStringLiteral("description"), QStringLiteral("Series plot")},
        {QStringLiteral("releaseYear"), 2003},
        {QStringLiteral("rating"), 8.4},
        {QStringLiteral("ratingIsIMDb"), true},
    };
    // Called once the title and the other fields are in place. episodeItem later compares the
    // _search value of an episode with the one on this item.
    setSearchKey(item);
    return item;
}

// Season, episode and extension are raw JSON values, so a test can pass text, null or a fraction
// where a number is usual. Passing QJsonValue::Undefined leaves the key out altogether, because
// QJsonObject drops a key that is given an undefined value.
QJsonObject episodeObject(int id, const QJsonValue &season, const QJsonValue &episode,
                          const QJsonValue &extension = QStringLiteral("mp4"))
{
    return QJsonObject{{QStringLiteral("id"), QString::number(id)},
                       {QStringLiteral("season"), season},
                       {QStringLiteral("episode_num"), episode},
                       {QStringLiteral("container_extension"), extension}};
}

QJsonObject reply(const QJsonObject &episodes)
{
    return QJsonObject{{QStringLiteral("episodes"), episodes}};
}

// Numbers the episodes from 1 and the ids from firstId: (2, 2500, 3001) gives episodes 1 to 2500
// with ids 3001 to 5500. Keep count at 9999 or below if all of them should pass the episode
// filter.
QJsonArray generatedSeason(int season, int count, int firstId)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(episodeObject(firstId + i, season, i + 1));
    return list;
}

// "season/episode#id" of every episode, in order.
QStringList positions(const SeriesDetail &detail)
{
    // The id is part of each entry so that two episodes with the same season and number can still
    // be told apart, as with 1/5#20 and 1/5#100 in the ordering test.
    QStringList result;
    for (const CatalogItem &episode : flattenEpisodes(detail)) {
        result.append(QStringLiteral("%1/%2#%3")
                          .arg(episode.value(QStringLiteral("season")).toInt())
                          .arg(episode.value(QStringLiteral("episode")).toInt())
                          .arg(episode.value(QStringLiteral("id")).toString()));
    }
    return result;
}

} // namespace

// Qt Test finds the tests through the meta-object, so they must be private slots. A slot named
// like a test plus _data fills its table, and the test then runs once for each row.
class TestSeries : public QObject
{
    Q_OBJECT

private slots:
    void refusedReplies_data();
    void refusedReplies();
    void episodeLimits();
    void episodeFilter_data();
    void episodeFilter();
    void episodeItem();
    void ownArtwork_data();
    void ownArtwork();
    void seasonsFromEpisodeValues();
    void ordering();
    void flattenEmpty();
    void episodeLess_data();
    void episodeLess();
};

// Two messages are told apart: a wrong kind or an "episodes" value that is not an object gives
// "invalid series", while a season that is not an array gives "series limit", the same text as for
// too many episodes.
void TestSeries::refusedReplies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<QString>("error");

    const QString series = QStringLiteral("series");
    QTest::newRow("episodes as an array") << series << QByteArray(R"({"episodes": [[]]})") << QStringLiteral("invalid series");
    QTest::newRow("no episodes") << series << QByteArray(R"({"info": {}})") << QStringLiteral("invalid series");
    QTest::newRow("null episodes") << series << QByteArray(R"({"episodes": null})") << QStringLiteral("invalid series");
    // The empty episodes object is accepted for a series, as the last row shows, so only the kind
    // can cause this refusal.
    QTest::newRow("not a series") << QStringLiteral("movie") << QByteArray(R"({"episodes": {}})") << QStringLiteral("invalid series");
    QTest::newRow("season as an object") << series << QByteArray(R"({"episodes": {"1": {"id": "5"}}})") << QStringLiteral("series limit");
    // Season "1" is a valid empty array, so this row shows that a single bad season refuses the
    // whole reply instead of being skipped.
    QTest::newRow("season as null") << series << QByteArray(R"({"episodes": {"1": [], "2": null}})") << QStringLiteral("series limit");
    QTest::newRow("empty episodes") << series << QByteArray(R"({"episodes": {}})") << QString();
}

void TestSeries::refusedReplies()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, info);
    QFETCH(QString, error);
    CatalogItem item = seriesItem();
    // Replaces the "series" kind that seriesItem has set; the other fields stay valid.
    item.insert(QStringLiteral("kind"), kind);
    QCOMPARE(thrownMessage([&] { parseSeriesDetail(item, jsonObject(info)); }), error);
}

// The limit is 5000 elements over all seasons together: 2500 + 2500 passes, and one more in a
// third season makes 5001 and is refused.
void TestSeries::episodeLimits()
{
    // The second season starts at id 3001 to stay clear of ids 1 to 2500. Repeated ids are dropped
    // by the parser, which would bring the count below 5000.
    const QJsonObject twoSeasons{{QStringLiteral("1"), generatedSeason(1, 2500, 1)},
                                 {QStringLiteral("2"), generatedSeason(2, 2500, 3001)}};
    SeriesDetail detail;
    QCOMPARE(thrownMessage([&] { detail = parseSeriesDetail(seriesItem(), reply(twoSeasons)); }), QString());
    QCOMPARE(flattenEpisodes(detail).size(), 5000);
    QCOMPARE(detail.value(QStringLiteral("seasons")).toList().size(), 2);

    QJsonObject overTotal = twoSeasons;
    overTotal.insert(QStringLiteral("3"), QJsonArray{episodeObject(9000, 3, 1)});
    QCOMPARE(thrownMessage([&] { parseSeriesDetail(seriesItem(), reply(overTotal)); }), QStringLiteral("series limit"));

    // Counted before filtering: invalid elements count too.
    QJsonArray oversized = generatedSeason(1, 5000, 1);
    // The null makes 5001 elements although only 5000 could be kept, a number that passes in the
    // case above.
    oversized.append(QJsonValue(QJsonValue::Null));
    QCOMPARE(thrownMessage([&] { parseSeriesDetail(seriesItem(), reply({{QStringLiteral("1"), oversized}})); }),
             QStringLiteral("series limit"));
}

// The rows marked false each spoil one value of an otherwise usable episode, except the last,
// which is no object at all. Together they fix the upper bounds at season 999 and episode 9999,
// and the lowest episode at 1.
void TestSeries::episodeFilter_data()
{
    QTest::addColumn<QJsonValue>("element");
    QTest::addColumn<bool>("kept");

    // Season "2" sits under the key "1" in the test and is still kept, so the key does not have to
    // match. Numbers written as text count like JSON numbers.
    QTest::newRow("season text, episode number") << QJsonValue(episodeObject(1, QStringLiteral("2"), 5)) << true;
    QTest::newRow("season and episode text") << QJsonValue(episodeObject(1, QStringLiteral("1"), QStringLiteral("3"))) << true;
    QTest::newRow("extension MKV") << QJsonValue(episodeObject(1, 1, 1, QStringLiteral("MKV"))) << true;
    QTest::newRow("episode 0") << QJsonValue(episodeObject(1, 1, 0)) << false;
    QTest::newRow("episode 10000") << QJsonValue(episodeObject(1, 1, 10000)) << false;
    QTest::newRow("episode 9999") << QJsonValue(episodeObject(1, 1, 9999)) << true;
    QTest::newRow("season 1000") << QJsonValue(episodeObject(1, 1000, 1)) << false;
    QTest::newRow("season 999") << QJsonValue(episodeObject(1, 999, 1)) << true;
    // 1e12 does not fit a 32-bit int and 1e300 in the next row fits no integer type, so the range
    // has to be checked before the value is narrowed.
    QTest::newRow("season 1e12") << QJsonValue(episodeObject(1, 1e12, 1)) << false;
    QTest::newRow("episode 1e300") << QJsonValue(episodeObject(1, 1, 1e300)) << false;
    QTest::newRow("season fraction") << QJsonValue(episodeObject(1, 1.5, 1)) << false;
    QTest::newRow("season words") << QJsonValue(episodeObject(1, QStringLiteral("one"), 1)) << false;
    QTest::newRow("season null") << QJsonValue(episodeObject(1, QJsonValue::Null, 1)) << false;
    QTest::newRow("extension flv") << QJsonValue(episodeObject(1, 1, 1, QStringLiteral("flv"))) << false;
    QTest::newRow("no extension") << QJsonValue(episodeObject(1, 1, 1, QJsonValue::Undefined)) << false;
    QTest::newRow("id 0") << QJsonValue(episodeObject(0, 1, 1)) << false;
    QTest::newRow("not an object") << QJsonValue(QStringLiteral("episode")) << false;
}

void TestSeries::episodeFilter()
{
    QFETCH(QJsonValue, element);
    QFETCH(bool, kept);
    // An unusable element is skipped without an exception: the parse must return normally and
    // leave no episode. A throw here would fail the row.
    const SeriesDetail detail = parseSeriesDetail(seriesItem(), reply({{QStringLiteral("1"), QJsonArray{element}}}));
    QCOMPARE(flattenEpisodes(detail).size(), kept ? 1 : 0);
}

void TestSeries::episodeItem()
{
    const QJsonObject info = jsonObject(R"j({"episodes": {"1": [
        {"id": "501", "season": 1, "episode_num": 4, "container_extension": "MKV",
         "title": "  Pilot\u0007 ", "info": {"plot": "Episode plot", "movie_image": "https://img.example/e 1.jpg"}},
        {"id": 502, "season": 1, "episode_num": 4, "container_extension": "mp4", "title": "", "info": null},
        {"id": "501", "season": 1, "episode_num": 9, "container_extension": "mp4", "title": "duplicate id"}
    ]}})j");
    const CatalogItem series = seriesItem();
    const SeriesDetail detail = parseSeriesDetail(series, info);
    QCOMPARE(detail.value(QStringLiteral("series")).toMap(), series);

    const QList<CatalogItem> episodes = flattenEpisodes(detail);
    QCOMPARE(episodes.size(), 2);
    // Starting from a copy of the series means that each field not replaced below must be
    // inherited unchanged, such as category, scope, year and rating. Comparing whole maps also
    // catches unexpected extra keys.
    CatalogItem expected = series;
    expected.insert(QStringLiteral("id"), QStringLiteral("501"));
    expected.insert(QStringLiteral("kind"), QStringLiteral("episode"));
    // The episode has its own id, so the series id "7" moves here.
    expected.insert(QStringLiteral("seriesID"), QStringLiteral("7"));
    expected.insert(QStringLiteral("season"), 1);
    expected.insert(QStringLiteral("episode"), 4);
    expected.insert(QStringLiteral("title"), QStringLiteral("Pilot"));
    expected.insert(QStringLiteral("sourceTitle"), QStringLiteral("Pilot"));
    // The reply says "MKV"; the extension is stored in lower case.
    expected.insert(QStringLiteral("extension"), QStringLiteral("mkv"));
    expected.insert(QStringLiteral("description"), QStringLiteral("Episode plot"));
    expected.insert(QStringLiteral("artworkURL"), QStringLiteral("https://img.example/e%201.jpg"));
    QCOMPARE(episodes.at(0), expected);

    // No title: the episode number names it. Everything the episode does not
    // set itself comes from the series.
    const CatalogItem untitled = episodes.at(1);
    QCOMPARE(untitled.value(QStringLiteral("title")).toString(), QStringLiteral(u"4. Bölüm"));
    QCOMPARE(untitled.value(QStringLiteral("sourceTitle")).toString(), QStringLiteral(u"4. Bölüm"));
    // The plot is the exception to inheritance: without one of its own the episode has an empty
    // description, not "Series plot".
    QCOMPARE(untitled.value(QStringLiteral("description")).toString(), QString());
    QCOMPARE(untitled.value(QStringLiteral("artworkURL")), series.value(QStringLiteral("artworkURL")));
    QCOMPARE(untitled.value(QStringLiteral("_search")), series.value(QStringLiteral("_search")));
    QCOMPARE(untitled.value(QStringLiteral("rating")), series.value(QStringLiteral("rating")));
}

void TestSeries::ownArtwork_data()
{
    QTest::addColumn<QJsonValue>("image");
    QTest::addColumn<QString>("expected");

    const QString seriesArtwork = QStringLiteral("https://img.example/series.jpg");
    QTest::newRow("own") << QJsonValue(QStringLiteral("https://img.example/e.jpg")) << QStringLiteral("https://img.example/e.jpg");
    QTest::newRow("empty") << QJsonValue(QString()) << seriesArtwork;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << seriesArtwork;
    // Differs from the accepted first row only in its scheme, which is enough to fall back to the
    // series artwork.
    QTest::newRow("http") << QJsonValue(QStringLiteral("http://img.example/e.jpg")) << seriesArtwork;
}

void TestSeries::ownArtwork()
{
    QFETCH(QJsonValue, image);
    QFETCH(QString, expected);
    QJsonObject episode = episodeObject(1, 1, 1);
    QJsonObject details;
    // For the missing case "info" is still present but empty, which differs from the null "info"
    // in episodeItem.
    if (!image.isUndefined())
        details.insert(QStringLiteral("movie_image"), image);
    episode.insert(QStringLiteral("info"), details);
    const SeriesDetail detail = parseSeriesDetail(seriesItem(), reply({{QStringLiteral("1"), QJsonArray{episode}}}));
    // value(0) gives an empty item if the episode was dropped, so the comparison fails instead of
    // reading past the end of the list.
    QCOMPARE(flattenEpisodes(detail).value(0).value(QStringLiteral("artworkURL")).toString(), expected);
}

void TestSeries::seasonsFromEpisodeValues()
{
    // Seasons are grouped by the number inside each episode, not by the key. Key "1" holds seasons
    // 2 and 1, and "extras" holds season 3, which must give seasons 1, 2 and 3 with one episode
    // each.
    const QJsonObject episodes{
        {QStringLiteral("1"), QJsonArray{episodeObject(10, 2, 1), episodeObject(11, 1, 1)}},
        {QStringLiteral("extras"), QJsonArray{episodeObject(12, 3, 1)}},
    };
    const SeriesDetail detail = parseSeriesDetail(seriesItem(), reply(episodes));
    const QVariantList seasons = detail.value(QStringLiteral("seasons")).toList();
    QCOMPARE(seasons.size(), 3);
    // Indexing up to 2 relies on the size check above, since a failed QCOMPARE leaves the test at
    // once.
    for (int i = 0; i < 3; ++i) {
        const SeasonEntry season = seasons.at(i).toMap();
        QCOMPARE(season.value(QStringLiteral("number")).toInt(), i + 1);
        QCOMPARE(season.value(QStringLiteral("episodes")).toList().size(), 1);
    }
    QCOMPARE(positions(detail), (QStringList{QStringLiteral("1/1#11"), QStringLiteral("2/1#10"), QStringLiteral("3/1#12")}));
}

void TestSeries::ordering()
{
    // Given out of order on purpose. Text order would put episode 10 before 2 and id 100 before
    // 20; the expected result needs both compared as numbers.
    const QJsonObject episodes{{QStringLiteral("1"), QJsonArray{
        episodeObject(30, 1, 10), episodeObject(31, 1, 2), episodeObject(32, 1, 1),
        episodeObject(100, 1, 5), episodeObject(20, 1, 5)}}};
    const SeriesDetail detail = parseSeriesDetail(seriesItem(), reply(episodes));
    QCOMPARE(positions(detail), (QStringList{QStringLiteral("1/1#32"), QStringLiteral("1/2#31"), QStringLiteral("1/5#20"),
                                             QStringLiteral("1/5#100"), QStringLiteral("1/10#30")}));
}

// A detail without a "seasons" entry yields an empty list, whether or not it holds the series.
void TestSeries::flattenEmpty()
{
    QVERIFY(flattenEpisodes(SeriesDetail()).isEmpty());
    QVERIFY(flattenEpisodes(SeriesDetail{{QStringLiteral("series"), seriesItem()}}).isEmpty());
}

// Each list is season, episode, id. In the first two rows the later fields point the other way, so
// only the field under test can give the right answer.
void TestSeries::episodeLess_data()
{
    QTest::addColumn<QVariantList>("a");
    QTest::addColumn<QVariantList>("b");
    QTest::addColumn<bool>("less");

    QTest::newRow("season first") << QVariantList{1, 9, QStringLiteral("9")} << QVariantList{2, 1, QStringLiteral("1")} << true;
    QTest::newRow("then episode") << QVariantList{1, 2, QStringLiteral("9")} << QVariantList{1, 10, QStringLiteral("1")} << true;
    QTest::newRow("then numeric id") << QVariantList{1, 1, QStringLiteral("20")} << QVariantList{1, 1, QStringLiteral("100")} << true;
    // Equal items must not be less than each other, or the function could not serve as a sort
    // comparator.
    QTest::newRow("equal") << QVariantList{1, 1, QStringLiteral("5")} << QVariantList{1, 1, QStringLiteral("5")} << false;
    QTest::newRow("greater") << QVariantList{3, 1, QStringLiteral("5")} << QVariantList{1, 1, QStringLiteral("5")} << false;
}

void TestSeries::episodeLess()
{
    QFETCH(QVariantList, a);
    QFETCH(QVariantList, b);
    QFETCH(bool, less);
    const auto item = [](const QVariantList &fields) {
        return CatalogItem{{QStringLiteral("season"), fields.at(0)},
                           {QStringLiteral("episode"), fields.at(1)},
                           {QStringLiteral("id"), fields.at(2)}};
    };
    // The leading :: is needed: inside this class the plain name means the test slot, which takes
    // no arguments.
    QCOMPARE(::episodeLess(item(a), item(b)), less);
}

QTEST_GUILESS_MAIN(TestSeries)
#include "tst_series.moc"
