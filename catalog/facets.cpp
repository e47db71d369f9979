/*
 * Builds the category and country filter lists with their row counts, and picks the rows that
 * match a chosen filter. Counting and filtering split the rows into chunks; each chunk writes only
 * to its own slot, and the slots are joined in chunk order afterwards, so the result equals that
 * of a single pass. The ids that categoryFacets hands out are the ones filterRows takes back as
 * its category, so both must agree on their form. Live facets follow fixed tables, while provider
 * categories take their titles from the rows and are sorted by Turkish rules.
 */
#include "catalog/facets.h"

#include "catalog/hashindex_p.h"
#include "catalog/itemtext_p.h"
#include "catalog/parallelscan_p.h"
#include "catalog/primitives.h"
#include "catalog/tables.h"

#include <QLocale>

#include <algorithm>
#include <vector>

namespace {

// Marks a kind inside the category ids: categoryFacets puts it in front and filterRows cuts it off
// again. It is tested first there, so a provider category id that began with it would be read as a
// kind.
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

// Counts per key, remembering for each key the first row that had it, in
// the order keys were first met.
class KeyCounts
{
public:
    struct Entry
    {
        QString key;
        qsizetype count = 0;
        qsizetype firstRow = 0;
    };

    // The index holds positions in entries. A result of 0 or more is the position of a known key;
    // a negative one means the offered position, entries.size(), was taken, so the entry must be
    // appended before the next lookup. For the keys a, a, b, a the second is caught by last, b
    // gets position 1, and the final a is found at 0 with its count rising to 3.
    void add(QStringView key, qsizetype row, qsizetype count = 1)
    {
        // Rows come in runs of one kind, often of one category: compare with
        // the last key before hashing.
        if (last >= 0 && entries[size_t(last)].key == key) {
            entries[size_t(last)].count += count;
            return;
        }
        last = index.findOrInsert(textHash(key), qsizetype(entries.size()),
                                  [&](qsizetype known) { return entries[size_t(known)].key == key; });
        if (last >= 0) {
            entries[size_t(last)].count += count;
            return;
        }
        last = qsizetype(entries.size());
        // The key is copied, so the entry does not depend on the caller's view staying valid.
        entries.push_back(Entry{key.toString(), count, row});
    }

    // Merges a later chunk: counts add up, earlier first rows stay.
    void merge(const KeyCounts &later)
    {
        // Chunks must be merged in ascending row order, because add() keeps the row it saw first.
        // A key with 2 rows from row 3 and then 4 rows from row 5000 ends with count 6 and first
        // row 3.
        for (const Entry &entry : later.entries)
            add(entry.key, entry.firstRow, entry.count);
    }

    const Entry *find(QStringView key) const
    {
        // A linear scan, used for a few fixed keys once counting is over, not per row. The pointer
        // holds only until the next add(), which may move the entries.
        for (const Entry &entry : entries) {
            if (entry.key == key)
                return &entry;
        }
        return nullptr;
    }

    const std::vector<Entry> &all() const { return entries; }

private:
    std::vector<Entry> entries;
    HashIndex index{16};
    qsizetype last = -1;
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
    // The country narrows live rows only; for other lists the argument has no effect.
    const bool countryFilter = isLive && !isNoFilter(country);
    const QString countryKey = QStringLiteral("countryID");
    const QString kindKey = QStringLiteral("kind");
    const QString categoryKey = isLive ? QStringLiteral("liveCategoryID") : QStringLiteral("categoryID");

    const qsizetype chunks = ParallelScan::chunkCount(rows.size());
    // At least one slot, so that parts.front() exists even when there are no rows.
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
            // A row without a category still counts towards its kind above, but gets no category
            // facet.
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
    // Only an exact match is kept: "HD" stays, while "hd" becomes "Hd".
    if (std::find(std::begin(keptWords), std::end(keptWords), word) != std::end(keptWords))
        return word;
    const qsizetype first = word.startsWith(QLatin1Char('(')) ? 1 : 0;
    // An empty word or a lone "(" has no letter to recase.
    if (first >= word.size())
        return word;
    // One character is one code point: a surrogate pair stays together.
    const qsizetype firstLength = word.at(first).isHighSurrogate() && first + 1 < word.size()
            && word.at(first + 1).isLowSurrogate()
        ? 2
        : 1;
    // The Turkish locale keeps the dotted and dotless letters apart: "IŞIK" becomes "Işık" and
    // "SİNEMA" becomes "Sinema".
    return word.left(first) + turkish.toUpper(word.mid(first, firstLength))
        + turkish.toLower(word.mid(first + firstLength));
}

} // namespace

QString cleanCategoryTitle(const QString &name)
{
    QString text = name;
    // Drops one leading tag of two or three capitals with its separator: "TR: SİNEMA" leaves
    // "SİNEMA", but "SPOR: X" stays whole because its first word has four letters.
    const QRegularExpressionMatch prefix
        = cachedRegex(QStringLiteral(u"^[A-ZÇĞİÖŞÜ]{2,3}\\s*[:|•-]\\s*")).match(text);
    if (prefix.hasMatch())
        text.remove(0, prefix.capturedLength());
    // Underscores go first so that simplified() can collapse them with the other spaces; the split
    // below then yields no empty words.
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
    // Numeric mode puts "Kanal 2" before "Kanal 10".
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
    // Different categories can share a cleaned title, for instance all those holding "ulusal".
    // Falling back to the id gives them a fixed order, which std::sort alone would not promise.
    return a < b;
}

QVariantList categoryFacets(const QList<CatalogItem> &rows, bool isLive, const QString &country)
{
    const FacetCounts counts = countFacetRows(rows, isLive, country);
    QVariantList facets;
    if (isLive) {
        const QStringList &keys = liveCategoryKeys();
        const QStringList &titles = liveCategoryTitles();
        // Keys and titles are parallel lists, so index i must mean the same category in both. The
        // facets keep the table's order, and categories without rows are left out.
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (const KeyCounts::Entry *found = counts.keys.find(keys.at(i)))
                facets.append(facetEntry(keys.at(i), titles.at(i), found->count));
        }
        return facets;
    }

    // With a single kind, a kind facet would select the whole list, so none is offered.
    if (counts.kinds.all().size() > 1) {
        for (const QString &kind : {QStringLiteral("live"), QStringLiteral("movie"), QStringLiteral("series")}) {
            if (const KeyCounts::Entry *found = counts.kinds.find(kind))
                facets.append(facetEntry(kindPrefix + kind, kindTitles().value(kind), found->count));
        }
    }

    const std::vector<KeyCounts::Entry> &categories = counts.keys.all();
    QHash<QString, QString> titles;
    titles.reserve(qsizetype(categories.size()));
    const QString categoryNameKey = QStringLiteral("categoryName");
    // The first row that carries a category id names it; a different name in later rows is
    // ignored.
    for (const KeyCounts::Entry &category : categories)
        titles.insert(category.key, cleanCategoryTitle(rows.at(category.firstRow).value(categoryNameKey).toString()));
    // Sorts pointers into counts rather than copies, so counts must stay unchanged until the
    // facets are built.
    std::vector<const KeyCounts::Entry *> order;
    order.reserve(categories.size());
    for (const KeyCounts::Entry &category : categories)
        order.push_back(&category);
    const QCollator collator = categoryTitleCollator();
    std::sort(order.begin(), order.end(), [&](const KeyCounts::Entry *a, const KeyCounts::Entry *b) {
        return collatedNameLess(collator, titles, a->key, b->key);
    });
    for (const KeyCounts::Entry *category : order)
        facets.append(facetEntry(category->key, titles.value(category->key), category->count));
    return facets;
}

QVariantList countryFacets(const QList<CatalogItem> &rows)
{
    const QString countryKey = QStringLiteral("countryID");
    const qsizetype chunks = ParallelScan::chunkCount(rows.size());
    std::vector<KeyCounts> parts(size_t(std::max<qsizetype>(chunks, 1)));
    ParallelScan::run(rows.size(), chunks, [&](qsizetype chunk, qsizetype begin, qsizetype end) {
        KeyCounts &part = parts[size_t(chunk)];
        QString spill;
        for (qsizetype i = begin; i < end; ++i)
            part.add(itemText(rows.at(i), countryKey, spill), i);
    });
    for (size_t i = 1; i < parts.size(); ++i)
        parts.front().merge(parts[i]);
    QVariantList facets;
    // Facets follow the order of countryKeys(); a counted value that is not in that list, such as
    // an empty one, yields no facet.
    for (const QString &key : countryKeys()) {
        if (const KeyCounts::Entry *found = parts.front().find(key))
            facets.append(facetEntry(key, countryTitles().value(key), found->count));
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
    // The query holds text but nothing searchable is left of it, so it matches no row. Without
    // this test the empty slug would pass every row in keep().
    if (!blankQuery && slug.isEmpty())
        return {};

    enum class CategoryForm { None, Kind, LiveCategory, ProviderCategory };
    CategoryForm form = CategoryForm::None;
    QString wanted;
    if (categoryFilter) {
        // The form of the category id is settled once here, not per row: "@kind/movie" gives Kind
        // with "movie" wanted, a key from the live table gives LiveCategory, and the rest are
        // provider ids.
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

    // Shared by all chunks, so it only reads what it captures and takes the chunk's own spill as
    // an argument. The text search comes last, after the plain comparisons have ruled rows out.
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
            // The kind is tested as well, so a row of another kind with the same liveCategoryID
            // does not match.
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
        // The key is written to the copy, so the caller's row stays as it was.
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
    // Appending in chunk order keeps the rows in their original order.
    for (auto &part : parts)
        result.append(std::move(part));
    return result;
}
