// Feeds provider-style channel and category names (one a line, taken in pairs)
// to the channel analysis and the live line-up, and the raw bytes as UTF-16
// text (lone surrogates included) to the analysis and country detection. Stops
// on any broken promise: a kept row without a title, a country or category key
// outside the tables, an unusable position, an alias to a row that was not
// kept, a Turkish row after another, or a country code that is not assigned.

#include "catalog/channels.h"
#include "catalog/countries.h"
#include "catalog/lineup.h"
#include "catalog/tables.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkCountry(const QString &code)
{
    require(code.isEmpty() || isoCountryCodes().contains(code));
}

void checkAnalysis(const ChannelAnalysis &analysis)
{
    require(analysis.title == analysis.title.trimmed());
    require(countryKeys().contains(analysis.countryID));
    require(liveCategoryKeys().contains(analysis.liveCategoryID));
    require(std::isfinite(analysis.lineupPosition) && analysis.lineupPosition > 0);
    require(analysis.qualityRank >= 0 && analysis.qualityRank <= 5);
    for (const int flag : {analysis.hevc, analysis.eventOnly, analysis.lowBitrate, analysis.raw})
        require(flag == 0 || flag == 1);
}

CatalogItem liveRow(int id, const QString &name, const QString &category)
{
    return {{QStringLiteral("id"), QString::number(id)},
            {QStringLiteral("kind"), QStringLiteral("live")},
            {QStringLiteral("title"), name},
            {QStringLiteral("sourceTitle"), name},
            {QStringLiteral("categoryName"), category}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString raw = QString::fromUtf16(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2));
    checkCountry(detectCountry(raw));
    checkCountry(splitCountryPrefix(raw).code);
    require(raw.endsWith(splitCountryPrefix(raw).rest));
    checkAnalysis(analyzeChannel(liveRow(1, raw, raw)));

    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(QLatin1Char('\n'));
    QList<CatalogItem> rows;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
        rows.append(liveRow(int(i + 1), lines.at(i), lines.at(i + 1)));

    LiveAliases aliases;
    const QList<CatalogItem> lineup = buildLiveLineup(rows, {QStringLiteral("3")}, &aliases);
    require(lineup.size() <= rows.size());
    require(!aliases.contains(QStringLiteral("3")));
    bool otherSeen = false;
    QStringList keptIds;
    for (const CatalogItem &row : lineup) {
        const QString id = row.value(QStringLiteral("id")).toString();
        keptIds.append(id);
        require(aliases.value(id) == id);
        require(!row.value(QStringLiteral("title")).toString().isEmpty());
        const QString country = row.value(QStringLiteral("countryID")).toString();
        require(countryKeys().contains(country));
        require(!row.value(QStringLiteral("countryTitle")).toString().isEmpty());
        require(!row.value(QStringLiteral("liveCategoryTitle")).toString().isEmpty());
        require(std::isfinite(row.value(QStringLiteral("lineupPosition")).toDouble()));
        if (country == QLatin1String("tr"))
            require(!otherSeen);
        else
            otherSeen = true;
    }
    for (const QString &kept : aliases)
        require(keptIds.contains(kept));
    return 0;
}
