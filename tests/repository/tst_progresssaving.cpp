/*
 * Checks what a playback report does: it stores a resume position on disk, or marks an episode
 * watched and tells the service. A mark counts locally at once, stays in watchedPending while its
 * PUT is open, and is kept or taken back by the answer. The tests share a rig that signs in and
 * loads one series, then read the progress file, the pending set and the PUT count. The last ones
 * end the source during a report or an open request, where the order of steps decides what is
 * still saved.
 */
#include "repository/desktoprepository.h"

#include "catalog/primitives.h"
#include "libraryfixtures.h"
#include "store/progress.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString watchedPath = QStringLiteral("/me/personal-library/watched");

// A signed-in repository with every catalogue and series 5001's episodes in memory.
struct ProgressRig
{
    RepositoryHarness h;

    // Has to succeed before the other members are used. The fake service is filled first, since
    // sign-in reads the catalogue from it, and the series detail is asked for last, because that
    // puts the episodes in memory. An empty detail counts as failure.
    bool start()
    {
        serveCatalogue(h.service);
        serveSeriesInfo(h.service, 2);
        if (!signInWithCatalogue(h))
            return false;
        return !askDetail(h, row(h, QStringLiteral("series"), QStringLiteral("5001"))).detail->value_or(QVariantMap()).isEmpty();
    }

    QVariantMap episode(int season = 1, int number = 1)
    {
        return episodeOf(h, QStringLiteral("5001"), episodeId(5001, season, number));
    }
    QVariantMap movie() { return row(h, QStringLiteral("movie"), QStringLiteral("1002")); }
    bool progressFileExists() const { return QFile::exists(h.dir.path() + QStringLiteral("/progress.json")); }
    // Counts the requests sent, including those refused or still unanswered.
    int marks() { return h.count("PUT", watchedPath); }
};

} // namespace

class TestProgressSaving : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void aMovieKeepsItsResumePosition()
    {
        ProgressRig rig;
        QVERIFY(rig.start());
        rig.h.repository->saveProgress(rig.movie(), 61'000, 5'400'000);
        // Read back from the directory, so the position must be on disk when saveProgress returns.
        QCOMPARE(resumePosition(rig.h.dir.path(), rig.movie()), 61'000);
        QVERIFY(rig.h.d().progressDirty);

        // At its end the entry goes; a movie is never marked watched.
        rig.h.repository->saveProgress(rig.movie(), 5'399'000, 5'400'000, true);
        // 0 stands for "no entry" here, which is how a finished item is told from one in progress.
        QCOMPARE(resumePosition(rig.h.dir.path(), rig.movie()), 0);
        QCOMPARE(rig.marks(), 0);
    }

    // The rows fit one rule: watched when the time left is at most two minutes or a twentieth of
    // the duration, whichever is less. An hour gives 180'000 ms, so the two minutes apply and
    // 3'480'000 is the first watched position. Twenty minutes gives 60'000 ms, so it is 1'140'000.
    // For 19 ms the twentieth rounds down to 0, and only the end itself counts.
    void theWatchedThreshold_data()
    {
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<bool>("watched");
        QTest::newRow("an hour, two minutes and a millisecond before the end") << 3'600'000LL << 3'479'999LL << false;
        QTest::newRow("an hour, two minutes before the end") << 3'600'000LL << 3'480'000LL << true;
        QTest::newRow("20 minutes, just over 5 % before the end") << 1'200'000LL << 1'139'999LL << false;
        QTest::newRow("20 minutes, 5 % before the end") << 1'200'000LL << 1'140'000LL << true;
        QTest::newRow("19 ms, one before the end") << 19LL << 18LL << false;
        QTest::newRow("19 ms, at the end") << 19LL << 19LL << true;
        QTest::newRow("beyond the end") << 1'200'000LL << 1'300'000LL << true;
    }

    void theWatchedThreshold()
    {
        QFETCH(qint64, duration);
        QFETCH(qint64, position);
        QFETCH(bool, watched);
        ProgressRig rig;
        QVERIFY(rig.start());
        const QVariantMap episode = rig.episode();
        // The last argument is left out, so position and duration alone decide.
        rig.h.repository->saveProgress(episode, position, duration);
        // True before the service has answered: the mark is applied locally first.
        QCOMPARE(rig.h.repository->isWatched(episode), watched);
        // Watched means finished: no resume entry is left for it.
        QCOMPARE(resumePosition(rig.h.dir.path(), episode), watched ? 0 : position);
        QCOMPARE(rig.h.d().watchedPending.contains(itemKey(episode)), watched);
        // For an unwatched row the set is already empty and the wait ends at once. For a watched
        // one it ends with the answer, and the second isWatched check shows that the mark outlived
        // it.
        QVERIFY(waitFor([&] { return rig.h.d().watchedPending.isEmpty(); }));
        QCOMPARE(rig.marks(), watched ? 1 : 0);
        QCOMPARE(rig.h.repository->isWatched(episode), watched);
        if (watched) {
            const QJsonObject sent = QJsonDocument::fromJson(rig.h.server().requests("PUT", watchedPath).first().body)
                                         .object()
                                         .value(QStringLiteral("ref"))
                                         .toObject();
            // The whole object is compared, so an extra or missing key fails as well as a wrong
            // value.
            QCOMPARE(sent, (QJsonObject{{QStringLiteral("source"), QStringLiteral("personal")},
                                        {QStringLiteral("sourceVersion"), QStringLiteral("demo-v1")},
                                        {QStringLiteral("kind"), QStringLiteral("episode")},
                                        {QStringLiteral("id"), episodeId(5001, 1, 1)},
                                        {QStringLiteral("extension"), QStringLiteral("mp4")},
                                        {QStringLiteral("seriesId"), QStringLiteral("5001")}}));
            QCOMPARE(rig.h.service.data().libraryWatched.size(), 1);
        }
    }

    void oneMarkIsSentWhileItIsPending()
    {
        ProgressRig rig;
        QVERIFY(rig.start());
        const QVariantMap episode = rig.episode(2, 3);
        // A held answer keeps the first mark pending while the second report comes in. Both
        // positions are within the last 60'000 ms of the 20 minutes, so each would be enough to
        // send a mark.
        rig.h.server().enqueue("PUT", watchedPath, FakeReply::hold());
        rig.h.repository->saveProgress(episode, 1'190'000, 1'200'000);
        rig.h.repository->saveProgress(episode, 1'195'000, 1'200'000, true);
        QVERIFY(waitFor([&] { return rig.h.server().heldCount("PUT", watchedPath) == 1; }));
        QVERIFY(rig.h.server().respondHeld("PUT", watchedPath, FakeReply::json(QJsonObject{{QStringLiteral("ok"), true}})));
        QVERIFY(waitFor([&] { return rig.h.d().watchedPending.isEmpty(); }));
        // Known now: later reports send nothing either.
        rig.h.repository->saveProgress(episode, 1'199'000, 1'200'000, true);
        // Checked without waiting, since a new mark would be in the pending set as soon as
        // saveProgress returned.
        QVERIFY(rig.h.d().watchedPending.isEmpty());
        QCOMPARE(rig.marks(), 1);
        QVERIFY(rig.h.repository->isWatched(episode));
    }

    // The status and the body must both report success: a 500 is refused although its body says ok
    // is true, and so is a 200 whose body says false.
    void aRefusedMarkIsTakenBack_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("ok false") << FakeReply::json(QJsonObject{{QStringLiteral("ok"), false}});
        QTest::newRow("500") << FakeReply::json(500, QJsonObject{{QStringLiteral("ok"), true}});
        QTest::newRow("cut off") << FakeReply::json(QJsonObject{{QStringLiteral("ok"), true}}).closingAfter(3);
    }

    void aRefusedMarkIsTakenBack()
    {
        QFETCH(FakeReply, reply);
        ProgressRig rig;
        QVERIFY(rig.start());
        const QVariantMap episode = rig.episode();
        // Read before the report, so the two steps that follow can be counted: one for applying
        // the mark and one for taking it back.
        const int revision = rig.h.repository->libraryRevision();
        rig.h.server().enqueue("PUT", watchedPath, reply);
        rig.h.repository->saveProgress(episode, 1'200'000, 1'200'000, true);
        QVERIFY(rig.h.repository->isWatched(episode));
        QVERIFY(waitFor([&] { return rig.h.d().watchedPending.isEmpty(); }));
        QVERIFY(!rig.h.repository->isWatched(episode));
        QCOMPARE(rig.h.repository->libraryRevision(), revision + 2);
        // The refusal is silent for the user; it shows only in the watched state and the revision.
        QCOMPARE(rig.h.repository->error(), QString());

        // The next report past the end sends it again.
        rig.h.repository->saveProgress(episode, 1'200'000, 1'200'000, true);
        // Only one refusal was queued, so this second mark gets the fake service's normal answer
        // and stays.
        QVERIFY(waitFor([&] { return rig.h.d().watchedPending.isEmpty(); }));
        QCOMPARE(rig.marks(), 2);
        QVERIFY(rig.h.repository->isWatched(episode));
    }

    void reportsThatChangeNothing_data()
    {
        QTest::addColumn<QString>("report");
        QTest::newRow("another scope") << "scope";
        QTest::newRow("a negative position") << "position";
        QTest::newRow("no duration") << "duration";
        QTest::newRow("an episode whose series is not in memory") << "not loaded";
        QTest::newRow("a movie the catalogue lacks") << "missing";
        QTest::newRow("an address in the item") << "url";
    }

    void reportsThatChangeNothing()
    {
        QFETCH(QString, report);
        ProgressRig rig;
        QVERIFY(rig.start());
        // Unchanged, these values describe an episode at its very end, which would be marked
        // watched. Each row spoils one thing, so that thing alone explains why nothing happens.
        QVariantMap item = rig.episode();
        qint64 position = 1'200'000;
        qint64 duration = 1'200'000;
        if (report == QLatin1String("scope")) {
            item.insert(QStringLiteral("scope"), QStringLiteral("demo-account:demo-v0"));
        } else if (report == QLatin1String("position")) {
            position = -1;
        } else if (report == QLatin1String("duration")) {
            duration = 0;
        } else if (report == QLatin1String("not loaded")) {
            // The rig loaded series 5001 only, so an episode that points to 5002 cannot be found
            // in memory.
            item.insert(QStringLiteral("seriesID"), QStringLiteral("5002"));
        } else if (report == QLatin1String("missing")) {
            item = rig.movie();
            item.insert(QStringLiteral("id"), QStringLiteral("1999"));
        } else {
            item.insert(QStringLiteral("url"), QStringLiteral("http://127.0.0.1/x.mp4"));
        }
        rig.h.repository->saveProgress(item, position, duration, true);
        QVERIFY(!rig.progressFileExists());
        QVERIFY(!rig.h.d().progressDirty);
        // With nothing pending directly after the call, no mark is on its way, and the count of 0
        // below needs no wait.
        QVERIFY(rig.h.d().watchedPending.isEmpty());
        QCOMPARE(rig.marks(), 0);
    }

    void aLiveChannelOnlyMarksTheProgressSaved()
    {
        ProgressRig rig;
        QVERIFY(rig.start());
        // Position equals duration and the report says it ended, which would finish an episode. A
        // live channel gets neither an entry nor a mark, only the dirty flag.
        rig.h.repository->saveProgress(row(rig.h, QStringLiteral("live"), QStringLiteral("9005")), 60'000, 60'000, true);
        QVERIFY(rig.h.d().progressDirty);
        QVERIFY(loadProgress(rig.h.dir.path()).isEmpty());
        QVERIFY(rig.h.d().watchedPending.isEmpty());
        QCOMPARE(rig.marks(), 0);
    }

    void aReportAsTheSourceEndsIsSavedWhileTheAccessHolds_data()
    {
        QTest::addColumn<bool>("expiresMeanwhile");
        QTest::newRow("the access holds") << false;
        // The report's own grant check revokes again, inside the reset.
        QTest::newRow("the access expires as the report is made") << true;
    }

    void aReportAsTheSourceEndsIsSavedWhileTheAccessHolds()
    {
        QFETCH(bool, expiresMeanwhile);
        ProgressRig rig;
        QVERIFY(rig.start());
        // Fetched while the source is still there, because the catalogue row is needed again after
        // the reset.
        const QVariantMap movie = rig.movie();
        const qint64 expiry = rig.h.repository->expiresAt();
        int endings = 0;
        // The handler runs inside revokeAccess, as the counts below are checked without waiting. A
        // player can therefore still save its position in it, with the old scope in force.
        connect(rig.h.repository.get(), &DesktopRepository::sourceEnding, this, [&] {
            ++endings;
            if (expiresMeanwhile)
                rig.h.wall.set(expiry);
            rig.h.repository->saveProgress(movie, 61'000, 5'400'000, false);
        });
        QSignalSpy changes(rig.h.repository.get(), &DesktopRepository::sourceChanged);
        rig.h.d().revokeAccess();
        // One ending and one change even when the report triggers a second revocation from inside
        // the first.
        QCOMPARE(endings, 1);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(rig.h.repository->scope(), QString());
        QCOMPARE(resumePosition(rig.h.dir.path(), movie), expiresMeanwhile ? 0 : 61'000);

        // Once the access has expired, nothing is asked for.
        QVERIFY(rig.start());
        // Drops what signing in again emitted, so that only the expiry is counted.
        changes.clear();
        rig.h.wall.set(rig.h.repository->expiresAt());
        rig.h.d().checkAccessExpiry();
        QCOMPARE(changes.count(), 1);
        // Still 1 from the first part: an expiry resets the source without sourceEnding, since a
        // report could no longer be saved.
        QCOMPARE(endings, 1);
    }

    void aMarkAnsweredAfterASourceChangeDoesNothing()
    {
        ProgressRig rig;
        QVERIFY(rig.start());
        const QVariantMap episode = rig.episode();
        rig.h.server().enqueue("PUT", watchedPath, FakeReply::hold());
        rig.h.repository->saveProgress(episode, 1'200'000, 1'200'000, true);
        QVERIFY(waitFor([&] { return rig.h.server().heldCount("PUT", watchedPath) == 1; }));
        // Counts from before the reset, because the reset is what ends the held request.
        ServiceReplies replies(rig.h, watchedPath);
        rig.h.d().resetProviderSource();
        // The reset empties the pending set and the dirty flag itself, without waiting for the
        // request to end.
        QVERIFY(rig.h.d().watchedPending.isEmpty());
        QVERIFY(!rig.h.d().progressDirty);
        // Taken after the reset, so a change made by the reset is not mistaken for one made by the
        // late answer.
        const int revision = rig.h.repository->libraryRevision();

        // The reset ended the request; its end reaches no handler.
        QVERIFY(waitFor([&] { return replies.count == 1; }));
        drainWorkers();
        QCOMPARE(rig.h.repository->libraryRevision(), revision);
        // The early local mark went with the reset, and the ended request must not bring it back.
        QVERIFY(rig.h.d().watchedKeys.isEmpty());
    }
};

// Runs the slots with an event loop but no GUI. The moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProgressSaving)
#include "tst_progresssaving.moc"
