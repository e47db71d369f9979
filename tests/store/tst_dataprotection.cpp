/*
 * Checks that a DataProtector turns plaintext into an encrypted blob and back with a key kept in a
 * private file, and that it fails closed. protect() creates the folder and key when they are
 * missing, while unprotect() works only with a key that already exists. Both report failure as an
 * empty byte array. The tests change the blob, the key file or the folder between the two calls
 * and expect that empty result. The last group covers wiping, which works in place and so depends
 * on the caller being the sole owner of the buffer.
 */
#include "store/dataprotection.h"
#include "support/tempdatadir.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestDataProtection : public QObject
{
    Q_OBJECT

private:
    // Uses lstat, so a symbolic link is described itself and not its target. The mask drops the
    // file type and keeps the permission bits. A path that cannot be read gives 0, which matches
    // neither 0700 nor 0600 and so fails the comparison.
    static mode_t modeOf(const QString &path)
    {
        struct stat info;
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    // The copy first shares its buffer with the argument. Detaching gives protect() a buffer with
    // one owner, which it can wipe without touching the caller's text.
    QByteArray protectText(const DataProtector &protector, const QByteArray &text)
    {
        QByteArray plaintext = text;
        plaintext.detach();
        return protector.protect(plaintext, QStringLiteral("Zenvaro session"));
    }

private slots:
    void roundTripKeepsBytesAndDescription()
    {
        TempDataDir keys;
        DataProtector protector(keys.filePath(QStringLiteral("keys")));
        const QByteArray blob = protectText(protector, "{\"accessToken\":\"a\"}");
        QVERIFY(!blob.isEmpty());
        QVERIFY(!blob.contains("accessToken"));

        QString description;
        QCOMPARE(protector.unprotect(blob, &description), QByteArray("{\"accessToken\":\"a\"}"));
        QCOMPARE(description, QStringLiteral("Zenvaro session"));
    }

    void emptyPlaintextRoundTrips()
    {
        TempDataDir keys;
        DataProtector protector(keys.filePath(QStringLiteral("keys")));
        QByteArray empty;
        const QByteArray blob = protector.protect(empty, QStringLiteral("d"));
        // The blob is not empty even without plaintext, since it still carries a header, a nonce
        // and a tag. The opened result is empty, which is also what a failure returns, so the
        // bytes alone do not tell the two apart.
        QVERIFY(!blob.isEmpty());
        QVERIFY(protector.unprotect(blob).isEmpty());
    }

    void keyFileIsPrivate()
    {
        TempDataDir keys;
        const QString folder = keys.filePath(QStringLiteral("config/keys"));
        DataProtector protector(folder);
        QVERIFY(!protectText(protector, "x").isEmpty());
        QCOMPARE(modeOf(folder), mode_t(0700));
        QCOMPARE(modeOf(protector.keyFilePath()), mode_t(0600));
        QCOMPARE(QFileInfo(protector.keyFilePath()).size(), 32);
        // Only the key itself is left behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void keyIsReusedAcrossProtectors()
    {
        TempDataDir keys;
        const QString folder = keys.filePath(QStringLiteral("keys"));
        // The temporary protector is gone after this statement, so the next one can only open the
        // blob with the key read from the file.
        const QByteArray blob = protectText(DataProtector(folder), "secret");
        QCOMPARE(DataProtector(folder).unprotect(blob), QByteArray("secret"));
    }

    void looseFolderIsTightened()
    {
        TempDataDir keys;
        const QString folder = keys.filePath(QStringLiteral("keys"));
        // An existing folder with loose permissions is repaired, unlike a loose key file, which
        // refusedKeyFile() expects to be refused. The explicit chmod makes the starting mode
        // independent of the umask.
        QVERIFY(QDir().mkpath(folder));
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        QVERIFY(!protectText(DataProtector(folder), "x").isEmpty());
        QCOMPARE(modeOf(folder), mode_t(0700));
    }

    // The offsets follow the blob's layout: a 7-byte header, the 15-byte description given by
    // protectText(), a 24-byte nonce, the ciphertext and the tag. The nonce row hits byte 25 and
    // the ciphertext row byte 47. A description of another length would shift both, so the 15 must
    // change with it.
    void alteredBlobFails_data()
    {
        QTest::addColumn<int>("offset");
        QTest::newRow("magic") << 0;
        QTest::newRow("version") << 4;
        QTest::newRow("description") << 8;
        QTest::newRow("nonce") << 7 + 15 + 3;
        QTest::newRow("ciphertext") << 7 + 15 + 24 + 1;
        QTest::newRow("tag") << -1;
    }

    void alteredBlobFails()
    {
        QFETCH(int, offset);
        TempDataDir keys;
        DataProtector protector(keys.filePath(QStringLiteral("keys")));
        QByteArray blob = protectText(protector, "secret bytes");
        // Proves that the blob opens before the change, so the later failure comes from the
        // flipped bit alone.
        QVERIFY(!protector.unprotect(blob).isEmpty());
        const int at = offset < 0 ? blob.size() - 1 : offset;
        blob[at] = char(blob.at(at) ^ 0x01);
        // Filled beforehand to show that a failure clears the description and does not hand out
        // text that was not verified.
        QString description = QStringLiteral("unchanged");
        QVERIFY(protector.unprotect(blob, &description).isEmpty());
        QVERIFY(description.isEmpty());
    }

    void cutBlobFails_data()
    {
        QTest::addColumn<int>("keep");
        QTest::newRow("nothing") << 0;
        QTest::newRow("header only") << 7;
        QTest::newRow("without last byte") << -1;
        QTest::newRow("without tag") << -16;
    }

    void cutBlobFails()
    {
        QFETCH(int, keep);
        TempDataDir keys;
        DataProtector protector(keys.filePath(QStringLiteral("keys")));
        const QByteArray blob = protectText(protector, "secret bytes");
        // A negative value counts the bytes cut from the end: -16 drops the whole tag, while 7
        // keeps just the first seven bytes.
        QVERIFY(protector.unprotect(keep >= 0 ? blob.left(keep) : blob.chopped(-keep)).isEmpty());
        // One byte too many must fail as well as one too few.
        QVERIFY(protector.unprotect(blob + "x").isEmpty());
    }

    void anotherKeyFails()
    {
        TempDataDir keys;
        const QByteArray blob = protectText(DataProtector(keys.filePath(QStringLiteral("mine"))), "secret");
        DataProtector other(keys.filePath(QStringLiteral("theirs")));
        // Makes the second protector create its own key. Without this call unprotect() would fail
        // for want of a key, and the wrong-key case would go untested.
        QVERIFY(!protectText(other, "theirs").isEmpty());
        QVERIFY(other.unprotect(blob).isEmpty());
    }

    void unprotectNeverCreatesAKey()
    {
        TempDataDir keys;
        const QString folder = keys.filePath(QStringLiteral("mine"));
        const QByteArray blob = protectText(DataProtector(folder), "secret");
        DataProtector fresh(keys.filePath(QStringLiteral("fresh")));
        // A key made at this point could never open an existing blob, so a failed read must leave
        // the key path empty.
        QVERIFY(fresh.unprotect(blob).isEmpty());
        QVERIFY(!QFileInfo::exists(fresh.keyFilePath()));
    }

    void refusedKeyFile_data()
    {
        QTest::addColumn<QString>("change");
        // Each mode adds a single bit to 0600: 040, 004 and 020. One such bit is enough for a
        // refusal.
        QTest::newRow("group readable") << QStringLiteral("mode:0640");
        QTest::newRow("others readable") << QStringLiteral("mode:0604");
        QTest::newRow("group writable") << QStringLiteral("mode:0620");
        QTest::newRow("another owner") << QStringLiteral("owner");
        QTest::newRow("short") << QStringLiteral("short");
        QTest::newRow("symbolic link") << QStringLiteral("link");
    }

    // A key file that another user could have made or read is never used, and
    // never silently replaced by a new key either.
    void refusedKeyFile()
    {
        QFETCH(QString, change);
        TempDataDir keys;
        const QString folder = keys.filePath(QStringLiteral("keys"));
        DataProtector protector(folder);
        const QByteArray blob = protectText(protector, "secret");
        const QByteArray keyPath = QFile::encodeName(protector.keyFilePath());
        QFile key(protector.keyFilePath());
        QVERIFY(key.open(QIODevice::ReadOnly));
        const QByteArray keyBytes = key.readAll();
        key.close();

        if (change.startsWith(QLatin1String("mode:"))) {
            // Skips the five characters of "mode:" and reads the rest as octal, so "mode:0640"
            // becomes 0640.
            QCOMPARE(::chmod(keyPath.constData(), mode_t(change.mid(5).toInt(nullptr, 8))), 0);
        } else if (change == QLatin1String("owner")) {
            // Giving a file to another user needs root, so this row fails at the chown for an
            // ordinary user.
            QCOMPARE(::chown(keyPath.constData(), ::geteuid() + 4242, ::getegid()), 0);
        } else if (change == QLatin1String("short")) {
            QCOMPARE(::truncate(keyPath.constData(), 31), 0);
        } else {
            // The key keeps its bytes, owner and mode under the new name, so the link is the only
            // reason left to refuse it.
            const QString real = keys.filePath(QStringLiteral("real.key"));
            QVERIFY(QFile::rename(protector.keyFilePath(), real));
            QVERIFY(QFile::link(real, protector.keyFilePath()));
        }

        // The same protector has already used this key successfully, so the file has to be checked
        // again on later calls and not just on the first.
        QVERIFY(protector.unprotect(blob).isEmpty());
        QVERIFY(protectText(protector, "again").isEmpty());
        // Confirms that the refused key was not overwritten. The short row is left out because the
        // test itself has cut those bytes.
        if (change != QLatin1String("short") && change != QLatin1String("link")) {
            QVERIFY(key.open(QIODevice::ReadOnly));
            QCOMPARE(key.readAll(), keyBytes);
        }
    }

    void folderOfAnotherOwnerIsRefused()
    {
        TempDataDir keys;
        const QString folder = keys.filePath(QStringLiteral("keys"));
        DataProtector protector(folder);
        const QByteArray blob = protectText(protector, "secret");
        // The key file inside keeps its owner and mode; the folder's owner alone must cause the
        // refusal.
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), ::geteuid() + 4242, ::getegid()), 0);
        QVERIFY(protector.unprotect(blob).isEmpty());
        QVERIFY(protectText(protector, "again").isEmpty());
    }

    void unusableFolderFailsWithoutBlocking()
    {
        TempDataDir keys;
        QVERIFY(keys.write(QStringLiteral("file"), "not a folder"));
        // The parent is a regular file, so the key folder cannot be created, not even by root.
        DataProtector protector(keys.filePath(QStringLiteral("file/keys")));
        QByteArray plaintext("secret");
        plaintext.detach();
        // Taken after detach(), which may move the bytes. It lets the test look at the original
        // memory whatever happens to the array object.
        const char *buffer = plaintext.constData();
        QVERIFY(protector.protect(plaintext, QStringLiteral("d")).isEmpty());
        // Even a failed protection leaves no plaintext behind.
        QCOMPARE(QByteArray(buffer, 6), QByteArray(6, '\0'));
    }

    void defaultFolderIsInTheConfigLocation()
    {
        QVERIFY(DataProtector::defaultKeyFolder().startsWith(
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)));
        // Only paths are compared. Nothing is protected here, so the test does not ask for a key
        // in the user's own folder.
        QCOMPARE(DataProtector().keyFolder(), DataProtector::defaultKeyFolder());
    }

    void protectWipesThePlaintextItWasGiven()
    {
        TempDataDir keys;
        DataProtector protector(keys.filePath(QStringLiteral("keys")));
        QByteArray plaintext("{\"refreshToken\":\"r\"}");
        plaintext.detach();
        const qsizetype size = plaintext.size();
        const char *buffer = plaintext.constData();
        QVERIFY(!protector.protect(plaintext, QStringLiteral("d")).isEmpty());
        QCOMPARE(plaintext.constData(), buffer);
        // Wiping keeps the length: the array must hold as many zeros as it had bytes. An array
        // that was merely cleared would fail here.
        QCOMPARE(plaintext, QByteArray(size, '\0'));
    }

    void wipeZeroesTheOnlyOwnerInPlace()
    {
        QByteArray bytes("secret");
        bytes.detach();
        const char *buffer = bytes.constData();
        QVERIFY(wipeBytes(bytes));
        QCOMPARE(bytes.constData(), buffer);
        QCOMPARE(bytes, QByteArray(6, '\0'));
    }

    // Why buffers are moved, never copied: wiping through a copy would only
    // zero a detached duplicate and leave the original bytes in place.
    void wipeRefusesASharedBuffer()
    {
        QByteArray original("secret");
        original.detach();
        // Copying a QByteArray only shares the buffer, which now has two owners until one of them
        // detaches.
        QByteArray copy = original;
        QVERIFY(!wipeBytes(copy));
        QCOMPARE(copy.constData(), original.constData());
        QCOMPARE(original, QByteArray("secret"));

        QByteArray moved = std::move(original);
        // The move hands over the buffer without adding an owner, but the copy still holds it.
        // Only after the copy lets go is the moved array the sole owner, and the wipe succeeds.
        copy = QByteArray();
        QVERIFY(wipeBytes(moved));
        QCOMPARE(moved, QByteArray(6, '\0'));
    }
};

QTEST_GUILESS_MAIN(TestDataProtection)
#include "tst_dataprotection.moc"
