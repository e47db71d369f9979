/*
 * Turns a route's rows into a page of heroes and shelves. The fields are read once and the rows
 * grouped by kind; each composer then orders, filters and cuts lists of indices, which become
 * items again only when a shelf or the heroes are written out. The date supplies the seed, so the
 * home, movies and series pages keep their order for a day, while favourites keep the input order.
 * Heroes are chosen before the shelves, because their keys are used to avoid showing them again.
 * The functions on item lists at the end wrap the same helpers.
 */
#include "catalog/pages.h"

#include "catalog/itemtext_p.h"
#include "catalog/ordering_p.h"
#include "catalog/parallelscan_p.h"
#include "catalog/primitives.h"
#include "catalog/tables.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// New-release shelves show this year's titles; the year is part of the
// page's design, not of the clock.
constexpr int newReleaseYear = 2026;

constexpr qsizetype shelfLimit = 18;
// Also the index at which the series page stops filling its first shelf and starts sorting by
// category.
constexpr qsizetype shortShelfLimit = 12;
constexpr qsizetype seriesCategoryShelves = 4;
constexpr qsizetype heroLimit = 5;

constexpr int istanbulOffsetSeconds = 3 * 3600;

// The rows of one composition with their fields read once; lists inside a
// page are indices into these.
struct PageRows
{
    // A reference: the caller's list must outlive this object and keep its order, since
    // `fields[i]` describes `rows[i]`.
    const QList<CatalogItem> &rows;
    std::vector<RowFields> fields;

    explicit PageRows(const QList<CatalogItem> &list)
        : rows(list)
        , fields(readRowFields(list))
    {
    }

    const RowFields &at(qsizetype index) const { return fields[size_t(index)]; }
};

// A list of 7 with n = 12 comes back whole; n must not be negative.
RowIndices head(const RowIndices &items, qsizetype n)
{
    return RowIndices(items.begin(), items.begin() + std::min(qsizetype(items.size()), n));
}

// With a and c lacking artwork, the items a, b, c, d and n = 3 give b, d, a.
RowIndices preferArtwork(const PageRows &page, const RowIndices &items, qsizetype n)
{
    RowIndices taken;
    // A negative n would turn into a huge size in the reserve and would never equal the size
    // tested in the loop.
    if (n <= 0)
        return taken;
    taken.reserve(size_t(std::min(n, qsizetype(items.size()))));
    // Two passes with an early stop give the head of the stable partition
    // without partitioning thousands of items.
    for (const bool withArtwork : {true, false}) {
        for (const qsizetype item : items) {
            if (qsizetype(taken.size()) == n)
                return taken;
            if (page.at(item).artwork == withArtwork)
                taken.push_back(item);
        }
    }
    return taken;
}

RowIndices heroesOf(const PageRows &page, const RowIndices &items)
{
    // The third is taken of all items, with or without artwork: 2 items allow 1 hero, 7 allow 2,
    // and 15 or more allow 5. If too few have artwork, fewer heroes come back, possibly none.
    const qsizetype limit = std::clamp<qsizetype>(qsizetype(items.size()) / 3, 1, heroLimit);
    RowIndices heroes;
    for (const qsizetype item : items) {
        if (qsizetype(heroes.size()) == limit)
            break;
        if (page.at(item).artwork)
            heroes.push_back(item);
    }
    return heroes;
}

qsizetype removeKnown(const PageRows &page, RowIndices &items, const QSet<QString> &known)
{
    if (known.isEmpty())
        return 0;
    // The kept items move to the front in their old order; the list has its old length until the
    // erase.
    const auto end = std::remove_if(items.begin(), items.end(),
                                    [&](qsizetype item) { return known.contains(page.at(item).itemKey); });
    // Counted before the erase, which invalidates `end`.
    const qsizetype removed = qsizetype(items.end() - end);
    items.erase(end, items.end());
    return removed;
}

QSet<QString> keysOf(const PageRows &page, const RowIndices &items)
{
    QSet<QString> keys;
    keys.reserve(qsizetype(items.size()));
    for (const qsizetype item : items)
        keys.insert(page.at(item).itemKey);
    return keys;
}

QVariantList listOf(const PageRows &page, const RowIndices &items)
{
    QVariantList list;
    list.reserve(qsizetype(items.size()));
    for (const qsizetype item : items)
        list.append(page.rows.at(item));
    return list;
}

// Skipping empty lists here is what lets composers offer each shelf without checking it first.
void addShelf(QVariantList &shelves, const QString &id, const QString &title, const QVariantList &items)
{
    if (items.isEmpty())
        return;
    shelves.append(Shelf{{QStringLiteral("id"), id}, {QStringLiteral("title"), title}, {QStringLiteral("items"), items}});
}

// Calls on one page share `known`, so their order matters: an earlier shelf claims an item and
// later ones pass over it. Of 5 items with 2 already shown, only the 3 new ones appear; the shelf
// is not topped up with the others.
void addItemShelf(QSet<QString> &known, QVariantList &shelves, const QString &id, const QString &title,
                  const PageRows &page, const RowIndices &items)
{
    RowIndices fresh;
    for (const qsizetype item : items) {
        if (!known.contains(page.at(item).itemKey))
            fresh.push_back(item);
    }
    // A list that is all on the page already still fills its shelf.
    const RowIndices chosen = preferArtwork(page, fresh.empty() ? items : fresh, shelfLimit);
    // Only the items really shown are marked. Those cut off by the limit stay available to later
    // shelves.
    for (const qsizetype item : chosen)
        known.insert(page.at(item).itemKey);
    addShelf(shelves, id, title, listOf(page, chosen));
}

PageLayout pageLayout(const QVariantList &heroes, const QVariantList &shelves)
{
    // `first()` needs a list that is not empty, hence the test; the page then gets an empty map as
    // its hero.
    return PageLayout{{QStringLiteral("hero"), heroes.isEmpty() ? QVariant(QVariantMap()) : heroes.first()},
                      {QStringLiteral("heroes"), heroes},
                      {QStringLiteral("shelves"), shelves}};
}

// The rows grouped by kind, each group in input order. On "home" only live
// channels and this year's releases are kept.
class KindLists
{
public:
    KindLists(const PageRows &page, bool newReleasesOnly)
    {
        for (qsizetype i = 0; i < page.rows.size(); ++i) {
            const RowFields &row = page.at(i);
            // Live channels are exempt from the year test, so they stay on the home page whatever
            // their release year.
            if (newReleasesOnly && row.kind != QLatin1String("live") && row.releaseYear != newReleaseYear)
                continue;
            // A handful of kinds, usually in long runs: a short list beats a hash.
            auto list = std::find_if(lists.begin(), lists.end(),
                                     [&](const std::pair<QString, RowIndices> &entry) { return entry.first == row.kind; });
            // Inserting may move the whole vector, so the iterator is taken anew from `insert`.
            if (list == lists.end())
                list = lists.insert(lists.end(), {row.kind.toString(), RowIndices()});
            list->second.push_back(i);
        }
    }

    // Returns a copy the caller may change; a kind with no rows gives an empty list.
    RowIndices value(const QString &kind) const
    {
        for (const auto &entry : lists) {
            if (entry.first == kind)
                return entry.second;
        }
        return {};
    }

private:
    std::vector<std::pair<QString, RowIndices>> lists;
};

PageLayout composeHome(const PageRows &page, const KindLists &lists, const QString &seed)
{
    RowIndices movies = diversifyIndices(page.fields, lists.value(QStringLiteral("movie")), seed);
    RowIndices series = diversifyIndices(page.fields, lists.value(QStringLiteral("series")), seed);
    // Appending puts all series behind the movies, so the joined list is shuffled again before
    // heroes are taken. Without that, the movies would be tried first. With 4 movies and 3 series
    // there can be 2 heroes.
    RowIndices both = movies;
    both.insert(both.end(), series.begin(), series.end());
    const RowIndices heroes = heroesOf(page, seededShuffleIndices(page.fields, both, seed));
    // The heroes leave both lists before the shelves are cut, so a shelf of 18 is still filled
    // from what remains.
    const QSet<QString> known = keysOf(page, heroes);
    removeKnown(page, movies, known);
    removeKnown(page, series, known);

    QVariantList shelves;
    addShelf(shelves, QStringLiteral("home-movies"), QStringLiteral("2026 Filmleri"),
             listOf(page, preferArtwork(page, movies, shelfLimit)));
    addShelf(shelves, QStringLiteral("home-series"), QStringLiteral("2026 Dizileri"),
             listOf(page, preferArtwork(page, series, shelfLimit)));
    // Channels keep their line-up order.
    addShelf(shelves, QStringLiteral("home-live"), QStringLiteral(u"Canlı TV"),
             listOf(page, head(lists.value(QStringLiteral("live")), shortShelfLimit)));
    return pageLayout(listOf(page, heroes), shelves);
}

// Text reduced to ASCII words: folded, every run of characters other than
// a-z and 0-9 one space (the replacement "[^a-z0-9]+" -> " ", done by hand:
// it runs on every title of the catalogue).
QString wordForm(QStringView text)
{
    // Folding has to come first: a letter still outside a-z in the loop counts as a gap and would
    // cut its word in two.
    const QString folded = foldForSearch(borrowedString(text));
    QString form;
    form.reserve(folded.size());
    // Starts false, so a run at the beginning also gives a space: "(2026) dune!" becomes " 2026
    // dune ". The patterns use word boundaries and don't mind.
    bool inRun = false;
    for (const QChar c : folded) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
            form.append(c);
            inRun = false;
        } else if (!inRun) {
            form.append(QLatin1Char(' '));
            inRun = true;
        }
    }
    return form;
}

// Finds the pattern anywhere in the text. The word boundaries in the patterns are what keep "thor"
// from matching inside "author".
bool matches(const QString &pattern, const QString &text)
{
    return cachedRegex(pattern).match(text).hasMatch();
}

// One bit per shelf, so that a movie can be on several: Marvel and Action together are 6. A new
// value must be the next free power of two and fit in the byte.
enum MovieShelf : unsigned char {
    NewRelease = 1,
    Marvel = 2,
    Action = 4,
    Fantasy = 8,
};

// What a category name alone says about its movies.
struct CategoryTraits
{
    bool action = false;
    bool fantasy = false; // a fantasy word and no science-fiction phrase
};

CategoryTraits categoryTraits(QStringView categoryName)
{
    const QString form = wordForm(categoryName);
    CategoryTraits traits;
    traits.action = matches(QStringLiteral("\\b(?:aksiyon|action)\\b"), form);
    // A mixed category such as "bilim kurgu fantastik" has the fantasy word but also a
    // science-fiction phrase, so it does not count as fantasy.
    traits.fantasy = matches(QStringLiteral("\\b(?:fantastik|fantasy)\\b"), form)
        && !matches(QStringLiteral("\\b(?:bilim kurgu|science fiction|sci fi|scifi)\\b"), form);
    return traits;
}

unsigned char movieShelves(const RowFields &movie, const CategoryTraits &category)
{
    // Patterns are matched against the word form, so phrases must be written in lower-case ASCII
    // with single spaces: "x men", not "X-Men". The optional space in "iron ?man" accepts
    // "ironman" as well.
    static const QString marvelPattern = QStringLiteral(
        "\\b(?:marvel|avengers|yenilmezler|iron ?man|thor|captain america|kaptan amerika|spider ?man|"
        "orumcek adam|hulk|doctor strange|doktor strange|black panther|kara panter|ant man|karinca adam|"
        "guardians of the galaxy|galaksinin koruyuculari|black widow|kara dul|shang chi|eternals|deadpool|"
        "wolverine|x men|venom)\\b");
    // These titles count as fantasy whatever their category says, even one ruled out for science
    // fiction.
    static const QString fantasyTitlePattern = QStringLiteral(
        "\\b(?:harry potter|fantastic beasts|fantastik canavarlar|lord of the rings|yuzuklerin efendisi|"
        "hobbit|narnia)\\b");
    const QString title = wordForm(movie.title);
    unsigned char shelves = 0;
    if (movie.releaseYear == newReleaseYear)
        shelves |= NewRelease;
    if (matches(marvelPattern, title))
        shelves |= Marvel;
    // Unlike the other shelves, this one admits only movies with artwork.
    if (movie.artwork && category.action)
        shelves |= Action;
    if (category.fantasy || matches(fantasyTitlePattern, title))
        shelves |= Fantasy;
    return shelves;
}

PageLayout composeMovies(const PageRows &page, const KindLists &lists, const QString &seed)
{
    // De-duplicated before judging, so a movie's byte belongs to its place in this list.
    const RowIndices movies = diversifyIndices(page.fields, lists.value(QStringLiteral("movie")), seed);

    // A byte for each movie lets chunks write neighbouring entries at once; the packed bits of a
    // `std::vector<bool>` would share memory between threads.
    std::vector<unsigned char> shelvesOf(movies.size(), 0);
    ParallelScan::run(qsizetype(movies.size()), ParallelScan::chunkCount(qsizetype(movies.size())),
                      [&](qsizetype, qsizetype begin, qsizetype end) {
                          // Category names repeat across thousands of movies: judge each once.
                          // Rows of one category share its text, so its address is key enough;
                          // equal texts elsewhere are only judged twice.
                          QHash<std::pair<const QChar *, qsizetype>, CategoryTraits> traits;
                          for (qsizetype i = begin; i < end; ++i) {
                              const RowFields &movie = page.at(movies[size_t(i)]);
                              const std::pair<const QChar *, qsizetype> name{movie.categoryName.data(),
                                                                             movie.categoryName.size()};
                              // The table belongs to one chunk, so no lock is needed; a category
                              // found in several chunks is judged once in each.
                              auto known = traits.constFind(name);
                              if (known == traits.cend())
                                  known = traits.insert(name, categoryTraits(movie.categoryName));
                              shelvesOf[size_t(i)] = movieShelves(movie, *known);
                          }
                      });

    // Filled on one thread in list order, so each shelf keeps the diversified order. A movie with
    // several bits enters several lists.
    RowIndices newReleases, marvel, action, fantasy;
    for (size_t i = 0; i < movies.size(); ++i) {
        const unsigned char shelves = shelvesOf[i];
        if (shelves & NewRelease)
            newReleases.push_back(movies[i]);
        if (shelves & Marvel)
            marvel.push_back(movies[i]);
        if (shelves & Action)
            action.push_back(movies[i]);
        if (shelves & Fantasy)
            fantasy.push_back(movies[i]);
    }

    // Only new releases can be heroes here, and the limit is a third of that list, not of all
    // movies.
    const RowIndices heroes = heroesOf(page, newReleases);
    QSet<QString> known = keysOf(page, heroes);
    QVariantList shelves;
    // The heroes are known already, and the shelves are offered in page order. A Marvel film of
    // this year that gets a place here is left out of the Marvel shelf, unless every film in that
    // list has been shown.
    addItemShelf(known, shelves, QStringLiteral("movies-2026"), QStringLiteral("2026 Filmleri"), page, newReleases);
    addItemShelf(known, shelves, QStringLiteral("movies-marvel"), QStringLiteral(u"Çok İzlenenler · Marvel"), page,
                 marvel);
    addItemShelf(known, shelves, QStringLiteral("movies-action"), QStringLiteral("Aksiyon Filmleri"), page, action);
    addItemShelf(known, shelves, QStringLiteral("movies-fantasy"), QStringLiteral("Fantastik Filmler"), page, fantasy);
    return pageLayout(listOf(page, heroes), shelves);
}

PageLayout composeSeries(const PageRows &page, const KindLists &lists, const QString &seed)
{
    const RowIndices series = diversifyIndices(page.fields, lists.value(QStringLiteral("series")), seed);
    QVariantList shelves;
    addShelf(shelves, QStringLiteral("series-primary"), QStringLiteral(u"Günün Seçkisi"),
             listOf(page, head(series, shortShelfLimit)));

    // `chosen[k]` names the shelf whose items are in `chosenItems[k]`, so both must grow together.
    QStringList chosen;
    std::vector<RowIndices> chosenItems;
    RowIndices other;
    // Starts after the first shelf, so no series appears twice; with 12 series or fewer the loop
    // does not run.
    for (size_t i = size_t(shortShelfLimit); i < series.size(); ++i) {
        const QStringView name = categoryGroupName(page.at(series[i]).categoryName);
        qsizetype index = chosen.indexOf(name);
        // The first four categories met get a shelf each. The series are in diversified order, so
        // the seed influences which four these are.
        if (index < 0 && chosen.size() < seriesCategoryShelves) {
            index = chosen.size();
            chosen.append(name.toString());
            chosenItems.emplace_back();
        }
        // Takes in both the overflow of full shelves and the categories without one: the 13th
        // series of a chosen category goes to `other`, and is dropped once that holds 18.
        if (index >= 0 && qsizetype(chosenItems[size_t(index)].size()) < shortShelfLimit)
            chosenItems[size_t(index)].push_back(series[i]);
        // Like every other shelf this one shows at most 18: a catalogue of
        // thousands of series would otherwise travel whole to the page.
        else if (qsizetype(other.size()) < shelfLimit)
            other.push_back(series[i]);
    }
    for (qsizetype k = 0; k < chosen.size(); ++k)
        addShelf(shelves, QStringLiteral("series-category-") + QString::number(k), chosen.at(k),
                 listOf(page, chosenItems[size_t(k)]));
    addShelf(shelves, QStringLiteral("series-other"), QStringLiteral(u"Diğer Diziler"), listOf(page, other));
    return pageLayout({}, shelves);
}

PageLayout composeFavorites(const PageRows &page, const KindLists &lists)
{
    QVariantList shelves;
    // The kind serves as shelf id and as key to the title. Shelves follow this fixed order and are
    // not cut; rows of any other kind are left out.
    for (const QString &kind : {QStringLiteral("movie"), QStringLiteral("series"), QStringLiteral("live"),
                                QStringLiteral("episode")})
        addShelf(shelves, kind, kindTitles().value(kind), listOf(page, lists.value(kind)));
    return pageLayout({}, shelves);
}

} // namespace

QString pageSeed(qint64 now, const QTimeZone &zone)
{
    // The day turns at midnight in the zone, not in UTC: 22:00 UTC on the 1st is 01:00 on the 2nd
    // at UTC+3 and gives the seed of the 2nd.
    const QDateTime moment = zone.isValid()
        ? QDateTime::fromMSecsSinceEpoch(now, zone)
        : QDateTime::fromMSecsSinceEpoch(now, Qt::OffsetFromUTC, istanbulOffsetSeconds);
    return moment.date().toString(Qt::ISODate);
}

QString pageSeed(qint64 now)
{
    return pageSeed(now, QTimeZone(QByteArrayLiteral("Europe/Istanbul")));
}

PageLayout composePage(const QString &route, const QList<CatalogItem> &rows, qint64 now)
{
    const bool home = route == QLatin1String("home");
    const bool movies = route == QLatin1String("movies");
    const bool series = route == QLatin1String("series");
    const bool favorites = route == QLatin1String("favorites");
    // Unknown routes leave before any row is read.
    if (!home && !movies && !series && !favorites)
        return pageLayout({}, {});

    const QString seed = pageSeed(now);
    const PageRows page(rows);
    // Only the home page filters by year at this point; the movies page needs older titles for its
    // other shelves.
    const KindLists lists(page, home);
    if (home)
        return composeHome(page, lists, seed);
    if (movies)
        return composeMovies(page, lists, seed);
    if (series)
        return composeSeries(page, lists, seed);
    return composeFavorites(page, lists);
}

bool hasArtwork(const CatalogItem &item)
{
    return !item.value(QStringLiteral("artworkURL")).toString().isEmpty();
}

// Reads the fields of all items, however small n is.
QList<CatalogItem> takePreferArtwork(const QList<CatalogItem> &items, qsizetype n)
{
    const PageRows page(items);
    return rowsAt(items, preferArtwork(page, allRows(items.size()), n));
}

QList<CatalogItem> pickHeroes(const QList<CatalogItem> &items)
{
    const PageRows page(items);
    return rowsAt(items, heroesOf(page, allRows(items.size())));
}

qsizetype removeKnownItems(QList<CatalogItem> &items, const QSet<QString> &known)
{
    const PageRows page(items);
    RowIndices kept = allRows(items.size());
    const qsizetype removed = removeKnown(page, kept, known);
    // `page` refers to `items`, so its fields must not be used after this assignment. When nothing
    // was removed, the list is left untouched.
    if (removed > 0)
        items = rowsAt(items, kept);
    return removed;
}

void appendShelf(QVariantList &shelves, const QString &id, const QString &title, const QList<CatalogItem> &items)
{
    addShelf(shelves, id, title, catalogItemList(items));
}

// Pass the same `known` for each shelf of a page; the keys of the items shown are added to it.
void appendItemShelf(QSet<QString> &known, QVariantList &shelves, const QString &id, const QString &title,
                     const QList<CatalogItem> &items)
{
    const PageRows page(items);
    addItemShelf(known, shelves, id, title, page, allRows(items.size()));
}

QVariantList catalogItemList(const QList<CatalogItem> &items)
{
    QVariantList list;
    list.reserve(items.size());
    for (const CatalogItem &item : items)
        list.append(item);
    return list;
}
