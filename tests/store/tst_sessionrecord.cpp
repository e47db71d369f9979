/*
 * Pins down which session records count as valid and what a JSON reply is parsed into. Both tests
 * are table-driven: Qt Test runs the _data slot first, then calls the slot of the same name once
 * per row. The parser table wraps a user object and token text into a reply, and marks a reply
 * that must be rejected by an empty expected account.
 */
#include "store/sessionrecord.h"

#include <QJsonDocument>
#include <QTest>

class TestSessionRecord : public QObject
{
    Q_OBJECT

private:
    // Both arguments are pasted into the JSON as raw text, so they must be well-formed fragments.
    // A slip would make fromJson return a null document and object() an empty object, and a row
    // that expects rejection would then pass for the wrong reason.
    static QJsonObject reply(const QByteArray &userJson, const QByteArray &tokens = R"("accessToken":"a","refreshToken":"r")")
    {
        return QJsonDocument::fromJson("{" + tokens + ",\"user\":" + userJson + "}").object();
    }

private slots:
    void validity_data()
    {
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("valid");
        const QString a = QStringLiteral("a");
        QTest::newRow("minimal") << a << a << a << QString() << true;
        // Together with the next row this fixes the limit: four characters pass, five make the
        // whole record invalid.
        QTest::newRow("suffix of four") << a << a << a << QStringLiteral("1234") << true;
        QTest::newRow("suffix of five") << a << a << a << QStringLiteral("12345") << false;
        QTest::newRow("no access token") << QString() << a << a << QString() << false;
        QTest::newRow("no refresh token") << a << QString() << a << QString() << false;
        QTest::newRow("no account") << a << a << QString() << QString() << false;
        // Token and account limits are tested from both sides: 16384 characters pass and 16385
        // fail, 256 pass and 257 fail.
        QTest::newRow("longest tokens") << QString(16384, QLatin1Char('t')) << QString(16384, QLatin1Char('t')) << a
                                        << QString() << true;
        QTest::newRow("access token too long") << QString(16385, QLatin1Char('t')) << a << a << QString() << false;
        QTest::newRow("refresh token too long") << a << QString(16385, QLatin1Char('t')) << a << QString() << false;
        QTest::newRow("longest account") << a << a << QString(256, QLatin1Char('x')) << QString() << true;
        QTest::newRow("account too long") << a << a << QString(257, QLatin1Char('x')) << QString() << false;
        QTest::newRow("colon in account") << a << a << QStringLiteral("a:b") << QString() << false;
        QTest::newRow("control in token") << QStringLiteral("a\nb") << a << a << QString() << false;
        QTest::newRow("DEL in account") << a << a << QStringLiteral("a\x7f") << QString() << false;
    }

    void validity()
    {
        QFETCH(QString, access);
        QFETCH(QString, refresh);
        QFETCH(QString, account);
        QFETCH(QString, suffix);
        QFETCH(bool, valid);
        // The braces fill the record by position, so they rely on the field order access token,
        // refresh token, account, suffix.
        QCOMPARE(isValidSession({access, refresh, account, suffix}), valid);
    }

    void parser_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("plain") << reply(R"({"id":"u1","codeSuffix":"9876"})") << QStringLiteral("u1")
                               << QStringLiteral("9876");
        QTest::newRow("eight characters keep the last four")
            << reply(R"({"id":"u1","codeSuffix":"ABCD1234"})") << QStringLiteral("u1") << QStringLiteral("1234");
        QTest::newRow("sixteen characters") << reply(R"({"id":"u1","codeSuffix":"ABCDEFGHIJKL5678"})")
                                            << QStringLiteral("u1") << QStringLiteral("5678");
        // An overlong suffix costs only the suffix: the account is still expected, so the record
        // itself survives.
        QTest::newRow("seventeen characters give none")
            << reply(R"({"id":"u1","codeSuffix":"ABCDEFGHIJKLM5678"})") << QStringLiteral("u1") << QString();
        // The cleaning has to come before the cut. The tab becomes a space and the ends are
        // trimmed, giving "12 34", whose last four characters are "2 34"; cutting first would keep
        // the tab and the trailing space.
        QTest::newRow("suffix cleaned first") << reply(R"({"id":"u1","codeSuffix":" 12\t34 "})")
                                              << QStringLiteral("u1") << QStringLiteral("2 34");
        QTest::newRow("numeric suffix ignored") << reply(R"({"id":"u1","codeSuffix":1234})") << QStringLiteral("u1")
                                                << QString();
        QTest::newRow("no suffix") << reply(R"({"id":"u1"})") << QStringLiteral("u1") << QString();
        QTest::newRow("colon in id is invalid") << reply(R"({"id":"u:1"})") << QString() << QString();
        QTest::newRow("numeric id is invalid") << reply(R"({"id":42})") << QString() << QString();
        QTest::newRow("no user") << QJsonDocument::fromJson(R"({"accessToken":"a","refreshToken":"r"})").object()
                                 << QString() << QString();
        // The second argument replaces both token fields, so the user is complete and only the
        // tokens are lacking.
        QTest::newRow("no tokens") << reply(R"({"id":"u1"})", R"("x":1)") << QString() << QString();
        QTest::newRow("numeric token") << reply(R"({"id":"u1"})", R"("accessToken":5,"refreshToken":"r")")
                                       << QString() << QString();
    }

    void parser()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QString, account);
        QFETCH(QString, suffix);
        const SessionRecord parsed = parseSessionRecord(json);
        QCOMPARE(parsed.accountID, account);
        QCOMPARE(parsed.codeSuffix, suffix);
        // A rejected reply must give a fully default record. Comparing the whole record catches a
        // parser that drops the account but leaves tokens behind.
        if (account.isEmpty()) {
            QCOMPARE(parsed, SessionRecord());
        } else {
            QCOMPARE(parsed.accessToken, QStringLiteral("a"));
            QCOMPARE(parsed.refreshToken, QStringLiteral("r"));
        }
    }
};

QTEST_GUILESS_MAIN(TestSessionRecord)
#include "tst_sessionrecord.moc"
