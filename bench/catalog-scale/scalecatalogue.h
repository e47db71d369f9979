#pragma once

#include <QByteArray>
#include <QString>

// The benchmark's own provider catalogue, shaped like a large provider's
// answer: 50,000 movies in whitelisted categories, 15,000 series with plots
// and 20,000 live rows (channels in several variants, Turkish and foreign),
// every row with the many keys providers send beside the ones the normaliser
// reads. About 33 MB of compact JSON; the movie list stays under the 20 MiB
// reply cap. The same seed always gives the same bytes.
struct ScaleCatalogue
{
    QByteArray vodCategories;
    QByteArray vodStreams;
    QByteArray seriesCategories;
    QByteArray series;
    QByteArray liveCategories;
    QByteArray liveStreams;

    qint64 totalBytes() const;
};

ScaleCatalogue makeScaleCatalogue(quint32 seed);

// Writes one file per provider action into `directory`/provider, where the
// fake service program reads them.
bool writeScaleCatalogue(const QString &directory, const ScaleCatalogue &catalogue);
