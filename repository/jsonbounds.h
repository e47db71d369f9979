#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QUrl>

#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Structural limits of every JSON reply the repository accepts.
namespace JsonLimits {
inline constexpr int maximumDepth = 32; // the top value has depth 0
inline constexpr qint64 maximumValues = 1000000;
inline constexpr int maximumEntries = 50000; // elements of an array, members of an object
inline constexpr int maximumKeyLength = 1024;
inline constexpr int maximumStringLength = 1048576;
} // namespace JsonLimits

// One linear pass over received bytes that rejects what the JSON library
// should never be asked to build: nesting deeper than 32, more than a million
// values, containers of more than 50 000 entries, duplicate keys (compared
// after unescaping), keys over 1 024 characters, raw control characters in
// strings and anything after the value but whitespace. Scalars are left to
// the library; the scan checks only where they end.
class JsonScanner
{
public:
    // The bytes are viewed, not copied: they must outlive the scanner.
    explicit JsonScanner(QByteArrayView bytes);

    // One value at depth 0, then only whitespace to the end.
    bool scanDocument();

    qint64 position() const { return m_position; }
    qint64 valueCount() const { return m_valueCount; }
    // Raw bytes between the quotes of the longest string seen (keys included).
    qint64 longestString() const { return m_longestString; }
    // After a passed scan of a top-level array: where each element begins,
    // and where the array's closing bracket is. Empty for an object.
    const std::vector<qint64> &topElementStarts() const { return m_topElementStarts; }
    qint64 topArrayEnd() const { return m_topArrayEnd; }

private:
    // Keys of one object, compared as decoded text. Escape-free ASCII keys are
    // compared as the bytes in the buffer, without building strings.
    struct ObjectKeys
    {
        std::vector<std::string_view> ascii;
        std::unordered_set<std::string_view> asciiIndex;
        std::deque<std::string> decodedAscii;
        QSet<QString> other;

        void clear();
        bool addAscii(std::string_view key);
        bool addOther(const QString &key);
    };

    bool value(int depth);
    bool object(int depth);
    bool array(int depth);
    bool string(std::string_view *raw);
    bool key(ObjectKeys &keys);
    void skipWhitespace();
    bool atEnd() const { return m_position >= m_size; }
    char current() const { return m_data[m_position]; }

    const char *m_data;
    qint64 m_size;
    qint64 m_position = 0;
    qint64 m_valueCount = 0;
    qint64 m_longestString = 0;
    std::vector<ObjectKeys> m_keysByDepth;
    std::vector<qint64> m_topElementStarts;
    qint64 m_topArrayEnd = -1;
};

// Walks a parsed document and checks the same limits as JsonScanner, with
// strings of at most 1 048 576 characters. A null document fails.
bool jsonBounded(const QJsonDocument &document);

// The whole bounded parse of a reply body: scan, parse, check. The bytes are
// wiped in place before returning (the caller must own them alone; see
// wipeBytes). An empty document when any step refuses. A large top-level
// array is parsed in parts on several cores (the parts, cut between elements
// the scan has passed, parse exactly when the whole does) and joined; the
// document is the one the library gives for the whole.
QJsonDocument parseBoundedJson(QByteArray &bytes);

// Below this size a body is parsed in one piece.
inline constexpr qsizetype jsonPartedParseBytes = 1048576;

// The parse of bytes that `scanner` passed, a top-level array in `parts`
// parts (1: in one piece): the library's document for the whole, or an empty
// one. In parts, the bytes are wiped and released once copied out.
QJsonDocument parseScannedArrayInParts(QByteArray &bytes, const JsonScanner &scanner, qsizetype parts);

// Host exactly "127.0.0.1", "::1" or "localhost" (fully decoded) with the
// scheme "http" or "https"; port and path do not matter.
bool isLoopbackOrigin(const QUrl &url);

// Milliseconds since the epoch of an ISO 8601 date-time string of at most 64
// characters (with or without milliseconds); 0 for anything else.
qint64 parseJsonTimestamp(const QJsonValue &value);
