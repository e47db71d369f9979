// The reply scanner's word-at-a-time string scanning against the plain
// byte-by-byte form of its rules, over provider lists and damaged copies of
// them: quotes, backslashes, control bytes and high bytes put at every place
// of an eight-byte word, and bodies cut short anywhere.

#include "repository/jsonbounds.h"
#include "support/catalogueinputs.h"
#include "support/plainjsonscan.h"

#include <QJsonDocument>
#include <QTest>

#include <random>

class JsonScanPlainTest : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithPlainScan();
};

void JsonScanPlainTest::agreesWithPlainScan()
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

QTEST_GUILESS_MAIN(JsonScanPlainTest)
#include "tst_jsonscanplain.moc"
