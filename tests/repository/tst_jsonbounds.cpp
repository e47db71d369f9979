/*
 * Checks the bounded JSON parse, its scanner, the check of finished documents and two small
 * parsers of URLs and timestamps, mostly right at the edge of a limit. The builders make bodies of
 * a chosen depth or size, and parse hands a private copy of them to the bounded parse, which
 * overwrites its input. A slot ending in _data fills the rows that the slot of the same name then
 * runs through one by one. Limits are checked on raw bytes and again on documents built in memory,
 * so both checks must stop at the same point.
 */
#include "repository/jsonbounds.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

// The builders stay out of the slots section because Qt Test runs the private slots as tests.
class TestJsonBounds : public QObject
{
    Q_OBJECT

private:
    // With no inner value the innermost array is empty: nested(2) is [[]], and nested(2, "1") is
    // [[1]].
    static QByteArray nested(int depth, const QByteArray &inner = QByteArray())
    {
        return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
    }

    // numbers(3) is [1,1,1]. The array counts as a value too, so a body from numbers(n) holds n +
    // 1 values.
    static QByteArray numbers(int count)
    {
        QByteArray out = "[";
        for (int i = 0; i < count; ++i)
            out += i ? ",1" : "1";
        return out + "]";
    }

    // members(2) is {"k0":1,"k1":1}. The keys are distinct and the last is k(count - 1), which the
    // duplicate rows rename to get exactly one clash.
    static QByteArray members(int count)
    {
        QByteArray out = "{";
        for (int i = 0; i < count; ++i)
            out += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":1";
        return out + "}";
    }

    static QJsonDocument parse(const QByteArray &bytes)
    {
        QByteArray copy = bytes;
        // Until this call the copy shares its buffer with the caller's array. The parse wipes what
        // it reads, so it needs a buffer of its own.
        copy.detach();
        return parseBoundedJson(copy);
    }

private slots:
    void scanAndParse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty object") << QByteArray("{}") << true;
        QTest::newRow("empty array") << QByteArray("[]") << true;
        QTest::newRow("spaces inside") << QByteArray(" { \"a\" : [ 1 , 2 ] } ") << true;
        QTest::newRow("lone brace") << QByteArray("{") << false;
        QTest::newRow("nothing") << QByteArray() << false;
        QTest::newRow("only spaces") << QByteArray("  \n") << false;
        QTest::newRow("trailing comma") << QByteArray("[1,2,]") << false;
        QTest::newRow("trailing comma in object") << QByteArray("{\"a\":1,}") << false;
        QTest::newRow("duplicate key") << QByteArray("{\"a\":1,\"a\":2}") << false;
        QTest::newRow("duplicate after unescaping") << QByteArray("{\"a\":1,\"\\u0061\":2}") << false;
        QTest::newRow("duplicate escaped both") << QByteArray("{\"\\u00e9\":1,\"\\u00E9\":2}") << false;
        // The bytes C3 A9 are the UTF-8 form of U+00E9, so both spellings name one key.
        QTest::newRow("duplicate escaped and raw UTF-8") << QByteArray("{\"\\u00e9\":1,\"\xc3\xa9\":2}") << false;
        // Only exact matches clash; case, a trailing space and an accent each make another key.
        QTest::newRow("similar keys") << QByteArray("{\"a\":1,\"A\":2,\"a \":3,\"\\u00e9\":4,\"e\":5}") << true;
        // Keys must be unique within one object, not across the document.
        QTest::newRow("same key in two objects") << QByteArray("[{\"a\":1},{\"a\":2,\"b\":{\"a\":3}}]") << true;
        QTest::newRow("duplicate among a few keys") << members(20).replace("\"k19\"", "\"k3\"") << false;
        QTest::newRow("many distinct keys") << members(100) << true;
        QTest::newRow("duplicate among many keys")
            << members(100).replace("\"k99\"", "\"k3\"") << false;
        QTest::newRow("escaped duplicate among many keys")
            << members(100).replace("\"k99\"", "\"k\\u0033\"") << false;
        QTest::newRow("trailing token") << QByteArray("[1] 2") << false;
        QTest::newRow("trailing whitespace") << QByteArray("[1] \n") << true;
        QTest::newRow("raw tab in string") << QByteArray("[\"a\tb\"]") << false;
        QTest::newRow("escaped tab in string") << QByteArray("[\"a\\tb\"]") << true;
        QTest::newRow("raw newline in key") << QByteArray("{\"a\nb\":1}") << false;
        QTest::newRow("escaped quote") << QByteArray("[\"a\\\"b\"]") << true;
        QTest::newRow("unterminated string") << QByteArray("[\"ab]") << false;
        // The body ends right after the backslash, so the scan must refuse it without looking for
        // the escaped character.
        QTest::newRow("backslash at the end") << QByteArray("[\"ab\\") << false;
        QTest::newRow("missing colon") << QByteArray("{\"a\" 1}") << false;
        QTest::newRow("key not a string") << QByteArray("{a:1}") << false;
        QTest::newRow("bad literal") << QByteArray("[tru]") << false;
        QTest::newRow("literals") << QByteArray("[true,false,null,-1.5e3]") << true;
        QTest::newRow("33 nested arrays") << nested(33) << true;
        QTest::newRow("34 nested arrays") << nested(34) << false;
        // A value takes a level of its own: 32 arrays and the number make 33 levels, as deep as 33
        // arrays with nothing inside.
        QTest::newRow("value inside 32 arrays") << nested(32, "1") << true;
        QTest::newRow("value inside 33 arrays") << nested(33, "1") << false;
        QTest::newRow("50000 elements") << numbers(50000) << true;
        QTest::newRow("50001 elements") << numbers(50001) << false;
        QTest::newRow("50000 members") << members(50000) << true;
        QTest::newRow("50001 members") << members(50001) << false;
        QTest::newRow("key of 1024") << "{\"" + QByteArray(1024, 'k') + "\":1}" << true;
        QTest::newRow("key of 1025") << "{\"" + QByteArray(1025, 'k') + "\":1}" << false;
        // The limit is on the decoded length: 1023 letters and one escape make 1024 characters,
        // although the key is written with 1029 bytes.
        QTest::newRow("escaped key decoding to 1024")
            << "{\"" + QByteArray(1023, 'k') + "\\u0041\":1}" << true;
        QTest::newRow("escaped key decoding to 1025")
            << "{\"" + QByteArray(1024, 'k') + "\\u0041\":1}" << false;
        QTest::newRow("string of 1048576") << "[\"" + QByteArray(1048576, 's') + "\"]" << true;
        QTest::newRow("string of 1048577") << "[\"" + QByteArray(1048577, 's') + "\"]" << false;
        QTest::newRow("escaped string within the limit")
            << "[\"" + QByteArray(1048575, 's') + "\\u0041\"]" << true;
        QTest::newRow("top-level scalar") << QByteArray("5") << false;
        QTest::newRow("invalid UTF-8 key") << QByteArray("{\"\xff\":1}") << false;
    }

    void scanAndParse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        const QJsonDocument document = parse(bytes);
        // A refused body comes back as a null document. An empty object or array is not null, so
        // {} still counts as accepted.
        QCOMPARE(!document.isNull(), accepted);
        // What the byte scan lets through must also pass the check of the finished document.
        if (accepted)
            QVERIFY(jsonBounded(document));
    }

    void oneMillionValues()
    {
        // The top array, 20 inner arrays and 999 979 numbers: 1 000 000 values.
        QByteArray bytes = "[";
        for (int i = 0; i < 19; ++i)
            bytes += numbers(49999) + ",";
        // No array here passes 50 000 elements, so only the total can refuse a body. The next line
        // adds one number, which makes 1 000 001 values.
        QVERIFY(!parse(bytes + numbers(49998) + "]").isNull());
        QVERIFY(parse(bytes + numbers(49999) + "]").isNull());
    }

    void scannerReportsWhereItStopped()
    {
        const QByteArray bytes = "{\"a\":[1,2,{\"b\":\"x\"}]}  ";
        JsonScanner scanner(bytes);
        QVERIFY(scanner.scanDocument());
        QCOMPARE(scanner.position(), bytes.size());
        // The outer object, the array, 1, 2, the inner object and "x" make six; keys are not
        // counted as values.
        QCOMPARE(scanner.valueCount(), 6);
        QCOMPARE(scanner.longestString(), 1);

        const QByteArray trailing = "[1]x";
        JsonScanner second(trailing);
        QVERIFY(!second.scanDocument());
        // [1] fills offsets 0 to 2, so the scanner stops at the x, at offset 3.
        QCOMPARE(second.position(), 3);
    }

    void boundsOfParsedDocuments()
    {
        QVERIFY(!jsonBounded(QJsonDocument()));
        QVERIFY(jsonBounded(QJsonDocument(QJsonObject())));
        QVERIFY(jsonBounded(QJsonDocument(QJsonArray())));

        // Built with append: brace-initialising a QJsonArray from one array
        // copies it with some compilers instead of nesting it.
        const auto wrap = [](const QJsonArray &inner) {
            QJsonArray outer;
            outer.append(inner);
            return outer;
        };
        // Starts as one empty array, so 32 wraps give 33 levels, the same edge as in the byte
        // rows.
        QJsonArray deep;
        for (int i = 0; i < 32; ++i)
            deep = wrap(deep);
        QVERIFY(jsonBounded(QJsonDocument(deep)));        // 33 arrays
        QVERIFY(!jsonBounded(QJsonDocument(wrap(deep)))); // 34

        QJsonArray wide;
        for (int i = 0; i < 50000; ++i)
            wide.append(i);
        QVERIFY(jsonBounded(QJsonDocument(wide)));
        wide.append(1);
        QVERIFY(!jsonBounded(QJsonDocument(wide)));

        QVERIFY(jsonBounded(QJsonDocument(QJsonObject{{QString(1024, QLatin1Char('k')), 1}})));
        QVERIFY(!jsonBounded(QJsonDocument(QJsonObject{{QString(1025, QLatin1Char('k')), 1}})));
        QVERIFY(jsonBounded(QJsonDocument(QJsonArray{QString(1048576, QLatin1Char('s'))})));
        QVERIFY(!jsonBounded(QJsonDocument(QJsonArray{QString(1048577, QLatin1Char('s'))})));
    }

    // The parse runs on the caller's only copy of the body and wipes it where
    // it lies, whether the body was accepted or not.
    void bodyIsWipedInPlace_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("accepted") << QByteArray("{\"token\":\"secret\"}");
        QTest::newRow("refused by the scan") << QByteArray("{\"token\":\"secret\"");
        QTest::newRow("refused by the library") << QByteArray("{\"token\":secret}");
    }

    void bodyIsWipedInPlace()
    {
        QFETCH(QByteArray, bytes);
        QByteArray body = bytes;
        // Without a buffer of its own, body would share one with bytes, and a write could move it
        // elsewhere and break the pointer comparison below.
        body.detach();
        const char *buffer = body.constData();
        const QJsonDocument document = parseBoundedJson(body);
        // An unchanged pointer shows that the zeros were written over the original bytes, not into
        // a new buffer. The size stays the same as well.
        QCOMPARE(body.constData(), buffer);
        QCOMPARE(body, QByteArray(bytes.size(), '\0'));
        // The value is read after the wipe, so the document must not refer back to the body's
        // bytes.
        if (QByteArray(QTest::currentDataTag()) == "accepted")
            QCOMPARE(document.object().value(QStringLiteral("token")).toString(), QStringLiteral("secret"));
    }

    void loopbackOrigins_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loopback");
        QTest::newRow("ipv4 with port") << QStringLiteral("http://127.0.0.1:8080") << true;
        QTest::newRow("ipv6") << QStringLiteral("https://[::1]/api") << true;
        QTest::newRow("localhost") << QStringLiteral("http://localhost/x?y=1") << true;
        QTest::newRow("localhost upper case") << QStringLiteral("http://LOCALHOST:1") << true;
        QTest::newRow("other loopback address") << QStringLiteral("http://127.0.0.2") << false;
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1") << false;
        QTest::newRow("ws") << QStringLiteral("ws://localhost") << false;
        QTest::newRow("look-alike host") << QStringLiteral("http://localhost.example") << false;
        // What stands before the @ is user info; the host is the part after it.
        QTest::newRow("user info before a host") << QStringLiteral("http://127.0.0.1@evil.example") << false;
        QTest::newRow("no host") << QStringLiteral("http:///path") << false;
        QTest::newRow("api host") << QStringLiteral("https://api.zenvaro.example") << false;
    }

    void loopbackOrigins()
    {
        QFETCH(QString, url);
        QFETCH(bool, loopback);
        QCOMPARE(isLoopbackOrigin(QUrl(url)), loopback);
    }

    // Whatever cannot be read as a timestamp gives 0 instead of an error.
    void timestamps_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("with milliseconds") << QJsonValue(QStringLiteral("2024-03-01T12:00:00.250Z")) << qint64(1709294400250);
        QTest::newRow("without milliseconds") << QJsonValue(QStringLiteral("2024-03-01T12:00:00Z")) << qint64(1709294400000);
        // 15:00 at three hours ahead of UTC is 12:00 UTC, the same moment as the row above.
        QTest::newRow("with offset") << QJsonValue(QStringLiteral("2024-03-01T15:00:00+03:00")) << qint64(1709294400000);
        // The number is the right moment in milliseconds, yet only text is read as a timestamp.
        QTest::newRow("number") << QJsonValue(1709294400000.0) << qint64(0);
        QTest::newRow("null") << QJsonValue() << qint64(0);
        QTest::newRow("not a date") << QJsonValue(QStringLiteral("yesterday")) << qint64(0);
        // 24 characters of a valid timestamp and 41 spaces make 65.
        QTest::newRow("too long")
            << QJsonValue(QStringLiteral("2024-03-01T12:00:00.250Z") + QString(41, QLatin1Char(' '))) << qint64(0);
    }

    void timestamps()
    {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, ms);
        QCOMPARE(parseJsonTimestamp(value), ms);
    }
};

QTEST_GUILESS_MAIN(TestJsonBounds)
#include "tst_jsonbounds.moc"
