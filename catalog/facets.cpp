#include "catalog/facets.h"

#include "catalog/itemtext_p.h"
#include "catalog/parallelscan_p.h"
#include "catalog/primitives.h"
#include "catalog/tables.h"

#include <QLocale>

#include <algorithm>
#include <vector>

namespace {

const QString kindPrefix = QStringLiteral("@kind/");

bool isNoFilter(const QString &value)
{
    return value.isEmpty() || value == QLatin1String("all");
}

FacetEntry facetEntry(const QString &id, const QString &title, qsizetype count)
{
    return FacetEntry{{QStringLiteral("id"), id},
                      {QStringLiteral("title"), title},
                      {QStringLiteral("count"), int(count)}};
}

// Counts per key, remembering for each key the first row that had it.
struct KeyCounts
{
    struct Entry
    {
        qsizetype count = 0;
        qsizetype firstRow = 0;
    };
    QHash<QString, Entry> entries;

    void add(QStringView key, qsizetype row)
    {
        auto found = entries.find(borrowedString(key));
        if (found == entries.end())
            entries.insert(key.toString(), Entry{1, row});
        else
            ++found->count;
    }

    // Merges a later chunk: counts add up, earlier first rows stay.
    void merge(const KeyCounts &later)
    {
        for (auto it = later.entries.cbegin(); it != later.entries.cend(); ++it) {
            auto found = entries.find(it.key());
            if (found == entries.end())
                entries.insert(it.key(), it.value());
            else
                found->count += it->count;
        }
    }
};

struct FacetCounts
{
    KeyCounts kinds;
    KeyCounts keys;
};

// Counts kinds and category keys of the rows, split across cores; chunk
// results merge in row order, so the first row of a key is the same as in a
// single pass.
FacetCounts countFacetRows(const QList<CatalogItem> &rows, bool isLive, const QString &country)
{
    const bool countryFilter = isLive && !isNoFilter(country);
    const QString countryKey = QStringLiteral("countryID");
    const QString kindKey = QStringLiteral("kind");
    const QString categoryKey = isLive ? QStringLiteral("liveCategoryID") : QStringLiteral("categoryID");

    const qsizetype chunks = ParallelScan::chunkCount(rows.size());
    std::vector<FacetCounts> parts(size_t(std::max<qsizetype>(chunks, 1)));
    ParallelScan::run(rows.size(), chunks, [&](qsizetype chunk, qsizetype begin, qsizetype end) {
        FacetCounts &part = parts[size_t(chunk)];
        QString spill;
        for (qsizetype i = begin; i < end; ++i) {
            const CatalogItem &row = rows.at(i);
            if (countryFilter && itemText(row, countryKey, spill) != country)
                continue;
            if (!isLive)
                part.kinds.add(itemText(row, kindKey, spill), i);
            const QStringView key = itemText(row, categoryKey, spill);
            if (!key.isEmpty())
                part.keys.add(key, i);
        }
    });
    FacetCounts total = std::move(parts.front());
    for (size_t i = 1; i < parts.size(); ++i) {
        total.kinds.merge(parts[i].kinds);
        total.keys.merge(parts[i].keys);
    }
    return total;
}

// Recases one word: the first letter (after an opening parenthesis) upper,
// the rest lower, with Turkish rules for I and İ.
QString recaseWord(const QString &word, const QLocale &turkish)
{
    static const QString keptWords[] = {QStringLiteral("TV"), QStringLiteral("HBO"), QStringLiteral("IMDb"),
                                        QStringLiteral("4K"), QStringLiteral("HD")};
    if (std::find(std::begin(keptWords), std::end(keptWords), word) != std::end(keptWords))
        return word;
    const qsizetype first = word.startsWith(QLatin1Char('(')) ? 1 : 0;
    if (first >= word.size())
        return word;
    // One character is one code point: a surrogate pair stays together.
    const qsizetype firstLength = word.at(first).isHighSurrogate() && first + 1 < word.size()
            && word.at(first + 1).isLowSurrogate()
        ? 2
        : 1;
    return word.left(first) + turkish.toUpper(word.mid(first, firstLength))
        + turkish.toLower(word.mid(first + firstLength));
}

} // namespace

QString cleanCategoryTitle(const QString &name)
{
    QString text = name;
    const QRegularExpressionMatch prefix
        = cachedRegex(QStringLiteral(u"^[A-ZÇĞİÖŞÜ]{2,3}\\s*[:|•-]\\s*")).match(text);
    if (prefix.hasMatch())
        text.remove(0, prefix.capturedLength());
    text = text.replace(QLatin1Char('_'), QLatin1Char(' ')).simplified();
    if (text.isEmpty())
        return QStringLiteral(u"Diğer");
    const QString folded = foldForSearch(text);
    if (folded.contains(QLatin1String("ulusal")))
        return QStringLiteral("Ulusal kanallar");
    if (folded.contains(QLatin1String("beinsport")))
        return QStringLiteral("beIN Sports");
    const QLocale turkish(QStringLiteral("tr_TR"));
    const QStringList words = text.split(QLatin1Char(' '));
    QStringList recased;
    recased.reserve(words.size());
    for (const QString &word : words)
        recased.append(recaseWord(word, turkish));
    return recased.join(QLatin1Char(' '));
}

QCollator categoryTitleCollator()
{
    QCollator collator{QLocale(QStringLiteral("tr_TR"))};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

bool collatedNameLess(const QCollator &collator, const QHash<QString, QString> &titles,
                      const QString &a, const QString &b)
{
    const int order = collator.compare(titles.value(a), titles.value(b));
    if (order != 0)
        return order < 0;
    return a < b;
}

QVariantList categoryFacets(const QList<CatalogItem> &rows, bool isLive, const QString &country)
{
    const FacetCounts counts = countFacetRows(rows, isLive, country);
    QVariantList facets;
    if (isLive) {
        const QStringList &keys = liveCategoryKeys();
        const QStringList &titles = liveCategoryTitles();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const auto found = counts.keys.entries.constFind(keys.at(i));
            if (found != counts.keys.entries.cend())
                facets.append(facetEntry(keys.at(i), titles.at(i), found->count));
        }
        return facets;
    }

    if (counts.kinds.entries.size() > 1) {
        for (const QString &kind : {QStringLiteral("live"), QStringLiteral("movie"), QStringLiteral("series")}) {
            const auto found = counts.kinds.entries.constFind(kind);
            if (found != counts.kinds.entries.cend())
                facets.append(facetEntry(kindPrefix + kind, kindTitles().value(kind), found->count));
        }
    }

    QHash<QString, QString> titles;
    titles.reserve(counts.keys.entries.size());
    QStringList keys;
    keys.reserve(counts.keys.entries.size());
    const QString categoryNameKey = QStringLiteral("categoryName");
    for (auto it = counts.keys.entries.cbegin(); it != counts.keys.entries.cend(); ++it) {
        keys.append(it.key());
        titles.insert(it.key(), cleanCategoryTitle(rows.at(it->firstRow).value(categoryNameKey).toString()));
    }
    const QCollator collator = categoryTitleCollator();
    std::sort(keys.begin(), keys.end(),
              [&](const QString &a, const QString &b) { return collatedNameLess(collator, titles, a, b); });
    for (const QString &key : std::as_const(keys))
        facets.append(facetEntry(key, titles.value(key), counts.keys.entries.value(key).count));
    return facets;
}

QVariantList countryFacets(const QList<CatalogItem> &rows)
{
    const QString countryKey = QStringLiteral("countryID");
    const qsizetype chunks = ParallelScan::chunkCount(rows.size());
    std::vector<QHash<QString, qsizetype>> parts(size_t(std::max<qsizetype>(chunks, 1)));
    ParallelScan::run(rows.size(), chunks, [&](qsizetype chunk, qsizetype begin, qsizetype end) {
        QHash<QString, qsizetype> &part = parts[size_t(chunk)];
        QString spill;
        for (qsizetype i = begin; i < end; ++i) {
            const QStringView key = itemText(rows.at(i), countryKey, spill);
            auto found = part.find(borrowedString(key));
            if (found == part.end())
                part.insert(key.toString(), 1);
            else
                ++*found;
        }
    });
    QVariantList facets;
    for (const QString &key : countryKeys()) {
        qsizetype count = 0;
        for (const auto &part : parts)
            count += part.value(key);
        if (count > 0)
            facets.append(facetEntry(key, countryTitles().value(key), count));
    }
    return facets;
}

QList<CatalogItem> filterRows(const QList<CatalogItem> &rows, const QString &query, const QString &category,
                              const QString &country)
{
    const QString slug = slugify(query);
    const bool countryFilter = !isNoFilter(country);
    const bool categoryFilter = !isNoFilter(category);
    const bool blankQuery = query.trimmed().isEmpty();
    if (!countryFilter && !categoryFilter && blankQuery)
        return rows;
    if (!blankQuery && slug.isEmpty())
        return {};

    enum class CategoryForm { None, Kind, LiveCategory, ProviderCategory };
    CategoryForm form = CategoryForm::None;
    QString wanted;
    if (categoryFilter) {
        if (category.startsWith(kindPrefix)) {
            form = CategoryForm::Kind;
            wanted = category.mid(kindPrefix.size());
        } else if (liveCategoryKeys().contains(category)) {
            form = CategoryForm::LiveCategory;
            wanted = category;
        } else {
            form = CategoryForm::ProviderCategory;
            wanted = category;
        }
    }

    const QString countryKey = QStringLiteral("countryID");
    const QString kindKey = QStringLiteral("kind");
    const QString liveCategoryKey = QStringLiteral("liveCategoryID");
    const QString categoryKey = QStringLiteral("categoryID");
    const QString searchKey = QStringLiteral("_search");
    const QString live = QStringLiteral("live");

    const auto keep = [&](const CatalogItem &row, QString &spill) {
        if (countryFilter && itemText(row, countryKey, spill) != country)
            return false;
        switch (form) {
        case CategoryForm::None:
            break;
        case CategoryForm::Kind:
            if (itemText(row, kindKey, spill) != wanted)
                return false;
            break;
        case CategoryForm::LiveCategory:
            if (itemText(row, kindKey, spill) != live || itemText(row, liveCategoryKey, spill) != wanted)
                return false;
            break;
        case CategoryForm::ProviderCategory:
            if (itemText(row, categoryKey, spill) != wanted)
                return false;
            break;
        }
        if (slug.isEmpty())
            return true;
        const auto search = row.constFind(searchKey);
        if (search != row.cend())
            return variantText(*search, spill).contains(slug);
        // Older rows may lack the key: compute it for this test only.
        CatalogItem keyed = row;
        setSearchKey(keyed);
        return keyed.value(searchKey).toString().contains(slug);
    };

    const qsizetype chunks = ParallelScan::chunkCount(rows.size());
    std::vector<QList<CatalogItem>> parts(size_t(std::max<qsizetype>(chunks, 1)));
    ParallelScan::run(rows.size(), chunks, [&](qsizetype chunk, qsizetype begin, qsizetype end) {
        QList<CatalogItem> &part = parts[size_t(chunk)];
        QString spill;
        for (qsizetype i = begin; i < end; ++i) {
            if (keep(rows.at(i), spill))
                part.append(rows.at(i));
        }
    });
    if (parts.size() == 1)
        return std::move(parts.front());
    qsizetype total = 0;
    for (const auto &part : parts)
        total += part.size();
    QList<CatalogItem> result;
    result.reserve(total);
    for (auto &part : parts)
        result.append(std::move(part));
    return result;
}
