/*
 * Tests the functions that turn loosely typed JSON fields into an artwork address, a rating and a
 * release year. Fixed tables pin down the individual rules, with raw JSON text parsed by a helper
 * just before the rating and year calls. The address sanitiser is also run over thousands of
 * generated texts and compared with a plain reimplementation built on QUrl. A change to the
 * address rules has to be made in that reference as well, or the comparison fails.
 */
#include "catalog/rows.h"

#include "catalogtesthelpers.h"

#include <QRandomGenerator>
#include <QTest>
#include <QUrl>

namespace {

// The address rules written out plainly with the strict parser, as a
// reference for the sanitiser's shortcut for plain addresses.
QString referenceSanitize(const QString &input)
{
    // The length is tested on the raw input first and once more after encoding, because encoding
    // can make the text longer.
    if (input.size() > 2048 || input.contains(QLatin1Char('\\')))
        return {};
    // Strict mode refuses a literal space instead of repairing it, so spaces are encoded
    // beforehand. Other characters that the parser refuses, such as a tab, are left in and make
    // the address invalid.
    const QUrl url(QString(input).replace(QLatin1Char(' '), QLatin1String("%20")), QUrl::StrictMode);
    // hasQuery and hasFragment are true even for a bare trailing ? or #, so empty ones are refused
    // too. Searching the whole authority for @ also catches user information that is present but
    // empty.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host(QUrl::FullyDecoded).isEmpty()
        || url.authority().contains(QLatin1Char('@')) || url.hasQuery() || url.hasFragment())
        return {};
    const QString encoded = url.toString(QUrl::FullyEncoded);
    return encoded.size() > 2048 ? QString() : encoded;
}

// Address-like texts: a scheme, a host of random labels and a path drawn
// from characters that the parser treats in different ways.
QStringList addressLikeTexts(int count)
{
    // A fixed seed yields the same texts on each run, so a mismatch can be reproduced.
    QRandomGenerator random(11);
    // Just the first two can lead to an accepted address: http is the wrong scheme, a single slash
    // leaves the host empty, and u@ is user information.
    const QStringList schemes{QStringLiteral("https://"), QStringLiteral("HTTPS://"), QStringLiteral("http://"),
                              QStringLiteral("https:/"), QStringLiteral("https://u@")};
    // Dots, hyphens and underscores can land anywhere, so some hosts have empty labels or odd
    // edges that the parser must judge.
    const QString hostCharacters = QStringLiteral("abcxyz019-.A_");
    // A % may be followed by any of the other characters, giving both valid and broken escapes.
    // The u prefix keeps the two non-ASCII letters as UTF-16.
    const QString pathCharacters = QStringLiteral(u"abzAZ09-._~/%20 ?#:@!$&'()*+,;=[]|^{}\\çİ");
    // bounded leaves out its upper limit, so the index stays inside the alphabet. The generator is
    // captured by reference, so each draw continues the same sequence.
    const auto draw = [&](const QString &alphabet, int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += alphabet.at(random.bounded(alphabet.size()));
        return text;
    };
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        // Hosts get 1 to 9 random characters, and about half of them .com as well.
        QString host = draw(hostCharacters, random.bounded(1, 10));
        if (random.bounded(2))
            host += QStringLiteral(".com");
        QString text = schemes.at(random.bounded(schemes.size())) + host;
        // Zero comes up in about one of four draws, leaving the address without a path; otherwise
        // a slash and 0 to 11 characters follow.
        if (random.bounded(4))
            text += QLatin1Char('/') + draw(pathCharacters, random.bounded(0, 12));
        texts.append(text);
    }
    return texts;
}

} // namespace

class TestRowFields : public QObject
{
    Q_OBJECT

private slots:
    void sanitizeArtworkUrl_data();
    void sanitizeArtworkUrl();
    void sanitizerMatchesReference();
    void normalizeRating_data();
    void normalizeRating();
    void extractReleaseYear_data();
    void extractReleaseYear();
};

// An empty expected string means that the address is refused.
void TestRowFields::sanitizeArtworkUrl_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("expected");

    // The prefix is 20 characters long, so 2028 letters bring the whole address to exactly 2048,
    // the longest accepted length.
    const QString longPath = QStringLiteral("https://img.example/") + QString(2048 - 20, QLatin1Char('a'));
    QTest::newRow("https") << QJsonValue(QStringLiteral("https://img.example/p/1.jpg"))
                           << QStringLiteral("https://img.example/p/1.jpg");
    // Scheme and host are lower-cased, but the path keeps its capital P because paths are
    // case-sensitive.
    QTest::newRow("upper-case scheme and host") << QJsonValue(QStringLiteral("HTTPS://IMG.Example/P.jpg"))
                                                << QStringLiteral("https://img.example/P.jpg");
    QTest::newRow("space in path") << QJsonValue(QStringLiteral("https://img.example/a b.jpg"))
                                   << QStringLiteral("https://img.example/a%20b.jpg");
    // An existing %20 must not turn into %2520.
    QTest::newRow("already encoded space") << QJsonValue(QStringLiteral("https://img.example/a%20b.jpg"))
                                           << QStringLiteral("https://img.example/a%20b.jpg");
    // The letter ç is two bytes in UTF-8, C3 and A7, and each becomes one percent escape.
    QTest::newRow("non-ASCII path") << QJsonValue(QStringLiteral(u"https://img.example/çay.jpg"))
                                    << QStringLiteral("https://img.example/%C3%A7ay.jpg");
    QTest::newRow("port") << QJsonValue(QStringLiteral("https://img.example:8443/x.jpg"))
                          << QStringLiteral("https://img.example:8443/x.jpg");
    QTest::newRow("http") << QJsonValue(QStringLiteral("http://img.example/x.jpg")) << QString();
    QTest::newRow("no scheme") << QJsonValue(QStringLiteral("img.example/x.jpg")) << QString();
    QTest::newRow("user information") << QJsonValue(QStringLiteral("https://user:pw@img.example/x.jpg")) << QString();
    QTest::newRow("empty user information") << QJsonValue(QStringLiteral("https://@img.example/x.jpg")) << QString();
    QTest::newRow("query") << QJsonValue(QStringLiteral("https://img.example/x.jpg?w=300")) << QString();
    QTest::newRow("empty query") << QJsonValue(QStringLiteral("https://img.example/x.jpg?")) << QString();
    QTest::newRow("fragment") << QJsonValue(QStringLiteral("https://img.example/x.jpg#top")) << QString();
    QTest::newRow("empty fragment") << QJsonValue(QStringLiteral("https://img.example/x.jpg#")) << QString();
    QTest::newRow("backslash") << QJsonValue(QStringLiteral("https://img.example/a\\b.jpg")) << QString();
    QTest::newRow("no host") << QJsonValue(QStringLiteral("https:///x.jpg")) << QString();
    QTest::newRow("bad percent") << QJsonValue(QStringLiteral("https://img.example/%zz.jpg")) << QString();
    QTest::newRow("tab") << QJsonValue(QStringLiteral("https://img.example/a\tb.jpg")) << QString();
    QTest::newRow("2048 characters") << QJsonValue(longPath) << longPath;
    QTest::newRow("2049 characters") << QJsonValue(longPath + QLatin1Char('a')) << QString();
    // Encoding grows each "ç" from one character to six.
    QTest::newRow("longer than 2048 once encoded")
        << QJsonValue(QStringLiteral("https://img.example/") + QString(500, QChar(0x00e7))) << QString();
    // From 520 characters, the case above grows to 20 + 500 * 6 = 3020. The remaining cases show
    // that an empty string, a number and null all give an empty result.
    QTest::newRow("empty") << QJsonValue(QString()) << QString();
    QTest::newRow("number") << QJsonValue(5) << QString();
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QString();
}

void TestRowFields::sanitizeArtworkUrl()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, expected);
    const QString sanitised = ::sanitizeArtworkUrl(value);
    QCOMPARE(sanitised, expected);
    // Sanitising a result again must not change it, so a stored address can pass through the
    // function any number of times.
    if (!sanitised.isEmpty())
        QCOMPARE(::sanitizeArtworkUrl(sanitised), sanitised);
}

void TestRowFields::sanitizerMatchesReference()
{
    int accepted = 0;
    for (const QString &text : addressLikeTexts(5000)) {
        const QString sanitised = ::sanitizeArtworkUrl(text);
        QCOMPARE(sanitised, referenceSanitize(text));
        // Unlike in the table test, refused texts are included here: an empty string must come
        // back empty.
        QCOMPARE(::sanitizeArtworkUrl(sanitised), sanitised);
        accepted += sanitised.isEmpty() ? 0 : 1;
    }
    // The texts must reach both outcomes to say anything.
    QVERIFY(accepted > 200);
    // Together the two bounds demand at least 201 accepted and 201 refused texts out of 5000.
    QVERIFY(accepted < 4800);
}

void TestRowFields::normalizeRating_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<double>("rating");
    QTest::addColumn<bool>("imdb");

    // A negative value can stand for "no rating" because accepted ratings are above 0 and at most
    // 10.
    const double none = -1;
    QTest::newRow("comma decimal") << QByteArray(R"j({"rating": "7,8"})j") << 7.8 << false;
    // Five-based values are doubled: 4.5 becomes 9.0. A value of 6 would become 12 and is refused
    // further down.
    QTest::newRow("five-based") << QByteArray(R"j({"rating_5based": 4.5})j") << 9.0 << false;
    // A zero counts as unrated, so the search moves on to the next key and the IMDb flag stays
    // false.
    QTest::newRow("imdb zero, then rating") << QByteArray(R"j({"imdb_rating": "0", "rating": 8.1})j") << 8.1 << false;
    QTest::newRow("imdb over ten passed over") << QByteArray(R"j({"imdb_rating": 11, "vote_average": "6"})j") << 6.0 << false;
    QTest::newRow("imdb wins") << QByteArray(R"j({"imdb_rating": "7.1", "rating": 9})j") << 7.1 << true;
    QTest::newRow("rating_imdb") << QByteArray(R"j({"rating_imdb": " 6.5 ", "rating": 9})j") << 6.5 << true;
    QTest::newRow("ten exactly") << QByteArray(R"j({"rating": 10})j") << 10.0 << false;
    QTest::newRow("five-based over five") << QByteArray(R"j({"rating_5based": 6})j") << none << false;
    QTest::newRow("empty string") << QByteArray(R"j({"rating": ""})j") << none << false;
    QTest::newRow("text") << QByteArray(R"j({"rating": "N/A"})j") << none << false;
    QTest::newRow("nan text") << QByteArray(R"j({"rating": "nan", "rating_5based": "inf"})j") << none << false;
    QTest::newRow("negative") << QByteArray(R"j({"rating": -3})j") << none << false;
    // Values of the wrong type do not end the search: true is not read as 1, and the third key
    // supplies the 5.
    QTest::newRow("bool and null passed over") << QByteArray(R"j({"imdb_rating": true, "rating": null, "vote_average": 5})j")
                                               << 5.0 << false;
    QTest::newRow("no key") << QByteArray(R"j({"stars": 5})j") << none << false;
}

void TestRowFields::normalizeRating()
{
    QFETCH(QByteArray, row);
    QFETCH(double, rating);
    QFETCH(bool, imdb);
    CatalogItem item;
    ::normalizeRating(item, jsonObject(row));
    // With no usable rating the item must stay empty; neither key may be written with a
    // placeholder.
    if (rating < 0) {
        QVERIFY(item.isEmpty());
        return;
    }
    QCOMPARE(item.size(), 2);
    // QCOMPARE compares doubles with a small relative tolerance, so parsed decimals such as 7.8
    // need not match bit for bit.
    QCOMPARE(item.value(QStringLiteral("rating")).toDouble(), rating);
    QCOMPARE(item.value(QStringLiteral("ratingIsIMDb")).toBool(), imdb);
}

void TestRowFields::extractReleaseYear_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("expected");

    const QString noYear = QStringLiteral("Movie");
    // This title offers 2018 as a fallback. An expected 0 beside it proves that a bad field ends
    // the search, while 2018 proves that the field was treated as absent.
    const QString titled = QStringLiteral("Movie (2018)");
    QTest::newRow("year number") << QByteArray(R"j({"year": 2019})j") << noYear << 2019;
    QTest::newRow("year text") << QByteArray(R"j({"year": " 2019 "})j") << noYear << 2019;
    QTest::newRow("year 0 ends the search") << QByteArray(R"j({"year": 0})j") << titled << 0;
    QTest::newRow("year \"0\"") << QByteArray(R"j({"year": "0"})j") << titled << 0;
    QTest::newRow("year true") << QByteArray(R"j({"year": true})j") << titled << 0;
    // 1899 and 2100 both lie outside the accepted years, whether given as a number or as text.
    QTest::newRow("year 1899") << QByteArray(R"j({"year": 1899})j") << titled << 0;
    QTest::newRow("year 2100") << QByteArray(R"j({"year": "2100"})j") << titled << 0;
    QTest::newRow("year fraction") << QByteArray(R"j({"year": 2019.5})j") << titled << 0;
    // The value is far beyond the range of int, where a direct conversion would be undefined, so
    // the range has to be tested on the double.
    QTest::newRow("year 1e300") << QByteArray(R"j({"year": 1e300})j") << titled << 0;
    QTest::newRow("release_date without day") << QByteArray(R"j({"release_date": "2019"})j") << titled << 0;
    // Blank text and null count as absent, unlike 0 or true, so the title decides.
    QTest::newRow("empty year falls through") << QByteArray(R"j({"year": "  "})j") << titled << 2018;
    QTest::newRow("null year falls through") << QByteArray(R"j({"year": null})j") << titled << 2018;
    QTest::newRow("release_year") << QByteArray(R"j({"release_year": "2001"})j") << titled << 2001;
    QTest::newRow("releaseYear") << QByteArray(R"j({"releaseYear": 1999})j") << noYear << 1999;
    // Fields are checked against each other: 2019 and 2020 disagree and give 0, while equal years
    // in the next case give 2019.
    QTest::newRow("year and different date") << QByteArray(R"j({"year": "2019", "releaseDate": "2020-01-02"})j") << noYear << 0;
    QTest::newRow("year and same date") << QByteArray(R"j({"year": "2019", "releaseDate": "2019-05-06"})j") << noYear << 2019;
    QTest::newRow("date") << QByteArray(R"j({"release_date": "2015-03-04"})j") << noYear << 2015;
    QTest::newRow("date-time") << QByteArray(R"j({"releaseDate": "2015-03-04T10:20:30Z"})j") << noYear << 2015;
    QTest::newRow("date-time with ms") << QByteArray(R"j({"releaseDate": "2015-03-04T10:20:30.250+03:00"})j") << noYear << 2015;
    // The text has the shape of a date, but February has no 30th day. A malformed time after a
    // good date voids the whole value too.
    QTest::newRow("impossible date") << QByteArray(R"j({"releaseDate": "2015-02-30"})j") << titled << 0;
    QTest::newRow("bad time") << QByteArray(R"j({"releaseDate": "2015-03-04Tlater"})j") << titled << 0;
    QTest::newRow("date number") << QByteArray(R"j({"releaseDate": 2015})j") << titled << 0;
    // With an empty object the title is the sole source. The year must stand in round or square
    // brackets at the end, outer spaces aside.
    QTest::newRow("title round brackets") << QByteArray("{}") << QStringLiteral("Movie (2019)") << 2019;
    QTest::newRow("title square brackets") << QByteArray("{}") << QStringLiteral("Movie [2019]") << 2019;
    // Repeating the same year is harmless; two different years leave no clear answer and give 0.
    QTest::newRow("title same year twice") << QByteArray("{}") << QStringLiteral("Movie (2019) [2019]") << 2019;
    QTest::newRow("title two years") << QByteArray("{}") << QStringLiteral("Movie (2018) (2019)") << 0;
    QTest::newRow("title year not at end") << QByteArray("{}") << QStringLiteral("Movie (2019) Extended") << 0;
    QTest::newRow("title outer spaces") << QByteArray("{}") << QStringLiteral(" Movie (2019) ") << 2019;
    QTest::newRow("title bare year") << QByteArray("{}") << QStringLiteral("Movie 2019") << 0;
    QTest::newRow("title 1850") << QByteArray("{}") << QStringLiteral("Movie (1850)") << 0;
    // These are the digits 2019 in another script. A Unicode-aware digit test would accept them,
    // so the match has to be limited to ASCII digits.
    QTest::newRow("title Arabic-Indic digits") << QByteArray("{}") << QStringLiteral(u"Movie (\u0662\u0660\u0661\u0669)") << 0;
}

void TestRowFields::extractReleaseYear()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, title);
    QFETCH(int, expected);
    QCOMPARE(::extractReleaseYear(jsonObject(row), title), expected);
}

QTEST_GUILESS_MAIN(TestRowFields)
#include "tst_rowfields.moc"
