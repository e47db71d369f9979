/*
 * Checks how parseEpg turns a reply object with an "epg_listings" array into a sorted list of
 * programme maps, and how parseTimestampMs reads a single time value. The helpers build listings
 * around one fixed start time, wrap them in a reply and hand them to the parser, so a test states
 * just its entries and the maps it expects. An unusable entry is expected to drop out alone, while
 * too many entries make the whole call throw.
 */
#include "catalog/epg.h"

#include "catalogtesthelpers.h"

#include <QTest>

namespace {

// Both constants are in milliseconds. The start falls on a whole second, so it survives the
// division by 1000 in listing() and compares equal after parsing.
constexpr qint64 start = 1700000000000; // 2023-11-14T22:13:20Z
constexpr qint64 hour = 3600000;

// Times go out as text in whole seconds, so anything below a second is cut off: start + 1 would
// read back as start. A test that needs single milliseconds has to build its entry by hand, as
// keptDurations does.
QJsonObject listing(const QJsonValue &title, qint64 startMs, qint64 endMs)
{
    return QJsonObject{{QStringLiteral("title"), title},
                       {QStringLiteral("start_timestamp"), QString::number(startMs / 1000)},
                       {QStringLiteral("stop_timestamp"), QString::number(endMs / 1000)}};
}

// An exception from parseEpg passes straight through here, which listingLimit relies on.
QVariantList parsed(const QJsonArray &listings)
{
    return parseEpg(QJsonObject{{QStringLiteral("epg_listings"), listings}});
}

QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

// Qt Test runs the private slots as tests. A slot named like another plus _data runs first and
// fills the table; QFETCH then reads each row by column name, so names and types must agree in
// both.
class TestEpg : public QObject
{
    Q_OBJECT

private slots:
    void listingLimit();
    void missingListings();
    void titles_data();
    void titles();
    void parseTimestampMs_data();
    void parseTimestampMs();
    void timestampKeys_data();
    void timestampKeys();
    void keptDurations_data();
    void keptDurations();
    void duplicates();
    void sortedByStart();
};

// The limit counts raw array elements, before any is judged usable: the 25th is a null that could
// never become a programme, yet it makes the call throw.
void TestEpg::listingLimit()
{
    QJsonArray listings;
    for (int i = 0; i < 24; ++i)
        listings.append(listing(QStringLiteral("P%1").arg(i), start + i * hour, start + (i + 1) * hour));
    // Titles and starts all differ, so no entry is lost as a duplicate and the size shows that
    // exactly 24 is still allowed.
    QCOMPARE(parsed(listings).size(), 24);
    listings.append(QJsonValue(QJsonValue::Null));
    QCOMPARE(thrownMessage([&] { parsed(listings); }), QStringLiteral("epg limit"));
}

void TestEpg::missingListings()
{
    // A missing key, an object in place of the array and elements that are not objects all give an
    // empty list, not an exception.
    QVERIFY(parseEpg(QJsonObject()).isEmpty());
    QVERIFY(parseEpg(jsonObject(R"({"epg_listings": {"a": 1}})")).isEmpty());
    QVERIFY(parseEpg(jsonObject(R"({"epg_listings": [null, 5, "x", []]})")).isEmpty());
}

void TestEpg::titles_data()
{
    QTest::addColumn<QJsonValue>("title");
    QTest::addColumn<QString>("expected");

    // Decoding is a guess, as a title may come encoded or plain. The rows below pin when the
    // decoded text is used and when the original is kept.
    QTest::newRow("base64") << QJsonValue(QStringLiteral("SGVsbG8=")) << QStringLiteral("Hello");
    QTest::newRow("base64 of Turkish UTF-8") << QJsonValue(base64(QStringLiteral(u"Çocuk Saati").toUtf8()))
                                             << QStringLiteral(u"Çocuk Saati");
    QTest::newRow("base64, decoded then cleaned") << QJsonValue(base64("  Film   Gecesi "))
                                                  << QStringLiteral("Film Gecesi");
    // This is base64 for "Hello" plus a line feed. The control character rejects the decoded form,
    // so the encoded text itself becomes the title.
    QTest::newRow("decodes to a control character") << QJsonValue(QStringLiteral("SGVsbG8K"))
                                                    << QStringLiteral("SGVsbG8K");
    QTest::newRow("decodes to invalid UTF-8") << QJsonValue(QStringLiteral("/w==")) << QStringLiteral("/w==");
    // Eight letters of the base64 alphabet, so the length alone would let it decode. The first
    // bytes would be 0x1D and 0xA6, a control character and invalid UTF-8, so the word stays as it
    // is.
    QTest::newRow("Haberler") << QJsonValue(QStringLiteral("Haberler")) << QStringLiteral("Haberler");
    QTest::newRow("unpadded Sinema") << QJsonValue(QStringLiteral("Sinema")) << QStringLiteral("Sinema");
    QTest::newRow("unpadded base64") << QJsonValue(QStringLiteral("SGVsbG8")) << QStringLiteral("SGVsbG8");
    // The 9 before the padding leaves a stray low bit set. Encoding "Hello" again gives
    // "SGVsbG8=", not this text, so it counts as plain.
    QTest::newRow("non-canonical padding bits") << QJsonValue(QStringLiteral("SGVsbG9=")) << QStringLiteral("SGVsbG9=");
    QTest::newRow("plain with spaces") << QJsonValue(QStringLiteral(u" Akşam  Haberleri ")) << QStringLiteral(u"Akşam Haberleri");
    QTest::newRow("600 plain characters") << QJsonValue(QString(600, QLatin1Char('a'))) << QString();
    // The length limit applies to the decoded title: 600 bytes take 800 characters and are
    // dropped, while 500 bytes take 668 characters and are kept.
    QTest::newRow("base64 of 600 bytes") << QJsonValue(base64(QByteArray(600, 'a'))) << QString();
    QTest::newRow("base64 of 500 bytes") << QJsonValue(base64(QByteArray(500, 'a'))) << QString(500, QLatin1Char('a'));
    // 800 bytes encode to 1068 characters, past the limit on the raw text.
    QTest::newRow("over 1024 characters") << QJsonValue(base64(QByteArray(800, 'a'))) << QString();
    QTest::newRow("empty") << QJsonValue(QString()) << QString();
    QTest::newRow("number") << QJsonValue(42) << QString();
}

void TestEpg::titles()
{
    QFETCH(QJsonValue, title);
    QFETCH(QString, expected);
    const QVariantList programmes = parsed({listing(title, start, start + hour)});
    // An empty expectation means that the whole listing is dropped, not that it is kept with an
    // empty title.
    if (expected.isEmpty()) {
        QVERIFY(programmes.isEmpty());
        return;
    }
    QCOMPARE(programmes.size(), 1);
    QCOMPARE(programmes.first().toMap().value(QStringLiteral("title")).toString(), expected);
}

void TestEpg::parseTimestampMs_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<qint64>("expected");

    // Seconds and milliseconds are both accepted, as number or text, and the result is in
    // milliseconds. Zero stands for a value that could not be used.
    QTest::newRow("seconds text") << QJsonValue(QStringLiteral("1700000000")) << start;
    QTest::newRow("milliseconds number") << QJsonValue(double(start)) << start;
    QTest::newRow("seconds number") << QJsonValue(1700000000) << start;
    QTest::newRow("milliseconds text") << QJsonValue(QStringLiteral("1700000000000")) << start;
    // The accepted range runs from the first second of 2000 to the first instant of 2100, both
    // ends included. The rows on either side of each end differ by one unit.
    QTest::newRow("1999") << QJsonValue(946684799) << qint64(0);
    QTest::newRow("first second of 2000") << QJsonValue(946684800) << qint64(946684800000);
    QTest::newRow("2100 in seconds") << QJsonValue(QStringLiteral("4102444800")) << qint64(4102444800000);
    QTest::newRow("after 2100 in seconds") << QJsonValue(QStringLiteral("4102444801")) << qint64(0);
    QTest::newRow("2100 in milliseconds") << QJsonValue(4102444800000.0) << qint64(4102444800000);
    QTest::newRow("after 2100 in milliseconds") << QJsonValue(4102444800001.0) << qint64(0);
    QTest::newRow("fraction") << QJsonValue(1700000000.5) << qint64(0);
    // Far outside qint64, where a plain cast from double would be undefined, so the range has to
    // be checked before converting.
    QTest::newRow("huge") << QJsonValue(1e300) << qint64(0);
    QTest::newRow("negative") << QJsonValue(-1700000000) << qint64(0);
    QTest::newRow("digits beyond 64 bits") << QJsonValue(QStringLiteral("99999999999999999999999")) << qint64(0);
    // Numeric text must be digits alone; a sign or a leading space makes it unusable, although
    // common number parsers would accept them.
    QTest::newRow("signed text") << QJsonValue(QStringLiteral("+1700000000")) << qint64(0);
    QTest::newRow("spaced text") << QJsonValue(QStringLiteral(" 1700000000")) << qint64(0);
    QTest::newRow("ISO with Z") << QJsonValue(QStringLiteral("2023-11-14T22:13:20Z")) << start;
    QTest::newRow("ISO with offset") << QJsonValue(QStringLiteral("2023-11-15T01:13:20+03:00")) << start;
    QTest::newRow("ISO with ms") << QJsonValue(QStringLiteral("2023-11-14T22:13:20.250Z")) << start + 250;
    // 20 characters of valid time and 50 spaces make 70, so the length decides.
    QTest::newRow("ISO over 64 characters")
        << QJsonValue(QStringLiteral("2023-11-14T22:13:20Z") + QString(50, QLatin1Char(' '))) << qint64(0);
    QTest::newRow("garbage") << QJsonValue(QStringLiteral("yesterday")) << qint64(0);
    QTest::newRow("bool") << QJsonValue(true) << qint64(0);
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << qint64(0);
}

void TestEpg::parseTimestampMs()
{
    QFETCH(QJsonValue, value);
    QFETCH(qint64, expected);
    // The leading :: is needed because the test slot of the same name hides the free function.
    QCOMPARE(::parseTimestampMs(value), expected);
}

void TestEpg::timestampKeys_data()
{
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<bool>("kept");

    // A key that is present but unusable does not end the search: 946684799 lies just before 2000,
    // so the next key, "start", supplies the time.
    QTest::newRow("start fallback") << QByteArray(R"("start_timestamp": 946684799, "start": "2023-11-14T22:13:20Z", "stop_timestamp": 1700003600)") << true;
    QTest::newRow("start missing") << QByteArray(R"("start_timestamp": 946684799, "stop_timestamp": 1700003600)") << false;
    QTest::newRow("end_timestamp") << QByteArray(R"("start_timestamp": 1700000000, "end_timestamp": "1700003600")") << true;
    QTest::newRow("end") << QByteArray(R"("start_timestamp": 1700000000, "stop_timestamp": "x", "end": "2023-11-14T23:13:20Z")") << true;
    QTest::newRow("no end") << QByteArray(R"("start_timestamp": 1700000000)") << false;
}

void TestEpg::timestampKeys()
{
    QFETCH(QByteArray, fields);
    QFETCH(bool, kept);
    const QJsonObject entry = jsonObject(R"({"title": "Haberler", )" + fields + '}');
    const QVariantList programmes = parsed({entry});
    QCOMPARE(programmes.size(), kept ? 1 : 0);
    if (kept) {
        QCOMPARE(programmes.first().toMap().value(QStringLiteral("startsAt")).toLongLong(), start);
        QCOMPARE(programmes.first().toMap().value(QStringLiteral("endsAt")).toLongLong(), start + hour);
    }
}

void TestEpg::keptDurations_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<bool>("kept");

    // A programme may last from 1 ms up to and including 24 hours.
    QTest::newRow("24 hours") << start << start + 24 * hour << true;
    QTest::newRow("24 hours and 1 ms") << start << start + 24 * hour + 1 << false;
    QTest::newRow("1 ms") << start << start + 1 << true;
    QTest::newRow("zero length") << start << start << false;
    QTest::newRow("backwards") << start << start - hour << false;
    QTest::newRow("first instant of 2000") << qint64(946684800000) << qint64(946684800000) + hour << true;
    QTest::newRow("ends at 2100") << qint64(4102444800000) - hour << qint64(4102444800000) << true;
}

void TestEpg::keptDurations()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(bool, kept);
    // Numbers in milliseconds keep the exact value, since a double holds integers of this size
    // without loss.
    const QJsonObject entry{{QStringLiteral("title"), QStringLiteral("Film")},
                            {QStringLiteral("start_timestamp"), double(from)},
                            {QStringLiteral("stop_timestamp"), double(to)}};
    const QVariantList programmes = parsed({entry});
    QCOMPARE(programmes.size(), kept ? 1 : 0);
    if (kept) {
        const Programme programme = programmes.first().toMap();
        // toLongLong would also convert from other types, so the stored type needs its own check.
        QCOMPARE(programme.value(QStringLiteral("startsAt")).typeId(), QMetaType::LongLong);
        QCOMPARE(programme.value(QStringLiteral("startsAt")).toLongLong(), from);
        QCOMPARE(programme.value(QStringLiteral("endsAt")).toLongLong(), to);
    }
}

void TestEpg::duplicates()
{
    // Title and start together make a duplicate. The second entry repeats both and goes, although
    // its end differs; the third has another title and the fourth another start, so both stay.
    const QVariantList programmes = parsed({
        listing(QStringLiteral("Haberler"), start, start + hour),
        listing(QStringLiteral("Haberler"), start, start + 2 * hour),
        listing(QStringLiteral("Spor"), start, start + hour),
        listing(QStringLiteral("Haberler"), start + hour, start + 2 * hour),
    });
    QCOMPARE(programmes.size(), 3);
    // The end of the first entry survives, not the later one.
    QCOMPARE(programmes.at(0).toMap().value(QStringLiteral("endsAt")).toLongLong(), start + hour);
    QCOMPARE(programmes.at(1).toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Spor"));
}

void TestEpg::sortedByStart()
{
    const QVariantList programmes = parsed({
        listing(QStringLiteral("C"), start + 2 * hour, start + 3 * hour),
        listing(QStringLiteral("A"), start, start + hour),
        listing(QStringLiteral("B2"), start + hour, start + 2 * hour),
        listing(QStringLiteral("B1"), start + hour, start + 2 * hour),
    });
    QStringList titles;
    for (const QVariant &programme : programmes)
        titles.append(programme.toMap().value(QStringLiteral("title")).toString());
    // Equal starts keep the order of the reply.
    QCOMPARE(titles, (QStringList{QStringLiteral("A"), QStringLiteral("B2"), QStringLiteral("B1"), QStringLiteral("C")}));
    // The order is strict: A starts before B2, but B2 and B1 start together, so neither is less
    // than the other.
    QVERIFY(programmeLess(programmes.at(0).toMap(), programmes.at(1).toMap()));
    QVERIFY(!programmeLess(programmes.at(1).toMap(), programmes.at(2).toMap()));
}

// Runs without a GUI application. The .moc include below is needed because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestEpg)
#include "tst_epg.moc"
