/*
 * Runs one libVLC playback as a series of worker tasks around a shared Session. startSession fills
 * the session with instance, player and event hooks, drainCommands runs the functions waiting in
 * its slots, collectSnapshot reads position and tracks, and releaseSession takes everything down
 * again. Results go back as return values, while libVLC's own events take a second path through
 * vlcEventCallback, which posts them to the player object. The stopping flag is polled between
 * steps, so a stop takes effect at the next check and does not interrupt a libVLC call. A start
 * that ends early leaves what it has built in the session, and releaseSession frees it.
 */
#include "player/playersession.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QVariantMap>

#include <cmath>

// The order matters beyond attaching: releaseSession detaches the first attachedEvents entries by
// index, so both loops have to walk this same table. The size is part of the declaration in the
// header and has to change together with the list.
const std::array<libvlc_event_type_t, 6> kSessionEventTypes = {
    libvlc_MediaPlayerOpening,   libvlc_MediaPlayerPlaying,          libvlc_MediaPlayerPaused,
    libvlc_MediaPlayerEndReached, libvlc_MediaPlayerEncounteredError, libvlc_MediaPlayerBuffering,
};

const QString kEngineStartFailed = QStringLiteral("Video motoru başlatılamadı.");
const QString kPlayerStartFailed = QStringLiteral("Oynatıcı başlatılamadı.");
const QString kMediaOpenFailed = QStringLiteral("İçerik açılamadı.");
const QString kEventsStartFailed = QStringLiteral("Video olayları başlatılamadı.");

namespace {

constexpr int kMaxTracks = 64;
constexpr int kMaxTrackNameUnits = 128;

bool isStopping(const DesktopPlayer::Session &session)
{
    return session.stopping.load();
}

// A null name gives an empty title. The cut comes before the control characters go, so a title can
// end up shorter than the limit: of 130 units with two tabs among the first 128, 126 remain.
QString trackTitle(const char *name)
{
    QString title = QString::fromUtf8(name ? name : "");
    if (title.size() > kMaxTrackNameUnits) {
        title.truncate(kMaxTrackNameUnits);
        // A cut between the halves of a surrogate pair would leave half a
        // character on screen.
        if (title.back().isHighSurrogate())
            title.chop(1);
    }
    title.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    return title;
}

} // namespace

QByteArray aspectArgument(const QString &aspect)
{
    return aspect == QLatin1String("Otomatik") ? QByteArray() : aspect.toLatin1();
}

// The session pointer must not be null. A stop noticed midway returns without an error text, a
// failed step returns with one, and a refused play is reported separately in playFailed.
DesktopPlayer::StartResult startSession(const StartRequest &request)
{
    DesktopPlayer::Session &session = *request.session;
    DesktopPlayer::StartResult result;
    result.generation = session.generation;
    if (isStopping(session))
        return result;

    const LibVlcApi &api = request.libVlc ? request.libVlc() : libVlcApi();
    // Only the address is kept, so the table behind the reference has to outlive the session. It
    // is stored before instance and mediaPlayer are, which lets the other tasks rely on it
    // whenever one of those two is set.
    session.api = &api;
    if (!api.error.isEmpty()) {
        result.error = api.error;
        return result;
    }

    // VLC_PLUGIN_PATH was set once at start-up (exportLibVlcPluginPath): setting
    // it here, with other threads running, would race with their getenv calls.

    // --quiet keeps libVLC from printing anything, the stream address included.
    // Without OpenGL providers the display modules that need them fail to open
    // and libVLC goes on to its X11 ones. --vout would not do: setting the
    // window resets the player's "vout" to the default list.
    const char *const arguments[] = {"--no-video-title-show", "--no-osd", "--no-media-library",
                                     "--quiet", "--no-lua", "--gl=none", "--gles2=none"};
    constexpr int kCommonArguments = 5;
    // The count decides which options libVLC sees: 5 leaves off the two OpenGL switches at the
    // end, the full array passes all 7. A new common option therefore goes before those two and
    // raises kCommonArguments.
    session.instance = api.libvlc_new(request.videoWithoutOpenGl ? int(std::size(arguments)) : kCommonArguments,
                                      arguments);
    // Checked ahead of the null test, so a stop during libvlc_new is not reported as an engine
    // failure. The instance is already in the session and gets released from there.
    if (isStopping(session))
        return result;
    if (!session.instance) {
        result.error = kEngineStartFailed;
        return result;
    }

    session.mediaPlayer = api.libvlc_media_player_new(session.instance);
    if (!session.mediaPlayer) {
        result.error = kPlayerStartFailed;
        return result;
    }

    libvlc_media_t *media = api.libvlc_media_new_location(session.instance, request.address.constData());
    if (!media) {
        result.error = kMediaOpenFailed;
        return result;
    }
    // The value is in milliseconds: a live stream buffers 1000, anything else 1500, trading some
    // reserve for less delay.
    api.libvlc_media_add_option(media, request.live ? ":network-caching=1000" : ":network-caching=1500");
    api.libvlc_media_add_option(media, ":avcodec-hw=any");
    api.libvlc_media_add_option(media, ":http-reconnect");
    api.libvlc_media_player_set_media(session.mediaPlayer, media);
    // The player holds its own reference once the media is set; keeping ours would leak the media.
    api.libvlc_media_release(media);
    if (isStopping(session))
        return result;

    // Has to precede play, or libVLC would open a window of its own for the picture.
    api.setNativeWindow(session.mediaPlayer, static_cast<uint32_t>(request.window));

    libvlc_event_manager_t *events = api.libvlc_media_player_event_manager(session.mediaPlayer);
    if (!events) {
        result.error = kEventsStartFailed;
        return result;
    }
    // Attached before play, so the opening event cannot slip by. libVLC gets a bare pointer to the
    // session that keeps nothing alive, which is why the events must be detached before the last
    // shared pointer goes.
    for (libvlc_event_type_t type : kSessionEventTypes) {
        if (isStopping(session))
            return result;
        if (api.libvlc_event_attach(events, type, vlcEventCallback, &session) != 0) {
            result.error = kEventsStartFailed;
            return result;
        }
        // Counted only after a successful attach: if the third one fails, the count stays at 2 and
        // the release detaches just Opening and Playing.
        ++session.attachedEvents;
    }

    api.libvlc_audio_set_volume(session.mediaPlayer, request.volume);
    api.libvlc_audio_set_mute(session.mediaPlayer, request.muted ? 1 : 0);
    api.libvlc_media_player_set_rate(session.mediaPlayer, static_cast<float>(request.rate));
    // constData() of an empty QByteArray points to an empty string and is not null, while libVLC
    // takes null as the wish for its default ratio.
    api.libvlc_video_set_aspect_ratio(session.mediaPlayer,
                                      request.aspect.isEmpty() ? nullptr : request.aspect.constData());

    if (!isStopping(session))
        result.playFailed = api.libvlc_media_player_play(session.mediaPlayer) != 0;
    return result;
}

// Takes all filled slots in one go and runs them without the lock, then looks again until a pass
// finds nothing. Within a pass the functions run in slot order, not in the order they were queued.
void drainCommands(const std::shared_ptr<DesktopPlayer::Session> &sessionPointer)
{
    DesktopPlayer::Session &session = *sessionPointer;
    for (;;) {
        std::array<std::function<void(DesktopPlayer::Session &)>, DesktopPlayer::CommandCount> taken;
        {
            QMutexLocker lock(&session.mutex);
            for (int i = 0; i < DesktopPlayer::CommandCount; ++i)
                taken[i] = std::move(session.commandSlots[i]);
            // A moved-from std::function is left in an unspecified state; without the reset a slot
            // could look filled and run twice.
            for (auto &slot : session.commandSlots)
                slot = nullptr;
            const bool any = std::any_of(taken.begin(), taken.end(), [](const auto &f) { return bool(f); });
            if (isStopping(session) || !any) {
                // Cleared under the same lock that found the slots empty. A command stored under
                // the mutex is thus either taken by this pass or finds the flag false and knows
                // that a new drain is needed.
                session.drainScheduled = false;
                lock.unlock();
                return;  // the taken functions go with this scope
            }
        }
        for (auto &function : taken) {
            if (isStopping(session))
                break;
            // With no media player the function is dropped, not kept for later.
            if (function && session.mediaPlayer)
                function(session);
        }
    }
}

// Undoes startSession in reverse order and copes with a start that stopped anywhere. The handles
// are nulled on the way, so a second call does nothing.
void releaseSession(const std::shared_ptr<DesktopPlayer::Session> &sessionPointer)
{
    DesktopPlayer::Session &session = *sessionPointer;
    const LibVlcApi *api = session.api;
    if (session.mediaPlayer) {
        // Detached before the release, so the callback never sees a released
        // session; only what was attached is detached.
        libvlc_event_manager_t *events = api->libvlc_media_player_event_manager(session.mediaPlayer);
        if (events) {
            for (qint64 i = 0; i < session.attachedEvents; ++i)
                api->libvlc_event_detach(events, kSessionEventTypes[size_t(i)], vlcEventCallback, &session);
        }
        session.attachedEvents = 0;
        api->libvlc_media_player_stop(session.mediaPlayer);
        api->libvlc_media_player_release(session.mediaPlayer);
        session.mediaPlayer = nullptr;
    }
    if (session.instance) {
        api->libvlc_release(session.instance);
        session.instance = nullptr;
    }
}

DesktopPlayer::Snapshot collectSnapshot(const SampleRequest &request)
{
    DesktopPlayer::Session &session = *request.session;
    DesktopPlayer::Snapshot snapshot;
    // Filled in before the first exit, so even a snapshot that is not valid can be matched to its
    // request.
    snapshot.generation = session.generation;
    snapshot.seekGeneration = request.seekGeneration;
    snapshot.audioGeneration = request.audioGeneration;
    snapshot.subtitleGeneration = request.subtitleGeneration;
    snapshot.final = request.final;
    if (isStopping(session) || !session.mediaPlayer)
        return snapshot;

    const LibVlcApi &api = *session.api;
    libvlc_media_player_t *player = session.mediaPlayer;
    // libVLC answers -1 when it has no time or length; both are reported as 0.
    snapshot.timeMs = qMax<qint64>(0, api.libvlc_media_player_get_time(player));
    snapshot.lengthMs = qMax<qint64>(0, api.libvlc_media_player_get_length(player));
    unsigned width = 0;
    unsigned height = 0;
    // A size alone is not enough: 1920x1080 at 0 ms still counts as no video, at 40 ms it counts.
    snapshot.hasVideo = api.libvlc_video_get_size(player, 0, &width, &height) == 0 && width > 0 && height > 0
        && snapshot.timeMs >= 1;
    snapshot.isPlaying = api.libvlc_media_player_is_playing(player) != 0;
    if (request.includeTracks && !isStopping(session)) {
        snapshot.audioTracks = trackListFromDescriptions(api, api.libvlc_audio_get_track_description(player));
        snapshot.subtitleTracks = trackListFromDescriptions(api, api.libvlc_video_get_spu_description(player));
        snapshot.audioTrack = api.libvlc_audio_get_track(player);
        snapshot.subtitleTrack = api.libvlc_video_get_spu(player);
        snapshot.tracksIncluded = true;
    }
    // A stop may have arrived during the reads above, so the flag is asked once more before the
    // values are declared usable.
    snapshot.valid = !isStopping(session);
    return snapshot;
}

QVariantList trackListFromDescriptions(const LibVlcApi &api, libvlc_track_description_t *list)
{
    QVariantList tracks;
    for (libvlc_track_description_t *entry = list; entry && tracks.size() < kMaxTracks; entry = entry->p_next) {
        const QString title = entry->i_id == -1 ? QStringLiteral("Kapalı") : trackTitle(entry->psz_name);
        tracks.append(QVariantMap{{QStringLiteral("id"), entry->i_id}, {QStringLiteral("title"), title}});
    }
    // Released from the head and only after the titles are copied: the loop may have ended at 64
    // entries, but the call frees the whole chain.
    if (list)
        api.libvlc_track_description_list_release(list);
    return tracks;
}

void vlcEventCallback(const libvlc_event_t *event, void *userData)
{
    auto *session = static_cast<DesktopPlayer::Session *>(userData);
    const int type = event->type;
    float percentage = 100.0f;
    if (type == libvlc_MediaPlayerBuffering) {
        percentage = event->u.media_player_buffering.new_cache;
        // NaN would pass through std::clamp unchanged, so such an event is dropped.
        if (!std::isfinite(percentage))
            return;
        percentage = std::clamp(percentage, 0.0f, 100.0f);
    }
    const QPointer<DesktopPlayer> player = session->player;
    if (!player)
        return;
    // Copied now, so the posted function never touches the session, which may be gone by the time
    // it runs.
    const qint64 generation = session->generation;
    // Never call libVLC from here: the player handles the event on its own thread.
    QMetaObject::invokeMethod(
        player.data(),
        [player, generation, type, percentage] {
            if (player)
                player->handlePlayerEvent(generation, type, percentage);
        },
        Qt::QueuedConnection);
}
