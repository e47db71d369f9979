/*
 * Drives a DesktopPlayer through a Rig that supplies a scripted libVLC and a clock moved by hand,
 * and checks what the player makes of samples, events and passing time. Each test first opens a
 * media item, then changes the scripted time, length or playing state or advances the clock, and
 * then lets a tick or an event carry the change into the player. Signal spies are created after
 * the opening steps where earlier signals would spoil a count. Time limits are tested on both
 * sides of their edge, so the exact millisecond steps matter. Functions ending in _data feed rows
 * to the test of the same name.
 */
#include "playertestdata.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

using namespace playertest;

namespace {

// These texts are compared with the player's error() character by character, so a change of
// wording there must be repeated here. The tests expect them, in this order, for access that ran
// out, for a spent reconnect budget, for a reconnect that took too long, and for a film that ended
// well short of its length.
const QString kEnded = QStringLiteral("İzleme erişimin sona erdi.");
const QString kUnavailable = QStringLiteral("Yayın açılamadı. Daha sonra tekrar deneyebilirsin.");
const QString kNoConnection = QStringLiteral("Bağlantı kurulamadı. Daha sonra tekrar dene.");
const QString kBrokenOff = QStringLiteral("İçerik tamamlanmadan bağlantı kesildi. Yeniden açabilirsin.");
const QString kSetTime = QStringLiteral("libvlc_media_player_set_time");
const QString kTrackDescriptions = QStringLiteral("libvlc_audio_get_track_description");

constexpr qint64 kMinuteMs = 60'000;

// Gives the argument list a progress signal must carry, in signal order. QCOMPARE can then check
// the whole emission at once instead of argument by argument.
QVariantList progressOf(const QVariantMap &item, qint64 positionMs, qint64 durationMs, bool ended)
{
    return {item, qlonglong(positionMs), qlonglong(durationMs), ended};
}

// The ways the player decides to reconnect, each brought about on a rig
// that shows a picture.
enum class Cause { PlaybackError, Stall, NoPicture, LiveEnd };

// Stall and NoPicture work by letting quiet time pass, so the position must not have moved, nor a
// picture have appeared, during that time. Both call sampleTick() directly because the decision to
// reconnect is expected within that very call, and callers check the refresh count right after it.
void bringAbout(Rig &rig, Cause cause)
{
    switch (cause) {
    case Cause::PlaybackError:
        rig.event(libvlc_MediaPlayerEncounteredError);
        break;
    case Cause::Stall:
        // Exactly the limit for a frozen picture: stallWatch shows that 11,999 ms is still
        // tolerated.
        rig.clock.advance(12'000);
        rig.player.sampleTick();
        break;
    case Cause::NoPicture:
        // Without a picture the player waits longer, up to 30 s, before it gives up on the
        // opening.
        rig.clock.advance(30'000);
        rig.player.sampleTick();
        break;
    case Cause::LiveEnd:
        rig.event(libvlc_MediaPlayerEndReached);
        break;
    }
}

} // namespace

// Lets QVariant hold a Cause, which the test table of budget() needs for its column. The macro has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Cause)

class TestPlayerSampling : public QObject
{
    Q_OBJECT

private slots:
    void sampleReadsLibVlc()
    {
        Rig rig;
        // Entry -1 is libVLC's way to switch a track type off. The player must show it under its
        // own title, Kapalı, while the other titles pass through unchanged.
        rig.vlc.setTracks({{-1, "Disable"}, {1, "Türkçe"}, {2, "English"}}, {{-1, "Disable"}, {3, "Altyazı"}});
        rig.vlc.setSelectedTracks(1, 3);
        QVERIFY(rig.playShowing(rig.movie(), 90 * kMinuteMs, 4000));

        QCOMPARE(rig.player.positionMs(), 4000);
        QCOMPARE(rig.player.durationMs(), 90 * kMinuteMs);
        QVERIFY(rig.player.hasVideoFrame());
        QCOMPARE(rig.player.frameGeneration(), rig.player.generation());
        QCOMPARE(rig.player.audioTracks(),
                 (QVariantList{QVariantMap{{QStringLiteral("id"), -1}, {QStringLiteral("title"), QStringLiteral("Kapalı")}},
                               QVariantMap{{QStringLiteral("id"), 1}, {QStringLiteral("title"), QStringLiteral("Türkçe")}},
                               QVariantMap{{QStringLiteral("id"), 2},
                                           {QStringLiteral("title"), QStringLiteral("English")}}}));
        QCOMPARE(rig.player.subtitleTracks().size(), 2);
        QCOMPARE(rig.player.audioTrack(), 1);
        QCOMPARE(rig.player.subtitleTrack(), 3);
        // One list for audio and one for subtitles: libVLC hands over ownership of each, so a
        // sample that reads both must release both.
        QCOMPARE(rig.vlc.releasedDescriptionLists(), 2);
    }

    void tracksAreReadEveryTwoSeconds()
    {
        Rig rig;
        QVERIFY(rig.play(rig.movie()));
        // Opening the item already includes one reading of the tracks, and the interval counts
        // from there.
        QCOMPARE(rig.vlc.callsTo(kTrackDescriptions).size(), 1);
        rig.clock.advance(2000);
        QVERIFY(rig.tick());
        QCOMPARE(rig.vlc.callsTo(kTrackDescriptions).size(), 1);
        // The interval must be exceeded, not just reached: at 2000 ms nothing is read, at 2001 ms
        // the second reading comes.
        rig.clock.advance(1);
        QVERIFY(rig.tick());
        QCOMPARE(rig.vlc.callsTo(kTrackDescriptions).size(), 2);
    }

    void noPictureBeforeTheClockRuns()
    {
        // A size is known before the first frame; without a time it is no picture.
        Rig rig;
        rig.vlc.setVideoSize(320, 240);
        QVERIFY(rig.play(rig.movie()));
        QVERIFY(!rig.player.hasVideoFrame());
        // Any time above zero, here 40 ms, together with the known size makes the next sample
        // count as a picture.
        rig.vlc.setTime(40);
        QVERIFY(rig.tick());
        QVERIFY(rig.player.hasVideoFrame());
    }

    // The rows fit a permitted shortfall of 1 % of the length, but at least 2 s and at most 5 s.
    // For 100 min, 1 % would be 60 s, so 5 s applies; for 90 s it would be 0.9 s, so 2 s applies;
    // for 5 min it is 3 s exactly. An end time may also overshoot the length by up to 5 s, and
    // without a length nothing counts as complete.
    void completion_data()
    {
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("endMs");
        QTest::addColumn<bool>("complete");
        QTest::newRow("100 min, 4 s short") << qint64(6'000'000) << qint64(5'996'000) << true;
        QTest::newRow("100 min, 5 s short") << qint64(6'000'000) << qint64(5'995'000) << true;
        QTest::newRow("100 min, 6 s short") << qint64(6'000'000) << qint64(5'994'000) << false;
        QTest::newRow("90 s, 2 s short") << qint64(90'000) << qint64(88'000) << true;
        QTest::newRow("90 s, just over 2 s short") << qint64(90'000) << qint64(87'999) << false;
        QTest::newRow("5 min, 1 % short") << qint64(300'000) << qint64(297'000) << true;
        QTest::newRow("5 min, over 1 % short") << qint64(300'000) << qint64(296'999) << false;
        QTest::newRow("5 s beyond the length") << qint64(90'000) << qint64(95'000) << true;
        QTest::newRow("over 5 s beyond the length") << qint64(90'000) << qint64(95'001) << false;
        QTest::newRow("no length") << qint64(0) << qint64(0) << false;
    }

    void completion()
    {
        QFETCH(qint64, durationMs);
        QFETCH(qint64, endMs);
        QFETCH(bool, complete);
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), durationMs, 1000));
        // The end time is set without a tick in between, so the player still knows only the 1000
        // ms from before. It can report endMs only by taking one more sample after the end event.
        rig.vlc.setTime(endMs);
        rig.vlc.setPlaying(false);
        QSignalSpy progress(&rig.player, &DesktopPlayer::progress);
        QVERIFY(rig.end());

        QVERIFY(rig.player.active());
        QVERIFY(!rig.player.playing());
        QVERIFY(!rig.player.wantPlaying());
        QVERIFY(rig.player.controlsVisible());
        if (complete) {
            QCOMPARE(progress.count(), 1);
            QCOMPARE(progress.first(), progressOf(item(), endMs, durationMs, true));
            QCOMPARE(rig.player.positionMs(), endMs);
            QCOMPARE(rig.player.error(), QString());
        } else {
            // A broken-off film must not send progress marked as ended, or it would be recorded as
            // watched to the end.
            QCOMPARE(progress.count(), 0);
            QCOMPARE(rig.player.error(), kBrokenOff);
        }
        // Either way the media stays open where it ended.
        QVERIFY(!rig.vlc.calls().contains(QStringLiteral("libvlc_media_player_stop")));
        // Twice the five seconds of the periodic report, so a report that was still running would
        // show up in the count.
        rig.clock.advance(10'000);
        QVERIFY(rig.tick());
        QCOMPARE(progress.count(), complete ? 1 : 0);  // no periodic progress after the end
    }

    void finalSampleWaitsForTheOneInFlight()
    {
        // The end arrives while a sample is on its way: the final one follows it.
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), 90'000, 1000));
        // Holds the next reading of the time, counted from those already made, so that the sample
        // started below hangs halfway through.
        rig.vlc.holdCall(QStringLiteral("libvlc_media_player_get_time"), rig.timeReadings() + 1);
        rig.player.sampleTick();
        QVERIFY(rig.vlc.waitUntilHeld());
        // Set while the old sample hangs, 500 ms short of the length and so within the 2 s allowed
        // for 90 s. The expected report has to carry this time.
        rig.vlc.setTime(89'500);
        rig.event(libvlc_MediaPlayerEndReached);
        // Nothing can be reported while the sample is held, so a spy created before release()
        // misses no signal.
        QSignalSpy progress(&rig.player, &DesktopPlayer::progress);
        rig.vlc.release();
        QTRY_COMPARE(progress.count(), 1);
        QCOMPARE(progress.first(), progressOf(item(), 89'500, 90'000, true));
    }

    // The target is the smaller of the resume point and the length less one second, but never
    // below zero. With a length of 50 min, a resume point of 70 min gives 3,000,000 - 1000 =
    // 2,999,000 ms; with 1001 ms, a resume point of 600 gives 1 ms.
    void resumeTarget_data()
    {
        QTest::addColumn<qint64>("resumeMs");
        QTest::addColumn<qint64>("lengthMs");
        QTest::addColumn<qint64>("targetMs");
        QTest::newRow("inside the media") << qint64(20 * kMinuteMs) << qint64(50 * kMinuteMs) << qint64(20 * kMinuteMs);
        QTest::newRow("at the end") << qint64(50 * kMinuteMs) << qint64(50 * kMinuteMs)
                                    << qint64(50 * kMinuteMs - 1000);
        QTest::newRow("beyond the end") << qint64(70 * kMinuteMs) << qint64(50 * kMinuteMs)
                                        << qint64(50 * kMinuteMs - 1000);
        QTest::newRow("shorter than a second") << qint64(50 * kMinuteMs) << qint64(800) << qint64(0);
        QTest::newRow("exactly a second") << qint64(600) << qint64(1000) << qint64(0);
        QTest::newRow("just over a second") << qint64(600) << qint64(1001) << qint64(1);
    }

    void resumeTarget()
    {
        QFETCH(qint64, resumeMs);
        QFETCH(qint64, lengthMs);
        QFETCH(qint64, targetMs);
        Rig rig;
        rig.vlc.setLength(lengthMs);
        QVERIFY(rig.play(rig.movie(resumeMs)));
        // Not while libVLC is not yet playing: the seek would be lost.
        QCOMPARE(rig.vlc.callsTo(kSetTime), QStringList());
        // Until the seek happens the player shows the requested point as it was given, even when
        // it lies beyond the end. It is limited only once playback runs.
        QCOMPARE(rig.player.positionMs(), resumeMs);

        rig.vlc.setPlaying(true);
        QVERIFY(rig.tick());
        QCOMPARE(rig.player.positionMs(), targetMs);
        // The recorded call holds the function name, a space and the argument, so this checks the
        // target as well as the number of seeks. The comparison waits because the call may reach
        // libVLC after the tick has returned.
        QTRY_COMPARE(rig.vlc.callsTo(kSetTime), QStringList{kSetTime + QLatin1Char(' ') + QString::number(targetMs)});

        // Once only; afterwards libVLC's time is the position.
        rig.vlc.setTime(targetMs + 700);
        QVERIFY(rig.tick());
        QVERIFY(rig.tick());
        QCOMPARE(rig.vlc.callsTo(kSetTime).size(), 1);
        QCOMPARE(rig.player.positionMs(), targetMs + 700);
    }

    void liveNeverSeeksToAResumePoint()
    {
        Rig rig;
        QVariantMap media = rig.live();
        // A resume point slipped into live media has to be ignored: the position stays at the 5000
        // ms that libVLC reports, with no seek at all.
        media.insert(QStringLiteral("resumeMs"), 30'000);
        QVERIFY(rig.playShowing(media, 0, 5000));
        QVERIFY(rig.tick());
        QCOMPARE(rig.vlc.callsTo(kSetTime), QStringList());
        QCOMPARE(rig.player.positionMs(), 5000);
    }

    void sampleTakenBeforeASeekDoesNotMoveThePosition()
    {
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), 90 * kMinuteMs, 4000));
        rig.vlc.holdCall(QStringLiteral("libvlc_media_player_get_time"), rig.timeReadings() + 1);
        rig.player.sampleTick();
        QVERIFY(rig.vlc.waitUntilHeld());
        // The sample in flight was started before this seek. If its time were still applied, the
        // position would jump back from 30 min to about 4 s and then forward again.
        rig.player.seek(30 * kMinuteMs);
        rig.vlc.release();
        QTRY_VERIFY(!rig.player.sampling());
        QCOMPARE(rig.player.positionMs(), 30 * kMinuteMs);

        // Only the old sample is ignored. The next one, taken after the seek, moves the position
        // again.
        rig.vlc.setTime(30 * kMinuteMs + 250);
        QVERIFY(rig.tick());
        QCOMPARE(rig.player.positionMs(), 30 * kMinuteMs + 250);
    }

    void progressEveryFiveSeconds()
    {
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), 90 * kMinuteMs, 7000));
        QSignalSpy progress(&rig.player, &DesktopPlayer::progress);
        QVERIFY(rig.tick());
        QCOMPARE(progress.count(), 1);
        // A position libVLC confirmed is reported with the length.
        QCOMPARE(progress.first(), progressOf(item(), 7000, 90 * kMinuteMs, false));

        // As with the tracks, the interval has to be exceeded: no second report at 5000 ms, but
        // one at 5001 ms.
        rig.clock.advance(5000);
        QVERIFY(rig.tick());
        QCOMPARE(progress.count(), 1);
        rig.clock.advance(1);
        QVERIFY(rig.tick());
        QCOMPARE(progress.count(), 2);
    }

    // The limit is 12 s once a picture has been shown and 30 s before that, and reaching it
    // exactly is enough to reconnect. A viewer's pause or held controls suspend the watch, so
    // those rows stay quiet for a full minute, well past both limits.
    void stallWatch_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("held");
        QTest::addColumn<qint64>("quietMs");
        QTest::addColumn<bool>("reconnects");
        QTest::newRow("picture frozen just under 12 s") << true << false << false << qint64(11'999) << false;
        QTest::newRow("picture frozen 12 s") << true << false << false << qint64(12'000) << true;
        QTest::newRow("no picture just under 30 s") << false << false << false << qint64(29'999) << false;
        QTest::newRow("no picture 30 s") << false << false << false << qint64(30'000) << true;
        QTest::newRow("paused by the viewer") << true << true << false << qint64(60'000) << false;
        QTest::newRow("paused before any picture") << false << true << false << qint64(60'000) << false;
        QTest::newRow("menu held open") << true << false << true << qint64(60'000) << false;
        QTest::newRow("menu held, no picture") << false << false << true << qint64(60'000) << false;
    }

    void stallWatch()
    {
        QFETCH(bool, picture);
        QFETCH(bool, paused);
        QFETCH(bool, held);
        QFETCH(qint64, quietMs);
        QFETCH(bool, reconnects);
        Rig rig;
        if (picture)
            QVERIFY(rig.playShowing(rig.movie(), 90 * kMinuteMs, 4000));
        else
            QVERIFY(rig.play(rig.movie()));
        if (paused)
            rig.player.togglePause();
        if (held)
            rig.player.holdControls(true);

        QSignalSpy refresh(&rig.player, &DesktopPlayer::refreshRequested);
        // Ticks through the quiet spell, and one at its end.
        for (qint64 quiet = 0; quiet < quietMs; quiet += 5000) {
            // The last step is cut to fit, so a tick lands exactly on the edge: 11,999 ms is
            // walked as 5000, 5000 and 1999.
            rig.clock.advance(qMin<qint64>(5000, quietMs - quiet));
            // A tick that starts a reconnect may not complete a sample, so reconnecting is
            // accepted in place of a successful tick.
            QVERIFY(rig.tick() || rig.player.reconnecting());
        }
        QCOMPARE(refresh.count(), reconnects ? 1 : 0);
        QCOMPARE(rig.player.reconnecting(), reconnects);
        if (reconnects) {
            QVERIFY(!rig.player.playing());
            // With a picture already shown it stays up during the reconnect, and loading is
            // reported only if there was none.
            QCOMPARE(rig.player.loading(), !picture);
            // The old libVLC instance must be released as the very last call. The check waits,
            // since this may finish after the tick.
            QTRY_VERIFY(rig.vlc.calls().endsWith(QStringLiteral("libvlc_release")));
        }
    }

    void movingPositionIsProgress()
    {
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), 90 * kMinuteMs, 4000));
        QSignalSpy refresh(&rig.player, &DesktopPlayer::refreshRequested);
        // 101 ms a tick counts as moving; the watch never fires.
        qint64 time = 4000;
        for (int i = 0; i < 30; ++i) {
            // Thirty seconds of this pass, far over the 12 s limit, so even one step not counted
            // as movement for long enough would be noticed.
            time += 101;
            rig.vlc.setTime(time);
            rig.clock.advance(1000);
            QVERIFY(rig.tick());
        }
        QCOMPARE(refresh.count(), 0);

        // 100 ms a tick does not.
        for (int i = 0; i < 12; ++i) {
            // Each step is measured against the sample before it, not against the last movement:
            // the twelve steps add up to 1200 ms and still count as standing still. After 12 ×
            // 1000 ms the limit is reached and one refresh is asked for.
            time += 100;
            rig.vlc.setTime(time);
            rig.clock.advance(1000);
            rig.player.sampleTick();
            QTRY_VERIFY(!rig.player.sampling());
        }
        QCOMPARE(refresh.count(), 1);
    }

    void pauseRestartsTheStallWatch()
    {
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), 90 * kMinuteMs, 4000));
        QSignalSpy refresh(&rig.player, &DesktopPlayer::refreshRequested);
        rig.clock.advance(11'000);
        rig.player.togglePause();
        rig.clock.advance(60'000);
        QVERIFY(rig.tick());
        // Resuming must start a new 12 s. If the 11 s from before the pause still counted, one
        // more second would be enough and the tick at 11,999 ms would already reconnect.
        rig.player.togglePause();
        rig.clock.advance(11'999);
        QVERIFY(rig.tick());
        QCOMPARE(refresh.count(), 0);
        rig.clock.advance(1);
        rig.player.sampleTick();
        QCOMPARE(refresh.count(), 1);
    }

    void budget_data()
    {
        QTest::addColumn<Cause>("cause");
        QTest::addColumn<QString>("kind");
        QTest::newRow("playback error") << Cause::PlaybackError << QStringLiteral("movie");
        QTest::newRow("stall") << Cause::Stall << QStringLiteral("movie");
        QTest::newRow("no picture") << Cause::NoPicture << QStringLiteral("episode");
        QTest::newRow("end of a live stream") << Cause::LiveEnd << QStringLiteral("live");
    }

    // An item may be reconnected twice without the viewer's help, whatever the cause. The third
    // failure ends in an error instead of another request, and opening the same item again does
    // not refill the budget.
    void budget()
    {
        QFETCH(Cause, cause);
        QFETCH(QString, kind);
        Rig rig;
        // The end of access is worked out anew on each call, because causes such as a stall move
        // the clock forward.
        auto mediaNow = [&] { return media(item(kind), rig.clock.now() + kHourMs); };
        auto start = [&] {
            // NoPicture needs media that is open but has shown nothing, while the other causes
            // start from a running picture.
            return cause == Cause::NoPicture ? rig.play(mediaNow()) : rig.playShowing(mediaNow(), 60 * kMinuteMs, 4000);
        };
        QSignalSpy refresh(&rig.player, &DesktopPlayer::refreshRequested);
        QVERIFY(start());
        for (int attempt = 1; attempt <= 2; ++attempt) {
            bringAbout(rig, cause);
            QCOMPARE(refresh.count(), attempt);
            QVERIFY(rig.player.reconnecting());
            // The request names the item, which lets the receiver fetch media for it.
            QCOMPARE(refresh.last().first().toMap(), item(kind));
            QVERIFY(rig.play(mediaNow()));  // the repository's fresh media map
            QVERIFY(!rig.player.reconnecting());
            QCOMPARE(rig.player.error(), QString());
        }
        bringAbout(rig, cause);
        QCOMPARE(refresh.count(), 2);
        QCOMPARE(rig.player.error(), kUnavailable);
        QVERIFY(!rig.player.reconnecting());
        QVERIFY(!rig.player.wantPlaying());
        // The failed item stays open with its error showing and is not closed.
        QVERIFY(rig.player.active());

        // Another item starts with a budget of its own.
        QVERIFY(rig.play(media(item(kind, QStringLiteral("43")), rig.clock.now() + kHourMs)));
        bringAbout(rig, cause);
        QCOMPARE(refresh.count(), 3);
    }

    void reconnectTimeLimit()
    {
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), 60 * kMinuteMs, 4000));
        rig.event(libvlc_MediaPlayerEncounteredError);
        QVERIFY(rig.player.reconnecting());

        // A reconnect may wait 30 s for fresh media, counted from the moment it began. No new
        // media is ever supplied here, so the tick at exactly 30,000 ms turns the wait into an
        // error.
        rig.clock.advance(29'999);
        rig.player.sampleTick();
        QVERIFY(rig.player.reconnecting());
        QCOMPARE(rig.player.error(), QString());
        rig.clock.advance(1);
        rig.player.sampleTick();
        QVERIFY(!rig.player.reconnecting());
        QCOMPARE(rig.player.error(), kNoConnection);
        QVERIFY(rig.player.active());
    }

    void endOfALiveStreamReconnects()
    {
        Rig rig;
        QVERIFY(rig.playShowing(rig.live(), 0, 4000));
        QSignalSpy refresh(&rig.player, &DesktopPlayer::refreshRequested);
        rig.event(libvlc_MediaPlayerEndReached);
        QCOMPARE(refresh.count(), 1);
        QVERIFY(rig.player.reconnecting());
        QVERIFY(!rig.player.loading());  // the last picture stays up meanwhile
        // The wish to play survives, so the stream can go on once new media arrives.
        QVERIFY(rig.player.wantPlaying());
    }

    // The same expiry has to be noticed on three separate paths into the player, whichever comes
    // first.
    void accessEndsDuringPlayback_data()
    {
        QTest::addColumn<QString>("seenBy");
        QTest::newRow("tick") << QStringLiteral("tick");
        QTest::newRow("sample") << QStringLiteral("sample");
        QTest::newRow("event") << QStringLiteral("event");
    }

    void accessEndsDuringPlayback()
    {
        QFETCH(QString, seenBy);
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), 60 * kMinuteMs, 4000));
        QSignalSpy refresh(&rig.player, &DesktopPlayer::refreshRequested);
        rig.clock.advance(kHourMs);
        if (seenBy == QLatin1String("tick")) {
            rig.player.sampleTick();
        } else if (seenBy == QLatin1String("sample")) {
            // A bare sample with the current generation and the valid mark: it passes the checks
            // that drop stale samples, so the expiry check is what it meets.
            DesktopPlayer::Snapshot sample;
            sample.generation = rig.player.generation();
            sample.valid = true;
            rig.player.applySample(sample);
        } else {
            rig.event(libvlc_MediaPlayerPlaying);
        }
        QCOMPARE(rig.player.error(), kEnded);
        QVERIFY(!rig.player.playing());
        QVERIFY(rig.player.active());
        // Ended access is not a broken connection, so no reconnect may be requested.
        QCOMPARE(refresh.count(), 0);
        QTRY_VERIFY(rig.vlc.calls().endsWith(QStringLiteral("libvlc_release")));
    }

    // Any share below 100 % means buffering. Finite values are limited to 0 to 100 first, so 250
    // ends the buffering and -3 starts it, while NaN and infinity leave the state as it was.
    void buffering_data()
    {
        QTest::addColumn<QList<float>>("values");
        QTest::addColumn<bool>("buffering");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float infinity = std::numeric_limits<float>::infinity();
        QTest::newRow("40 %") << QList<float>{40} << true;
        QTest::newRow("40 % then 100 %") << QList<float>{40, 100} << false;
        QTest::newRow("NaN changes nothing") << QList<float>{40, nan} << true;
        QTest::newRow("NaN alone") << QList<float>{nan} << false;
        QTest::newRow("infinity changes nothing") << QList<float>{40, infinity} << true;
        QTest::newRow("over 100 % is 100 %") << QList<float>{40, 250} << false;
        QTest::newRow("below 0 % is 0 %") << QList<float>{-3} << true;
    }

    void buffering()
    {
        QFETCH(QList<float>, values);
        QFETCH(bool, buffering);
        Rig rig;
        QVERIFY(rig.play(rig.movie()));
        QSignalSpy changes(&rig.player, &DesktopPlayer::stateChanged);
        // Through libVLC's event thread, then an opening event as a marker.
        for (float value : values)
            rig.vlc.fireEvent(libvlc_MediaPlayerBuffering, value);
        rig.vlc.fireEvent(libvlc_MediaPlayerOpening);
        // Every finite value is expected to cause one stateChanged, the non-finite ones none, and
        // the opening event one more. For 40 and NaN that makes 2, and reaching the count shows
        // that the events before the marker have been dealt with.
        int handled = 1;
        for (float value : values)
            handled += std::isfinite(value) ? 1 : 0;
        QTRY_COMPARE(changes.count(), handled);
        QCOMPARE(rig.player.buffering(), buffering);
    }

    void playingAndPausedEvents()
    {
        Rig rig;
        QVERIFY(rig.play(rig.movie()));
        QVERIFY(rig.player.loading());
        rig.event(libvlc_MediaPlayerBuffering, 20);
        QVERIFY(rig.player.buffering());
        rig.event(libvlc_MediaPlayerPlaying);
        QVERIFY(rig.player.playing());
        QVERIFY(!rig.player.loading());
        QVERIFY(!rig.player.buffering());

        // Lets the controls hide first, so their return can only come from the paused event.
        rig.clock.advance(2000);
        QVERIFY(rig.tick());
        QVERIFY(!rig.player.controlsVisible());
        rig.event(libvlc_MediaPlayerPaused);
        QVERIFY(!rig.player.playing());
        QVERIFY(rig.player.controlsVisible());
        QVERIFY(rig.player.wantPlaying());  // libVLC paused, not the viewer
    }

    void staleEventsAndSamplesAreDropped()
    {
        Rig rig;
        QVERIFY(rig.play(rig.movie()));
        // Opening the second item gives the player a new generation, which makes this number
        // stale.
        const qint64 old = rig.player.generation();
        QVERIFY(rig.play(media(item(QStringLiteral("movie"), QStringLiteral("43")), kStartMs + kHourMs)));
        QSignalSpy changes(&rig.player, &DesktopPlayer::stateChanged);

        rig.player.handlePlayerEvent(old, libvlc_MediaPlayerPlaying, 100);
        DesktopPlayer::Snapshot sample;
        sample.generation = old;
        sample.valid = true;
        // Times that would be plain to see: had either sample been accepted, position and duration
        // would no longer be 0.
        sample.timeMs = 70'000;
        sample.lengthMs = 80'000;
        rig.player.applySample(sample);
        // Now the generation is right and only the valid mark speaks against the sample, so this
        // covers the second reason for dropping it.
        sample.generation = rig.player.generation();
        sample.valid = false;  // the session was stopping when it was taken
        rig.player.applySample(sample);

        QCOMPARE(changes.count(), 0);
        QVERIFY(!rig.player.playing());
        QCOMPARE(rig.player.positionMs(), 0);
        QCOMPARE(rig.player.durationMs(), 0);
    }

    void controlsHideWhenIdle()
    {
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), 60 * kMinuteMs, 4000));
        rig.clock.advance(1999);
        QVERIFY(rig.tick());
        QVERIFY(rig.player.controlsVisible());
        // Two seconds without interaction, reached exactly, hide the controls.
        rig.clock.advance(1);
        QVERIFY(rig.tick());
        QVERIFY(!rig.player.controlsVisible());

        rig.player.interact();
        QVERIFY(rig.player.controlsVisible());
        rig.player.holdControls(true);
        // Five times the idle limit, to show that held controls ignore it.
        rig.clock.advance(10'000);
        QVERIFY(rig.tick());
        QVERIFY(rig.player.controlsVisible());
        rig.player.holdControls(false);
        rig.clock.advance(2000);
        QVERIFY(rig.tick());
        QVERIFY(!rig.player.controlsVisible());
    }

    void pausedControlsStay()
    {
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), 60 * kMinuteMs, 4000));
        rig.player.togglePause();
        // The viewer's wish and libVLC's report reach the player separately, so the test delivers
        // both to get a true pause.
        rig.event(libvlc_MediaPlayerPaused);
        rig.clock.advance(10'000);
        QVERIFY(rig.tick());
        QVERIFY(rig.player.controlsVisible());
    }

    void tickReportsEveryTime()
    {
        Rig rig;
        QSignalSpy changes(&rig.player, &DesktopPlayer::stateChanged);
        rig.player.sampleTick();
        QCOMPARE(changes.count(), 0);  // nothing open
        QVERIFY(rig.play(rig.movie()));
        // Discards the signals from opening, so the count below belongs to the single tick.
        changes.clear();
        rig.player.sampleTick();
        // The signal is expected within the call itself and without any change in the media, so
        // listeners can rely on one per tick while something is open.
        QCOMPARE(changes.count(), 1);
    }
};

// Runs the tests on a QCoreApplication, without a display. The moc output has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPlayerSampling)
#include "tst_playersampling.moc"
