/*
 * Checks the seeded ordering of catalog rows: the hash it rests on, the shuffle that sorts rows by
 * the hash of seed and row key, and the mixing by category that also removes duplicates. Expected
 * orders are written out in full, so a change in the hash, the key or the tie-break shows at once.
 * The helpers build rows whose ids tell where they came from. The last large test repeats the work
 * with a thread pool limited to one thread and compares the results.
 */
#include "catalog/ordering.h"

#include "browsetesthelpers.h"

#include <QSet>
#include <QTest>
#include <QThreadPool>

#include <algorithm>

// The expected hashes and orders below were computed outside this code base,
// from the hash and ordering rules alone, and the small ones checked by hand.

namespace {

// The written-out orders hold for this seed alone; another value changes them all.
const QString seed = QStringLiteral("2026-03-05");

CatalogItem keyed(const QString &kind, const QString &id)
{
    // The title is kind and id joined, such as "movie1", so a row can be recognised by its title
    // too.
    return browseItem({kind, id, kind + id});
}

QList<CatalogItem> mixedRows()
{
    QList<CatalogItem> rows;
    for (int i = 1; i <= 6; ++i)
        rows.append(keyed(QStringLiteral("movie"), QString::number(i)));
    // These ids also occur among the movies. The key holds kind and id, so movie:1 and series:1
    // are separate rows with separate hashes.
    rows.append(keyed(QStringLiteral("series"), QStringLiteral("1")));
    rows.append(keyed(QStringLiteral("series"), QStringLiteral("2")));
    rows.append(keyed(QStringLiteral("live"), QStringLiteral("7")));
    rows.append(CatalogItem()); // no kind and no id: key ":"
    return rows;
}

// 30 movies, ten in each of three categories, ids 1-10 "Aksiyon", 11-20
// "Komedi", 21-30 "Dram".
QList<CatalogItem> threeCategories()
{
    const QStringList names{QStringLiteral("Aksiyon"), QStringLiteral("Komedi"), QStringLiteral("Dram")};
    QList<CatalogItem> rows;
    // Input order differs from the groups' order, which must not matter.
    for (const int c : {2, 0, 1}) {
        for (int k = 1; k <= 10; ++k) {
            // The index c picks the block of ids: c = 1 and k = 1 give id 11, the first of
            // "Komedi".
            const QString id = QString::number(c * 10 + k);
            rows.append(movie(id, QStringLiteral("Film ") + id, names.at(c)));
        }
    }
    return rows;
}

QStringList numbers(std::initializer_list<int> values)
{
    QStringList list;
    for (const int value : values)
        list.append(QString::number(value));
    return list;
}

} // namespace

class TestOrdering : public QObject
{
    Q_OBJECT

private slots:
    void stableHash_data();
    void stableHash();
    void shuffleVectors_data();
    void shuffleVectors();
    void shuffleIgnoresInputOrder();
    void shuffleKeepsSameKeyRowsInInputOrder();
    void shuffleSmallLists();
    void diversifySpreadsCategories();
    void diversifySingleCategoryIsShuffle();
    void diversifyDeduplicates();
    void diversifyRotationStopsAtTwelve();
    void diversifyEmpty();
    void largeListsSameOnAnyThreadCount();
    void categoryNameOrOther_data();
    void categoryNameOrOther();
};

void TestOrdering::stableHash_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("expected");

    // With no input units, only the start value and the final mixing are at work.
    QTest::newRow("empty: the mixed offset basis") << QString() << quint32(0x5db4a501);
    QTest::newRow("one unit 0x0061") << QStringLiteral("a") << quint32(0x579640c7);
    QTest::newRow("two units") << QStringLiteral("ab") << quint32(0xc88155dd);
    QTest::newRow("a date") << QStringLiteral("2026-03-05") << quint32(0xf123a91b);
    // This is the form in which the shuffle hashes a row: seed, a NUL, then kind and id. The NUL
    // marks where the seed ends and the key begins.
    QTest::newRow("seed, NUL and key") << QStringLiteral("2026-03-05") + QChar(0) + QStringLiteral("movie:42")
                                       << quint32(0x6107c755);
    QTest::newRow("Turkish letters") << QStringLiteral(u"İstanbul") << quint32(0x8c5414c5);
    // The character lies outside the 16-bit range, so the hash sees its two UTF-16 units and not
    // one code point.
    QTest::newRow("surrogate pair as two units") << QStringLiteral(u"\U0001F3AC") << quint32(0xdbd49d1b);
    QTest::newRow("title") << QStringLiteral(u"Çocuk Kanalları") << quint32(0x221028ae);
}

void TestOrdering::stableHash()
{
    QFETCH(QString, text);
    QFETCH(quint32, expected);
    // The leading :: is needed, because inside the class the plain name means the test slot. The
    // same holds for categoryNameOrOther below.
    QCOMPARE(::stableHash(text), expected);
}

void TestOrdering::shuffleVectors_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("2026-03-05") << QStringLiteral("2026-03-05")
                                << QStringList{QStringLiteral("movie:3"), QStringLiteral("movie:5"),
                                               QStringLiteral("movie:6"), QStringLiteral(":"),
                                               QStringLiteral("movie:4"), QStringLiteral("live:7"),
                                               QStringLiteral("movie:1"), QStringLiteral("series:1"),
                                               QStringLiteral("series:2"), QStringLiteral("movie:2")};
    QTest::newRow("the next day") << QStringLiteral("2026-03-06")
                                  << QStringList{QStringLiteral("series:2"), QStringLiteral("movie:6"),
                                                 QStringLiteral(":"), QStringLiteral("movie:5"),
                                                 QStringLiteral("series:1"), QStringLiteral("movie:2"),
                                                 QStringLiteral("movie:4"), QStringLiteral("live:7"),
                                                 QStringLiteral("movie:3"), QStringLiteral("movie:1")};
}

void TestOrdering::shuffleVectors()
{
    // This local seed comes from the table row and hides the constant of the same name.
    QFETCH(QString, seed);
    QFETCH(QStringList, expected);
    QCOMPARE(kindIds(seededShuffle(mixedRows(), seed)), expected);
}

void TestOrdering::shuffleIgnoresInputOrder()
{
    QList<CatalogItem> reversed = mixedRows();
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(kindIds(seededShuffle(reversed, seed)), kindIds(seededShuffle(mixedRows(), seed)));
    // Without this second check, a shuffle that ignored the seed and sorted by key would pass as
    // well.
    QVERIFY(kindIds(seededShuffle(mixedRows(), seed))
            != kindIds(seededShuffle(mixedRows(), QStringLiteral("2026-03-06"))));
}

void TestOrdering::shuffleKeepsSameKeyRowsInInputOrder()
{
    // The first and third rows have the same key and therefore the same hash; only their titles
    // tell them apart.
    const QList<CatalogItem> rows{browseItem({QStringLiteral("movie"), QStringLiteral("5"), QStringLiteral("first")}),
                                  keyed(QStringLiteral("movie"), QStringLiteral("1")),
                                  browseItem({QStringLiteral("movie"), QStringLiteral("5"), QStringLiteral("second")})};
    const QList<CatalogItem> shuffled = seededShuffle(rows, seed);
    QCOMPARE(shuffled.size(), 3);
    QStringList titles;
    for (const CatalogItem &row : shuffled)
        titles.append(row.value(QStringLiteral("title")).toString());
    // Both movie:5 rows come before movie:1, as in the vector for this seed, and keep their input
    // order between them.
    QCOMPARE(titles, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("movie1")}));
}

void TestOrdering::shuffleSmallLists()
{
    QVERIFY(seededShuffle({}, seed).isEmpty());
    const QList<CatalogItem> one{keyed(QStringLiteral("movie"), QStringLiteral("9"))};
    QCOMPARE(seededShuffle(one, seed), one);
}

void TestOrdering::diversifySpreadsCategories()
{
    // Group order for this seed: Aksiyon, Komedi, Dram. The first twelve take
    // one of each in turn; the depth step then empties each group in its
    // shuffled order.
    const QList<CatalogItem> result = diversifyByCategory(threeCategories(), seed);
    // Twelve places over three groups use four rows of each and leave six. The remainder is
    // Aksiyon from 5 to 9, then Komedi from 12 to 13, then Dram from 22 to 30.
    QCOMPARE(ids(result), numbers({7, 16, 25, 3, 14, 29, 8, 19, 24, 10, 20, 27, 5, 6, 4, 1, 2, 9,
                                   12, 15, 18, 11, 17, 13, 22, 26, 21, 23, 28, 30}));
    QString firstTwelve;
    // The three category names start with different letters, so one letter per row is enough to
    // show the rotation.
    for (qsizetype i = 0; i < 12; ++i)
        firstTwelve += result.at(i).value(QStringLiteral("categoryName")).toString().at(0);
    QCOMPARE(firstTwelve, QStringLiteral("AKDAKDAKDAKD"));
}

void TestOrdering::diversifySingleCategoryIsShuffle()
{
    // With one group, the rotation and the remainder both read the same shuffled list, so the
    // result must equal the plain shuffle. The titles differ, so nothing is removed as a
    // duplicate.
    QList<CatalogItem> rows;
    for (int i = 1; i <= 30; ++i)
        rows.append(movie(QString::number(i), QStringLiteral("T") + QString::number(i), QStringLiteral("Tek")));
    QCOMPARE(kindIds(diversifyByCategory(rows, seed)), kindIds(seededShuffle(rows, seed)));
}

void TestOrdering::diversifyDeduplicates()
{
    // Ids are compared here without the kind, unlike in the shuffle, so movie 100 and series 100
    // count as the same id.
    const QList<CatalogItem> rows{
        // Same title as 101 in another case and spacing, but dropped first:
        // series 100 takes the id before it.
        movie(QStringLiteral("100"), QStringLiteral(u"Aynı Film"), QStringLiteral("Dram")),
        movie(QStringLiteral("101"), QStringLiteral(u"  aynı   film "), QStringLiteral("Komedi"), artworkFor(QStringLiteral("101"))),
        series(QStringLiteral("100"), QStringLiteral(u"Başka"), QStringLiteral("Dram"), artworkFor(QStringLiteral("s100"))),
        // Empty titles share one key; the later one brings artwork.
        movie(QStringLiteral("102"), QString(), QStringLiteral("Dram")),
        movie(QStringLiteral("103"), QString(), QStringLiteral("Komedi"), artworkFor(QStringLiteral("103"))),
        // No category and the literal "Diğer" form one group.
        movie(QStringLiteral("104"), QStringLiteral("Kategorisiz"), QString()),
        movie(QStringLiteral("105"), QStringLiteral(u"Diğerlerinden"), QStringLiteral(u"Diğer")),
        // A ligature is the same title after compatibility composition.
        movie(QStringLiteral("106"), QStringLiteral(u"\uFB01lm"), QStringLiteral("Aile")),
        movie(QStringLiteral("107"), QStringLiteral("film"), QStringLiteral("Aile"), artworkFor(QStringLiteral("107"))),
        movie(QStringLiteral("108"), QStringLiteral("Son"), QStringLiteral("Aile")),
    };
    const QList<CatalogItem> result = diversifyByCategory(rows, seed);
    // Row 103 stands in the Dram group of row 102, which it replaced, although its own category is
    // Komedi. The first pass over the four groups therefore gives 101, 107, 103 and 105, and the
    // second gives 108, series 100 and 104.
    QCOMPARE(kindIds(result), (QStringList{QStringLiteral("movie:101"), QStringLiteral("movie:107"),
                                           QStringLiteral("movie:103"), QStringLiteral("movie:105"),
                                           QStringLiteral("movie:108"), QStringLiteral("series:100"),
                                           QStringLiteral("movie:104")}));
    // Replaced rows take the place of the first copy whole.
    QCOMPARE(result.at(1).value(QStringLiteral("artworkURL")).toString(), artworkFor(QStringLiteral("107")));
    // The whole row 103 is expected, its own category included; the fields of the two copies are
    // not merged.
    QCOMPARE(result.at(2), rows.at(4));
}

void TestOrdering::diversifyRotationStopsAtTwelve()
{
    // Thirteen categories of one row: the rotation stops in the middle of its
    // first pass, and the thirteenth group in group order comes from the rest.
    QList<CatalogItem> rows;
    // Every group has one row, so the ids spell out the group order itself. The twelfth place goes
    // to 3, and 1 comes from the remainder.
    for (int i = 1; i <= 13; ++i)
        rows.append(movie(QString::number(i), QStringLiteral("T") + QString::number(i),
                          QStringLiteral("K") + QString::number(i)));
    // Group order for this seed: K10 K6 K7 K13 K11 K4 K2 K9 K5 K12 K8 K3 K1.
    QCOMPARE(ids(diversifyByCategory(rows, seed)), numbers({10, 6, 7, 13, 11, 4, 2, 9, 5, 12, 8, 3, 1}));
}

void TestOrdering::diversifyEmpty()
{
    QVERIFY(diversifyByCategory({}, seed).isEmpty());
}

// Large lists are hashed and keyed on several threads; the orders must be
// those of one thread, and the shuffle must follow its hash order.
void TestOrdering::largeListsSameOnAnyThreadCount()
{
    QList<CatalogItem> rows;
    for (int i = 0; i < 30000; ++i) {
        // Rows from 29000 on repeat the ids 1 to 1000. Some repeat the kind as well: rows 2 and
        // 29002 are both movie:3, so the shuffle also meets equal keys.
        const QString id = QString::number(i % 29000 + 1); // some ids twice
        rows.append(browseItem({i % 3 ? QStringLiteral("movie") : QStringLiteral("series"), id,
                                QStringLiteral("Film ") + QString::number(i % 27000), // some titles twice
                                i % 50 ? QStringLiteral("Kategori ") + QString::number(i % 40) : QString(),
                                i % 4 ? artworkFor(id) : QString()}));
    }
    // These two results are computed before the pool is limited, so they use its normal thread
    // count.
    const QList<CatalogItem> shuffled = seededShuffle(rows, seed);
    const QList<CatalogItem> diversified = diversifyByCategory(rows, seed);

    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    const QList<CatalogItem> shuffledAlone = seededShuffle(rows, seed);
    const QList<CatalogItem> diversifiedAlone = diversifyByCategory(rows, seed);
    // The pool is shared by the whole process. The limit is restored before the comparisons,
    // because a failing QCOMPARE leaves the function and later tests would then run with one
    // thread.
    pool->setMaxThreadCount(threads);
    QCOMPARE(shuffled, shuffledAlone);
    QCOMPARE(diversified, diversifiedAlone);

    QCOMPARE(shuffled.size(), rows.size());
    for (qsizetype i = 1; i < shuffled.size(); ++i) {
        const QString before = kindId(shuffled.at(i - 1));
        const QString after = kindId(shuffled.at(i));
        const quint32 beforeHash = ::stableHash(seed + QChar(0) + before);
        const quint32 afterHash = ::stableHash(seed + QChar(0) + after);
        // Neighbours are compared by unsigned hash first and by key on a tie. Equal keys are
        // allowed, since some rows share both kind and id.
        QVERIFY(beforeHash < afterHash || (beforeHash == afterHash && before <= after));
    }
    // Every title once (ids repeat less often than titles), no id twice.
    QSet<QString> ids;
    for (const CatalogItem &row : diversified)
        ids.insert(row.value(QStringLiteral("id")).toString());
    // Titles run from 0 to 26999. Removing either copy of a repeated id loses no title: the titles
    // of rows 0 to 999 return from row 27000 on, and those of rows 29000 to 29999 already occur in
    // rows 2000 to 2999.
    QCOMPARE(diversified.size(), 27000);
    QCOMPARE(ids.size(), diversified.size());
}

void TestOrdering::categoryNameOrOther_data()
{
    QTest::addColumn<CatalogItem>("row");
    QTest::addColumn<QString>("expected");

    QTest::newRow("named") << movie(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Dram"))
                           << QStringLiteral("Dram");
    QTest::newRow("empty") << movie(QStringLiteral("1"), QStringLiteral("A")) << QStringLiteral(u"Diğer");
    // This row has no category key at all, and it must be treated like one whose category is
    // empty.
    QTest::newRow("missing key") << CatalogItem() << QStringLiteral(u"Diğer");
    // Only an empty name is replaced, so a single space remains a category of its own.
    QTest::newRow("blank is not trimmed") << movie(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral(" "))
                                          << QStringLiteral(" ");
}

void TestOrdering::categoryNameOrOther()
{
    QFETCH(CatalogItem, row);
    QFETCH(QString, expected);
    QCOMPARE(::categoryNameOrOther(row), expected);
}

QTEST_GUILESS_MAIN(TestOrdering)
#include "tst_ordering.moc"
