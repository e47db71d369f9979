/*
 * Checks the fixed tables behind the lineup: the curated channel positions, the alias names, and
 * the two maps derived from them that are keyed by slug. Some tests walk the whole tables for
 * rules that must hold on every entry, while others pin single names to their positions. The
 * helper resolvedPosition chains the maps together, from name to slug, from slug through an alias
 * to the curated slug, and from there to the position.
 */
#include "catalog/lineuptables.h"

#include "catalog/channels.h"

#include <QSet>
#include <QTest>

#include <cmath>

class TestLineupTables : public QObject
{
    Q_OBJECT

private slots:
    void tableSizes();
    void curatedNamesGiveDistinctSlugs();
    void positionsAreDistinctWholeNumbers();
    void everyAliasTargetIsCurated();
    void curatedRows_data();
    void curatedRows();
    void resolvedPositions_data();
    void resolvedPositions();
    void variantsSharingASlug();
};

namespace {

// The curated position of a name as the channel analysis reaches it.
double resolvedPosition(const QString &name)
{
    // The alias step is optional: a slug without an alias stands for itself. "Nat Geo" becomes
    // natgeo, the alias turns it into nationalgeographic, and that has position 98. An unknown
    // name gives -1, which cannot be mistaken for a position since those start at 1.
    const QString slug = canonicalChannelSlug(name);
    return lineupPositionsBySlug().value(channelAliasesBySlug().value(slug, slug), -1);
}

} // namespace

void TestLineupTables::tableSizes()
{
    // The sizes are pinned, so an entry added to or removed from a table needs the numbers here
    // and in the tests below changed with it.
    QCOMPARE(curatedLineup().size(), 156);
    QCOMPARE(channelAliases().size(), 26);
    // The same count as in the curated table means that no two curated names fell together on one
    // slug.
    QCOMPARE(lineupPositionsBySlug().size(), 156);
    // "Nat Geo"/"NatGeo" and "Nat Geo Wild"/"NatGeo Wild" share their slugs.
    QCOMPARE(channelAliasesBySlug().size(), 24);
}

void TestLineupTables::curatedNamesGiveDistinctSlugs()
{
    QSet<QString> slugs;
    const QMap<QString, double> &lineup = curatedLineup();
    for (auto row = lineup.constBegin(); row != lineup.constEnd(); ++row) {
        const QString slug = canonicalChannelSlug(row.key());
        // A name that reduced to an empty slug would lend its position to any other name that
        // reduces to nothing.
        QVERIFY2(!slug.isEmpty(), qPrintable(row.key()));
        QVERIFY2(!slugs.contains(slug), qPrintable(row.key()));
        slugs.insert(slug);
        // The derived map must carry the position of this very name, not just contain its slug.
        QCOMPARE(lineupPositionsBySlug().value(slug), row.value());
    }
    QCOMPARE(slugs.size(), 156);
}

void TestLineupTables::positionsAreDistinctWholeNumbers()
{
    // A set drops repeated values, so its size at the end shows whether two channels share a
    // position.
    QSet<double> positions;
    for (const double position : curatedLineup()) {
        // Whole numbers leave the space between them free for computed positions such as the 48.9
        // and 76.02 expected in tst_lineup.cpp.
        QCOMPARE(position, std::floor(position));
        QVERIFY(position >= 1 && position <= 300);
        positions.insert(position);
    }
    QCOMPARE(positions.size(), 156);
}

void TestLineupTables::everyAliasTargetIsCurated()
{
    const QMap<QString, QString> &aliases = channelAliases();
    for (auto row = aliases.constBegin(); row != aliases.constEnd(); ++row) {
        const QString target = canonicalChannelSlug(row.value());
        // An alias is followed for one step only, so its target has to be a curated name and not
        // another alias.
        QVERIFY2(lineupPositionsBySlug().contains(target), qPrintable(row.value()));
        // Where two alias names share a slug they must also share the target; otherwise one entry
        // would hide the other in the map and this line would fail for the hidden one.
        QCOMPARE(channelAliasesBySlug().value(canonicalChannelSlug(row.key())), target);
        QVERIFY2(resolvedPosition(row.key()) > 0, qPrintable(row.key()));
    }
}

void TestLineupTables::curatedRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("position");

    // The ends of each column and of the blocks the fallback positions follow.
    QTest::newRow("first") << QStringLiteral(u"TV+ Keşfet Aksiyon") << 1.0;
    QTest::newRow("tabii TV") << QStringLiteral("tabii TV") << 7.0;
    QTest::newRow("TRT1") << QStringLiteral("TRT1") << 21.0;
    QTest::newRow("TV2") << QStringLiteral("TV2") << 32.0;
    QTest::newRow("TV8,5") << QStringLiteral("TV8,5") << 41.0;
    QTest::newRow("TURKHABER") << QStringLiteral("TURKHABER") << 48.0;
    // The uncurated national channels at 48.9 fit between this row and the one before it.
    QTest::newRow("CNN TÜRK") << QStringLiteral(u"CNN TÜRK") << 49.0;
    QTest::newRow("HALK TV") << QStringLiteral("HALK TV") << 57.0;
    QTest::newRow("HABER GLOBAL") << QStringLiteral("HABER GLOBAL") << 59.0;
    QTest::newRow("SÖZCÜ TV") << QStringLiteral(u"SÖZCÜ TV") << 69.0;
    QTest::newRow("tabii spor") << QStringLiteral("tabii spor") << 75.0;
    QTest::newRow("S SPORT") << QStringLiteral("S SPORT") << 77.0;
    QTest::newRow("SPORTS TV") << QStringLiteral("SPORTS TV") << 92.0;
    QTest::newRow("TV+ Ekstra") << QStringLiteral("TV+ Ekstra") << 94.0;
    QTest::newRow("ENGLISH CLUB TV") << QStringLiteral("ENGLISH CLUB TV") << 106.0;
    QTest::newRow("BABYTV") << QStringLiteral("BABYTV") << 118.0;
    QTest::newRow("TRT GENÇ") << QStringLiteral(u"TRT GENÇ") << 136.0;
    QTest::newRow("BBC News") << QStringLiteral("BBC News") << 138.0;
    QTest::newRow("TV5 MONDE") << QStringLiteral("TV5 MONDE") << 149.0;
    QTest::newRow("NUMBER1 TV") << QStringLiteral("NUMBER1 TV") << 170.0;
    QTest::newRow("MELTEM TV") << QStringLiteral("MELTEM TV") << 184.0;
    QTest::newRow("TRT 3") << QStringLiteral("TRT 3") << 203.0;
    QTest::newRow("TRT EBA") << QStringLiteral("TRT EBA") << 221.0;
    QTest::newRow("KADIRGA TV") << QStringLiteral("KADIRGA TV") << 248.0;
    QTest::newRow("KIBRIS ADA TV") << QStringLiteral("KIBRIS ADA TV") << 285.0;
    QTest::newRow("last") << QStringLiteral(u"ŞÖMİNE PLUS") << 300.0;
}

void TestLineupTables::curatedRows()
{
    QFETCH(QString, name);
    QFETCH(double, position);
    // These names are looked up exactly as the table spells them, without a slug. The check for
    // presence comes first because value() gives 0 for a missing key, which would hide the real
    // cause of the failure.
    QVERIFY2(curatedLineup().contains(name), qPrintable(name));
    QCOMPARE(curatedLineup().value(name), position);
}

void TestLineupTables::resolvedPositions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("position");

    // This name and the next are the same channel, once by its alias and once as curated.
    QTest::newRow("alias of a TV-named channel") << QStringLiteral("Sinema Aksiyon") << 11.0;
    QTest::newRow("curated spelling") << QStringLiteral(u"SİNEMA TV AKSİYON") << 11.0;
    QTest::newRow("through the slug alias tv2") << QStringLiteral("TV2") << 32.0;
    QTest::newRow("other spelling of TV2") << QStringLiteral("TV 2") << 32.0;
    QTest::newRow("TRT 3 SPOR") << QStringLiteral("TRT 3 SPOR") << 203.0;
    QTest::newRow("TRT 3 TBMM TV") << QStringLiteral("TRT 3 TBMM TV") << 203.0;
    // The region stands in brackets in one name and in front of the other, and both must reach the
    // same position.
    QTest::newRow("region in brackets") << QStringLiteral(u"Kanal 23 (ElazığDoğu Anadolu)") << 251.0;
    QTest::newRow("region before name") << QStringLiteral("ELAZIG Kanal 23") << 251.0;
    QTest::newRow("case and accents") << QStringLiteral(u"power türk tv") << 174.0;
    QTest::newRow("dotted capitals") << QStringLiteral(u"Tivi6 (Ankaraİç Anadolu)") << 181.0;
    QTest::newRow("S Sport 1") << QStringLiteral("S Sport 1") << 77.0;
    QTest::newRow("Ulusal TV") << QStringLiteral("Ulusal TV") << 66.0;
    QTest::newRow("slug alias of a curated name") << QStringLiteral(u"TRT Spor Yıldız TV") << 71.0;
    // A name in neither table comes back as -1.
    QTest::newRow("not curated") << QStringLiteral("Kanal Avrupa") << -1.0;
}

void TestLineupTables::resolvedPositions()
{
    QFETCH(QString, name);
    QFETCH(double, position);
    // Unlike curatedRows, this goes through slug and alias, so the names may differ from the table
    // in case, accents and spacing.
    QCOMPARE(resolvedPosition(name), position);
}

void TestLineupTables::variantsSharingASlug()
{
    QCOMPARE(channelAliasesBySlug().value(QStringLiteral("natgeo")), QStringLiteral("nationalgeographic"));
    QCOMPARE(channelAliasesBySlug().value(QStringLiteral("natgeowild")), QStringLiteral("nationalgeographicwild"));
    // The plain and the Wild channel keep separate positions, so the shorter slug must not catch
    // the longer one.
    QCOMPARE(resolvedPosition(QStringLiteral("Nat Geo")), 98.0);
    QCOMPARE(resolvedPosition(QStringLiteral("NatGeo Wild")), 104.0);
}

QTEST_GUILESS_MAIN(TestLineupTables)
#include "tst_lineuptables.moc"
