/*
 * Orders rows reproducibly from a seed, working on indices into fields that were read once. The
 * shuffle sorts rows by a hash of seed, kind and id. Diversifying starts from that shuffle, picks
 * positions so that the first places rotate over categories, then walks the picks and drops
 * repeated ids and titles. Between those steps a position means a place in the shuffled list, not
 * a row index, and mixing the two would read the wrong row. The functions on item lists read the
 * fields, run the index version and map the result back.
 */
#include "catalog/ordering.h"

#include "catalog/hashindex_p.h"
#include "catalog/itemtext_p.h"
#include "catalog/ordering_p.h"
#include "catalog/parallelscan_p.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

constexpr qsizetype rotationLimit = 12;
// After the rotation, the first 4 groups each give up to 12 more, so at most 48 places.
constexpr qsizetype depthGroups = 4;
constexpr qsizetype depthPerGroup = 12;

// FNV-1a over UTF-16 code units, fed part after part so that "seed, NUL, key"
// needs no joined string per row.
class StableHasher
{
public:
    StableHasher &add(QStringView text)
    {
        for (const QChar unit : text)
            add(unit);
        return *this;
    }

    StableHasher &add(QChar unit)
    {
        // The unsigned product wraps modulo 2^32, which the hash relies on.
        h ^= unit.unicode();
        h *= 0x01000193u;
        return *this;
    }

    // Mixes a copy and leaves the running state alone, so a hasher can be copied or fed further
    // after the call.
    quint32 finish() const
    {
        quint32 mixed = h;
        mixed ^= mixed >> 16;
        mixed *= 0x85ebca6bu;
        mixed ^= mixed >> 13;
        return mixed;
    }

private:
    quint32 h = 0x811c9dc5u;
};

// The same text that the hash covers after the seed: kind "movie" and id "42" give "movie:42".
QString shuffleKey(const RowFields &row)
{
    return row.kind.toString() + QLatin1Char(':') + row.id.toString();
}

struct CategoryGroup
{
    QString name;
    // Places in the shuffled list, ascending; `cursor` counts how many have been handed out.
    RowIndices positions;
    size_t cursor = 0;
    quint32 hash = 0;
};

// Group names are unique, so the name settles equal hashes completely and an unstable sort still
// gives one fixed order.
bool groupHashLess(const CategoryGroup *a, const CategoryGroup *b)
{
    if (a->hash != b->hash)
        return a->hash < b->hash;
    return a->name < b->name;
}

// Hands out a group's next position in shuffled order; false when it has none left.
bool takeFromGroup(CategoryGroup &group, RowIndices &picked, std::vector<bool> &isPicked)
{
    if (group.cursor >= group.positions.size())
        return false;
    const qsizetype position = group.positions[group.cursor++];
    picked.push_back(position);
    isPicked[size_t(position)] = true;
    return true;
}

// The positions of `shuffled` in picking order: a rotation over the category
// groups for the first places, a run from each of the first groups, then the
// rest in shuffled order.
RowIndices pickingOrder(const std::vector<RowFields> &fields, const RowIndices &shuffled, const QString &seed)
{
    const qsizetype n = qsizetype(shuffled.size());
    std::vector<size_t> nameHashes(shuffled.size());
    ParallelScan::run(n, ParallelScan::chunkCount(n), [&](qsizetype, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i)
            nameHashes[size_t(i)] = textHash(categoryGroupName(fields[size_t(shuffled[size_t(i)])].categoryName));
    });
    // Groups in order of first appearance; positions ascend by construction.
    std::vector<CategoryGroup> groups;
    HashIndex groupIndex(64);
    for (qsizetype i = 0; i < n; ++i) {
        const QStringView name = categoryGroupName(fields[size_t(shuffled[size_t(i)])].categoryName);
        // A negative result means the name was new and is now stored under the next group number.
        // That group must be appended before the next lookup, because the callback reads it to
        // tell equal names from equal hashes.
        qsizetype group = groupIndex.findOrInsert(nameHashes[size_t(i)], qsizetype(groups.size()),
                                                  [&](qsizetype known) { return groups[size_t(known)].name == name; });
        if (group < 0) {
            group = qsizetype(groups.size());
            CategoryGroup created;
            created.name = name.toString();
            // The seed is part of the hash, so the order of the categories changes with it too.
            // The NULs keep the parts from running together.
            created.hash = StableHasher().add(seed).add(QChar(0)).add(u"group").add(QChar(0)).add(name).finish();
            groups.push_back(std::move(created));
        }
        groups[size_t(group)].positions.push_back(i);
    }
    // Pointers into `groups` stay valid because it no longer grows from here on.
    std::vector<CategoryGroup *> order;
    order.reserve(groups.size());
    for (CategoryGroup &group : groups)
        order.push_back(&group);
    std::sort(order.begin(), order.end(), groupHashLess);

    RowIndices picked;
    picked.reserve(size_t(n));
    std::vector<bool> isPicked(size_t(n), false);
    const qsizetype limit = std::min(n, rotationLimit);
    // Ends because each position belongs to a group and the limit is at most n. Groups A, B, C
    // with 5, 1 and 1 rows give A B C A A A A.
    while (qsizetype(picked.size()) < limit) {
        for (CategoryGroup *group : order) {
            takeFromGroup(*group, picked, isPicked);
            if (qsizetype(picked.size()) == limit)
                break;
        }
    }
    // The cursors carry on from the rotation: with three groups of 20, each gave 4 rows above and
    // gives its 5th to 16th here.
    const size_t deep = std::min(order.size(), size_t(depthGroups));
    for (size_t g = 0; g < deep; ++g) {
        for (qsizetype taken = 0; taken < depthPerGroup; ++taken) {
            if (!takeFromGroup(*order[g], picked, isPicked))
                break;
        }
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (!isPicked[size_t(i)])
            picked.push_back(i);
    }
    return picked;
}

// What de-duplication compares, per position of the shuffled rows: titles
// that differ only in compatibility forms, blanks or case are one title.
struct DedupKeys
{
    std::vector<QString> titles;
    std::vector<size_t> titleHashes;
    std::vector<size_t> idHashes;
};

DedupKeys dedupKeys(const std::vector<RowFields> &fields, const RowIndices &rows)
{
    DedupKeys keys;
    // Sized up front so that the chunks write separate elements and need no lock.
    keys.titles.resize(rows.size());
    keys.titleHashes.resize(rows.size());
    keys.idHashes.resize(rows.size());
    ParallelScan::run(qsizetype(rows.size()), ParallelScan::chunkCount(qsizetype(rows.size())),
                      [&](qsizetype, qsizetype begin, qsizetype end) {
                          for (size_t i = size_t(begin); i < size_t(end); ++i) {
                              // "  Iron   MAN " becomes "iron man".
                              const RowFields &row = fields[size_t(rows[i])];
                              // May still borrow the row's text when nothing changes.
                              keys.titles[i] = borrowedString(row.title)
                                                   .normalized(QString::NormalizationForm_KC)
                                                   .simplified()
                                                   .toLower();
                              keys.titleHashes[i] = textHash(keys.titles[i]);
                              keys.idHashes[i] = textHash(row.id);
                          }
                      });
    return keys;
}

} // namespace

// The result points into the argument unless that is empty, so it must not outlive the caller's
// text.
QStringView categoryGroupName(QStringView categoryName)
{
    return categoryName.isEmpty() ? QStringView(u"Diğer") : categoryName;
}

quint32 stableHash(const QString &text)
{
    return StableHasher().add(text).finish();
}

RowIndices seededShuffleIndices(const std::vector<RowFields> &fields, const RowIndices &rows, const QString &seed)
{
    struct Record
    {
        quint32 hash;
        qsizetype row;
    };
    // The seed is hashed once; each row then extends its own copy of this state.
    StableHasher seeded;
    seeded.add(seed).add(QChar(0));
    std::vector<Record> records(rows.size());
    ParallelScan::run(qsizetype(rows.size()), ParallelScan::chunkCount(qsizetype(rows.size())),
                      [&](qsizetype, qsizetype begin, qsizetype end) {
                          for (size_t i = size_t(begin); i < size_t(end); ++i) {
                              const RowFields &f = fields[size_t(rows[i])];
                              records[i] = Record{
                                  StableHasher(seeded).add(f.kind).add(QLatin1Char(':')).add(f.id).finish(), rows[i]};
                          }
                      });
    // A stable sort keeps the input order of rows whose kind and id are both equal.
    std::stable_sort(records.begin(), records.end(), [&](const Record &a, const Record &b) {
        if (a.hash != b.hash)
            return a.hash < b.hash;
        // Equal hashes are rare: build the key texts only then.
        return shuffleKey(fields[size_t(a.row)]) < shuffleKey(fields[size_t(b.row)]);
    });
    RowIndices result;
    result.reserve(records.size());
    for (const Record &record : records)
        result.push_back(record.row);
    return result;
}

// Duplicates are dropped after picking, so the rotation may have spent a place on a row that then
// disappears and later picks move up.
RowIndices diversifyIndices(const std::vector<RowFields> &fields, const RowIndices &rows, const QString &seed)
{
    const RowIndices shuffled = seededShuffleIndices(fields, rows, seed);
    const RowIndices picked = pickingOrder(fields, shuffled, seed);
    const DedupKeys keys = dedupKeys(fields, shuffled);

    const qsizetype n = qsizetype(shuffled.size());
    // Holds shuffled positions, whereas `titlePositions` holds places in the result.
    HashIndex seenIds(n);
    HashIndex titlePositions(n);
    RowIndices result;
    result.reserve(shuffled.size());
    // For each result place, the shuffled position whose title key it holds.
    RowIndices placeKeys;
    placeKeys.reserve(shuffled.size());
    for (const qsizetype position : picked) {
        const size_t p = size_t(position);
        const qsizetype row = shuffled[p];
        const RowFields &f = fields[size_t(row)];
        // The id is recorded before the title is checked, so it counts as seen even if its row is
        // then dropped for its title. Kind plays no part in the comparison.
        const qsizetype sameId = seenIds.findOrInsert(keys.idHashes[p], position, [&](qsizetype earlier) {
            return fields[size_t(shuffled[size_t(earlier)])].id == f.id;
        });
        if (sameId >= 0)
            continue;
        const qsizetype kept = titlePositions.findOrInsert(
            keys.titleHashes[p], qsizetype(result.size()),
            [&](qsizetype place) { return keys.titles[size_t(placeKeys[size_t(place)])] == keys.titles[p]; });
        // `placeKeys` grows in step with `result`. When a copy with artwork replaces a row, its
        // key can stay, since both titles compare equal; a third copy then finds artwork in place
        // and is ignored.
        if (kept < 0) {
            result.push_back(row);
            placeKeys.push_back(position);
        } else if (f.artwork && !fields[size_t(result[size_t(kept)])].artwork) {
            // The copy with a picture takes the first copy's place.
            result[size_t(kept)] = row;
        }
    }
    return result;
}

QList<CatalogItem> seededShuffle(const QList<CatalogItem> &rows, const QString &seed)
{
    return rowsAt(rows, seededShuffleIndices(readRowFields(rows), allRows(rows.size()), seed));
}

QString categoryNameOrOther(const CatalogItem &row)
{
    QString spill;
    return categoryGroupName(itemText(row, QStringLiteral("categoryName"), spill)).toString();
}

QList<CatalogItem> diversifyByCategory(const QList<CatalogItem> &rows, const QString &seed)
{
    return rowsAt(rows, diversifyIndices(readRowFields(rows), allRows(rows.size()), seed));
}
