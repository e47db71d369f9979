#pragma once

#include <QHash>
#include <QMap>
#include <QString>

// The editorial order of the live line-up: curated channels by name and the
// other spellings providers use for some of them. Built once on first use
// and only read afterwards, so they may be read from any thread.

// Channel name -> line-up position (whole numbers, 156 channels).
const QMap<QString, double> &curatedLineup();

// Channel name variant -> a channel name of curatedLineup() (26 variants).
const QMap<QString, QString> &channelAliases();

// canonicalChannelSlug of each variant -> that of its channel name, so that
// spelling, case, accents and punctuation do not matter.
const QHash<QString, QString> &channelAliasesBySlug();

// canonicalChannelSlug of each curated name -> its position.
const QHash<QString, double> &lineupPositionsBySlug();
