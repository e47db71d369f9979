#include "catalog/pages.h"

#include "catalog/ordering.h"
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
constexpr qsizetype shortShelfLimit = 12;
constexpr qsizetype seriesCategoryShelves = 4;

constexpr int istanbulOffsetSeconds = 3 * 3600;

QString text(const CatalogItem &item, const QString &key)
{
    return item.value(key).toString();
}

int releaseYear(const CatalogItem &item)
{
    return item.value(QStringLiteral("releaseYear")).toInt();
}

QSet<QString> itemKeys(const QList<CatalogItem> &items)
{
    QSet<QString> keys;
    keys.reserve(items.size());
    for (const CatalogItem &item : items)
        keys.insert(itemKey(item));
    return keys;
}

PageLayout pageLayout(const QList<CatalogItem> &heroes, const QVariantList &shelves)
{
    return PageLayout{{QStringLiteral("hero"), heroes.isEmpty() ? QVariantMap() : heroes.first()},
                      {QStringLiteral("heroes"), catalogItemList(heroes)},
                      {QStringLiteral("shelves"), shelves}};
}

// The rows grouped by kind, each group in input order. On "home" only live
// channels and this year's releases are kept.
QHash<QString, QList<CatalogItem>> kindLists(const QList<CatalogItem> &rows, bool newReleasesOnly)
{
    const QString kindKey = QStringLiteral("kind");
    const QString live = QStringLiteral("live");
    QHash<QString, QList<CatalogItem>> lists;
    for (const CatalogItem &row : rows) {
        const QString kind = text(row, kindKey);
        if (newReleasesOnly && kind != live && releaseYear(row) != newReleaseYear)
            continue;
        lists[kind].append(row);
    }
    return lists;
}

PageLayout composeHome(const QHash<QString, QList<CatalogItem>> &lists, const QString &seed)
{
    QList<CatalogItem> movies = diversifyByCategory(lists.value(QStringLiteral("movie")), seed);
    QList<CatalogItem> series = diversifyByCategory(lists.value(QStringLiteral("series")), seed);
    const QList<CatalogItem> heroes = pickHeroes(seededShuffle(movies + series, seed));
    const QSet<QString> known = itemKeys(heroes);
    removeKnownItems(movies, known);
    removeKnownItems(series, known);

    QVariantList shelves;
    appendShelf(shelves, QStringLiteral("home-movies"), QStringLiteral("2026 Filmleri"),
                takePreferArtwork(movies, shelfLimit));
    appendShelf(shelves, QStringLiteral("home-series"), QStringLiteral("2026 Dizileri"),
                takePreferArtwork(series, shelfLimit));
    // Channels keep their line-up order.
    appendShelf(shelves, QStringLiteral("home-live"), QStringLiteral(u"Canlı TV"),
                lists.value(QStringLiteral("live")).mid(0, shortShelfLimit));
    return pageLayout(heroes, shelves);
}

// Text reduced to ASCII words: folded, every run of other characters one space.
QString wordForm(const QString &text)
{
    return foldForSearch(text).replace(cachedRegex(QStringLiteral("[^a-z0-9]+")), QStringLiteral(" "));
}

bool matches(const QString &pattern, const QString &text)
{
    return cachedRegex(pattern).match(text).hasMatch();
}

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

CategoryTraits categoryTraits(const QString &categoryName)
{
    const QString form = wordForm(categoryName);
    CategoryTraits traits;
    traits.action = matches(QStringLiteral("\\b(?:aksiyon|action)\\b"), form);
    traits.fantasy = matches(QStringLiteral("\\b(?:fantastik|fantasy)\\b"), form)
        && !matches(QStringLiteral("\\b(?:bilim kurgu|science fiction|sci fi|scifi)\\b"), form);
    return traits;
}

unsigned char movieShelves(const CatalogItem &item, const CategoryTraits &category)
{
    static const QString marvelPattern = QStringLiteral(
        "\\b(?:marvel|avengers|yenilmezler|iron ?man|thor|captain america|kaptan amerika|spider ?man|"
        "orumcek adam|hulk|doctor strange|doktor strange|black panther|kara panter|ant man|karinca adam|"
        "guardians of the galaxy|galaksinin koruyuculari|black widow|kara dul|shang chi|eternals|deadpool|"
        "wolverine|x men|venom)\\b");
    static const QString fantasyTitlePattern = QStringLiteral(
        "\\b(?:harry potter|fantastic beasts|fantastik canavarlar|lord of the rings|yuzuklerin efendisi|"
        "hobbit|narnia)\\b");
    const QString title = wordForm(text(item, QStringLiteral("title")));
    unsigned char shelves = 0;
    if (releaseYear(item) == newReleaseYear)
        shelves |= NewRelease;
    if (matches(marvelPattern, title))
        shelves |= Marvel;
    if (hasArtwork(item) && category.action)
        shelves |= Action;
    if (category.fantasy || matches(fantasyTitlePattern, title))
        shelves |= Fantasy;
    return shelves;
}

PageLayout composeMovies(const QHash<QString, QList<CatalogItem>> &lists, const QString &seed)
{
    const QList<CatalogItem> movies = diversifyByCategory(lists.value(QStringLiteral("movie")), seed);

    // Category names repeat across thousands of movies: judge each once.
    const QString categoryNameKey = QStringLiteral("categoryName");
    QHash<QString, CategoryTraits> traits;
    for (const CatalogItem &movie : movies) {
        const QString name = text(movie, categoryNameKey);
        if (!traits.contains(name))
            traits.insert(name, categoryTraits(name));
    }

    std::vector<unsigned char> shelvesOf(size_t(movies.size()), 0);
    ParallelScan::run(movies.size(), ParallelScan::chunkCount(movies.size()),
                      [&](qsizetype, qsizetype begin, qsizetype end) {
                          for (qsizetype i = begin; i < end; ++i) {
                              const CatalogItem &movie = movies.at(i);
                              shelvesOf[size_t(i)]
                                  = movieShelves(movie, traits.value(text(movie, categoryNameKey)));
                          }
                      });

    QList<CatalogItem> newReleases, marvel, action, fantasy;
    for (qsizetype i = 0; i < movies.size(); ++i) {
        const unsigned char shelves = shelvesOf[size_t(i)];
        if (shelves & NewRelease)
            newReleases.append(movies.at(i));
        if (shelves & Marvel)
            marvel.append(movies.at(i));
        if (shelves & Action)
            action.append(movies.at(i));
        if (shelves & Fantasy)
            fantasy.append(movies.at(i));
    }

    const QList<CatalogItem> heroes = pickHeroes(newReleases);
    QSet<QString> known = itemKeys(heroes);
    QVariantList shelves;
    appendItemShelf(known, shelves, QStringLiteral("movies-2026"), QStringLiteral("2026 Filmleri"), newReleases);
    appendItemShelf(known, shelves, QStringLiteral("movies-marvel"), QStringLiteral(u"Çok İzlenenler · Marvel"),
                    marvel);
    appendItemShelf(known, shelves, QStringLiteral("movies-action"), QStringLiteral("Aksiyon Filmleri"), action);
    appendItemShelf(known, shelves, QStringLiteral("movies-fantasy"), QStringLiteral("Fantastik Filmler"), fantasy);
    return pageLayout(heroes, shelves);
}

PageLayout composeSeries(const QHash<QString, QList<CatalogItem>> &lists, const QString &seed)
{
    const QList<CatalogItem> series = diversifyByCategory(lists.value(QStringLiteral("series")), seed);
    QVariantList shelves;
    appendShelf(shelves, QStringLiteral("series-primary"), QStringLiteral(u"Günün Seçkisi"),
                series.mid(0, shortShelfLimit));

    QStringList chosen;
    QList<QList<CatalogItem>> chosenItems;
    QList<CatalogItem> other;
    for (qsizetype i = shortShelfLimit; i < series.size(); ++i) {
        const CatalogItem &item = series.at(i);
        const QString name = categoryNameOrOther(item);
        qsizetype index = chosen.indexOf(name);
        if (index < 0 && chosen.size() < seriesCategoryShelves) {
            index = chosen.size();
            chosen.append(name);
            chosenItems.append(QList<CatalogItem>());
        }
        if (index >= 0 && chosenItems.at(index).size() < shortShelfLimit)
            chosenItems[index].append(item);
        // Like every other shelf this one shows at most 18: a catalogue of
        // thousands of series would otherwise travel whole to the page.
        else if (other.size() < shelfLimit)
            other.append(item);
    }
    for (qsizetype k = 0; k < chosen.size(); ++k) {
        if (!chosenItems.at(k).isEmpty())
            appendShelf(shelves, QStringLiteral("series-category-") + QString::number(k), chosen.at(k),
                        chosenItems.at(k));
    }
    appendShelf(shelves, QStringLiteral("series-other"), QStringLiteral(u"Diğer Diziler"), other);
    return pageLayout({}, shelves);
}

PageLayout composeFavorites(const QHash<QString, QList<CatalogItem>> &lists)
{
    QVariantList shelves;
    for (const QString &kind : {QStringLiteral("movie"), QStringLiteral("series"), QStringLiteral("live"),
                                QStringLiteral("episode")})
        appendShelf(shelves, kind, kindTitles().value(kind), lists.value(kind));
    return pageLayout({}, shelves);
}

} // namespace

QString pageSeed(qint64 now, const QTimeZone &zone)
{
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
    if (!home && !movies && !series && !favorites)
        return pageLayout({}, {});

    const QString seed = pageSeed(now);
    const QHash<QString, QList<CatalogItem>> lists = kindLists(rows, home);
    if (home)
        return composeHome(lists, seed);
    if (movies)
        return composeMovies(lists, seed);
    if (series)
        return composeSeries(lists, seed);
    return composeFavorites(lists);
}

bool hasArtwork(const CatalogItem &item)
{
    return !text(item, QStringLiteral("artworkURL")).isEmpty();
}

QList<CatalogItem> takePreferArtwork(const QList<CatalogItem> &items, qsizetype n)
{
    QList<CatalogItem> taken;
    if (n <= 0)
        return taken;
    taken.reserve(std::min(n, items.size()));
    // Two passes with an early stop give the head of the stable partition
    // without partitioning thousands of items.
    for (const bool withArtwork : {true, false}) {
        for (const CatalogItem &item : items) {
            if (taken.size() == n)
                return taken;
            if (hasArtwork(item) == withArtwork)
                taken.append(item);
        }
    }
    return taken;
}

QList<CatalogItem> pickHeroes(const QList<CatalogItem> &items)
{
    const qsizetype limit = std::clamp<qsizetype>(items.size() / 3, 1, 5);
    QList<CatalogItem> heroes;
    for (const CatalogItem &item : items) {
        if (heroes.size() == limit)
            break;
        if (hasArtwork(item))
            heroes.append(item);
    }
    return heroes;
}

qsizetype removeKnownItems(QList<CatalogItem> &items, const QSet<QString> &known)
{
    if (known.isEmpty())
        return 0;
    return items.removeIf([&](const CatalogItem &item) { return known.contains(itemKey(item)); });
}

void appendShelf(QVariantList &shelves, const QString &id, const QString &title, const QList<CatalogItem> &items)
{
    if (items.isEmpty())
        return;
    shelves.append(Shelf{{QStringLiteral("id"), id},
                         {QStringLiteral("title"), title},
                         {QStringLiteral("items"), catalogItemList(items)}});
}

void appendItemShelf(QSet<QString> &known, QVariantList &shelves, const QString &id, const QString &title,
                     const QList<CatalogItem> &items)
{
    QList<CatalogItem> fresh;
    for (const CatalogItem &item : items) {
        if (!known.contains(itemKey(item)))
            fresh.append(item);
    }
    // A list that is all on the page already still fills its shelf.
    const QList<CatalogItem> chosen = takePreferArtwork(fresh.isEmpty() ? items : fresh, shelfLimit);
    for (const CatalogItem &item : chosen)
        known.insert(itemKey(item));
    appendShelf(shelves, id, title, chosen);
}

QVariantList catalogItemList(const QList<CatalogItem> &items)
{
    QVariantList list;
    list.reserve(items.size());
    for (const CatalogItem &item : items)
        list.append(item);
    return list;
}
