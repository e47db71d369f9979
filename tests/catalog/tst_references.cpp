/*
 * Runs the item-reference check over a table of item maps, comparing its verdict with the one
 * stated in the row. The two row builders supply a movie map and an episode map that must pass;
 * most cases copy one of them and alter a single key, so a wrong verdict points at that key. Qt
 * Test calls the _data slot first and then the test slot once per table row, handing over the
 * values by column name.
 */
#include "catalog/references.h"

#include <QTest>

namespace {

const QString scope = QStringLiteral("acc-1:v3");

QVariantMap movieRow()
{
    return QVariantMap{
        {QStringLiteral("id"), QStringLiteral("42")},
        {QStringLiteral("kind"), QStringLiteral("movie")},
        {QStringLiteral("title"), QStringLiteral("Film")},
        {QStringLiteral("sourceTitle"), QStringLiteral("Film")},
        {QStringLiteral("categoryID"), QStringLiteral("1")},
        {QStringLiteral("categoryName"), QStringLiteral("Komedi")},
        {QStringLiteral("artworkURL"), QStringLiteral("https://img.example/a%20b.jpg")},
        {QStringLiteral("extension"), QStringLiteral("mkv")},
        {QStringLiteral("scope"), scope},
        {QStringLiteral("seriesID"), QString()},
        {QStringLiteral("season"), 0},
        {QStringLiteral("episode"), 0},
        {QStringLiteral("description"), QString()},
        {QStringLiteral("releaseYear"), 0},
        {QStringLiteral("_search"), QStringLiteral("film")},
    };
}

// Starts from the movie map and replaces four values; insert overwrites an existing key, so the
// key set stays the same as for a movie.
QVariantMap episodeRow()
{
    QVariantMap item = movieRow();
    item.insert(QStringLiteral("kind"), QStringLiteral("episode"));
    item.insert(QStringLiteral("seriesID"), QStringLiteral("7"));
    item.insert(QStringLiteral("season"), 1);
    item.insert(QStringLiteral("episode"), 3);
    return item;
}

} // namespace

class TestReferences : public QObject
{
    Q_OBJECT

private slots:
    void isValidItemReference_data();
    void isValidItemReference();
};

void TestReferences::isValidItemReference_data()
{
    QTest::addColumn<QVariantMap>("item");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<bool>("valid");

    // Both helpers take the map by value, so the shared movie and episode maps stay unchanged from
    // case to case. Removing a key and setting it to an empty string are separate cases.
    const auto with = [](QVariantMap item, const QString &key, const QVariant &value) {
        item.insert(key, value);
        return item;
    };
    const auto without = [](QVariantMap item, const QString &key) {
        item.remove(key);
        return item;
    };
    const QVariantMap movie = movieRow();
    const QVariantMap episode = episodeRow();

    QTest::newRow("catalogue row") << movie << scope << true;
    QTest::newRow("episode") << episode << scope << true;
    // The map still says acc-1:v3, so a reference built under an earlier scope must fail.
    QTest::newRow("scope changed") << movie << QStringLiteral("acc-1:v4") << false;
    QTest::newRow("no scope") << without(movie, QStringLiteral("scope")) << scope << false;
    // A missing key reads as an empty string, which would equal the empty expected scope;
    // comparing the two is therefore not enough.
    QTest::newRow("no scope, empty expected") << without(movie, QStringLiteral("scope")) << QString() << false;
    QTest::newRow("kind Movie") << with(movie, QStringLiteral("kind"), QStringLiteral("Movie")) << scope << false;
    QTest::newRow("kind missing") << without(movie, QStringLiteral("kind")) << scope << false;
    for (const QString &kind : {QStringLiteral("live"), QStringLiteral("series")})
        QTest::newRow(qPrintable(QStringLiteral("kind ") + kind)) << with(movie, QStringLiteral("kind"), kind) << scope << true;
    QTest::newRow("id 007") << with(movie, QStringLiteral("id"), QStringLiteral("007")) << scope << false;
    QTest::newRow("id 12a") << with(movie, QStringLiteral("id"), QStringLiteral("12a")) << scope << false;
    // Numeric ids pass when they are whole, whether stored as an integer or a double; 42.5 does
    // not.
    QTest::newRow("id integer 42") << with(movie, QStringLiteral("id"), 42) << scope << true;
    QTest::newRow("id double 42") << with(movie, QStringLiteral("id"), 42.0) << scope << true;
    QTest::newRow("id 42.5") << with(movie, QStringLiteral("id"), 42.5) << scope << false;
    // The value is below 2^53 and so exact even as a double; it must fail for its length, not for
    // lost precision.
    QTest::newRow("id 16 digits") << with(movie, QStringLiteral("id"), qint64(1234567890123456)) << scope << false;
    // QVariant converts true to the integer 1, so the check has to look at the stored type before
    // converting.
    QTest::newRow("id bool") << with(movie, QStringLiteral("id"), true) << scope << false;
    QTest::newRow("id missing") << without(movie, QStringLiteral("id")) << scope << false;
    QTest::newRow("episode without seriesID") << without(episode, QStringLiteral("seriesID")) << scope << false;
    QTest::newRow("episode with seriesID 0") << with(episode, QStringLiteral("seriesID"), QStringLiteral("0")) << scope << false;
    QTest::newRow("episode with integer seriesID") << with(episode, QStringLiteral("seriesID"), 7) << scope << true;
    // A series id belongs to episodes: a movie may carry it empty or not at all, but not filled.
    QTest::newRow("movie with seriesID") << with(movie, QStringLiteral("seriesID"), QStringLiteral("7")) << scope << false;
    QTest::newRow("movie without seriesID key") << without(movie, QStringLiteral("seriesID")) << scope << true;
    // Extensions must already be in lower case here; the check does not fold them.
    QTest::newRow("extension MKV") << with(movie, QStringLiteral("extension"), QStringLiteral("MKV")) << scope << false;
    QTest::newRow("extension flv") << with(movie, QStringLiteral("extension"), QStringLiteral("flv")) << scope << false;
    QTest::newRow("empty extension") << with(movie, QStringLiteral("extension"), QString()) << scope << true;
    QTest::newRow("no extension") << without(movie, QStringLiteral("extension")) << scope << true;
    QTest::newRow("artwork with query")
        << with(movie, QStringLiteral("artworkURL"), QStringLiteral("https://img.example/a.jpg?x=1")) << scope << false;
    QTest::newRow("artwork over http")
        << with(movie, QStringLiteral("artworkURL"), QStringLiteral("http://img.example/a.jpg")) << scope << false;
    // Artwork must already be in its encoded form, with %20 in place of the space.
    QTest::newRow("artwork not encoded")
        << with(movie, QStringLiteral("artworkURL"), QStringLiteral("https://img.example/a b.jpg")) << scope << false;
    QTest::newRow("empty artwork") << with(movie, QStringLiteral("artworkURL"), QString()) << scope << true;
    // These two keys are refused for being present, even with an empty or invalid value, while an
    // unknown key such as note is tolerated.
    QTest::newRow("url key") << with(movie, QStringLiteral("url"), QString()) << scope << false;
    QTest::newRow("password key") << with(movie, QStringLiteral("password"), QVariant()) << scope << false;
    QTest::newRow("unknown key") << with(movie, QStringLiteral("note"), QStringLiteral("x")) << scope << true;
    QTest::newRow("empty map") << QVariantMap() << scope << false;
}

void TestReferences::isValidItemReference()
{
    QFETCH(QVariantMap, item);
    QFETCH(QString, scope);
    QFETCH(bool, valid);
    // The leading :: is needed because the plain name would find the test slot itself. The scope
    // passed is the fetched local, which hides the constant of the same name.
    QCOMPARE(::isValidItemReference(item, scope), valid);
}

QTEST_GUILESS_MAIN(TestReferences)
#include "tst_references.moc"
