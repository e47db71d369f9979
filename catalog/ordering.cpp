#include "catalog/ordering.h"

#include "catalog/ordering_p.h"
#include "catalog/parallelscan_p.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

constexpr qsizetype rotationLimit = 12;
constexpr qsizetype depthGroups = 4;
constexpr qsizetype depthPerGroup = 12;

// FNV-1a over UTF-16 code units, fed piece by piece so that "seed, NUL, key"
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
        h ^= unit.unicode();
        h *= 0x01000193u;
        return *this;
    }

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

QString shuffleKey(const RowFields &row)
{
    return row.kind + QLatin1Char(':') + row.id;
}

struct CategoryGroup
{
    QString name;
    RowIndices positions;
    size_t cursor = 0;
    quint32 hash = 0;
};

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
    // Groups in order of first appearance; positions ascend by construction.
    std::vector<CategoryGroup> groups;
    QHash<QString, size_t> groupIndex;
    for (qsizetype i = 0; i < n; ++i) {
        const QString name = categoryGroupName(fields[size_t(shuffled[size_t(i)])].categoryName);
        auto found = groupIndex.constFind(name);
        if (found == groupIndex.cend()) {
            found = groupIndex.insert(name, groups.size());
            CategoryGroup group;
            group.name = name;
            group.hash = StableHasher().add(seed).add(QChar(0)).add(u"group").add(QChar(0)).add(name).finish();
            groups.push_back(std::move(group));
        }
        groups[*found].positions.push_back(i);
    }
    std::vector<CategoryGroup *> order;
    order.reserve(groups.size());
    for (CategoryGroup &group : groups)
        order.push_back(&group);
    std::sort(order.begin(), order.end(), groupHashLess);

    RowIndices picked;
    picked.reserve(size_t(n));
    std::vector<bool> isPicked(size_t(n), false);
    const qsizetype limit = std::min(n, rotationLimit);
    while (qsizetype(picked.size()) < limit) {
        for (CategoryGroup *group : order) {
            takeFromGroup(*group, picked, isPicked);
            if (qsizetype(picked.size()) == limit)
                break;
        }
    }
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

// Titles that differ only in compatibility forms, blanks or case are one title.
std::vector<QString> titleKeys(const std::vector<RowFields> &fields, const RowIndices &rows)
{
    std::vector<QString> keys(rows.size());
    ParallelScan::run(qsizetype(rows.size()), ParallelScan::chunkCount(qsizetype(rows.size())),
                      [&](qsizetype, qsizetype begin, qsizetype end) {
                          for (qsizetype i = begin; i < end; ++i) {
                              keys[size_t(i)] = fields[size_t(rows[size_t(i)])]
                                                    .title.normalized(QString::NormalizationForm_KC)
                                                    .simplified()
                                                    .toLower();
                          }
                      });
    return keys;
}

} // namespace

QString categoryGroupName(const QString &categoryName)
{
    return categoryName.isEmpty() ? QStringLiteral(u"Diğer") : categoryName;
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
    StableHasher seeded;
    seeded.add(seed).add(QChar(0));
    std::vector<Record> records;
    records.reserve(rows.size());
    for (const qsizetype row : rows) {
        const RowFields &f = fields[size_t(row)];
        records.push_back(Record{StableHasher(seeded).add(f.kind).add(QLatin1Char(':')).add(f.id).finish(), row});
    }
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

RowIndices diversifyIndices(const std::vector<RowFields> &fields, const RowIndices &rows, const QString &seed)
{
    const RowIndices shuffled = seededShuffleIndices(fields, rows, seed);
    const RowIndices picked = pickingOrder(fields, shuffled, seed);
    const std::vector<QString> keys = titleKeys(fields, shuffled);

    QSet<QString> seenIds;
    seenIds.reserve(qsizetype(shuffled.size()));
    QHash<QString, qsizetype> titlePositions;
    titlePositions.reserve(qsizetype(shuffled.size()));
    RowIndices result;
    result.reserve(shuffled.size());
    for (const qsizetype position : picked) {
        const qsizetype row = shuffled[size_t(position)];
        const RowFields &f = fields[size_t(row)];
        if (seenIds.contains(f.id))
            continue;
        seenIds.insert(f.id);
        const QString &key = keys[size_t(position)];
        const auto kept = titlePositions.constFind(key);
        if (kept == titlePositions.cend()) {
            titlePositions.insert(key, qsizetype(result.size()));
            result.push_back(row);
        } else if (f.artwork && !fields[size_t(result[size_t(*kept)])].artwork) {
            // The copy with a picture takes the first copy's place.
            result[size_t(*kept)] = row;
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
    return categoryGroupName(row.value(QStringLiteral("categoryName")).toString());
}

QList<CatalogItem> diversifyByCategory(const QList<CatalogItem> &rows, const QString &seed)
{
    return rowsAt(rows, diversifyIndices(readRowFields(rows), allRows(rows.size()), seed));
}
