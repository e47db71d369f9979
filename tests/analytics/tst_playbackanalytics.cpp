/*
 * Feeds a playback tracker with requests, grants, failures and player samples, and checks the
 * exact analytics events it sends. Time comes from a fake clock that moves when a test advances
 * it, so start-up, stall and watch times are exact figures; the last test uses the real clock
 * instead. A test usually requests an item, grants it with `ready`, then passes samples to
 * `update`, and each step may append events to the recorder's shared list. Order matters: samples
 * before the grant are ignored, and the clock must move before the sample that closes an interval.
 * Expected results are mostly short text lines, compared in sending order.
 */
#include "analytics/analyticsschema.h"
#include "analytics/playbackanalytics.h"

#include "support/fakeclock.h"

#include <QTest>

#include <chrono>
#include <memory>

namespace {

// One call to the sink, kept whole so that tests can check the content keys that `lines()` leaves
// out.
struct Event
{
    QString name;
    QVariantMap params;
};

// Collects what the tracker sends; `lines()` writes each event as its name and
// own parameters (the content keys left out), so runs compare as short lists.
class Recorder
{
public:
    // The returned function holds its own shared pointer to the list, not a pointer to this
    // recorder. A tracker can therefore still call it after the recorder has been replaced or
    // destroyed, as happens in `init()`.
    PlaybackAnalytics::Sink sink()
    {
        auto events = m_events;
        return [events](const QString &name, const QVariantMap &params) { events->append({name, params}); };
    }

    // Refers to the live list: later events show up in it, and `takeLines()` empties it, so don't
    // keep references to its elements across either.
    const QList<Event> &events() const { return *m_events; }

    QStringList lines() const
    {
        static const QStringList contentKeys{QStringLiteral("content_type"), QStringLiteral("content_id"),
                                             QStringLiteral("content_name")};
        QStringList result;
        for (const Event &event : *m_events) {
            QString line = event.name;
            // QVariantMap iterates in key order, so the parameters appear alphabetically however
            // the tracker inserted them. Expected lines must follow that order, for example
            // `reason`, `status`, `watch_ms`.
            for (auto it = event.params.cbegin(); it != event.params.cend(); ++it) {
                // Values are compared as text here, so a number 1 and a string "1" give the same
                // line.
                if (!contentKeys.contains(it.key()))
                    line += u' ' + it.key() + u'=' + it.value().toString();
            }
            result.append(line);
        }
        return result;
    }

    // Used to discard the events of the set-up steps, so that a later check sees just what the
    // step under test adds. The text is built before the list is cleared.
    QStringList takeLines()
    {
        const QStringList result = lines();
        m_events->clear();
        return result;
    }

private:
    // Shared with each sink handed out. Copying a recorder would share the list too, while a newly
    // constructed one starts with its own empty list.
    std::shared_ptr<QList<Event>> m_events = std::make_shared<QList<Event>>();
};

QVariantMap catalogItem(const QString &kind, const QString &id, const QString &title = QStringLiteral("Film"))
{
    return {{QStringLiteral("kind"), kind}, {QStringLiteral("id"), id}, {QStringLiteral("title"), title}};
}

const QVariantMap kMovie = catalogItem(QStringLiteral("movie"), QStringLiteral("42"), QStringLiteral("Uzak Yol"));
const QVariantMap kChannel = catalogItem(QStringLiteral("live"), QStringLiteral("7"), QStringLiteral("Haber"));

// Healthy playback, the base for the stalled and paused samples. With the default duration of
// 100000 ms, 1000 ms of position is one percent, so 80000 means 80 %.
PlaybackSample playingAt(qint64 positionMs, qint64 durationMs = 100000)
{
    PlaybackSample sample;
    sample.active = true;
    sample.frameShown = true;
    sample.playing = true;
    sample.wantPlaying = true;
    sample.positionMs = positionMs;
    sample.durationMs = durationMs;
    return sample;
}

// `wantPlaying` stays true while `playing` is false: the viewer still wants playback but it is
// held up. That is what separates a stall from a pause.
PlaybackSample stalledAt(qint64 positionMs, qint64 durationMs = 100000)
{
    PlaybackSample sample = playingAt(positionMs, durationMs);
    sample.playing = false;
    sample.buffering = true;
    return sample;
}

// Clears both flags, so the standstill is the viewer's choice and counts neither as a stall nor as
// watch time.
PlaybackSample pausedAt(qint64 positionMs)
{
    PlaybackSample sample = playingAt(positionMs);
    sample.playing = false;
    sample.wantPlaying = false;
    return sample;
}

// Leaves `frameShown` unset, so the tracker must not take this sample as the start of the video.
PlaybackSample loadingSample()
{
    PlaybackSample sample;
    sample.active = true;
    sample.loading = true;
    sample.wantPlaying = true;
    return sample;
}

// With `active` false the error and the end of the playback arrive in one sample.
PlaybackSample failedSample(bool active)
{
    PlaybackSample sample;
    sample.active = active;
    sample.hasError = true;
    return sample;
}

// Sets no field at all. Passed to `update` during a granted playback, it ends it with reason
// `user`; before the grant it is ignored.
const PlaybackSample kClosed{};

} // namespace

// Qt Test runs the private slots in declaration order and calls `init()` before each test and each
// data row, so no test depends on what another left behind. A slot named after a test plus `_data`
// supplies the rows for that test.
class TestPlaybackAnalytics : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void requestSendsRequestWithContent();
    void disabledTrackerSendsNothing();
    void unusableItemLeavesTrackedPlayback_data();
    void unusableItemLeavesTrackedPlayback();
    void secondRequestReplacesFirst();
    void samplesWhilePendingAreIgnored();
    void startupTime_data();
    void startupTime();
    void readyTakesGrantedItem();
    void readyWithUnusableItemStaysPending();
    void stallsAreCountedAndTimed();
    void stallBeforeFirstFrameIsNotCounted();
    void stallEndsWhenViewerPauses();
    void stallRunningAtEndIsReportedFirst();
    void bufferCountStopsAtLimit();
    void milestonesOnceEachInOrderAfterSeek();
    void noMilestonesWithoutDuration_data();
    void noMilestonesWithoutDuration();
    void watchTimeCountsOnlyPlaying();
    void watchGapIsCapped();
    void watchTimeStopsAtOneDay();
    void playerErrorThenInactiveSample();
    void inactiveErrorSampleEndsWithError();
    void failWhilePending_data();
    void failWhilePending();
    void failAfterGrantIsIgnored();
    void failWithReasonOutsideSchemaStillEnds();
    void completeMovie();
    void completeLiveDoesNothing();
    void completeBeforeFirstFrameDoesNothing();
    void gateChangeDropsPlaybackSilently();
    void mediaAddressNeverReachesEvents();
    void defaultClockIsUsedWhenNoneGiven();

private:
    // Request at the clock's time, then grant after `grantAfterMs`.
    void startMovie(qint64 grantAfterMs = 0);

    FakeClock m_clock{1000};
    Recorder m_recorder;
    std::unique_ptr<PlaybackAnalytics> m_tracker;
};

void TestPlaybackAnalytics::init()
{
    // Starting at 1000 instead of 0 leaves room for start times that lie before the request, such
    // as the 200 in `startupTime_data()`.
    m_clock = FakeClock(1000);
    // Must come before `sink()` is called below. Otherwise the new tracker would write to the
    // previous test's list while the tests read the fresh one.
    m_recorder = Recorder();
    m_tracker = std::make_unique<PlaybackAnalytics>(m_recorder.sink(), m_clock.fn());
    m_tracker->setEnabled(true);
}

// Leaves one `playback_request` line at index 0, and the first frame adds `video_start` at index
// 1. Tests that call `mid(1)` or `mid(2)` rely on these positions.
void TestPlaybackAnalytics::startMovie(qint64 grantAfterMs)
{
    // The last argument, true, means the request must wait for `ready()`. With false, samples
    // count straight away.
    m_tracker->request(kMovie, m_clock.now(), true);
    m_clock.advance(grantAfterMs);
    m_tracker->ready(kMovie);
}

void TestPlaybackAnalytics::requestSendsRequestWithContent()
{
    m_tracker->request(kMovie, m_clock.now(), true);
    QCOMPARE(m_recorder.events().size(), 1);
    const Event &event = m_recorder.events().first();
    QCOMPARE(event.name, QStringLiteral("playback_request"));
    // Comparing the whole map also catches an extra parameter, which checking key by key would
    // miss.
    const QVariantMap expected{
        {QStringLiteral("status"), QStringLiteral("requested")},
        {QStringLiteral("content_type"), QStringLiteral("movie")},
        {QStringLiteral("content_id"), analyticsContentId(kMovie)},
        {QStringLiteral("content_name"), QStringLiteral("Uzak Yol")},
    };
    QCOMPARE(event.params, expected);
}

void TestPlaybackAnalytics::disabledTrackerSendsNothing()
{
    // Runs a full playback from request to close, so each stage has the chance to send something.
    m_tracker->setEnabled(false);
    startMovie();
    m_tracker->update(playingAt(0));
    m_tracker->update(kClosed);
    QVERIFY(m_recorder.events().isEmpty());
}

void TestPlaybackAnalytics::unusableItemLeavesTrackedPlayback_data()
{
    // Each row fails for a different reason: an id that is not a number, a missing id, and a kind
    // the tracker does not accept.
    QTest::addColumn<QVariantMap>("item");
    QTest::newRow("id with letters") << catalogItem(QStringLiteral("movie"), QStringLiteral("x42"));
    QTest::newRow("no id") << QVariantMap{{QStringLiteral("kind"), QStringLiteral("movie")}};
    QTest::newRow("unknown kind") << catalogItem(QStringLiteral("radio"), QStringLiteral("42"));
}

void TestPlaybackAnalytics::unusableItemLeavesTrackedPlayback()
{
    QFETCH(QVariantMap, item);
    startMovie();
    m_recorder.takeLines();

    // A valid item here would end the movie with reason `replaced`. An unusable one must do
    // nothing: no event, and no change to the playback already tracked.
    m_tracker->request(item, m_clock.now(), true);
    QVERIFY(m_recorder.events().isEmpty());

    // Still the movie, still granted: its first frame counts.
    m_clock.advance(250);
    m_tracker->update(playingAt(0));
    QCOMPARE(m_recorder.lines(), QStringList{QStringLiteral("video_start startup_ms=250 status=playing")});
    QCOMPARE(m_recorder.events().first().params.value(QStringLiteral("content_id")), analyticsContentId(kMovie));
}

void TestPlaybackAnalytics::secondRequestReplacesFirst()
{
    startMovie();
    m_tracker->request(kChannel, m_clock.now(), true);

    // The end of the old playback is sent before the new request, so events of two playbacks never
    // interleave. The end carries the movie's id, as checked below, not the channel's.
    QCOMPARE(m_recorder.lines(), (QStringList{
                                     QStringLiteral("playback_request status=requested"),
                                     QStringLiteral("playback_end reason=replaced status=closed watch_ms=0"),
                                     QStringLiteral("playback_request status=requested"),
                                 }));
    const QList<Event> &events = m_recorder.events();
    QCOMPARE(events.at(1).params.value(QStringLiteral("content_id")), analyticsContentId(kMovie));
    QCOMPARE(events.at(2).params.value(QStringLiteral("content_id")), analyticsContentId(kChannel));
    QCOMPARE(events.at(2).params.value(QStringLiteral("content_type")), QStringLiteral("live"));
}

void TestPlaybackAnalytics::samplesWhilePendingAreIgnored()
{
    m_tracker->request(kMovie, m_clock.now(), true);
    m_tracker->update(playingAt(0));
    m_clock.advance(5000);
    m_tracker->update(playingAt(50000));
    // Even a closing sample does not end a request that is still waiting; the grant that follows
    // works as usual.
    m_tracker->update(kClosed);
    QCOMPARE(m_recorder.takeLines(), QStringList{QStringLiteral("playback_request status=requested")});

    m_tracker->ready(kMovie);
    // Start-up is 5000 ms of waiting plus these 1000 ms, 6000 in all. Watch time begins with the
    // first playing sample, so this second is not in the 4000 ms reported at the end.
    m_clock.advance(1000);
    m_tracker->update(playingAt(1000));
    m_clock.advance(4000);
    m_tracker->update(kClosed);
    // Start-up counts from the request; watch time only from the grant on.
    QCOMPARE(m_recorder.lines(), (QStringList{
                                     QStringLiteral("video_start startup_ms=6000 status=playing"),
                                     QStringLiteral("playback_end reason=user status=closed watch_ms=4000"),
                                 }));
}

void TestPlaybackAnalytics::startupTime_data()
{
    QTest::addColumn<qint64>("startedAt");
    QTest::addColumn<qint64>("firstFrameAfter");
    QTest::addColumn<qint64>("expected");
    // The clock reads 1000 at the request.
    QTest::newRow("from request") << qint64(1000) << qint64(1500) << qint64(1500);
    // The first frame comes at 1000 + 1500 = 2500 on the clock, and 2500 - 200 = 2300.
    QTest::newRow("asked earlier") << qint64(200) << qint64(1500) << qint64(2300);
    QTest::newRow("clamped to ten minutes") << qint64(1000) << qint64(700000) << qint64(600000);
    // A start later than the clock cannot be right, so the time of the request is used: 2500 -
    // 1000 = 1500, not a negative figure.
    QTest::newRow("started in the future") << qint64(90000) << qint64(1500) << qint64(1500);
    // A negative start is treated as 0, giving 2500 - 0 = 2500 instead of 7500.
    QTest::newRow("negative start") << qint64(-5000) << qint64(1500) << qint64(2500);
    QTest::newRow("immediate") << qint64(1000) << qint64(0) << qint64(0);
}

void TestPlaybackAnalytics::startupTime()
{
    QFETCH(qint64, startedAt);
    QFETCH(qint64, firstFrameAfter);
    QFETCH(qint64, expected);

    m_tracker->request(kMovie, startedAt, false);
    m_clock.advance(firstFrameAfter);
    // Arrives at the same clock time as the first frame but shows none, so it must not trigger
    // `video_start` itself.
    m_tracker->update(loadingSample());
    m_tracker->update(playingAt(0));
    QCOMPARE(m_recorder.lines().last(),
             QStringLiteral("video_start startup_ms=%1 status=playing").arg(expected));
}

void TestPlaybackAnalytics::readyTakesGrantedItem()
{
    // Two different episodes, so the id in the event shows which item the tracker kept.
    const QVariantMap requested = catalogItem(QStringLiteral("episode"), QStringLiteral("10"), QStringLiteral("Bölüm 1"));
    const QVariantMap granted = catalogItem(QStringLiteral("episode"), QStringLiteral("11"), QStringLiteral("ali@x"));
    m_tracker->request(requested, m_clock.now(), true);
    m_tracker->ready(granted);
    // The start event must describe the granted item alone. Keeping the requested title when the
    // granted one is rejected would pair the name of one episode with the id of another.
    m_tracker->update(playingAt(0));

    const QVariantMap params = m_recorder.events().last().params;
    QCOMPARE(params.value(QStringLiteral("content_id")), analyticsContentId(granted));
    // The granted title does not pass the filter, so no name is sent at all.
    QVERIFY(!params.contains(QStringLiteral("content_name")));
}

void TestPlaybackAnalytics::readyWithUnusableItemStaysPending()
{
    m_tracker->request(kMovie, m_clock.now(), true);
    // The empty id makes the item unusable, so this grant is ignored and the request keeps
    // waiting. The next `ready()` with a proper item still succeeds.
    m_tracker->ready(catalogItem(QStringLiteral("movie"), QString()));
    m_tracker->update(playingAt(0));
    QCOMPARE(m_recorder.takeLines(), QStringList{QStringLiteral("playback_request status=requested")});

    m_tracker->ready(kMovie);
    m_tracker->update(playingAt(0));
    QCOMPARE(m_recorder.lines(), QStringList{QStringLiteral("video_start startup_ms=0 status=playing")});
}

void TestPlaybackAnalytics::stallsAreCountedAndTimed()
{
    startMovie();
    m_tracker->update(playingAt(0));
    m_clock.advance(1000);
    m_tracker->update(stalledAt(1000));
    m_clock.advance(1000);
    // A second sample within the same stall neither counts as a new stall nor restarts its timer:
    // 1000 + 2000 gives one event with 3000 ms.
    m_tracker->update(stalledAt(1000));
    m_clock.advance(2000);
    m_tracker->update(playingAt(1000));
    m_clock.advance(1000);
    // Reconnecting is a stall as well, even without the `buffering` flag, and raises the count to
    // 2. The duration belongs to this stall alone; it is not a running total.
    PlaybackSample reconnecting = playingAt(2000);
    reconnecting.playing = false;
    reconnecting.reconnecting = true;
    m_tracker->update(reconnecting);
    m_clock.advance(1500);
    m_tracker->update(playingAt(2000));

    QCOMPARE(m_recorder.lines(), (QStringList{
                                     QStringLiteral("playback_request status=requested"),
                                     QStringLiteral("video_start startup_ms=0 status=playing"),
                                     QStringLiteral("playback_buffer buffer_count=1 buffer_ms=3000"),
                                     QStringLiteral("playback_buffer buffer_count=2 buffer_ms=1500"),
                                 }));
}

void TestPlaybackAnalytics::stallBeforeFirstFrameIsNotCounted()
{
    startMovie();
    m_tracker->update(loadingSample());
    m_clock.advance(4000);
    // Buffering before the first frame belongs to start-up, so these times go into `startup_ms`
    // (4000 + 1000 = 5000). The later stall is therefore number 1, not 2.
    PlaybackSample buffering = loadingSample();
    buffering.buffering = true;
    m_tracker->update(buffering);
    m_clock.advance(1000);
    m_tracker->update(playingAt(0));
    m_clock.advance(1000);
    m_tracker->update(stalledAt(500));
    m_clock.advance(700);
    m_tracker->update(playingAt(500));

    QCOMPARE(m_recorder.lines().mid(1), (QStringList{
                                            QStringLiteral("video_start startup_ms=5000 status=playing"),
                                            QStringLiteral("playback_buffer buffer_count=1 buffer_ms=700"),
                                        }));
}

void TestPlaybackAnalytics::stallEndsWhenViewerPauses()
{
    startMovie();
    m_tracker->update(playingAt(0));
    m_tracker->update(stalledAt(0));
    m_clock.advance(800);
    // A stall is reported when it ends, and a pause ends it just as resumed playback does. Without
    // that, the paused time would be added to the 800 ms.
    m_tracker->update(pausedAt(0));
    QCOMPARE(m_recorder.lines().last(), QStringLiteral("playback_buffer buffer_count=1 buffer_ms=800"));
}

void TestPlaybackAnalytics::stallRunningAtEndIsReportedFirst()
{
    startMovie();
    m_tracker->update(playingAt(0));
    m_clock.advance(2000);
    m_tracker->update(stalledAt(2000));
    m_clock.advance(1200);
    // Closing during a stall must first report the stall, as nothing can follow `playback_end`.
    // The 1200 ms stalled are not part of the 2000 ms watched.
    m_tracker->update(kClosed);

    QCOMPARE(m_recorder.lines().mid(2), (QStringList{
                                            QStringLiteral("playback_buffer buffer_count=1 buffer_ms=1200"),
                                            QStringLiteral("playback_end reason=user status=closed watch_ms=2000"),
                                        }));
}

void TestPlaybackAnalytics::bufferCountStopsAtLimit()
{
    startMovie();
    m_tracker->update(playingAt(0));
    // Two more stalls than the limit of 10000. The clock stands still, so each lasts 0 ms, and the
    // position stays at 0 so that no progress events disturb the indexes.
    for (int i = 0; i < 10002; ++i) {
        m_tracker->update(stalledAt(0));
        m_tracker->update(playingAt(0));
    }
    // The request and the start, then one event per stall. Past the limit events are still sent;
    // just the number in them stops rising. Stall n sits at index 2 + n - 1, so the 10000th is at
    // 2 + 9999.
    QCOMPARE(m_recorder.events().size(), 2 + 10002);
    QCOMPARE(m_recorder.lines().at(2 + 9998), QStringLiteral("playback_buffer buffer_count=9999 buffer_ms=0"));
    QCOMPARE(m_recorder.lines().at(2 + 9999), QStringLiteral("playback_buffer buffer_count=10000 buffer_ms=0"));
    QCOMPARE(m_recorder.lines().last(), QStringLiteral("playback_buffer buffer_count=10000 buffer_ms=0"));
}

void TestPlaybackAnalytics::milestonesOnceEachInOrderAfterSeek()
{
    startMovie();
    m_tracker->update(playingAt(10000));
    m_clock.advance(3000);
    // One jump over several marks sends each of them in rising order, all with the 3000 ms watched
    // so far. Watch time follows the clock, not the position.
    m_tracker->update(playingAt(80000)); // a seek from 10 % to 80 %
    m_clock.advance(1000);
    m_tracker->update(playingAt(20000)); // back again: nothing is repeated
    m_clock.advance(1000);
    m_tracker->update(playingAt(90000));

    QCOMPARE(m_recorder.lines().mid(1), (QStringList{
                                            QStringLiteral("video_start startup_ms=0 status=playing"),
                                            QStringLiteral("video_progress progress_percent=25 watch_ms=3000"),
                                            QStringLiteral("video_progress progress_percent=50 watch_ms=3000"),
                                            QStringLiteral("video_progress progress_percent=75 watch_ms=3000"),
                                        }));
}

void TestPlaybackAnalytics::noMilestonesWithoutDuration_data()
{
    QTest::addColumn<QVariantMap>("item");
    QTest::addColumn<qint64>("durationMs");
    // Live content has no progress marks even if the player reports a duration. With 100000 ms,
    // the 99000 position below would otherwise pass all three.
    QTest::newRow("live channel with a duration") << kChannel << qint64(100000);
    QTest::newRow("live channel") << kChannel << qint64(0);
    QTest::newRow("movie without duration") << kMovie << qint64(0);
}

void TestPlaybackAnalytics::noMilestonesWithoutDuration()
{
    QFETCH(QVariantMap, item);
    QFETCH(qint64, durationMs);
    m_tracker->request(item, m_clock.now(), false);
    m_tracker->update(playingAt(0, durationMs));
    m_clock.advance(1000);
    m_tracker->update(playingAt(99000, durationMs));
    // Also tries a position beyond the duration of the first row.
    m_tracker->update(playingAt(200000, durationMs));
    QCOMPARE(m_recorder.lines(), (QStringList{QStringLiteral("playback_request status=requested"),
                                              QStringLiteral("video_start startup_ms=0 status=playing")}));
}

// The time between two samples is judged by the earlier one: if that was playing, the interval
// counts, whatever the later sample says. Here that gives 10000 + 5000 + 2000 = 17000.
void TestPlaybackAnalytics::watchTimeCountsOnlyPlaying()
{
    startMovie();
    m_tracker->update(playingAt(0));
    m_clock.advance(10000);
    m_tracker->update(pausedAt(10000)); // 10 s watched
    m_clock.advance(30000);
    m_tracker->update(playingAt(10000)); // paused time does not count
    m_clock.advance(5000);
    m_tracker->update(stalledAt(15000)); // 5 s watched
    m_clock.advance(7000);
    m_tracker->update(playingAt(15000)); // stalled time does not count
    m_clock.advance(2000);
    PlaybackSample noFrame = playingAt(17000);
    // `playing` stays true, so this shows that a visible frame is required as well. The 9 seconds
    // after it are not counted.
    noFrame.frameShown = false;
    m_tracker->update(noFrame); // 2 s watched, then no frame
    m_clock.advance(9000);
    m_tracker->update(kClosed);
    QCOMPARE(m_recorder.lines().last(), QStringLiteral("playback_end reason=user status=closed watch_ms=17000"));
}

void TestPlaybackAnalytics::watchGapIsCapped()
{
    startMovie();
    m_tracker->update(playingAt(0));
    // One interval between samples adds at most 60000 ms, so a gap of 300000 counts as 60000. The
    // position is 30 % of the longer duration given below, which passes the 25 mark and no other.
    m_clock.advance(5 * 60 * 1000);
    m_tracker->update(playingAt(300000, 1000000));
    m_tracker->update(kClosed);
    QCOMPARE(m_recorder.lines().mid(2), (QStringList{
                                            QStringLiteral("video_progress progress_percent=25 watch_ms=60000"),
                                            QStringLiteral("playback_end reason=user status=closed watch_ms=60000"),
                                        }));
}

void TestPlaybackAnalytics::watchTimeStopsAtOneDay()
{
    startMovie();
    m_tracker->update(playingAt(0, 0));
    // 1445 steps of exactly one minute, the most that a single gap may add. The total stops at
    // 1440 minutes, which is 86400000 ms. The duration of 0 keeps progress events out.
    for (int minute = 0; minute < 24 * 60 + 5; ++minute) {
        m_clock.advance(60000);
        m_tracker->update(playingAt(0, 0));
    }
    m_tracker->update(kClosed);
    QCOMPARE(m_recorder.lines().last(), QStringLiteral("playback_end reason=user status=closed watch_ms=86400000"));
}

void TestPlaybackAnalytics::playerErrorThenInactiveSample()
{
    startMovie();
    m_tracker->update(playingAt(0));
    m_clock.advance(2000);
    // Still claims to be playing with a frame shown, so the error flag alone has to stop the watch
    // time.
    PlaybackSample broken = playingAt(2000);
    broken.hasError = true;
    m_tracker->update(broken);
    m_clock.advance(2000);
    m_tracker->update(broken); // still broken: no second error, no watch time
    // The playback ends with reason `error`, not `user`, and the error already reported is not
    // sent again. The 2000 ms are those before the first broken sample.
    m_tracker->update(failedSample(false));

    QCOMPARE(m_recorder.lines().mid(2), (QStringList{
                                            QStringLiteral("playback_error reason=unknown status=error"),
                                            QStringLiteral("playback_end reason=error status=error watch_ms=2000"),
                                        }));
}

void TestPlaybackAnalytics::inactiveErrorSampleEndsWithError()
{
    startMovie();
    // The error was never seen in an active sample, so this one sample has to produce both the
    // error event and the end.
    m_tracker->update(failedSample(false));
    QCOMPARE(m_recorder.lines().mid(1), (QStringList{
                                            QStringLiteral("playback_error reason=unknown status=error"),
                                            QStringLiteral("playback_end reason=error status=error watch_ms=0"),
                                        }));
}

void TestPlaybackAnalytics::failWhilePending_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("expected");
    // Canceling is not a fault, so there is no error event and the status is `closed`. The other
    // reasons send an error first, then an end with the same reason.
    QTest::newRow("canceled") << QStringLiteral("canceled")
                              << QStringList{QStringLiteral("playback_end reason=canceled status=closed watch_ms=0")};
    QTest::newRow("network") << QStringLiteral("network")
                             << QStringList{QStringLiteral("playback_error reason=network status=error"),
                                            QStringLiteral("playback_end reason=network status=error watch_ms=0")};
    QTest::newRow("access denied")
        << QStringLiteral("access_denied")
        << QStringList{QStringLiteral("playback_error reason=access_denied status=error"),
                       QStringLiteral("playback_end reason=access_denied status=error watch_ms=0")};
}

void TestPlaybackAnalytics::failWhilePending()
{
    QFETCH(QString, reason);
    QFETCH(QStringList, expected);
    m_tracker->request(kMovie, m_clock.now(), true);
    m_recorder.takeLines();
    m_tracker->fail(reason);
    QCOMPARE(m_recorder.takeLines(), expected);

    // The attempt is over: a late grant and samples change nothing.
    m_tracker->ready(kMovie);
    m_tracker->update(playingAt(0));
    m_tracker->fail(reason);
    QVERIFY(m_recorder.events().isEmpty());
}

void TestPlaybackAnalytics::failAfterGrantIsIgnored()
{
    startMovie();
    m_tracker->update(playingAt(0));
    m_recorder.takeLines();
    // `fail()` applies to requests still waiting for their grant. Once granted, errors reach the
    // tracker through the samples.
    m_tracker->fail(QStringLiteral("network"));
    QVERIFY(m_recorder.events().isEmpty());
}

void TestPlaybackAnalytics::failWithReasonOutsideSchemaStillEnds()
{
    m_tracker->request(kMovie, m_clock.now(), true);
    m_recorder.takeLines();
    m_tracker->fail(QStringLiteral("exploded"));
    // Both events fail the schema and are dropped, but the attempt still ends.
    QVERIFY(m_recorder.events().isEmpty());
    // If the attempt were still waiting, this grant and the first frame would send `video_start`.
    m_tracker->ready(kMovie);
    m_tracker->update(playingAt(0));
    QVERIFY(m_recorder.events().isEmpty());
}

void TestPlaybackAnalytics::completeMovie()
{
    startMovie();
    m_tracker->update(playingAt(0));
    m_clock.advance(4000);
    // Passes all three marks at once, so indexes 0 to 4 hold the request, the start and the
    // progress events. That is why the check below begins at 5.
    m_tracker->update(playingAt(96000));
    m_clock.advance(1000);
    m_tracker->update(stalledAt(97000));
    m_clock.advance(500);
    // Closes the running stall, then sends completion and end. Watched are 4000 + 1000 = 5000 ms,
    // without the 500 ms stalled. The second call and the closing sample find no playback left and
    // add nothing.
    m_tracker->complete();
    m_tracker->complete();
    m_tracker->update(kClosed);

    QCOMPARE(m_recorder.lines().mid(5),
             (QStringList{
                 QStringLiteral("playback_buffer buffer_count=1 buffer_ms=500"),
                 QStringLiteral("video_complete progress_percent=100 status=completed watch_ms=5000"),
                 QStringLiteral("playback_end reason=completed status=closed watch_ms=5000"),
             }));
}

void TestPlaybackAnalytics::completeLiveDoesNothing()
{
    m_tracker->request(kChannel, m_clock.now(), false);
    m_tracker->update(playingAt(0, 0));
    m_recorder.takeLines();
    // Live content has no natural end, so completion is ignored and the playback stays open; the
    // closing sample then ends it with reason `user`.
    m_tracker->complete();
    QVERIFY(m_recorder.events().isEmpty());
    m_tracker->update(kClosed);
    QCOMPARE(m_recorder.lines(), QStringList{QStringLiteral("playback_end reason=user status=closed watch_ms=0")});
}

void TestPlaybackAnalytics::completeBeforeFirstFrameDoesNothing()
{
    startMovie();
    // The request is granted but no frame has been shown, so there is nothing to complete.
    m_tracker->update(loadingSample());
    m_recorder.takeLines();
    m_tracker->complete();
    QVERIFY(m_recorder.events().isEmpty());
}

void TestPlaybackAnalytics::gateChangeDropsPlaybackSilently()
{
    startMovie();
    m_tracker->update(playingAt(0));
    m_recorder.takeLines();

    m_tracker->setEnabled(true); // no change: nothing is forgotten
    // Switching off forgets the playback without sending an end, and switching on again does not
    // bring it back. Otherwise the sample at 30 % would send progress, and `complete()` would send
    // completion and end.
    m_tracker->setEnabled(false);
    m_tracker->setEnabled(true);
    m_clock.advance(1000);
    m_tracker->update(playingAt(30000));
    m_tracker->complete();
    m_tracker->update(kClosed);
    QVERIFY(m_recorder.events().isEmpty());

    // The next request starts clean, with no "replaced" end for the lost one.
    m_tracker->request(kMovie, m_clock.now(), true);
    QCOMPARE(m_recorder.lines(), QStringList{QStringLiteral("playback_request status=requested")});
}

void TestPlaybackAnalytics::mediaAddressNeverReachesEvents()
{
    QVariantMap item = kMovie;
    // The address contains a marker text that is searched for in all events. It is passed both in
    // the request and in the grant, since either item can supply event parameters.
    item.insert(QStringLiteral("url"), QStringLiteral("http://host/movie/user/secretpass/42.mp4"));
    item.insert(QStringLiteral("extension"), QStringLiteral("mp4"));
    m_tracker->request(item, m_clock.now(), true);
    m_tracker->ready(item);
    m_tracker->update(playingAt(0));
    m_tracker->update(kClosed);

    // Request, start and end. Without this check the loop would also pass on an empty list.
    QCOMPARE(m_recorder.events().size(), 3);
    for (const Event &event : m_recorder.events()) {
        for (const QVariant &value : event.params)
            QVERIFY2(!value.toString().contains(QLatin1String("secretpass")), qPrintable(event.name));
    }
}

void TestPlaybackAnalytics::defaultClockIsUsedWhenNoneGiven()
{
    const auto steadyMs = [] {
        using namespace std::chrono;
        return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
    Recorder recorder;
    // An empty clock function makes the tracker use its own clock, which must match `steadyMs` in
    // kind and unit.
    PlaybackAnalytics tracker(recorder.sink(), {});
    tracker.setEnabled(true);
    // Requested a second before now on the steady clock, so the figure is
    // a second plus what passed here: a frozen clock, or one of another
    // kind or unit, falls outside the bracket.
    const qint64 requested = steadyMs();
    tracker.request(kMovie, requested - 1000, false);
    // Read just before and just after the update to bound the moment the tracker reads its clock.
    // If `requested` is 50000, `beforeStart` 50002 and `afterStart` 50003, the figure must be 1002
    // or 1003.
    const qint64 beforeStart = steadyMs();
    tracker.update(playingAt(0));
    const qint64 afterStart = steadyMs();
    tracker.update(kClosed);
    QCOMPARE(recorder.events().size(), 3);
    QCOMPARE(recorder.events().at(1).name, QStringLiteral("video_start"));
    const qint64 startup = recorder.events().at(1).params.value(QStringLiteral("startup_ms")).toLongLong();
    QVERIFY2(startup >= beforeStart - requested + 1000 && startup <= afterStart - requested + 1000,
             qPrintable(QString::number(startup)));
}

// Runs the tests without a GUI application. The moc file is included below because a class with
// `Q_OBJECT` is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TestPlaybackAnalytics)
#include "tst_playbackanalytics.moc"
