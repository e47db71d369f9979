/*
 * Checks the rules for analytics events: which names and parameters the validator accepts, how
 * free text is filtered, and how content and category ids are hashed. Most checks are tables of
 * rows that pair an input with its expected result, often one value on a limit and one just past
 * it. The parts are also tested against each other, as filtered titles and hashes are fed back
 * into the validator and must pass it. The functions are called directly, with no client, server
 * or event loop involved.
 */
#include "analytics/analyticsschema.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

// 31 valid parameters, one per known key, to build full and overfull maps.
QVariantMap oneOfEachKey()
{
    // Each value has to stay valid by itself: tests that take a part of this map expect it to fail
    // for its size or for an added key, not for a bad value. The listing order has no effect,
    // since QVariantMap sorts by key.
    return {
        {QStringLiteral("client_platform"), QStringLiteral("windows")},
        {QStringLiteral("screen_name"), QStringLiteral("home")},
        {QStringLiteral("content_type"), QStringLiteral("movie")},
        {QStringLiteral("reason"), QStringLiteral("user")},
        {QStringLiteral("status"), QStringLiteral("closed")},
        {QStringLiteral("method"), QStringLiteral("code")},
        {QStringLiteral("source_platform"), QStringLiteral("web")},
        {QStringLiteral("package_id"), QStringLiteral("1-ay")},
        {QStringLiteral("offer_id"), QStringLiteral("welcome-monthly-50")},
        {QStringLiteral("item_list_id"), QStringLiteral("packages")},
        {QStringLiteral("file_extension"), QStringLiteral("exe")},
        {QStringLiteral("download_platform"), QStringLiteral("windows")},
        {QStringLiteral("content_name"), QStringLiteral("Film")},
        {QStringLiteral("category_name"), QStringLiteral("Aksiyon")},
        {QStringLiteral("content_id"), QStringLiteral("0123456789abcdef01234567")},
        {QStringLiteral("category_id"), QStringLiteral("0123456789abcdef")},
        {QStringLiteral("app_version"), QStringLiteral("1.0.6")},
        {QStringLiteral("update_version"), QStringLiteral("1.1.0-beta.2")},
        {QStringLiteral("query_length"), 3},
        {QStringLiteral("result_count"), 10},
        {QStringLiteral("page_number"), 1},
        {QStringLiteral("startup_ms"), 1200},
        {QStringLiteral("buffer_ms"), 300},
        {QStringLiteral("watch_ms"), 60000},
        {QStringLiteral("duration_ms"), 5400000},
        {QStringLiteral("progress_percent"), 50},
        {QStringLiteral("buffer_count"), 1},
        {QStringLiteral("session_id"), 1234},
        {QStringLiteral("engagement_time_msec"), 1000},
        {QStringLiteral("package_months"), 6},
        {QStringLiteral("package_users"), 2},
    };
}

// A QVariantMap iterates in key order, so a given count picks the same keys on each run. From
// oneOfEachKey(), 22 entries run from app_version to query_length, and the 23rd is reason. A count
// above the map's size returns the whole map.
QVariantMap firstEntries(const QVariantMap &map, int count)
{
    QVariantMap result;
    for (auto it = map.cbegin(); it != map.cend() && result.size() < count; ++it)
        result.insert(it.key(), it.value());
    return result;
}

// A map with a single entry makes the row's result depend on that key and value alone.
QVariantMap one(const char *key, const QVariant &value)
{
    return {{QString::fromLatin1(key), value}};
}

QString repeated(QChar c, int count)
{
    return QString(count, c);
}

// What Qt's JSON parser makes of an escaped lone surrogate.
QString fromJsonString(const QByteArray &escaped)
{
    // The argument is spliced in as it is, so it must already be legal inside a JSON string.
    // Callers pass the backslash escape itself and leave the decoding to the parser.
    const QByteArray json = "{\"t\":\"" + escaped + "\"}";
    return QJsonDocument::fromJson(json).object().value(QStringLiteral("t")).toString();
}

// Equals analyticsHash of "movie:42", which a hashVectors row pins down. The content id rows reuse
// it to show that different spellings of the item lead to one id.
const QString kMovie42 = QStringLiteral("24feea760702d90280bfb851");

} // namespace

// Qt Test finds the tests through the private slots. A slot ending in _data fills the table for
// the slot with the same base name, which then runs once per row, so the two names must be changed
// together.
class TestAnalyticsSchema : public QObject
{
    Q_OBJECT

private slots:
    void validity_data();
    void validity();
    void everyKnownNameIsAccepted();
    void keyOutsideListSpoilsValidEvent();
    void sanitize_data();
    void sanitize();
    void sanitizedNamesPassTheValidator_data();
    void sanitizedNamesPassTheValidator();
    void contentId_data();
    void contentId();
    void categoryId_data();
    void categoryId();
    void hashVectors_data();
    void hashVectors();
};

void TestAnalyticsSchema::validity_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<bool>("valid");

    const QString view = QStringLiteral("app_screen_view");
    // This is 2^53 - 1, the top of the range in which a double holds each integer exactly. One
    // step further, 2^53 and 2^53 + 1 become the same double.
    const qlonglong maxSafe = 9007199254740991LL;

    QTest::newRow("known name, no parameters") << view << QVariantMap() << true;
    QTest::newRow("unknown name, no parameters") << QStringLiteral("page_view") << QVariantMap() << false;
    QTest::newRow("name is case-sensitive") << QStringLiteral("Login") << QVariantMap() << false;
    QTest::newRow("empty name") << QString() << QVariantMap() << false;

    // The three rows fix the limit at 22 parameters: 31 and 23 fail although the values are valid,
    // 22 passes.
    QTest::newRow("all 31 keys") << view << oneOfEachKey() << false;
    QTest::newRow("22 parameters") << view << firstEntries(oneOfEachKey(), 22) << true;
    QTest::newRow("23 parameters") << view << firstEntries(oneOfEachKey(), 23) << false;

    QTest::newRow("enum word") << view << one("content_type", QStringLiteral("movie")) << true;
    QTest::newRow("enum capitalised") << view << one("content_type", QStringLiteral("Movie")) << false;
    QTest::newRow("enum as number") << view << one("content_type", 1) << false;
    // The byte array and the JSON value below carry the same text as the accepted row, so they can
    // fail on their type alone.
    QTest::newRow("enum as bytes") << view << one("content_type", QByteArray("movie")) << false;
    QTest::newRow("enum as json") << view << one("content_type", QVariant::fromValue(QJsonValue(QStringLiteral("movie"))))
                                  << false;
    // The word is compared as it stands; a trailing blank is not trimmed away first.
    QTest::newRow("enum with blank") << view << one("status", QStringLiteral("closed ")) << false;
    QTest::newRow("reason outside list") << view << one("reason", QStringLiteral("bogus")) << false;
    QTest::newRow("package id") << view << one("package_id", QStringLiteral("12-ay-2-kullanici")) << true;
    QTest::newRow("platform as bool") << view << one("client_platform", true) << false;

    // A percentage may have a fraction, while a millisecond value must be whole: 25.5 passes here,
    // 1000.5 fails below and 1000.0 passes because nothing follows the point.
    QTest::newRow("progress fraction") << view << one("progress_percent", 25.5) << true;
    QTest::newRow("progress 100") << view << one("progress_percent", 100) << true;
    QTest::newRow("progress 100.5") << view << one("progress_percent", 100.5) << false;
    QTest::newRow("watch fraction") << view << one("watch_ms", 1000.5) << false;
    QTest::newRow("watch whole double") << view << one("watch_ms", 1000.0) << true;
    QTest::newRow("watch negative") << view << one("watch_ms", -1) << false;
    // The upper bounds belong to the limits: 86400000 ms is 24 hours and 600000 ms is 10 minutes,
    // and one millisecond more fails in both cases.
    QTest::newRow("watch at max") << view << one("watch_ms", 86400000) << true;
    QTest::newRow("watch over max") << view << one("watch_ms", 86400001) << false;
    QTest::newRow("startup at max") << view << one("startup_ms", 600000) << true;
    QTest::newRow("startup over max") << view << one("startup_ms", 600001) << false;
    // Lower bounds differ by key: page_number starts at 1, while query_length accepts 0.
    QTest::newRow("page 0") << view << one("page_number", 0) << false;
    QTest::newRow("page 1") << view << one("page_number", 1) << true;
    QTest::newRow("query length 0") << view << one("query_length", 0) << true;
    QTest::newRow("session 2^53-1") << view << one("session_id", maxSafe) << true;
    // The conversion to double is exact at this value, so it must pass just like the integer.
    QTest::newRow("session 2^53-1 as double") << view << one("session_id", double(maxSafe)) << true;
    QTest::newRow("session 2^53") << view << one("session_id", maxSafe + 1) << false;
    // As an unsigned value this takes another type than the row above, and the bound must hold for
    // both.
    QTest::newRow("session 2^53 unsigned") << view << one("session_id", qulonglong(maxSafe) + 1) << false;
    QTest::newRow("session 0") << view << one("session_id", 0) << false;
    // Months are not a plain range: 3 fails although 12 passes here and 6 passes as part of the
    // 22-parameter map.
    QTest::newRow("months 3") << view << one("package_months", 3) << false;
    QTest::newRow("months 12") << view << one("package_months", 12) << true;
    QTest::newRow("months 0") << view << one("package_months", 0) << false;
    QTest::newRow("users 2") << view << one("package_users", 2) << true;
    QTest::newRow("users 0") << view << one("package_users", 0) << false;
    // QVariant would turn true into 1 and the text "12" into 12. These rows therefore fail only if
    // the stored type is checked before any conversion.
    QTest::newRow("count as bool") << view << one("buffer_count", true) << false;
    QTest::newRow("count as text") << view << one("result_count", QStringLiteral("12")) << false;
    QTest::newRow("count as bytes") << view << one("result_count", QByteArray("12")) << false;
    QTest::newRow("count as json") << view << one("result_count", QVariant::fromValue(QJsonValue(12))) << false;
    QTest::newRow("count as null") << view << one("result_count", QVariant()) << false;
    QTest::newRow("count unsigned") << view << one("result_count", 12u) << true;
    QTest::newRow("count 64-bit unsigned") << view << one("result_count", qulonglong(12)) << true;
    QTest::newRow("count float") << view << one("result_count", 12.0f) << true;
    // What std::int64_t and size_t wrap as on Linux, and the narrow integers.
    QTest::newRow("count int64_t") << view << one("result_count", QVariant::fromValue(std::int64_t(12))) << true;
    QTest::newRow("count size_t") << view << one("result_count", QVariant::fromValue(std::size_t(12))) << true;
    // QVariant keeps long and unsigned long as types of their own, separate from qlonglong and
    // qulonglong even where the widths match. A check that lists just the 64-bit Qt types would
    // refuse them.
    QTest::newRow("count long") << view << one("result_count", QVariant::fromValue(12L)) << true;
    QTest::newRow("count unsigned long") << view << one("result_count", QVariant::fromValue(12UL)) << true;
    QTest::newRow("count short") << view << one("result_count", QVariant::fromValue(short(12))) << true;
    QTest::newRow("count unsigned short") << view << one("result_count", QVariant::fromValue(ushort(12))) << true;
    QTest::newRow("count char") << view << one("result_count", QVariant::fromValue(char(12))) << true;
    QTest::newRow("count signed char") << view << one("result_count", QVariant::fromValue(qint8(12))) << true;
    QTest::newRow("count unsigned char") << view << one("result_count", QVariant::fromValue(quint8(12))) << true;
    QTest::newRow("session 2^53 as int64_t")
        << view << one("session_id", QVariant::fromValue(std::int64_t(maxSafe) + 1)) << false;
    // The sign must survive the widening: read as unsigned, short(-1) would be 65535, which lies
    // inside the range of watch_ms.
    QTest::newRow("watch negative short") << view << one("watch_ms", QVariant::fromValue(short(-1))) << false;
    // Character types hold integers too, but they stand for text, so they are refused even when
    // the code would be a valid count.
    QTest::newRow("count as QChar") << view << one("result_count", QVariant::fromValue(QChar(u'7'))) << false;
    QTest::newRow("count as char16_t") << view << one("result_count", QVariant::fromValue(char16_t(12))) << false;
    QTest::newRow("count as char32_t") << view << one("result_count", QVariant::fromValue(char32_t(12))) << false;
    // NaN compares false with any bound, so a check that merely rejects "below minimum or above
    // maximum" would let it through.
    QTest::newRow("count NaN") << view << one("result_count", std::numeric_limits<double>::quiet_NaN()) << false;
    QTest::newRow("count infinity") << view << one("result_count", std::numeric_limits<double>::infinity()) << false;
    // Tested apart from the counts because this key accepts fractions, so a test for whole numbers
    // cannot catch NaN here.
    QTest::newRow("percent NaN") << view << one("progress_percent", std::numeric_limits<double>::quiet_NaN())
                                 << false;

    QTest::newRow("name trimmed") << view << one("content_name", QStringLiteral("Film")) << true;
    // The validator refuses untrimmed text instead of repairing it; trimming is the job of
    // sanitizeAnalyticsText.
    QTest::newRow("name leading blank") << view << one("content_name", QStringLiteral(" Film")) << false;
    QTest::newRow("name trailing blank") << view << one("content_name", QStringLiteral("Film ")) << false;
    QTest::newRow("name empty") << view << one("content_name", QString()) << false;
    QTest::newRow("name as number") << view << one("content_name", 42) << false;
    QTest::newRow("name with address") << view << one("content_name", QStringLiteral("ali@example.com")) << false;
    // Names may have 100 characters and categories 80, the same limits that
    // sanitizedNamesPassTheValidator hands to the filter.
    QTest::newRow("name 100") << view << one("content_name", repeated(u'a', 100)) << true;
    QTest::newRow("name 101") << view << one("content_name", repeated(u'a', 101)) << false;
    QTest::newRow("category 80") << view << one("category_name", repeated(u'b', 80)) << true;
    QTest::newRow("category 81") << view << one("category_name", repeated(u'b', 81)) << false;
    QTest::newRow("name lone surrogate") << view << one("content_name", fromJsonString("Film \\ud800")) << false;

    QTest::newRow("id 24 hex") << view << one("content_id", kMovie42) << true;
    // Ids are lower-case hex with 16 to 64 digits, both ends included, as the failing rows with 15
    // and 65 digits show.
    QTest::newRow("id 16 hex") << view << one("category_id", repeated(u'f', 16)) << true;
    QTest::newRow("id 64 hex") << view << one("category_id", repeated(u'0', 64)) << true;
    QTest::newRow("id 15 hex") << view << one("content_id", repeated(u'a', 15)) << false;
    QTest::newRow("id 65 hex") << view << one("content_id", repeated(u'a', 65)) << false;
    QTest::newRow("id upper-case hex") << view << one("content_id", kMovie42.toUpper()) << false;
    // In a regular expression, $ also matches before a final newline. A pattern that ends in it
    // would accept this id, so the match has to reach the true end of the text.
    QTest::newRow("id final newline") << view << one("content_id", kMovie42 + u'\n') << false;
    QTest::newRow("id leading newline") << view << one("content_id", u'\n' + kMovie42) << false;
    // Unlike the enum and name keys, an id may arrive as a number. It is judged by its text, here
    // 16 decimal digits, which also count as hex digits.
    QTest::newRow("id as number text form") << view << one("content_id", qulonglong(1234567890123456ULL)) << true;
    QTest::newRow("version") << view << one("app_version", QStringLiteral("1.0.6")) << true;
    // The rows outline the form: three number groups, with four digits accepted and five refused,
    // then an optional suffix after "-" or "+". A suffix may not be empty, and one of 25
    // characters is too long.
    QTest::newRow("version suffix") << view << one("update_version", QStringLiteral("10.20.3000+build.7-x")) << true;
    QTest::newRow("version final newline") << view << one("app_version", QStringLiteral("1.0.6\n")) << false;
    QTest::newRow("version two parts") << view << one("app_version", QStringLiteral("1.0")) << false;
    QTest::newRow("version five digits") << view << one("app_version", QStringLiteral("12345.0.0")) << false;
    QTest::newRow("version empty suffix") << view << one("app_version", QStringLiteral("1.0.6-")) << false;
    QTest::newRow("version long suffix")
        << view << one("app_version", QStringLiteral("1.0.6-") + repeated(u'a', 25)) << false;

    QTest::newRow("unknown key") << view << one("url", QStringLiteral("x")) << false;
    QTest::newRow("key case-sensitive") << view << one("Status", QStringLiteral("closed")) << false;
}

void TestAnalyticsSchema::validity()
{
    QFETCH(QString, name);
    QFETCH(QVariantMap, params);
    QFETCH(bool, valid);
    QCOMPARE(isValidAnalyticsEvent(name, params), valid);
}

void TestAnalyticsSchema::everyKnownNameIsAccepted()
{
    const char *const names[] = {
        "app_screen_view", "sign_up", "login", "logout", "search", "select_content", "category_select",
        "catalog_page_loaded", "add_to_wishlist", "remove_from_wishlist", "trial_select", "welcome_offer_select",
        "view_item_list", "select_item", "begin_checkout", "package_open", "file_download", "update_offered",
        "update_selected", "update_downloaded", "update_completed", "playback_request", "video_start",
        "video_progress", "video_complete", "playback_buffer", "playback_error", "playback_end",
    };
    // The same 22 parameters must pass with each name, so the accepted keys do not depend on the
    // event. QVERIFY2 prints the name, since a loop has no row label to show which one failed.
    for (const char *name : names)
        QVERIFY2(isValidAnalyticsEvent(QString::fromLatin1(name), firstEntries(oneOfEachKey(), 22)), name);
}

void TestAnalyticsSchema::keyOutsideListSpoilsValidEvent()
{
    // Starting from 21 entries leaves room for one more: the added key makes 22, still within the
    // limit, so the refusal comes from the unknown key and not from the count.
    QVariantMap params = firstEntries(oneOfEachKey(), 21);
    QVERIFY(isValidAnalyticsEvent(QStringLiteral("select_content"), params));
    params.insert(QStringLiteral("media_url"), QStringLiteral("movie"));
    QVERIFY(!isValidAnalyticsEvent(QStringLiteral("select_content"), params));
}

void TestAnalyticsSchema::sanitize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");

    // Sixteen upper-case letters and digits. As a separate word this form makes the filter return
    // an empty text; in lower case or with a 17th character it is kept.
    const QString code = QStringLiteral("ABCDEFGH12345678");
    // The surrogate rows rely on the JSON parser keeping a lone surrogate.
    QVERIFY(!fromJsonString("\\ud800").isValidUtf16());
    // Takes two UTF-16 units, so it counts as 2 against a limit and a cut may fall between its
    // halves.
    const QString emoji = QStringLiteral("\U0001F600");

    QTest::newRow("plain") << QStringLiteral("Kara Sevda") << 100 << QStringLiteral("Kara Sevda");
    QTest::newRow("turkish letters") << QStringLiteral("Çağ Öncesi Şölen") << 100 << QStringLiteral("Çağ Öncesi Şölen");
    QTest::newRow("trimmed") << QStringLiteral("  Film  ") << 100 << QStringLiteral("Film");
    QTest::newRow("empty") << QString() << 100 << QString();
    // One suspicious part empties the whole result; the filter does not cut the part out and keep
    // the rest.
    QTest::newRow("at sign") << QStringLiteral("ali@example") << 100 << QString();
    QTest::newRow("www") << QStringLiteral("bak www.example") << 100 << QString();
    QTest::newRow("www upper") << QStringLiteral("WWW.EXAMPLE") << 100 << QString();
    QTest::newRow("http") << QStringLiteral("http:x") << 100 << QString();
    QTest::newRow("https mixed case") << QStringLiteral("HtTpS: film") << 100 << QString();
    QTest::newRow("scheme-less address") << QStringLiteral("a://b") << 100 << QString();
    QTest::newRow("javascript") << QStringLiteral("JavaScript:alert") << 100 << QString();
    // The percent sign matters when two hex digits follow, as in %2F. In "100% Eğlence" a blank
    // follows it, so that title is kept.
    QTest::newRow("percent escape") << QStringLiteral("a%2Fb") << 100 << QString();
    QTest::newRow("percent sign alone") << QStringLiteral("100% Eğlence") << 100 << QStringLiteral("100% Eğlence");
    // The word is refused when "=" or ":" comes after it, with or without a blank between and in
    // either case. "Token Ring" has neither sign and stays.
    QTest::newRow("token equals") << QStringLiteral("token =abc") << 100 << QString();
    QTest::newRow("session id upper colon") << QStringLiteral("SESSION_ID: 5") << 100 << QString();
    QTest::newRow("password colon") << QStringLiteral("password:x") << 100 << QString();
    QTest::newRow("word token alone") << QStringLiteral("Token Ring") << 100 << QStringLiteral("Token Ring");
    QTest::newRow("line break") << QStringLiteral("bir\niki") << 100 << QString();
    QTest::newRow("tab") << QStringLiteral("bir\tiki") << 100 << QString();
    QTest::newRow("line separator") << QStringLiteral("bir\u2028iki") << 100 << QString();
    QTest::newRow("paragraph separator") << QStringLiteral("bir\u2029iki") << 100 << QString();
    QTest::newRow("format character") << QStringLiteral("bir\u200Biki") << 100 << QString();
    QTest::newRow("private use") << QStringLiteral("bir\uE000iki") << 100 << QString();
    QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) + QStringLiteral("film") << 100 << QString();
    // QRegularExpression fails to match a subject that is not valid UTF-16. If the filter took "no
    // match" as harmless, the address behind the lone surrogate would slip through, so broken text
    // has to be refused first.
    QTest::newRow("lone surrogate from json hides address")
        << fromJsonString("Film \\ud800 ali@example.com") << 100 << QString();
    QTest::newRow("lone low surrogate from json") << fromJsonString("\\udc00 www.x") << 100 << QString();
    QTest::newRow("emoji kept") << QStringLiteral("Film ") + emoji << 100 << QStringLiteral("Film ") + emoji;

    QTest::newRow("code word") << QStringLiteral("Kod ") + code + QStringLiteral(" film") << 100 << QString();
    QTest::newRow("code alone") << code << 100 << QString();
    QTest::newRow("code lower case") << code.toLower() << 100 << code.toLower();
    QTest::newRow("code of 17") << code + u'9' << 100 << code + u'9';
    // "Ç" counts as part of the word, so the code no longer stands alone and is kept. The bracket
    // in the next row does end a word, so that code is found.
    QTest::newRow("code after other-script letter") << QStringLiteral("Ç") + code << 100 << QStringLiteral("Ç") + code;
    QTest::newRow("code after punctuation") << QStringLiteral("(") + code + u')' << 100 << QString();

    // The length is checked before trimming: 1 + 4095 + 1 gives 4097 units and an empty result,
    // though trimming would leave 4095. Exactly 4096 units are accepted and then cut to 100.
    QTest::newRow("4097 units") << u' ' + repeated(u'a', 4095) + u' ' << 100 << QString();
    QTest::newRow("4096 units") << repeated(u'a', 4096) << 100 << repeated(u'a', 100);
    // A limit outside 1 to 100 gives an empty result instead of being moved to the nearest valid
    // value.
    QTest::newRow("limit 0") << QStringLiteral("Film") << 0 << QString();
    QTest::newRow("limit negative") << QStringLiteral("Film") << -5 << QString();
    QTest::newRow("limit 101") << QStringLiteral("Film") << 101 << QString();
    QTest::newRow("limit 1") << QStringLiteral("Film") << 1 << QStringLiteral("F");
    // Trimming comes before the cut: "Dünyalı Film" cut to 7 gives "Dünyalı". Cutting first would
    // spend two units on the leading blanks and leave "Dünya".
    QTest::newRow("trim cut trim") << QStringLiteral("  Dünyalı Film  ") << 7 << QStringLiteral("Dünyalı");
    // The cut can expose a new blank: 6 units leave "Film" with two blanks behind it, so the text
    // is trimmed once more.
    QTest::newRow("cut ends in blank") << QStringLiteral("Film  Adı") << 6 << QStringLiteral("Film");

    // The text has 4 units and a limit of 3 falls inside the pair, so the cut moves back to 2.
    QTest::newRow("cut keeps pair whole") << QStringLiteral("ab") + emoji << 3 << QStringLiteral("ab");
    QTest::newRow("cut after pair") << QStringLiteral("ab") + emoji + u'c' << 4 << QStringLiteral("ab") + emoji;
    // Moving back from 1 reaches 0, so nothing is left.
    QTest::newRow("cut inside only pair") << emoji + emoji << 1 << QString();
    // 99 + 2 makes 101 units, and a cut at 100 would split the pair, so 99 remain.
    QTest::newRow("cut at 100 inside pair")
        << repeated(u'x', 99) + emoji << 100 << repeated(u'x', 99);

    // With its 17th character the text is allowed, but the cut to 16 leaves a bare code. The code
    // check therefore has to see the text after the cut; checking the input alone would miss it.
    QTest::newRow("cut leaves code at end") << code + u'Q' << 16 << QString();
    // "Film " takes 5 units and the code 16, so a limit of 21 cuts off exactly the "QRS" that made
    // the word longer.
    QTest::newRow("cut leaves code after word")
        << QStringLiteral("Film ") + code + QStringLiteral("QRS") << 21 << QString();
    QTest::newRow("cut leaves lower run") << code.toLower() + u'q' << 16 << code.toLower();
}

void TestAnalyticsSchema::sanitize()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, expected);

    const QString result = sanitizeAnalyticsText(text, limit);
    QCOMPARE(result, expected);
    // The clamp is needed for the row with limit -5: its result is empty, and 0 <= -5 would fail.
    QVERIFY(result.size() <= std::max(limit, 0));
    QVERIFY(result.isValidUtf16());
    // Filtering twice changes nothing.
    QCOMPARE(sanitizeAnalyticsText(result, limit), result);
}

void TestAnalyticsSchema::sanitizedNamesPassTheValidator_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("long title") << repeated(u'a', 150);
    // The blank is the 100th character, so a plain cut would end in it and the validator would
    // refuse the name.
    QTest::newRow("blank at cut") << repeated(u'a', 99) + QStringLiteral(" bbbb");
    // 83 + 1 + 16 makes 100, so the cut drops just the final Q and leaves a code as the last word.
    // The filter has to empty the name.
    QTest::newRow("code at cut") << repeated(u'a', 83) + QStringLiteral(" ABCDEFGH12345678Q");
    QTest::newRow("pair at cut") << repeated(u'a', 99) + QStringLiteral("\U0001F3AC");
}

void TestAnalyticsSchema::sanitizedNamesPassTheValidator()
{
    QFETCH(QString, title);
    const QString name = sanitizeAnalyticsText(title, 100);
    const QVariantMap params{{QStringLiteral("content_name"), name}};
    // A producer leaves an empty result out; whatever it keeps must pass.
    QVERIFY(name.isEmpty() || isValidAnalyticsEvent(QStringLiteral("select_content"), params));
    // The shorter limit matches category_name. It also moves the cut, so the rows built for 100
    // become plain runs of 80 letters here.
    const QString category = sanitizeAnalyticsText(title, 80);
    QVERIFY(category.isEmpty()
            || isValidAnalyticsEvent(QStringLiteral("category_select"),
                                     {{QStringLiteral("category_name"), category}}));
}

void TestAnalyticsSchema::contentId_data()
{
    QTest::addColumn<QVariantMap>("item");
    QTest::addColumn<QString>("expected");

    // Takes QVariants so that a row can give the id as text or as a number.
    const auto item = [](const QVariant &kind, const QVariant &id) {
        return QVariantMap{{QStringLiteral("kind"), kind}, {QStringLiteral("id"), id}};
    };
    QTest::newRow("movie 12345") << item(QStringLiteral("movie"), QStringLiteral("12345"))
                                 << QStringLiteral("24fab1a4196c9f8758f0e21e");
    // The kind is lower-cased before hashing, so "Movie" and "movie" share one id. The next row
    // shows that the number 42 and the text "42" do too.
    QTest::newRow("capital kind") << item(QStringLiteral("Movie"), QStringLiteral("42")) << kMovie42;
    QTest::newRow("numeric id") << item(QStringLiteral("movie"), 42) << kMovie42;
    QTest::newRow("episode") << item(QStringLiteral("episode"), QStringLiteral("7"))
                             << QStringLiteral("01cfab2d21c02d9b7335e2a8");
    QTest::newRow("live") << item(QStringLiteral("live"), QStringLiteral("1")) << QStringLiteral("ec3fc8d5629b6e35b1b81e09");
    // The hashed text is the kind, a colon and the id. Twenty nines exceed the largest 64-bit
    // unsigned integer, so the id must be handled as text and not be parsed into a number.
    QTest::newRow("20 digits") << item(QStringLiteral("series"), repeated(u'9', 20))
                               << analyticsHash(QStringLiteral("series:") + repeated(u'9', 20));
    QTest::newRow("21 digits") << item(QStringLiteral("series"), repeated(u'9', 21)) << QString();
    // Blanks and newlines are not trimmed from an id; such an item gets an empty result, which
    // means it has no content id.
    QTest::newRow("leading blank") << item(QStringLiteral("movie"), QStringLiteral(" 42")) << QString();
    QTest::newRow("final newline") << item(QStringLiteral("movie"), QStringLiteral("42\n")) << QString();
    QTest::newRow("letter in id") << item(QStringLiteral("movie"), QStringLiteral("4a2")) << QString();
    QTest::newRow("empty id") << item(QStringLiteral("movie"), QString()) << QString();
    QTest::newRow("other kind") << item(QStringLiteral("radio"), QStringLiteral("42")) << QString();
    QTest::newRow("no kind") << QVariantMap{{QStringLiteral("id"), QStringLiteral("42")}} << QString();
}

void TestAnalyticsSchema::contentId()
{
    QFETCH(QVariantMap, item);
    QFETCH(QString, expected);
    QCOMPARE(analyticsContentId(item), expected);
}

void TestAnalyticsSchema::categoryId_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("expected");
    QTest::newRow("group word") << QStringLiteral("sports") << QStringLiteral("1cb542228c76558789d114d3");
    QTest::newRow("provider id") << QStringLiteral("123") << QStringLiteral("a665a45920422f9d417e4867");
    // The category is hashed without a prefix, unlike content ids. "radio" is accepted here
    // although it is refused as a content kind above.
    QTest::newRow("radio") << QStringLiteral("radio") << analyticsHash(QStringLiteral("radio"));
    // Categories are matched with their case, while the kind of an item is lower-cased first, so
    // "Sports" gives no id.
    QTest::newRow("capitalised word") << QStringLiteral("Sports") << QString();
    QTest::newRow("all") << QStringLiteral("all") << QString();
    QTest::newRow("final newline") << QStringLiteral("123\n") << QString();
    QTest::newRow("21 digits") << repeated(u'1', 21) << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestAnalyticsSchema::categoryId()
{
    QFETCH(QString, category);
    QFETCH(QString, expected);
    QCOMPARE(analyticsCategoryId(category), expected);
}

void TestAnalyticsSchema::hashVectors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QStringLiteral("e3b0c44298fc1c149afbf4c8");
    QTest::newRow("movie:42") << QStringLiteral("movie:42") << kMovie42;
    // The letter "ç" is two bytes in UTF-8 but one in Latin-1, so this row fixes the encoding used
    // before hashing. The plain ASCII row above could not tell them apart.
    QTest::newRow("utf-8") << QStringLiteral("çay") << QStringLiteral("168b80f985a501c0438f1683");
}

void TestAnalyticsSchema::hashVectors()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString hash = analyticsHash(text);
    QCOMPARE(hash, expected);
    // anchoredPattern ties the match to both true ends of the text, so extra characters or a final
    // newline fail. Being static, the expression is built once and shared by the rows.
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{24}")));
    QVERIFY(shape.match(hash).hasMatch());
    // Links the two sides of the schema: the 24 digits of a hash must fall within the 16 to 64
    // that the validator accepts for an id.
    QVERIFY(isValidAnalyticsEvent(QStringLiteral("select_content"), {{QStringLiteral("content_id"), hash}}));
}

// No window system is needed to run this. The moc output is included below the class it describes,
// because that class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAnalyticsSchema)
#include "tst_analyticsschema.moc"
