#pragma once

#include <QJsonArray>
#include <QString>

// A generated provider catalogue for the demo and the benchmarks: movies in
// categories of the built-in movie whitelist (and a few foreign ones that
// movie pages leave out), series in Turkish and foreign categories, and live
// channels in several variants each (HD, FHD, 4K, HEVC, SD ...) in Turkish
// and foreign categories. Titles are Turkish and foreign, with dotted and
// dotless i. Artwork addresses lie on FakeService::demoArtworkPlaceholder(),
// which the fake service rewrites to the artwork server's origin. The same
// size always gives the same catalogue.

// Provider ids of each kind count up from these.
constexpr int demoFirstMovieId = 100000;
constexpr int demoFirstSeriesId = 500000;
constexpr int demoFirstLiveId = 900000;

struct DemoCatalogueSize
{
    int movies = 0;           // in whitelisted categories
    int movieCategories = 0;  // whitelisted categories
    int foreignMovies = 0;    // in categories outside the whitelist
    int series = 0;
    int seriesCategories = 0;
    int liveRows = 0;         // variants included

    // A catalogue to browse in the demo.
    static DemoCatalogueSize standard();
    // 50,000 movies in 300 categories, 15,000 series, 20,000 live rows.
    static DemoCatalogueSize large();
};

struct DemoCatalogue
{
    QJsonArray vodCategories;
    QJsonArray vodStreams;
    QJsonArray seriesCategories;
    QJsonArray series;
    QJsonArray liveCategories;
    QJsonArray liveStreams;
};

DemoCatalogue makeDemoCatalogue(const DemoCatalogueSize &size);

// The list the provider answers for an action of the catalogue, or an empty
// list for any other action.
QJsonArray demoProviderList(const DemoCatalogue &catalogue, const QString &action);

// Writes one compact JSON file per catalogue action into `directory`/provider,
// where the fake service's provider reads them. False, with the reason in
// `error`, when a file cannot be written.
bool writeDemoCatalogue(const QString &directory, const DemoCatalogue &catalogue, QString *error = nullptr);

// The provider actions of the catalogue lists.
QStringList demoCatalogueActions();
