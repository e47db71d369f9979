#pragma once

#include "catalog/catalogitem.h"

#include <QJsonObject>
#include <QVariantMap>

// A series with its seasons: {`series`: CatalogItem, `seasons`: [SeasonEntry]},
// seasons in ascending number.
using SeriesDetail = QVariantMap;

// One season: {`number`: 1 to 999, `episodes`: [CatalogItem]}, episodes in
// episodeLess order.
using SeasonEntry = QVariantMap;

// The seasons and episodes of `series` from the provider's series information
// reply. Each episode is a copy of the series item with the episode's own id,
// kind "episode", seriesID, season, episode, title, extension, description and
// (when it has its own) artwork. Malformed episodes are left out.
// Throws std::runtime_error "invalid series" when the item is not a series or
// the reply has no "episodes" object, and "series limit" for a season that is
// not a list or more than 5,000 episodes.
SeriesDetail parseSeriesDetail(const CatalogItem &series, const QJsonObject &info);

// The episodes of every season, season by season, in their stored order.
QList<CatalogItem> flattenEpisodes(const SeriesDetail &detail);

// Episode order: by season, then episode number, then numeric id.
bool episodeLess(const CatalogItem &a, const CatalogItem &b);
