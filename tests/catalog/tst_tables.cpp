/*
 * Pins the keys and Turkish titles of the countries, live categories and kinds, so that a renamed,
 * missing or added entry fails a test. Keys and category titles are compared as ordered lists,
 * while the kinds are compared as a hash, where order plays no part.
 */
#include "catalog/tables.h"

#include <QTest>

class TestTables : public QObject
{
    Q_OBJECT

private slots:
    void countries();
    void liveCategories();
    void kinds();
};

void TestTables::countries()
{
    // The order counts as well as the content, because whole lists are compared.
    const QStringList expected{
        QStringLiteral("tr"), QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("gb"),
        QStringLiteral("us"), QStringLiteral("it"), QStringLiteral("es"), QStringLiteral("pt"),
        QStringLiteral("bg"), QStringLiteral("gr"), QStringLiteral("se"), QStringLiteral("dk"),
        QStringLiteral("ru"), QStringLiteral("br"), QStringLiteral("latam"), QStringLiteral("arabic"),
        QStringLiteral("kurdish"), QStringLiteral("other")};
    QCOMPARE(countryKeys(), expected);
    // Equal sizes plus a title for each of the 18 distinct keys leave no room for a title without
    // a key.
    QCOMPARE(countryTitles().size(), expected.size());
    for (const QString &key : expected)
        QVERIFY2(!countryTitles().value(key).isEmpty(), qPrintable(key));
    // Only these titles are checked word for word; for the other countries it is enough that the
    // title is not empty.
    QCOMPARE(countryTitles().value(QStringLiteral("tr")), QStringLiteral(u"Türkiye"));
    QCOMPARE(countryTitles().value(QStringLiteral("gb")), QStringLiteral(u"İngiltere"));
    QCOMPARE(countryTitles().value(QStringLiteral("se")), QStringLiteral(u"İsveç"));
    QCOMPARE(countryTitles().value(QStringLiteral("us")), QStringLiteral("ABD"));
    QCOMPARE(countryTitles().value(QStringLiteral("arabic")), QStringLiteral(u"Arapça"));
    QCOMPARE(countryTitles().value(QStringLiteral("kurdish")), QStringLiteral(u"Kürtçe"));
    QCOMPARE(countryTitles().value(QStringLiteral("other")), QStringLiteral(u"Diğer"));
}

void TestTables::liveCategories()
{
    // Keys and titles are separate lists paired by index: "themed" and "7/24" are both at index 7.
    // A new key needs its title at the same place, or the later pairs shift.
    QCOMPARE(liveCategoryKeys(),
             (QStringList{QStringLiteral("national"), QStringLiteral("news"), QStringLiteral("sports"),
                          QStringLiteral("kids"), QStringLiteral("documentary"), QStringLiteral("music"),
                          QStringLiteral("local"), QStringLiteral("themed"), QStringLiteral("radio"),
                          QStringLiteral("adult")}));
    QCOMPARE(liveCategoryTitles(),
             (QStringList{QStringLiteral("Ulusal"), QStringLiteral("Haber"), QStringLiteral("Spor"),
                          QStringLiteral(u"Çocuk"), QStringLiteral("Belgesel"), QStringLiteral(u"Müzik"),
                          QStringLiteral("Yerel"), QStringLiteral("7/24"), QStringLiteral("Radyo"),
                          QStringLiteral("+18")}));
}

void TestTables::kinds()
{
    const QHash<QString, QString> expected{{QStringLiteral("live"), QStringLiteral(u"Canlı TV")},
                                           {QStringLiteral("movie"), QStringLiteral("Filmler")},
                                           {QStringLiteral("series"), QStringLiteral("Diziler")},
                                           {QStringLiteral("episode"), QStringLiteral(u"Bölümler")}};
    // An extra kind fails here as much as a missing one.
    QCOMPARE(kindTitles(), expected);
}

QTEST_GUILESS_MAIN(TestTables)
#include "tst_tables.moc"
