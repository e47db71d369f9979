/*
 * Turns a short programme-guide reply into a sorted list of programme entries. parseEpg walks the
 * listings once: each entry yields a title and two times in milliseconds, and one that fails a
 * check is skipped without stopping the rest. The helpers report failure by value, as an empty
 * title or the time 0, and parseEpg's own test turns those into a skip. Too many listings make the
 * whole reply throw.
 */
#include "catalog/epg.h"

#include "catalog/primitives.h"
#include "catalog/normaliser_p.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

constexpr qsizetype listingLimit = 24;
constexpr qsizetype rawTitleLimit = 1024;
constexpr int titleLimit = 512;
// The second and millisecond ranges do not overlap, so size alone tells the unit: 4102444800 is
// far below 946684800000.
constexpr qint64 firstSecond = 946684800;       // 2000-01-01 UTC
constexpr qint64 lastSecond = 4102444800;       // 2100-01-01 UTC
constexpr qint64 firstMs = firstSecond * 1000;
constexpr qint64 lastMs = lastSecond * 1000;
constexpr qint64 dayMs = 86400000;

bool hasControlCharacter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return isControlCharacter(c.unicode()); });
}

// The decoded title when `raw` is canonical Base64 (padded, and encoding the
// bytes again gives the same text) of valid UTF-8 without control characters.
// Qt's decoder also accepts unpadded text, which would turn plain titles such
// as "Sinema" into garbage.
std::optional<QString> decodeBase64Title(const QString &raw)
{
    if (raw.size() % 4 != 0)
        return std::nullopt;
    const QByteArray bytes = raw.toLatin1();
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        bytes, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Encoding again catches stray bits before the padding: "QUJ=" decodes to "AB", which encodes
    // as "QUI=", so it stays plain text.
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok || decoded.decoded.toBase64() != bytes)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result in a QString runs the conversion, so hasError() must be read after it.
    // The test matters for short plain words: "Spor" is canonical Base64 of the bytes 4A 9A 2B,
    // but 9A cannot follow 4A in UTF-8.
    const QString text = utf8.decode(decoded.decoded);
    if (utf8.hasError() || hasControlCharacter(text))
        return std::nullopt;
    return text;
}

// A digit string as a number; anything else (sign, space, overflow) is not.
std::optional<qint64> digitValue(const QString &text)
{
    if (!isAsciiDigits(text))
        return std::nullopt;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

QString programmeTitle(const QJsonValue &value)
{
    const QString raw = value.toString();
    if (raw.isEmpty() || raw.size() > rawTitleLimit)
        return {};
    if (const std::optional<QString> decoded = decodeBase64Title(raw))
        return cleanJsonText(*decoded, titleLimit);
    return cleanJsonText(raw, titleLimit);
}

qint64 firstTimestamp(const QJsonObject &entry, std::initializer_list<QLatin1String> keys)
{
    // Keys are tried in order of preference; a missing or unusable value gives 0 and falls through
    // to the next.
    for (const QLatin1String key : keys) {
        if (const qint64 ms = parseTimestampMs(entry.value(key)))
            return ms;
    }
    return 0;
}

} // namespace

qint64 parseTimestampMs(const QJsonValue &value)
{
    std::optional<qint64> number;
    if (value.isDouble()) {
        // Only the two accepted ranges are ever converted.
        number = wholeNumber(value, firstSecond, lastSecond);
        if (!number)
            number = wholeNumber(value, firstMs, lastMs);
        if (!number)
            return 0;
    } else if (value.isString()) {
        number = digitValue(value.toString());
    } else {
        return 0;
    }
    // A digit string outside both ranges ends here and does not reach the date parser: "20240101"
    // counts as seconds, falls before 2000 and gives 0.
    if (number) {
        if (*number >= firstSecond && *number <= lastSecond)
            return *number * 1000;
        if (*number >= firstMs && *number <= lastMs)
            return *number;
        return 0;
    }
    const QString text = value.toString();
    if (text.size() > 64)
        return 0;
    // Text without a UTC offset is read as local time. The result is not held to 2000 to 2100
    // here; parseEpg does that.
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

QVariantList parseEpg(const QJsonObject &reply)
{
    const QJsonArray listings = reply.value(QLatin1String("epg_listings")).toArray();
    if (listings.size() > listingLimit)
        throw std::runtime_error("epg limit");

    QList<Programme> programmes;
    QSet<QString> seen;
    for (const QJsonValue element : listings) {
        const QJsonObject entry = element.toObject();
        const QString title = programmeTitle(entry.value(QLatin1String("title")));
        const qint64 start = firstTimestamp(entry, {QLatin1String("start_timestamp"), QLatin1String("start")});
        const qint64 end = firstTimestamp(
            entry, {QLatin1String("stop_timestamp"), QLatin1String("end_timestamp"), QLatin1String("end")});
        // Covers unusable times too: a start of 0 is below firstMs, and an end of 0 is not after
        // the start.
        if (title.isEmpty() || start < firstMs || end > lastMs || start >= end || end - start > dayMs)
            continue;
        // The start is all digits, so a "|" inside the title cannot make two different entries
        // share a key. The end is left out: of two entries that differ only there, the first is
        // kept.
        const QString key = QString::number(start) + QLatin1Char('|') + title;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        programmes.append(Programme{{QStringLiteral("title"), title},
                                    {QStringLiteral("startsAt"), start},
                                    {QStringLiteral("endsAt"), end}});
    }
    // Stable, so entries that start together keep the provider's order.
    std::stable_sort(programmes.begin(), programmes.end(), programmeLess);
    QVariantList result;
    result.reserve(programmes.size());
    for (const Programme &programme : std::as_const(programmes))
        result.append(programme);
    return result;
}

bool programmeLess(const Programme &a, const Programme &b)
{
    return a.value(QStringLiteral("startsAt")).toLongLong() < b.value(QStringLiteral("startsAt")).toLongLong();
}
