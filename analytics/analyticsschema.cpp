/*
 * Checks analytics events against closed tables of names, parameter keys and value rules, and
 * turns catalogue data into text or hashes that fit those rules. isValidAnalyticsEvent looks up
 * the name, then tests each parameter against the table that holds its key; a key in no table
 * fails the whole event. Free text counts as valid when sanitizeAnalyticsText returns it
 * unchanged, so that filter must give the same answer when run on its own output. The patterns and
 * tables are function-local statics, built on first use and only read afterwards.
 */
#include "analytics/analyticsschema.h"

#include <QCryptographicHash>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace {

constexpr int MaxParameters = 22;
// Longer text is refused outright, not cut, which bounds the input of the pattern searches.
constexpr qsizetype MaxSanitizedInput = 4096;
constexpr int MaxTextLimit = 100;

// Compiled at once, so that later matches only read the shared object.
QRegularExpression compiled(const QString &pattern,
                            QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption)
{
    QRegularExpression expression(pattern, options);
    expression.optimize();
    return expression;
}

// `^…$` would also accept a trailing "\n"; these must cover the whole text.
QRegularExpression fullMatch(const QString &pattern)
{
    return compiled(QRegularExpression::anchoredPattern(pattern));
}

// hasMatch also accepts a match inside a longer text, so the expression must come from fullMatch;
// its anchoring is what makes the match whole.
bool matchesWhole(const QRegularExpression &expression, const QString &text)
{
    return expression.match(text).hasMatch();
}

const QRegularExpression &hexIdPattern()
{
    static const QRegularExpression expression = fullMatch(QStringLiteral("[a-f0-9]{16,64}"));
    return expression;
}

const QRegularExpression &versionPattern()
{
    static const QRegularExpression expression =
        fullMatch(QStringLiteral(R"([0-9]{1,4}\.[0-9]{1,4}\.[0-9]{1,4}([+-][a-zA-Z0-9.-]{1,24})?)"));
    return expression;
}

// The digits are matched as text and not converted, so nothing overflows, and 7 and 07 remain
// different ids with different hashes.
const QRegularExpression &numericIdPattern()
{
    static const QRegularExpression expression = fullMatch(QStringLiteral("[0-9]{1,20}"));
    return expression;
}

// Searched for anywhere in the text, in either letter case. A credential word counts only when a
// colon or equals sign follows: "Secret Garden" passes, "Secret: Garden" is refused. Likewise "50%
// off" passes, while "%20" is taken as an escape.
const QRegularExpression &personalDataPattern()
{
    static const QRegularExpression expression = compiled(
        QStringLiteral(R"([\p{C}\p{Zl}\p{Zp}@]|https?:|ftp:|mailto:|data:|file:|javascript:|://|www\.)"
                       R"(|%[0-9a-fA-F]{2}|(?:username|password|token|secret|session)(?:_id)?\s*[:=])"),
        QRegularExpression::CaseInsensitiveOption);
    return expression;
}

// A standalone 16-character code (pairing codes, voucher codes, keys).
const QRegularExpression &codePattern()
{
    // The lookarounds demand that no letter or digit touches the run: 16 capitals between spaces
    // match, a run of 17 does not. Cutting a text can therefore create a match that the full text
    // did not have.
    static const QRegularExpression expression =
        compiled(QStringLiteral(R"((?<![\p{L}\p{N}])[A-Z0-9]{16}(?![\p{L}\p{N}]))"));
    return expression;
}

// recordEvent silently drops an event whose name is missing here, so a new event needs an entry in
// this set, and a new parameter key needs one in the rule tables below.
const QSet<QString> &eventNames()
{
    static const QSet<QString> names = {
        QStringLiteral("app_screen_view"), QStringLiteral("sign_up"), QStringLiteral("login"),
        QStringLiteral("logout"), QStringLiteral("search"), QStringLiteral("select_content"),
        QStringLiteral("category_select"), QStringLiteral("catalog_page_loaded"),
        QStringLiteral("add_to_wishlist"), QStringLiteral("remove_from_wishlist"),
        QStringLiteral("trial_select"), QStringLiteral("welcome_offer_select"),
        QStringLiteral("view_item_list"), QStringLiteral("select_item"), QStringLiteral("begin_checkout"),
        QStringLiteral("package_open"), QStringLiteral("file_download"), QStringLiteral("update_offered"),
        QStringLiteral("update_selected"), QStringLiteral("update_downloaded"),
        QStringLiteral("update_completed"), QStringLiteral("playback_request"), QStringLiteral("video_start"),
        QStringLiteral("video_progress"), QStringLiteral("video_complete"), QStringLiteral("playback_buffer"),
        QStringLiteral("playback_error"), QStringLiteral("playback_end"),
    };
    return names;
}

QSet<QString> wordSet(const QStringList &words)
{
    return QSet<QString>(words.cbegin(), words.cend());
}

// Words are compared exactly, case included. The windows entry of client_platform has to stay,
// because recordEvent adds that pair before its second check.
const QHash<QString, QSet<QString>> &enumeratedKeys()
{
    static const QHash<QString, QSet<QString>> keys = {
        {QStringLiteral("client_platform"), wordSet({QStringLiteral("windows")})},
        {QStringLiteral("screen_name"),
         wordSet({QStringLiteral("home"), QStringLiteral("live"), QStringLiteral("movies"), QStringLiteral("series"),
                  QStringLiteral("favorites"), QStringLiteral("account"), QStringLiteral("login"),
                  QStringLiteral("register"), QStringLiteral("search"), QStringLiteral("categories"),
                  QStringLiteral("details"), QStringLiteral("player"), QStringLiteral("packages"),
                  QStringLiteral("downloads"), QStringLiteral("settings"), QStringLiteral("support")})},
        {QStringLiteral("content_type"),
         wordSet({QStringLiteral("live"), QStringLiteral("movie"), QStringLiteral("series"),
                  QStringLiteral("episode")})},
        {QStringLiteral("reason"),
         wordSet({QStringLiteral("unknown"), QStringLiteral("network"), QStringLiteral("timeout"),
                  QStringLiteral("unsupported"), QStringLiteral("decode"), QStringLiteral("source_unavailable"),
                  QStringLiteral("access_denied"), QStringLiteral("user_exit"), QStringLiteral("replaced"),
                  QStringLiteral("ended"), QStringLiteral("error"), QStringLiteral("startup"),
                  QStringLiteral("buffering"), QStringLiteral("requested"), QStringLiteral("canceled"),
                  QStringLiteral("unavailable"), QStringLiteral("failed"), QStringLiteral("manual"),
                  QStringLiteral("automatic"), QStringLiteral("startup_timeout"), QStringLiteral("access"),
                  QStringLiteral("user"), QStringLiteral("completed"), QStringLiteral("logout")})},
        {QStringLiteral("status"),
         wordSet({QStringLiteral("requested"), QStringLiteral("playing"), QStringLiteral("ended"),
                  QStringLiteral("error"), QStringLiteral("canceled"), QStringLiteral("closed"),
                  QStringLiteral("available"), QStringLiteral("completed"), QStringLiteral("failed")})},
        {QStringLiteral("method"), wordSet({QStringLiteral("code")})},
        {QStringLiteral("source_platform"),
         wordSet({QStringLiteral("web"), QStringLiteral("pwa"), QStringLiteral("android_tv"),
                  QStringLiteral("macos"), QStringLiteral("windows")})},
        {QStringLiteral("package_id"),
         wordSet({QStringLiteral("1-ay"), QStringLiteral("6-ay"), QStringLiteral("12-ay"),
                  QStringLiteral("1-ay-2-kullanici"), QStringLiteral("6-ay-2-kullanici"),
                  QStringLiteral("12-ay-2-kullanici")})},
        {QStringLiteral("offer_id"),
         wordSet({QStringLiteral("welcome-monthly-50"), QStringLiteral("welcome-monthly-50-v1")})},
        {QStringLiteral("item_list_id"),
         wordSet({QStringLiteral("packages"), QStringLiteral("home"), QStringLiteral("movies"),
                  QStringLiteral("series"), QStringLiteral("live"), QStringLiteral("favorites"),
                  QStringLiteral("search")})},
        {QStringLiteral("file_extension"),
         wordSet({QStringLiteral("exe"), QStringLiteral("apk"), QStringLiteral("dmg")})},
        {QStringLiteral("download_platform"),
         wordSet({QStringLiteral("android_tv"), QStringLiteral("macos"), QStringLiteral("windows")})},
    };
    return keys;
}

// Limits count UTF-16 code units and must agree with the pairs listed in recordEvent. If that list
// allowed 100 for category_name, a 90-character name would leave the filter intact and then fail
// here at 80, losing the whole event.
const QHash<QString, int> &freeTextKeys()
{
    static const QHash<QString, int> keys = {
        {QStringLiteral("content_name"), 100},
        {QStringLiteral("category_name"), 80},
    };
    return keys;
}

// Both bounds are inclusive, and a non-empty allowed list narrows them further. Without fraction
// the value must be whole, whatever type carries it: 3.0 in a double is fine.
struct NumericRule
{
    double minimum = 0;
    double maximum = 0;
    bool fraction = false;
    QList<double> allowed; // empty: any value in range
};

// The upper bound of session_id is 2^53 - 1, up to which a double holds every integer exactly. For
// package_months the list decides: 3 lies within 0 to 12 but is refused, as is 0.
const QHash<QString, NumericRule> &numericKeys()
{
    static const QHash<QString, NumericRule> keys = {
        {QStringLiteral("query_length"), {0, 1000, false, {}}},
        {QStringLiteral("result_count"), {0, 1000000, false, {}}},
        {QStringLiteral("page_number"), {1, 100000, false, {}}},
        {QStringLiteral("startup_ms"), {0, 600000, false, {}}},
        {QStringLiteral("buffer_ms"), {0, 86400000, false, {}}},
        {QStringLiteral("watch_ms"), {0, 86400000, false, {}}},
        {QStringLiteral("duration_ms"), {0, 86400000, false, {}}},
        {QStringLiteral("progress_percent"), {0, 100, true, {}}},
        {QStringLiteral("buffer_count"), {0, 10000, false, {}}},
        {QStringLiteral("session_id"), {1, 9007199254740991.0, false, {}}},
        {QStringLiteral("engagement_time_msec"), {0, 3600000, false, {}}},
        {QStringLiteral("package_months"), {0, 12, false, {1, 6, 12}}},
        {QStringLiteral("package_users"), {0, 2, false, {1, 2}}},
    };
    return keys;
}

// Tests the stored type, not convertibility: a number that toString could turn into text is not
// text.
bool isText(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString;
}

// Only real numbers count: every integer and floating type, whatever its
// width (std::int64_t and size_t wrap as long and unsigned long on Linux).
// A boolean, a text or character, a byte array or a JSON value that would
// convert to a number is not one.
bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool passesNumericRule(const NumericRule &rule, const QVariant &value)
{
    if (!isNumber(value))
        return false;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // NaN has to go before the range check, because both comparisons there are false for it and
    // would let it through.
    if (!ok || !std::isfinite(number))
        return false;
    if (number < rule.minimum || number > rule.maximum)
        return false;
    if (!rule.fraction && std::floor(number) != number)
        return false;
    return rule.allowed.isEmpty() || rule.allowed.contains(number);
}

// The first table holding the key decides alone, so a key belongs in just one of them. An unknown
// key falls through to the numeric lookup, finds no rule and is refused.
bool isValidParameter(const QString &key, const QVariant &value)
{
    const auto &enumerated = enumeratedKeys();
    if (const auto words = enumerated.constFind(key); words != enumerated.cend())
        return isText(value) && words->contains(value.toString());

    const auto &freeText = freeTextKeys();
    if (const auto limit = freeText.constFind(key); limit != freeText.cend()) {
        if (!isText(value))
            return false;
        const QString text = value.toString();
        // A title with a leading space fails, because trimming changes it, so callers filter
        // before they validate. Refused text comes back empty, which differs from the non-empty
        // input.
        return !text.isEmpty() && sanitizeAnalyticsText(text, *limit) == text;
    }

    if (key == QLatin1String("content_id") || key == QLatin1String("category_id"))
        return matchesWhole(hexIdPattern(), value.toString());
    if (key == QLatin1String("app_version") || key == QLatin1String("update_version"))
        return matchesWhole(versionPattern(), value.toString());

    const auto &numeric = numericKeys();
    const auto rule = numeric.constFind(key);
    return rule != numeric.cend() && passesNumericRule(*rule, value);
}

// The first `limit` code units, one fewer when the cut would split a pair.
QString cutWithoutSplittingPairs(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    // limit must be at least 1, which sanitizeAnalyticsText has checked. The early return
    // guarantees that a unit exists at index limit.
    qsizetype length = limit;
    // At limit 100, 99 letters and an emoji make 101 units: index 99 holds the high half and index
    // 100 the low half, so the cut moves back to 99.
    if (text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate())
        --length;
    return text.left(length);
}

} // namespace

bool isValidAnalyticsEvent(const QString &name, const QVariantMap &params)
{
    if (!eventNames().contains(name))
        return false;
    // recordEvent adds two keys before its second check, so 20 other parameters make 22 and pass,
    // while 21 make 23 and fail.
    if (params.size() > MaxParameters)
        return false;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (!isValidParameter(it.key(), it.value()))
            return false;
    }
    return true;
}

QString sanitizeAnalyticsText(const QString &text, int limit)
{
    if (text.size() > MaxSanitizedInput)
        return {};
    if (limit < 1 || limit > MaxTextLimit)
        return {};
    // The patterns report no match at all on broken UTF-16, which would let
    // anything through.
    if (!text.isValidUtf16())
        return {};
    // Both searches see the full text before the cut, so an address or code beyond the limit still
    // gets the text refused.
    if (personalDataPattern().match(text).hasMatch())
        return {};
    if (codePattern().match(text).hasMatch())
        return {};
    // The second trim handles a cut that lands after a space: "ab cd" at limit 3 becomes "ab " and
    // then "ab". Without it the validator's own pass would change the text and refuse it.
    const QString result = cutWithoutSplittingPairs(text.trimmed(), limit).trimmed();
    // A cut can leave a run of exactly 16 at the end; refusing it here keeps
    // the filter idempotent, which the validator relies on.
    if (codePattern().match(result).hasMatch())
        return {};
    return result;
}

QString analyticsContentId(const QVariantMap &item)
{
    static const QSet<QString> kinds = {QStringLiteral("live"), QStringLiteral("movie"), QStringLiteral("series"),
                                        QStringLiteral("episode")};
    // Lower-casing gives Movie and movie the same pseudonym.
    const QString kind = item.value(QStringLiteral("kind")).toString().toLower();
    const QString id = item.value(QStringLiteral("id")).toString();
    if (!kinds.contains(kind) || !matchesWhole(numericIdPattern(), id))
        return {};
    // The kind is part of the hashed text, so movie:42 and series:42 get different pseudonyms.
    return analyticsHash(kind + QLatin1Char(':') + id);
}

// The kind and contentId are not checked here: with an unknown kind or an empty contentId,
// isValidAnalyticsEvent refuses the event later.
QVariantMap analyticsContentParams(const QVariantMap &item, const QString &contentId)
{
    QVariantMap params{
        {QStringLiteral("content_type"), item.value(QStringLiteral("kind")).toString().toLower()},
        {QStringLiteral("content_id"), contentId},
    };
    // The limit equals that of content_name in freeTextKeys, so a non-empty result passes the
    // validator. A missing or refused title only leaves the name out.
    const QString name = sanitizeAnalyticsText(item.value(QStringLiteral("title")).toString(), 100);
    if (!name.isEmpty())
        params.insert(QStringLiteral("content_name"), name);
    return params;
}

// Group words must match exactly, as nothing is lower-cased here; otherwise 1 to 20 digits are
// required.
QString analyticsCategoryId(const QString &category)
{
    static const QSet<QString> groups = {
        QStringLiteral("national"), QStringLiteral("news"),  QStringLiteral("sports"),
        QStringLiteral("kids"),     QStringLiteral("documentary"), QStringLiteral("music"),
        QStringLiteral("local"),    QStringLiteral("themed"), QStringLiteral("radio"),
    };
    if (!groups.contains(category) && !matchesWhole(numericIdPattern(), category))
        return {};
    return analyticsHash(category);
}

// The 32-byte digest gives 64 hex characters, of which 24 (96 bits) are kept. That fits the 16 to
// 64 of hexIdPattern and is exactly what isOwnerHash demands, so with another length loadSettings
// would drop the stored owners.
QString analyticsHash(const QString &text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(24));
}
