/*
 * Exercises the session store against real files in a temporary folder, in both its memory-only
 * and its file-backed mode. Each test builds its own folder with separate places for data and
 * keys, saves a known record, then checks what load returns and what is left on disk. Several
 * tests open a second store on the same folders to tell what lives in one object from what lives
 * in the file. The last test leaves the store aside and checks the plaintext reader, including
 * that it wipes its input.
 */
#include "store/dataprotection.h"
#include "store/sessionstore.h"
#include "support/tempdatadir.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

class TestSessionStore : public QObject
{
    Q_OBJECT

private:
    // The token texts are searched for in the file's bytes by the round-trip test, so a change
    // here must be made there too.
    static SessionRecord record(const QString &suffix = QStringLiteral("1234"))
    {
        return {QStringLiteral("access-1"), QStringLiteral("refresh-1"), QStringLiteral("account-7"), suffix};
    }

    // Keys and data get sibling folders, so a test can check that one was not created, or swap the
    // key folder while the data stays comparable.
    QString keyFolder(const TempDataDir &dir) const { return dir.filePath(QStringLiteral("keys")); }
    QString dataFolder(const TempDataDir &dir) const { return dir.filePath(QStringLiteral("data")); }

private slots:
    void memoryOnlyKeepsTheSessionOutOfFiles()
    {
        TempDataDir dir;
        SessionStore store(dataFolder(dir), true, keyFolder(dir));
        QVERIFY(store.save(record()));
        QCOMPARE(store.load(), record());
        QVERIFY(!QFileInfo::exists(store.filePath()));
        // Keeping the session in memory must not create key material either, so the key folder is
        // expected to be absent as well.
        QVERIFY(!QFileInfo::exists(keyFolder(dir)));
    }

    void memoryOnlyClearStillRemovesAnOldFile()
    {
        TempDataDir dir;
        SessionStore fileStore(dataFolder(dir), false, keyFolder(dir));
        QVERIFY(fileStore.save(record()));
        QVERIFY(QFileInfo::exists(fileStore.filePath()));

        SessionStore memory(dataFolder(dir), true, keyFolder(dir));
        // The file written above is still there, yet a memory-only store must not read it.
        QCOMPARE(memory.load(), SessionRecord());
        QVERIFY(memory.save(record()));
        memory.clear();
        QCOMPARE(memory.load(), SessionRecord());
        // clear() has to remove the file even though this store never wrote it; otherwise a
        // session saved earlier in file mode would outlive the clearing.
        QVERIFY(!QFileInfo::exists(fileStore.filePath()));
    }

    void fileRoundTripsProtected()
    {
        TempDataDir dir;
        SessionStore store(dataFolder(dir), false, keyFolder(dir));
        QVERIFY(store.save(record(QString())));
        const QByteArray onDisk = dir.read(QStringLiteral("data/session.bin"));
        QVERIFY(!onDisk.isEmpty());
        QVERIFY(!onDisk.contains("access-1"));
        QVERIFY(!onDisk.contains("refresh-1"));
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(store.filePath()).constData(), &info), 0);
        // The mask drops the file type bits that st_mode also carries, leaving the permissions:
        // 0600 is read and write for the owner and nothing for group or others.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));

        // A fresh object holds nothing in memory, so an equal record here proves that it was read
        // back from the file with the key kept in the key folder.
        SessionStore again(dataFolder(dir), false, keyFolder(dir));
        QCOMPARE(again.load(), record(QString()));
        again.clear();
        QVERIFY(!QFileInfo::exists(store.filePath()));
        QCOMPARE(again.load(), SessionRecord());
    }

    void invalidRecordIsRefused()
    {
        TempDataDir dir;
        SessionStore store(dataFolder(dir), false, keyFolder(dir));
        QVERIFY(store.save(record()));
        const QByteArray before = dir.read(QStringLiteral("data/session.bin"));
        SessionRecord bad = record();
        bad.accountID = QStringLiteral("a:b");
        QVERIFY(!store.save(bad));
        // The same record must be refused in memory mode too, so that validity does not depend on
        // where the session is kept.
        SessionStore memory(dataFolder(dir), true, keyFolder(dir));
        QVERIFY(!memory.save(bad));
        QCOMPARE(memory.load(), SessionRecord());
        // Both stores share the data folder, so this shows that neither refusal touched the
        // earlier file.
        QCOMPARE(dir.read(QStringLiteral("data/session.bin")), before);
    }

    void damagedFileReadsAsNoSessionAndStays_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("flipped byte") << QStringLiteral("flip");
        QTest::newRow("truncated") << QStringLiteral("truncate");
        QTest::newRow("another user's key") << QStringLiteral("foreign");
        QTest::newRow("over the size limit") << QStringLiteral("oversize");
        QTest::newRow("plain JSON") << QStringLiteral("plain");
        QTest::newRow("empty") << QStringLiteral("empty");
    }

    void damagedFileReadsAsNoSessionAndStays()
    {
        QFETCH(QString, damage);
        TempDataDir dir;
        SessionStore store(dataFolder(dir), false, keyFolder(dir));
        QVERIFY(store.save(record()));
        QByteArray bytes = dir.read(QStringLiteral("data/session.bin"));
        if (damage == QLatin1String("flip")) {
            // Flips a single bit in the middle of the file; in a file of 100 bytes that would be
            // byte 50. The length stays the same, so only a check of the content can notice it.
            bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x20);
        } else if (damage == QLatin1String("truncate")) {
            bytes.chop(1);
        } else if (damage == QLatin1String("foreign")) {
            // Makes a well-formed file under a different key. The suffix on the folder name gives
            // "data-other" next to "data", which is the path read back below.
            SessionStore other(dataFolder(dir) + QStringLiteral("-other"), false,
                dir.filePath(QStringLiteral("other-user-keys")));
            QVERIFY(other.save(record()));
            bytes = dir.read(QStringLiteral("data-other/session.bin"));
        } else if (damage == QLatin1String("oversize")) {
            // 65537 is 64 KiB plus one byte. The padding keeps the start of the file intact.
            bytes = bytes.leftJustified(65537, 'x');
        } else if (damage == QLatin1String("plain")) {
            // The content would be a valid session if it were taken as plaintext, so the empty
            // result shows that unprotected data is not accepted as a fallback.
            bytes = R"({"accessToken":"a","refreshToken":"r","accountID":"x","codeSuffix":""})";
        } else {
            bytes.clear();
        }
        QVERIFY(dir.write(QStringLiteral("data/session.bin"), bytes));

        QCOMPARE(store.load(), SessionRecord());
        // Reading must leave a damaged file as it is, neither deleting nor rewriting it.
        QCOMPARE(dir.read(QStringLiteral("data/session.bin")), bytes);
    }

    void fileOfExactlyTheLimitIsStillRead()
    {
        TempDataDir dir;
        SessionStore store(dataFolder(dir), false, keyFolder(dir));
        // A long valid token brings the protected file close to 64 KiB.
        SessionRecord big = record();
        // Both tokens have the greatest length that still counts as valid. If the protected form
        // outgrew the reader's limit, save would succeed and the next load would return no
        // session.
        big.accessToken = QString(16384, QLatin1Char('a'));
        big.refreshToken = QString(16384, QLatin1Char('r'));
        QVERIFY(store.save(big));
        QCOMPARE(store.load(), big);
    }

    void failedSaveKeepsThePreviousFile()
    {
        TempDataDir dir;
        SessionStore store(dataFolder(dir), false, keyFolder(dir));
        QVERIFY(store.save(record()));
        const QByteArray before = dir.read(QStringLiteral("data/session.bin"));
        // A key that group members could read makes protection refuse.
        DataProtector protector(keyFolder(dir));
        // setPermissions returns false if there is no key file, so the check also guards the
        // setup: without it the refusal below could have another cause.
        QVERIFY(QFile::setPermissions(protector.keyFilePath(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        SessionRecord next = record();
        next.accessToken = QStringLiteral("access-2");
        QVERIFY(!store.save(next));
        // The refusal must come before the old file is replaced, so the session saved first is
        // still intact byte for byte.
        QCOMPARE(dir.read(QStringLiteral("data/session.bin")), before);
    }

    // The data folder's path is taken by a regular file, so no session file can be created below
    // it. Save has to report that, load has to give an empty record, and clear must not remove the
    // file in the way.
    void saveFailsBelowARegularFile()
    {
        TempDataDir dir;
        QVERIFY(dir.write(QStringLiteral("blocker"), "x"));
        SessionStore store(dir.filePath(QStringLiteral("blocker")), false, keyFolder(dir));
        QVERIFY(!store.save(record()));
        QCOMPARE(store.load(), SessionRecord());
        store.clear();
        QCOMPARE(dir.read(QStringLiteral("blocker")), QByteArray("x"));
    }

    void plaintextReader_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::newRow("complete")
            << QByteArray(R"({"accessToken":"a","refreshToken":"r","accountID":"x","codeSuffix":"12"})") << true;
        QTest::newRow("suffix missing") << QByteArray(R"({"accessToken":"a","refreshToken":"r","accountID":"x"})")
                                        << true;
        // A number is not converted to the text "7"; the wrong type makes the record invalid.
        QTest::newRow("number account") << QByteArray(R"({"accessToken":"a","refreshToken":"r","accountID":7})")
                                        << false;
        QTest::newRow("suffix too long")
            << QByteArray(R"({"accessToken":"a","refreshToken":"r","accountID":"x","codeSuffix":"12345"})") << false;
        QTest::newRow("not JSON") << QByteArray("{\"accessToken\":") << false;
        QTest::newRow("array") << QByteArray("[1]") << false;
    }

    void plaintextReader()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        QByteArray plaintext = json;
        // The copy shares its buffer with the fetched value until it is detached. Detaching before
        // the address is taken matters: a later write would otherwise move the data and the
        // address check below would fail.
        plaintext.detach();
        const char *buffer = plaintext.constData();
        const SessionRecord read = readSessionPlaintext(plaintext);
        QCOMPARE(isValidSession(read), valid);
        // An invalid record must come back entirely empty, not with the fields that happened to be
        // readable.
        QCOMPARE(read == SessionRecord(), !valid);
        // The plaintext is wiped where it lay, not in a detached copy.
        QCOMPARE(plaintext.constData(), buffer);
        // The length must stay and each byte be zero. This runs for the rejected rows too, so the
        // reader has to wipe on its failure paths as well.
        QCOMPARE(plaintext, QByteArray(json.size(), '\0'));
    }
};

QTEST_GUILESS_MAIN(TestSessionStore)
#include "tst_sessionstore.moc"
