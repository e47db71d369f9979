/*
 * Walks over JSON bytes once, without building a tree, and reports whether they keep to fixed
 * limits, how many values they hold and how long the longest string is. It descends recursively:
 * value hands over to object, array or string, and those two containers call value again one level
 * deeper. All of them share the position m_at, and the first false ends the whole scan. Numbers
 * and words such as true are only skipped up to the next delimiter, so their spelling is not
 * checked.
 */
#include "support/plainjsonscan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QString>

#include <algorithm>

namespace {

// Good for one call of document(), as position and counters are not reset.
class Scan
{
public:
    explicit Scan(const QByteArray &bytes) : m_bytes(bytes) {}

    bool document()
    {
        if (!value(0))
            return false;
        // After the one top-level value only whitespace may follow, so "{} {}" fails, as does
        // empty input.
        skipWhitespace();
        return m_at == m_bytes.size();
    }

    qint64 values = 0;
    qint64 longest = 0;

private:
    bool atEnd() const { return m_at >= m_bytes.size(); }
    char current() const { return m_bytes.at(m_at); }

    void skipWhitespace()
    {
        while (!atEnd() && (current() == ' ' || current() == '\t' || current() == '\r' || current() == '\n'))
            ++m_at;
    }

    bool value(int depth)
    {
        skipWhitespace();
        // The outermost value has depth 0, so depth 32 passes and 33 fails. This also bounds the
        // recursion on the stack.
        if (depth > 32)
            return false;
        if (++values > 1000000)
            return false;
        if (atEnd())
            return false;
        if (current() == '{')
            return object(depth);
        if (current() == '[')
            return array(depth);
        if (current() == '"')
            return string(nullptr);
        const qsizetype start = m_at;
        while (!atEnd() && !QByteArray(",]} \n\r\t").contains(current()))
            ++m_at;
        // Nothing consumed means a delimiter stood where a value belongs, as in "[1,]".
        return m_at > start;
    }

    bool string(QByteArray *raw)
    {
        skipWhitespace();
        if (atEnd() || current() != '"')
            return false;
        const qsizetype start = ++m_at;
        while (true) {
            if (atEnd())
                return false;
            const unsigned char c = static_cast<unsigned char>(current());
            if (c == '"')
                break;
            // Without the unsigned type, bytes of 128 and more from UTF-8 text could be negative
            // and be refused as control characters.
            if (c <= 31)
                return false;
            // A backslash takes the next byte with it, so an escaped quote does not end the
            // string. This may step past the end of the bytes, which atEnd catches in the next
            // round.
            m_at += c == '\\' ? 2 : 1;
        }
        longest = std::max<qint64>(longest, m_at - start);
        if (raw)
            *raw = m_bytes.mid(start, m_at - start);
        ++m_at;
        return true;
    }

    bool object(int depth)
    {
        ++m_at;
        skipWhitespace();
        if (!atEnd() && current() == '}') {
            ++m_at;
            return true;
        }
        QSet<QString> keys;
        int members = 0;
        while (true) {
            QByteArray raw;
            if (!string(&raw))
                return false;
            const QJsonArray decoded = QJsonDocument::fromJson("[\"" + raw + "\"]").array();
            if (decoded.size() != 1 || !decoded.at(0).isString() || decoded.at(0).toString().size() > 1024)
                return false;
            if (keys.contains(decoded.at(0).toString()))
                return false;
            keys.insert(decoded.at(0).toString());
            skipWhitespace();
            if (atEnd() || current() != ':')
                return false;
            ++m_at;
            if (!value(depth + 1))
                return false;
            ++members;
            skipWhitespace();
            if (atEnd())
                return false;
            if (current() == '}') {
                ++m_at;
                return true;
            }
            // The closing brace is tested first, so exactly 50000 members pass and the comma
            // before another one fails. After a comma the loop demands a key, which rules out a
            // trailing comma.
            if (current() != ',' || members >= 50000)
                return false;
            ++m_at;
        }
    }

    bool array(int depth)
    {
        ++m_at;
        skipWhitespace();
        if (!atEnd() && current() == ']') {
            ++m_at;
            return true;
        }
        int elements = 0;
        while (true) {
            if (!value(depth + 1))
                return false;
            ++elements;
            skipWhitespace();
            if (atEnd())
                return false;
            if (current() == ']') {
                ++m_at;
                return true;
            }
            // Same limit as for members: an array of 50000 elements may close, but not go on.
            if (current() != ',' || elements >= 50000)
                return false;
            ++m_at;
        }
    }

    // A reference, not a copy: the bytes have to outlive the scan.
    const QByteArray &m_bytes;
    qsizetype m_at = 0;
};

} // namespace

PlainJsonScan plainJsonScan(const QByteArray &bytes)
{
    Scan scan(bytes);
    PlainJsonScan result;
    result.passed = scan.document();
    // Filled in after a failure too, where the counters cover only the part up to the point where
    // the scan stopped.
    result.values = scan.values;
    result.longestString = scan.longest;
    return result;
}
