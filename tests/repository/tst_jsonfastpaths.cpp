// The reply parse's fast paths against their plain forms: the scanner's
// word-at-a-time string scanning against a byte-by-byte scan of its rules,
// over provider lists and damaged copies of them (quotes, backslashes,
// control bytes and high bytes at every place of an eight-byte word, bodies
// cut short anywhere); and a large array parsed in parts against the
// library's parse of the whole, also when one element holds what the library
// refuses.

#include "repository/jsonbounds.h"
#include "support/catalogueinputs.h"
#include "support/plainjsonscan.h"

#include <QJsonDocument>
#include <QTest>

#include <algorithm>
#include <random>

class JsonFastPathsTest : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithPlainScan();
    void partsParseLikeTheWhole_data();
    void partsParseLikeTheWhole();
};

void JsonFastPathsTest::agreesWithPlainScan()
{
    std::mt19937 random(11);
    const char stops[] = {'"', '\\', '\x1f', '\x00', '\x7f', '\x80', '\xc3', ' ', '}', ','};
    int passed = 0;
    int failed = 0;
    for (quint32 seed = 1; seed <= 30; ++seed) {
        const CatalogueInput input = generatedCatalogueInput(seed % 2 ? QStringLiteral("live") : QStringLiteral("movie"),
                                                             seed, 12);
        const QByteArray body = QJsonDocument(input.streams).toJson(seed % 3 ? QJsonDocument::Compact
                                                                             : QJsonDocument::Indented);
        for (int variant = 0; variant < 60; ++variant) {
            QByteArray bytes = body;
            if (variant > 0) {
                const int at = std::uniform_int_distribution<int>(0, int(bytes.size()) - 1)(random);
                switch (variant % 3) {
                case 0: bytes[at] = stops[std::uniform_int_distribution<int>(0, int(sizeof(stops)) - 1)(random)]; break;
                case 1: bytes.insert(at, "\\\"\\\\"); break;
                default: bytes.truncate(at); break;
                }
            }
            JsonScanner scanner(bytes);
            const bool scanned = scanner.scanDocument();
            const PlainJsonScan plain = plainJsonScan(bytes);
            QCOMPARE(scanned, plain.passed);
            if (scanned) {
                QCOMPARE(scanner.valueCount(), plain.values);
                QCOMPARE(scanner.longestString(), plain.longestString);
            }
            (scanned ? passed : failed) += 1;
        }
    }
    QVERIFY(passed > 0);
    QVERIFY(failed > 0);
}

void JsonFastPathsTest::partsParseLikeTheWhole_data()
{
    QTest::addColumn<QByteArray>("damage");
    QTest::addColumn<bool>("valid");
    QTest::newRow("as it is") << QByteArray() << true;
    QTest::newRow("leading zero") << QByteArray("\"zz\":05,") << false;
    QTest::newRow("unknown escape, which the library takes") << QByteArray("\"zz\":\"a\\qb\",") << true;
    QTest::newRow("bad UTF-8") << QByteArray("\"zz\":\"a\xff\xfe" "b\",") << false;
    QTest::newRow("bad literal") << QByteArray("\"zz\":nul,") << false;
    QTest::newRow("loose number, which the library takes") << QByteArray("\"zz\":1.e5,") << true;
    QTest::newRow("good escapes") << QByteArray("\"zz\":\"\\u00e7\\ud83d\\ude00\\n\",") << true;
}

void JsonFastPathsTest::partsParseLikeTheWhole()
{
    QFETCH(QByteArray, damage);
    QFETCH(bool, valid);
    const CatalogueInput input = generatedCatalogueInput(QStringLiteral("movie"), 5, 9000);
    QByteArray body = QJsonDocument(input.streams).toJson(QJsonDocument::Compact);
    // The damage goes into one object near the middle, or into the last one.
    for (const qsizetype at : {body.indexOf("{\"", body.size() / 2) + 1, body.lastIndexOf("{\"") + 1}) {
        QByteArray bytes = body;
        bytes.insert(at, damage);
        const QJsonDocument whole = QJsonDocument::fromJson(bytes);
        QCOMPARE(!whole.isNull(), valid);
        for (const qsizetype parts : {1, 2, 3, 7, 16}) {
            QByteArray copy = bytes;
            copy.detach();
            JsonScanner scanner(copy);
            QVERIFY(scanner.scanDocument());
            QCOMPARE(qsizetype(scanner.topElementStarts().size()), input.streams.size());
            QCOMPARE(parseScannedArrayInParts(copy, scanner, parts), whole);
        }
        // The whole bounded parse of a body this large goes in parts.
        QVERIFY(bytes.size() > jsonPartedParseBytes);
        QCOMPARE(parseBoundedJson(bytes), whole);
        QVERIFY(std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return c == 0; }));
    }
}

QTEST_GUILESS_MAIN(JsonFastPathsTest)
#include "tst_jsonfastpaths.moc"
