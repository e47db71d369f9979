/*
 * Exercises the builder that turns a kind, a JSON list of streams, a JSON list of categories and a
 * scope into catalogue rows. Errors that concern the whole call are expected as exceptions with
 * fixed messages, whereas a bad single stream is dropped and the others go on. Most tests build
 * one small stream that differs in a single field and then look at whether a row appears and what
 * it holds. The category list is shared, so changing one of its names affects several tests at
 * once.
 */
#include "catalog/rows.h"

#include "catalogtesthelpers.h"

#include <QTest>

namespace {

const QString scope = QStringLiteral("acc-1:v3");

// One category list used by most cases.
QJsonArray movieCategories()
{
    // Movies pass in categories 1 and 5 but not in 2. Categories 3 and 4 have adult names and are
    // filtered for live streams. The prefix before the bar in category 1 must not prevent a match.
    return jsonArray(R"j([
        {"category_id": "1", "category_name": "TR | Komedi (Yerli)"},
        {"category_id": "2", "category_name": "Yabancı Diziler"},
        {"category_id": "3", "category_name": "XXX Filmler"},
        {"category_id": "4", "category_name": "Yetişkin"},
        {"category_id": "5", "category_name": "Aksiyon (Yabancı)"}
    ])j");
}

// Keeps the order of the rows, so comparing the result checks both which rows survived and their
// sequence.
QStringList ids(const QList<CatalogItem> &rows)
{
    QStringList result;
    for (const CatalogItem &row : rows)
        result.append(row.value(QStringLiteral("id")).toString());
    return result;
}

// The elements are plain numbers, not objects, so they yield no rows; the limit tests need just
// the array sizes.
QJsonArray repeated(qsizetype count)
{
    QJsonArray array;
    for (qsizetype i = 0; i < count; ++i)
        array.append(QJsonValue(int(i)));
    return array;
}

} // namespace

class TestRows : public QObject
{
    Q_OBJECT

private slots:
    void limits_data();
    void limits();
    void conflictingCategory();
    void rowShape();
    void movieCategoryFilter_data();
    void movieCategoryFilter();
    void uncategorisedSeriesAndLive();
    void extensions_data();
    void extensions();
    void adultFlag_data();
    void adultFlag();
    void adultCategories();
    void inlineImageNames_data();
    void inlineImageNames();
    void malformedAndRepeatedRows();
    void artworkChoice_data();
    void artworkChoice();
    void liveRowsHaveNoYearOrRating();
    void whitelist();
};

void TestRows::limits_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qsizetype>("streams");
    QTest::addColumn<qsizetype>("categories");
    QTest::addColumn<QString>("error");

    // The type of each value must match its column exactly, hence the qsizetype casts; a plain 0
    // would be an int. Episode is refused as a kind here, and kinds are case-sensitive.
    QTest::newRow("episode") << QStringLiteral("episode") << qsizetype(0) << qsizetype(0) << QStringLiteral("catalog limit");
    QTest::newRow("Live") << QStringLiteral("Live") << qsizetype(0) << qsizetype(0) << QStringLiteral("catalog limit");
    QTest::newRow("empty kind") << QString() << qsizetype(0) << qsizetype(0) << QStringLiteral("catalog limit");
    // One element over the limit in either list is enough to refuse the call, even when the other
    // list is empty.
    QTest::newRow("50,001 streams") << QStringLiteral("movie") << qsizetype(50001) << qsizetype(0)
                                    << QStringLiteral("catalog limit");
    QTest::newRow("50,001 categories") << QStringLiteral("series") << qsizetype(0) << qsizetype(50001)
                                       << QStringLiteral("catalog limit");
    // Exactly 50,000 entries are still allowed in both lists together. The empty expected text
    // stands for a call that throws nothing, which also shows that entries that are not objects
    // raise no error.
    QTest::newRow("50,000 of each") << QStringLiteral("live") << qsizetype(50000) << qsizetype(50000) << QString();
}

void TestRows::limits()
{
    QFETCH(QString, kind);
    QFETCH(qsizetype, streams);
    QFETCH(qsizetype, categories);
    QFETCH(QString, error);
    const QJsonArray streamList = repeated(streams);
    const QJsonArray categoryList = repeated(categories);
    QCOMPARE(thrownMessage([&] { buildCatalogRows(kind, streamList, categoryList, scope); }), error);
}

void TestRows::conflictingCategory()
{
    // The text "5" and the number 5 are the same id after normalising, so the two different names
    // collide and the whole call fails.
    const QJsonArray conflicting = jsonArray(R"j([
        {"category_id": "5", "category_name": "Komedi"}, {"category_id": 5, "category_name": "Dram"}])j");
    QCOMPARE(thrownMessage([&] { buildCatalogRows(QStringLiteral("series"), {}, conflicting, scope); }),
             QStringLiteral("conflicting category"));

    // Repeating an id is allowed when the names agree after trimming, so " Komedi " equals
    // "Komedi".
    const QJsonArray repeatedSame = jsonArray(R"j([
        {"category_id": "5", "category_name": "Komedi"}, {"category_id": "5", "category_name": " Komedi "}])j");
    const QJsonArray streams = jsonArray(R"j([{"series_id": 1, "name": "A", "category_id": "5"}])j");
    // Declared outside the lambda so that the rows can be inspected after the call.
    QList<CatalogItem> rows;
    QCOMPARE(thrownMessage([&] { rows = buildCatalogRows(QStringLiteral("series"), streams, repeatedSame, scope); }),
             QString());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(QStringLiteral("categoryName")).toString(), QStringLiteral("Komedi"));
}

void TestRows::rowShape()
{
    const QJsonArray streams = jsonArray(R"j([{
        "stream_id": "42", "name": "  Kurtlar\tVadisi  (2007) ", "category_id": 1,
        "container_extension": "MKV", "stream_icon": "https://img.example/k v.jpg",
        "plot": "Bir\u0000plot", "rating": "7,8", "extra": "ignored"}])j");
    const QList<CatalogItem> rows = buildCatalogRows(QStringLiteral("movie"), streams, movieCategories(), scope);
    QCOMPARE(rows.size(), 1);
    // The whole map is compared, so a missing key or an additional one, such as the ignored extra
    // field, fails the test. The year 2007 comes from the brackets in the title, and _search is
    // the title in lower case without spaces or brackets.
    const CatalogItem expected{
        {QStringLiteral("id"), QStringLiteral("42")},
        {QStringLiteral("kind"), QStringLiteral("movie")},
        {QStringLiteral("title"), QStringLiteral("Kurtlar Vadisi (2007)")},
        {QStringLiteral("sourceTitle"), QStringLiteral("Kurtlar Vadisi (2007)")},
        {QStringLiteral("categoryID"), QStringLiteral("1")},
        {QStringLiteral("categoryName"), QStringLiteral("TR | Komedi (Yerli)")},
        {QStringLiteral("artworkURL"), QStringLiteral("https://img.example/k%20v.jpg")},
        {QStringLiteral("extension"), QStringLiteral("mkv")},
        {QStringLiteral("scope"), scope},
        {QStringLiteral("seriesID"), QString()},
        {QStringLiteral("season"), 0},
        {QStringLiteral("episode"), 0},
        {QStringLiteral("description"), QStringLiteral("Bir plot")},
        {QStringLiteral("releaseYear"), 2007},
        {QStringLiteral("rating"), 7.8},
        {QStringLiteral("ratingIsIMDb"), false},
        {QStringLiteral("_search"), QStringLiteral("kurtlarvadisi2007")},
    };
    QCOMPARE(rows.first(), expected);
    // QVariant treats numbers of different types as equal when their values match, so 0 and 0.0
    // would pass the comparison above. The stored types are therefore checked on their own.
    QCOMPARE(rows.first().value(QStringLiteral("season")).typeId(), QMetaType::Int);
    QCOMPARE(rows.first().value(QStringLiteral("releaseYear")).typeId(), QMetaType::Int);
    QCOMPARE(rows.first().value(QStringLiteral("rating")).typeId(), QMetaType::Double);
}

void TestRows::movieCategoryFilter_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("kept");

    // The mp4 extension is accepted, so in the cases that carry it the category alone decides.
    QTest::newRow("whitelisted, prefixed") << QByteArray(R"j({"stream_id": 1, "name": "A", "category_id": "1", "container_extension": "mp4"})j") << true;
    QTest::newRow("whitelisted, plain") << QByteArray(R"j({"stream_id": 1, "name": "A", "category_id": "5", "container_extension": "mp4"})j") << true;
    QTest::newRow("not a movie category") << QByteArray(R"j({"stream_id": 1, "name": "A", "category_id": "2", "container_extension": "mp4"})j") << false;
    // A movie without a category, or with an id that the list does not name, is dropped; series
    // and live streams are kept in the same situation.
    QTest::newRow("no category") << QByteArray(R"j({"stream_id": 1, "name": "A", "container_extension": "mp4"})j") << false;
    QTest::newRow("unknown category") << QByteArray(R"j({"stream_id": 1, "name": "A", "category_id": "77", "container_extension": "mp4"})j") << false;
    // Category 1 is allowed, yet the movie is dropped because it has no extension.
    QTest::newRow("no extension") << QByteArray(R"j({"stream_id": 1, "name": "A", "category_id": "1"})j") << false;
}

void TestRows::movieCategoryFilter()
{
    QFETCH(QByteArray, stream);
    QFETCH(bool, kept);
    const QJsonArray streams{jsonObject(stream)};
    QCOMPARE(buildCatalogRows(QStringLiteral("movie"), streams, movieCategories(), scope).size(), kept ? 1 : 0);
}

void TestRows::uncategorisedSeriesAndLive()
{
    for (const QString &kind : {QStringLiteral("series"), QStringLiteral("live")}) {
        // Both id keys are given so that the same objects serve either kind: series read series_id
        // and live streams read stream_id.
        const QJsonArray streams = jsonArray(R"j([{"stream_id": 9, "series_id": 9, "name": "A"},
                                                 {"stream_id": 8, "series_id": 8, "name": "B", "category_id": "77"}])j");
        const QList<CatalogItem> rows = buildCatalogRows(kind, streams, movieCategories(), scope);
        // The extra parentheses keep the comma inside the braces from splitting the macro
        // arguments. Rows must come out in input order, 9 before 8, not sorted by id.
        QCOMPARE(ids(rows), (QStringList{QStringLiteral("9"), QStringLiteral("8")}));
        QCOMPARE(rows.at(0).value(QStringLiteral("categoryID")).toString(), QString());
        QCOMPARE(rows.at(0).value(QStringLiteral("categoryName")).toString(), QString());
        // A category id that the list does not name keeps its id, without a name.
        QCOMPARE(rows.at(1).value(QStringLiteral("categoryID")).toString(), QStringLiteral("77"));
        QCOMPARE(rows.at(1).value(QStringLiteral("categoryName")).toString(), QString());
    }
}

void TestRows::extensions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("extension");
    QTest::addColumn<QString>("expected");

    // A marker is needed because an empty string is a valid expected extension for series. It is
    // compared in the test and never passed to the builder.
    const QString dropped = QStringLiteral("(dropped)");
    QTest::newRow("movie MKV") << QStringLiteral("movie") << QByteArray(R"j("MKV")j") << QStringLiteral("mkv");
    QTest::newRow("movie flv") << QStringLiteral("movie") << QByteArray(R"j("flv")j") << dropped;
    // An empty byte array means that the field is left out entirely, which differs from the JSON
    // values null and "" used for live streams.
    QTest::newRow("movie none") << QStringLiteral("movie") << QByteArray() << dropped;
    // A series survives a missing or unsupported extension with an empty value, where a movie
    // would be dropped.
    QTest::newRow("series none") << QStringLiteral("series") << QByteArray() << QString();
    QTest::newRow("series flv") << QStringLiteral("series") << QByteArray(R"j("flv")j") << QString();
    QTest::newRow("series avi") << QStringLiteral("series") << QByteArray(R"j("avi")j") << QStringLiteral("avi");
    // Live streams fall back in two ways: a missing, null or empty extension gives ts, while a
    // value that is present but unusable, such as flv or 4, gives m3u8.
    QTest::newRow("live none") << QStringLiteral("live") << QByteArray() << QStringLiteral("ts");
    QTest::newRow("live null") << QStringLiteral("live") << QByteArray("null") << QStringLiteral("ts");
    QTest::newRow("live empty") << QStringLiteral("live") << QByteArray(R"j("")j") << QStringLiteral("ts");
    QTest::newRow("live flv") << QStringLiteral("live") << QByteArray(R"j("flv")j") << QStringLiteral("m3u8");
    QTest::newRow("live number") << QStringLiteral("live") << QByteArray("4") << QStringLiteral("m3u8");
    QTest::newRow("live M3U8") << QStringLiteral("live") << QByteArray(R"j("M3U8")j") << QStringLiteral("m3u8");
}

void TestRows::extensions()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, extension);
    QFETCH(QString, expected);
    // The object is left open so that the extension can be spliced in as raw JSON; the table
    // supplies the quotes where they are wanted. Category 1 keeps the category filter from
    // dropping the movie cases.
    QByteArray stream = R"j({"stream_id": 3, "series_id": 3, "name": "A", "category_id": "1")j";
    if (!extension.isEmpty())
        stream += R"j(, "container_extension": )j" + extension;
    stream += '}';
    const QList<CatalogItem> rows = buildCatalogRows(kind, QJsonArray{jsonObject(stream)}, movieCategories(), scope);
    // A dropped row leaves nothing to read, so the test must stop before it calls first() on an
    // empty list.
    if (expected == QLatin1String("(dropped)")) {
        QVERIFY(rows.isEmpty());
        return;
    }
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(QStringLiteral("extension")).toString(), expected);
}

void TestRows::adultFlag_data()
{
    QTest::addColumn<QByteArray>("flag");
    QTest::addColumn<bool>("kept");

    // Three forms mark a stream as adult: the boolean true, the number 1 and the text "1".
    QTest::newRow("true") << QByteArray("true") << false;
    QTest::newRow("\"1\"") << QByteArray(R"j("1")j") << false;
    QTest::newRow("1") << QByteArray("1") << false;
    QTest::newRow("\"0\"") << QByteArray(R"j("0")j") << true;
    QTest::newRow("false") << QByteArray("false") << true;
    // Words are not interpreted, so "true" and "yes" as text leave the stream in place.
    QTest::newRow("\"true\"") << QByteArray(R"j("true")j") << true;
    QTest::newRow("\"yes\"") << QByteArray(R"j("yes")j") << true;
    QTest::newRow("null") << QByteArray("null") << true;
}

void TestRows::adultFlag()
{
    QFETCH(QByteArray, flag);
    QFETCH(bool, kept);
    // The flag is inserted as raw JSON, so the quotes in the table decide between text and number.
    // With no categories and a neutral name, nothing but the flag can remove the row.
    const QByteArray stream = R"j({"series_id": 3, "name": "A", "is_adult": )j" + flag + '}';
    QCOMPARE(buildCatalogRows(QStringLiteral("series"), QJsonArray{jsonObject(stream)}, {}, scope).size(), kept ? 1 : 0);
}

void TestRows::adultCategories()
{
    // The flag is absent here, so the names of categories 3 and 4 alone remove the first two
    // streams. Category 2 stays, although it is closed to movies.
    const QJsonArray streams = jsonArray(R"j([
        {"stream_id": 1, "name": "A", "category_id": "3"},
        {"stream_id": 2, "name": "B", "category_id": "4"},
        {"stream_id": 3, "name": "C", "category_id": "2"}])j");
    QCOMPARE(ids(buildCatalogRows(QStringLiteral("live"), streams, movieCategories(), scope)),
             QStringList{QStringLiteral("3")});
}

void TestRows::inlineImageNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("kept");

    // The run is 40 characters long, so five copies give 200.
    const QString base64Run = QStringLiteral("QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo+/w==");
    QTest::newRow("data URL") << QStringLiteral("data:image/png;base64,iVBORw0KGgo=") << false;
    // The data URL prefix is recognised regardless of case.
    QTest::newRow("data URL, capitals") << QStringLiteral("DATA:IMAGE/png;base64,AAAA") << false;
    // These three samples are far shorter than the 100-character run that is kept, so their
    // opening characters must give them away, not their length.
    QTest::newRow("jpeg base64") << QStringLiteral("/9j/4AAQSkZJRgABAQ") << false;
    QTest::newRow("png base64") << QStringLiteral("iVBORw0KGgoAAAANSUhEUg") << false;
    QTest::newRow("gif base64") << QStringLiteral("R0lGODlhAQABAIAAAP") << false;
    // "İ" lower-cases to "i" and a combining dot, so this is no PNG prefix.
    QTest::newRow("dotted capital I") << QStringLiteral(u"İVBORw0KGgo film") << true;
    QTest::newRow("200 base64 characters") << base64Run.repeated(5) << false;
    // Spaces must not hide encoded data: the five copies still contain 200 base64 characters
    // between them.
    QTest::newRow("base64 with spaces") << (base64Run + QLatin1Char(' ')).repeated(5) << false;
    // Bounds the length rule from below: 100 characters pass and 200 do not, with the exact limit
    // in between left open.
    QTest::newRow("100 base64 characters") << base64Run.repeated(5).left(100) << true;
    // The text has 190 characters but contains commas, which do not occur in base64, and it must
    // survive as an ordinary title.
    QTest::newRow("long title with punctuation") << QStringLiteral("A long title, part ").repeated(10) << true;
}

void TestRows::inlineImageNames()
{
    QFETCH(QString, name);
    QFETCH(bool, kept);
    // The object is built directly instead of from JSON text, so the name needs no escaping.
    QJsonObject stream{{QStringLiteral("series_id"), 3}, {QStringLiteral("name"), name}};
    QCOMPARE(buildCatalogRows(QStringLiteral("series"), QJsonArray{stream}, {}, scope).size(), kept ? 1 : 0);
}

void TestRows::malformedAndRepeatedRows()
{
    // Just the objects with id 6 are usable. The rest fail on their type, a zero, fractional or
    // huge id, a blank or numeric name, or an id under the key for other kinds; none of them may
    // stop the loop.
    const QJsonArray streams = jsonArray(R"j([
        null, 7, "text", [],
        {"series_id": "0", "name": "zero id"},
        {"series_id": 5, "name": "   "},
        {"series_id": 5, "name": 12},
        {"series_id": 6, "name": "first", "is_adult": 1},
        {"series_id": 6, "name": "second"},
        {"series_id": 6, "name": "third"},
        {"stream_id": 7, "name": "wrong id key"},
        {"series_id": 8.5, "name": "fraction"},
        {"series_id": 1e300, "name": "huge"}
    ])j");
    const QList<CatalogItem> rows = buildCatalogRows(QStringLiteral("series"), streams, {}, scope);
    // The third object with id 6 is dropped as a duplicate of the second. An id must count as
    // taken when its row is emitted, not when it is first seen, or the adult row would block both.
    QCOMPARE(ids(rows), QStringList{QStringLiteral("6")});
    // The first row with an id is skipped as adult, so the next one is the first emitted.
    QCOMPARE(rows.first().value(QStringLiteral("title")).toString(), QStringLiteral("second"));
}

void TestRows::artworkChoice_data()
{
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<QString>("expected");

    const QString cover = QStringLiteral("https://img.example/cover.jpg");
    // The icon has priority when both fields are filled.
    QTest::newRow("icon wins") << QByteArray(R"j("stream_icon": "https://img.example/icon.png", "cover": "https://img.example/cover.jpg")j")
                               << QStringLiteral("https://img.example/icon.png");
    // The choice depends on the icon being present, not on its being usable: an empty or numeric
    // icon still wins over the cover and leaves no artwork.
    QTest::newRow("empty icon beside a cover") << QByteArray(R"j("stream_icon": "", "cover": "https://img.example/cover.jpg")j") << QString();
    QTest::newRow("non-string icon beside a cover") << QByteArray(R"j("stream_icon": 5, "cover": "https://img.example/cover.jpg")j") << QString();
    // Null counts as absent, so the cover is used just as when the key is missing.
    QTest::newRow("null icon") << QByteArray(R"j("stream_icon": null, "cover": "https://img.example/cover.jpg")j") << cover;
    QTest::newRow("no icon") << QByteArray(R"j("cover": "https://img.example/cover.jpg")j") << cover;
    // The chosen address still goes through the address rules, which refuse plain http; the row
    // stays and its artwork is empty.
    QTest::newRow("http icon") << QByteArray(R"j("stream_icon": "http://img.example/icon.png")j") << QString();
    QTest::newRow("neither") << QByteArray() << QString();
}

void TestRows::artworkChoice()
{
    QFETCH(QByteArray, fields);
    QFETCH(QString, expected);
    QByteArray stream = R"j({"series_id": 3, "name": "A")j";
    // The comma is added only when fields follow, since a trailing comma would be invalid JSON.
    if (!fields.isEmpty())
        stream += ", " + fields;
    stream += '}';
    const QList<CatalogItem> rows = buildCatalogRows(QStringLiteral("series"), QJsonArray{jsonObject(stream)}, {}, scope);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(QStringLiteral("artworkURL")).toString(), expected);
}

void TestRows::liveRowsHaveNoYearOrRating()
{
    // The stream offers a year in its title, a year field and a rating, all of which would count
    // for a movie. A live row must ignore them: the year reads as 0 and both rating keys are left
    // out.
    const QJsonArray streams = jsonArray(R"j([{"stream_id": 1, "name": "TRT 1 (2019)", "year": 2019, "rating": 8}])j");
    const CatalogItem row = buildCatalogRows(QStringLiteral("live"), streams, {}, scope).value(0);
    QCOMPARE(row.value(QStringLiteral("releaseYear")).toInt(), 0);
    QVERIFY(!row.contains(QStringLiteral("rating")));
    QVERIFY(!row.contains(QStringLiteral("ratingIsIMDb")));
}

void TestRows::whitelist()
{
    // Names are stored folded, in lower case and with Turkish letters replaced by ASCII ones, so
    // "Aksiyon (Yabancı)" from the shared list is found as "aksiyon (yabanci)". A new entry must
    // be written in that form or it will not match.
    const QSet<QString> &names = movieCategoryWhitelist();
    // Pins the size, so adding or removing a name requires a change here too.
    QCOMPARE(names.size(), 46);
    QVERIFY(names.contains(QStringLiteral("aksiyon (yabanci)")));
    QVERIFY(names.contains(QStringLiteral("gercek hikaye / biyografi")));
    QVERIFY(names.contains(QStringLiteral("apple tv+")));
    QVERIFY(names.contains(QStringLiteral("mubi filmler")));
    // This is the folded name of category 2, whose movies the category filter test expects to be
    // dropped.
    QVERIFY(!names.contains(QStringLiteral("yabanci diziler")));
}

// Supplies main() with a QCoreApplication, as no GUI is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestRows)
#include "tst_rows.moc"
