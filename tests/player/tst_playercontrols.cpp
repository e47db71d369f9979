/*
 * Drives the player's viewer controls against a scripted libVLC, with a clock moved by hand and
 * sample ticks made on request. A control changes the player's own state at once, while the libVLC
 * call follows on a command queue, so calls are polled, or checked for absence after the queue has
 * drained. Many tests first let the controls hide, because showing them again is how the player
 * marks an accepted action, and sometimes a refused one. The later tests cover the order of
 * episodes, the countdown after a finished one and its effect on opening the next.
 */
#include "playertestdata.h"

#include <QSignalSpy>
#include <QTest>

using namespace playertest;

namespace {

constexpr qint64 kMinuteMs = 60'000;
const QString kSetTime = QStringLiteral("libvlc_media_player_set_time");

// Adds the fields that episode order is judged by. The default series and scope let two calls
// differ only in id and numbers, so a row changes just what it is about.
QVariantMap episode(const QString &id, int season, int number, const QString &series = QStringLiteral("s1"),
                    const QString &scope = kScope)
{
    QVariantMap e = item(QStringLiteral("episode"), id, scope);
    e.insert(QStringLiteral("seriesID"), series);
    e.insert(QStringLiteral("season"), season);
    e.insert(QStringLiteral("episode"), number);
    return e;
}

// Takes the media by value, so the caller's map stays without a next item.
QVariantMap withNext(QVariantMap media, const QVariantMap &next)
{
    media.insert(QStringLiteral("next"), next);
    return media;
}

// Uses the player's own conversion, so these tests judge the same keys that the player builds from
// an item.
EpisodeKey keyOf(const QVariantMap &item)
{
    return DesktopPlayer::episodeKeyFromItem(item);
}

// Hides the controls the way an idle viewer does: playing, two quiet seconds.
bool hideControls(Rig &rig)
{
    rig.event(libvlc_MediaPlayerPlaying);
    // Exactly 2000 ms is enough, but the clock alone hides nothing: it takes the tick below. At
    // 1999 ms the controls still show, as interactShowsTheControls checks.
    rig.clock.advance(2000);
    return rig.tick() && !rig.player.controlsVisible();
}

} // namespace

class TestPlayerControls : public QObject
{
    Q_OBJECT

private slots:
    // Volume is clamped to 0 to 100 rather than refused: 150 is stored as 100 and -5 as 0.
    void volume_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("stored");
        QTest::newRow("above the top") << 150 << 100;
        QTest::newRow("below zero") << -5 << 0;
        QTest::newRow("inside") << 40 << 40;
        QTest::newRow("top") << 100 << 100;
    }

    void volume()
    {
        QFETCH(int, requested);
        QFETCH(int, stored);
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), 60 * kMinuteMs, 4000));
        QVERIFY(hideControls(rig));
        rig.player.setVolume(requested);
        QCOMPARE(rig.player.volume(), stored);
        QVERIFY(rig.player.controlsVisible());
        // libVLC has to get the clamped value, not the requested one. The call comes from the
        // queue, hence the polling.
        QTRY_VERIFY(rig.vlc.calls().contains(QStringLiteral("libvlc_audio_set_volume %1").arg(stored)));
    }

    void storedControlsReachTheNextStart()
    {
        Rig rig;
        rig.player.setVolume(30);
        rig.player.setMuted(true);
        rig.player.setRate(1.5);
        rig.player.setAspect(QStringLiteral("4:3"));
        QCOMPARE(rig.vlc.calls(), QStringList());  // nothing open: only stored
        QVERIFY(rig.play(rig.movie()));
        for (const char *call : {"libvlc_audio_set_volume 30", "libvlc_audio_set_mute 1",
                                 "libvlc_media_player_set_rate 1.5", "libvlc_video_set_aspect_ratio 4:3"}) {
            // Opening playback sends the stored values, so settings made before the start are not
            // lost.
            QVERIFY2(rig.vlc.calls().contains(QString::fromLatin1(call)), call);
        }
    }

    void mute()
    {
        Rig rig;
        QVERIFY(rig.play(rig.movie()));
        rig.player.setMuted(true);
        QVERIFY(rig.player.muted());
        // Waiting here keeps the two calls apart, and guarantees that the list is not empty when
        // last() is used below.
        QTRY_VERIFY(rig.vlc.calls().contains(QStringLiteral("libvlc_audio_set_mute 1")));
        rig.player.setMuted(false);
        QVERIFY(!rig.player.muted());
        QTRY_COMPARE(rig.vlc.callsTo(QStringLiteral("libvlc_audio_set_mute")).last(),
                     QStringLiteral("libvlc_audio_set_mute 0"));
    }

    // Rates are matched exactly against a fixed list. 1.5000001 is refused and not rounded to 1.5,
    // and a live channel refuses even a listed rate.
    void rate_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("requested");
        QTest::addColumn<bool>("taken");
        for (double rate : {0.5, 0.75, 1.0, 1.25, 1.5, 2.0})
            QTest::addRow("%g", rate) << QStringLiteral("movie") << rate << true;
        QTest::newRow("1.1") << QStringLiteral("movie") << 1.1 << false;
        QTest::newRow("nearly 1.5") << QStringLiteral("movie") << 1.5000001 << false;
        QTest::newRow("0") << QStringLiteral("movie") << 0.0 << false;
        QTest::newRow("4") << QStringLiteral("movie") << 4.0 << false;
        QTest::newRow("live channel") << QStringLiteral("live") << 1.5 << false;
    }

    void rate()
    {
        QFETCH(QString, kind);
        QFETCH(double, requested);
        QFETCH(bool, taken);
        Rig rig;
        QVERIFY(rig.playShowing(media(item(kind), kStartMs + kHourMs), 60 * kMinuteMs, 4000));
        QVERIFY(hideControls(rig));
        rig.player.setRate(2.0 == requested ? 0.5 : 2.0);  // so that a taken value is a change
        // An accepted rate shows the controls, so they are hidden again before the call under
        // test.
        QVERIFY(hideControls(rig));
        // Read back rather than assumed, because the live channel refuses the preparing value as
        // well and keeps the rate it had.
        const double before = rig.player.rate();
        QSignalSpy changes(&rig.player, &DesktopPlayer::stateChanged);
        rig.player.setRate(requested);
        QCOMPARE(rig.player.rate(), taken ? requested : before);
        // A refused rate is ignored entirely: not even the controls show.
        QCOMPARE(rig.player.controlsVisible(), taken);
        QCOMPARE(changes.count(), taken ? 1 : 0);
        if (taken) {
            QTRY_COMPARE(rig.vlc.callsTo(QStringLiteral("libvlc_media_player_set_rate")).last(),
                         QStringLiteral("libvlc_media_player_set_rate %1").arg(requested));
        }
    }

    // An empty second column marks a value that is refused. Matching is exact, so the lower-case
    // form of the automatic setting is refused too.
    void aspect_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("call");
        QTest::newRow("16:9") << QStringLiteral("16:9") << QStringLiteral("16:9");
        QTest::newRow("4:3") << QStringLiteral("4:3") << QStringLiteral("4:3");
        QTest::newRow("automatic is libVLC's default") << QStringLiteral("Otomatik") << QStringLiteral("(default)");
        QTest::newRow("21:9 is not offered") << QStringLiteral("21:9") << QString();
        QTest::newRow("lower case") << QStringLiteral("otomatik") << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void aspect()
    {
        QFETCH(QString, requested);
        QFETCH(QString, call);
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), 60 * kMinuteMs, 4000));
        QVERIFY(hideControls(rig));
        // Starting playback can send an aspect of its own. Clearing the log leaves only what the
        // next call causes.
        rig.vlc.clearCalls();
        rig.player.setAspect(requested);
        // A refused value leaves the automatic setting that the player started with.
        QCOMPARE(rig.player.aspect(), call.isEmpty() ? QStringLiteral("Otomatik") : requested);
        QCOMPARE(rig.player.controlsVisible(), !call.isEmpty());
        QVERIFY(rig.tick());  // its sample task runs after the drain
        QCOMPARE(rig.vlc.callsTo(QStringLiteral("libvlc_video_set_aspect_ratio")),
                 call.isEmpty() ? QStringList() : QStringList{QStringLiteral("libvlc_video_set_aspect_ratio ") + call});
    }

    // The step is in seconds, positions in milliseconds. From 10,000 a step of -30 would reach
    // -20,000 and stops at 0; from ten seconds before the end, +30 stops at the length.
    void seekBy_data()
    {
        QTest::addColumn<qint64>("fromMs");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<qint64>("targetMs");
        const qint64 length = 60 * kMinuteMs;
        QTest::newRow("back past the start") << qint64(10'000) << -30 << qint64(0);
        QTest::newRow("forward past the end") << length - 10'000 << 30 << length;
        QTest::newRow("forward") << qint64(10'000) << 30 << qint64(40'000);
        QTest::newRow("back") << qint64(50'000) << -10 << qint64(40'000);
    }

    void seekBy()
    {
        QFETCH(qint64, fromMs);
        QFETCH(int, seconds);
        QFETCH(qint64, targetMs);
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), 60 * kMinuteMs, fromMs));
        QCOMPARE(rig.player.positionMs(), fromMs);
        rig.player.seekBy(seconds);
        // The position jumps to the target at once, without waiting for a sample to read it back
        // from libVLC.
        QCOMPARE(rig.player.positionMs(), targetMs);
        QTRY_COMPARE(rig.vlc.callsTo(kSetTime), QStringList{kSetTime + QLatin1Char(' ') + QString::number(targetMs)});
    }

    void seekClamps_data()
    {
        QTest::addColumn<qlonglong>("requested");
        QTest::addColumn<qlonglong>("targetMs");
        QTest::newRow("negative") << qlonglong(-5) << qlonglong(0);
        QTest::newRow("beyond the end") << qlonglong(99 * kMinuteMs) << qlonglong(60 * kMinuteMs);
        // The largest possible request must end at the length like any other, 3,600,000 ms here,
        // without overflowing on the way.
        QTest::newRow("far beyond") << std::numeric_limits<qlonglong>::max() << qlonglong(60 * kMinuteMs);
        QTest::newRow("inside") << qlonglong(123'456) << qlonglong(123'456);
    }

    void seekClamps()
    {
        QFETCH(qlonglong, requested);
        QFETCH(qlonglong, targetMs);
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), 60 * kMinuteMs, 4000));
        rig.player.seek(requested);
        QCOMPARE(rig.player.positionMs(), targetMs);
        // One request leads to one seek in libVLC, even when the target had to be clamped.
        QTRY_COMPARE(rig.vlc.callsTo(kSetTime).size(), 1);
    }

    // Three separate reasons to refuse. The live row has a length and the expired row is a movie
    // with one, so neither is refused for a missing length.
    void seekThatDoesNotApply_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("lengthMs");
        QTest::addColumn<bool>("expired");
        QTest::newRow("length unknown") << QStringLiteral("movie") << qint64(0) << false;
        QTest::newRow("live channel") << QStringLiteral("live") << qint64(60 * kMinuteMs) << false;
        QTest::newRow("access expired") << QStringLiteral("movie") << qint64(60 * kMinuteMs) << true;
    }

    void seekThatDoesNotApply()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, lengthMs);
        QFETCH(bool, expired);
        Rig rig;
        QVERIFY(rig.playShowing(media(item(kind), kStartMs + kHourMs), lengthMs, 4000));
        QVERIFY(hideControls(rig));
        // The media was opened with access ending one hour after the start, and this uses up that
        // hour.
        if (expired)
            rig.clock.advance(kHourMs);
        rig.player.seek(20'000);
        QVERIFY(rig.player.controlsVisible());  // only the controls show
        QCOMPARE(rig.player.positionMs(), 4000);
        // An empty list proves something only after the queue has run; before that a wrong call
        // could still be on its way.
        QVERIFY(rig.commandsDrained());
        QCOMPARE(rig.vlc.callsTo(kSetTime), QStringList());
    }

    void seekWithoutASession()
    {
        Rig rig;
        rig.player.open(rig.movie(30'000));  // no window: nothing started
        rig.player.seek(10'000);
        // With no session the seek is dropped, and the position still shows the resume point the
        // media was opened with.
        QCOMPARE(rig.player.positionMs(), 30'000);
    }

    void viewerSeekBeforePlaybackRunsReplacesTheResumePoint()
    {
        Rig rig;
        // Set before playing, because a seek with an unknown length is refused.
        rig.vlc.setLength(60 * kMinuteMs);
        QVERIFY(rig.play(rig.movie(30 * kMinuteMs)));  // length known, libVLC not playing yet
        rig.player.seek(5 * kMinuteMs);
        QCOMPARE(rig.player.positionMs(), 5 * kMinuteMs);

        // The first seek went out before libVLC was playing. This lets the next tick see playback
        // running, which is when the pending position is sent again.
        rig.vlc.setPlaying(true);
        QVERIFY(rig.tick());
        QCOMPARE(rig.player.positionMs(), 5 * kMinuteMs);
        // Asked again once libVLC plays, where the viewer asked, not the old point.
        QTRY_COMPARE(rig.vlc.callsTo(kSetTime),
                     (QStringList{kSetTime + QStringLiteral(" 300000"), kSetTime + QStringLiteral(" 300000")}));
    }

    void togglePause()
    {
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), 60 * kMinuteMs, 4000));
        QVERIFY(hideControls(rig));
        rig.player.togglePause();
        // Both flags turn on the viewer's request: what is wanted, and what the interface shows as
        // playing.
        QVERIFY(!rig.player.wantPlaying());
        QVERIFY(!rig.player.playing());  // at once, before libVLC confirms
        QVERIFY(rig.player.controlsVisible());
        QTRY_COMPARE(rig.vlc.callsTo(QStringLiteral("libvlc_media_player_set_pause")),
                     QStringList{QStringLiteral("libvlc_media_player_set_pause 1")});
        rig.player.togglePause();
        QVERIFY(rig.player.wantPlaying());
        QVERIFY(rig.player.playing());
        // Waits for the second call first, so that last() below cannot still return the pause.
        QTRY_COMPARE(rig.vlc.callsTo(QStringLiteral("libvlc_media_player_set_pause")).size(), 2);
        QCOMPARE(rig.vlc.callsTo(QStringLiteral("libvlc_media_player_set_pause")).last(),
                 QStringLiteral("libvlc_media_player_set_pause 0"));
    }

    void togglePauseWithoutPlayback()
    {
        Rig waiting;
        waiting.player.open(waiting.movie());  // no window yet
        waiting.player.togglePause();
        // With nothing to pause the wish to play stays, so the toggle does not turn into a stored
        // pause. The controls show all the same.
        QVERIFY(waiting.player.wantPlaying());
        QVERIFY(waiting.player.controlsVisible());

        Rig expired;
        QVERIFY(expired.play(expired.movie()));
        expired.clock.advance(kHourMs);
        expired.player.togglePause();
        // Expired access blocks the toggle as well: neither the wish changes nor does a call reach
        // libVLC.
        QVERIFY(expired.player.wantPlaying());
        QVERIFY(expired.commandsDrained());
        QCOMPARE(expired.vlc.callsTo(QStringLiteral("libvlc_media_player_set_pause")), QStringList());
    }

    void togglePauseAfterTheEndReplaysFromTheStart()
    {
        Rig rig;
        // Opened at a resume point on purpose, so the first run makes one resume seek and a second
        // one during the replay would be noticed.
        QVERIFY(rig.playShowing(rig.movie(25 * kMinuteMs), 60 * kMinuteMs, 25 * kMinuteMs));
        rig.vlc.setTime(60 * kMinuteMs - 500);
        rig.vlc.setPlaying(false);
        QVERIFY(rig.end());
        // Reaching the end clears the wish to play, so the next toggle means play again.
        QVERIFY(!rig.player.wantPlaying());
        const qsizetype starts = rig.vlc.callsTo(QStringLiteral("libvlc_new")).size();

        rig.vlc.setTime(0);
        rig.vlc.setPlaying(true);
        // Taken before the toggle, so the wait below cannot be satisfied by a reading from the
        // first run.
        const int readings = rig.timeReadings();
        rig.player.togglePause();
        QVERIFY(rig.player.wantPlaying());
        QCOMPARE(rig.player.positionMs(), 0);
        QCOMPARE(rig.player.item(), item());
        QTRY_VERIFY(rig.timeReadings() > readings && !rig.player.sampling());
        // One more libvlc_new means that the replay is a fresh start and not a seek within the
        // ended run.
        QCOMPARE(rig.vlc.callsTo(QStringLiteral("libvlc_new")).size(), starts + 1);
        QVERIFY(rig.tick());
        QCOMPARE(rig.vlc.callsTo(kSetTime).size(), 1);  // only the first run's resume seek
        QCOMPARE(rig.player.positionMs(), 0);
    }

    void holdsNeverGoBelowZero()
    {
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), 60 * kMinuteMs, 4000));
        rig.player.holdControls(false);
        rig.player.holdControls(false);
        rig.player.holdControls(true);  // one hold, not a count of −1
        QSignalSpy refresh(&rig.player, &DesktopPlayer::refreshRequested);
        // Ten times the idle limit. One hold has to keep the controls visible and also hold back
        // the refresh request.
        rig.clock.advance(20'000);
        QVERIFY(rig.tick());
        QVERIFY(rig.player.controlsVisible());
        QCOMPARE(refresh.count(), 0);
    }

    void closeForgetsTheHolds()
    {
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), 60 * kMinuteMs, 4000));
        // Left unbalanced on purpose. Closing has to drop it, or the next session would begin with
        // its controls held.
        rig.player.holdControls(true);
        rig.player.close();
        QVERIFY(rig.playShowing(rig.movie(), 60 * kMinuteMs, 4000));
        QSignalSpy refresh(&rig.player, &DesktopPlayer::refreshRequested);
        // Twelve seconds without a hold bring one refresh request. Had the old hold survived, the
        // count would be 0, as in the test above.
        rig.clock.advance(12'000);
        rig.player.sampleTick();
        QCOMPARE(refresh.count(), 1);
    }

    void fullScreen()
    {
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), 60 * kMinuteMs, 4000));
        QVERIFY(hideControls(rig));
        rig.player.setFullScreen(false);
        QVERIFY(!rig.player.fullScreen());
        // Setting the mode counts as a viewer action, so hidden controls come back.
        QVERIFY(rig.player.controlsVisible());
        rig.player.setFullScreen(true);
        QVERIFY(rig.player.fullScreen());
    }

    // An id is accepted only if it is in the track list read from libVLC. -1 is the entry that
    // turns subtitles off and follows the same rule.
    void selectTrack_data()
    {
        QTest::addColumn<bool>("audio");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("known");
        QTest::newRow("audio in the list") << true << 2 << true;
        QTest::newRow("audio not in the list") << true << 9 << false;
        QTest::newRow("subtitles off") << false << -1 << true;
        QTest::newRow("subtitle in the list") << false << 3 << true;
        QTest::newRow("subtitle not in the list") << false << 4 << false;
    }

    void selectTrack()
    {
        QFETCH(bool, audio);
        QFETCH(int, id);
        QFETCH(bool, known);
        Rig rig;
        rig.vlc.setTracks({{-1, "Disable"}, {1, "Türkçe"}, {2, "English"}}, {{-1, "Disable"}, {3, "Türkçe"}});
        rig.vlc.setSelectedTracks(1, 3);
        QVERIFY(rig.playShowing(rig.movie(), 60 * kMinuteMs, 4000));
        QVERIFY(hideControls(rig));
        if (audio)
            rig.player.selectAudio(id);
        else
            rig.player.selectSubtitle(id);
        // The controls show even when the id is refused, unlike with a refused rate or aspect.
        QVERIFY(rig.player.controlsVisible());
        // A refused choice leaves the tracks libVLC had selected, 1 for audio and 3 for subtitles.
        QCOMPARE(audio ? rig.player.audioTrack() : rig.player.subtitleTrack(), known ? id : (audio ? 1 : 3));
        QVERIFY(rig.commandsDrained());
        const QString call = audio ? QStringLiteral("libvlc_audio_set_track") : QStringLiteral("libvlc_video_set_spu");
        QCOMPARE(rig.vlc.callsTo(call), known ? QStringList{call + QLatin1Char(' ') + QString::number(id)} : QStringList());
    }

    void subtitlesOffNeedsTheOffEntry()
    {
        Rig rig;
        rig.vlc.setTracks({{1, "Türkçe"}}, {{3, "Türkçe"}});
        rig.vlc.setSelectedTracks(1, 3);
        QVERIFY(rig.playShowing(rig.movie(), 60 * kMinuteMs, 4000));
        // This list has no -1 entry, so there is no off state to select and track 3 stays.
        rig.player.selectSubtitle(-1);
        QCOMPARE(rig.player.subtitleTrack(), 3);
    }

    void selectionWithoutASession()
    {
        Rig rig;
        QSignalSpy changes(&rig.player, &DesktopPlayer::stateChanged);
        rig.player.selectAudio(1);
        rig.player.selectSubtitle(-1);
        // Without a session there are no tracks to choose from, and the calls do not even report a
        // change.
        QCOMPARE(changes.count(), 0);
    }

    void selectionOutlivesAnOlderSample()
    {
        // A sample asked for before the choice reads the old track; the choice stays.
        Rig rig;
        rig.vlc.setTracks({{1, "Türkçe"}, {2, "English"}}, {{-1, "Disable"}, {3, "Türkçe"}});
        rig.vlc.setSelectedTracks(1, 3);
        QVERIFY(rig.playShowing(rig.movie(), 60 * kMinuteMs, 4000));
        // Far enough ahead for the next sample to read the track lists again; the hold below
        // depends on that read.
        rig.clock.advance(2001);
        // Stops the sample inside libVLC, so both choices are made while it is still under way.
        rig.vlc.holdCall(QStringLiteral("libvlc_audio_get_track_description"), 2);
        rig.player.sampleTick();
        QVERIFY(rig.vlc.waitUntilHeld());
        rig.player.selectAudio(2);
        rig.player.selectSubtitle(-1);
        rig.vlc.release();
        QTRY_VERIFY(!rig.player.sampling());
        // The held sample finished after the choices but was asked for before them, so its older
        // tracks must not overwrite 2 and -1.
        QCOMPARE(rig.player.audioTrack(), 2);
        QCOMPARE(rig.player.subtitleTrack(), -1);

        // A sample asked for afterwards is libVLC's word again.
        rig.vlc.setSelectedTracks(2, 3);
        rig.clock.advance(2001);
        QVERIFY(rig.tick());
        QCOMPARE(rig.player.subtitleTrack(), 3);
    }

    // Only the sign counts: any negative direction becomes -1, and zero or more becomes 1. So -7
    // moves one channel down and 9 moves one up.
    void switchChannel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<int>("requested");  // 0: nothing
        QTest::newRow("down") << QStringLiteral("live") << -1 << false << -1;
        QTest::newRow("far down") << QStringLiteral("live") << -7 << false << -1;
        QTest::newRow("up") << QStringLiteral("live") << 1 << false << 1;
        QTest::newRow("zero is up") << QStringLiteral("live") << 0 << false << 1;
        QTest::newRow("far up") << QStringLiteral("live") << 9 << false << 1;
        QTest::newRow("a movie") << QStringLiteral("movie") << 1 << false << 0;
        QTest::newRow("access expired") << QStringLiteral("live") << 1 << true << 0;
    }

    void switchChannel()
    {
        QFETCH(QString, kind);
        QFETCH(int, direction);
        QFETCH(bool, expired);
        QFETCH(int, requested);
        Rig rig;
        // The length stays 0, as switching channels does not depend on one.
        QVERIFY(rig.playShowing(media(item(kind), kStartMs + kHourMs), 0, 4000));
        QVERIFY(hideControls(rig));
        if (expired)
            rig.clock.advance(kHourMs);
        QSignalSpy channel(&rig.player, &DesktopPlayer::channelRequested);
        QSignalSpy changes(&rig.player, &DesktopPlayer::stateChanged);
        rig.player.switchChannel(direction);
        QCOMPARE(channel.count(), requested ? 1 : 0);
        if (requested)
            QCOMPARE(channel.first().first().toInt(), requested);
        // Nothing else: the player stays as it is until the repository answers.
        QCOMPARE(changes.count(), 0);
        QVERIFY(rig.player.active());
    }

    // Each candidate is compared with season 2, episode 5. The season decides first, so 3x1 is
    // later although 1 is less than 5, and 1x9 is earlier although 9 is greater. Higher numbers do
    // not help if the episode id is the same or empty, or if series or scope differ.
    void laterEpisode_data()
    {
        QTest::addColumn<QVariantMap>("next");
        QTest::addColumn<bool>("later");
        QTest::newRow("next in the season") << episode(QStringLiteral("e6"), 2, 6) << true;
        QTest::newRow("skipping ahead") << episode(QStringLiteral("e9"), 2, 9) << true;
        QTest::newRow("next season") << episode(QStringLiteral("f1"), 3, 1) << true;
        QTest::newRow("earlier season") << episode(QStringLiteral("d9"), 1, 9) << false;
        QTest::newRow("earlier in the season") << episode(QStringLiteral("e4"), 2, 4) << false;
        QTest::newRow("same numbers") << episode(QStringLiteral("e5b"), 2, 5) << false;
        QTest::newRow("same episode id") << episode(QStringLiteral("e5"), 2, 6) << false;
        QTest::newRow("no id") << episode(QString(), 2, 6) << false;
        QTest::newRow("other series") << episode(QStringLiteral("e6"), 2, 6, QStringLiteral("s2")) << false;
        QTest::newRow("no series") << episode(QStringLiteral("e6"), 2, 6, QString()) << false;
        QTest::newRow("other scope")
            << episode(QStringLiteral("e6"), 2, 6, QStringLiteral("s1"), QStringLiteral("account-7:4")) << false;
    }

    void laterEpisode()
    {
        QFETCH(QVariantMap, next);
        QFETCH(bool, later);
        const QVariantMap current = episode(QStringLiteral("e5"), 2, 5);
        QCOMPARE(isLaterEpisode(keyOf(current), keyOf(next)), later);

        // A series without an id or a scope is never followed.
        QVariantMap bare = current;
        bare.insert(QStringLiteral("seriesID"), QString());
        // Emptied on both sides so that the two ids are equal: matching empty ids must still not
        // pass as one series.
        next.insert(QStringLiteral("seriesID"), QString());
        QVERIFY(!isLaterEpisode(keyOf(bare), keyOf(next)));
    }

    void timerArming()
    {
        const EpisodeKey current = keyOf(episode(QStringLiteral("e5"), 2, 5));
        const EpisodeKey next = keyOf(episode(QStringLiteral("e6"), 2, 6));
        NextEpisodeTimer timer;
        QVERIFY(!timer.arm(current, next, 0, 1000));  // no length
        // An episode cannot be its own successor, so the timer is not armed.
        QVERIFY(!timer.arm(current, current, 60'000, 1000));
        QVERIFY(timer.arm(current, next, 60'000, 1000));
        // The deadline is the time of arming plus five seconds: 1000 + 5000.
        QCOMPARE(timer.deadline, 6000);
        QVERIFY(!timer.arm(current, next, 60'000, 2000));  // already armed
        // Arming again at 2000 would have moved the deadline to 7000. Repeated calls must not
        // stretch a running countdown.
        QCOMPARE(timer.deadline, 6000);

        NextEpisodeTimer cancelled;
        // Cancelling works ahead of time too: a timer cancelled before it was armed refuses to arm
        // later.
        cancelled.cancel();
        QVERIFY(!cancelled.arm(current, next, 60'000, 1000));
        NextEpisodeTimer fired;
        // A timer that has gone off stays spent, so one ending cannot start a second countdown.
        fired.fired = true;
        QVERIFY(!fired.arm(current, next, 60'000, 1000));
    }

    // Seconds are rounded up, so 0 appears only once the deadline is reached. After 1 ms, 4999 ms
    // remain and show as 5; after 4999 ms, the last one still shows as 1.
    void secondsLeft_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<int>("seconds");
        QTest::newRow("just armed") << qint64(0) << 5;
        QTest::newRow("a moment later") << qint64(1) << 5;
        QTest::newRow("one second") << qint64(1000) << 4;
        QTest::newRow("into the last second") << qint64(4001) << 1;
        QTest::newRow("last millisecond") << qint64(4999) << 1;
        QTest::newRow("deadline") << qint64(5000) << 0;
        QTest::newRow("past") << qint64(9000) << 0;
    }

    void secondsLeft()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(int, seconds);
        NextEpisodeTimer timer;
        QVERIFY(timer.arm(keyOf(episode(QStringLiteral("e5"), 2, 5)), keyOf(episode(QStringLiteral("e6"), 2, 6)),
                          60'000, 1000));
        QCOMPARE(timer.secondsLeft(1000 + elapsedMs), seconds);
        timer.cancel();
        // A cancelled timer reads 0 although its deadline lies ahead, and so does one that was
        // never armed.
        QCOMPARE(timer.secondsLeft(1000 + elapsedMs), 0);
        QCOMPARE(NextEpisodeTimer().secondsLeft(0), 0);
    }

    void countdownAfterACompletedEpisode()
    {
        Rig rig;
        const QVariantMap current = episode(QStringLiteral("e5"), 2, 5);
        const QVariantMap next = episode(QStringLiteral("e6"), 2, 6);
        QVERIFY(rig.playShowing(withNext(media(current, kStartMs + kHourMs), next), 45 * kMinuteMs, 4000));
        QCOMPARE(rig.player.nextItem(), next);
        // Stopping 1.5 seconds short of the length still counts as finished.
        rig.vlc.setTime(45 * kMinuteMs - 1500);
        QSignalSpy progress(&rig.player, &DesktopPlayer::progress);
        QVERIFY(rig.end());
        QCOMPARE(progress.count(), 1);
        // The fourth argument tells whether the episode was completed.
        QCOMPARE(progress.first().at(3).toBool(), true);
        QCOMPARE(rig.player.nextCountdown(), 5);

        QSignalSpy play(&rig.player, &DesktopPlayer::playRequested);
        QList<int> seen;
        for (int step = 0; step < 4; ++step) {
            rig.clock.advance(1000);
            QVERIFY(rig.tick());
            seen << rig.player.nextCountdown();
            // Four seconds pass here, twice the idle limit, so the countdown itself must be what
            // keeps the controls visible.
            QVERIFY(rig.player.controlsVisible());  // no idle hide while it counts
        }
        QCOMPARE(seen, (QList<int>{4, 3, 2, 1}));
        QCOMPARE(play.count(), 0);

        progress.clear();
        rig.clock.advance(1000);
        // This tick reaches the fifth second. It closes the current episode and asks for the next
        // one within the same call.
        rig.player.sampleTick();
        QCOMPARE(play.count(), 1);
        QCOMPARE(play.first().first().toMap(), next);
        QVERIFY(!rig.player.active());
        QCOMPARE(rig.player.nextCountdown(), 0);
        QCOMPARE(progress.count(), 1);  // the close reported the finished episode
        // Completion was reported when the episode ended, so the report made on closing does not
        // repeat it.
        QCOMPARE(progress.first().at(3).toBool(), false);

        rig.clock.advance(5000);
        rig.player.sampleTick();
        // The timer is spent and the player closed, so later ticks ask for nothing more.
        QCOMPARE(play.count(), 1);
    }

    // Countdown and skipping are separate outcomes. The countdown needs a finished episode and a
    // later one to follow; skipping needs only the later one, which is why the broken-off row has
    // 0 and true.
    void countdownArming_data()
    {
        QTest::addColumn<QVariantMap>("current");
        QTest::addColumn<QVariantMap>("next");
        QTest::addColumn<qint64>("endMs");
        QTest::addColumn<int>("countdown");
        QTest::addColumn<bool>("canSkip");
        const QVariantMap e5 = episode(QStringLiteral("e5"), 2, 5);
        const qint64 end = 45 * kMinuteMs - 1500;
        QTest::newRow("next episode") << e5 << episode(QStringLiteral("e6"), 2, 6) << end << 5 << true;
        QTest::newRow("earlier season") << e5 << episode(QStringLiteral("d1"), 1, 1) << end << 0 << false;
        QTest::newRow("same episode id") << e5 << episode(QStringLiteral("e5"), 3, 1) << end << 0 << false;
        QTest::newRow("no next item") << e5 << QVariantMap() << end << 0 << false;
        QTest::newRow("next is a movie") << e5 << item() << end << 0 << false;
        // Not finished: no countdown, but the viewer may still go on.
        QTest::newRow("broken off") << e5 << episode(QStringLiteral("e6"), 2, 6) << qint64(10 * kMinuteMs) << 0
                                    << true;
    }

    void countdownArming()
    {
        QFETCH(QVariantMap, current);
        QFETCH(QVariantMap, next);
        QFETCH(qint64, endMs);
        QFETCH(int, countdown);
        QFETCH(bool, canSkip);
        Rig rig;
        QVERIFY(rig.playShowing(withNext(media(current, kStartMs + kHourMs), next), 45 * kMinuteMs, 4000));
        // 45 minutes less 1500 ms is treated as finished, 10 minutes of 45 as broken off. Both
        // arrive as the same end event, so the position makes the difference.
        rig.vlc.setTime(endMs);
        QVERIFY(rig.end());
        QCOMPARE(rig.player.nextCountdown(), countdown);

        QSignalSpy play(&rig.player, &DesktopPlayer::playRequested);
        rig.clock.advance(5000);
        rig.player.sampleTick();
        QCOMPARE(play.count(), countdown ? 1 : 0);
        // When the countdown has fired the player is already closed, which leaves nothing to skip
        // from.
        if (countdown)
            return;
        // The countdown does not decide whether the viewer may skip ahead.
        rig.player.playNext();
        QCOMPARE(play.count(), canSkip ? 1 : 0);
        // A granted skip closes the player before the next item is opened, while a refused one
        // leaves it open.
        QCOMPARE(rig.player.active(), !canSkip);
    }

    void cancelledCountdownNeverFires()
    {
        Rig rig;
        const QVariantMap next = episode(QStringLiteral("e6"), 2, 6);
        QVERIFY(rig.playShowing(withNext(media(episode(QStringLiteral("e5"), 2, 5), kStartMs + kHourMs), next),
                                45 * kMinuteMs, 4000));
        rig.vlc.setTime(45 * kMinuteMs);
        QVERIFY(rig.end());
        QCOMPARE(rig.player.nextCountdown(), 5);
        rig.player.cancelNext();
        QCOMPARE(rig.player.nextCountdown(), 0);
        // Cancelling is a viewer action as well, so the controls stay in view.
        QVERIFY(rig.player.controlsVisible());

        QSignalSpy play(&rig.player, &DesktopPlayer::playRequested);
        // Twice the length of the countdown, well past the deadline that was cancelled.
        rig.clock.advance(10'000);
        QVERIFY(rig.tick());
        QCOMPARE(play.count(), 0);
        QVERIFY(rig.player.active());
        QCOMPARE(rig.player.nextCountdown(), 0);

        // The viewer can still ask for it.
        rig.player.playNext();
        // Cancelling stops the timer but keeps the next item, so an explicit request still works.
        QCOMPARE(play.count(), 1);
        QCOMPARE(play.first().first().toMap(), next);
    }

    void playNextWhilePlaying()
    {
        Rig rig;
        const QVariantMap current = episode(QStringLiteral("e5"), 2, 5);
        const QVariantMap next = episode(QStringLiteral("f1"), 3, 1);
        // The next episode opens a new season, so the skip has to follow season order and not just
        // the episode number.
        QVERIFY(rig.playShowing(withNext(media(current, kStartMs + kHourMs), next), 45 * kMinuteMs, 20 * kMinuteMs));
        QSignalSpy progress(&rig.player, &DesktopPlayer::progress);
        QSignalSpy play(&rig.player, &DesktopPlayer::playRequested);
        rig.player.playNext();
        // The current episode is reported first, then the next one is asked for.
        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress.first(),
                 (QVariantList{current, qlonglong(20 * kMinuteMs), qlonglong(45 * kMinuteMs), false}));
        QCOMPARE(play.count(), 1);
        QCOMPARE(play.first().first().toMap(), next);
        QVERIFY(!rig.player.active());
    }

    void playNextNeedsAccess()
    {
        Rig rig;
        QVERIFY(rig.playShowing(withNext(media(episode(QStringLiteral("e5"), 2, 5), kStartMs + kHourMs),
                                         episode(QStringLiteral("e6"), 2, 6)),
                                45 * kMinuteMs, 4000));
        // Access runs out while the episode is open. The next one would qualify by its numbers, so
        // the refusal below comes from the expiry alone.
        rig.clock.advance(kHourMs);
        QSignalSpy play(&rig.player, &DesktopPlayer::playRequested);
        rig.player.playNext();
        QCOMPARE(play.count(), 0);
    }

    void playNextFromAMovieDoesNothing()
    {
        Rig rig;
        // The movie carries a next item, but it has no episode key of its own that the next one
        // could follow.
        QVERIFY(rig.playShowing(withNext(rig.movie(), episode(QStringLiteral("e6"), 2, 6)), 45 * kMinuteMs, 4000));
        QSignalSpy play(&rig.player, &DesktopPlayer::playRequested);
        rig.player.playNext();
        QCOMPARE(play.count(), 0);
        QVERIFY(rig.player.active());
    }

    void newOpenResetsTheCountdown()
    {
        Rig rig;
        const QVariantMap next = episode(QStringLiteral("e6"), 2, 6);
        QVERIFY(rig.playShowing(withNext(media(episode(QStringLiteral("e5"), 2, 5), kStartMs + kHourMs), next),
                                45 * kMinuteMs, 4000));
        rig.vlc.setTime(45 * kMinuteMs);
        QVERIFY(rig.end());
        QCOMPARE(rig.player.nextCountdown(), 5);
        // Opens a movie over the finished episode while its countdown is still running.
        rig.player.open(rig.movie());
        QCOMPARE(rig.player.nextCountdown(), 0);
        QSignalSpy play(&rig.player, &DesktopPlayer::playRequested);
        // Past the old five-second deadline. A timer left over from the episode would fire here
        // and replace the movie just opened.
        rig.clock.advance(6000);
        rig.player.sampleTick();
        QCOMPARE(play.count(), 0);
    }

    void interactShowsTheControls()
    {
        Rig rig;
        QVERIFY(rig.playShowing(rig.movie(), 60 * kMinuteMs, 4000));
        QVERIFY(hideControls(rig));
        QSignalSpy changes(&rig.player, &DesktopPlayer::stateChanged);
        rig.player.interact();
        QVERIFY(rig.player.controlsVisible());
        // Showing the controls is reported as a single change.
        QCOMPARE(changes.count(), 1);
        // Counted from the interaction: two more quiet seconds hide them again.
        rig.clock.advance(1999);
        QVERIFY(rig.tick());
        QVERIFY(rig.player.controlsVisible());
        // 1999 + 1 makes the full 2000 ms, so the limit is inclusive and counts from the
        // interaction, not from the start of playback.
        rig.clock.advance(1);
        QVERIFY(rig.tick());
        QVERIFY(!rig.player.controlsVisible());
    }
};

// No GUI application is needed, since these tests open no window. The core application still gives
// the QTRY macros an event loop.
QTEST_GUILESS_MAIN(TestPlayerControls)
#include "tst_playercontrols.moc"
