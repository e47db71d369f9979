/*
 * Checks untrusted-size JSON bodies against the limits in JsonLimits and turns them into Qt
 * documents, with two small helpers for loopback URLs and timestamps. parseBoundedJson ties the
 * steps together: JsonScanner walks the raw bytes before a tree exists, parseScannedArrayInParts
 * builds the tree, and BoundsWalk rechecks the finished tree only if a raw string was over the
 * limit. The scan must come first, because the split relies on the element offsets it records. The
 * body is consumed on the way, being wiped whether or not the parse succeeds. A refusal is
 * reported as a null document.
 */
#include "repository/jsonbounds.h"

#include "catalog/parallelchunks.h"
#include "store/dataprotection.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSysInfo>

#include <atomic>
#include <cstring>

namespace {

// Objects with more keys than this index them in a hash set; smaller ones
// are searched linearly, which is faster for the usual handful of keys.
constexpr size_t linearKeyLimit = 48;
constexpr int maximumTimestampLength = 64;

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool endsBareToken(char c)
{
    return c == ',' || c == ']' || c == '}' || isWhitespace(c);
}

// Applies the limits to a tree that is already parsed. The value count runs on across calls, so
// each document needs a fresh instance. Duplicate keys cannot be found here, since a QJsonObject
// holds each key once; the byte scan has to catch them.
class BoundsWalk
{
public:
    bool container(const QJsonValue &value, int depth)
    {
        if (++m_count > JsonLimits::maximumValues || depth > JsonLimits::maximumDepth)
            return false;
        switch (value.type()) {
        case QJsonValue::String:
            // The size is in UTF-16 units after decoding, whereas the scanner measures raw bytes.
            return value.toString().size() <= JsonLimits::maximumStringLength;
        case QJsonValue::Array:
            return array(value.toArray(), depth);
        case QJsonValue::Object:
            return object(value.toObject(), depth);
        default:
            return true;
        }
    }

    bool array(const QJsonArray &array, int depth)
    {
        if (array.size() > JsonLimits::maximumEntries)
            return false;
        for (const QJsonValue &element : array) {
            if (!container(element, depth + 1))
                return false;
        }
        return true;
    }

    bool object(const QJsonObject &object, int depth)
    {
        if (object.size() > JsonLimits::maximumEntries)
            return false;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (it.key().size() > JsonLimits::maximumKeyLength || !container(it.value(), depth + 1))
                return false;
        }
        return true;
    }

    // The top value counts as one and its children sit at depth 1, the same numbering as
    // JsonScanner::value(0). Both must agree, because a passed scan stands in for this walk.
    bool top(const QJsonDocument &document)
    {
        if (++m_count > JsonLimits::maximumValues)
            return false;
        return document.isArray() ? array(document.array(), 0) : object(document.object(), 0);
    }

private:
    qint64 m_count = 0;
};

} // namespace

void JsonScanner::ObjectKeys::clear()
{
    // The views here and in the index may point into decodedAscii, so they go before the strings
    // that back them.
    ascii.clear();
    // Most objects have a few plain keys: the other tables are cleared only
    // when they were used.
    if (!asciiIndex.empty())
        asciiIndex.clear();
    if (!decodedAscii.empty())
        decodedAscii.clear();
    if (!other.isEmpty())
        other.clear();
}

// Returns false for a duplicate, which makes the scan refuse the document. The 48th key fills the
// index with all 48 so far; from the 49th on, the insert into the index does the search.
bool JsonScanner::ObjectKeys::addAscii(std::string_view key)
{
    if (ascii.size() >= linearKeyLimit) {
        if (!asciiIndex.insert(key).second)
            return false;
        ascii.push_back(key);
        return true;
    }
    for (const std::string_view &seen : ascii) {
        if (seen == key)
            return false;
    }
    ascii.push_back(key);
    if (ascii.size() == linearKeyLimit)
        asciiIndex.insert(ascii.begin(), ascii.end());
    return true;
}

// Holds decoded keys with at least one non-ASCII character. Such a key can never equal one in the
// ASCII tables, so neither side has to search the other.
bool JsonScanner::ObjectKeys::addOther(const QString &key)
{
    if (other.contains(key))
        return false;
    other.insert(key);
    return true;
}

// Keeps a view of the bytes and not a copy, so they must stay alive and unchanged during the scan.
// One key table per depth from 0 to maximumDepth is allocated up front.
JsonScanner::JsonScanner(QByteArrayView bytes)
    : m_data(bytes.data()), m_size(bytes.size()),
      m_keysByDepth(size_t(JsonLimits::maximumDepth) + 1)
{
}

void JsonScanner::skipWhitespace()
{
    while (m_position < m_size && isWhitespace(m_data[m_position]))
        ++m_position;
}

bool JsonScanner::scanDocument()
{
    m_position = 0;
    m_valueCount = 0;
    m_longestString = 0;
    m_topElementStarts.clear();
    m_topArrayEnd = -1;
    if (!value(0))
        return false;
    // Whitespace may follow the top value; anything else after it fails the scan.
    skipWhitespace();
    return m_position == m_size;
}

bool JsonScanner::value(int depth)
{
    skipWhitespace();
    // The depth test also guards the index into the key tables, which end at maximumDepth.
    if (depth > JsonLimits::maximumDepth || ++m_valueCount > JsonLimits::maximumValues || atEnd())
        return false;
    switch (current()) {
    case '{':
        return object(depth);
    case '[':
        return array(depth);
    case '"':
        return string(nullptr);
    default: {
        // Numbers and literals are only delimited, not checked: "[tru]" passes here and is refused
        // by the Qt parser. An empty token fails, which is how the trailing comma in "[1,]" is
        // caught.
        const qint64 start = m_position;
        while (m_position < m_size && !endsBareToken(m_data[m_position]))
            ++m_position;
        return m_position > start;
    }
    }
}

namespace {

// The offset of the first of the eight bytes that is a double quote, a
// backslash or below 0x20, or 8 when none is. Bit tricks on a word: the
// lowest flagged byte is always a true one.
int firstStringStop(quint64 word)
{
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 highs = 0x8080808080808080ull;
    const quint64 quote = word ^ (ones * '"');
    const quint64 backslash = word ^ (ones * '\\');
    // Each term sets a byte's high bit on a match. A quote becomes 0 after the XOR, and 0 - 1
    // borrows to 0xFF; a newline gives 0x0A - 0x20 = 0xEA. The "& ~" parts keep bytes of 0x80 and
    // above from being flagged. A borrow can only disturb bytes above a real match.
    const quint64 flagged = (((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | ((word - ones * 0x20) & ~word))
        & highs;
    if (flagged == 0)
        return 8;
    // Byte 0 of the text is the word's lowest byte on a little-endian machine.
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? __builtin_ctzll(flagged) / 8 : __builtin_clzll(flagged) / 8;
}

// No backslash and no byte of 0x80 or above, eight bytes at a time.
bool isPlainKeyText(std::string_view raw)
{
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 highs = 0x8080808080808080ull;
    size_t i = 0;
    for (; i + 8 <= raw.size(); i += 8) {
        quint64 word;
        std::memcpy(&word, raw.data() + i, sizeof(word));
        const quint64 backslash = word ^ (ones * '\\');
        if (((word | ((backslash - ones) & ~backslash)) & highs) != 0)
            return false;
    }
    for (; i < raw.size(); ++i) {
        if (raw[i] == '\\' || static_cast<unsigned char>(raw[i]) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

// On success the position is just past the closing quote, and raw, if given, views the text
// between the quotes with its escapes still in place. Keys pass through here too, so they count
// towards the longest string.
bool JsonScanner::string(std::string_view *raw)
{
    skipWhitespace();
    if (atEnd() || current() != '"')
        return false;
    const qint64 start = ++m_position;
    while (m_position < m_size) {
        // Eight plain bytes at a time, then one byte by itself.
        while (m_position + 8 <= m_size) {
            quint64 word;
            // Copied because the position need not be aligned for a 64-bit read.
            std::memcpy(&word, m_data + m_position, sizeof(word));
            const int stop = firstStringStop(word);
            m_position += stop;
            if (stop < 8)
                break;
        }
        if (m_position >= m_size)
            break;
        const unsigned char c = static_cast<unsigned char>(m_data[m_position]);
        if (c == '"') {
            const qint64 length = m_position - start;
            if (length > m_longestString)
                m_longestString = length;
            if (raw)
                *raw = std::string_view(m_data + start, size_t(length));
            ++m_position;
            return true;
        }
        if (c <= 31)
            return false;
        // Skipping the escaped character keeps \" from ending the string. A backslash as the last
        // byte moves the position past the end, which stops the loop and fails.
        m_position += c == '\\' ? 2 : 1;
    }
    return false;
}

bool JsonScanner::key(ObjectKeys &keys)
{
    std::string_view raw;
    if (!string(&raw))
        return false;
    // In plain text, bytes and characters are the same, so the raw size can be held against the
    // key limit.
    if (isPlainKeyText(raw))
        return raw.size() <= size_t(JsonLimits::maximumKeyLength) && keys.addAscii(raw);

    // Escapes or non-ASCII bytes: let the library decode the key exactly as it
    // will decode it in the document.
    QByteArray wrapped;
    wrapped.reserve(qsizetype(raw.size()) + 4);
    wrapped.append("[\"").append(raw.data(), qsizetype(raw.size())).append("\"]");
    const QJsonDocument decoded = QJsonDocument::fromJson(wrapped);
    const QJsonArray items = decoded.array();
    if (!decoded.isArray() || items.size() != 1 || !items.at(0).isString())
        return false;
    const QString text = items.at(0).toString();
    if (text.size() > JsonLimits::maximumKeyLength)
        return false;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return keys.addOther(text);
    }
    keys.decodedAscii.push_back(text.toStdString());
    return keys.addAscii(keys.decodedAscii.back());
}

bool JsonScanner::object(int depth)
{
    // Nested objects use the tables of deeper levels, so this one stays intact while member values
    // are scanned.
    ObjectKeys &keys = m_keysByDepth[size_t(depth)];
    keys.clear();
    ++m_position; // '{'
    skipWhitespace();
    if (!atEnd() && current() == '}') {
        ++m_position;
        return true;
    }
    int members = 0;
    for (;;) {
        if (!key(keys))
            return false;
        skipWhitespace();
        if (atEnd() || current() != ':')
            return false;
        ++m_position;
        if (!value(depth + 1))
            return false;
        ++members;
        skipWhitespace();
        if (atEnd())
            return false;
        if (current() == '}') {
            ++m_position;
            return true;
        }
        // The limit is tested at the comma: exactly maximumEntries members pass, and a comma after
        // the last of them fails.
        if (current() != ',' || members >= JsonLimits::maximumEntries)
            return false;
        ++m_position;
    }
}

bool JsonScanner::array(int depth)
{
    ++m_position; // '['
    skipWhitespace();
    if (!atEnd() && current() == ']') {
        ++m_position;
        return true;
    }
    int elements = 0;
    for (;;) {
        if (depth == 0) {
            skipWhitespace();
            // Whitespace is skipped first so that the offset is the element's own first byte.
            m_topElementStarts.push_back(m_position);
        }
        if (!value(depth + 1))
            return false;
        ++elements;
        skipWhitespace();
        if (atEnd())
            return false;
        if (current() == ']') {
            if (depth == 0)
                m_topArrayEnd = m_position;
            ++m_position;
            return true;
        }
        if (current() != ',' || elements >= JsonLimits::maximumEntries)
            return false;
        ++m_position;
    }
}

bool jsonBounded(const QJsonDocument &document)
{
    if (document.isNull())
        return false;
    return BoundsWalk().top(document);
}

// Expects a scanner that has passed over these same bytes. Falls back to one ordinary parse,
// leaving the bytes for the caller to wipe, when there are fewer elements than parts or no filled
// top-level array. Any part that fails to parse makes the whole result null.
QJsonDocument parseScannedArrayInParts(QByteArray &bytes, const JsonScanner &scanner, qsizetype parts)
{
    const std::vector<qint64> &starts = scanner.topElementStarts();
    const qsizetype elements = qsizetype(starts.size());
    if (parts <= 1 || elements < parts || scanner.topArrayEnd() < 0)
        return QJsonDocument::fromJson(bytes);
    // Part i holds elements [elements * i / parts, elements * (i + 1) / parts):
    // from the first one's start to the comma before the next part, or to
    // the closing bracket, wrapped in brackets of its own. The parts are
    // copied out first, so that the body is wiped and freed before the trees
    // grow.
    std::vector<QByteArray> texts(static_cast<size_t>(parts));
    for (qsizetype part = 0; part < parts; ++part) {
        // Ten elements in four parts split at 0, 2, 5, 7 and 10; with at least as many elements as
        // parts, none is empty.
        const qint64 begin = starts[size_t(elements * part / parts)];
        const qsizetype next = elements * (part + 1) / parts;
        qint64 end = next < elements ? starts[size_t(next)] : scanner.topArrayEnd();
        if (next < elements) {
            // Only whitespace can lie between the separating comma and the next element, so the
            // first comma met going back is the separator and never one inside a string.
            while (end > begin && bytes.at(end - 1) != ',')
                --end;
            --end; // the comma itself
        }
        QByteArray &text = texts[size_t(part)];
        text.reserve(end - begin + 2);
        text.append('[').append(bytes.constData() + begin, end - begin).append(']');
    }
    wipeBytes(bytes);
    bytes = QByteArray();

    std::vector<QJsonArray> parsed(static_cast<size_t>(parts));
    std::atomic<bool> failed{false};
    // Each call touches only its own slot in texts and parsed; the failure flag is the one thing
    // they share, hence atomic.
    runParallelChunks(parts, parts, [&](qsizetype part, qsizetype, qsizetype) {
        QByteArray &text = texts[size_t(part)];
        const QJsonDocument document = QJsonDocument::fromJson(text);
        wipeBytes(text);
        text = QByteArray();
        if (!document.isArray())
            failed = true;
        else
            parsed[size_t(part)] = document.array();
    });
    if (failed)
        return {};
    QJsonArray whole;
    // Joining in part order restores the original element order, and each part is let go once it
    // is copied.
    for (QJsonArray &part : parsed) {
        for (const QJsonValue element : std::as_const(part))
            whole.append(element);
        part = QJsonArray();
    }
    return QJsonDocument(whole);
}

QJsonDocument parseBoundedJson(QByteArray &bytes)
{
    QJsonDocument document;
    JsonScanner scanner(bytes);
    const bool scanned = scanner.scanDocument();
    // Decoding never yields more UTF-16 units than there were raw bytes, so a raw length within
    // the limit settles the matter.
    const bool stringsWithinLimit = scanner.longestString() <= JsonLimits::maximumStringLength;
    if (scanned) {
        // A body right at the threshold gets at most about four parts, and larger ones get more as
        // far as the chunk count allows.
        const qsizetype parts = bytes.size() < jsonPartedParseBytes
            ? 1
            : std::min<qsizetype>(parallelChunkCount(qsizetype(scanner.topElementStarts().size())),
                                  bytes.size() / (jsonPartedParseBytes / 4));
        document = parseScannedArrayInParts(bytes, scanner, parts);
    }
    wipeBytes(bytes);
    // A passed scan has already checked depth, counts, entries and keys the
    // same way; strings need the walk only when one may decode too long.
    if (!scanned || (!stringsWithinLimit && !jsonBounded(document)) || document.isNull())
        return {};
    return document;
}

bool isLoopbackOrigin(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const QString host = url.host(QUrl::FullyDecoded);
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") || host == QLatin1String("localhost");
}

// Returns milliseconds since the epoch, or 0 for anything that is not a string, is too long or
// does not parse. Text without an offset is read as local time.
qint64 parseJsonTimestamp(const QJsonValue &value)
{
    if (!value.isString())
        return 0;
    const QString text = value.toString();
    if (text.size() > maximumTimestampLength)
        return 0;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    return parsed.isValid() ? parsed.toMSecsSinceEpoch() : 0;
}
