// The direct JSON writer against the JSON library: for every UTF-16 code
// unit, surrogate pairs and lone surrogates, numbers at their edges and maps,
// the bytes must be the library's own.

#include "store/compactjson.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>

namespace {

// The expected bytes. Compact output has no added whitespace, so the two texts can be compared
// byte for byte.
QByteArray libraryText(const QVariantMap &map)
{
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
}

// A refused map yields a word that is not valid JSON, so it cannot equal the library's text and
// the calling test fails with a visible difference.
QByteArray writerText(const QVariantMap &map)
{
    CompactJsonWriter writer;
    if (!writer.appendMap(map))
        return "refused";
    return writer.take();
}

} // namespace

class CompactJsonTest : public QObject
{
    Q_OBJECT

private slots:
    void everyCodeUnit();
    void surrogates_data();
    void surrogates();
    void numbers_data();
    void numbers();
    void skippedKeyAndOrder();
    void refusesOtherTypes();
};

void CompactJsonTest::everyCodeUnit()
{
    // The counter must be wider than 16 bits: a 16-bit one would wrap from 0xffff to 0 and the
    // loop would not end. The letters on both sides keep every surrogate unit unpaired here.
    for (uint unit = 0; unit <= 0xffff; ++unit) {
        const QVariantMap map{{QStringLiteral("t"), QString(QStringLiteral("a") + QChar(char16_t(unit)) + QStringLiteral("b"))}};
        if (writerText(map) != libraryText(map))
            QFAIL(qPrintable(QStringLiteral("code unit %1: %2, library %3")
                                 .arg(unit, 4, 16, QLatin1Char('0'))
                                 .arg(QString::fromLatin1(writerText(map).toHex()),
                                      QString::fromLatin1(libraryText(map).toHex()))));
    }
}

void CompactJsonTest::surrogates_data()
{
    QTest::addColumn<QString>("text");
    // These two units form U+1F600: 0x10000 + (0x3D << 10) + 0x200.
    QTest::newRow("pair") << QString(QStringLiteral("x") + QChar(0xD83D) + QChar(0xDE00) + QStringLiteral("y"));
    QTest::newRow("high alone at the end") << QString(QStringLiteral("x") + QChar(0xD83D));
    QTest::newRow("low alone first") << QString(QChar(0xDE00) + QStringLiteral("y"));
    // The first high has no partner, but the second pairs with 0xDC00 to U+10400. A writer that
    // swallowed the second unit along with the first would break that pair.
    QTest::newRow("two highs") << QString(QString(QChar(0xD800)) + QChar(0xD801) + QChar(0xDC00));
    QTest::newRow("reversed pair") << QString(QString(QChar(0xDC00)) + QChar(0xD800));
    QTest::newRow("mixed") << QStringLiteral(u"İstanbul \"quoted\" \\ tab\t ünicode \u0001 \u007f \u0085 \u2028 \uFFFF");
}

void CompactJsonTest::surrogates()
{
    QFETCH(QString, text);
    const QVariantMap map{{QStringLiteral("t"), text}};
    QCOMPARE(writerText(map), libraryText(map));
}

void CompactJsonTest::numbers_data()
{
    QTest::addColumn<QVariant>("value");
    // 9.000000000000002 is the next double above 9.0, so cutting digits too early would make the
    // two equal. Infinity and NaN have no JSON number form, and the writer has to follow the
    // library there too.
    for (const double number : {0.0, -0.0, 0.1, 7.8, 9.0, 9.000000000000002, 76.01, 84.9, 247.5, 1000.0, 1e21, 1e-7,
                                123456789.123, 2.2250738585072014e-308, 4.9e-324, 1.7976931348623157e308,
                                std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        QTest::addRow("double %g", number) << QVariant(number);
    for (const int number : {0, 1, -1, 2019, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        QTest::addRow("int %d", number) << QVariant(number);
    // The last value is 2^53 + 1; a detour through double would turn it into 9007199254740992.
    for (const qint64 number : {qint64(0), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                                qint64(9007199254740993)})
        QTest::addRow("qint64 %lld", static_cast<long long>(number)) << QVariant(number);
    QTest::newRow("true") << QVariant(true);
    QTest::newRow("false") << QVariant(false);
    QTest::newRow("null text") << QVariant(QString());
}

void CompactJsonTest::numbers()
{
    QFETCH(QVariant, value);
    const QVariantMap map{{QStringLiteral("n"), value}};
    QCOMPARE(writerText(map), libraryText(map));
}

void CompactJsonTest::skippedKeyAndOrder()
{
    // The map sorts by code unit: "Zeta", "_search", "a_b9", "alpha", "rating", "ratingIsIMDb".
    // The skipped key therefore lies between two written ones, and leaving it out must not leave a
    // stray comma.
    const QVariantMap map{{QStringLiteral("_search"), QStringLiteral("s")}, {QStringLiteral("Zeta"), 1},
                          {QStringLiteral("alpha"), 2},                   {QStringLiteral("a_b9"), 3},
                          {QStringLiteral("ratingIsIMDb"), true},         {QStringLiteral("rating"), 7.5}};
    QCOMPARE(writerText(map), libraryText(map));
    CompactJsonWriter writer;
    QVERIFY(writer.appendMap(map, QStringLiteral("_search")));
    QVariantMap without = map;
    without.remove(QStringLiteral("_search"));
    QCOMPARE(writer.take(), libraryText(without));
}

void CompactJsonTest::refusesOtherTypes()
{
    // One writer takes all four refusals. Only the return value is checked, so nothing is promised
    // here about what take() gives after a refusal.
    CompactJsonWriter writer;
    QVERIFY(!writer.appendMap({{QStringLiteral("list"), QVariantList{1}}}));
    QVERIFY(!writer.appendMap({{QStringLiteral("when"), QDateTime::currentDateTimeUtc()}}));
    // Keys the library might order otherwise are left to it.
    QVERIFY(!writer.appendMap({{QStringLiteral("ä"), 1}}));
    // A space is ASCII, yet it is refused too; the keys accepted above use only ASCII letters,
    // digits and underscores.
    QVERIFY(!writer.appendMap({{QStringLiteral("a b"), 1}}));
}

QTEST_GUILESS_MAIN(CompactJsonTest)
#include "tst_compactjson.moc"
