#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QVariantList>
#include <QVariantMap>

// A programme-guide entry: {`title`, `startsAt`, `endsAt`}, times in
// milliseconds since the epoch (64-bit).
using Programme = QVariantMap;

// The programmes of a short programme-guide reply ("epg_listings"), sorted by
// start. Entries without a title, outside 2000 to 2100, longer than 24 hours
// or repeated (same start and title) are left out. Base64 titles are decoded
// when the text is canonical Base64 of clean UTF-8.
// Throws std::runtime_error "epg limit" for more than 24 listings.
QVariantList parseEpg(const QJsonObject &reply);

// Milliseconds since the epoch from seconds or milliseconds (as a number or a
// string of digits) in 2000 to 2100, or from an ISO 8601 date-time; 0 when
// unusable.
qint64 parseTimestampMs(const QJsonValue &value);

// Whether a starts before b.
bool programmeLess(const Programme &a, const Programme &b);
