/*
 * Checks how buildLiveLineup turns provider live rows into an ordered list that keeps one row for
 * a group of channel variants, and how it fills the optional alias map. Small helpers build input
 * rows with fixed filler values and read one field back as a string list, so a single comparison
 * covers both the choice of rows and their order. The tests follow the rows through exclusion,
 * dropping of unusable names, choice of the best variant and sorting. They share no state, and one
 * of them gets its input from JSON through buildCatalogRows instead of the helpers.
 */
#include "catalog/lineup.h"

#include "catalog/primitives.h"
#include "catalog/rows.h"

#include "catalogtesthelpers.h"

#include <QTest>

// Qt Test runs the private slots as tests. A slot ending in _data is not a test of its own: it
// fills the table for the slot of the same name without the suffix, which then runs once per table
// row.
class TestLineup : public QObject
{
    Q_OBJECT

private slots:
    void excludedIdsGoFirst();
    void bestVariant_data();
    void bestVariant();
    void scoresBeforeIds();
    void droppedNames_data();
    void droppedNames();
    void aliasesCoverEveryVariant();
    void aliasesAreOptionalAndCleared();
    void keptRowFields();
    void turkishOrder();
    void otherCountriesFollowInKeyOrder();
    void tvCategoryStaysTurkish();
    void fromProviderRows();
    void emptyInput();
};

namespace {

// Only the id, the name and the category vary between rows, the artwork address following from the
// id. The other values are filler that the lineup has to carry through unchanged, which
// keptRowFields checks key by key.
CatalogItem liveRow(const QString &id, const QString &name, const QString &category)
{
    CatalogItem row{{QStringLiteral("id"), id},
                    {QStringLiteral("kind"), QStringLiteral("live")},
                    {QStringLiteral("title"), name},
                    {QStringLiteral("sourceTitle"), name},
                    {QStringLiteral("categoryID"), QStringLiteral("7")},
                    {QStringLiteral("categoryName"), category},
                    {QStringLiteral("artworkURL"), QStringLiteral("https://img.example/%1.png").arg(id)},
                    {QStringLiteral("extension"), QStringLiteral("ts")},
                    {QStringLiteral("scope"), QStringLiteral("acc-1:v3")},
                    {QStringLiteral("seriesID"), QString()},
                    {QStringLiteral("season"), 0},
                    {QStringLiteral("episode"), 0},
                    {QStringLiteral("description"), QString()},
                    {QStringLiteral("releaseYear"), 0}};
    // The search key must already be in the input row: keptRowFields expects the lineup to add
    // exactly five keys, and a _search that first appeared there would be a sixth.
    setSearchKey(row);
    return row;
}

CatalogItem national(const QString &id, const QString &name)
{
    // The category marks the row as Turkish even when the name has no country prefix, so "Kanal D"
    // and "TR: Kanal D" built here fall into one group.
    return liveRow(id, name, QStringLiteral("TR | Ulusal"));
}

QStringList field(const QList<CatalogItem> &rows, const char *key)
{
    // The result has one entry per row in row order. A row without the key adds an empty string,
    // so a missing field shows up as a mismatch instead of shifting the entries after it.
    QStringList result;
    for (const CatalogItem &row : rows)
        result.append(row.value(QLatin1String(key)).toString());
    return result;
}

} // namespace

void TestLineup::excludedIdsGoFirst()
{
    // The excluded row would have been the best variant.
    const QList<CatalogItem> rows{national(QStringLiteral("5"), QStringLiteral("TR: Kanal D FHD")),
                                  national(QStringLiteral("6"), QStringLiteral("TR: Kanal D SD"))};
    LiveAliases aliases;
    // If exclusion ran after the choice of the best variant, 5 would win the group and then be
    // taken out, and the channel would be lost although 6 is still allowed.
    const QList<CatalogItem> lineup = buildLiveLineup(rows, {QStringLiteral("5")}, &aliases);
    QCOMPARE(field(lineup, "id"), QStringList{QStringLiteral("6")});
    // The excluded id gets no alias, not even one that points to the surviving variant.
    QCOMPARE(aliases, (LiveAliases{{QStringLiteral("6"), QStringLiteral("6")}}));
}

// The two names in a row must reduce to the same title once prefixes, quality words and bracketed
// notes are gone, or bestVariant would see two channels. Where "2" is expected, the row with the
// smaller id loses, so the score must have decided and not the tie-break on ids.
void TestLineup::bestVariant_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("kept"); // "1" for the first row, "2" for the second

    QTest::newRow("HEVC loses") << QStringLiteral("Kanal D FHD HEVC") << QStringLiteral("Kanal D FHD")
                                << QStringLiteral("2");
    // The higher resolution does not win here: 4K ranks below FHD.
    QTest::newRow("FHD over 4K") << QStringLiteral("Kanal D 4K") << QStringLiteral("Kanal D FHD")
                                 << QStringLiteral("2");
    QTest::newRow("HD over no word") << QStringLiteral("Kanal D") << QStringLiteral("Kanal D HD")
                                     << QStringLiteral("2");
    QTest::newRow("no word over SD") << QStringLiteral("Kanal D") << QStringLiteral("Kanal D SD")
                                     << QStringLiteral("1");
    QTest::newRow("event only loses") << QStringLiteral(u"Kanal D (Maçta Aktif)") << QStringLiteral("Kanal D")
                                      << QStringLiteral("2");
    QTest::newRow("low bitrate loses") << QStringLiteral("Kanal D (Kota Dostu)") << QStringLiteral("Kanal D")
                                       << QStringLiteral("2");
    // Both names carry HD, so the word RAW alone makes the difference.
    QTest::newRow("raw with HD loses to HD") << QStringLiteral("Kanal D HD RAW") << QStringLiteral("Kanal D HD")
                                             << QStringLiteral("2");
    // The country prefix does not count towards the score. The two rows tie, and the smaller id is
    // kept.
    QTest::newRow("equal scores, first id smaller") << QStringLiteral("Kanal D") << QStringLiteral("TR: Kanal D")
                                                    << QStringLiteral("1");
}

void TestLineup::bestVariant()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, kept);
    // Ids 1 and 2 in input order, and the same two names the other way round.
    for (const bool swapped : {false, true}) {
        // The ids stay with their names in both passes, 1 with the first and 2 with the second.
        // Only the place in the list changes, so a choice that leaned on input order would fail in
        // one of the passes.
        const CatalogItem a = national(QStringLiteral("1"), first);
        const CatalogItem b = national(QStringLiteral("2"), second);
        const QList<CatalogItem> rows = swapped ? QList<CatalogItem>{b, a} : QList<CatalogItem>{a, b};
        const QList<CatalogItem> lineup = buildLiveLineup(rows, {});
        // QCOMPARE leaves the function on a mismatch, so the calls to first() below are not
        // reached with an empty list.
        QCOMPARE(lineup.size(), 1);
        QCOMPARE(lineup.first().value(QStringLiteral("id")).toString(), kept);
        QCOMPARE(lineup.first().value(QStringLiteral("title")).toString(), QStringLiteral("Kanal D"));
    }
}

void TestLineup::scoresBeforeIds()
{
    // HEVC decides before quality, and ids compare as numbers, not text.
    const QList<CatalogItem> rows{national(QStringLiteral("10"), QStringLiteral("Star TV SD")),
                                  national(QStringLiteral("3"), QStringLiteral("Star TV FHD HEVC")),
                                  national(QStringLiteral("9"), QStringLiteral("Star TV SD"))};
    const QList<CatalogItem> lineup = buildLiveLineup(rows, {});
    // Row 3 loses although it has FHD and the smallest id, because HEVC is weighed first. The two
    // SD rows tie, and 9 wins over 10; compared as text, "10" would come before "9".
    QCOMPARE(field(lineup, "id"), QStringList{QStringLiteral("9")});

    // A candidate pairs a row with the analysis of that same row. Here the comparison is called
    // directly, without the grouping around it.
    const LineupCandidate ten{rows.at(0), analyzeChannel(rows.at(0))};
    const LineupCandidate nine{rows.at(2), analyzeChannel(rows.at(2))};
    QVERIFY(lineupCandidateLess(nine, ten));
    QVERIFY(!lineupCandidateLess(ten, nine));
    // A candidate is not less than itself. Sorting and minimum searches of the standard library
    // need such a strict order, and answering true for equal elements would break them.
    QVERIFY(!lineupCandidateLess(nine, nine));
}

void TestLineup::droppedNames_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("TRT 4K") << QStringLiteral("TR: TRT 4K");
    QTest::newRow("announcement") << QStringLiteral(u"TR: Sıfır Panel Bilgilendirme");
    QTest::newRow("announcement inside a name") << QStringLiteral(u"TR: ## SIFIR PANEL BİLGİLENDİRME 2 ##");
    // With the prefix and the quality tags removed nothing is left to serve as a title.
    QTest::newRow("only tags") << QStringLiteral("TR: HD [FHD]");
    QTest::newRow("only punctuation") << QStringLiteral("TR: ***");
    QTest::newRow("empty") << QString();
}

void TestLineup::droppedNames()
{
    QFETCH(QString, name);
    // The second row is a control: it shows that the bad name takes only its own row out of the
    // lineup.
    const QList<CatalogItem> rows{national(QStringLiteral("1"), name), national(QStringLiteral("2"), QStringLiteral("ATV"))};
    LiveAliases aliases;
    const QList<CatalogItem> lineup = buildLiveLineup(rows, {}, &aliases);
    QCOMPARE(field(lineup, "id"), QStringList{QStringLiteral("2")});
    // A dropped row must not leave an alias either, since the alias would point to an id that is
    // not in the lineup.
    QVERIFY(!aliases.contains(QStringLiteral("1")));
}

void TestLineup::aliasesCoverEveryVariant()
{
    // One channel in three spellings: prefix with colon, no prefix, and a quality word inside the
    // prefix. The last must be read as a tag of the channel and not as part of its name.
    const QList<CatalogItem> rows{national(QStringLiteral("11"), QStringLiteral("TR: Show TV SD")),
                                  national(QStringLiteral("12"), QStringLiteral("Show TV FHD")),
                                  national(QStringLiteral("13"), QStringLiteral("TR HD | Show TV")),
                                  national(QStringLiteral("20"), QStringLiteral("ATV"))};
    LiveAliases aliases;
    const QList<CatalogItem> lineup = buildLiveLineup(rows, {}, &aliases);
    // FHD makes 12 the kept variant over HD and SD. ATV comes out first although it went in last,
    // so the result does not follow input order.
    QCOMPARE(field(lineup, "id"), (QStringList{QStringLiteral("20"), QStringLiteral("12")}));
    // The kept id maps to itself, so a caller can look up the id of a kept row and of a lesser
    // variant in the same way.
    const LiveAliases expected{{QStringLiteral("11"), QStringLiteral("12")},
                               {QStringLiteral("12"), QStringLiteral("12")},
                               {QStringLiteral("13"), QStringLiteral("12")},
                               {QStringLiteral("20"), QStringLiteral("20")}};
    QCOMPARE(aliases, expected);
}

void TestLineup::aliasesAreOptionalAndCleared()
{
    const QList<CatalogItem> rows{national(QStringLiteral("1"), QStringLiteral("ATV"))};
    // The alias pointer may be left out, and the lineup is built all the same.
    QCOMPARE(buildLiveLineup(rows, {}).size(), 1);

    // The old entry 99 must be gone afterwards: the map is replaced on a call, not added to.
    LiveAliases aliases{{QStringLiteral("99"), QStringLiteral("98")}};
    buildLiveLineup(rows, {}, &aliases);
    QCOMPARE(aliases, (LiveAliases{{QStringLiteral("1"), QStringLiteral("1")}}));

    // The map has to be cleared even when there are no rows. A return on empty input before the
    // clearing would leave the aliases of the last call in place.
    buildLiveLineup({}, {}, &aliases);
    QVERIFY(aliases.isEmpty());
}

void TestLineup::keptRowFields()
{
    const CatalogItem source = liveRow(QStringLiteral("42"), QStringLiteral("TR: beIN Sports 2 HD"),
                                       QStringLiteral("TR | BEIN SPORTS"));
    const QList<CatalogItem> lineup = buildLiveLineup({source}, {});
    QCOMPARE(lineup.size(), 1);
    const CatalogItem &row = lineup.first();

    // The title is rewritten to one common spelling, while sourceTitle keeps the provider's text
    // with prefix and quality word.
    QCOMPARE(row.value(QStringLiteral("title")).toString(), QStringLiteral("BEIN Sport 2"));
    QCOMPARE(row.value(QStringLiteral("sourceTitle")).toString(), QStringLiteral("TR: beIN Sports 2 HD"));
    QCOMPARE(row.value(QStringLiteral("countryID")).toString(), QStringLiteral("tr"));
    QCOMPARE(row.value(QStringLiteral("countryTitle")).toString(), QStringLiteral(u"Türkiye"));
    QCOMPARE(row.value(QStringLiteral("liveCategoryID")).toString(), QStringLiteral("sports"));
    QCOMPARE(row.value(QStringLiteral("liveCategoryTitle")).toString(), QStringLiteral("Spor"));
    QCOMPARE(row.value(QStringLiteral("lineupPosition")).typeId(), QMetaType::Double);
    // The fraction places the channel between two whole positions, here after 76 and before 77. A
    // fraction like .02 has no exact binary form, hence the tolerance.
    QVERIFY(qAbs(row.value(QStringLiteral("lineupPosition")).toDouble() - 76.02) < 1e-9);
    // The search key is built anew to match the new title: the first word comes from "BEIN Sport
    // 2", the second from the source title, both in lower case without spaces or punctuation.
    QCOMPARE(row.value(QStringLiteral("_search")).toString(), QStringLiteral("beinsport2 trbeinsports2hd"));

    // Everything else is the provider row as it came.
    for (auto key = source.constBegin(); key != source.constEnd(); ++key) {
        // These two keys are the ones the lineup rewrites in place; their new values are checked
        // above.
        if (key.key() != QLatin1String("title") && key.key() != QLatin1String("_search"))
            QCOMPARE(row.value(key.key()), key.value());
    }
    // The five added keys are countryID, countryTitle, liveCategoryID, liveCategoryTitle and
    // lineupPosition. Another new field in the lineup needs this number raised.
    QCOMPARE(row.size(), source.size() + 5);

    // A Dutch row falls into the shared group for other countries, and its category title is still
    // given in Turkish.
    const QList<CatalogItem> other =
        buildLiveLineup({liveRow(QStringLiteral("43"), QStringLiteral("NL: NPO 1"), QStringLiteral("NL | Algemeen"))}, {});
    QCOMPARE(other.first().value(QStringLiteral("countryID")).toString(), QStringLiteral("other"));
    QCOMPARE(other.first().value(QStringLiteral("countryTitle")).toString(), QStringLiteral(u"Diğer"));
    QCOMPARE(other.first().value(QStringLiteral("liveCategoryTitle")).toString(), QStringLiteral("Ulusal"));
}

void TestLineup::turkishOrder()
{
    // Rows at the same position are ordered by title and then by id. 48.9 lies just before the
    // curated 49 of CNN TÜRK, so uncurated national channels come after the curated ones up to 48.
    // The 1000 of the radio row lies beyond the last curated position, 300.
    const QList<CatalogItem> rows{
        national(QStringLiteral("1"), QStringLiteral("Kanal 10")),        // 48.9
        national(QStringLiteral("2"), QStringLiteral("Kanal D")),         // 22
        national(QStringLiteral("3"), QStringLiteral("Kanal 2")),         // 48.9, numbers by value
        national(QStringLiteral("4"), QStringLiteral("TRT 1")),           // 21
        national(QStringLiteral("5"), QStringLiteral(u"Çay TV")),         // 48.9, Ç after C
        national(QStringLiteral("6"), QStringLiteral("Cam TV")),          // 48.9
        national(QStringLiteral("7"), QStringLiteral("dost TV")),         // 48.9, case ignored
        national(QStringLiteral("8"), QStringLiteral("Ekin TV")),         // 48.9
        liveRow(QStringLiteral("30"), QStringLiteral("Yeni TV"), QStringLiteral("Turkish Channels")),
        national(QStringLiteral("9"), QStringLiteral("TR: Yeni TV")),     // same title, smaller id first
        liveRow(QStringLiteral("10"), QStringLiteral("Radyo Bir"), QStringLiteral("TR | Radyo")), // 1000
    };
    const QList<CatalogItem> lineup = buildLiveLineup(rows, {});
    QCOMPARE(field(lineup, "title"),
             (QStringList{QStringLiteral("TRT 1"), QStringLiteral("Kanal D"), QStringLiteral("Cam TV"),
                          QStringLiteral(u"Çay TV"), QStringLiteral("dost TV"), QStringLiteral("Ekin TV"),
                          QStringLiteral("Kanal 2"), QStringLiteral("Kanal 10"), QStringLiteral("Yeni TV"),
                          QStringLiteral("Yeni TV"), QStringLiteral("Radyo Bir")}));
    // The two rows titled "Yeni TV" are not merged, so an equal title alone does not make a group.
    // The titles cannot show which is which, so the ids do: 9 precedes 30 as a number, though not
    // as text or in the input.
    QCOMPARE(lineup.at(8).value(QStringLiteral("id")).toString(), QStringLiteral("9"));
    QCOMPARE(lineup.at(9).value(QStringLiteral("id")).toString(), QStringLiteral("30"));
}

void TestLineup::otherCountriesFollowInKeyOrder()
{
    // The rows are mixed on purpose: Turkish ones stand between foreign ones, and ZDF is listed
    // before Das Erste.
    const QList<CatalogItem> rows{
        liveRow(QStringLiteral("1"), QStringLiteral("UK: BBC News"), QStringLiteral("UK | News")), // curated 138
        liveRow(QStringLiteral("2"), QStringLiteral("Rudaw"), QStringLiteral("Kurdish")),
        liveRow(QStringLiteral("3"), QStringLiteral("TR: Kanal Avrupa"), QStringLiteral("TR | Ulusal")),
        liveRow(QStringLiteral("4"), QStringLiteral("DE: ZDF"), QStringLiteral("DE | Deutschland")),
        liveRow(QStringLiteral("5"), QStringLiteral("FR: TF1"), QStringLiteral("FR | France")),
        liveRow(QStringLiteral("6"), QStringLiteral("DE: Das Erste"), QStringLiteral("DE | Deutschland")),
        liveRow(QStringLiteral("7"), QStringLiteral("TR: Radyo Bir"), QStringLiteral("TR | Radyo")),
    };
    const QList<CatalogItem> lineup = buildLiveLineup(rows, {});
    // Turkish rows first; then DE||das erste, DE||zdf, FR||tf1, GB||bbc news,
    // unknown:kurdish|ku|rudaw, whatever their positions.
    QCOMPARE(field(lineup, "id"),
             (QStringList{QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("6"), QStringLiteral("4"),
                          QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("2")}));
}

void TestLineup::tvCategoryStaysTurkish()
{
    // A category starting with "TV" is no sign of Tuvalu: the channel stays
    // Turkish, sorts among the Turkish ones and groups with its variants.
    const QList<CatalogItem> rows{
        liveRow(QStringLiteral("1"), QStringLiteral("UK: BBC One"), QStringLiteral("UK | General")),
        liveRow(QStringLiteral("2"), QStringLiteral("TR Dizi Max"), QStringLiteral("TV Dizileri")),
        liveRow(QStringLiteral("3"), QStringLiteral("TR | Kanal D HD"), QStringLiteral("TV Dizileri")),
        liveRow(QStringLiteral("4"), QStringLiteral("TR: Kanal D SD"), QStringLiteral("TR | Ulusal")),
    };
    LiveAliases aliases;
    const QList<CatalogItem> lineup = buildLiveLineup(rows, {}, &aliases);
    // "TR | " and "TR: " are cut off as prefixes, but the TR of "TR Dizi Max" has no separator
    // after it and stays in the title.
    QCOMPARE(field(lineup, "title"),
             (QStringList{QStringLiteral("Kanal D"), QStringLiteral("TR Dizi Max"), QStringLiteral("BBC One")}));
    QCOMPARE(field(lineup, "countryID"), (QStringList{QStringLiteral("tr"), QStringLiteral("tr"), QStringLiteral("gb")}));
    // The two Kanal D rows come from different categories and still form one group, in which HD
    // wins over SD.
    QCOMPARE(aliases.value(QStringLiteral("4")), QStringLiteral("3"));
}

void TestLineup::fromProviderRows()
{
    const QJsonArray categories = jsonArray(R"j([
        {"category_id": "1", "category_name": "TR | Ulusal"},
        {"category_id": "2", "category_name": "TR | Spor"},
        {"category_id": "3", "category_name": "DE | Sport"}
    ])j");
    // The raw string needs its own delimiter, because the text "(Kota Dostu)" followed by a quote
    // would end a plain one. The stream ids are JSON numbers here and become strings in the rows,
    // which is why the excluded id below is text.
    const QJsonArray streams = jsonArray(R"j([
        {"stream_id": 101, "name": "TR: Star TV HD", "category_id": "1"},
        {"stream_id": 102, "name": "TR FHD | Star TV", "category_id": "1"},
        {"stream_id": 103, "name": "TR: Star TV HEVC", "category_id": "1"},
        {"stream_id": 201, "name": "TR: TRT Spor (Kota Dostu)", "category_id": "2"},
        {"stream_id": 202, "name": "TR: TRT Spor", "category_id": "2"},
        {"stream_id": 301, "name": "DE: Sky Sport 1 HD", "category_id": "3"},
        {"stream_id": 401, "name": "TR: Sıfır Panel Bilgilendirme", "category_id": "1"}
    ])j");
    const QList<CatalogItem> rows = buildCatalogRows(QStringLiteral("live"), streams, categories,
                                                     QStringLiteral("acc-1:v3"));
    LiveAliases aliases;
    const QList<CatalogItem> lineup = buildLiveLineup(rows, {QStringLiteral("103")}, &aliases);
    // From the first category 102 stays, as FHD beats HD and 103 is excluded. 202 beats the low
    // bitrate 201, 301 has no rival, and the announcement 401 is dropped.
    QCOMPARE(field(lineup, "id"), (QStringList{QStringLiteral("102"), QStringLiteral("202"), QStringLiteral("301")}));
    QCOMPARE(field(lineup, "title"),
             (QStringList{QStringLiteral("Star TV"), QStringLiteral("TRT Spor"), QStringLiteral("Sky Sport 1")}));
    // Germany has a title of its own, unlike the Netherlands in keptRowFields.
    QCOMPARE(field(lineup, "countryTitle"),
             (QStringList{QStringLiteral(u"Türkiye"), QStringLiteral(u"Türkiye"), QStringLiteral("Almanya")}));
    QCOMPARE(field(lineup, "liveCategoryTitle"),
             (QStringList{QStringLiteral("Ulusal"), QStringLiteral("Spor"), QStringLiteral("Spor")}));
    // Neither 103 nor 401 appears: excluded and dropped rows leave no trace in the map.
    const LiveAliases expected{{QStringLiteral("101"), QStringLiteral("102")},
                               {QStringLiteral("102"), QStringLiteral("102")},
                               {QStringLiteral("201"), QStringLiteral("202")},
                               {QStringLiteral("202"), QStringLiteral("202")},
                               {QStringLiteral("301"), QStringLiteral("301")}};
    QCOMPARE(aliases, expected);
}

void TestLineup::emptyInput()
{
    QVERIFY(buildLiveLineup({}, {}).isEmpty());
}

// No GUI application is created, as the tests need none. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLineup)
#include "tst_lineup.moc"
