/*
 * Composes pages from hand-made catalogue rows and compares heroes, shelf order, shelf sizes and
 * item order with worked-out results. Builders make the rows, composePage turns them into a layout
 * for one route and one moment, and small readers reduce that layout to strings, lists or key sets
 * that are easy to compare. Most expectations are written out; where the order depends on the day,
 * the test rebuilds it from pageSeed, diversifyByCategory and seededShuffle. The time is passed
 * in, so results don't depend on the clock. The last few tests call the building blocks directly,
 * without a page around them.
 */
#include "catalog/pages.h"

#include "catalog/ordering.h"

#include "browsetesthelpers.h"

#include <QDateTime>
#include <QTest>
#include <QThreadPool>

namespace {

// Noon in Istanbul on 5 March 2026.
const qint64 marchFifth = QDateTime::fromString(QStringLiteral("2026-03-05T09:00:00Z"), Qt::ISODate).toMSecsSinceEpoch();

// The trailing Z in the argument matters: Qt reads an ISO string without an offset as local time,
// and the tests would then depend on the machine's time zone.
qint64 utc(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch();
}

// A missing "shelves" entry also reads as an empty list, so this alone can't prove that the entry
// exists; verifyEmptyLayout compares the keys for that.
QVariantList shelvesOf(const PageLayout &page)
{
    return page.value(QStringLiteral("shelves")).toList();
}

// "id title size" of every shelf.
QStringList shelfSummary(const PageLayout &page)
{
    QStringList summary;
    for (const QVariant &shelf : shelvesOf(page)) {
        const QVariantMap map = shelf.toMap();
        summary.append(map.value(QStringLiteral("id")).toString() + QLatin1Char(' ')
                       + map.value(QStringLiteral("title")).toString() + QLatin1Char(' ')
                       + QString::number(map.value(QStringLiteral("items")).toList().size()));
    }
    return summary;
}

// Returns the items of the first shelf with this id. An unknown id gives an empty list, just as an
// empty shelf would, so callers compare with a non-empty expectation or check the summary too.
QVariantList shelfItems(const PageLayout &page, const QString &id)
{
    for (const QVariant &shelf : shelvesOf(page)) {
        if (shelf.toMap().value(QStringLiteral("id")).toString() == id)
            return shelf.toMap().value(QStringLiteral("items")).toList();
    }
    return {};
}

// Keeps the order of the heroes. The strings have the form "movie:1", with one colon, whereas
// keysOf yields "movie::1"; the two forms can't be mixed in one comparison.
QStringList heroKeys(const PageLayout &page)
{
    return kindIds(page.value(QStringLiteral("heroes")).toList());
}

// The year 2026 is the year of marchFifth, which makes these rows new releases for the tests. Ids
// run from firstId to firstId + count - 1 and also end the title, so calls that are joined into
// one list need separate id ranges to keep both distinct.
QList<CatalogItem> newMovies(int count, bool artwork, int firstId = 1, const QString &category = QStringLiteral("Aksiyon"))
{
    QList<CatalogItem> rows;
    for (int i = firstId; i < firstId + count; ++i) {
        const QString id = QString::number(i);
        rows.append(movie(id, QStringLiteral("Yeni Film ") + id, category, artwork ? artworkFor(id) : QString(), 2026));
    }
    return rows;
}

// Ids start at 901 and rise with the channel number, so channels(12) equals the first twelve rows
// of channels(15) and can serve as the expected shelf.
QList<CatalogItem> channels(int count)
{
    QList<CatalogItem> rows;
    for (int i = 1; i <= count; ++i)
        rows.append(liveChannel(QString::number(900 + i), QStringLiteral("Kanal ") + QString::number(i),
                                QStringLiteral("tr"), QStringLiteral("national"), i));
    return rows;
}

// A set loses order and repeats. Tests use this to show that two lists share nothing, or that
// together they hold an exact number of different items.
QSet<QString> keysOf(const QVariantList &items)
{
    QSet<QString> keys;
    for (const QVariant &item : items)
        keys.insert(itemKey(item.toMap()));
    return keys;
}

// A failed check returns from this helper but not from the test that called it, so the callers
// make it their last statement.
void verifyEmptyLayout(const PageLayout &page)
{
    // Comparing the whole key list catches both a missing and an extra entry: even a page with
    // nothing to show carries these three.
    QCOMPARE(page.keys(), (QStringList{QStringLiteral("hero"), QStringLiteral("heroes"), QStringLiteral("shelves")}));
    // An absent hero would also convert to an empty map; the key check above rules that out.
    QCOMPARE(page.value(QStringLiteral("hero")).toMap(), QVariantMap());
    QVERIFY(page.value(QStringLiteral("heroes")).toList().isEmpty());
    QVERIFY(shelvesOf(page).isEmpty());
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. There are no member fields, so every test builds its own rows. Four slots share
// their name with the free function they check, which is why those calls need a leading "::".
class TestPages : public QObject
{
    Q_OBJECT

private slots:
    void seedIsIstanbulDate_data();
    void seedIsIstanbulDate();
    void compositionChangesAtIstanbulMidnight();
    void emptyLayouts_data();
    void emptyLayouts();
    void homeWithoutNewReleases();
    void homeHeroesAndShelves();
    void homeLimitsAndArtwork();
    void movieShelves_data();
    void movieShelves();
    void moviesKnownItems();
    void moviesLimits();
    void seriesFewRows();
    void seriesCategoryShelves();
    void largeCataloguesSameOnAnyThreadCount();
    void favorites();
    void favoritesOnlyEpisodes();
    void takePreferArtwork();
    void pickHeroes_data();
    void pickHeroes();
    void removeKnownItems();
    void appendItemShelf();
};

void TestPages::seedIsIstanbulDate_data()
{
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QString>("expected");
    // Expected when pageSeed gets an invalid zone. It differs in the 2010 row alone: 21:30 UTC is
    // 23:30 on the 15th at the historical UTC+2, but 00:30 on the 16th at a fixed UTC+3.
    QTest::addColumn<QString>("withoutZoneData");

    QTest::newRow("noon") << marchFifth << QStringLiteral("2026-03-05") << QStringLiteral("2026-03-05");
    // At UTC+3 this is 23:59:59.999 on 4 March; the next row is one millisecond later and already
    // belongs to the 5th.
    QTest::newRow("last millisecond before Istanbul midnight") << utc("2026-03-04T20:59:59.999Z")
                                                               << QStringLiteral("2026-03-04")
                                                               << QStringLiteral("2026-03-04");
    QTest::newRow("Istanbul midnight") << utc("2026-03-04T21:00:00Z") << QStringLiteral("2026-03-05")
                                       << QStringLiteral("2026-03-05");
    // Here the UTC date is still 4 March while Istanbul shows 02:30 on the 5th, so a seed taken
    // from the UTC date would fail.
    QTest::newRow("before UTC midnight, next day in Istanbul") << utc("2026-03-04T23:30:00Z")
                                                               << QStringLiteral("2026-03-05")
                                                               << QStringLiteral("2026-03-05");
    // Midnight in Istanbul on 1 January: day, month and year all roll over while UTC is still in
    // the old year.
    QTest::newRow("new year") << utc("2025-12-31T21:00:00Z") << QStringLiteral("2026-01-01")
                              << QStringLiteral("2026-01-01");
    // Before 2016 Istanbul kept UTC+2 in winter: the zone data decides.
    QTest::newRow("old winter evening") << utc("2010-01-15T21:30:00Z") << QStringLiteral("2010-01-15")
                                        << QStringLiteral("2010-01-16");
}

void TestPages::seedIsIstanbulDate()
{
    QFETCH(qint64, now);
    QFETCH(QString, expected);
    QFETCH(QString, withoutZoneData);
    QCOMPARE(pageSeed(now), expected);
    // A default-constructed QTimeZone is invalid and plays the part of absent zone data; the rows
    // then expect the date at a constant UTC+3.
    QCOMPARE(pageSeed(now, QTimeZone()), withoutZoneData);
}

void TestPages::compositionChangesAtIstanbulMidnight()
{
    // Forty pictured movies leave far more candidates than the five hero places, so two different
    // seeds have room to choose different heroes.
    const QList<CatalogItem> rows = newMovies(40, true);
    // In Istanbul the three moments are 23:30 on 4 March, 00:30 on 5 March and noon on 5 March.
    const PageLayout evening = composePage(QStringLiteral("movies"), rows, utc("2026-03-04T20:30:00Z"));
    const PageLayout lateNight = composePage(QStringLiteral("movies"), rows, utc("2026-03-04T21:30:00Z"));
    const PageLayout nextNoon = composePage(QStringLiteral("movies"), rows, marchFifth);
    // Within one Istanbul day the entire layout must stay equal, shelves and their order included,
    // not just the heroes.
    QCOMPARE(lateNight, nextNoon);
    // The lists are compared in order, so the same heroes in another sequence would also count as
    // a change.
    QVERIFY(heroKeys(evening) != heroKeys(lateNight));
}

void TestPages::emptyLayouts_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QList<CatalogItem>>("rows");

    // These rows would fill other pages, so an empty layout for the first four cases comes from
    // the route and not from a lack of items.
    QList<CatalogItem> rows = newMovies(10, true) + channels(3);
    rows.append(series(QStringLiteral("70"), QStringLiteral("Dizi"), QStringLiteral("Dram"), artworkFor(QStringLiteral("70")), 2026));
    QTest::newRow("search") << QStringLiteral("search") << rows;
    QTest::newRow("live") << QStringLiteral("live") << rows;
    QTest::newRow("account") << QStringLiteral("account") << rows;
    // Route names are case-sensitive: "Home" is not "home" and gets the empty layout.
    QTest::newRow("unknown") << QStringLiteral("Home") << rows;
    // The reverse case: these routes do have content of their own, but no rows to build it from.
    for (const QString &route : {QStringLiteral("home"), QStringLiteral("movies"), QStringLiteral("series"),
                                QStringLiteral("favorites")})
        QTest::newRow(qPrintable(route + QStringLiteral(" without rows"))) << route << QList<CatalogItem>();
}

void TestPages::emptyLayouts()
{
    QFETCH(QString, route);
    QFETCH(QList<CatalogItem>, rows);
    verifyEmptyLayout(composePage(route, rows, marchFifth));
}

void TestPages::homeWithoutNewReleases()
{
    // Both rows have artwork, so the year alone keeps them off the page: one is from the year
    // before, the other has no year.
    QList<CatalogItem> rows{movie(QStringLiteral("1"), QStringLiteral("Eski"), QStringLiteral("Dram"), artworkFor(QStringLiteral("1")), 2025),
                            series(QStringLiteral("2"), QStringLiteral("Yılsız"), QStringLiteral("Dram"), artworkFor(QStringLiteral("2")))};
    // Three channels more than the home shelf holds, to show the cut at twelve.
    rows += channels(15);
    const PageLayout page = composePage(QStringLiteral("home"), rows, marchFifth);
    QVERIFY(page.value(QStringLiteral("heroes")).toList().isEmpty());
    QCOMPARE(page.value(QStringLiteral("hero")).toMap(), QVariantMap());
    QCOMPARE(shelfSummary(page), QStringList{QStringLiteral(u"home-live Canlı TV 12")});
    // Channels stay in line-up order, without artwork preference.
    QCOMPARE(kindIds(shelfItems(page, QStringLiteral("home-live"))), kindIds(channels(12)));

    // Without the channels just the old movie and the series without a year remain, and neither
    // gives a hero or a shelf.
    verifyEmptyLayout(composePage(QStringLiteral("home"), rows.mid(0, 2), marchFifth));
}

void TestPages::homeHeroesAndShelves()
{
    const PageLayout page = composePage(QStringLiteral("home"), newMovies(6, true), marchFifth);
    const QVariantList heroes = page.value(QStringLiteral("heroes")).toList();
    // A third of the six new movies, 6 / 3 = 2, become heroes, which leaves four for the shelf.
    QCOMPARE(heroes.size(), 2);
    // The single "hero" entry repeats the first of "heroes", so the two must be kept in step.
    QCOMPARE(page.value(QStringLiteral("hero")), heroes.first());
    QCOMPARE(shelfSummary(page), QStringList{QStringLiteral("home-movies 2026 Filmleri 4")});
    const QSet<QString> onShelf = keysOf(shelfItems(page, QStringLiteral("home-movies")));
    QVERIFY(!onShelf.intersects(keysOf(heroes)));
    // Two heroes and four shelf items with six different keys between them: no movie is lost and
    // none is shown twice.
    QCOMPARE((onShelf + keysOf(heroes)).size(), 6);

    // Heroes come from the day's shuffle of movies and series together.
    QList<CatalogItem> both = newMovies(6, true);
    // The series reuse the ids 1 to 6 of the movies, so the page must tell items apart by kind as
    // well as by id.
    for (int i = 1; i <= 6; ++i)
        both.append(series(QString::number(i), QStringLiteral("Yeni Dizi ") + QString::number(i), QStringLiteral("Dram"),
                           artworkFor(QStringLiteral("s") + QString::number(i)), 2026));
    const PageLayout mixed = composePage(QStringLiteral("home"), both, marchFifth);
    const QString seed = pageSeed(marchFifth);
    // Rebuilds the page's own steps, whose order matters: diversify each kind separately, join
    // movies before series, shuffle the joined list with the same seed, then take 12 / 3 = 4.
    QList<CatalogItem> expectedHeroes = seededShuffle(diversifyByCategory(both.mid(0, 6), seed)
                                                          + diversifyByCategory(both.mid(6), seed),
                                                      seed)
                                            .mid(0, 4);
    QCOMPARE(heroKeys(mixed), kindIds(expectedHeroes));
    QCOMPARE(shelfSummary(mixed).size(), 2);
    // Twelve items less four heroes. How the eight divide between movies and series depends on the
    // shuffle, so only their sum is fixed.
    QCOMPARE(shelfItems(mixed, QStringLiteral("home-movies")).size() + shelfItems(mixed, QStringLiteral("home-series")).size(), 8);
    // The movie shelf comes before the series shelf. The count at the end of the line is left open
    // for the same reason as above.
    QVERIFY(shelfSummary(mixed).at(1).startsWith(QStringLiteral("home-series 2026 Dizileri ")));
}

void TestPages::homeLimitsAndArtwork()
{
    // 25 movies without artwork have ids 1 to 25, and 10 with artwork have ids 100 to 109; the gap
    // keeps their ids and titles apart.
    QList<CatalogItem> rows = newMovies(25, false, 1) + newMovies(10, true, 100);
    // A copy of movie 1 under another id, with artwork: it takes the place of
    // the bare copy, so the title appears once, with its picture.
    rows.append(movie(QStringLiteral("500"), QStringLiteral("yeni film 1"), QStringLiteral("Aksiyon"), artworkFor(QStringLiteral("500")), 2026));
    // Has artwork but is from 2019, so it must appear neither as a hero nor on the shelf of new
    // movies.
    rows.append(movie(QStringLiteral("600"), QStringLiteral("Eski Film"), QStringLiteral("Aksiyon"), artworkFor(QStringLiteral("600")), 2019));
    const PageLayout page = composePage(QStringLiteral("home"), rows, marchFifth);
    const QVariantList heroes = page.value(QStringLiteral("heroes")).toList();
    // The 36 new rows hold 35 different titles. A third would be 11, which the upper limit cuts to
    // five.
    QCOMPARE(heroes.size(), 5);
    const QVariantList shelf = shelfItems(page, QStringLiteral("home-movies"));
    // 35 titles less five heroes leave 30, and the shelf stops at 18: six with artwork, then
    // twelve without.
    QCOMPARE(shelf.size(), 18);
    // The 11 movies with artwork, less the 5 heroes, lead the shelf.
    for (qsizetype i = 0; i < shelf.size(); ++i)
        QCOMPARE(hasArtwork(shelf.at(i).toMap()), i < 6);
    // Heroes and shelf are joined because the pictured copy of movie 1 may land in either; the
    // bare copy must be in neither.
    QSet<QString> shown = keysOf(shelf) + keysOf(heroes);
    QVERIFY(!shown.contains(QStringLiteral("movie::600")));
    QVERIFY(!shown.contains(QStringLiteral("movie::1")));
    // Looks at items with the repeated title and passes over the others. Case is ignored because
    // the two copies are spelled "Yeni Film 1" and "yeni film 1".
    for (const QVariant &item : shelf + heroes)
        QVERIFY(item.toMap().value(QStringLiteral("title")).toString().compare(QStringLiteral("yeni film 1"), Qt::CaseInsensitive) != 0
                || hasArtwork(item.toMap()));
}

void TestPages::movieShelves_data()
{
    QTest::addColumn<CatalogItem>("item");
    QTest::addColumn<QStringList>("expected");

    const QString art = artworkFor(QStringLiteral("x"));
    // By default a row has no artwork and is from 2020, so it stays off the new-release shelf and
    // a case shows just the rule it names.
    const auto row = [](const QString &title, const QString &category, const QString &artwork = {}, int year = 2020) {
        return movie(QStringLiteral("1"), title, category, artwork, year);
    };
    // One movie can meet several rules at once: its year, its title and its category each add a
    // shelf, in this fixed order.
    QTest::newRow("new Marvel action") << row(QStringLiteral("Iron Man 4"), QStringLiteral("Aksiyon"), art, 2026)
                                       << QStringList{QStringLiteral("movies-2026"), QStringLiteral("movies-marvel"),
                                                      QStringLiteral("movies-action")};
    // "Thor" must match as a whole word. The artwork and the plain drama category leave the title
    // as the one thing that could go wrong here.
    QTest::newRow("word inside a word") << row(QStringLiteral("Thorn"), QStringLiteral("Dram"), art) << QStringList();
    // The Turkish title is recognised too, and since this row has no artwork, the Marvel shelf
    // does not demand a picture.
    QTest::newRow("Turkish Marvel title") << row(QStringLiteral(u"Örümcek Adam: Eve Dönüş Yok"), QStringLiteral("Macera"))
                                          << QStringList{QStringLiteral("movies-marvel")};
    QTest::newRow("hyphenated") << row(QStringLiteral("X-Men: First Class"), QStringLiteral("Macera"))
                                << QStringList{QStringLiteral("movies-marvel")};
    QTest::newRow("joined") << row(QStringLiteral("IRONMAN"), QStringLiteral("Macera"))
                            << QStringList{QStringLiteral("movies-marvel")};
    // The category word counts even between a country prefix and a suffix in brackets.
    QTest::newRow("action with artwork") << row(QStringLiteral("Mad Max"), QStringLiteral(u"TR | Aksiyon (Yabancı)"), art)
                                         << QStringList{QStringLiteral("movies-action")};
    // The same movie without a picture: the action shelf takes pictured items only, unlike the
    // Marvel and fantasy shelves.
    QTest::newRow("action without artwork") << row(QStringLiteral("Mad Max"), QStringLiteral(u"TR | Aksiyon (Yabancı)"))
                                            << QStringList();
    // For action the category decides; the word in the title does not count.
    QTest::newRow("action only in the title") << row(QStringLiteral("Action Point"), QStringLiteral("Komedi"), art)
                                              << QStringList();
    // "Aksiyoncular" begins with "Aksiyon" but is another word, so categories are matched by whole
    // words as well.
    QTest::newRow("longer word") << row(QStringLiteral("Kovalamaca"), QStringLiteral("Aksiyoncular"), art) << QStringList();
    // The title is enough for the fantasy shelf, whatever the category says.
    QTest::newRow("franchise") << row(QStringLiteral(u"Harry Potter ve Felsefe Taşı"), QStringLiteral("Aile"))
                               << QStringList{QStringLiteral("movies-fantasy")};
    QTest::newRow("fantasy category") << row(QStringLiteral("Maleficent"), QStringLiteral("Fantastik"))
                                      << QStringList{QStringLiteral("movies-fantasy")};
    // Naming science fiction in the category cancels the fantasy match that the same category
    // would otherwise give.
    QTest::newRow("fantasy and science fiction") << row(QStringLiteral("Dune"), QStringLiteral("Bilim Kurgu - Fantastik Filmler"))
                                                 << QStringList();
    QTest::newRow("sci-fi spelled with a dash") << row(QStringLiteral("Stardust"), QStringLiteral("Fantasy/Sci-Fi"))
                                                << QStringList();
    // The exclusion applies to the category match alone: a known franchise title still enters the
    // shelf from the same mixed category.
    QTest::newRow("franchise in a science-fiction category")
        << row(QStringLiteral(u"Yüzüklerin Efendisi"), QStringLiteral("Bilim Kurgu - Fantastik Filmler"))
        << QStringList{QStringLiteral("movies-fantasy")};
}

void TestPages::movieShelves()
{
    // One movie alone: every list it enters shows it, even after an earlier
    // shelf, because an all-known list still fills its shelf.
    QFETCH(CatalogItem, item);
    QFETCH(QStringList, expected);
    QStringList ids;
    // Shelf ids contain no space, so the part before the first space is the id even when the title
    // has several words: "movies-2026 2026 Filmleri 1" gives "movies-2026".
    for (const QString &line : shelfSummary(composePage(QStringLiteral("movies"), {item}, marchFifth)))
        ids.append(line.section(QLatin1Char(' '), 0, 0));
    QCOMPARE(ids, expected);
}

void TestPages::moviesKnownItems()
{
    const QString art = artworkFor(QStringLiteral("x"));
    // The drama category keeps both movies off the action shelf, so the Marvel shelf is the one
    // place where they meet.
    const CatalogItem ironMan = movie(QStringLiteral("1"), QStringLiteral("Iron Man 4"), QStringLiteral("Dram"), art, 2026);
    const CatalogItem thor = movie(QStringLiteral("2"), QStringLiteral("Thor: Ragnarok"), QStringLiteral("Dram"), art, 2017);

    // The only new release is also the hero, and its shelf still shows it;
    // the Marvel shelf then leaves it out for a title not yet shown.
    PageLayout page = composePage(QStringLiteral("movies"), {ironMan, thor}, marchFifth);
    QCOMPARE(heroKeys(page), QStringList{QStringLiteral("movie:1")});
    QCOMPARE(shelfSummary(page), (QStringList{QStringLiteral("movies-2026 2026 Filmleri 1"),
                                              QStringLiteral(u"movies-marvel Çok İzlenenler · Marvel 1")}));
    // Iron Man is already known as hero and from the first shelf, so Thor alone remains.
    QCOMPARE(kindIds(shelfItems(page, QStringLiteral("movies-marvel"))), QStringList{QStringLiteral("movie:2")});

    // When every Marvel title is already shown, the shelf shows them again.
    page = composePage(QStringLiteral("movies"), {ironMan}, marchFifth);
    QCOMPARE(kindIds(shelfItems(page, QStringLiteral("movies-marvel"))), QStringList{QStringLiteral("movie:1")});
}

void TestPages::moviesLimits()
{
    // New action movies qualify for both the 2026 and the action shelf, so those two compete for
    // the same rows.
    QList<CatalogItem> rows = newMovies(30, true, 1, QStringLiteral("Aksiyon"));
    // Adds 30 older action movies with artwork, ids 100 to 129, and 30 fantasy movies without, ids
    // 200 to 229.
    for (int i = 100; i < 130; ++i) {
        const QString id = QString::number(i);
        rows.append(movie(id, QStringLiteral("Aksiyon ") + id, QStringLiteral("Aksiyon"), artworkFor(id), 2015));
        rows.append(movie(QString::number(i + 100), QStringLiteral("Büyü ") + id, QStringLiteral("Fantastik"), QString(), 2015));
    }
    const PageLayout page = composePage(QStringLiteral("movies"), rows, marchFifth);
    QCOMPARE(heroKeys(page).size(), 5);
    // Each shelf has more than 18 fresh candidates: 30 - 5 = 25 new movies, then 60 - 5 - 18 = 37
    // action movies, then 30 fantasy movies. No title is a Marvel one, so that shelf is absent
    // rather than empty.
    QCOMPARE(shelfSummary(page), (QStringList{QStringLiteral("movies-2026 2026 Filmleri 18"),
                                              QStringLiteral("movies-action Aksiyon Filmleri 18"),
                                              QStringLiteral("movies-fantasy Fantastik Filmler 18")}));
    // Heroes and earlier shelves are not repeated while fresh items remain.
    QSet<QString> shown = keysOf(page.value(QStringLiteral("heroes")).toList());
    for (const QString &id : {QStringLiteral("movies-2026"), QStringLiteral("movies-action")}) {
        const QSet<QString> keys = keysOf(shelfItems(page, id));
        QVERIFY(!keys.intersects(shown));
        // The keys are added after the check, so the action shelf is compared with the heroes and
        // with the 2026 shelf. The fantasy rows fit no other shelf and need no check.
        shown += keys;
    }
}

void TestPages::seriesFewRows()
{
    QList<CatalogItem> rows;
    // Exactly twelve series fill the first shelf and leave nothing over for category shelves. They
    // have neither year nor artwork, so there are no heroes either.
    for (int i = 1; i <= 12; ++i)
        rows.append(series(QString::number(i), QStringLiteral("Dizi ") + QString::number(i),
                           i % 2 ? QStringLiteral("Dram") : QStringLiteral("Komedi")));
    const PageLayout page = composePage(QStringLiteral("series"), rows, marchFifth);
    QCOMPARE(shelfSummary(page), QStringList{QStringLiteral(u"series-primary Günün Seçkisi 12")});
    QVERIFY(page.value(QStringLiteral("heroes")).toList().isEmpty());
    // The shelf follows the day's diversified order, not the order of the rows.
    QCOMPARE(kindIds(shelfItems(page, QStringLiteral("series-primary"))),
             kindIds(diversifyByCategory(rows, pageSeed(marchFifth))));
}

void TestPages::seriesCategoryShelves()
{
    // Six categories of 20 (one of them unnamed): four are chosen in order
    // of appearance after the first twelve, and each shows at most twelve.
    const QStringList names{QStringLiteral("Dram"),  QStringLiteral("Komedi"), QStringLiteral("Polisiye"),
                            QStringLiteral("Tarih"), QString(),               QStringLiteral(u"Gençlik")};
    QList<CatalogItem> rows;
    for (int c = 0; c < names.size(); ++c) {
        for (int k = 0; k < 20; ++k) {
            // Ids run from 1 to 20 in the first category and from 501 to 520 in the last, so no id
            // or title repeats.
            const QString id = QString::number(c * 100 + k + 1);
            rows.append(series(id, QStringLiteral("Dizi ") + id, names.at(c)));
        }
    }
    const QList<CatalogItem> ordered = diversifyByCategory(rows, pageSeed(marchFifth));
    QStringList chosen;
    QHash<QString, QStringList> chosenItems;
    QStringList other;
    // Works out the expected split independently of the page: the first twelve belong to the
    // primary shelf, so choosing categories starts at index 12.
    for (qsizetype i = 12; i < ordered.size(); ++i) {
        const QString name = categoryNameOrOther(ordered.at(i));
        // The first four names met are fixed from then on; items of a fifth or sixth category fall
        // through to the rest.
        if (!chosen.contains(name) && chosen.size() < 4)
            chosen.append(name);
        // The thirteenth item of a chosen category also goes to the rest, in its place in the
        // overall order, so that list mixes surplus and unchosen items.
        if (chosen.contains(name) && chosenItems[name].size() < 12)
            chosenItems[name].append(kindId(ordered.at(i)));
        else
            other.append(kindId(ordered.at(i)));
    }
    QCOMPARE(chosen.size(), 4);
    // 60 items are left. This holds because each chosen category still has at least twelve items
    // after the primary shelf took its share.
    QCOMPARE(other.size(), 120 - 12 - 48); // the shelf shows only 18 of them

    const PageLayout page = composePage(QStringLiteral("series"), rows, marchFifth);
    QStringList expectedSummary{QStringLiteral(u"series-primary Günün Seçkisi 12")};
    // The number in the shelf id is the position in order of choice, while the title is the
    // category name, including the substitute name if the unnamed category is chosen.
    for (qsizetype k = 0; k < 4; ++k)
        expectedSummary.append(QStringLiteral("series-category-") + QString::number(k) + QLatin1Char(' ') + chosen.at(k)
                               + QStringLiteral(" 12"));
    expectedSummary.append(QStringLiteral(u"series-other Diğer Diziler 18"));
    QCOMPARE(shelfSummary(page), expectedSummary);
    QCOMPARE(kindIds(shelfItems(page, QStringLiteral("series-primary"))), kindIds(ordered.mid(0, 12)));
    for (qsizetype k = 0; k < 4; ++k)
        QCOMPARE(kindIds(shelfItems(page, QStringLiteral("series-category-") + QString::number(k))),
                 chosenItems.value(chosen.at(k)));
    QCOMPARE(kindIds(shelfItems(page, QStringLiteral("series-other"))), other.mid(0, 18));
}

// Big catalogues are read and ordered on several threads; the pages must be
// those of one thread.
void TestPages::largeCataloguesSameOnAnyThreadCount()
{
    const QStringList categories{QStringLiteral("Aksiyon"), QStringLiteral("Fantastik"), QStringLiteral("Dram"),
                                 QStringLiteral("Komedi"), QStringLiteral("Bilim Kurgu - Fantastik Filmler")};
    QList<CatalogItem> rows;
    for (int i = 1; i <= 12000; ++i) {
        const QString id = QString::number(i);
        // Every 97th title is an Iron Man one, for the Marvel shelf. Numbers start again after
        // 11000, so row 11001 is "Film 1" like row 1 and repeated titles occur far apart in the
        // list.
        const QString title = (i % 97 == 0 ? QStringLiteral("Iron Man ") : QStringLiteral("Film ")) + QString::number(i % 11000);
        // Every 20th movie is new; the others fall between 2000 and 2025, since i % 26 is at most
        // 25. Two movies in three have artwork.
        rows.append(movie(id, title, categories.at(i % categories.size()), i % 3 ? artworkFor(id) : QString(),
                          i % 20 ? 2000 + i % 26 : 2026));
        // Series reuse the movie ids. Odd ids have artwork and every 30th series is new, so the
        // new ones, having even ids, have none.
        rows.append(series(id, QStringLiteral("Dizi ") + id, categories.at(i % 4), i % 2 ? artworkFor(id) : QString(),
                           i % 30 ? 2010 : 2026));
    }
    rows += channels(20);
    const QStringList routes{QStringLiteral("home"), QStringLiteral("movies"), QStringLiteral("series")};
    QList<PageLayout> pages;
    for (const QString &route : routes)
        pages.append(composePage(route, rows, marchFifth));

    QThreadPool *pool = QThreadPool::globalInstance();
    // The pool is shared by the whole process, so its limit is saved here and put back before any
    // check. A failing QCOMPARE leaves the slot at once and would otherwise keep later tests on
    // one thread.
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QList<PageLayout> alone;
    for (const QString &route : routes)
        alone.append(composePage(route, rows, marchFifth));
    pool->setMaxThreadCount(threads);

    for (qsizetype i = 0; i < routes.size(); ++i) {
        QCOMPARE(pages.at(i), alone.at(i));
        // Two equal but empty pages would prove nothing.
        QVERIFY(!shelvesOf(pages.at(i)).isEmpty());
    }
    // The movies page has its four shelves: new, Marvel, action and fantasy.
    QCOMPARE(shelfSummary(pages.at(1)).size(), 4);
}

void TestPages::favorites()
{
    // The kinds are deliberately out of page order, and "clip" is a kind the page does not know.
    QList<CatalogItem> rows{liveChannel(QStringLiteral("9"), QStringLiteral("Kanal"), QStringLiteral("tr"), QStringLiteral("news")),
                            browseItem({QStringLiteral("episode"), QStringLiteral("77"), QStringLiteral(u"Bölüm 1")}),
                            series(QStringLiteral("5"), QStringLiteral("Dizi"), QStringLiteral("Dram")),
                            browseItem({QStringLiteral("clip"), QStringLiteral("1"), QStringLiteral("Unknown kind")})};
    // More than a shelf's usual 18, with a repeated title: favourites show all.
    for (int i = 1; i <= 25; ++i)
        rows.append(movie(QString::number(i), i == 2 ? QStringLiteral("Film 1") : QStringLiteral("Film ") + QString::number(i)));
    const PageLayout page = composePage(QStringLiteral("favorites"), rows, marchFifth);
    // Shelves follow a fixed order of kinds and use the kind as id. The clip gets no shelf and
    // does not disturb the others.
    QCOMPARE(shelfSummary(page), (QStringList{QStringLiteral("movie Filmler 25"), QStringLiteral("series Diziler 1"),
                                              QStringLiteral(u"live Canlı TV 1"), QStringLiteral(u"episode Bölümler 1")}));
    // The movies begin at index 4 and keep the order in which they were given.
    QCOMPARE(kindIds(shelfItems(page, QStringLiteral("movie"))), kindIds(rows.mid(4)));
    QVERIFY(page.value(QStringLiteral("heroes")).toList().isEmpty());
}

void TestPages::favoritesOnlyEpisodes()
{
    // Kinds without items are left out, so a lone episode gives a single shelf and no empty ones
    // before it.
    const QList<CatalogItem> rows{browseItem({QStringLiteral("episode"), QStringLiteral("77"), QStringLiteral(u"Bölüm 1")})};
    QCOMPARE(shelfSummary(composePage(QStringLiteral("favorites"), rows, marchFifth)),
             QStringList{QStringLiteral(u"episode Bölümler 1")});
}

void TestPages::takePreferArtwork()
{
    const QList<CatalogItem> items{movie(QStringLiteral("1"), QStringLiteral("a")),
                                   movie(QStringLiteral("2"), QStringLiteral("b"), {}, artworkFor(QStringLiteral("2"))),
                                   movie(QStringLiteral("3"), QStringLiteral("c")),
                                   movie(QStringLiteral("4"), QStringLiteral("d"), {}, artworkFor(QStringLiteral("4")))};
    // Pictured items move to the front, bare ones fill up, and each group keeps its order: 2 and 4
    // first, then 1, with 3 cut off.
    QCOMPARE(ids(::takePreferArtwork(items, 3)), (QStringList{QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("1")}));
    // A limit above the number of items returns them all, still reordered.
    QCOMPARE(ids(::takePreferArtwork(items, 10)),
             (QStringList{QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("3")}));
    QCOMPARE(ids(::takePreferArtwork(items, 1)), QStringList{QStringLiteral("2")});
    QVERIFY(::takePreferArtwork(items, 0).isEmpty());
    // A blank address is still an address.
    CatalogItem blank = movie(QStringLiteral("5"), QStringLiteral("e"), {}, QStringLiteral(" "));
    QVERIFY(hasArtwork(blank));
}

void TestPages::pickHeroes_data()
{
    QTest::addColumn<int>("withArtwork");
    QTest::addColumn<int>("withoutArtwork");
    // The count is a third of all items, rounded down, at least one and at most five, but no more
    // than there are items with artwork.
    QTest::addColumn<int>("expected");

    QTest::newRow("empty") << 0 << 0 << 0;
    QTest::newRow("no artwork") << 0 << 9 << 0;
    QTest::newRow("one item") << 1 << 0 << 1;
    // 2 / 3 rounds down to 0, which is raised to one.
    QTest::newRow("two items: at least one") << 2 << 0 << 1;
    QTest::newRow("a third") << 9 << 0 << 3;
    // Bare items count towards the third, 9 / 3 = 3, but cannot be heroes, so the two pictured
    // ones are the limit.
    QTest::newRow("a third of all items") << 2 << 7 << 2;
    QTest::newRow("at most five") << 40 << 0 << 5;
}

void TestPages::pickHeroes()
{
    QFETCH(int, withArtwork);
    QFETCH(int, withoutArtwork);
    QFETCH(int, expected);
    QList<CatalogItem> items;
    // The bare items go in first, so simply taking the head of the list would give the wrong
    // heroes.
    for (int i = 0; i < withoutArtwork; ++i)
        items.append(movie(QStringLiteral("b") + QString::number(i), QStringLiteral("bare")));
    for (int i = 0; i < withArtwork; ++i)
        items.append(movie(QString::number(i), QStringLiteral("pictured"), {}, artworkFor(QString::number(i))));
    const QList<CatalogItem> heroes = ::pickHeroes(items);
    QCOMPARE(heroes.size(), expected);
    // Heroes are the first pictured items in the given order; any shuffling has to be done before
    // the call.
    QCOMPARE(ids(heroes), ids(items.mid(withoutArtwork, expected)));
}

void TestPages::removeKnownItems()
{
    // Movie 1 and series 1 share an id, so removing by id alone would take out both.
    QList<CatalogItem> items{movie(QStringLiteral("1"), QStringLiteral("a")), series(QStringLiteral("1"), QStringLiteral("b")),
                             movie(QStringLiteral("2"), QStringLiteral("c"))};
    // Changes the list in place and returns how many items went. The key of movie 9 matches
    // nothing and does not count.
    QCOMPARE(::removeKnownItems(items, {QStringLiteral("movie::1"), QStringLiteral("movie::9")}), 1);
    QCOMPARE(kindIds(items), (QStringList{QStringLiteral("series:1"), QStringLiteral("movie:2")}));
    QCOMPARE(::removeKnownItems(items, {}), 0);
}

void TestPages::appendItemShelf()
{
    // Both the known keys and the shelf list are updated by each call, so the three calls below
    // build on one another and their order matters.
    QSet<QString> known{QStringLiteral("movie::1")};
    QVariantList shelves;
    const QList<CatalogItem> items{movie(QStringLiteral("1"), QStringLiteral("a"), {}, artworkFor(QStringLiteral("1"))),
                                   movie(QStringLiteral("2"), QStringLiteral("b"))};
    ::appendItemShelf(known, shelves, QStringLiteral("s1"), QStringLiteral("First"), items);
    QCOMPARE(shelves.size(), 1);
    QCOMPARE(kindIds(shelves.at(0).toMap().value(QStringLiteral("items")).toList()), QStringList{QStringLiteral("movie:2")});
    // The keys of shown items are added to the known ones, which is how a later shelf learns what
    // to leave out.
    QCOMPARE(known, (QSet<QString>{QStringLiteral("movie::1"), QStringLiteral("movie::2")}));

    // All known: the whole list, artwork first.
    ::appendItemShelf(known, shelves, QStringLiteral("s2"), QStringLiteral("Second"), items);
    QCOMPARE(kindIds(shelves.at(1).toMap().value(QStringLiteral("items")).toList()),
             (QStringList{QStringLiteral("movie:1"), QStringLiteral("movie:2")}));

    ::appendItemShelf(known, shelves, QStringLiteral("s3"), QStringLiteral("Empty"), {});
    // A list that is empty from the start adds no shelf, unlike one whose items are all known.
    QCOMPARE(shelves.size(), 2);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPages)
#include "tst_pages.moc"
