// Reading a catalogue cache entry: the envelope, every row's checks and, for
// live channels, the line-up.
#include "repository/cataloguetasks.h"
#include "store/metadatacache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

void checkEntry(const QString &directory, const QString &scope, const QString &kind, qint64 now)
{
    // Live id "7" is excluded: it must never come back.
    const CatalogCacheResult result =
        readCatalogCache(directory, scope, kind, now + 3600000, now, {QStringLiteral("7")});
    if (!result.hit) {
        if (!result.installed.rows.isEmpty() || result.saved != 0)
            __builtin_trap();
        return;
    }
    if (result.installed.rows.size() > 50000 || result.installed.index.size() > result.installed.rows.size())
        __builtin_trap();
    for (const QVariant &row : result.installed.rows) {
        const QVariantMap item = row.toMap();
        if (item.value(QStringLiteral("kind")).toString() != kind || !item.contains(QStringLiteral("_search"))
            || item.value(QStringLiteral("scope")).toString() != scope)
            __builtin_trap();
        if (kind == QLatin1String("live") && item.value(QStringLiteral("id")).toString() == QLatin1String("7"))
            __builtin_trap();
    }
    for (auto position = result.installed.index.cbegin(); position != result.installed.index.cend(); ++position) {
        if (*position < 0 || *position >= result.installed.rows.size())
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString scope = QStringLiteral("account-1:v3");
    constexpr qint64 now = 1700000000000;
    // The same bytes as the entry of both kinds.
    for (const QString &kind : {QStringLiteral("movie"), QStringLiteral("live")}) {
        // A plain write: an atomic one syncs to disk, which only slows the runs.
        const QString path = cachePath(dir.path(), scope, catalogCacheName(kind));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(input) == input.size()) {
            file.close();
            checkEntry(dir.path(), scope, kind, now);
        }
    }
    return 0;
}
