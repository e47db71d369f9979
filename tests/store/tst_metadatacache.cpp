/*
 * Checks the on-disk metadata cache from four sides: how a file is named, what the JSON envelope
 * holds, when a read counts as a hit, and which files pruning deletes. Save and read times are
 * passed in as plain numbers, so the freshness tests do not depend on the real clock. Pruning is
 * steered through file modification times instead, which the tests shift after writing. Tests that
 * touch the disk create their own TempDataDir, so no state passes from one to the next.
 */
#include "store/localfiles.h"
#include "store/metadatacache.h"
#include "support/tempdatadir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for its
// namesake, so the two names must change together. The helpers sit in the plain private section so
// that they are not run as tests.
class TestMetadataCache : public QObject
{
    Q_OBJECT

private:
    // Base time in milliseconds. The JSON rows in misses_data repeat it as a literal, and their
    // "hit" row fails if the two differ.
    static constexpr qint64 saved = 1700000000000;
    // 7 x 24 x 3600 x 1000 ms, the age at which an entry stops being a hit.
    static constexpr qint64 week = 604800000;

    // The JSON rows in misses_data spell this text out, so a change here has to be made there too.
    static QString scope() { return QStringLiteral("account-1:v3"); }

    // Makes a file look older without changing its content. It counts back from the real clock
    // because freshly written files get real modification times. A QVERIFY that fails here returns
    // from this helper alone; the calling test is marked failed but runs on.
    static void setAge(const QString &path, int secondsAgo)
    {
        QFile file(path);
        // ReadWrite does not truncate an existing file, and setFileTime needs the file to be open.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo),
            QFileDevice::FileModificationTime));
    }

    static QStringList cacheFiles(const TempDataDir &dir)
    {
        return QDir(dir.filePath(QStringLiteral("metadata"))).entryList(QDir::Files, QDir::Name);
    }

private slots:
    void pathIsHashOfScopeAndName()
    {
        // Scope and name are joined with no separator before hashing, here "account-1:v3library".
        QCOMPARE(cachePath(QStringLiteral("/d"), scope(), QStringLiteral("library")),
            QStringLiteral("/d/metadata/") + sha256Hex(scope() + QStringLiteral("library")) + QStringLiteral(".json"));
        QVERIFY(cachePath(QStringLiteral("/d"), scope(), QStringLiteral("library"))
            != cachePath(QStringLiteral("/d"), QStringLiteral("account-2:v3"), QStringLiteral("library")));
    }

    void envelopeFields()
    {
        const QByteArray bytes = encodeCacheEnvelope(scope(), QVariantList{1, QStringLiteral("a")}, saved + 10, saved);
        const QJsonObject envelope = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(envelope.value(QStringLiteral("version")).toInt(), 1);
        QCOMPARE(envelope.value(QStringLiteral("scope")).toString(), scope());
        QCOMPARE(envelope.value(QStringLiteral("savedAt")).toInteger(), saved);
        QCOMPARE(envelope.value(QStringLiteral("expiresAt")).toInteger(), saved + 10);
        QCOMPARE(envelope.value(QStringLiteral("value")).toArray().size(), 2);
        // Nothing encoded here contains a space, so a space could come only from indented JSON
        // output.
        QVERIFY(!bytes.contains(' '));
    }

    // A refusal shows as an empty byte array, which writeCacheRaw in turn declines to write.
    void envelopeRefusals()
    {
        QVERIFY(encodeCacheEnvelope(QString(), 1, saved + 10, saved).isEmpty());
        // The expiry must be strictly later than the save time; equal times are refused as well.
        QVERIFY(encodeCacheEnvelope(scope(), 1, saved, saved).isEmpty());
        QVERIFY(encodeCacheEnvelope(scope(), 1, saved - 1, saved).isEmpty());
        // The text alone is 20 x 1024 x 1024 bytes, so its quotes and the other envelope fields
        // push the result over 20 MiB.
        QVERIFY(encodeCacheEnvelope(scope(), QString(20971520, QLatin1Char('x')), saved + 10, saved).isEmpty());
    }

    // Rows sit on both sides of each boundary. A hit needs savedAt <= now, an age below 7 days,
    // and now before both expiresAt and notAfter.
    void hitRules_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("expiresAt");
        QTest::addColumn<qint64>("notAfter");
        QTest::addColumn<bool>("hit");
        // Ten weeks ahead, so a limit set to this never decides the row and the one under test
        // does.
        const qint64 far = saved + 10 * week;
        QTest::newRow("fresh") << saved + 1 << far << far << true;
        QTest::newRow("at the save time") << saved << far << far << true;
        QTest::newRow("just under 7 days") << saved + week - 1 << far << far << true;
        QTest::newRow("exactly 7 days") << saved + week << far << far << false;
        QTest::newRow("saved in the future") << saved - 1 << far << far << false;
        QTest::newRow("expired") << saved + 100 << saved + 100 << far << false;
        QTest::newRow("just before expiry") << saved + 99 << saved + 100 << far << true;
        // Here now equals notAfter, which is already a miss: the bound is exclusive, like the
        // expiry.
        QTest::newRow("asked after notAfter") << saved + 5 << far << saved + 5 << false;
    }

    void hitRules()
    {
        QFETCH(qint64, now);
        QFETCH(qint64, expiresAt);
        QFETCH(qint64, notAfter);
        QFETCH(bool, hit);
        TempDataDir dir;
        QVERIFY(writeCache(dir.path(), scope(), QStringLiteral("library"), QVariantMap{{QStringLiteral("k"), 1}},
            expiresAt, saved));
        // The -1 shows whether readCache touched the output: a miss must leave it alone, a hit
        // must set it to the stored save time.
        qint64 savedAt = -1;
        const QVariant value = readCache(dir.path(), scope(), QStringLiteral("library"), notAfter, now, &savedAt);
        QCOMPARE(value.isValid(), hit);
        QCOMPARE(savedAt, hit ? saved : qint64(-1));
        if (hit)
            QCOMPARE(value.toMap().value(QStringLiteral("k")).toInt(), 1);
    }

    // The damaged rows are variations on the sound envelope in the last row, which proves that the
    // path and times used by the test can give a hit at all.
    void misses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("{\"version\":1");
        QTest::newRow("an array") << QByteArray("[1]");
        QTest::newRow("another version")
            << QByteArray(R"({"version":2,"scope":"account-1:v3","savedAt":1700000000000,"expiresAt":1800000000000,"value":1})");
        QTest::newRow("no version")
            << QByteArray(R"({"scope":"account-1:v3","savedAt":1700000000000,"expiresAt":1800000000000,"value":1})");
        // The file lies at the path for account-1, so the scope stored inside must be compared
        // too, not just the file name.
        QTest::newRow("another scope")
            << QByteArray(R"({"version":1,"scope":"account-2:v3","savedAt":1700000000000,"expiresAt":1800000000000,"value":1})");
        QTest::newRow("no expiry")
            << QByteArray(R"({"version":1,"scope":"account-1:v3","savedAt":1700000000000,"value":1})");
        // Digits inside quotes are not converted to times.
        QTest::newRow("text times")
            << QByteArray(R"({"version":1,"scope":"account-1:v3","savedAt":"1700000000000","expiresAt":"1800000000000","value":1})");
        QTest::newRow("no value")
            << QByteArray(R"({"version":1,"scope":"account-1:v3","savedAt":1700000000000,"expiresAt":1800000000000})");
        // now - savedAt would overflow and wrap to a small age.
        QTest::newRow("saved at the lowest 64-bit value")
            << QByteArray(R"({"version":1,"scope":"account-1:v3","savedAt":-9223372036854775808,"expiresAt":1800000000000,"value":1})");
        QTest::newRow("hit") << QByteArray(
            R"({"version":1,"scope":"account-1:v3","savedAt":1700000000000,"expiresAt":1800000000000,"value":1})");
    }

    void misses()
    {
        QFETCH(QByteArray, bytes);
        TempDataDir dir;
        const QString path = cachePath(dir.path(), scope(), QStringLiteral("series-9"));
        // Written directly to the path readCache will look up, since the encoder would not produce
        // these bytes.
        QVERIFY(writeFileAtomically(path, bytes));
        qint64 savedAt = -1;
        const QVariant value
            = readCache(dir.path(), scope(), QStringLiteral("series-9"), saved + week, saved + 1, &savedAt);
        // The row name decides the expected result, so renaming the "hit" row breaks this test.
        const bool hit = QByteArray(QTest::currentDataTag()) == "hit";
        QCOMPARE(value.isValid(), hit);
        QCOMPARE(savedAt, hit ? saved : qint64(-1));
        // A miss leaves the file where it is; reading does not clean up.
        QVERIFY(QFile::exists(path));
    }

    void missingOrOversizedFileIsAMiss()
    {
        TempDataDir dir;
        // Nothing has been written yet, so even the metadata folder may be absent.
        QVERIFY(!readCache(dir.path(), scope(), QStringLiteral("library"), saved + week, saved).isValid());
        const QString path = cachePath(dir.path(), scope(), QStringLiteral("library"));
        // One byte over 20 MiB, placed without writeCacheRaw because that refuses this size.
        QVERIFY(writeFileAtomically(path, QByteArray(20971521, ' ')));
        QVERIFY(!readCache(dir.path(), scope(), QStringLiteral("library"), saved + week, saved).isValid());
        QVERIFY(!writeCacheRaw(dir.path(), scope(), QStringLiteral("library"), QByteArray(20971521, ' ')));
    }

    void sameNameUnderTwoScopes()
    {
        TempDataDir dir;
        QVERIFY(writeCache(dir.path(), scope(), QStringLiteral("library"), 1, saved + 10, saved));
        QVERIFY(writeCache(dir.path(), QStringLiteral("account-2:v1"), QStringLiteral("library"), 2, saved + 10, saved));
        QCOMPARE(cacheFiles(dir).size(), 2);
        QCOMPARE(readCache(dir.path(), scope(), QStringLiteral("library"), saved + 5, saved + 1).toInt(), 1);
        QCOMPARE(readCache(dir.path(), QStringLiteral("account-2:v1"), QStringLiteral("library"), saved + 5, saved + 1)
                     .toInt(),
            2);
    }

    // The three refusals are an expiry equal to the save time, an empty scope and empty bytes.
    // Each must return false with the old file intact, so the last read still gives 1.
    void refusedWritesLeaveThePreviousFile()
    {
        TempDataDir dir;
        QVERIFY(writeCache(dir.path(), scope(), QStringLiteral("library"), 1, saved + 10, saved));
        QVERIFY(!writeCache(dir.path(), scope(), QStringLiteral("library"), 2, saved, saved));
        QVERIFY(!writeCacheRaw(dir.path(), QString(), QStringLiteral("library"), "{}"));
        QVERIFY(!writeCacheRaw(dir.path(), scope(), QStringLiteral("library"), QByteArray()));
        QCOMPARE(readCache(dir.path(), scope(), QStringLiteral("library"), saved + 5, saved + 1).toInt(), 1);
    }

    void unwritableFolderWritesNothing()
    {
        TempDataDir dir;
        // A regular file stands where the data folder should be, so no metadata folder can be
        // created below it.
        QVERIFY(dir.write(QStringLiteral("blocker"), "x"));
        QVERIFY(!writeCache(dir.filePath(QStringLiteral("blocker")), scope(), QStringLiteral("library"), 1, saved + 10,
            saved));
    }

    // The raw write takes no times: savedAt and expiresAt travel inside the bytes encoded before,
    // and the read judges by those.
    void rawWriteOfAnEarlierEncoding()
    {
        TempDataDir dir;
        const QByteArray bytes = encodeCacheEnvelope(scope(), QStringLiteral("rows"), saved + 10, saved);
        QVERIFY(writeCacheRaw(dir.path(), scope(), QStringLiteral("catalog-v2-movie"), bytes));
        QCOMPARE(readCache(dir.path(), scope(), QStringLiteral("catalog-v2-movie"), saved + 5, saved + 1).toString(),
            QStringLiteral("rows"));
    }

    void the129thFileRemovesTheOldest()
    {
        TempDataDir dir;
        for (int i = 0; i < 128; ++i) {
            QVERIFY(writeCache(dir.path(), scope(), QStringLiteral("series-%1").arg(i), i, saved + 10, saved));
            // Set after the write, which would otherwise reset the time. series-0 becomes 1000 s
            // old and series-127 873 s, so the order of deletion is fixed.
            setAge(cachePath(dir.path(), scope(), QStringLiteral("series-%1").arg(i)), 1000 - i);
        }
        QCOMPARE(cacheFiles(dir).size(), 128);
        QVERIFY(writeCache(dir.path(), scope(), QStringLiteral("series-new"), 0, saved + 10, saved));
        QCOMPARE(cacheFiles(dir).size(), 128);
        QVERIFY(!QFile::exists(cachePath(dir.path(), scope(), QStringLiteral("series-0"))));
        QVERIFY(QFile::exists(cachePath(dir.path(), scope(), QStringLiteral("series-1"))));
        QVERIFY(QFile::exists(cachePath(dir.path(), scope(), QStringLiteral("series-new"))));
    }

    // The file just written may look oldest (a clock set back, a coarse file
    // system): pruning still keeps it.
    void fileJustWrittenIsSpared()
    {
        TempDataDir dir;
        for (int i = 0; i < 128; ++i) {
            QVERIFY(writeCache(dir.path(), scope(), QStringLiteral("series-%1").arg(i), i, saved + 10, saved));
            setAge(cachePath(dir.path(), scope(), QStringLiteral("series-%1").arg(i)), 1000 - i);
        }
        const QString path = cachePath(dir.path(), scope(), QStringLiteral("series-new"));
        // This bypasses the pruning done by writeCache, so 129 files exist until pruneCache is
        // called.
        QVERIFY(writeFileAtomically(path, "{}"));
        setAge(path, 5000); // oldest of all 129

        // The second argument names the file to spare; series-0, the next oldest at 1000 s, goes
        // in its place.
        pruneCache(dir.path(), path);
        QVERIFY(QFile::exists(path));
        QCOMPARE(cacheFiles(dir).size(), 128);
        QVERIFY(!QFile::exists(cachePath(dir.path(), scope(), QStringLiteral("series-0"))));

        // Brings the count back to 129 with a new series-0. With no file spared, the one aged 5000
        // s is now deleted.
        QVERIFY(writeFileAtomically(cachePath(dir.path(), scope(), QStringLiteral("series-0")), "{}"));
        pruneCache(dir.path());
        QVERIFY(!QFile::exists(path));
    }

    void totalSizeIsCapped()
    {
        TempDataDir dir;
        const QString big(6 * 1024 * 1024, QLatin1Char('x'));
        for (int i = 0; i < 6; ++i) {
            QVERIFY(writeCache(dir.path(), scope(), QStringLiteral("catalog-v2-%1").arg(i), big, saved + 10, saved));
            setAge(cachePath(dir.path(), scope(), QStringLiteral("catalog-v2-%1").arg(i)), 100 - i);
        }
        // 6 x 6 MiB is over 32 MiB: after the sixth write the oldest went.
        QCOMPARE(cacheFiles(dir).size(), 5);
        QVERIFY(!QFile::exists(cachePath(dir.path(), scope(), QStringLiteral("catalog-v2-0"))));
    }

    // 130 matching files shrink to 128 while the text file and the link stay. The link is not
    // counted towards the 128, and its target outside the folder is not touched.
    void pruningIgnoresOtherFiles()
    {
        TempDataDir dir;
        QVERIFY(dir.write(QStringLiteral("metadata/notes.txt"), "keep"));
        QVERIFY(dir.write(QStringLiteral("outside.json"), "keep"));
        for (int i = 0; i < 130; ++i)
            QVERIFY(dir.write(QStringLiteral("metadata/f%1.json").arg(i, 3, 10, QLatin1Char('0')), "{}"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside.json")), dir.filePath(QStringLiteral("metadata/link.json"))));
        pruneCache(dir.path());
        QCOMPARE(QDir(dir.filePath(QStringLiteral("metadata"))).entryList({QStringLiteral("f*.json")}, QDir::Files).size(),
            128);
        QVERIFY(dir.exists(QStringLiteral("metadata/notes.txt")));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("metadata/link.json"))).isSymLink());
        QCOMPARE(dir.read(QStringLiteral("outside.json")), QByteArray("keep"));
    }
};

QTEST_GUILESS_MAIN(TestMetadataCache)
#include "tst_metadatacache.moc"
