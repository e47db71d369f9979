/*
 * Remembers how far each movie or episode was watched and answers from that what to resume or
 * offer next. Saving reads the whole file into a JSON object, changes one entry, trims the object
 * and replaces the file. The queries judge entries through readEntry, so damaged ones count for
 * none of them. Entries and catalogue rows meet only through progress keys; an episode's entry
 * also names its series, so that a series row can be matched to it.
 */
#include "store/progress.h"

#include "catalog/primitives.h"
#include "store/localfiles.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Bounds the read here and the write in trimProgress, so that a file this code saves is never too
// large to be read back.
constexpr qint64 progressReadLimit = 1048576;
// A file with more entries reads as empty, so trimProgress must bring an object down to this count
// before it is written.
constexpr int maximumEntries = 2000;
constexpr qint64 maximumTail = 15000;
constexpr int continueWatchingLimit = 20;

QString progressPath(const QString &directory)
{
    return directory + QStringLiteral("/progress.json");
}

// Bytes that are not a JSON object give an empty object too, so callers see a missing file and a
// broken one alike, and the next save starts from nothing.
QJsonObject readProgressObject(const QString &directory)
{
    const QByteArray bytes = readBoundedFile(progressPath(directory), progressReadLimit);
    if (bytes.isEmpty() || bytes.size() > progressReadLimit)
        return {};
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    return object.size() > maximumEntries ? QJsonObject() : object;
}

bool isResumable(const QVariantMap &item)
{
    const QString kind = item.value(QStringLiteral("kind")).toString();
    return (kind == QLatin1String("movie") || kind == QLatin1String("episode"))
        && !item.value(QStringLiteral("scope")).toString().isEmpty();
}

// One entry as read: a damaged entry (not an object, or a number that no
// millisecond count can be) reads as absent, so that its neighbours keep
// their positions and it is the first to go when the file is trimmed.
struct StoredEntry
{
    bool sound = false;
    qint64 position = 0;
    qint64 updatedAt = 0;
};

// A stored number as whole milliseconds (a fraction is dropped). Only a JSON
// number from 0 to 2^53 is accepted: a missing member or another type is no
// position at all, past 2^53 a double holds no exact count, and converting one
// beyond the range of qint64 is undefined.
bool millisecondsFrom(const QJsonValue &value, qint64 *milliseconds)
{
    constexpr double largestExact = 9007199254740992.0; // 2^53
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // NaN would slip past both comparisons, hence the test for a finite number. On false the
    // target is left as it was; on true 1500.9 is stored as 1500.
    if (!std::isfinite(number) || number < 0 || number > largestExact)
        return false;
    *milliseconds = qint64(number);
    return true;
}

StoredEntry readEntry(const QJsonValue &value)
{
    StoredEntry entry;
    if (!value.isObject())
        return entry;
    const QJsonObject object = value.toObject();
    entry.sound = millisecondsFrom(object.value(QLatin1String("position")), &entry.position)
        && millisecondsFrom(object.value(QLatin1String("updatedAt")), &entry.updatedAt);
    // The position may already be filled in when updatedAt turns out bad, so the whole entry is
    // reset: resumePosition uses the position without looking at `sound`.
    if (!entry.sound)
        entry = StoredEntry();
    return entry;
}

// Progress keys for many items of few scopes, hashing each scope once.
class KeyMaker
{
public:
    QString key(const QVariantMap &item)
    {
        const QString scope = item.value(QStringLiteral("scope")).toString();
        auto found = m_scopeHashes.constFind(scope);
        if (found == m_scopeHashes.constEnd())
            found = m_scopeHashes.insert(scope, sha256Hex(scope));
        return *found + QLatin1Char(':') + itemKey(item);
    }

private:
    QHash<QString, QString> m_scopeHashes;
};

QByteArray serialise(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Drops the oldest entries (ties by key), never `keep`, until at most 2000
// remain and the file fits its read limit. The serialised bytes, or empty
// when even the kept entry alone would not fit.
QByteArray trimProgress(QJsonObject &object, const QString &keep)
{
    struct Candidate
    {
        qint64 updatedAt;
        QString key;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(size_t(object.size()));
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.key() == keep)
            continue;
        const StoredEntry entry = readEntry(it.value());
        // Damaged entries sort before every sound one.
        candidates.push_back({entry.sound ? entry.updatedAt : -1, it.key()});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        return a.updatedAt != b.updatedAt ? a.updatedAt < b.updatedAt : a.key < b.key;
    });

    size_t next = 0;
    // A read gives at most 2000 entries and a save adds at most one, so a single removal is enough
    // here: 2001 becomes 2000.
    while (object.size() > maximumEntries && next < candidates.size())
        object.remove(candidates[next++].key);

    QByteArray bytes = serialise(object);
    while (bytes.size() > progressReadLimit) {
        if (next == candidates.size())
            return {};
        // Remove about as many entries as the excess needs, then measure again.
        const qint64 average = std::max<qint64>(1, bytes.size() / std::max<qsizetype>(1, object.size()));
        // With 1 050 000 bytes in 2000 entries the average is 525 and the excess 1424, so 1424 /
        // 525 + 1 = 3 entries go. The added 1 makes each pass remove something while candidates
        // remain, so the loop ends.
        qint64 toRemove = (bytes.size() - progressReadLimit) / average + 1;
        while (toRemove-- > 0 && next < candidates.size())
            object.remove(candidates[next++].key);
        bytes = serialise(object);
    }
    // An object without entries still gives the two bytes "{}", so empty bytes mean failure alone.
    return bytes;
}

} // namespace

QString progressKey(const QVariantMap &item)
{
    return KeyMaker().key(item);
}

QVariantMap loadProgress(const QString &directory)
{
    QJsonObject object = readProgressObject(directory);
    // erase returns the entry after the removed one, so the iterator is advanced only past an
    // entry that stays.
    for (auto it = object.begin(); it != object.end();) {
        if (readEntry(it.value()).sound)
            ++it;
        else
            it = object.erase(it);
    }
    return object.toVariantMap();
}

bool saveProgressEntry(const QString &directory, const QVariantMap &item, qint64 positionMs, qint64 durationMs,
    qint64 nowMs)
{
    if (!isResumable(item) || positionMs < 0 || durationMs < 1)
        return false;
    QJsonObject object = readProgressObject(directory);
    const QString key = progressKey(item);

    // A movie of 7 200 000 ms has a tail of 15 000, so 7 184 999 is stored and 7 185 000 removes
    // the entry. A clip of 60 000 ms has a tail of 3000 and turns at 57 000.
    const qint64 tail = std::min(durationMs / 20, maximumTail);
    if (positionMs < durationMs - tail) {
        QJsonObject entry;
        entry.insert(QLatin1String("position"), std::min(positionMs, durationMs));
        entry.insert(QLatin1String("updatedAt"), nowMs);
        if (item.value(QStringLiteral("kind")).toString() == QLatin1String("episode")) {
            // continueWatching looks this key up with the key of a series row, so both must come
            // out equal for the same series.
            const QVariantMap series{{QStringLiteral("kind"), QStringLiteral("series")},
                {QStringLiteral("id"), item.value(QStringLiteral("seriesID"))},
                {QStringLiteral("scope"), item.value(QStringLiteral("scope"))}};
            entry.insert(QLatin1String("parent"), progressKey(series));
        }
        object.insert(key, entry);
    } else {
        object.remove(key);
    }

    const QByteArray bytes = trimProgress(object, key);
    // Empty bytes stop here, before the write, and leave the previous file in place.
    return !bytes.isEmpty() && writeFileAtomically(progressPath(directory), bytes);
}

qint64 resumePosition(const QString &directory, const QVariantMap &item)
{
    if (!isResumable(item))
        return 0;
    // A key without an entry gives an undefined value, which readEntry turns into position 0.
    return readEntry(readProgressObject(directory).value(progressKey(item))).position;
}

QVariantMap latestProgress(const QString &directory, const QVariantList &episodes)
{
    const QJsonObject object = readProgressObject(directory);
    if (object.isEmpty())
        return {};
    KeyMaker keys;
    QVariantMap latest;
    qint64 latestTime = 0;
    for (const QVariant &value : episodes) {
        const QVariantMap episode = value.toMap();
        if (!isResumable(episode))
            continue;
        const StoredEntry entry = readEntry(object.value(keys.key(episode)));
        if (entry.position <= 0)
            continue;
        const qint64 time = entry.updatedAt;
        // The first match is taken even with an update time of 0; after it only a strictly newer
        // one takes its place.
        if (latest.isEmpty() || time > latestTime) {
            latest = episode;
            latestTime = time;
        }
    }
    return latest;
}

QVariantList continueWatching(const QString &directory, const QVariantList &rows)
{
    const QJsonObject object = readProgressObject(directory);
    if (object.isEmpty())
        return {};

    // Newest update per movie key and per series (through the episodes' parent).
    QHash<QString, qint64> movieTimes;
    QHash<QString, qint64> seriesTimes;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const StoredEntry entry = readEntry(it.value());
        if (entry.position <= 0)
            continue;
        const qint64 time = entry.updatedAt;
        const QJsonValue parent = it.value().toObject().value(QLatin1String("parent"));
        // The parent alone tells an episode from a movie. Episodes of one series updated at 100
        // and 300 leave the series at 300; movie keys are unique in the object and need no
        // comparison.
        if (parent.isString()) {
            auto found = seriesTimes.find(parent.toString());
            if (found == seriesTimes.end())
                seriesTimes.insert(parent.toString(), time);
            else if (time > *found)
                *found = time;
        } else {
            movieTimes.insert(it.key(), time);
        }
    }

    struct Match
    {
        qint64 updatedAt;
        int row;
    };
    std::vector<Match> matches;
    QSet<QString> seen;
    KeyMaker keys;
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap row = rows.at(i).toMap();
        const QString kind = row.value(QStringLiteral("kind")).toString();
        const QHash<QString, qint64> *times = kind == QLatin1String("movie") ? &movieTimes
            : kind == QLatin1String("series")                               ? &seriesTimes
                                                                            : nullptr;
        if (!times)
            continue;
        const QString key = keys.key(row);
        const auto found = times->constFind(key);
        if (found == times->constEnd() || seen.contains(key))
            continue;
        seen.insert(key);
        matches.push_back({*found, i});
    }
    std::stable_sort(matches.begin(), matches.end(),
        [](const Match &a, const Match &b) { return a.updatedAt > b.updatedAt; });

    QVariantList result;
    // The limit is applied after the sort, as the newest row may stand anywhere in `rows`.
    for (size_t i = 0; i < matches.size() && result.size() < continueWatchingLimit; ++i)
        result.append(rows.at(matches[i].row));
    return result;
}
