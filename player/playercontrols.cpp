#include "player/desktopplayer.h"

#include "player/playersession.h"

#include <algorithm>

// The viewer's operations: controls with their bounds, the next episode and
// channel switching. State changes at once on the GUI thread; libVLC hears of
// them through the command queue.

namespace {

bool isEpisode(const QVariantMap &item)
{
    return item.value(QStringLiteral("kind")).toString() == QLatin1String("episode");
}

bool containsTrack(const QVariantList &tracks, int id)
{
    return std::any_of(tracks.cbegin(), tracks.cend(), [id](const QVariant &track) {
        return track.toMap().value(QStringLiteral("id")).toInt() == id;
    });
}

} // namespace

bool DesktopPlayer::episodeFollows() const
{
    return isEpisode(m_item) && isEpisode(m_nextItem);
}

void DesktopPlayer::showControls()
{
    m_controlsVisible = true;
    m_lastInteractionAt = now();
    emit stateChanged();
}

void DesktopPlayer::interact()
{
    showControls();
}

void DesktopPlayer::holdControls(bool hold)
{
    m_controlsVisible = true;
    m_holdCount = hold ? m_holdCount + 1 : qMax(0, m_holdCount - 1);
    m_lastInteractionAt = now();
    emit stateChanged();
}

void DesktopPlayer::cancelNext()
{
    m_nextTimer.cancel();
    m_nextCountdown = 0;
    showControls();
}

void DesktopPlayer::playNext()
{
    // The viewer may skip ahead whether or not a countdown runs.
    if (!accessValid() || !episodeFollows()
        || !isLaterEpisode(episodeKeyFromItem(m_item), episodeKeyFromItem(m_nextItem)))
        return;
    const QVariantMap next = m_nextItem;
    close();
    emit playRequested(next);
}

void DesktopPlayer::switchChannel(int direction)
{
    if (live() && accessValid())
        emit channelRequested(direction < 0 ? -1 : 1);
}

void DesktopPlayer::togglePause()
{
    showControls();
    if (!m_session || !accessValid())
        return;
    if (m_ended) {
        // Play the item again from its start, under a grant of its own.
        QVariantMap replay = m_media;
        replay.insert(QStringLiteral("resumeMs"), qlonglong(0));
        open(replay);
        return;
    }
    const bool wasWanted = m_wantPlaying;
    m_wantPlaying = !wasWanted;
    queueCommand(Pause, [wasWanted](Session &s) {
        s.api->libvlc_media_player_set_pause(s.mediaPlayer, wasWanted ? 1 : 0);
    });
    m_playing = m_wantPlaying;  // shown before libVLC confirms
    m_lastProgressAt = now();   // the stall watch starts over
    emit stateChanged();
}

void DesktopPlayer::seek(qlonglong positionMs)
{
    showControls();
    if (!m_session || live() || !m_active || m_scope.isEmpty() || !(now() < m_expiresAt) || m_durationMs < 1)
        return;
    const qint64 target = std::clamp<qint64>(positionMs, 0, m_durationMs);
    ++m_seekGeneration;
    m_positionMs = target;
    m_furthestMs = 0;
    m_positionConfirmed = false;
    // A resume point still waiting for playback to run gives way to the
    // viewer's choice, which then becomes the point to seek to.
    if (m_pendingResumeMs > 0)
        m_pendingResumeMs = target;
    queueCommand(Seek, [target](Session &s) { s.api->libvlc_media_player_set_time(s.mediaPlayer, target); });
    m_lastProgressAt = now();
    emit stateChanged();
}

void DesktopPlayer::seekBy(int seconds)
{
    seek(m_positionMs + qint64(seconds) * 1000);
}

void DesktopPlayer::setVolume(int volume)
{
    m_volume = std::clamp(volume, 0, 100);
    const int value = m_volume;
    queueCommand(Volume, [value](Session &s) { s.api->libvlc_audio_set_volume(s.mediaPlayer, value); });
    showControls();
}

void DesktopPlayer::setMuted(bool muted)
{
    m_muted = muted;
    queueCommand(Mute, [muted](Session &s) { s.api->libvlc_audio_set_mute(s.mediaPlayer, muted ? 1 : 0); });
    showControls();
}

void DesktopPlayer::setRate(double rate)
{
    static constexpr double kRates[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
    if (live() || std::find(std::begin(kRates), std::end(kRates), rate) == std::end(kRates))
        return;
    m_rate = rate;
    queueCommand(Rate, [rate](Session &s) { s.api->libvlc_media_player_set_rate(s.mediaPlayer, float(rate)); });
    showControls();
}

void DesktopPlayer::setAspect(const QString &aspect)
{
    if (aspect != QLatin1String("Otomatik") && aspect != QLatin1String("16:9") && aspect != QLatin1String("4:3"))
        return;
    m_aspect = aspect;
    const QByteArray argument = aspectArgument(aspect);
    queueCommand(Aspect, [argument](Session &s) {
        s.api->libvlc_video_set_aspect_ratio(s.mediaPlayer, argument.isEmpty() ? nullptr : argument.constData());
    });
    showControls();
}

void DesktopPlayer::selectAudio(int id)
{
    selectTrack(AudioTrack, id);
}

void DesktopPlayer::selectSubtitle(int id)
{
    selectTrack(Subtitle, id);
}

void DesktopPlayer::selectTrack(Command command, int id)
{
    if (!m_session)
        return;
    const bool audio = command == AudioTrack;
    if (containsTrack(audio ? m_audioTracks : m_subtitleTracks, id)) {
        // A sample asked for before this choice must not put the old one back.
        ++(audio ? m_audioGeneration : m_subtitleGeneration);
        queueCommand(command, [audio, id](Session &s) {
            if (audio)
                s.api->libvlc_audio_set_track(s.mediaPlayer, id);
            else
                s.api->libvlc_video_set_spu(s.mediaPlayer, id);
        });
        (audio ? m_audioTrack : m_subtitleTrack) = id;
    }
    showControls();
}

void DesktopPlayer::setFullScreen(bool value)
{
    m_fullScreen = value;
    showControls();
}
