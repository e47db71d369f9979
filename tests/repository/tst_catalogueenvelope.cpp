// The catalogue's cache envelope written straight to text against the same
// envelope built as a JSON tree, over rows normalised from generated provider
// lists: byte for byte the same, and read back to the same rows.

#include "catalog/lineup.h"
#include "catalog/rows.h"
#include "repository/cataloguetasks.h"
#include "store/metadatacache.h"
#include "support/catalogueinputs.h"

#include <QTest>

class CatalogueEnvelopeTest : public QObject
{
    Q_OBJECT

private slots:
    void sameBytes_data();
    void sameBytes();
    void emptyWhereTheLibraryPathIsEmpty();
};

void CatalogueEnvelopeTest::sameBytes_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"movie", "series", "live"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void CatalogueEnvelopeTest::sameBytes()
{
    QFETCH(QString, kind);
    const QString scope = QStringLiteral("acct:7");
    QList<CatalogItem> all;
    for (quint32 seed = 1; seed <= 25; ++seed) {
        const CatalogueInput input = generatedCatalogueInput(kind, seed, 200);
        QList<CatalogItem> rows = buildCatalogRows(kind, input.streams, input.categories, scope);
        if (kind == QLatin1String("live"))
            rows += buildLiveLineup(rows, {}); // doubles, more keys
        const QByteArray direct = catalogCacheEnvelope(scope, rows, 2000, 1000);
        QVERIFY(!direct.isEmpty());
        QCOMPARE(direct, catalogCacheEnvelopeThroughJson(scope, rows, 2000, 1000));
        // Read back, the rows come without their search keys.
        const QVariantList read = decodeCacheEnvelope(direct, scope, 1500).toList();
        QCOMPARE(read.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            CatalogItem expected = rows.at(i);
            expected.remove(QStringLiteral("_search"));
            QCOMPARE(read.at(i).toMap().keys(), expected.keys());
        }
        all += rows;
    }
    // Enough rows to be written in several parts.
    while (all.size() < 9000)
        all += all;
    QCOMPARE(catalogCacheEnvelope(scope, all, 2000, 1000), catalogCacheEnvelopeThroughJson(scope, all, 2000, 1000));
}

void CatalogueEnvelopeTest::emptyWhereTheLibraryPathIsEmpty()
{
    const QList<CatalogItem> rows{{{QStringLiteral("id"), QStringLiteral("1")}}};
    QVERIFY(catalogCacheEnvelope(QString(), rows, 2000, 1000).isEmpty());
    QVERIFY(catalogCacheEnvelope(QStringLiteral("a:1"), rows, 1000, 1000).isEmpty());
    // Over the size limit: both give nothing.
    const QList<CatalogItem> large(22000, {{QStringLiteral("title"), QString(1000, QLatin1Char('x'))}});
    QVERIFY(catalogCacheEnvelopeThroughJson(QStringLiteral("a:1"), large, 2000, 1000).isEmpty());
    QVERIFY(catalogCacheEnvelope(QStringLiteral("a:1"), large, 2000, 1000).isEmpty());
    // A value the direct writer does not write goes through the library.
    const QList<CatalogItem> odd{{{QStringLiteral("id"), QStringLiteral("1")}, {QStringLiteral("list"), QVariantList{1, 2}}}};
    QCOMPARE(catalogCacheEnvelope(QStringLiteral("a:1"), odd, 2000, 1000),
             catalogCacheEnvelopeThroughJson(QStringLiteral("a:1"), odd, 2000, 1000));
}

QTEST_GUILESS_MAIN(CatalogueEnvelopeTest)
#include "tst_catalogueenvelope.moc"
