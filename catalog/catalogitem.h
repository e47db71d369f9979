#pragma once

#include <QList>
#include <QVariantMap>

// A catalogue item: `id`, `kind` ("live", "movie", "series", "episode"),
// `title`, `sourceTitle`, `categoryID`, `categoryName`, `artworkURL`,
// `extension`, `scope`, `seriesID`, `season`, `episode`, `description`,
// `releaseYear` and `_search`; `rating` with `ratingIsIMDb` where a rating was
// found; live rows also get `countryID`, `liveCategoryID`, `lineupPosition`,
// `countryTitle` and `liveCategoryTitle` from the line-up.
using CatalogItem = QVariantMap;
