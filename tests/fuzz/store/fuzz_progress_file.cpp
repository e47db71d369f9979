// Loading progress.json and everything that reads or rewrites it.
#include "store/progress.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {
// Writes the input as progress.json in a temporary directory and runs the progress functions over
// it, checking their limits on entries, positions and rows. It then saves one entry over whatever
// was loaded and reads it back. The directory is made on the first run and shared by later ones.
QTemporaryDir *home = nullptr;

QVariantMap item(const char *kind, const char *id, const char *seriesId = "")
{
    return {{QStringLiteral("kind"), QString::fromLatin1(kind)}, {QStringLiteral("id"), QString::fromLatin1(id)},
        {QStringLiteral("seriesID"), QString::fromLatin1(seriesId)}, {QStringLiteral("scope"), QStringLiteral("a:1")}};
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Every run writes files: keep them in memory where the system allows.
    if (!home) {
        home = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
            ? new QTemporaryDir(QStringLiteral("/dev/shm/zenvaro-fuzz-XXXXXX"))
            : new QTemporaryDir;
    }
    const QString directory = home->path();
    QFile file(directory + QStringLiteral("/progress.json"));
    // Truncating removes what the previous run left, including the entry it saved, so runs do not
    // affect each other.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    const QVariantMap entries = loadProgress(directory);
    if (entries.size() > 2000)
        __builtin_trap();
    const QVariantList episodes{item("episode", "1", "7"), item("episode", "2", "7")};
    const QVariantList rows{item("movie", "1"), item("series", "7"), item("live", "3")};
    if (resumePosition(directory, item("movie", "1")) < 0)
        __builtin_trap();
    latestProgress(directory, episodes);
    // Three rows go in, but at most two may come back.
    if (continueWatching(directory, rows).size() > 2)
        __builtin_trap();

    saveProgressEntry(directory, item("episode", "2", "7"), 1000, 100000, 5);
    // The saved position must win even when the input was unreadable or already held an entry for
    // this episode.
    if (resumePosition(directory, item("episode", "2", "7")) != 1000)
        __builtin_trap();
    return 0;
}
