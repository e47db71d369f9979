#pragma once

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <memory>

// What one live row says about its channel: the display title, the key that
// all variants of the channel share, its country and live category, its
// line-up position and the stream-quality flags that pick the best variant.
struct ChannelAnalysis
{
    QString title;          // display title
    QString key;            // grouping key; ends with "|" when the name has no words
    QString countryID;      // a key of countryKeys()
    QString liveCategoryID; // a key of liveCategoryKeys()
    double lineupPosition = 1000;
    // The variant score, compared in this order; smaller is better.
    int hevc = 0;        // HEVC / H.265 stream
    int qualityRank = 3; // 0 full HD, 1 HD or 720, 2 raw, 3 no quality word, 4 SD, 5 4K/UHD
    int eventOnly = 0;   // only runs during matches or events
    int lowBitrate = 0;  // low-bitrate stream
    int raw = 0;         // the name says "raw"
};

// slugify(name) with the built-in spelling variants mapped to one slug
// ("tv2" -> "teve2", "show" -> "showtv").
QString canonicalChannelSlug(const QString &name);

// Analyses one live catalogue row; reads only its "sourceTitle" (or "title"
// when there is no "sourceTitle"), and "categoryName".
ChannelAnalysis analyzeChannel(const QVariantMap &row);

// Analyses many rows, working out what depends only on the category name once
// per name. Gives the same results as analyzeChannel; one analyzer belongs to
// one thread.
class ChannelAnalyzer
{
public:
    ChannelAnalyzer();
    ~ChannelAnalyzer();
    ChannelAnalyzer(const ChannelAnalyzer &) = delete;
    ChannelAnalyzer &operator=(const ChannelAnalyzer &) = delete;

    ChannelAnalysis analyze(const QVariantMap &row);

private:
    struct Categories;
    std::unique_ptr<Categories> m_categories;
};
