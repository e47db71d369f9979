// The service's personal library reply: the bounded JSON parse, then the
// entries of both lists as the library takes them.
#include "repository/jsonbounds.h"
#include "repository/libraryentries.h"

#include <QJsonObject>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Parses the input as a bounded JSON object and reads its two lists separately, with the flag off
// for favorites and on for watched. Each call may fill only its own half of the result, and each
// key must split at its colons into three parts with well-formed ids. An id here is 1 to 15 ASCII
// digits without a leading zero, so "42" passes while "0" and "007" fail.
bool isNumericId(const QString &text)
{
    if (text.isEmpty() || text.size() > 15 || text.startsWith(QLatin1Char('0')))
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A deep copy, because the bounded parse overwrites its buffer with zeros and the fuzzer's
    // input must stay unchanged.
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonObject body = parseBoundedJson(bytes).object();
    const QString version = QStringLiteral("demo-v1");
    const LibraryEntries favorites =
        parseLibraryEntries(body.value(QStringLiteral("favorites")).toArray(), false, version);
    const LibraryEntries watched = parseLibraryEntries(body.value(QStringLiteral("watched")).toArray(), true, version);
    if (!favorites.watched.isEmpty() || !watched.favorites.isEmpty())
        __builtin_trap();
    // A favorite key has an empty middle part: "movie::42" splits into "movie", "" and "42".
    for (auto it = favorites.favorites.cbegin(); it != favorites.favorites.cend(); ++it) {
        const QStringList parts = it.key().split(QLatin1Char(':'));
        if (parts.size() != 3 || !parts.at(1).isEmpty() || !isNumericId(parts.at(2)) || parts.at(0) == QLatin1String("episode")
            || it.value().value(QStringLiteral("sourceVersion")).toString() != version)
            __builtin_trap();
    }
    // A watched key names an episode and carries two ids, as in "episode:7:12".
    for (const QString &key : watched.watched) {
        const QStringList parts = key.split(QLatin1Char(':'));
        if (parts.size() != 3 || parts.at(0) != QLatin1String("episode") || !isNumericId(parts.at(1))
            || !isNumericId(parts.at(2)))
            __builtin_trap();
    }
    return 0;
}
