/*
 * Filters the service's array down to entries of one source version and collects either favourites
 * or watched episodes, as the caller chooses. It keeps no state, and a bad element is skipped
 * without failing the rest.
 */
#include "repository/libraryentries.h"

#include "catalog/primitives.h"

#include <QJsonObject>

LibraryEntries parseLibraryEntries(const QJsonArray &array, bool episodes, const QString &sourceVersion)
{
    LibraryEntries entries;
    for (const QJsonValue &value : array) {
        const QJsonObject entry = value.toObject();
        const QString kind = entry.value(QStringLiteral("kind")).toString();
        const QString id = normalizeNumericId(entry.value(QStringLiteral("id")));
        const QString seriesId = normalizeNumericId(entry.value(QStringLiteral("seriesId")));
        const bool episode = kind == QLatin1String("episode");
        const bool known = episode || kind == QLatin1String("live") || kind == QLatin1String("movie")
            || kind == QLatin1String("series");
        if (entry.value(QStringLiteral("source")).toString() != QLatin1String("personal")
            || entry.value(QStringLiteral("sourceVersion")).toString() != sourceVersion || id.isEmpty() || !known
            || episode != episodes || (episodes && seriesId.isEmpty())
            || (!episodes && entry.contains(QStringLiteral("seriesId"))))
            continue;
        // A favourite has no series id here, so the middle part is empty: movie 42 gives
        // "movie::42", the form favoriteKey builds. Episode 7 of series 3 gives "episode:3:7".
        const QString key = kind + QLatin1Char(':') + seriesId + QLatin1Char(':') + id;
        if (episodes)
            entries.watched.insert(key);
        else
            entries.favorites.insert(key, entry.toVariantMap());
    }
    return entries;
}
