#pragma once

#include "catalog/catalogitem.h"
#include "catalog/channels.h"

#include <QHash>
#include <QSet>
#include <QString>

// Provider id of every variant of a channel, the kept one included -> the id
// of the row that was kept, so that a favourite, a resume position or a
// channel switch naming a dropped variant still finds its channel.
using LiveAliases = QHash<QString, QString>;

// One variant of a channel: its row and what the row says about it.
struct LineupCandidate
{
    CatalogItem row;
    ChannelAnalysis analysis;
};

// Whether variant `a` is a better stream than `b`: HEVC, quality rank, event
// only, low bitrate and raw compared in that order (smaller first), then the
// smaller numeric id.
bool lineupCandidateLess(const LineupCandidate &a, const LineupCandidate &b);

// The live rows of one provider as the viewer sees them: rows of excluded ids
// and rows without a usable name left out, one row per channel (its best
// variant) with its display title, country, live category, position and their
// titles, and a fresh `_search`. Turkish channels come first, by position,
// then title (Turkish collation, numbers by value, case ignored), then numeric
// id; the others follow in the order of their grouping keys. When `aliases`
// is given it is cleared and filled.
QList<CatalogItem> buildLiveLineup(const QList<CatalogItem> &rows, const QSet<QString> &excludedIds,
                                   LiveAliases *aliases = nullptr);
