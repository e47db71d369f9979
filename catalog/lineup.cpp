/*
 * Builds the viewer's live line-up from provider rows in stages: analyse in parallel, group by
 * analysis key, keep one variant per group, then sort. Grouping runs serially in row order, so the
 * outcome does not depend on how the chunks were scheduled. The kept rows and their sort keys sit
 * in two lists that share indexes, and the sort permutes a third list of those indexes.
 */
#include "catalog/lineup.h"

#include "catalog/itemtext_p.h"
#include "catalog/parallelscan_p.h"
#include "catalog/primitives.h"
#include "catalog/tables.h"

#include <QCollator>
#include <QLocale>
#include <QMap>

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace {

qint64 numericId(const CatalogItem &row)
{
    // Text that is not a number, or overflows, yields 0, so such an id ranks ahead of positive
    // ones.
    return row.value(QStringLiteral("id")).toString().toLongLong();
}

// Names that are placeholders or announcements rather than channels.
bool isPlaceholderTitle(const QString &title)
{
    // The first slug must match whole; the second may stand anywhere in the title's slug.
    const QString slug = slugify(title);
    return slug == QLatin1String("trt4k") || slug.contains(QLatin1String("sifirpanelbilgilendirme"));
}

QString liveCategoryTitle(const QString &key)
{
    // The key and title lists are matched by index, so they must keep the same order. An unknown
    // key gives an empty title.
    const qsizetype index = liveCategoryKeys().indexOf(key);
    return index >= 0 ? liveCategoryTitles().value(index) : QString();
}

// What the final ordering reads of a kept row, taken out of its map once.
struct OrderKey
{
    bool turkish;
    double position;
    QString title;
    qint64 id;
};

} // namespace

bool lineupCandidateLess(const LineupCandidate &a, const LineupCandidate &b)
{
    const ChannelAnalysis &x = a.analysis;
    const ChannelAnalysis &y = b.analysis;
    // The smaller value wins, so a false flag beats a true one.
    if (x.hevc != y.hevc)
        return x.hevc < y.hevc;
    if (x.qualityRank != y.qualityRank)
        return x.qualityRank < y.qualityRank;
    if (x.eventOnly != y.eventOnly)
        return x.eventOnly < y.eventOnly;
    if (x.lowBitrate != y.lowBitrate)
        return x.lowBitrate < y.lowBitrate;
    if (x.raw != y.raw)
        return x.raw < y.raw;
    // With equal ids neither variant is less, and the caller's scan keeps the earlier one.
    return numericId(a.row) < numericId(b.row);
}

QList<CatalogItem> buildLiveLineup(const QList<CatalogItem> &rows, const QSet<QString> &excludedIds,
                                   LiveAliases *aliases)
{
    // Every row is analysed on its own, in chunks on several cores (each
    // with an analyzer of its own); the groups are then filled in row order.
    const qsizetype count = rows.size();
    // One slot per row lets each thread write its own elements without a lock. A slot left empty
    // marks a dropped row.
    std::vector<std::optional<ChannelAnalysis>> analyses(static_cast<size_t>(count));
    ParallelScan::run(count, ParallelScan::chunkCount(count), [&](qsizetype, qsizetype begin, qsizetype end) {
        ChannelAnalyzer analyzer;
        const QString idKey = QStringLiteral("id");
        QString spill;
        for (qsizetype i = begin; i < end; ++i) {
            const CatalogItem &row = rows.at(i);
            // Tested before the analysis to spare its cost. The borrowed id is used just within
            // this call, while `row` and `spill` are still intact.
            if (excludedIds.contains(borrowedString(itemText(row, idKey, spill))))
                continue;
            ChannelAnalysis analysis = analyzer.analyze(row);
            if (analysis.title.isEmpty() || analysis.key.endsWith(QLatin1Char('|'))
                || isPlaceholderTitle(analysis.title))
                continue;
            analyses[size_t(i)] = std::move(analysis);
        }
    });

    // Keyed by the grouping key; visited in ascending key order.
    QMap<QString, QList<LineupCandidate>> groups;
    for (qsizetype i = 0; i < count; ++i) {
        std::optional<ChannelAnalysis> &analysis = analyses[size_t(i)];
        if (!analysis)
            continue;
        // The key is read here, before the next statement moves the analysis away.
        QList<LineupCandidate> &group = groups[analysis->key];
        group.append({rows.at(i), std::move(*analysis)});
        analysis.reset();
    }

    if (aliases) {
        aliases->clear();
        aliases->reserve(rows.size());
    }
    QList<CatalogItem> lineup;
    lineup.reserve(groups.size());
    QList<OrderKey> order;
    order.reserve(groups.size());
    const QHash<QString, QString> &countries = countryTitles();
    for (const QList<LineupCandidate> &group : std::as_const(groups)) {
        qsizetype kept = 0;
        // A group holds at least one candidate, so index 0 is a valid start. With ids 30, 20, 10
        // and all else equal, `kept` goes 0, 1, 2.
        for (qsizetype i = 1; i < group.size(); ++i) {
            if (lineupCandidateLess(group.at(i), group.at(kept)))
                kept = i;
        }
        const ChannelAnalysis &analysis = group.at(kept).analysis;
        // A copy, so the inserts below leave the caller's rows unchanged.
        CatalogItem item = group.at(kept).row;
        item.insert(QStringLiteral("title"), analysis.title);
        item.insert(QStringLiteral("countryID"), analysis.countryID);
        item.insert(QStringLiteral("liveCategoryID"), analysis.liveCategoryID);
        item.insert(QStringLiteral("lineupPosition"), analysis.lineupPosition);
        item.insert(QStringLiteral("countryTitle"), countries.value(analysis.countryID));
        item.insert(QStringLiteral("liveCategoryTitle"), liveCategoryTitle(analysis.liveCategoryID));
        setSearchKey(item);

        if (aliases) {
            const QString keptId = item.value(QStringLiteral("id")).toString();
            // If an id occurs in several groups, the group visited last overwrites the earlier
            // entry.
            for (const LineupCandidate &candidate : group)
                aliases->insert(candidate.row.value(QStringLiteral("id")).toString(), keptId);
        }
        // Must be read before `item` is moved, and appended once per kept row so that both lists
        // stay aligned.
        order.append({analysis.countryID == QLatin1String("tr"), analysis.lineupPosition, analysis.title,
                      numericId(item)});
        lineup.append(std::move(item));
    }

    QCollator collator{QLocale(QStringLiteral("tr_TR"))};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Only Turkish rows are ordered among themselves; the stable sort keeps
    // every other row in key order after them.
    const auto less = [&](qsizetype a, qsizetype b) {
        const OrderKey &x = order.at(a);
        const OrderKey &y = order.at(b);
        if (x.turkish != y.turkish)
            return x.turkish;
        if (!x.turkish)
            return false;
        if (x.position != y.position)
            return x.position < y.position;
        // Numeric mode puts a title ending in 9 before the same title ending in 10.
        const int titles = collator.compare(x.title, y.title);
        if (titles != 0)
            return titles < 0;
        return x.id < y.id;
    };
    QList<qsizetype> indexes(lineup.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    std::stable_sort(indexes.begin(), indexes.end(), less);

    QList<CatalogItem> sorted;
    sorted.reserve(lineup.size());
    // Each index occurs once in the permutation, so no row is moved twice.
    for (const qsizetype index : std::as_const(indexes))
        sorted.append(std::move(lineup[index]));
    return sorted;
}
