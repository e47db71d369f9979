/*
 * Checks the watch progress kept in progress.json, a JSON object with one entry per movie or
 * episode. Tests either save through saveProgressEntry or write the file directly to set up states
 * a save would not produce, then look at the raw JSON or ask the reading functions. The update
 * time is an argument of each save, so eviction and shelf order follow from the numbers chosen
 * here. The limits exercised are 2000 entries and 1 MiB, which hold for reading and saving alike.
 */
#include "catalog/primitives.h"
#include "store/localfiles.h"
#include "store/progress.h"
#include "support/tempdatadir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class TestProgress : public QObject
{
    Q_OBJECT

private:
    // The text lives in a function-local static, so the returned reference stays valid and can
    // serve as the default argument of movie().
    static const QString &scope()
    {
        static const QString text = QStringLiteral("account-1:v3");
        return text;
    }

    // A different itemScope yields a different key for the same id; an empty one makes the item
    // unfit for saving.
    static QVariantMap movie(const QString &id, const QString &itemScope = scope())
    {
        return {{QStringLiteral("kind"), QStringLiteral("movie")}, {QStringLiteral("id"), id},
            {QStringLiteral("scope"), itemScope}};
    }

    // Series items are refused by saveProgressEntry. They serve as rows for continueWatching and
    // as the source of the parent key in episode entries.
    static QVariantMap series(const QString &id)
    {
        return {{QStringLiteral("kind"), QStringLiteral("series")}, {QStringLiteral("id"), id},
            {QStringLiteral("scope"), scope()}};
    }

    // The series id is part of the key, so equal episode ids in two series do not collide.
    static QVariantMap episode(const QString &seriesId, const QString &id)
    {
        return {{QStringLiteral("kind"), QStringLiteral("episode")}, {QStringLiteral("id"), id},
            {QStringLiteral("seriesID"), seriesId}, {QStringLiteral("scope"), scope()}};
    }

    // Shows what is really on disk, including damaged entries that loadProgress would leave out.
    static QJsonObject stored(const TempDataDir &dir)
    {
        return QJsonDocument::fromJson(dir.read(QStringLiteral("progress.json"))).object();
    }

    // A progress file of `count` movies "m0".."m<count-1>", each updated at
    // 1000 + its index.
    static void fill(const TempDataDir &dir, int count)
    {
        QJsonObject object;
        for (int i = 0; i < count; ++i) {
            object.insert(progressKey(movie(QStringLiteral("m%1").arg(i))),
                QJsonObject{{QStringLiteral("position"), 1000}, {QStringLiteral("updatedAt"), 1000 + i}});
        }
        // Writing the whole file at once sidesteps the limit applied on saving, so a file of 2001
        // entries can be made too.
        QVERIFY(dir.write(QStringLiteral("progress.json"), QJsonDocument(object).toJson(QJsonDocument::Compact)));
    }

private slots:
    // The scope goes in as a hash, so the colon in "account-1:v3" cannot be confused with the
    // colons that separate the key's parts.
    void keyIsScopeHashAndItemKey()
    {
        const QVariantMap item = episode(QStringLiteral("7"), QStringLiteral("99"));
        QCOMPARE(progressKey(item), sha256Hex(scope()) + QStringLiteral(":episode:7:99"));
    }

    // Within the tail the item counts as finished and its entry is removed. The tail is a
    // twentieth of the duration, at most 15000 ms: a duration of 100000 gives 5000, so 94999 is
    // kept and 95000 is not.
    void tailRule_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<bool>("kept");
        QTest::newRow("before the tail") << qint64(94999) << qint64(100000) << true;
        QTest::newRow("tail reached") << qint64(95000) << qint64(100000) << false;
        // A twentieth of 1000000 would be 50000, so the 15000 cap applies and the tail starts at
        // 985000.
        QTest::newRow("tail capped at 15 s") << qint64(984999) << qint64(1000000) << true;
        QTest::newRow("capped tail reached") << qint64(985000) << qint64(1000000) << false;
        // Position 0 is stored like any other, although latestProgress and continueWatching do not
        // count it as progress.
        QTest::newRow("position 0") << qint64(0) << qint64(100000) << true;
        QTest::newRow("short item") << qint64(18) << qint64(19) << true; // tail 0
        QTest::newRow("at the end of a short item") << qint64(19) << qint64(19) << false;
    }

    void tailRule()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(bool, kept);
        TempDataDir dir;
        // Puts an entry in place, so that the second save has something to replace or remove. With
        // a duration of 19, position 5000 is already past the end and the save still returns true:
        // finishing an item is a success, not a refusal.
        QVERIFY(saveProgressEntry(dir.path(), movie(QStringLiteral("1")), 5000, duration, 10));
        QVERIFY(saveProgressEntry(dir.path(), movie(QStringLiteral("1")), position, duration, 20));
        const QJsonObject entry = stored(dir).value(progressKey(movie(QStringLiteral("1")))).toObject();
        // A missing key reads as an empty object, which stands for a removed entry.
        QCOMPARE(!entry.isEmpty(), kept);
        if (kept) {
            QCOMPARE(entry.value(QStringLiteral("position")).toInteger(), position);
            QCOMPARE(entry.value(QStringLiteral("updatedAt")).toInteger(), 20);
            // The parent field belongs to episodes; a movie entry goes without it.
            QVERIFY(!entry.contains(QStringLiteral("parent")));
        }
    }

    // Each row has one thing wrong: the kind, the scope, the position or the duration.
    void notStored_data()
    {
        QTest::addColumn<QVariantMap>("item");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QVariantMap live = movie(QStringLiteral("1"));
        live.insert(QStringLiteral("kind"), QStringLiteral("live"));
        QVariantMap seriesItem = series(QStringLiteral("1"));
        QTest::newRow("live") << live << qint64(1000) << qint64(100000);
        QTest::newRow("series") << seriesItem << qint64(1000) << qint64(100000);
        QTest::newRow("no scope") << movie(QStringLiteral("1"), QString()) << qint64(1000) << qint64(100000);
        QTest::newRow("negative position") << movie(QStringLiteral("1")) << qint64(-1) << qint64(100000);
        QTest::newRow("no duration") << movie(QStringLiteral("1")) << qint64(1000) << qint64(0);
    }

    void notStored()
    {
        QFETCH(QVariantMap, item);
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        TempDataDir dir;
        QVERIFY(!saveProgressEntry(dir.path(), item, position, duration, 10));
        // A refused save must not even create the file.
        QVERIFY(!dir.exists(QStringLiteral("progress.json")));
    }

    void episodeNamesItsSeries()
    {
        TempDataDir dir;
        QVERIFY(saveProgressEntry(dir.path(), episode(QStringLiteral("7"), QStringLiteral("99")), 1000, 100000, 5));
        const QJsonObject entry
            = stored(dir).value(progressKey(episode(QStringLiteral("7"), QStringLiteral("99")))).toObject();
        // The parent is the full key of the series, scope hash included, so an episode's entry can
        // be matched to a series row without its own item map.
        QCOMPARE(entry.value(QStringLiteral("parent")).toString(), progressKey(series(QStringLiteral("7"))));
        // The series gets no entry of its own.
        QCOMPARE(loadProgress(dir.path()).size(), 1);
        QCOMPARE(resumePosition(dir.path(), episode(QStringLiteral("7"), QStringLiteral("99"))), qint64(1000));
    }

    void fileIsCompactAndPrivate()
    {
        TempDataDir dir;
        QVERIFY(saveProgressEntry(dir.path(), movie(QStringLiteral("1")), 1000, 100000, 5));
        const QByteArray bytes = dir.read(QStringLiteral("progress.json"));
        QVERIFY(!bytes.contains(' '));
        QVERIFY(!bytes.contains('\n'));
        // The mask leaves just the read bits for group and others, and neither may be set.
        QCOMPARE(QFile::permissions(dir.filePath(QStringLiteral("progress.json")))
                & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
            QFileDevice::Permissions());
    }

    // A damaged entry counts as older than every sound one.
    void oldestEntryIsEvicted_data()
    {
        QTest::addColumn<bool>("newestDamaged");
        QTest::addColumn<QString>("evicted");
        QTest::addColumn<QString>("kept");
        QTest::newRow("sound entries") << false << "m0" << "m1";
        // The damaged entry carries the largest update time, 5000000, and still goes first because
        // its position of -1 makes it unsound. m0 then survives although it is the oldest sound
        // entry.
        QTest::newRow("newest entry damaged") << true << "m1999" << "m0";
    }

    void oldestEntryIsEvicted()
    {
        QFETCH(bool, newestDamaged);
        QFETCH(QString, evicted);
        QFETCH(QString, kept);
        TempDataDir dir;
        // Exactly the limit, so a single save forces one eviction.
        fill(dir, 2000);
        if (newestDamaged) {
            QJsonObject object = stored(dir);
            // Inserting under an existing key replaces that entry, so the count stays at 2000.
            object.insert(progressKey(movie(QStringLiteral("m1999"))),
                QJsonObject{{QStringLiteral("position"), -1}, {QStringLiteral("updatedAt"), 5000000}});
            QVERIFY(dir.write(QStringLiteral("progress.json"), QJsonDocument(object).toJson(QJsonDocument::Compact)));
        }
        // 5000 is later than the 2999 of m1999, so in the sound case the new entry is also the
        // newest.
        QVERIFY(saveProgressEntry(dir.path(), movie(QStringLiteral("new")), 1000, 100000, 5000));
        const QJsonObject object = stored(dir);
        QCOMPARE(object.size(), 2000);
        QVERIFY(!object.contains(progressKey(movie(evicted))));
        QVERIFY(object.contains(progressKey(movie(kept))));
        QVERIFY(object.contains(progressKey(movie(QStringLiteral("new")))));
    }

    // The clock may step back or repeat a reading: the entry just written is
    // still never the one that goes.
    void entryJustWrittenIsNeverEvicted_data()
    {
        QTest::addColumn<qint64>("now");
        // Earlier than every time written by fill, which run from 1000 to 2999, so sorting by time
        // alone would pick the new entry.
        QTest::newRow("clock stepped back") << qint64(1);
        QTest::newRow("same as the oldest") << qint64(1000);
    }

    void entryJustWrittenIsNeverEvicted()
    {
        QFETCH(qint64, now);
        TempDataDir dir;
        fill(dir, 2000);
        QVERIFY(saveProgressEntry(dir.path(), movie(QStringLiteral("new")), 1000, 100000, now));
        const QJsonObject object = stored(dir);
        QCOMPARE(object.size(), 2000);
        QVERIFY(object.contains(progressKey(movie(QStringLiteral("new")))));
        // The oldest of the other entries pays for the new one.
        QVERIFY(!object.contains(progressKey(movie(QStringLiteral("m0")))));
    }

    // With all times equal, the new one included, the smallest key goes. That makes the choice
    // repeatable.
    void equalTimesAreEvictedByKey()
    {
        TempDataDir dir;
        QJsonObject object;
        for (int i = 0; i < 2000; ++i) {
            object.insert(progressKey(movie(QStringLiteral("m%1").arg(i))),
                QJsonObject{{QStringLiteral("position"), 1}, {QStringLiteral("updatedAt"), 7}});
        }
        QVERIFY(dir.write(QStringLiteral("progress.json"), QJsonDocument(object).toJson(QJsonDocument::Compact)));
        const QString smallest = object.keys().first(); // keys() is sorted
        QVERIFY(saveProgressEntry(dir.path(), movie(QStringLiteral("new")), 1000, 100000, 7));
        const QJsonObject after = stored(dir);
        QCOMPARE(after.size(), 2000);
        QVERIFY(!after.contains(smallest));
        QVERIFY(after.contains(progressKey(movie(QStringLiteral("new")))));
    }

    void fileStaysWithinItsReadLimit()
    {
        TempDataDir dir;
        // Long ids make a file near the 1 MiB that the reader accepts with far
        // fewer than 2000 entries.
        const QString padding(700, QLatin1Char('9'));
        QJsonObject object;
        int count = 0;
        // Finds how many entries fit by adding 100 at a time until the limit is passed, then 10,
        // then 1; 1 / 10 is 0 and ends the loop. An entry takes roughly 800 bytes, so the count
        // ends near 1300, and one more of the same kind would not fit.
        for (int batch = 100; batch > 0; batch /= 10) {
            for (;;) {
                // Grows a copy, so a batch that goes over the limit is dropped as a whole.
                QJsonObject grown = object;
                for (int i = 0; i < batch; ++i) {
                    grown.insert(progressKey(movie(padding + QString::number(count + i))),
                        QJsonObject{{QStringLiteral("position"), 1}, {QStringLiteral("updatedAt"), 100 + count + i}});
                }
                if (QJsonDocument(grown).toJson(QJsonDocument::Compact).size() > 1048576)
                    break;
                object = grown;
                count += batch;
            }
        }
        QVERIFY(dir.write(QStringLiteral("progress.json"), QJsonDocument(object).toJson(QJsonDocument::Compact)));
        QCOMPARE(loadProgress(dir.path()).size(), count);

        // One more entry would pass the limit: the oldest goes instead, so the
        // file can still be read back.
        QVERIFY(saveProgressEntry(dir.path(), movie(padding + QStringLiteral("new")), 1, 100000, 1));
        // The limit is inclusive: 1048576 bytes are still accepted.
        QVERIFY(dir.read(QStringLiteral("progress.json")).size() <= 1048576);
        const QVariantMap entries = loadProgress(dir.path());
        // One entry in and one out. The new entry has time 1, earlier than the 100 of the first
        // one, and is kept all the same.
        QCOMPARE(entries.size(), count);
        QVERIFY(entries.contains(progressKey(movie(padding + QStringLiteral("new")))));
        QVERIFY(!entries.contains(progressKey(movie(padding + QStringLiteral("0")))));
        // The second oldest stays, so no more was evicted than needed.
        QVERIFY(entries.contains(progressKey(movie(padding + QStringLiteral("1")))));
    }

    void entryThatCannotFitIsNotWritten()
    {
        TempDataDir dir;
        QVERIFY(saveProgressEntry(dir.path(), movie(QStringLiteral("1")), 1, 100000, 1));
        const QByteArray before = dir.read(QStringLiteral("progress.json"));
        // The id alone is 1 MiB, so evicting everything else would not make room. The save is
        // refused, and the old file must stay byte for byte the same instead of being emptied in
        // the attempt.
        QVERIFY(!saveProgressEntry(dir.path(), movie(QString(1048576, QLatin1Char('9'))), 1, 100000, 2));
        QCOMPARE(dir.read(QStringLiteral("progress.json")), before);
    }

    void unreadableFilesReadAsNoProgress_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("{\"a\":");
        QTest::newRow("an array") << QByteArray("[]");
        // Well-formed JSON of 1048584 bytes: 6 before the text, 2 after it, so 8 over the limit.
        QTest::newRow("over 1 MiB") << QByteArray("{\"k\":\"") + QByteArray(1048576, 'x') + "\"}";
    }

    void unreadableFilesReadAsNoProgress()
    {
        QFETCH(QByteArray, bytes);
        TempDataDir dir;
        QVERIFY(dir.write(QStringLiteral("progress.json"), bytes));
        QVERIFY(loadProgress(dir.path()).isEmpty());
        QCOMPARE(resumePosition(dir.path(), movie(QStringLiteral("1"))), qint64(0));
        // Reading neither repairs nor deletes the file.
        QCOMPARE(dir.read(QStringLiteral("progress.json")), bytes);
        // The next save starts from an empty set and replaces the unreadable content.
        QVERIFY(saveProgressEntry(dir.path(), movie(QStringLiteral("1")), 10, 100000, 1));
        QCOMPARE(loadProgress(dir.path()).size(), 1);
    }

    // A file over the limit is rejected whole, not cut down to its first 2000 entries.
    void moreThan2000EntriesReadAsNone()
    {
        TempDataDir dir;
        fill(dir, 2001);
        QVERIFY(loadProgress(dir.path()).isEmpty());
        // Replaces the file with one exactly at the limit, which is accepted.
        fill(dir, 2000);
        QCOMPARE(loadProgress(dir.path()).size(), 2000);
    }

    void unwritableFolderStoresNothing()
    {
        TempDataDir dir;
        // A regular file takes the place of the data folder: saving reports false, and reading
        // falls back to 0.
        QVERIFY(dir.write(QStringLiteral("blocker"), "x"));
        QVERIFY(!saveProgressEntry(dir.filePath(QStringLiteral("blocker")), movie(QStringLiteral("1")), 1, 100, 1));
        QCOMPARE(resumePosition(dir.filePath(QStringLiteral("blocker")), movie(QStringLiteral("1"))), qint64(0));
    }

    void resumePositionReadsMoviesAndEpisodesOnly()
    {
        TempDataDir dir;
        QVERIFY(saveProgressEntry(dir.path(), movie(QStringLiteral("1")), 4200, 100000, 1));
        QCOMPARE(resumePosition(dir.path(), movie(QStringLiteral("1"))), qint64(4200));
        // No entry and a stored position of 0 look the same to the caller.
        QCOMPARE(resumePosition(dir.path(), movie(QStringLiteral("2"))), qint64(0));
        // The scope is hashed into the key, so progress does not carry over to another scope.
        QCOMPARE(resumePosition(dir.path(), movie(QStringLiteral("1"), QStringLiteral("other:scope"))), qint64(0));
        // The id matches the saved movie, but the kind "live" has no resume position.
        QVariantMap asLive = movie(QStringLiteral("1"));
        asLive.insert(QStringLiteral("kind"), QStringLiteral("live"));
        QCOMPARE(resumePosition(dir.path(), asLive), qint64(0));
    }

    void resumePositionIgnoresBadEntries()
    {
        TempDataDir dir;
        QJsonObject object;
        object.insert(progressKey(movie(QStringLiteral("text"))), QJsonObject{{QStringLiteral("position"), QStringLiteral("5")}});
        object.insert(progressKey(movie(QStringLiteral("negative"))), QJsonObject{{QStringLiteral("position"), -5}});
        // The entry itself is a number here, not an object with fields.
        object.insert(progressKey(movie(QStringLiteral("scalar"))), 12);
        // Written indented on purpose or not, the whitespace is accepted by the reader.
        QVERIFY(dir.write(QStringLiteral("progress.json"), QJsonDocument(object).toJson()));
        QCOMPARE(resumePosition(dir.path(), movie(QStringLiteral("text"))), qint64(0));
        QCOMPARE(resumePosition(dir.path(), movie(QStringLiteral("negative"))), qint64(0));
        QCOMPARE(resumePosition(dir.path(), movie(QStringLiteral("scalar"))), qint64(0));
    }

    // Numbers a millisecond count cannot hold, and members that are missing
    // or no number, make their own entry read as absent; the entries beside
    // it keep their positions.
    void damagedNumbersReadAsAbsentEntry_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value"); // undefined: the member is left out
        QTest::newRow("position 1e300") << "position" << QJsonValue(1e300);
        // 2^53 + 2, the next double after 2^53, since 2^53 + 1 cannot be represented. It is thus
        // the smallest value above the accepted range.
        QTest::newRow("position above 2^53") << "position" << QJsonValue(9007199254740994.0);
        // Beyond the range of qint64, whose maximum is about 9.22e18, so it must be rejected
        // before any conversion.
        QTest::newRow("position 1e19") << "position" << QJsonValue(1e19);
        QTest::newRow("position negative") << "position" << QJsonValue(-5.0);
        QTest::newRow("position missing") << "position" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("position as text") << "position" << QJsonValue(QStringLiteral("3000"));
        // A default QJsonValue is null: the member is present but holds no number, unlike the
        // undefined rows, where it is absent.
        QTest::newRow("position null") << "position" << QJsonValue();
        QTest::newRow("position true") << "position" << QJsonValue(true);
        QTest::newRow("update time 1e300") << "updatedAt" << QJsonValue(1e300);
        QTest::newRow("update time -1e300") << "updatedAt" << QJsonValue(-1e300);
        QTest::newRow("update time above 2^53") << "updatedAt" << QJsonValue(9007199254740994.0);
        QTest::newRow("update time negative") << "updatedAt" << QJsonValue(-1.0);
        QTest::newRow("update time missing") << "updatedAt" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("update time as text") << "updatedAt" << QJsonValue(QStringLiteral("40"));
        QTest::newRow("update time as a list") << "updatedAt" << QJsonValue(QJsonArray{40});
    }

    void damagedNumbersReadAsAbsentEntry()
    {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        TempDataDir dir;
        const QVariantMap damagedMovie = movie(QStringLiteral("damaged"));
        const QVariantMap damagedEpisode = episode(QStringLiteral("7"), QStringLiteral("70"));
        // Sound at first; the row then spoils a single field, so the other one cannot be the
        // cause.
        QJsonObject damaged{{QStringLiteral("position"), 3000}, {QStringLiteral("updatedAt"), 40}};
        if (value.isUndefined())
            damaged.remove(field);
        else
            damaged.insert(field, value);
        // The same damage in an episode entry. It is the sole entry pointing to series 7, so that
        // series must drop off the shelf with it.
        QJsonObject damagedChild = damaged;
        damagedChild.insert(QStringLiteral("parent"), progressKey(series(QStringLiteral("7"))));
        const QJsonObject object{
            {progressKey(damagedMovie), damaged},
            {progressKey(damagedEpisode), damagedChild},
            {progressKey(movie(QStringLiteral("sound"))),
             QJsonObject{{QStringLiteral("position"), 2000}, {QStringLiteral("updatedAt"), 10}}},
            {progressKey(movie(QStringLiteral("largest"))),
             QJsonObject{{QStringLiteral("position"), 9007199254740992.0}, {QStringLiteral("updatedAt"), 9007199254740992.0}}},
        };
        QVERIFY(dir.write(QStringLiteral("progress.json"), QJsonDocument(object).toJson(QJsonDocument::Compact)));

        QCOMPARE(resumePosition(dir.path(), damagedMovie), qint64(0));
        QCOMPARE(resumePosition(dir.path(), damagedEpisode), qint64(0));
        QCOMPARE(resumePosition(dir.path(), movie(QStringLiteral("sound"))), qint64(2000));
        // 2^53 itself is still valid, so the upper bound is inclusive for both position and update
        // time.
        QCOMPARE(resumePosition(dir.path(), movie(QStringLiteral("largest"))), qint64(9007199254740992));
        QVERIFY(latestProgress(dir.path(), {damagedEpisode}).isEmpty());
        const QVariantList rows{damagedMovie, series(QStringLiteral("7")), movie(QStringLiteral("sound")),
            movie(QStringLiteral("largest"))};
        // The order follows the update times, 2^53 before 10. Both the damaged movie and the
        // series with the damaged episode are missing.
        QCOMPARE(continueWatching(dir.path(), rows),
            (QVariantList{movie(QStringLiteral("largest")), movie(QStringLiteral("sound"))}));
        const QVariantMap entries = loadProgress(dir.path());
        // Four entries are in the file and the two sound ones are returned.
        QCOMPARE(entries.size(), 2);
        QVERIFY(!entries.contains(progressKey(damagedMovie)));

        // A save keeps the sound entries as they were.
        QVERIFY(saveProgressEntry(dir.path(), movie(QStringLiteral("new")), 500, 100000, 50));
        QCOMPARE(resumePosition(dir.path(), movie(QStringLiteral("sound"))), qint64(2000));
        QCOMPARE(resumePosition(dir.path(), movie(QStringLiteral("new"))), qint64(500));
        QCOMPARE(resumePosition(dir.path(), damagedMovie), qint64(0));
    }

    // Picks the episode with the latest update time among those with a position above 0 and
    // returns its item map from the given list.
    void latestEpisodeOfASeries()
    {
        TempDataDir dir;
        const QVariantList episodes{episode(QStringLiteral("7"), QStringLiteral("1")),
            episode(QStringLiteral("7"), QStringLiteral("2")), episode(QStringLiteral("7"), QStringLiteral("3"))};
        QVERIFY(latestProgress(dir.path(), episodes).isEmpty());
        QVERIFY(saveProgressEntry(dir.path(), episodes.at(0).toMap(), 100, 100000, 10));
        QVERIFY(saveProgressEntry(dir.path(), episodes.at(2).toMap(), 100, 100000, 30));
        QVERIFY(saveProgressEntry(dir.path(), episodes.at(1).toMap(), 0, 100000, 40)); // position 0 does not count
        // Episode 3 with time 30 wins, because episode 2 with time 40 is at position 0.
        QCOMPARE(latestProgress(dir.path(), episodes), episodes.at(2).toMap());
        // Equal times: the earlier episode in list order.
        QVERIFY(saveProgressEntry(dir.path(), episodes.at(0).toMap(), 100, 100000, 30));
        QCOMPARE(latestProgress(dir.path(), episodes), episodes.at(0).toMap());
    }

    // A series ranks by its most recently updated episode: 30 from episode 70, not the 5 saved
    // afterwards for episode 71. That puts it ahead of movie 2 at 20 and movie 1 at 10.
    void continueWatchingOrder()
    {
        TempDataDir dir;
        QVERIFY(saveProgressEntry(dir.path(), movie(QStringLiteral("1")), 100, 100000, 10));
        QVERIFY(saveProgressEntry(dir.path(), episode(QStringLiteral("7"), QStringLiteral("70")), 100, 100000, 30));
        QVERIFY(saveProgressEntry(dir.path(), episode(QStringLiteral("7"), QStringLiteral("71")), 100, 100000, 5));
        QVERIFY(saveProgressEntry(dir.path(), movie(QStringLiteral("2")), 100, 100000, 20));
        QVERIFY(saveProgressEntry(dir.path(), movie(QStringLiteral("3")), 0, 100000, 99)); // no progress yet
        QVERIFY(saveProgressEntry(dir.path(), movie(QStringLiteral("4")), 100, 100000, 50)); // not in the rows

        // The last three rows must not appear: movie 3 is at position 0, series 8 has no saved
        // episode, and movie 1 under scope "b:1" has a different key from the saved one.
        const QVariantList rows{movie(QStringLiteral("1")), series(QStringLiteral("7")), movie(QStringLiteral("2")),
            movie(QStringLiteral("3")), series(QStringLiteral("8")), movie(QStringLiteral("1"), QStringLiteral("b:1"))};
        const QVariantList shelf = continueWatching(dir.path(), rows);
        QCOMPARE(shelf, (QVariantList{series(QStringLiteral("7")), movie(QStringLiteral("2")), movie(QStringLiteral("1"))}));
    }

    void continueWatchingTiesKeepRowOrderAndStopsAt20()
    {
        TempDataDir dir;
        QVariantList rows;
        for (int i = 0; i < 25; ++i) {
            rows.append(movie(QString::number(i)));
            // The first two rows share time 50 and the other 23 share time 10, giving ties inside
            // both groups.
            QVERIFY(saveProgressEntry(dir.path(), rows.last().toMap(), 100, 100000, i < 2 ? 50 : 10));
        }
        const QVariantList shelf = continueWatching(dir.path(), rows);
        QCOMPARE(shelf.size(), 20);
        QCOMPARE(shelf.at(0), rows.at(0));
        QCOMPARE(shelf.at(1), rows.at(1));
        // Tells row order from key order: sorted as text, id "10" would come before "2".
        QCOMPARE(shelf.at(2), rows.at(2));
        // The cut comes after sorting and drops rows 20 to 24, the last of the tied group.
        QCOMPARE(shelf.at(19), rows.at(19));
    }

    void continueWatchingWithoutProgress()
    {
        TempDataDir dir;
        // No progress file exists, and the result is an empty shelf, not the rows unchanged.
        QVERIFY(continueWatching(dir.path(), {movie(QStringLiteral("1"))}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestProgress)
#include "tst_progress.moc"
