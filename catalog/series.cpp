/*
 * Turns a provider's series detail into playable episode items grouped by season, and turns such a
 * detail back into a flat list. Parsing checks the shape and size of the whole input before
 * building anything, then drops unusable episodes one by one, sorts the rest and cuts the sorted
 * list into seasons. Flattening relies on that stored order and does not sort again.
 */
#include "catalog/series.h"

#include "catalog/primitives.h"
#include "catalog/rows.h"
#include "catalog/normaliser_p.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

constexpr qsizetype episodeLimit = 5000;
constexpr int episodeTitleLimit = 512;
constexpr int episodePlotLimit = 8192;

// A whole number, or the decimal text of a string; 0 otherwise. A number too
// large for the target is 0 too (never converted).
int wholeValue(const QJsonValue &value)
{
    // The bounds passed here are those of int, so the narrowing cast can't overflow.
    if (value.isDouble())
        return int(wholeNumber(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()).value_or(0));
    bool ok = false;
    // A bool, null or missing value reads as an empty string, fails to parse and becomes 0, which
    // the caller's lower bounds of 1 then refuse.
    const int number = value.toString().toInt(&ok, 10);
    return ok ? number : 0;
}

} // namespace

// A wrong kind, a malformed season list or too many episodes throws; a single bad episode is only
// skipped, so the result may hold no seasons at all.
SeriesDetail parseSeriesDetail(const CatalogItem &series, const QJsonObject &info)
{
    const QJsonValue episodesValue = info.value(QLatin1String("episodes"));
    if (series.value(QStringLiteral("kind")).toString() != QLatin1String("series") || !episodesValue.isObject())
        throw std::runtime_error("invalid series");

    const QJsonObject seasonLists = episodesValue.toObject();
    // Counts raw entries, including those dropped later. The limit covers the seasons together:
    // lists of 3000 and 2001 entries throw at the second, though each alone would pass.
    qsizetype total = 0;
    for (const QJsonValue season : seasonLists) {
        if (!season.isArray())
            throw std::runtime_error("series limit");
        const qsizetype size = season.toArray().size();
        total += size;
        if (size > episodeLimit || total > episodeLimit)
            throw std::runtime_error("series limit");
    }

    const QString seriesId = series.value(QStringLiteral("id")).toString();
    const QSet<QString> &extensions = streamExtensions();
    QList<CatalogItem> episodes;
    episodes.reserve(total);
    QSet<QString> taken;
    // The keys of the season object are not read; the season number comes from each entry's own
    // field.
    for (const QJsonValue season : seasonLists) {
        for (const QJsonValue element : season.toArray()) {
            const QJsonObject entry = element.toObject();
            const QString id = normalizeNumericId(entry.value(QLatin1String("id")));
            const QJsonValue rawExtension = entry.value(QLatin1String("container_extension"));
            // Matching is on lower case, so "MKV" finds "mkv", and the set's spelling is what gets
            // stored. A value that is not a string finds nothing.
            const auto extension = extensions.constFind(rawExtension.isString() ? rawExtension.toString().toLower()
                                                                                : QString());
            const int seasonNumber = wholeValue(entry.value(QLatin1String("season")));
            const int episodeNumber = wholeValue(entry.value(QLatin1String("episode_num")));
            if (id.isEmpty() || taken.contains(id) || extension == extensions.constEnd() || seasonNumber < 1
                || seasonNumber > 999 || episodeNumber < 1 || episodeNumber > 9999)
                continue;
            // Claimed only after every check has passed, so a refused entry doesn't block a later
            // valid one with the same id.
            taken.insert(id);

            const QJsonObject details = entry.value(QLatin1String("info")).toObject();
            QString title = cleanJsonText(entry.value(QLatin1String("title")), episodeTitleLimit);
            if (title.isEmpty())
                title = QStringLiteral("%1. Bölüm").arg(episodeNumber);

            // Starts from the series' own fields: whatever is not overwritten below, such as the
            // scope or rating, carries over to the episode.
            CatalogItem episode = series;
            episode.insert(QStringLiteral("id"), id);
            episode.insert(QStringLiteral("kind"), QStringLiteral("episode"));
            episode.insert(QStringLiteral("seriesID"), seriesId);
            episode.insert(QStringLiteral("season"), seasonNumber);
            episode.insert(QStringLiteral("episode"), episodeNumber);
            episode.insert(QStringLiteral("title"), title);
            episode.insert(QStringLiteral("sourceTitle"), title);
            episode.insert(QStringLiteral("extension"), *extension);
            episode.insert(QStringLiteral("description"),
                           cleanJsonText(details.value(QLatin1String("plot")), episodePlotLimit));
            // An episode without usable artwork of its own keeps the series'.
            const QString artwork = sanitizeArtworkUrl(details.value(QLatin1String("movie_image")));
            if (!artwork.isEmpty())
                episode.insert(QStringLiteral("artworkURL"), artwork);
            episodes.append(episode);
        }
    }
    // The grouping below starts a new season whenever the number changes, so unsorted episodes
    // would split one season into several.
    std::sort(episodes.begin(), episodes.end(), episodeLess);

    QVariantList seasons;
    QVariantList current;
    // Never a real season, since those start at 1. The first episode therefore always triggers a
    // close, which the empty check turns into nothing. Seasons 1, 1, 3 give two groups, of two
    // episodes and one.
    int currentNumber = 0;
    const auto closeSeason = [&] {
        if (!current.isEmpty())
            seasons.append(SeasonEntry{{QStringLiteral("number"), currentNumber},
                                       {QStringLiteral("episodes"), current}});
        current.clear();
    };
    for (const CatalogItem &episode : std::as_const(episodes)) {
        const int number = episode.value(QStringLiteral("season")).toInt();
        if (number != currentNumber) {
            closeSeason();
            currentNumber = number;
        }
        current.append(episode);
    }
    // No further change of number follows the last season, so it must be closed here.
    closeSeason();
    return SeriesDetail{{QStringLiteral("series"), series}, {QStringLiteral("seasons"), seasons}};
}

QList<CatalogItem> flattenEpisodes(const SeriesDetail &detail)
{
    QList<CatalogItem> episodes;
    const QVariantList seasons = detail.value(QStringLiteral("seasons")).toList();
    for (const QVariant &season : seasons) {
        const QVariantList seasonEpisodes = season.toMap().value(QStringLiteral("episodes")).toList();
        for (const QVariant &episode : seasonEpisodes)
            episodes.append(episode.toMap());
    }
    return episodes;
}

// Ids are compared as numbers, so "9" sorts before "10". As parsing keeps ids distinct, this
// tie-break settles the order of entries sharing a season and episode number.
bool episodeLess(const CatalogItem &a, const CatalogItem &b)
{
    const int seasonA = a.value(QStringLiteral("season")).toInt();
    const int seasonB = b.value(QStringLiteral("season")).toInt();
    if (seasonA != seasonB)
        return seasonA < seasonB;
    const int episodeA = a.value(QStringLiteral("episode")).toInt();
    const int episodeB = b.value(QStringLiteral("episode")).toInt();
    if (episodeA != episodeB)
        return episodeA < episodeB;
    return a.value(QStringLiteral("id")).toLongLong() < b.value(QStringLiteral("id")).toLongLong();
}
