#include "store/compactjson.h"

#include <QLocale>

#include <algorithm>

namespace CompactJson {

namespace {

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

void appendString(QByteArray &out, QStringView text)
{
    // Room for the worst case (every unit a six-byte escape, or three bytes
    // of UTF-8), written through a pointer and cut back after.
    const qsizetype start = out.size();
    const qsizetype worst = start + 2 + text.size() * 6;
    if (out.capacity() < worst)
        out.reserve(std::max(worst, out.capacity() * 2));
    out.resize(worst);
    char *const begin = out.data();
    char *cursor = begin + start;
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
            const char32_t code = QChar::surrogateToUcs4(u, units[i + 1]);
            ++i;
            *cursor++ = char(0xf0 | (code >> 18));
            *cursor++ = char(0x80 | ((code >> 12) & 0x3f));
            *cursor++ = char(0x80 | ((code >> 6) & 0x3f));
            *cursor++ = char(0x80 | (code & 0x3f));
        } else {
            // A lone surrogate: whatever the library's encoder makes of it.
            const QByteArray encoded = QStringView(units + i, 1).toUtf8();
            for (const char byte : encoded)
                *cursor++ = byte;
        }
    }
    *cursor++ = '"';
    out.resize(cursor - begin);
}

bool appendScalar(QByteArray &out, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        appendString(out, *static_cast<const QString *>(value.constData()));
        return true;
    case QMetaType::Bool:
        out.append(value.toBool() ? "true" : "false");
        return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
        out.append(QByteArray::number(value.toLongLong()));
        return true;
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (qIsFinite(number))
            out.append(QByteArray::number(number, 'g', QLocale::FloatingPointShortest));
        else
            out.append("null");
        return true;
    }
    default:
        return false;
    }
}

bool appendMap(QByteArray &out, const QVariantMap &map, const QString &skippedKey)
{
    out.append('{');
    bool first = true;
    for (auto field = map.constBegin(); field != map.constEnd(); ++field) {
        if (field.key() == skippedKey)
            continue;
        if (!isPlainKey(field.key()))
            return false;
        if (!first)
            out.append(',');
        first = false;
        appendString(out, field.key());
        out.append(':');
        if (!appendScalar(out, field.value()))
            return false;
    }
    out.append('}');
    return true;
}

} // namespace CompactJson
