/*
 * Drives the player against a fake libVLC that records its calls as text, name first and then
 * arguments, and compares that record with the expected order. The libVLC calls of a session come
 * from a worker thread, so the tests wait with the QTRY macros before they judge the record. To
 * act in the middle of a start, a test picks a call to hold, opens an item, waits until the worker
 * is stuck in that call, acts, and then lets it go. The hold has to be set before the step that
 * triggers the call. The last tests use no player and hand track descriptions straight to the
 * conversion function.
 */
#include "playertestdata.h"
#include "player/libvlcapi.h"
#include "player/playersession.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <thread>

using namespace playertest;

namespace {

// The call that ends a successful start. Its presence in the record means the start ran through,
// its absence that the start gave up on the way.
const QString kPlay = QStringLiteral("libvlc_media_player_play");

// The record shows an event by its number. Building the text from libVLC's own enum keeps the
// expected lists readable and free of written-out numbers.
QString attachOf(libvlc_event_type_t type)
{
    return QStringLiteral("libvlc_event_attach ") + QString::number(type);
}

QString detachOf(libvlc_event_type_t type)
{
    return QStringLiteral("libvlc_event_detach ") + QString::number(type);
}

// The volume is captured by value because the command runs later, on the worker, when this
// function has long returned. The session is handed in at that moment and is not captured.
std::function<void(DesktopPlayer::Session &)> setVolume(int volume)
{
    return [volume](DesktopPlayer::Session &s) { s.api->libvlc_audio_set_volume(s.mediaPlayer, volume); };
}

std::function<void(DesktopPlayer::Session &)> setMute(int mute)
{
    return [mute](DesktopPlayer::Session &s) { s.api->libvlc_audio_set_mute(s.mediaPlayer, mute); };
}

// The calls after the first one equal to `call`.
QStringList callsAfter(const QStringList &calls, const QString &call)
{
    // Only the first match counts, so a call that also occurs during the release stays in the
    // result. An empty result has two meanings: `call` was not found, or it was the last entry.
    // For {a, b} and b, mid(2) is empty too.
    const qsizetype at = calls.indexOf(call);
    return at < 0 ? QStringList() : calls.mid(at + 1);
}

// The release of a session that had attached all six events: the detaches come in the order of the
// attaches and before the stop, and the media player goes before the instance it was made from. A
// session that stopped earlier has a shorter list, which its test spells out.
const QStringList kFullRelease = {
    QStringLiteral("libvlc_media_player_event_manager"),
    detachOf(libvlc_MediaPlayerOpening),
    detachOf(libvlc_MediaPlayerPlaying),
    detachOf(libvlc_MediaPlayerPaused),
    detachOf(libvlc_MediaPlayerEndReached),
    detachOf(libvlc_MediaPlayerEncounteredError),
    detachOf(libvlc_MediaPlayerBuffering),
    QStringLiteral("libvlc_media_player_stop"),
    QStringLiteral("libvlc_media_player_release"),
    QStringLiteral("libvlc_release"),
};

} // namespace

// Each test makes its own fake, so the record starts empty and the call numbers given to holdCall
// and failAttachNumber count from 1 within that test.
class TestPlayerSession : public QObject
{
    Q_OBJECT

private slots:
    // As the application does at start-up, before the player's thread exists.
    void initTestCase() { exportLibVlcPluginPath(); }

    void startRunsInOrderWithTheOptions()
    {
        Rig rig;
        // The window handle is written in hex here but recorded in decimal, so 0x2a00017 is
        // expected as 44040215.
        QVERIFY(rig.play(rig.movie(), 0x2a00017));

        // The order matters to libVLC. Media options must be added before the media is set; the
        // media can be released straight after, since the media player keeps its own reference.
        // The window and the event listeners have to be in place before play, or libVLC could open
        // a window of its own and early events would be missed.
        const QStringList expected = {
            QStringLiteral("libvlc_new --no-video-title-show --no-osd --no-media-library --quiet --no-lua"),
            QStringLiteral("libvlc_media_player_new"),
            QStringLiteral("libvlc_media_new_location ") + kStreamUrl,
            QStringLiteral("libvlc_media_add_option :network-caching=1500"),
            QStringLiteral("libvlc_media_add_option :avcodec-hw=any"),
            QStringLiteral("libvlc_media_add_option :http-reconnect"),
            QStringLiteral("libvlc_media_player_set_media"),
            QStringLiteral("libvlc_media_release"),
            QStringLiteral("libvlc_media_player_set_xwindow ") + QString::number(0x2a00017),
            QStringLiteral("libvlc_media_player_event_manager"),
            attachOf(libvlc_MediaPlayerOpening),
            attachOf(libvlc_MediaPlayerPlaying),
            attachOf(libvlc_MediaPlayerPaused),
            attachOf(libvlc_MediaPlayerEndReached),
            attachOf(libvlc_MediaPlayerEncounteredError),
            attachOf(libvlc_MediaPlayerBuffering),
            QStringLiteral("libvlc_audio_set_volume 85"),
            QStringLiteral("libvlc_audio_set_mute 0"),
            QStringLiteral("libvlc_media_player_set_rate 1"),
            QStringLiteral("libvlc_video_set_aspect_ratio (default)"),
            kPlay,
            // The first sample, which also reads the track lists.
            QStringLiteral("libvlc_media_player_get_time"),
            QStringLiteral("libvlc_media_player_get_length"),
            QStringLiteral("libvlc_video_get_size"),
            QStringLiteral("libvlc_media_player_is_playing"),
            QStringLiteral("libvlc_audio_get_track_description"),
            QStringLiteral("libvlc_video_get_spu_description"),
            QStringLiteral("libvlc_audio_get_track"),
            QStringLiteral("libvlc_video_get_spu"),
        };
        // The whole list is compared, so one extra, missing or swapped call fails the test. A
        // change to the start sequence has to be made in the list above as well.
        QCOMPARE(rig.vlc.calls(), expected);
        // The plugin path was set once before any thread ran; a start never touches
        // the environment, whatever the table's folder.
        QCOMPARE(qgetenv("VLC_PLUGIN_PATH"),
                 libVlcPluginsFolder(QCoreApplication::applicationDirPath()).toUtf8());
        QCOMPARE(rig.vlc.listenerCount(), 6);
        QCOMPARE(rig.player.error(), QString());
        QVERIFY(rig.player.active());
    }

    // libVLC's OpenGL providers are turned off only where the application
    // asks for it; a start after the change sees it.
    void videoWithoutOpenGlOnlyWhenAsked_data()
    {
        // fromOptions decides the first start and fromSetter the second, so secondStart follows
        // from fromSetter alone. In "turned back off" the first instance gets the two extra
        // arguments and the second does not.
        QTest::addColumn<bool>("fromOptions");
        QTest::addColumn<bool>("fromSetter");
        QTest::addColumn<QString>("secondStart");
        const QString common =
            QStringLiteral("libvlc_new --no-video-title-show --no-osd --no-media-library --quiet --no-lua");
        const QString withoutOpenGl = common + QStringLiteral(" --gl=none --gles2=none");
        QTest::newRow("default outputs") << false << false << common;
        QTest::newRow("set after construction") << false << true << withoutOpenGl;
        QTest::newRow("given in the options") << true << true << withoutOpenGl;
        QTest::newRow("turned back off") << true << false << common;
    }

    // Takes one player through two sessions, open and close twice, with the setter called in
    // between. This shows that the setting is read at each start and not just when the player is
    // built.
    void videoWithoutOpenGlOnlyWhenAsked()
    {
        QFETCH(bool, fromOptions);
        QFETCH(bool, fromSetter);
        QFETCH(QString, secondStart);
        FakeLibVlc vlc;
        FakeClock clock(kStartMs);
        PlayerOptions options{vlc.provider(), clock.fn(), false};
        options.videoWithoutOpenGl = fromOptions;
        DesktopPlayer player(nullptr, false, options);
        player.setSurface(5);
        const QString common =
            QStringLiteral("libvlc_new --no-video-title-show --no-osd --no-media-library --quiet --no-lua");
        const QString first = fromOptions ? common + QStringLiteral(" --gl=none --gles2=none") : common;

        player.open(media(item(), kStartMs + kHourMs));
        // Comparing the full list of libvlc_new calls, not just looking for one, also proves that
        // the first open made a single instance.
        QTRY_COMPARE(vlc.callsTo(QStringLiteral("libvlc_new")), QStringList{first});
        QTRY_VERIFY(vlc.calls().contains(kPlay));
        player.close();
        // close() returns before the worker has released the session. Waiting for the final
        // libvlc_release makes sure that the setter and the second open meet a player with nothing
        // left running.
        QTRY_VERIFY(vlc.calls().endsWith(QStringLiteral("libvlc_release")));

        player.setVideoWithoutOpenGl(fromSetter);
        player.open(media(item(), kStartMs + kHourMs));
        QTRY_COMPARE(vlc.callsTo(QStringLiteral("libvlc_new")), (QStringList{first, secondStart}));
        // The record is never cleared between the two sessions, so the second start is complete
        // when play has been counted twice.
        QTRY_VERIFY(vlc.calls().count(kPlay) == 2);
        player.close();
    }

    // The value is in milliseconds: 1000 for a live channel against the 1500 that the movie gets
    // in the first test.
    void liveChannelCachesLess()
    {
        Rig rig;
        QVERIFY(rig.play(rig.live()));
        QVERIFY(rig.vlc.calls().contains(QStringLiteral("libvlc_media_add_option :network-caching=1000")));
        QVERIFY(rig.vlc.calls().contains(QStringLiteral("libvlc_media_player_set_rate 1")));
    }

    void addressIsSentFullyEncoded()
    {
        Rig rig;
        rig.player.setSurface(5);
        // The address mixes an escaped letter with a raw one. The escaped %C3%A4 must stay as it
        // is and not become %25C3%25A4, while the raw ç turns into its UTF-8 bytes, %C3%A7.
        rig.player.open(media(item(), kStartMs + kHourMs, 0,
                              QStringLiteral("http://127.0.0.1:8080/movie/alice/p%C3%A4ss/ç42.mp4")));
        QTRY_VERIFY(rig.vlc.calls().contains(kPlay));
        QVERIFY(rig.vlc.calls().contains(QStringLiteral(
            "libvlc_media_new_location http://127.0.0.1:8080/movie/alice/p%C3%A4ss/%C3%A742.mp4")));
    }

    void startErrors_data()
    {
        // The first three columns choose what goes wrong: a call by name, an attach by number (0
        // for none) or the function table itself. lastStartCall is the last call the start makes
        // before it gives up, and releaseCalls is exactly what must follow it.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("failingAttach");
        QTest::addColumn<QString>("tableError");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("lastStartCall");
        QTest::addColumn<QStringList>("releaseCalls");

        // The release asks for the event manager again before it detaches anything, even if no
        // event was attached. In the "no event manager" row the call therefore appears twice, once
        // from the start and once from the release, and callsAfter cuts at the first.
        const QString eventManager = QStringLiteral("libvlc_media_player_event_manager");
        const QStringList stopAndRelease = {QStringLiteral("libvlc_media_player_stop"),
                                            QStringLiteral("libvlc_media_player_release"),
                                            QStringLiteral("libvlc_release")};
        QTest::newRow("table missing") << QString() << 0 << kVideoComponentsMissing << kVideoComponentsMissing
                                       << QString() << QStringList();
        QTest::newRow("table unverified") << QString() << 0 << kVideoComponentsUnverified
                                          << kVideoComponentsUnverified << QString() << QStringList();
        // Without an instance there is nothing to release, so the record ends with the failed
        // call.
        QTest::newRow("no instance")
            << QStringLiteral("libvlc_new") << 0 << QString() << QStringLiteral("Video motoru başlatılamadı.")
            << QStringLiteral("libvlc_new --no-video-title-show --no-osd --no-media-library --quiet --no-lua")
            << QStringList();
        // Only the instance exists at this point, so it alone is released, with no stop and no
        // event manager.
        QTest::newRow("no media player") << QStringLiteral("libvlc_media_player_new") << 0 << QString()
                                         << QStringLiteral("Oynatıcı başlatılamadı.")
                                         << QStringLiteral("libvlc_media_player_new")
                                         << QStringList{QStringLiteral("libvlc_release")};
        QTest::newRow("no media") << QStringLiteral("libvlc_media_new_location") << 0 << QString()
                                  << QStringLiteral("İçerik açılamadı.")
                                  << QStringLiteral("libvlc_media_new_location ") + kStreamUrl
                                  << QStringList{eventManager} + stopAndRelease;
        QTest::newRow("no event manager") << eventManager << 0 << QString()
                                          << QStringLiteral("Video olayları başlatılamadı.") << eventManager
                                          << QStringList{eventManager} + stopAndRelease;
        // Attaches are counted from 1, so the fourth is EndReached. The failed attach is recorded
        // but has no detach: just the three events before it are detached.
        QTest::newRow("fourth attach fails")
            << QString() << 4 << QString() << QStringLiteral("Video olayları başlatılamadı.")
            << attachOf(libvlc_MediaPlayerEndReached)
            << QStringList{eventManager, detachOf(libvlc_MediaPlayerOpening), detachOf(libvlc_MediaPlayerPlaying),
                           detachOf(libvlc_MediaPlayerPaused)}
                + stopAndRelease;
    }

    // A failed start ends the loading but keeps the item: the player stays active and still shows
    // the title next to the error.
    void startErrors()
    {
        QFETCH(QString, failing);
        QFETCH(int, failingAttach);
        QFETCH(QString, tableError);
        QFETCH(QString, error);
        QFETCH(QString, lastStartCall);
        QFETCH(QStringList, releaseCalls);

        Rig rig;
        if (!failing.isEmpty())
            rig.vlc.failCall(failing);
        rig.vlc.failAttachNumber(failingAttach);
        rig.vlc.setTableError(tableError);
        rig.player.setSurface(5);
        rig.player.open(rig.movie());

        // The error and the release are waited for separately, because seeing the error does not
        // prove that the worker has finished releasing.
        QTRY_COMPARE(rig.player.error(), error);
        QVERIFY(rig.player.active());
        QVERIFY(!rig.player.loading());
        QCOMPARE(rig.player.title(), QStringLiteral("Başlık 42"));
        if (lastStartCall.isEmpty()) {
            QCOMPARE(rig.vlc.calls(), QStringList());  // an unusable table is never called
        } else {
            // Whatever the start made is released, and nothing else is done.
            QTRY_COMPARE(callsAfter(rig.vlc.calls(), lastStartCall), releaseCalls);
        }
        QVERIFY(!rig.vlc.calls().contains(kPlay));
        QCOMPARE(rig.vlc.listenerCount(), 0);
    }

    // Closes while the worker is inside the third of six attaches. close() must not wait for the
    // worker: the call that frees it comes afterwards on this same thread, so a waiting close()
    // would hang the test.
    void closeDuringBlockedAttach()
    {
        Rig rig;
        rig.vlc.holdCall(QStringLiteral("libvlc_event_attach"), 3);
        rig.player.setSurface(5);
        rig.player.open(rig.movie());
        // Without this wait, close() could come before the worker reaches the attach, and the
        // number of detaches would no longer be known.
        QVERIFY(rig.vlc.waitUntilHeld());

        rig.player.close();
        rig.vlc.release();
        QTRY_VERIFY(rig.vlc.calls().contains(QStringLiteral("libvlc_release")));

        // Three attached, three detached, then stop and the two releases.
        const QStringList after = callsAfter(rig.vlc.calls(), attachOf(libvlc_MediaPlayerPaused));
        QCOMPARE(after, (QStringList{QStringLiteral("libvlc_media_player_event_manager"),
                                     detachOf(libvlc_MediaPlayerOpening), detachOf(libvlc_MediaPlayerPlaying),
                                     detachOf(libvlc_MediaPlayerPaused), QStringLiteral("libvlc_media_player_stop"),
                                     QStringLiteral("libvlc_media_player_release"),
                                     QStringLiteral("libvlc_release")}));
        QCOMPARE(rig.vlc.listenerCount(), 0);
        QVERIFY(!rig.player.active());
        // Being closed in the middle of a start is not a failure, so no error is shown.
        QCOMPARE(rig.player.error(), QString());
    }

    void closeDuringBlockedInstanceCreation()
    {
        Rig rig;
        rig.vlc.holdCall(QStringLiteral("libvlc_new"));
        rig.player.setSurface(5);
        rig.player.open(rig.movie());
        QVERIFY(rig.vlc.waitUntilHeld());
        rig.player.close();
        rig.vlc.release();
        // One libvlc_new and one libvlc_release: the start notices the close as soon as the
        // instance is made, before it creates a media player, so there is nothing to stop.
        QTRY_COMPARE(rig.vlc.calls().size(), 2);
        QCOMPARE(rig.vlc.calls().last(), QStringLiteral("libvlc_release"));
    }

    void newOpenDuringStartWaitsForIt()
    {
        Rig rig;
        rig.vlc.holdCall(QStringLiteral("libvlc_new"));
        rig.player.setSurface(5);
        rig.player.open(rig.movie());
        QVERIFY(rig.vlc.waitUntilHeld());
        const QString otherUrl = QStringLiteral("http://127.0.0.1:8080/movie/alice/s3cret-pass/43.mp4");
        rig.player.open(media(item(QStringLiteral("movie"), QStringLiteral("43")), kStartMs + kHourMs, 0, otherUrl));
        rig.vlc.release();

        // The first start gives up after its instance, is released, and only
        // then does the second one begin.
        QTRY_COMPARE(rig.vlc.callsTo(kPlay).size(), 1);
        // A copy taken once, since the worker goes on adding samples to the record after play.
        const QStringList calls = rig.vlc.calls();
        // Both instances are created with the same arguments, so the first entry of the record
        // also serves as the expected third.
        QCOMPARE(calls.mid(0, 3), (QStringList{rig.vlc.calls().first(), QStringLiteral("libvlc_release"),
                                               rig.vlc.calls().first()}));
        QVERIFY(calls.contains(QStringLiteral("libvlc_media_new_location ") + otherUrl));
        // The first start gave up before it made its media, so the replaced address never reached
        // libVLC.
        QVERIFY(!calls.contains(QStringLiteral("libvlc_media_new_location ") + kStreamUrl));
        QCOMPARE(rig.player.item().value(QStringLiteral("id")).toString(), QStringLiteral("43"));
    }

    void destructorWaitsForTheWorker()
    {
        FakeLibVlc vlc;
        FakeClock clock(kStartMs);
        // Held by pointer so that the test can destroy the player at a chosen moment. The fake and
        // the clock are declared before it and outlive it, which the worker needs while it
        // finishes.
        auto player = std::make_unique<DesktopPlayer>(nullptr, false, PlayerOptions{vlc.provider(), clock.fn()});
        vlc.holdCall(QStringLiteral("libvlc_event_attach"), 6);
        player->setSurface(5);
        player->open(media(item(), kStartMs + kHourMs));
        QVERIFY(vlc.waitUntilHeld());

        // reset() returns only when the worker has ended, and the worker is held, so the release
        // has to come from another thread.
        std::thread releaser([&vlc] { vlc.release(); });
        player.reset();
        // A std::thread that is destroyed without being joined ends the program.
        releaser.join();
        // The stored controls were applied before the stop was seen; play was not.
        const QStringList controls = {QStringLiteral("libvlc_audio_set_volume 85"),
                                      QStringLiteral("libvlc_audio_set_mute 0"),
                                      QStringLiteral("libvlc_media_player_set_rate 1"),
                                      QStringLiteral("libvlc_video_set_aspect_ratio (default)")};
        // No waiting is needed here: the worker is gone, so the record is complete. All six
        // attaches had been made, so the full release is due.
        QCOMPARE(callsAfter(vlc.calls(), attachOf(libvlc_MediaPlayerBuffering)), controls + kFullRelease);
    }

    // A kind of command has one place in the queue, and a newer command replaces the one waiting
    // there. 10 is already running when 20, 30 and 40 arrive; 40 replaces the other two, so libVLC
    // sees 85 from the start, then 10 and 40.
    void burstOfVolumeChangesCoalesces()
    {
        Rig rig;
        QVERIFY(rig.play(rig.movie()));

        // The start set the volume once; hold the first drained call.
        rig.vlc.holdCall(QStringLiteral("libvlc_audio_set_volume"), 2);
        rig.player.queueCommand(DesktopPlayer::Volume, setVolume(10));
        QVERIFY(rig.vlc.waitUntilHeld());
        rig.player.queueCommand(DesktopPlayer::Volume, setVolume(20));
        rig.player.queueCommand(DesktopPlayer::Volume, setVolume(30));
        rig.player.queueCommand(DesktopPlayer::Volume, setVolume(40));
        rig.vlc.release();

        // A later command proves the worker has gone past the burst.
        rig.player.queueCommand(DesktopPlayer::Mute, setMute(1));
        QTRY_VERIFY(rig.vlc.calls().contains(QStringLiteral("libvlc_audio_set_mute 1")));
        QCOMPARE(rig.vlc.callsTo(QStringLiteral("libvlc_audio_set_volume")),
                 (QStringList{QStringLiteral("libvlc_audio_set_volume 85"),
                              QStringLiteral("libvlc_audio_set_volume 10"),
                              QStringLiteral("libvlc_audio_set_volume 40")}));
    }

    void slotsRunInFixedOrder()
    {
        Rig rig;
        // Holding play keeps the worker from draining the queue until all eight kinds are waiting;
        // otherwise some could run in the order they were queued.
        rig.vlc.holdCall(kPlay);
        rig.player.setSurface(5);
        rig.player.open(rig.movie());
        QVERIFY(rig.vlc.waitUntilHeld());

        // Queued last kind first: they still reach libVLC in slot order.
        using S = DesktopPlayer::Session;
        rig.player.queueCommand(DesktopPlayer::Aspect,
                                [](S &s) { s.api->libvlc_video_set_aspect_ratio(s.mediaPlayer, "4:3"); });
        rig.player.queueCommand(DesktopPlayer::Rate,
                                [](S &s) { s.api->libvlc_media_player_set_rate(s.mediaPlayer, 1.5f); });
        rig.player.queueCommand(DesktopPlayer::Subtitle, [](S &s) { s.api->libvlc_video_set_spu(s.mediaPlayer, 3); });
        rig.player.queueCommand(DesktopPlayer::AudioTrack,
                                [](S &s) { s.api->libvlc_audio_set_track(s.mediaPlayer, 2); });
        rig.player.queueCommand(DesktopPlayer::Mute, setMute(1));
        rig.player.queueCommand(DesktopPlayer::Volume, setVolume(30));
        rig.player.queueCommand(DesktopPlayer::Seek,
                                [](S &s) { s.api->libvlc_media_player_set_time(s.mediaPlayer, 5000); });
        rig.player.queueCommand(DesktopPlayer::Pause,
                                [](S &s) { s.api->libvlc_media_player_set_pause(s.mediaPlayer, 1); });
        rig.vlc.release();

        // Aspect has the last slot, so once its call is recorded the other seven are there too.
        QTRY_VERIFY(rig.vlc.calls().contains(QStringLiteral("libvlc_video_set_aspect_ratio 4:3")));
        // The periodic readings are left out because they may fall between the commands at varying
        // places.
        QCOMPARE(callsAfter(rig.vlc.callsWithoutReadings(), kPlay),
                 (QStringList{QStringLiteral("libvlc_media_player_set_pause 1"),
                              QStringLiteral("libvlc_media_player_set_time 5000"),
                              QStringLiteral("libvlc_audio_set_volume 30"), QStringLiteral("libvlc_audio_set_mute 1"),
                              QStringLiteral("libvlc_audio_set_track 2"), QStringLiteral("libvlc_video_set_spu 3"),
                              QStringLiteral("libvlc_media_player_set_rate 1.5"),
                              QStringLiteral("libvlc_video_set_aspect_ratio 4:3")}));
    }

    // Queues a volume at three moments: before any session, in a session that is closed before it
    // can drain, and after the close. None may reach libVLC or be kept for later, so the one
    // volume call is the 85 of the start.
    void commandsWithoutALiveSessionAreDropped()
    {
        Rig rig;
        rig.player.queueCommand(DesktopPlayer::Volume, setVolume(1));  // no session yet

        rig.vlc.holdCall(kPlay);
        rig.player.setSurface(5);
        rig.player.open(rig.movie());
        QVERIFY(rig.vlc.waitUntilHeld());
        rig.player.queueCommand(DesktopPlayer::Volume, setVolume(2));  // its session stops before the drain
        rig.player.close();
        rig.player.queueCommand(DesktopPlayer::Volume, setVolume(3));  // no session any more
        rig.vlc.release();

        QTRY_VERIFY(rig.vlc.calls().endsWith(QStringLiteral("libvlc_release")));
        QCOMPARE(rig.vlc.callsTo(QStringLiteral("libvlc_audio_set_volume")),
                 QStringList{QStringLiteral("libvlc_audio_set_volume 85")});
        // The close came while play was held, so the release follows play directly, without even a
        // first sample.
        QCOMPARE(callsAfter(rig.vlc.calls(), kPlay), kFullRelease);
    }

    void eventsAreDetachedBeforeTheRelease()
    {
        Rig rig;
        QVERIFY(rig.play(rig.movie()));
        // libVLC's thread posts and returns; a NaN buffering value is dropped.
        rig.vlc.fireEvent(libvlc_MediaPlayerPlaying);
        rig.vlc.fireEvent(libvlc_MediaPlayerBuffering, std::numeric_limits<float>::quiet_NaN());
        // No event loop has run since the events were fired, so what they posted is handled during
        // the wait below, when the player is already closed.
        rig.player.close();
        QTRY_VERIFY(rig.vlc.calls().endsWith(QStringLiteral("libvlc_release")));
        QCOMPARE(rig.vlc.listenerCount(), 0);
        rig.vlc.fireEvent(libvlc_MediaPlayerPlaying);  // nobody listens any more
        // Runs whatever the last event might have posted while the player still exists, so a
        // leftover handler would show up here and not after the test.
        QCoreApplication::processEvents();
    }

    void trackTitles_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("title");

        // The rows fix the rules for a title: at most 128 UTF-16 units are taken, control
        // characters are dropped, and the entry with id -1 gets the fixed title whatever its name.
        QTest::newRow("plain") << 1 << QByteArray("Türkçe") << QStringLiteral("Türkçe");
        QTest::newRow("no name") << 2 << QByteArray() << QString();
        QTest::newRow("switch-off entry") << -1 << QByteArray("Disable") << QStringLiteral("Kapalı");
        // The literal is split before D because a hex escape takes every hex digit that follows,
        // and \x7fD would be read as one escape.
        QTest::newRow("control characters") << 3 << QByteArray("A\tB\nC\x01\x7f" "D") << QStringLiteral("ABCD");
        // The cut comes before the clean-up. The first 128 characters are a, the tab and 126 b;
        // dropping the tab leaves 127, and the title is not filled up again from the rest.
        QTest::newRow("200 characters with a tab") << 4 << (QByteArray("a\t") + QByteArray(198, 'b'))
                                                   << (QStringLiteral("a") + QString(126, QLatin1Char('b')));
        // 127 units, then a character of two: the cut would split it.
        QTest::newRow("pair across the cut") << 5 << (QByteArray(127, 'x') + "\xF0\x9F\x98\x80" + "yz")
                                             << QString(127, QLatin1Char('x'));
        // 126 units and a character of two make exactly 128, so the character is kept whole and yz
        // falls away.
        QTest::newRow("pair just inside") << 6 << (QByteArray(126, 'x') + "\xF0\x9F\x98\x80" + "yz")
                                          << (QString(126, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80"));
    }

    void trackTitles()
    {
        QFETCH(int, id);
        QFETCH(QByteArray, name);
        QFETCH(QString, title);
        FakeLibVlc vlc;
        const QVariantList tracks = trackListFromDescriptions(vlc.api(), FakeLibVlc::makeDescriptions({{id, name}}));
        QCOMPARE(tracks.size(), 1);
        // The whole map is compared, so a track must have these two keys and no others.
        QCOMPARE(tracks.first().toMap(),
                 (QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("title"), title}}));
        // The conversion gives the list back to libVLC itself, once; a caller must not release it
        // again.
        QCOMPARE(vlc.releasedDescriptionLists(), 1);
    }

    void longTrackListIsCut()
    {
        FakeLibVlc vlc;
        QList<QPair<int, QByteArray>> entries;
        // The ids run from -1 to 68, one less than the index. The 64 entries kept are indexes 0 to
        // 63, so the last id is 62, and the first entry gets the switch-off title although its
        // name is "Track 0".
        for (int i = 0; i < 70; ++i)
            entries.append({i - 1, "Track " + QByteArray::number(i)});
        const QVariantList tracks = trackListFromDescriptions(vlc.api(), FakeLibVlc::makeDescriptions(entries));
        QCOMPARE(tracks.size(), 64);
        QCOMPARE(tracks.first().toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Kapalı"));
        QCOMPARE(tracks.last().toMap().value(QStringLiteral("id")).toInt(), 62);
        QCOMPARE(vlc.releasedDescriptionLists(), 1);  // the whole list, also past the cut
    }

    // A null list gives an empty result, and libVLC's release function is not called for it.
    void emptyTrackListIsNotReleased()
    {
        FakeLibVlc vlc;
        QCOMPARE(trackListFromDescriptions(vlc.api(), nullptr), QVariantList());
        QCOMPARE(vlc.releasedDescriptionLists(), 0);
    }
};

// With a fake libVLC no display is needed. The core application object is still required: the
// waits and posted events use its event loop, and the plugin folder is found from its path.
QTEST_GUILESS_MAIN(TestPlayerSession)
#include "tst_playersession.moc"
