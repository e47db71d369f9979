#pragma once

#include "fakelibvlc.h"
#include "player/desktopplayer.h"
#include "support/fakeclock.h"

#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

#include <atomic>
#include <memory>

// Media maps as the repository hands them to the player.
namespace playertest {

constexpr qint64 kStartMs = 1'700'000'000'000;
constexpr qint64 kHourMs = 3'600'000;
inline const QString kScope = QStringLiteral("account-7:3");
// The provider's stream address carries the viewer's credentials in its path.
inline const QString kStreamUrl = QStringLiteral("http://127.0.0.1:8080/movie/alice/s3cret-pass/42.mp4");

inline QVariantMap item(const QString &kind = QStringLiteral("movie"), const QString &id = QStringLiteral("42"),
                        const QString &scope = kScope)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("title"), QStringLiteral("Başlık %1").arg(id)},
            {QStringLiteral("scope"), scope},
            {QStringLiteral("seriesID"), kind == QLatin1String("episode") ? QStringLiteral("s1") : QString()}};
}

inline QVariantMap media(const QVariantMap &item, qint64 expiresAt, qint64 resumeMs = 0,
                         const QString &url = kStreamUrl, const QString &scope = kScope)
{
    return {{QStringLiteral("item"), item},
            {QStringLiteral("url"), url},
            {QStringLiteral("expiresAt"), expiresAt},
            {QStringLiteral("scope"), scope},
            {QStringLiteral("resumeMs"), resumeMs},
            {QStringLiteral("next"), QVariantMap()}};
}

// A player over the fake table and a fake clock. The fake outlives the
// player, whose destructor still runs release tasks through it. The tick runs
// only when the test calls it, at the fake clock's time.
struct Rig
{
    FakeLibVlc vlc;
    FakeClock clock{kStartMs};
    DesktopPlayer player{nullptr, false, PlayerOptions{vlc.provider(), clock.fn(), false}};

    int timeReadings() const { return int(vlc.callsTo(QStringLiteral("libvlc_media_player_get_time")).size()); }

    // Gives the player a window, opens the media and waits until libVLC was
    // told to play it and the first sample has been applied.
    bool play(const QVariantMap &media, qulonglong window = 5)
    {
        const qsizetype plays = vlc.callsTo(QStringLiteral("libvlc_media_player_play")).size();
        const int readings = timeReadings();
        player.setSurface(window);
        player.open(media);
        return QTest::qWaitFor([&] {
            return vlc.callsTo(QStringLiteral("libvlc_media_player_play")).size() > plays && timeReadings() > readings
                && !player.sampling();
        });
    }

    // As play, with libVLC showing a picture of a media of that length at
    // that time, and its playing event handled.
    bool playShowing(const QVariantMap &media, qint64 lengthMs, qint64 timeMs)
    {
        vlc.setLength(lengthMs);
        vlc.setTime(timeMs);
        vlc.setPlaying(true);
        vlc.setVideoSize(320, 240);
        if (!play(media))
            return false;
        event(libvlc_MediaPlayerPlaying);
        return player.playing() && player.hasVideoFrame();
    }

    // Waits for a sample on its way, then runs one tick and waits until the
    // sample that tick asked for has been applied.
    bool tick()
    {
        if (!QTest::qWaitFor([this] { return !player.sampling(); }))
            return false;
        player.sampleTick();
        return QTest::qWaitFor([this] { return !player.sampling(); });
    }

    // A libVLC event of the current session, as the event thread posts it.
    void event(int type, float percentage = 100.0f)
    {
        player.handlePlayerEvent(player.generation(), type, percentage);
    }

    // The end of the media, and its final sample applied.
    bool end()
    {
        event(libvlc_MediaPlayerEndReached);
        return QTest::qWaitFor([this] { return !player.sampling(); });
    }

    // Waits until every command queued so far has reached libVLC: a marker
    // in the last slot runs after the others of its drain pass and after all
    // earlier passes. It takes the place of a pending aspect change.
    bool commandsDrained()
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        player.queueCommand(DesktopPlayer::Aspect, [done](DesktopPlayer::Session &) { done->store(true); });
        return QTest::qWaitFor([done] { return done->load(); });
    }

    // Opens the media while libVLC refuses to play, so the player gives the
    // session up and asks for a fresh media map.
    bool playUntilRefreshRequested(const QVariantMap &media)
    {
        vlc.setPlayResult(-1);
        QSignalSpy refresh(&player, &DesktopPlayer::refreshRequested);
        player.setSurface(5);
        player.open(media);
        return refresh.count() > 0 || refresh.wait(5000);
    }

    QVariantMap movie(qint64 resumeMs = 0) const { return media(item(), clock.now() + kHourMs, resumeMs); }
    QVariantMap live() const
    {
        return media(item(QStringLiteral("live"), QStringLiteral("7")), clock.now() + kHourMs, 0,
                     QStringLiteral("http://127.0.0.1:8080/live/alice/s3cret-pass/7.ts"));
    }
};

} // namespace playertest
