#include "catalog/ordering.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

constexpr quint32 fnvOffsetBasis = 0x811c9dc5u;
constexpr quint32 fnvPrime = 0x01000193u;

constexpr qsizetype rotationLimit = 12;
constexpr qsizetype depthGroups = 4;
constexpr qsizetype depthPerGroup = 12;

QString text(const CatalogItem &row, const QString &key)
{
    return row.value(key).toString();
}

// The seed and what it seeds are kept apart by one NUL, so "ab"+"c" and
// "a"+"bc" hash differently.
QString seeded(const QString &seed, const QString &part)
{
    return seed + QChar(0) + part;
}

struct CategoryGroup
{
    QString name;
    std::vector<qsizetype> positions;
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
bool takeFromGroup(CategoryGroup &group, std::vector<qsizetype> &picked, std::vector<bool> &isPicked)
{
    if (group.cursor >= group.positions.size())
        return false;
    const qsizetype position = group.positions[group.cursor++];
    picked.push_back(position);
    isPicked[size_t(position)] = true;
    return true;
}

QString titleKey(const CatalogItem &row)
{
    return text(row, QStringLiteral("title")).normalized(QString::NormalizationForm_KC).simplified().toLower();
}

} // namespace

quint32 stableHash(const QString &text)
{
    quint32 h = fnvOffsetBasis;
    for (const QChar unit : text) {
        h ^= unit.unicode();
        h *= fnvPrime;
    }
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    return h;
}

QList<CatalogItem> seededShuffle(const QList<CatalogItem> &rows, const QString &seed)
{
    struct Record
    {
        quint32 hash;
        QString key;
        qsizetype row;
    };
    const QString kindKey = QStringLiteral("kind");
    const QString idKey = QStringLiteral("id");
    std::vector<Record> records;
    records.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QString key = text(rows.at(i), kindKey) + QLatin1Char(':') + text(rows.at(i), idKey);
        const quint32 hash = stableHash(seeded(seed, key));
        records.push_back(Record{hash, std::move(key), i});
    }
    std::stable_sort(records.begin(), records.end(), [](const Record &a, const Record &b) {
        if (a.hash != b.hash)
            return a.hash < b.hash;
        return a.key < b.key;
    });
    QList<CatalogItem> result;
    result.reserve(rows.size());
    for (const Record &record : records)
        result.append(rows.at(record.row));
    return result;
}

QString categoryNameOrOther(const CatalogItem &row)
{
    QString name = text(row, QStringLiteral("categoryName"));
    if (name.isEmpty())
        return QStringLiteral(u"Diğer");
    return name;
}

QList<CatalogItem> diversifyByCategory(const QList<CatalogItem> &rows, const QString &seed)
{
    const QList<CatalogItem> shuffled = seededShuffle(rows, seed);
    const qsizetype n = shuffled.size();

    // Groups in order of first appearance; positions ascend by construction.
    std::vector<CategoryGroup> groups;
    QHash<QString, size_t> groupIndex;
    for (qsizetype i = 0; i < n; ++i) {
        const QString name = categoryNameOrOther(shuffled.at(i));
        auto found = groupIndex.constFind(name);
        if (found == groupIndex.cend()) {
            found = groupIndex.insert(name, groups.size());
            CategoryGroup group;
            group.name = name;
            group.hash = stableHash(seeded(seed, QStringLiteral("group") + QChar(0) + name));
            groups.push_back(std::move(group));
        }
        groups[*found].positions.push_back(i);
    }
    std::vector<CategoryGroup *> order;
    order.reserve(groups.size());
    for (CategoryGroup &group : groups)
        order.push_back(&group);
    std::sort(order.begin(), order.end(), groupHashLess);

    std::vector<qsizetype> picked;
    picked.reserve(size_t(n));
    std::vector<bool> isPicked(size_t(n), false);

    // Rotation: one from each group in turn until the first places are filled.
    const qsizetype limit = std::min(n, rotationLimit);
    while (qsizetype(picked.size()) < limit) {
        for (CategoryGroup *group : order) {
            takeFromGroup(*group, picked, isPicked);
            if (qsizetype(picked.size()) == limit)
                break;
        }
    }
    // Depth: the first groups get a run of their own.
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

    const QString idKey = QStringLiteral("id");
    const QString artworkKey = QStringLiteral("artworkURL");
    QSet<QString> seenIds;
    seenIds.reserve(n);
    QHash<QString, qsizetype> titlePositions;
    titlePositions.reserve(n);
    QList<CatalogItem> result;
    result.reserve(n);
    for (const qsizetype position : picked) {
        const CatalogItem &row = shuffled.at(position);
        const QString id = text(row, idKey);
        if (seenIds.contains(id))
            continue;
        seenIds.insert(id);
        const QString key = titleKey(row);
        const auto kept = titlePositions.constFind(key);
        if (kept == titlePositions.cend()) {
            titlePositions.insert(key, result.size());
            result.append(row);
        } else if (!text(row, artworkKey).isEmpty() && text(result.at(*kept), artworkKey).isEmpty()) {
            result[*kept] = row;
        }
    }
    return result;
}
