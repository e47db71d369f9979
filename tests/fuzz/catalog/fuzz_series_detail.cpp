// Input: a series information reply (a JSON object with "episodes"). Every
// episode produced must pass the item check, in episode order.

#include "catalog/primitives.h"
#include "catalog/references.h"
#include "catalog/series.h"

#include <QJsonDocument>

#include <cstdlib>
#include <stdexcept>

// Parses the input as JSON and hands its object, with a fixed series item, to parseSeriesDetail,
// then flattens the result into one episode list. A std::runtime_error from the parser is an
// accepted refusal and ends the run normally. An episode that fails the reference check for the
// series' scope, or that sorts before its predecessor, aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // fromRawData does not copy, so the bytes must outlive the parse. Input that is not a JSON
    // object becomes an empty object and still goes through the parser.
    const QJsonObject info
        = QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)))
              .object();
    const QString scope = QStringLiteral("fuzz:1");
    CatalogItem series{{QStringLiteral("id"), QStringLiteral("7")},
                       {QStringLiteral("kind"), QStringLiteral("series")},
                       {QStringLiteral("title"), QStringLiteral("Series")},
                       {QStringLiteral("sourceTitle"), QStringLiteral("Series")},
                       {QStringLiteral("artworkURL"), QStringLiteral("https://img.example/s.jpg")},
                       {QStringLiteral("extension"), QString()},
                       {QStringLiteral("scope"), scope},
                       {QStringLiteral("seriesID"), QString()}};
    setSearchKey(series);
    SeriesDetail detail;
    try {
        detail = parseSeriesDetail(series, info);
    } catch (const std::runtime_error &) {
        return 0;
    }
    const QList<CatalogItem> episodes = flattenEpisodes(detail);
    for (qsizetype i = 0; i < episodes.size(); ++i) {
        // Only a strict step backwards aborts; neighbours that compare equal pass.
        if (!isValidItemReference(episodes.at(i), scope) || (i > 0 && episodeLess(episodes.at(i), episodes.at(i - 1))))
            std::abort();
    }
    return 0;
}
