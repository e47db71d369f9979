/*
 * Checks how wirePlayback joins a repository, a player and a playback tracker. Rig::start() brings
 * up a fake service, plants a session in the repository and connects the three; until it has run,
 * the repository pointer is null. The tests then emit the repository's signals by hand and read
 * the outcome from the recorded event names, the shared tracked attempt and the player. An attempt
 * number together with an epoch decides whether a signal counts for the tracker.
 */
#include "analytics/playbackanalytics.h"
#include "app/desktopshell.h"
#include "player/desktopplayer.h"
#include "repository/desktoprepository.h"

#include "support/fakeclock.h"
#include "support/fakeservice.h"
#include "support/repositoryprobe.h"
#include "support/tempdatadir.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// grantedMedia takes the scope from this map, so the item and the grant around it carry the same
// one.
const QVariantMap movie{{QStringLiteral("kind"), QStringLiteral("movie")},
                        {QStringLiteral("id"), QStringLiteral("42")},
                        {QStringLiteral("title"), QStringLiteral("Kayıp Şehir")},
                        {QStringLiteral("categoryID"), QStringLiteral("7")},
                        {QStringLiteral("scope"), QStringLiteral("9:v1")}};

// A grant the player accepts; with no video surface yet it waits and plays nothing.
QVariantMap grantedMedia(quint64 attempt, quint64 epoch, bool continuation)
{
    // The expiry is in real wall-clock milliseconds, 3600000 or one hour ahead; the rig's fake
    // steady clock has no effect on it.
    return {{QStringLiteral("item"), movie},
            {QStringLiteral("url"), QStringLiteral("http://127.0.0.1:9/movie/u/p/42.mp4")},
            {QStringLiteral("scope"), movie.value(QStringLiteral("scope"))},
            {QStringLiteral("expiresAt"), QDateTime::currentMSecsSinceEpoch() + 3600000},
            {QStringLiteral("analyticsContinuation"), continuation},
            {QStringLiteral("analyticsAttempt"), attempt},
            {QStringLiteral("analyticsEpoch"), epoch}};
}

} // namespace

// The connections between repository, player and playback tracker, with a
// tracker whose events the test records.
class WiringTest : public QObject
{
    Q_OBJECT

    struct Rig
    {
        // Members are destroyed in reverse order, so the player goes before the repository, and
        // the repository before the clock, folder and service it was given.
        FakeService service;
        TempDataDir dir;
        FakeClock steady{1000};
        std::unique_ptr<DesktopRepository> repository;
        DesktopPlayer player;
        QObject context;
        QStringList events;
        // Shared with the wiring, which updates it as signals arrive, so a test can read the
        // attempt being followed. An attempt of 0 means none.
        std::shared_ptr<TrackedAttempt> tracked = std::make_shared<TrackedAttempt>();

        bool start()
        {
            if (!service.listen())
                return false;
            RepositoryOptions options;
            options.apiBaseUrl = service.baseUrl();
            options.allowLocalApi = true;
            options.dataDirectory = dir.path();
            options.steadyClock = steady.fn();
            repository = std::make_unique<DesktopRepository>(options);
            // The session is written straight into the repository through the probe, so no sign-in
            // has to be played out first.
            RepositoryTestProbe::of(*repository).session =
                SessionRecord{QStringLiteral("access"), QStringLiteral("refresh"), QStringLiteral("9"), {}};
            // Starts the tracked epoch level with the repository's, before the wiring is
            // connected.
            tracked->epoch = repository->analyticsEpoch();
            // The callback keeps event names in order and drops their properties. It captures
            // this, so the rig must outlive the tracker's last event. Tracker and repository read
            // the same fake clock.
            auto tracker = std::make_shared<PlaybackAnalytics>(
                [this](const QString &name, const QVariantMap &) { events.append(name); }, steady.fn());
            wirePlayback(*repository, player, &context, tracker, tracked);
            // The consent gate opens once the service's configuration arrives.
            return QTest::qWaitFor([this] { return repository->analyticsAvailable(); });
        }

        void request(quint64 attempt)
        {
            // Uses the repository's current epoch; tests that need a different one emit the signal
            // themselves.
            emit repository->analyticsPlaybackRequested(movie, attempt, repository->analyticsEpoch(),
                                                        steady.now());
        }
    };

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void readyFollowsOnlyTheTrackedFirstGrant_data()
    {
        QTest::addColumn<quint64>("requested");
        QTest::addColumn<quint64>("readyAttempt");
        QTest::addColumn<bool>("continuation");
        QTest::addColumn<bool>("ready");

        // Ready needs matching attempts, a first grant and a number other than 0. In the third row
        // 3 is requested and 4 is granted, so the grant is not taken as ready; in the last row 0
        // equals 0, yet that is still no attempt.
        QTest::newRow("tracked attempt") << quint64(3) << quint64(3) << false << true;
        QTest::newRow("continuation") << quint64(3) << quint64(3) << true << false;
        QTest::newRow("other attempt") << quint64(3) << quint64(4) << false << false;
        QTest::newRow("no attempt on either side") << quint64(0) << quint64(0) << false << false;
    }

    void readyFollowsOnlyTheTrackedFirstGrant()
    {
        QFETCH(quint64, requested);
        QFETCH(quint64, readyAttempt);
        QFETCH(bool, continuation);
        QFETCH(bool, ready);

        Rig rig;
        QVERIFY(rig.start());
        rig.request(requested);
        // Holds for every row, the one with attempt 0 included: the request is recorded, and the
        // rows differ only in what the grant does.
        QCOMPARE(rig.events, QStringList{QStringLiteral("playback_request")});

        emit rig.repository->playbackReady(grantedMedia(readyAttempt, rig.repository->analyticsEpoch(),
                                                        continuation));
        // Every grant reaches the player, whatever analytics makes of it.
        QVERIFY(rig.player.active());
        QVERIFY(RepositoryTestProbe::of(*rig.repository).playerActive);

        // Only a grant the tracker took as ready lets it follow the playback to its end.
        rig.player.close();
        // In the first row closing the player must record playback_end; in the other three it must
        // not.
        QCOMPARE(rig.events.contains(QStringLiteral("playback_end")), ready);
    }

    void failureOfAnOlderEpochChangesNothing()
    {
        Rig rig;
        QVERIFY(rig.start());
        rig.request(5);
        QCOMPARE(rig.tracked->attempt, quint64(5));

        // Moves only the repository's epoch, while tracked->epoch keeps the old value that the
        // failure below carries.
        RepositoryTestProbe::of(*rig.repository).analyticsEpoch += 1; // consent withdrawn or sign-out
        emit rig.repository->analyticsPlaybackFailed(5, rig.tracked->epoch, QStringLiteral("network"));
        QCOMPARE(rig.tracked->attempt, quint64(5));

        // With the epoch put back, the very same signal now counts and returns the attempt from 5
        // to 0. The epoch alone made the difference.
        RepositoryTestProbe::of(*rig.repository).analyticsEpoch -= 1;
        emit rig.repository->analyticsPlaybackFailed(5, rig.tracked->epoch, QStringLiteral("network"));
        QCOMPARE(rig.tracked->attempt, quint64(0));
        // The request gave one event, so more than one means that the failure was recorded too.
        QVERIFY(rig.events.size() > 1);
    }

    void requestOfAnOlderEpochIsNotTracked()
    {
        Rig rig;
        QVERIFY(rig.start());
        // Rig::request() would send the current epoch, so the signal is emitted directly with one
        // that does not match.
        emit rig.repository->analyticsPlaybackRequested(movie, 2, rig.repository->analyticsEpoch() + 1,
                                                        rig.steady.now());
        QCOMPARE(rig.tracked->attempt, quint64(0));
        QVERIFY(rig.events.isEmpty());
    }

    void signedOutRepositoryDisablesTheTracker()
    {
        Rig rig;
        QVERIFY(rig.start());
        RepositoryTestProbe::of(*rig.repository).session = {};
        // The probe assigns the session field directly, so the change is announced by hand, and
        // before the request, for the wiring to see it.
        emit rig.repository->stateChanged();
        // This request carries the current epoch, so a mismatch there cannot be what keeps it from
        // being recorded.
        rig.request(1);
        QVERIFY(rig.events.isEmpty());
        QCOMPARE(rig.tracked->attempt, quint64(0));
    }
};

QTEST_MAIN(WiringTest)
#include "tst_wiring.moc"
