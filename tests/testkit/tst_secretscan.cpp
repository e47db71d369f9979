/*
 * Checks the search for a secret's encoded forms in a byte string, and the private folders whose
 * files can be listed and searched with those forms. The encoding tests look for the forms in text
 * made by Qt's own encoders and add near misses, so that a match that is too loose fails as well.
 * The folder tests write real files and check what is reported about them.
 */
#include "support/secretscan.h"

#include <QFile>
#include <QTest>
#include <QUrlQuery>

// The secret forms are found wherever a client's encodings put the secret;
// private folders hold what a process writes below them.
class TestSecretScan : public QObject
{
    Q_OBJECT

private slots:
    void everyEncodingOfTheSecretIsFound_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Mixes a slash, a space, a two-byte letter and the characters & = + %, which the
        // encodings below write differently.
        const QString secret = QStringLiteral("Ab/ç d&e=f+%g");
        const QByteArray utf8 = secret.toUtf8();
        QTest::newRow("as typed") << ("note: " + utf8 + "\n");
        QTest::newRow("path segment") << ("/movie/u/" + QUrl::toPercentEncoding(secret) + "/1.mp4");
        // toLower() changes the whole text: %2F becomes %2f, and the leading A becomes a.
        QTest::newRow("lower-case escapes") << QUrl::toPercentEncoding(secret).toLower();
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("password"), QString::fromUtf8(QUrl::toPercentEncoding(secret)));
        QTest::newRow("provider query") << query.toString(QUrl::FullyEncoded).toUtf8();
        // Spaces are left unescaped and then become +. The secret's own + is %2B by then, so the
        // two stay apart.
        QByteArray form = QUrl::toPercentEncoding(secret, " ");
        form.replace(' ', '+');
        QTest::newRow("form value") << ("a=1&password=" + form);
        // Base64 turns three bytes into four characters, so the same bytes look different at
        // offsets 0, 1 and 2. A shift of 3 would repeat the first case.
        for (int shift = 0; shift < 3; ++shift) {
            const QByteArray around = QByteArray(shift, 'x') + utf8 + "tail";
            QTest::addRow("base64 after %d", shift) << around.toBase64();
            QTest::addRow("base64url after %d", shift) << around.toBase64(QByteArray::Base64UrlEncoding);
        }
    }

    void everyEncodingOfTheSecretIsFound()
    {
        QFETCH(QByteArray, text);
        const QList<QByteArray> forms = secretForms(QStringLiteral("Ab/ç d&e=f+%g"));
        QVERIFY2(!secretFormIn(text, forms).isEmpty(), text.constData());
        // The final g is missing, so this is only a prefix of the secret and must not count as
        // found, neither plain nor in base64.
        QCOMPARE(secretFormIn("Ab/ç d&e=f+%", forms), QString());
        QCOMPARE(secretFormIn(QByteArray("xAb/ç d&e=f+%").toBase64(), forms), QString());
    }

    void privateFoldersHoldWhatIsWrittenThere()
    {
        PrivateFolders folders;
        QVERIFY(folders.isValid());
        QProcessEnvironment environment;
        folders.applyTo(environment);
        for (const QString &variable : PrivateFolders::variables()) {
            QVERIFY(environment.value(variable).startsWith(folders.root()));
            // Only the owner may enter (XDG_RUNTIME_DIR must be so).
            QCOMPARE(QFile::permissions(folders.folder(variable)) & 0x0777,
                     QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        }
        QFile file(folders.folder(QStringLiteral("XDG_CACHE_HOME")) + QStringLiteral("/.hidden"));
        // The list must equal this one name, so files() has to include hidden files and nothing
        // else may lie in the folders.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(folders.files(), QStringList{file.fileName()});
    }

    void theFileHoldingASecretIsNamed()
    {
        PrivateFolders folders;
        QVERIFY(folders.isValid());
        // This secret ends in %, which is why the leaked line below ends in %25.
        const QList<QByteArray> forms = secretForms(QStringLiteral("Ab/ç d&e=f+%"));
        QFile clean(folders.folder(QStringLiteral("HOME")) + QStringLiteral("/clean.txt"));
        QVERIFY(clean.open(QIODevice::WriteOnly));
        clean.write("nothing to see");
        clean.close();
        QCOMPARE(folders.firstFileHolding(forms), QString());

        QFile leaking(folders.folder(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/leak.ini"));
        QVERIFY(leaking.open(QIODevice::WriteOnly));
        leaking.write("password=Ab%2F%C3%A7%20d%26e%3Df%2B%25\n");
        leaking.close();
        QVERIFY(folders.firstFileHolding(forms).startsWith(leaking.fileName() + QStringLiteral(" holds ")));
    }
};

QTEST_GUILESS_MAIN(TestSecretScan)
#include "tst_secretscan.moc"
