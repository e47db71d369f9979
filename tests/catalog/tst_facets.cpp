/*
 * Checks the filter lists built from catalogue rows and the filtering that uses their ids.
 * categoryFacets and countryFacets count rows and return maps with id, title and count;
 * cleanCategoryTitle makes provider names presentable; filterRows takes a query, a category id and
 * a country and returns the matching rows in their order. Helpers build rows and flatten the maps
 * to short strings, so one comparison covers ids, titles, counts and order. The category ids come
 * in three forms: "@kind/..." for a kind, a word such as "sports" for a live category, and the
 * provider's own id.
 */
#include "catalog/facets.h"

#include "browsetesthelpers.h"

#include <QTest>

namespace {

// The item title is "T" plus the id, which largeInputsMatchSinglePass relies on when it searches
// for "T1".
CatalogItem inCategory(const QString &kind, const QString &id, const QString &categoryID, const QString &categoryName)
{
    return browseItem({kind, id, QStringLiteral("T") + id, categoryName, QString(), 0, categoryID});
}

CatalogItem movieIn(const QString &id, const QString &categoryID, const QString &categoryName)
{
    return inCategory(QStringLiteral("movie"), id, categoryID, categoryName);
}

// "id title count" of every entry, to compare lists at a glance.
QStringList entries(const QVariantList &facets)
{
    QStringList result;
    for (const QVariant &facet : facets) {
        const QVariantMap entry = facet.toMap();
        result.append(entry.value(QStringLiteral("id")).toString() + QLatin1Char(' ')
                      + entry.value(QStringLiteral("title")).toString() + QLatin1Char(' ')
                      + QString::number(entry.value(QStringLiteral("count")).toInt()));
    }
    return result;
}

// Ids run from 1 to 8 in list order, so an expected list of ids in filterRows_data also checks
// that order is kept. Rows 1 and 3 share provider category 12 across two kinds. Rows 2, 3 and 6
// hold the same word in different spellings and scripts of case.
QList<CatalogItem> filterFixture()
{
    QList<CatalogItem> rows{
        browseItem({QStringLiteral("movie"), QStringLiteral("1"), QStringLiteral("Kurtlar Vadisi Pusu"), {}, {}, 0,
                    QStringLiteral("12")}),
        browseItem({QStringLiteral("movie"), QStringLiteral("2"), QStringLiteral("Cocuk Filmi"), {}, {}, 0,
                    QStringLiteral("7")}),
        browseItem({QStringLiteral("series"), QStringLiteral("3"), QStringLiteral(u"ÇOCUK DİZİSİ"), {}, {}, 0,
                    QStringLiteral("12")}),
        liveChannel(QStringLiteral("4"), QStringLiteral("TRT Spor"), QStringLiteral("tr"), QStringLiteral("sports")),
        liveChannel(QStringLiteral("5"), QStringLiteral("Sport1"), QStringLiteral("de"), QStringLiteral("sports")),
        liveChannel(QStringLiteral("6"), QStringLiteral("Cocuk TV"), QStringLiteral("de"), QStringLiteral("kids")),
        browseItem({QStringLiteral("movie"), QStringLiteral("7"), QStringLiteral(u"Eski Kayıt")}),
    };
    // A row from before search keys existed.
    rows[6].remove(QStringLiteral("_search"));
    // Not a channel, so the live category filter passes it over.
    rows.append(browseItem({QStringLiteral("movie"), QStringLiteral("8"), QStringLiteral("Spor Filmi")}));
    // Indexes are one below the ids: rows[6] is id 7 and rows[7] is id 8. Inserting a row earlier
    // would shift both edits to the wrong item.
    rows[7].insert(QStringLiteral("liveCategoryID"), QStringLiteral("sports"));
    return rows;
}

} // namespace

class TestFacets : public QObject
{
    Q_OBJECT

private slots:
    void providerCategories();
    void kindEntriesForMixedRows();
    void liveCategories();
    void liveCategoriesOfCountry();
    void equalTitlesOrderedByIds();
    void collation();
    void firstRowFixesTitle();
    void largeInputsMatchSinglePass();
    void cleanCategoryTitle_data();
    void cleanCategoryTitle();
    void countryFacets();
    void filterRows_data();
    void filterRows();
    void filterLeavesRowsUnchanged();
};

// With false as second argument, rows are grouped by provider category. All rows are movies, so no
// "@kind" entries appear.
void TestFacets::providerCategories()
{
    const QList<CatalogItem> rows{
        movieIn(QStringLiteral("1"), QStringLiteral("7"), QStringLiteral(u"TR | KOMEDİ")),
        movieIn(QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("Aksiyon")),
        movieIn(QStringLiteral("3"), QStringLiteral("7"), QStringLiteral(u"TR | KOMEDİ")),
        movieIn(QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("Aksiyon")),
        movieIn(QStringLiteral("5"), QStringLiteral("7"), QStringLiteral(u"TR | KOMEDİ")),
        // No category: counted nowhere.
        movieIn(QStringLiteral("6"), QString(), QString()),
    };
    // Category 7 comes first in the rows and has more of them, yet Aksiyon leads: the list is
    // sorted by cleaned title, not by count or first appearance.
    QCOMPARE(entries(categoryFacets(rows, false, QString())),
             (QStringList{QStringLiteral("3 Aksiyon 2"), QStringLiteral("7 Komedi 3")}));
    const QVariantMap first = categoryFacets(rows, false, QString()).first().toMap();
    // entries() converts with toInt, which would hide another stored type, so the type is checked
    // by itself.
    QCOMPARE(first.value(QStringLiteral("count")).typeId(), QMetaType::Int);
}

// As soon as the rows hold more than one kind, an entry per kind is put ahead of the categories.
// Kinds come in the order live, movie, series, whatever the order of the rows; here a series comes
// first.
void TestFacets::kindEntriesForMixedRows()
{
    const QList<CatalogItem> rows{
        inCategory(QStringLiteral("series"), QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("Dram")),
        movieIn(QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("Aksiyon")),
        inCategory(QStringLiteral("live"), QStringLiteral("3"), QStringLiteral("40"), QStringLiteral("Ulusal")),
        movieIn(QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("Aksiyon")),
    };
    // Each row with a category is counted twice, once under its kind and once under its category.
    // The two movies make both "@kind/movie" and category 3 show 2.
    QCOMPARE(entries(categoryFacets(rows, false, QString())),
             (QStringList{QStringLiteral(u"@kind/live Canlı TV 1"), QStringLiteral("@kind/movie Filmler 2"),
                          QStringLiteral("@kind/series Diziler 1"), QStringLiteral("3 Aksiyon 2"),
                          QStringLiteral("20 Dram 1"), QStringLiteral("40 Ulusal kanallar 1")}));

    // Episodes make a second kind but have no entry of their own.
    const QList<CatalogItem> favourites{movieIn(QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("Aksiyon")),
                                        inCategory(QStringLiteral("episode"), QStringLiteral("9"), QStringLiteral("20"),
                                                   QStringLiteral("Dram"))};
    // The episode still counts under its category 20, so only its kind entry is absent.
    QCOMPARE(entries(categoryFacets(favourites, false, QString())),
             (QStringList{QStringLiteral("@kind/movie Filmler 1"), QStringLiteral("3 Aksiyon 1"),
                          QStringLiteral("20 Dram 1")}));
}

// With true as second argument, rows are grouped by live category. A row whose live category is
// unknown or empty adds no entry.
void TestFacets::liveCategories()
{
    const QList<CatalogItem> rows{
        liveChannel(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("tr"), QStringLiteral("sports")),
        liveChannel(QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("tr"), QStringLiteral("national")),
        liveChannel(QStringLiteral("3"), QStringLiteral("C"), QStringLiteral("tr"), QStringLiteral("sports")),
        liveChannel(QStringLiteral("4"), QStringLiteral("D"), QStringLiteral("tr"), QStringLiteral("unknown")),
        liveChannel(QStringLiteral("5"), QStringLiteral("E"), QStringLiteral("tr"), QString()),
    };
    // National comes before sports with the smaller count, so the count does not set the order.
    QCOMPARE(entries(categoryFacets(rows, true, QString())),
             (QStringList{QStringLiteral("national Ulusal 1"), QStringLiteral("sports Spor 2")}));

    QList<CatalogItem> withAdult = rows;
    withAdult.append(liveChannel(QStringLiteral("6"), QStringLiteral("F"), QStringLiteral("tr"), QStringLiteral("adult")));
    // The country "all" filters nothing, just like the empty string above.
    QCOMPARE(entries(categoryFacets(withAdult, true, QStringLiteral("all"))),
             (QStringList{QStringLiteral("national Ulusal 1"), QStringLiteral("sports Spor 2"),
                          QStringLiteral("adult +18 1")}));
}

void TestFacets::liveCategoriesOfCountry()
{
    const QList<CatalogItem> rows{
        liveChannel(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("tr"), QStringLiteral("news")),
        liveChannel(QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("de"), QStringLiteral("sports")),
        liveChannel(QStringLiteral("3"), QStringLiteral("C"), QStringLiteral("de"), QStringLiteral("sports")),
        liveChannel(QStringLiteral("4"), QStringLiteral("D"), QStringLiteral("de"), QStringLiteral("kids")),
        liveChannel(QStringLiteral("5"), QStringLiteral("E"), QStringLiteral("tr"), QStringLiteral("sports")),
    };
    // Counts cover the chosen country alone: the Turkish sports channel is left out, so sports
    // shows 2 and not 3. Spor stands before Çocuk, which is not alphabetical; live categories keep
    // an order of their own.
    QCOMPARE(entries(categoryFacets(rows, true, QStringLiteral("de"))),
             (QStringList{QStringLiteral("sports Spor 2"), QStringLiteral(u"kids Çocuk 1")}));
    QVERIFY(categoryFacets(rows, true, QStringLiteral("fr")).isEmpty());
    // The country filter belongs to live pages only.
    QCOMPARE(categoryFacets(rows, false, QStringLiteral("de")).size(), 1);
}

// Equal titles do not merge categories, since the id is what tells them apart. Ties are broken by
// comparing ids as text: "12" comes before "5" and "100" before "20".
void TestFacets::equalTitlesOrderedByIds()
{
    const QList<CatalogItem> rows{
        movieIn(QStringLiteral("1"), QStringLiteral("5"), QStringLiteral(u"KOMEDİ")),
        movieIn(QStringLiteral("2"), QStringLiteral("12"), QStringLiteral("komedi")),
        // Titles that differ only in case collate equal: "TV" keeps its case.
        movieIn(QStringLiteral("3"), QStringLiteral("100"), QStringLiteral(u"TV FİLMLERİ")),
        movieIn(QStringLiteral("4"), QStringLiteral("20"), QStringLiteral("tv filmleri")),
    };
    QCOMPARE(entries(categoryFacets(rows, false, QString())),
             (QStringList{QStringLiteral("12 Komedi 1"), QStringLiteral("5 Komedi 1"),
                          QStringLiteral("100 TV Filmleri 1"), QStringLiteral("20 Tv Filmleri 1")}));
}

void TestFacets::collation()
{
    // Turkish alphabet order (C < Ç < D, U < Ü < V), numbers by value.
    const QStringList names{QStringLiteral("Vahşi Batı"), QStringLiteral("Sezon 10"), QStringLiteral(u"Üzüm"),
                            QStringLiteral("Dram"),       QStringLiteral("Sezon 9"),  QStringLiteral(u"Çizgi"),
                            QStringLiteral("Uzay"),       QStringLiteral(u"Cadı")};
    QList<CatalogItem> rows;
    // Every name gets its own category id, so no two rows merge and the result shows the sort
    // order alone.
    for (qsizetype i = 0; i < names.size(); ++i)
        rows.append(movieIn(QString::number(i + 1), QString::number(i + 1), names.at(i)));
    QStringList titles;
    for (const QVariant &facet : categoryFacets(rows, false, QString()))
        titles.append(facet.toMap().value(QStringLiteral("title")).toString());
    QCOMPARE(titles, (QStringList{QStringLiteral(u"Cadı"), QStringLiteral(u"Çizgi"), QStringLiteral("Dram"),
                                  QStringLiteral("Sezon 9"), QStringLiteral("Sezon 10"), QStringLiteral("Uzay"),
                                  QStringLiteral(u"Üzüm"), QStringLiteral(u"Vahşi Batı")}));

    // collatedNameLess compares the names that the keys lead to, not the keys themselves: "c"
    // comes before "a" because Aile comes before Komedi.
    const QCollator collator = categoryTitleCollator();
    const QHash<QString, QString> byKey{{QStringLiteral("a"), QStringLiteral("Komedi")},
                                        {QStringLiteral("b"), QStringLiteral("KOMEDI")},
                                        {QStringLiteral("c"), QStringLiteral("Aile")}};
    QVERIFY(collatedNameLess(collator, byKey, QStringLiteral("c"), QStringLiteral("a")));
    QVERIFY(!collatedNameLess(collator, byKey, QStringLiteral("a"), QStringLiteral("c")));
    // Dotless and dotted i are different letters in Turkish, so case does
    // not make these two equal.
    QVERIFY(!collatedNameLess(collator, byKey, QStringLiteral("a"), QStringLiteral("b")));
    // Dotless ı sorts before dotted i, so KOMEDI comes before Komedi although key "b" follows key
    // "a".
    QVERIFY(collatedNameLess(collator, byKey, QStringLiteral("b"), QStringLiteral("a")));
}

// A provider may send two names for one id. Both rows are counted together and the title of the
// earlier row wins.
void TestFacets::firstRowFixesTitle()
{
    const QList<CatalogItem> rows{movieIn(QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("Aile")),
                                  movieIn(QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("Belgesel"))};
    QCOMPARE(entries(categoryFacets(rows, false, QString())), QStringList{QStringLiteral("9 Aile 2")});
}

// Past a few thousand rows the counts run on several threads; the result
// must be that of one pass, titles taken from the first row of each key.
void TestFacets::largeInputsMatchSinglePass()
{
    // The expected matches are collected in the same loop by a plain test on each row, which gives
    // a reference to compare the filter with.
    QList<CatalogItem> rows;
    QList<CatalogItem> expectedMatches;
    for (int i = 0; i < 40000; ++i) {
        const QString id = QString::number(i + 1);
        CatalogItem row;
        // Every fourth row is a channel, 10000 in all, split evenly between tr (i divisible by 8)
        // and de. Of the rest, remainder 1 gives 10000 movies and remainders 2 and 3 give 20000
        // series.
        if (i % 4 == 0) {
            row = liveChannel(id, QStringLiteral("Kanal ") + id, i % 8 == 0 ? QStringLiteral("tr") : QStringLiteral("de"),
                              QStringLiteral("news"));
        } else {
            // Category 99 first appears late, then under a second name.
            const QString categoryID = i >= 30000 ? QStringLiteral("99") : QString::number(i % 13 + 1);
            // From row 35000 on, category 99 is named "Sonra". Part of the input can therefore
            // hold nothing but the later name, and joining partial counts must still keep the name
            // from the lowest row.
            const QString name = i >= 35000 ? QStringLiteral("Sonra") : QStringLiteral("Kategori ") + categoryID;
            row = inCategory(i % 4 == 1 ? QStringLiteral("movie") : QStringLiteral("series"), id, categoryID, name);
        }
        rows.append(row);
        // The key holds lower-case text, hence "t1" here and "T1" in the query below. For example,
        // i = 10 is a series with the title T11, so it matches.
        if (row.value(QStringLiteral("kind")) == QLatin1String("series")
            && row.value(QStringLiteral("_search")).toString().contains(QLatin1String("t1")))
            expectedMatches.append(row);
    }
    const QStringList facets = entries(categoryFacets(rows, false, QString()));
    // Three kinds, categories 1 to 13, 99 and the channels' 40.
    QCOMPARE(facets.size(), 3 + 15);
    QCOMPARE(facets.mid(0, 3), (QStringList{QStringLiteral(u"@kind/live Canlı TV 10000"),
                                            QStringLiteral("@kind/movie Filmler 10000"),
                                            QStringLiteral("@kind/series Diziler 20000")}));
    // Rows 30000 to 39999 are 10000 rows; a quarter are channels, which leaves 7500 for category
    // 99.
    QVERIFY(facets.contains(QStringLiteral("99 Kategori 99 7500")));
    QCOMPARE(entries(categoryFacets(rows, true, QStringLiteral("tr"))), QStringList{QStringLiteral("news Haber 5000")});
    QCOMPARE(entries(::countryFacets(rows)),
             (QStringList{QStringLiteral(u"tr Türkiye 5000"), QStringLiteral("de Almanya 5000")}));

    // The ids are compared as lists, so the matches must also come back in row order.
    const QList<CatalogItem> found = ::filterRows(rows, QStringLiteral("T1"), QStringLiteral("@kind/series"), QString());
    QCOMPARE(ids(found), ids(expectedMatches));
}

void TestFacets::cleanCategoryTitle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Turkish capitals") << QStringLiteral(u"AKSİYON (YABANCI)") << QStringLiteral(u"Aksiyon (Yabancı)");
    QTest::newRow("dotted capital") << QStringLiteral(u"KORKU (YERLİ)") << QStringLiteral("Korku (Yerli)");
    QTest::newRow("brand word kept") << QStringLiteral("HBO MAX") << QStringLiteral("HBO Max");
    // Some words keep their own spelling, but only when written exactly that way, as the next row
    // shows with lower-case input.
    QTest::newRow("kept words") << QStringLiteral(u"4K HD TV FİLMLER IMDb") << QStringLiteral("4K HD TV Filmler IMDb");
    QTest::newRow("kept words are exact") << QStringLiteral("hbo tv") << QStringLiteral("Hbo Tv");
    // A name with nothing left after cleaning still needs a label, so empty text, a lone
    // underscore and a bare prefix all become "Diğer".
    QTest::newRow("empty") << QString() << QStringLiteral(u"Diğer");
    QTest::newRow("underscore") << QStringLiteral("_") << QStringLiteral(u"Diğer");
    QTest::newRow("bare prefix") << QStringLiteral("TR |") << QStringLiteral(u"Diğer");
    // A prefix is two or three capitals followed by a separator. The rows below cover the other
    // separators, with and without blanks, and non-ASCII capitals; lower case or four capitals
    // leave the text in place.
    QTest::newRow("prefix with colon") << QStringLiteral(u"TR: KOMEDİ") << QStringLiteral("Komedi");
    QTest::newRow("three-letter prefix, dash") << QStringLiteral("ENG - DRAMA") << QStringLiteral("Drama");
    QTest::newRow("bullet prefix") << QStringLiteral(u"DE•Filme") << QStringLiteral("Filme");
    QTest::newRow("Turkish capital prefix") << QStringLiteral(u"ÇŞ: Dram") << QStringLiteral("Dram");
    QTest::newRow("lower-case prefix stays") << QStringLiteral("tr | komedi") << QStringLiteral("Tr | Komedi");
    QTest::newRow("four capitals are no prefix") << QStringLiteral(u"FİLM: Dram") << QStringLiteral("Film: Dram");
    // Here the whole title is replaced, so the trailing HD disappears as well, and the prefix does
    // not prevent the match.
    QTest::newRow("national") << QStringLiteral("TR: Ulusal Kanallar HD") << QStringLiteral("Ulusal kanallar");
    QTest::newRow("national folded") << QStringLiteral(u"ULUSAL") << QStringLiteral("Ulusal kanallar");
    QTest::newRow("sports brand") << QStringLiteral("BEINSPORTS 1") << QStringLiteral("beIN Sports");
    QTest::newRow("sports brand, spaced") << QStringLiteral("BEIN SPORT 1") << QStringLiteral("Beın Sport 1");
    QTest::newRow("underscores and blanks") << QStringLiteral(u"  ÇİZGİ_FİLM   ") << QStringLiteral(u"Çizgi Film");
    QTest::newRow("dotless first letter") << QStringLiteral(u"ılık") << QStringLiteral(u"Ilık");
    QTest::newRow("dotted first letter") << QStringLiteral("istanbul dizileri") << QStringLiteral(u"İstanbul Dizileri");
    // The capital goes to the first letter after an opening parenthesis; the next row shows that a
    // parenthesis standing alone does no harm.
    QTest::newRow("opening parenthesis") << QStringLiteral(u"(yabancı)") << QStringLiteral(u"(Yabancı)");
    QTest::newRow("lone parenthesis") << QStringLiteral("Dram ( Yerli") << QStringLiteral("Dram ( Yerli");
    // The first letter lies outside the basic plane and takes two QChars. Casing must work on
    // whole code points, because half a surrogate pair has no upper case.
    QTest::newRow("astral first letter") << QStringLiteral(u"\U00010428X") << QStringLiteral(u"\U00010400x");
}

void TestFacets::cleanCategoryTitle()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // The test slot hides the free function of the same name, so the global scope has to be named.
    // The same goes for countryFacets and filterRows below.
    QCOMPARE(::cleanCategoryTitle(name), expected);
}

void TestFacets::countryFacets()
{
    QList<CatalogItem> rows{
        liveChannel(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("de"), QStringLiteral("news")),
        liveChannel(QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("tr"), QStringLiteral("news")),
        liveChannel(QStringLiteral("3"), QStringLiteral("C"), QStringLiteral("xx"), QStringLiteral("news")),
        liveChannel(QStringLiteral("4"), QStringLiteral("D"), QString(), QStringLiteral("news")),
        liveChannel(QStringLiteral("5"), QStringLiteral("E"), QStringLiteral("tr"), QStringLiteral("news")),
        liveChannel(QStringLiteral("6"), QStringLiteral("F"), QStringLiteral("other"), QStringLiteral("news")),
    };
    // The unknown code "xx" and the empty country add no entry, while "other" is a real one. The
    // German channel comes first in the rows but Türkiye leads, so first appearance does not
    // decide the order.
    QCOMPARE(entries(::countryFacets(rows)),
             (QStringList{QStringLiteral(u"tr Türkiye 2"), QStringLiteral("de Almanya 1"),
                          QStringLiteral(u"other Diğer 1")}));
    // Movies are not counted by country, so rows without channels give an empty list.
    QVERIFY(::countryFacets({movie(QStringLiteral("1"), QStringLiteral("A"))}).isEmpty());
    QVERIFY(::countryFacets({}).isEmpty());
}

void TestFacets::filterRows_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QStringList>("expected");

    const QStringList all{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                          QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")};
    // Three different values mean no filter: a blank query, an empty category or country, and the
    // word "all".
    QTest::newRow("blank query, no filter") << QStringLiteral("   ") << QString() << QString() << all;
    QTest::newRow("all and all") << QString() << QStringLiteral("all") << QStringLiteral("all") << all;
    // Punctuation is not a blank query. Nothing searchable is left of it, and the result must be
    // empty, not the full list that an empty search key would match.
    QTest::newRow("only punctuation") << QStringLiteral("!!!") << QString() << QString() << QStringList();
    QTest::newRow("only punctuation, filtered") << QStringLiteral("?!") << QStringLiteral("@kind/live") << QString()
                                                << QStringList();
    // The query is folded as a whole, blanks included, and must match as one piece; row 1 holds
    // both words side by side.
    QTest::newRow("words as one slug") << QStringLiteral("kurtlar vadisi") << QString() << QString()
                                       << QStringList{QStringLiteral("1")};
    // Query and row are folded alike, so Ç matches a plain C and the other way round: this finds
    // "Cocuk Filmi" as well as "ÇOCUK DİZİSİ".
    QTest::newRow("Turkish letters fold") << QStringLiteral(u"Çocuk") << QString() << QString()
                                          << QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("6")};
    QTest::newRow("any case") << QStringLiteral(u"çOCUK") << QString() << QString()
                              << QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("6")};
    QTest::newRow("kind") << QString() << QStringLiteral("@kind/live") << QString()
                          << QStringList{QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
    QTest::newRow("kind without rows") << QString() << QStringLiteral("@kind/episode") << QString() << QStringList();
    // Row 8 carries the live category "sports" but is a movie, so only the two channels are
    // expected.
    QTest::newRow("live category") << QString() << QStringLiteral("sports") << QString()
                                   << QStringList{QStringLiteral("4"), QStringLiteral("5")};
    QTest::newRow("live category without rows") << QString() << QStringLiteral("news") << QString() << QStringList();
    // A provider id is matched without regard to kind, so both the movie and the series in
    // category 12 come back.
    QTest::newRow("provider category") << QString() << QStringLiteral("12") << QString()
                                       << QStringList{QStringLiteral("1"), QStringLiteral("3")};
    QTest::newRow("country") << QString() << QString() << QStringLiteral("de")
                             << QStringList{QStringLiteral("5"), QStringLiteral("6")};
    // Filters combine: sports gives 4 and 5, de gives 5 and 6, and only 5 passes both.
    QTest::newRow("country and category") << QString() << QStringLiteral("sports") << QStringLiteral("de")
                                          << QStringList{QStringLiteral("5")};
    QTest::newRow("country and query") << QStringLiteral("cocuk") << QStringLiteral("all") << QStringLiteral("de")
                                       << QStringList{QStringLiteral("6")};
    // Row 7 has no stored search key, so its searchable text must be worked out from the row while
    // filtering.
    QTest::newRow("row without search key") << QStringLiteral(u"kayıt") << QString() << QString()
                                            << QStringList{QStringLiteral("7")};
    QTest::newRow("no match") << QStringLiteral("zzz") << QString() << QString() << QStringList();
}

void TestFacets::filterRows()
{
    QFETCH(QString, query);
    QFETCH(QString, category);
    QFETCH(QString, country);
    QFETCH(QStringList, expected);
    QCOMPARE(ids(::filterRows(filterFixture(), query, category, country)), expected);
}

void TestFacets::filterLeavesRowsUnchanged()
{
    const QList<CatalogItem> rows = filterFixture();
    const QList<CatalogItem> found = ::filterRows(rows, QStringLiteral("eski"), QString(), QString());
    QCOMPARE(found.size(), 1);
    // The search text worked out for this row must stay out of the result: the found item equals
    // the input row and gains no "_search" entry.
    QCOMPARE(found.first(), rows.at(6));
    QVERIFY(!found.first().contains(QStringLiteral("_search")));
}

QTEST_GUILESS_MAIN(TestFacets)
#include "tst_facets.moc"
