/*
 * Checks the helpers that keep small files in the data folder: atomic private writes, reads with a
 * size limit, a text check, a SHA-256 digest and the installation id. The tests work on real files
 * in a temporary folder and compare both the returned value and what is left on disk. Failed reads
 * and an id that cannot be stored come back empty, and a failed write returns false and leaves
 * what was there. The id tests tie the parts together: a usable stored id is returned as it
 * stands, anything else is replaced.
 */
#include "store/localfiles.h"
#include "support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUuid>

class TestLocalFiles : public QObject
{
    Q_OBJECT

private slots:
    void atomicWriteCreatesFoldersAndIsPrivate()
    {
        TempDataDir dir;
        const QString path = dir.filePath(QStringLiteral("a/b/file.json"));
        QVERIFY(writeFileAtomically(path, "{}"));
        QCOMPARE(dir.read(QStringLiteral("a/b/file.json")), QByteArray("{}"));
        // Qt reports the current user's rights next to the owner's, so the user bits are masked
        // out first. What remains must be exactly owner read and write, with nothing for group or
        // others.
        QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void atomicWriteReplacesAndTightensAnExistingFile()
    {
        TempDataDir dir;
        QVERIFY(dir.write(QStringLiteral("f"), "old"));
        // Starts from mode 0644, which the replacement must not take over from the old file.
        QFile::setPermissions(dir.filePath(QStringLiteral("f")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        QVERIFY(writeFileAtomically(dir.filePath(QStringLiteral("f")), "new"));
        QCOMPARE(dir.read(QStringLiteral("f")), QByteArray("new"));
        QVERIFY(!(QFileInfo(dir.filePath(QStringLiteral("f"))).permissions() & QFileDevice::ReadOther));
    }

    // Tests run as root, so a folder below a regular file stands in for a
    // folder that cannot be written.
    void atomicWriteFailsBelowARegularFile()
    {
        TempDataDir dir;
        QVERIFY(dir.write(QStringLiteral("blocker"), "x"));
        QVERIFY(!writeFileAtomically(dir.filePath(QStringLiteral("blocker/sub/file")), "bytes"));
        QCOMPARE(dir.read(QStringLiteral("blocker")), QByteArray("x"));
    }

    void atomicWriteOntoAFolderFailsAndKeepsIt()
    {
        TempDataDir dir;
        // The inner folder makes the target non-empty, and its survival shows that the failed
        // write did not clear the way by deleting anything.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder/inner"))));
        QVERIFY(!writeFileAtomically(dir.filePath(QStringLiteral("folder")), "bytes"));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder/inner"))).isDir());
    }

    // The maximum is inclusive: 11 bytes pass a limit of 11, while 12 bytes give nothing at all
    // and not the first 11. An empty file gives the same result as a refusal.
    void boundedRead_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("read");
        QTest::newRow("below") << 10 << 11 << true;
        QTest::newRow("exactly the maximum") << 11 << 11 << true;
        QTest::newRow("one byte over") << 12 << 11 << false;
        QTest::newRow("empty file") << 0 << 11 << false;
    }

    void boundedRead()
    {
        QFETCH(int, size);
        QFETCH(int, maximum);
        QFETCH(bool, read);
        TempDataDir dir;
        QVERIFY(dir.write(QStringLiteral("f"), QByteArray(size, 'x')));
        QCOMPARE(readBoundedFile(dir.filePath(QStringLiteral("f")), maximum), read ? QByteArray(size, 'x') : QByteArray());
    }

    void boundedReadRefusesWhatIsNotARegularFile()
    {
        TempDataDir dir;
        QVERIFY(dir.write(QStringLiteral("real"), "bytes"));
        // The target is a regular file within the limit, and it is read successfully at the end,
        // so the link itself is what gets refused.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("link"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder"))));
        QVERIFY(readBoundedFile(dir.filePath(QStringLiteral("link")), 100).isEmpty());
        QVERIFY(readBoundedFile(dir.filePath(QStringLiteral("folder")), 100).isEmpty());
        QVERIFY(readBoundedFile(dir.filePath(QStringLiteral("missing")), 100).isEmpty());
        QCOMPARE(readBoundedFile(dir.filePath(QStringLiteral("real")), 100), QByteArray("bytes"));
    }

    // The control character rows stay within the maximum of 3, so their length cannot be the
    // reason for the refusal.
    void cleanText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("clean");
        QTest::newRow("plain") << QStringLiteral("abc") << 3 << true;
        QTest::newRow("too long") << QStringLiteral("abcd") << 3 << false;
        QTest::newRow("empty") << QString() << 3 << false;
        QTest::newRow("DEL") << QStringLiteral("a\x7f") << 3 << false;
        QTest::newRow("NUL") << QString(QChar(0)) << 3 << false;
        QTest::newRow("unit separator") << QStringLiteral("a\x1f") << 3 << false;
        QTest::newRow("tab") << QStringLiteral("a\tb") << 3 << false;
        QTest::newRow("C1 is allowed") << QString(QChar(0x85)) << 3 << true;
        QTest::newRow("space") << QStringLiteral(" ") << 3 << true;
        // Two characters outside the basic plane take four UTF-16 units, which is over 3.
        QTest::newRow("counted in UTF-16 units") << QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80") << 3 << false;
        // Six units fit the limit of 6, although the text takes eight bytes in UTF-8. Counting
        // bytes would refuse it.
        QTest::newRow("turkish") << QString::fromUtf8("İçerik") << 6 << true;
    }

    void cleanText()
    {
        QFETCH(QString, text);
        QFETCH(int, maximum);
        QFETCH(bool, clean);
        QCOMPARE(isCleanText(text, maximum), clean);
    }

    void sha256OfUtf8()
    {
        QCOMPARE(sha256Hex(QStringLiteral("abc")),
            QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        QCOMPARE(sha256Hex(QString()),
            QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
        // "ş" is hashed as its two UTF-8 bytes.
        QCOMPARE(sha256Hex(QString::fromUtf8("\xC5\x9F")).size(), 64);
        // Read as Latin-1, the same two bytes become two characters, which UTF-8 encodes as the
        // four bytes C3 85 C2 9F. The digests must therefore differ.
        QVERIFY(sha256Hex(QString::fromUtf8("\xC5\x9F")) != sha256Hex(QString::fromLatin1("\xC5\x9F")));
    }

    void installationIdIsCreatedOnceWithoutBraces()
    {
        TempDataDir dir;
        const QString id = loadInstallationId(dir.path());
        // 32 hex digits and four hyphens make 36 characters; braces would make it 38.
        QCOMPARE(id.size(), 36);
        QVERIFY(!QUuid::fromString(id).isNull());
        QCOMPARE(dir.read(QStringLiteral("installation")), id.toLatin1());
        // The second call must return the stored id, not make another one.
        QCOMPARE(loadInstallationId(dir.path()), id);
    }

    void installationIdKeepsItsStoredForm()
    {
        TempDataDir dir;
        // Braces and mixed case are kept both in the result and on disk. Tidying the text would
        // give an existing installation a different id string.
        const QByteArray braced = "{6F1C2B8E-0c3a-4d5e-9f10-1a2b3c4d5e6f}";
        QVERIFY(dir.write(QStringLiteral("installation"), braced));
        QCOMPARE(loadInstallationId(dir.path()), QString::fromLatin1(braced));
        QCOMPARE(dir.read(QStringLiteral("installation")), braced);
        const QByteArray plain = "6f1c2b8e-0c3a-4d5e-9f10-1a2b3c4d5e6f";
        QVERIFY(dir.write(QStringLiteral("installation"), plain));
        QCOMPARE(loadInstallationId(dir.path()), QString::fromLatin1(plain));
    }

    void installationIdReplacesOtherText_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("text") << QByteArray("hello");
        // The stored text has to match as a whole. One newline after a valid id is enough to have
        // it replaced, so the file must be written without a line ending.
        QTest::newRow("trailing newline") << QByteArray("6f1c2b8e-0c3a-4d5e-9f10-1a2b3c4d5e6f\n");
        // With two extra characters this is 38 long, the same as an id in braces, so a check of
        // the length alone would let it through.
        QTest::newRow("junk after the id") << QByteArray("6f1c2b8e-0c3a-4d5e-9f10-1a2b3c4d5e6fXY");
        QTest::newRow("too long") << QByteArray(65, 'a');
        QTest::newRow("empty") << QByteArray();
    }

    void installationIdReplacesOtherText()
    {
        QFETCH(QByteArray, stored);
        TempDataDir dir;
        QVERIFY(dir.write(QStringLiteral("installation"), stored));
        const QString id = loadInstallationId(dir.path());
        QCOMPARE(id.size(), 36);
        // The new id must also reach the file, or the next call would find the unusable text again
        // and return yet another id.
        QCOMPARE(dir.read(QStringLiteral("installation")), id.toLatin1());
    }

    void installationIdIsEmptyWhenItCannotBeWritten()
    {
        TempDataDir dir;
        QVERIFY(dir.write(QStringLiteral("blocker"), "x"));
        // The data folder is a regular file here, so nothing can be stored below it. The result is
        // empty and not an unsaved id, which would change with every call.
        QVERIFY(loadInstallationId(dir.filePath(QStringLiteral("blocker"))).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLocalFiles)
#include "tst_localfiles.moc"
