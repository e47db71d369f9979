// The catalogue cache reader's rows, built member by member from the JSON,
// against the same entry read through QJsonValue::toVariant of the whole
// list: the same rows (keys, value types, values, nested values too), the
// same misses, over normalised generated catalogues and over rows with
// every kind of odd JSON.

#include "catalog/lineup.h"
#include "catalog/rows.h"
#include "repository/cachedrows.h"
#include "repository/cataloguetasks.h"
#include "store/metadatacache.h"
#include "support/cachedrowsthroughvariant.h"
#include "support/catalogueinputs.h"

#include <QJsonArray>
#include <QTest>

#include <cstring>

namespace {

// movieElement and envelopeOf spell this scope out again inside their raw strings. Changing it
// here alone would turn the expected hits into misses, because a row of another scope spoils the
// list.
const QString scope = QStringLiteral("acct:7");

// The first difference between two values, compared exactly: types, texts
// (a null text is not an empty one), doubles bit for bit, lists and maps
// element by element; empty when they are the same.
QString difference(const QVariant &expected, const QVariant &actual, const QString &where)
{
    if (expected.typeId() != actual.typeId())
        return QStringLiteral("%1: %2, expected %3").arg(where, QString::fromLatin1(actual.typeName()),
                                                         QString::fromLatin1(expected.typeName()));
    switch (expected.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap a = expected.toMap();
        const QVariantMap b = actual.toMap();
        // A QVariantMap keeps its keys sorted, so the order of insertion does not matter here.
        // Once the key lists agree, b.value() below cannot stand in a default value for a missing
        // key.
        if (a.keys() != b.keys())
            return QStringLiteral("%1: keys %2, expected %3")
                .arg(where, b.keys().join(QLatin1Char(',')), a.keys().join(QLatin1Char(',')));
        for (auto field = a.constBegin(); field != a.constEnd(); ++field) {
            const QString found = difference(field.value(), b.value(field.key()), where + QLatin1Char('.') + field.key());
            if (!found.isEmpty())
                return found;
        }
        return {};
    }
    case QMetaType::QVariantList: {
        const QVariantList a = expected.toList();
        const QVariantList b = actual.toList();
        if (a.size() != b.size())
            return QStringLiteral("%1: %2 elements, expected %3").arg(where).arg(b.size()).arg(a.size());
        for (qsizetype i = 0; i < a.size(); ++i) {
            // The path grows with each level, so a difference deep in a row is reported by its
            // place, such as "row 0.extra[2].y[1]".
            const QString found = difference(a.at(i), b.at(i), where + QStringLiteral("[%1]").arg(i));
            if (!found.isEmpty())
                return found;
        }
        return {};
    }
    case QMetaType::QString: {
        const QString a = expected.toString();
        const QString b = actual.toString();
        // QString's == takes a null text and an empty one as equal, so isNull() is compared as
        // well.
        return a == b && a.isNull() == b.isNull() ? QString()
                                                  : QStringLiteral("%1: \"%2\", expected \"%3\"").arg(where, b, a);
    }
    case QMetaType::Double: {
        const double a = expected.toDouble();
        const double b = actual.toDouble();
        // With == the values 0.0 and -0.0 would pass as the same. The bytes differ in the sign
        // bit, which the "negativeZero" member relies on.
        return std::memcmp(&a, &b, sizeof a) == 0 ? QString()
                                                  : QStringLiteral("%1: %2, expected %3").arg(where).arg(b).arg(a);
    }
    default:
        return expected == actual ? QString() : QStringLiteral("%1: values differ").arg(where);
    }
}

QString rowsDifference(const std::optional<QList<CatalogItem>> &expected,
                       const std::optional<QList<CatalogItem>> &actual)
{
    if (expected.has_value() != actual.has_value())
        return QStringLiteral("a %1, expected a %2")
            .arg(QLatin1String(actual ? "hit" : "miss"), QLatin1String(expected ? "hit" : "miss"));
    // Past the check above both are hits or both are misses, and two misses count as the same. A
    // caller that needs rows must therefore assert the hit itself.
    if (!expected)
        return {};
    if (expected->size() != actual->size())
        return QStringLiteral("%1 rows, expected %2").arg(actual->size()).arg(expected->size());
    for (qsizetype i = 0; i < expected->size(); ++i) {
        const QString found = difference(expected->at(i), actual->at(i), QStringLiteral("row %1").arg(i));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// Both readers over the same envelope bytes.
struct BothReadings
{
    std::optional<QList<CatalogItem>> throughVariant;
    std::optional<QList<CatalogItem>> fromJson;
};

// The time 1500 lies between the savedAt 1000 and the expiresAt 2000 that both callers put into
// their envelopes, so age and expiry cause no miss here.
BothReadings readBoth(const QByteArray &envelope, const QString &kind)
{
    BothReadings readings;
    readings.throughVariant = catalogRowsThroughVariant(decodeCacheEnvelope(envelope, scope, 1500), scope, kind);
    // A value that is not an array leaves fromJson empty, which rowsDifference then treats as a
    // miss.
    const QJsonValue value = decodeCacheEnvelopeJson(envelope, scope, 1500);
    if (value.isArray())
        readings.fromJson = catalogRowsFromCache(value.toArray(), scope, kind);
    return readings;
}

// A movie row as the cache holds it, with `members` (JSON text) added.
QByteArray movieElement(const QByteArray &members = {})
{
    // The tests edit this text with replace(), which changes nothing when the searched text is
    // absent. Rewording a member here, even its spacing, would quietly turn an odd row back into
    // the plain one. Added members come last, so one that repeats a key follows the first
    // occurrence.
    return R"({"artworkURL":"","categoryID":"3","categoryName":"Komedi","description":"","episode":0,)"
           R"("extension":"mp4","id":"7","kind":"movie","releaseYear":2001,"scope":"acct:7","season":0,)"
           R"("seriesID":"","sourceTitle":"A","title":"A")"
        + (members.isEmpty() ? QByteArray() : "," + members) + "}";
}

QByteArray envelopeOf(const QByteArray &list)
{
    // The list goes in as raw text, so repeated keys and unusual escapes reach the decoder as
    // written; building it through QJsonObject would already have merged the keys.
    return R"({"expiresAt":2000,"savedAt":1000,"scope":"acct:7","value":)" + list + R"(,"version":1})";
}

} // namespace

class CachedRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void sameRowsAsThroughVariant_data();
    void sameRowsAsThroughVariant();
    void oddJsonGivesTheSameRows_data();
    void oddJsonGivesTheSameRows();
    void rowsShareKeysAndRepeatedTexts();
};

void CachedRowsTest::sameRowsAsThroughVariant_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"movie", "series", "live"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void CachedRowsTest::sameRowsAsThroughVariant()
{
    QFETCH(QString, kind);
    for (quint32 seed = 1; seed <= 25; ++seed) {
        const CatalogueInput input = generatedCatalogueInput(kind, seed, 200);
        QList<CatalogItem> rows = buildCatalogRows(kind, input.streams, input.categories, scope);
        // The line-up's rows are appended to the rows it was built from, so the envelope holds
        // both forms.
        if (kind == QLatin1String("live"))
            rows += buildLiveLineup(rows, {}); // the line-up's keys and doubles too
        const BothReadings readings = readBoth(catalogCacheEnvelope(scope, rows, 2000, 1000), kind);
        // Two misses, or two equally short lists, would compare as the same, so the hit and the
        // full row count are checked before the difference.
        QVERIFY(readings.throughVariant);
        QCOMPARE(readings.throughVariant->size(), rows.size());
        const QString found = rowsDifference(readings.throughVariant, readings.fromJson);
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(found)));
    }
}

void CachedRowsTest::oddJsonGivesTheSameRows_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("hit");
    const QByteArray plain = movieElement();
    QTest::newRow("plain") << "[" + plain + "," + plain + "]" << true;
    QTest::newRow("empty list") << QByteArray("[]") << true;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a reader that takes integers
    // through double would end in 992. The "low" member is the smallest signed 64-bit integer.
    QTest::newRow("other keys of every type")
        << "[" + movieElement(R"("extra":[1,null,{"x":1.5,"y":[true,"t"]}],"nested":{"a":{"b":"c"},"e":[]},)"
                              R"("nothing":null,"yes":true,"no":false,"big":9007199254740993,"whole":2.0,)"
                              R"("negativeZero":-0.0,"tiny":1e-300,"huge":1.5e300,"low":-9223372036854775808)")
               + "]"
        << true;
    QTest::newRow("keys out of the ordinary")
        << "[" + movieElement(R"("\u00e9":"x","A":"B","":"an empty key","_a":1,"lineupPosition":"3")") + "]" << true;
    QTest::newRow("known keys of other types")
        << "[" + movieElement(R"("rating":"8","ratingIsIMDb":1)").replace(R"("season":0)", R"("season":1.5)")
                   .replace(R"("episode":0)", R"("episode":"2")")
                   .replace(R"("releaseYear":2001)", R"("releaseYear":null)")
                   .replace(R"("categoryName":"Komedi")", R"("categoryName":3)")
                   .replace(R"("description":"")", R"("description":false)")
               + "]"
        << true;
    QTest::newRow("a list and an object under known keys")
        << "[" + movieElement(R"("rating":[8],"countryID":{"id":"tr"})") + "]" << true;
    QTest::newRow("escapes and surrogates in texts")
        << "["
               + movieElement().replace(R"("title":"A")", R"("title":"a\"b\\c\u0001\ud800 \u00e9\ud83d\ude00")")
                     .replace(R"("description":"")", R"("description":"\ud83d")")
               + "]"
        << true;
    // The delimiter j is needed because the new title contains a closing bracket followed by a
    // quote, which would end a plain raw string early.
    QTest::newRow("a source title other than the title")
        << "[" + movieElement().replace(R"("sourceTitle":"A")", R"j("sourceTitle":"A (2001)")j") + "]" << true;
    // The element already has the title "A", so the key occurs three times, with "A", "B" and "C".
    QTest::newRow("a key twice") << "[" + movieElement(R"("title":"B","title":"C")") + "]" << true;
    QTest::newRow("a search key in the file") << "[" + movieElement(R"("_search":"zzz")") + "]" << true;
    // An id written as a number is still a hit, unlike the row below that has no id at all.
    QTest::newRow("a number id") << "[" + movieElement().replace(R"("id":"7")", R"("id":7)") + "]" << true;
    // The unfit row follows a good one: a single bad row makes the whole list a miss, and the good
    // row is not kept.
    QTest::newRow("a row of another kind")
        << "[" + plain + "," + movieElement().replace(R"("kind":"movie")", R"("kind":"series")") + "]" << false;
    QTest::newRow("a row of another scope")
        << "[" + plain + "," + movieElement().replace(R"("scope":"acct:7")", R"("scope":"acct:8")") + "]" << false;
    QTest::newRow("a row without an id") << "[" + movieElement().replace(R"("id":"7",)", "") + "]" << false;
    for (const char *element : {"5", "\"row\"", "null", "true", "[]", "[{\"id\":\"7\"}]", "{}"})
        QTest::newRow(qPrintable(QStringLiteral("an element %1").arg(QLatin1String(element))))
            << "[" + plain + "," + QByteArray(element) + "]" << false;
}

void CachedRowsTest::oddJsonGivesTheSameRows()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, hit);
    const BothReadings readings = readBoth(envelopeOf(list), QStringLiteral("movie"));
    // The expectation is checked on one reading only; rowsDifference then fails if the other
    // reading disagrees about hit or miss.
    QCOMPARE(readings.throughVariant.has_value(), hit);
    const QString found = rowsDifference(readings.throughVariant, readings.fromJson);
    QVERIFY2(found.isEmpty(), qPrintable(found));
}

// What the reader saves: every row holds the same key texts, and one text
// for each repeated value, as the normaliser's rows do.
void CachedRowsTest::rowsShareKeysAndRepeatedTexts()
{
    const QByteArray other = movieElement().replace(R"("id":"7")", R"("id":"8")");
    const QJsonValue value = decodeCacheEnvelopeJson(envelopeOf("[" + movieElement() + "," + other + "]"), scope, 1500);
    const std::optional<QList<CatalogItem>> rows = catalogRowsFromCache(value.toArray(), scope, QStringLiteral("movie"));
    QVERIFY(rows);
    QCOMPARE(rows->size(), 2);
    const CatalogItem &first = rows->at(0);
    const CatalogItem &second = rows->at(1);
    QCOMPARE(first.keys(), second.keys());
    // constData() gives the address of the text's buffer, so this compares identity and not
    // content. Equal key lists, checked above, mean that b cannot run past its end.
    for (auto a = first.keyBegin(), b = second.keyBegin(); a != first.keyEnd(); ++a, ++b)
        QCOMPARE(a->constData(), b->constData());
    const auto text = [](const CatalogItem &row, const char *key) {
        // The value must be a QString, since the cast is unchecked. The QVariant is a temporary,
        // but the returned address stays valid because the row still shares the same buffer.
        return static_cast<const QString *>(row.value(QLatin1String(key)).constData())->constData();
    };
    for (const char *key : {"kind", "scope", "extension", "categoryID", "categoryName", "seriesID", "artworkURL"})
        QCOMPARE(text(first, key), text(second, key));
    // Sharing also works across two keys of one row, as both texts are "A".
    QCOMPARE(text(first, "sourceTitle"), text(first, "title"));
    // Texts that differ must have buffers of their own, which also shows that the address
    // comparison can tell texts apart.
    QVERIFY(text(first, "id") != text(second, "id"));
}

// Runs under a QCoreApplication, so no display is needed. The moc include below belongs here
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(CachedRowsTest)
#include "tst_cachedrows.moc"
