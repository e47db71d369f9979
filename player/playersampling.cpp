/*
 * Keeps the player's state in step with libVLC while a media is open. The tick checks access and
 * time limits, asks for a sample and runs the next-episode countdown. One sample at a time is
 * collected in the pool, and its result comes back through sampleReady to applySample. Samples and
 * events carry the generation they belong to, and samples also the seek and track counters, so
 * late answers are dropped in whole or in part. Stalls, errors and an ended live stream lead to
 * tryReconnect, which releases the media and asks for a new one by signal.
 */
#include "player/desktopplayer.h"

#include "player/playermessages.h"
#include "player/playersession.h"

#include <QtConcurrent>

#include <algorithm>

// What the player learns while a media is open: the tick, samples from the
// worker, libVLC's events, and reconnection through the repository.

namespace {

constexpr qint64 kProgressIntervalMs = 5000;
constexpr qint64 kTracksIntervalMs = 2000;
constexpr qint64 kNoPictureLimitMs = 30000;
constexpr qint64 kStallLimitMs = 12000;
constexpr qint64 kReconnectLimitMs = 30000;
constexpr qint64 kControlsIdleMs = 2000;
// A move of the time by more than this counts as progress for the stall watch.
constexpr qint64 kProgressStepMs = 100;
// A resume point is kept this far before the end, so it does not end the media.
constexpr qint64 kResumeEndMarginMs = 1000;
constexpr qint64 kMinEndToleranceMs = 2000;
constexpr qint64 kMaxEndToleranceMs = 5000;
constexpr int kRefreshesPerGrant = 2;

// The end came close enough to the length: within 1 % of it, but no less
// than 2 s and no more than 5 s short, and not more than 5 s beyond it.
bool isCompleteView(qint64 durationMs, qint64 furthestMs)
{
    // A 60 s media gives 600 ms, raised to 2000; a 300 s one gives 3000, so an end at 297000 ms
    // counts as complete and one at 296000 does not; a 20 min one gives 12000, cut to 5000.
    const qint64 tolerance = std::clamp(durationMs / 100, kMinEndToleranceMs, kMaxEndToleranceMs);
    return durationMs >= 1 && furthestMs >= 0 && furthestMs <= durationMs + kMaxEndToleranceMs
        && durationMs - furthestMs <= tolerance;
}

} // namespace

void DesktopPlayer::sampleTick()
{
    if (!m_active)
        return;
    const qint64 t = now();
    if (!accessValid()) {
        stopWithError(kAccessEnded);
        return;
    }
    if (m_reconnecting && t - m_openedAt >= kReconnectLimitMs) {
        stopWithError(kConnectionFailed);
        return;
    }

    if (m_session) {
        // While the final sample is pending the tick asks for it again, which covers a request
        // that was turned away.
        requestSample(m_finalSamplePending);
        if (!m_ended) {
            if (stallWatch(t))
                return;
        } else if (!m_wantPlaying || m_holdCount != 0) {
            m_lastProgressAt = t;
        }
        if (!m_ended && t - m_lastProgressEmitAt > kProgressIntervalMs) {
            emitProgress();
            m_lastProgressEmitAt = t;
        }
    }

    if (m_nextTimer.running()) {
        m_nextCountdown = m_nextTimer.secondsLeft(t);
        if (t >= m_nextTimer.deadline) {
            m_nextTimer.fired = true;
            m_nextTimer.deadline = -1;
            // Copied before close(), so the signal does not depend on what closing does to
            // m_nextItem.
            const QVariantMap next = m_nextItem;
            close();
            emit playRequested(next);
            return;
        }
    }

    if (m_playing && m_holdCount <= 0 && !m_nextTimer.running() && t - m_lastInteractionAt >= kControlsIdleMs)
        m_controlsVisible = false;
    emit stateChanged();
}

// Returns true once it has called tryReconnect, and the tick then ends, since the media it was
// checking has been given up. Pausing or holding moves the progress mark along, so that time is
// not counted as a stall.
bool DesktopPlayer::stallWatch(qint64 t)
{
    if (!m_wantPlaying) {
        m_lastProgressAt = t;  // paused by the viewer
        return false;
    }
    if (m_holdCount != 0) {
        m_lastProgressAt = t;  // a menu or slider is held: the viewer is busy, not stuck
        return false;
    }
    if (m_reconnecting)
        return false;
    // Until the first picture the limit runs from the opening; after it, the shorter stall limit
    // runs from the last progress.
    if (!m_hasVideoFrame && t - m_openedAt >= kNoPictureLimitMs) {
        tryReconnect(ReconnectReason::NoPicture);
        return true;
    }
    if (m_hasVideoFrame && t - m_lastProgressAt >= kStallLimitMs) {
        tryReconnect(ReconnectReason::Stalled);
        return true;
    }
    return false;
}

void DesktopPlayer::requestSample(bool final)
{
    if (!m_session || m_starting || m_sampling)
        return;
    const qint64 t = now();
    SampleRequest request;
    request.session = m_session;
    // Reading the track lists allocates: at most every two seconds.
    request.includeTracks = t - m_lastTracksAt > kTracksIntervalMs;
    if (request.includeTracks)
        m_lastTracksAt = t;
    request.final = final;
    // The counters are copied at the time of asking, so applySample can tell whether the viewer
    // has sought or chosen a track since.
    request.seekGeneration = m_seekGeneration;
    request.audioGeneration = m_audioGeneration;
    request.subtitleGeneration = m_subtitleGeneration;
    m_sampling = true;
    m_sampleWatcher.setFuture(QtConcurrent::run(&m_pool, [request] { return collectSnapshot(request); }));
}

void DesktopPlayer::sampleReady()
{
    // Cleared first, because requestSample returns at once while it is set and the final sample
    // below would not be started.
    m_sampling = false;
    applySample(m_sampleWatcher.result());
    // After the end a final sample is wanted until one has been applied.
    if (m_finalSamplePending)
        requestSample(true);
}

void DesktopPlayer::applySample(const Snapshot &sample)
{
    if (!m_active || !m_session || !sample.valid || sample.generation != m_generation)
        return;
    if (!accessValid()) {
        stopWithError(kAccessEnded);
        return;
    }
    const qint64 t = now();
    const bool isLive = live();

    if (sample.lengthMs > 0)
        m_durationMs = sample.lengthMs;

    // A reading taken before the newest seek says nothing about the position.
    const bool seekCurrent = sample.seekGeneration == m_seekGeneration;
    // The final reading can only raise the furthest point: with 1199500 reached and a final
    // reading of 0, 1199500 stays and the view can still count as complete.
    if (sample.final)
        m_furthestMs = qMax(m_furthestMs, sample.timeMs);
    else if (seekCurrent)
        m_furthestMs = sample.timeMs;

    // While a resume point is pending, readings from the start of the media must not replace the
    // position shown.
    if ((sample.final || seekCurrent) && (m_pendingResumeMs < 1 || isLive)) {
        if (qAbs(sample.timeMs - m_positionMs) > kProgressStepMs)
            m_lastProgressAt = t;
        m_positionMs = sample.final ? qMax(m_positionMs, sample.timeMs) : sample.timeMs;
        m_positionConfirmed = m_positionMs == m_furthestMs;
    }

    if (sample.hasVideo) {
        m_hasVideoFrame = true;
        m_frameGeneration = sample.generation;
    }

    if (sample.tracksIncluded) {
        m_audioTracks = sample.audioTracks;
        m_subtitleTracks = sample.subtitleTracks;
        // A selection made after the sample was asked for stays.
        if (sample.audioGeneration == m_audioGeneration)
            m_audioTrack = sample.audioTrack;
        if (sample.subtitleGeneration == m_subtitleGeneration)
            m_subtitleTrack = sample.subtitleTrack;
    }

    // The resume seek waits until the length is known and playback runs. With a length of 60000, a
    // resume point of 59800 becomes 59000; a media of 1000 ms or less starts at 0.
    if (m_pendingResumeMs > 0 && !isLive && m_durationMs > 0 && sample.isPlaying && !m_ended
        && !m_finalSamplePending) {
        const qint64 target = qMin(m_pendingResumeMs,
                                   m_durationMs > kResumeEndMarginMs ? m_durationMs - kResumeEndMarginMs : 0);
        m_positionMs = target;
        m_furthestMs = 0;
        m_positionConfirmed = false;
        // Makes samples asked for before this seek outdated, so their earlier time does not
        // overwrite the target.
        ++m_seekGeneration;
        queueCommand(Seek, [target](Session &s) { s.api->libvlc_media_player_set_time(s.mediaPlayer, target); });
        m_pendingResumeMs = 0;
        m_lastProgressAt = t;
    }

    // Comes after the length and furthest point are updated above, because finishView judges
    // completeness by them.
    if (sample.final && m_finalSamplePending) {
        m_finalSamplePending = false;
        finishView(t);
    }
    emit stateChanged();
}

void DesktopPlayer::finishView(qint64 t)
{
    if (!isCompleteView(m_durationMs, m_furthestMs)) {
        // Stays ended and open with the text; no progress claims the end.
        m_error = kBrokenOff;
        return;
    }
    m_positionMs = m_furthestMs;
    m_positionConfirmed = true;
    emit progress(m_item, m_furthestMs, m_durationMs, true);
    if (episodeFollows())
        m_nextTimer.arm(episodeKeyFromItem(m_item), episodeKeyFromItem(m_nextItem), m_durationMs, t);
    // Gives 5 right after arming, and 0 when the timer was not armed.
    m_nextCountdown = m_nextTimer.secondsLeft(t);
}

void DesktopPlayer::handlePlayerEvent(qint64 eventGeneration, int type, float percentage)
{
    if (!m_active || !m_session || eventGeneration != m_generation)
        return;
    if (!accessValid()) {
        stopWithError(kAccessEnded);
        return;
    }
    switch (type) {
    case libvlc_MediaPlayerBuffering:
        m_buffering = percentage < 100.0f;
        break;
    case libvlc_MediaPlayerPlaying:
        m_buffering = false;
        m_playing = true;
        m_loading = false;
        m_lastProgressAt = now();
        break;
    case libvlc_MediaPlayerPaused:
        m_playing = false;
        m_controlsVisible = true;
        break;
    case libvlc_MediaPlayerEndReached:
        if (live()) {
            tryReconnect(ReconnectReason::LiveStreamEnded);
            return;
        }
        m_playing = false;
        m_loading = false;
        m_wantPlaying = false;
        m_controlsVisible = true;
        m_ended = true;
        m_finalSamplePending = true;
        // Returns without effect if a sample is already running; sampleReady then sees the pending
        // flag and asks again.
        requestSample(true);
        break;
    case libvlc_MediaPlayerEncounteredError:
        tryReconnect(ReconnectReason::PlaybackError);
        return;
    default:  // opening: only the state change
        break;
    }
    emit stateChanged();
}

void DesktopPlayer::tryReconnect(ReconnectReason reason)
{
    // Several signs of the same failure may arrive, such as a stall and then an error; only the
    // first uses up an attempt.
    if ((reason == ReconnectReason::LiveStreamEnded && !live()) || m_reconnecting)
        return;

    const qint64 t = now();
    bool allowed = accessValid() && m_grant;
    if (m_grant) {
        const bool grantHolds = !m_grant->invalidated && !m_grant->scope.isEmpty()
            && m_grant->scope == m_scope.toUtf8() && m_grant->itemKey == keyForItem(m_item).toUtf8()
            && t < m_grant->expiresAt;
        // Lasting: renew refuses an invalidated grant, so this one cannot come back.
        if (!grantHolds)
            m_grant->invalidated = true;
        // Attempts 0 and 1 pass and the third request ends in an error. A renewal leaves the count
        // as it is, so the limit spans the grant's whole life.
        allowed = allowed && grantHolds && m_grant->refreshAttempts < kRefreshesPerGrant;
        if (allowed)
            ++m_grant->refreshAttempts;
    }
    if (!allowed) {
        stopWithError(kStreamUnavailable);
        return;
    }

    m_reconnecting = true;
    m_playing = false;
    m_loading = !m_hasVideoFrame;
    // Raised before the release, so events and samples of the old media no longer match and cannot
    // change the state.
    ++m_generation;
    releaseCurrent();
    // Gives the reconnection its own 30 s in sampleTick instead of counting from the first
    // opening.
    m_openedAt = t;
    emit stateChanged();
    emit refreshRequested(m_item);
}
