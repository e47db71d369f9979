/*
 * Builds JSON text in one growing byte buffer, without a tree of values. Each append reserves
 * space through room, writes at the returned pointer and then moves m_used forward, so the buffer
 * is usually larger than the text it holds. Maps are written field by field through the string and
 * scalar writers, and a key or type outside the supported set stops the call with false. take cuts
 * off the spare room, hands over the text and leaves the writer ready for new text.
 */
#include "store/compactjson.h"

#include <QLocale>

#include <algorithm>
#include <cstring>

namespace {

// Takes 0 to 15 and gives a lower-case digit: 11 becomes 'a' + 1, which is 'b'.
char hexDigit(uint value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

// Keys that sort the same as UTF-16 text and as the JSON library sorts them.
bool isPlainKey(const QString &key)
{
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'))
            return false;
    }
    return true;
}

} // namespace

// Makes sure `size` more bytes fit, without counting them as used; the caller adds to m_used what
// it really wrote. An empty buffer asked for 10 bytes grows to 4096, and later growth at least
// doubles, which keeps repeated appends cheap. The pointer is good only until the next call, since
// growing may move the buffer.
char *CompactJsonWriter::room(qsizetype size)
{
    if (m_used + size > m_bytes.size())
        m_bytes.resize(std::max(m_used + size, m_bytes.size() * 2 + 4096));
    return m_bytes.data() + m_used;
}

void CompactJsonWriter::appendRaw(const char *text, qsizetype size)
{
    std::memcpy(room(size), text, size_t(size));
    m_used += size;
}

void CompactJsonWriter::appendInteger(qint64 number)
{
    // The longest result is 20 characters, a sign and 19 digits. Digits are filled in from the end
    // because the lowest one comes out first.
    char digits[24];
    char *end = digits + sizeof(digits);
    char *cursor = end;
    // Negating as unsigned is defined even for the lowest qint64, whose magnitude does not fit the
    // signed type.
    quint64 magnitude = number < 0 ? 0 - quint64(number) : quint64(number);
    // The test comes last so that 0 still writes one digit.
    do {
        *--cursor = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (number < 0)
        *--cursor = '-';
    appendRaw(cursor, end - cursor);
}

void CompactJsonWriter::appendString(QStringView text)
{
    // Room for the worst case: every unit a six-byte escape, or three bytes
    // of UTF-8.
    char *const begin = room(2 + text.size() * 6);
    char *cursor = begin;
    *cursor++ = '"';
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = units[i];
        if (u >= 0x20 && u < 0x80 && u != '"' && u != '\\') {
            *cursor++ = char(u);
            continue;
        }
        if (u < 0x80) {
            *cursor++ = '\\';
            switch (u) {
            case '"': *cursor++ = '"'; break;
            case '\\': *cursor++ = '\\'; break;
            case '\b': *cursor++ = 'b'; break;
            case '\f': *cursor++ = 'f'; break;
            case '\n': *cursor++ = 'n'; break;
            case '\r': *cursor++ = 'r'; break;
            case '\t': *cursor++ = 't'; break;
            default:
                *cursor++ = 'u';
                *cursor++ = '0';
                *cursor++ = '0';
                *cursor++ = hexDigit(u >> 4);
                *cursor++ = hexDigit(u & 0xf);
            }
        } else if (u < 0x800) {
            *cursor++ = char(0xc0 | (u >> 6));
            *cursor++ = char(0x80 | (u & 0x3f));
        } else if (!QChar::isSurrogate(u)) {
            *cursor++ = char(0xe0 | (u >> 12));
            *cursor++ = char(0x80 | ((u >> 6) & 0x3f));
            *cursor++ = char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            // A valid pair becomes one four-byte sequence, and the extra step of i passes over its
            // second half.
            const char32_t code = QChar::surrogateToUcs4(u, units[i + 1]);
            ++i;
            *cursor++ = char(0xf0 | (code >> 18));
            *cursor++ = char(0x80 | ((code >> 12) & 0x3f));
            *cursor++ = char(0x80 | ((code >> 6) & 0x3f));
            *cursor++ = char(0x80 | (code & 0x3f));
        } else {
            // A lone surrogate is escaped, as the library does.
            *cursor++ = '\\';
            *cursor++ = 'u';
            *cursor++ = hexDigit(u >> 12);
            *cursor++ = hexDigit((u >> 8) & 0xf);
            *cursor++ = hexDigit((u >> 4) & 0xf);
            *cursor++ = hexDigit(u & 0xf);
        }
    }
    *cursor++ = '"';
    // Only the bytes really written count; the rest of the worst-case room is reused by the next
    // append.
    m_used += cursor - begin;
}

bool CompactJsonWriter::appendScalar(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        // Reads the string in place inside the variant, which avoids a copy for each field.
        appendString(*static_cast<const QString *>(value.constData()));
        return true;
    case QMetaType::Bool:
        value.toBool() ? appendRaw("true", 4) : appendRaw("false", 5);
        return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
        appendInteger(value.toLongLong());
        return true;
    case QMetaType::Double: {
        const double number = value.toDouble();
        // JSON has no infinity or NaN, so both are written as null.
        if (qIsFinite(number)) {
            const QByteArray text = QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
            appendRaw(text.constData(), text.size());
        } else {
            appendRaw("null", 4);
        }
        return true;
    }
    default:
        return false;
    }
}

// On false the text written so far, including the opening brace, stays in the buffer, so the
// caller has to discard the writer's content.
bool CompactJsonWriter::appendMap(const QVariantMap &map, const QString &skippedKey)
{
    appendRaw("{", 1);
    bool first = true;
    for (auto field = map.constBegin(); field != map.constEnd(); ++field) {
        // The skipped key is passed over before the key check, so it may hold characters that
        // other keys may not.
        if (field.key() == skippedKey)
            continue;
        if (!isPlainKey(field.key()))
            return false;
        // Depends on a field already written, not on the position in the map, so skipping the
        // first field leaves no leading comma.
        if (!first)
            appendRaw(",", 1);
        first = false;
        appendString(field.key());
        appendRaw(":", 1);
        if (!appendScalar(field.value()))
            return false;
    }
    appendRaw("}", 1);
    return true;
}

QByteArray CompactJsonWriter::take()
{
    m_bytes.truncate(m_used);
    // The room grew by doubling; what is kept holds the text alone.
    m_bytes.squeeze();
    m_used = 0;
    return std::exchange(m_bytes, QByteArray());
}
