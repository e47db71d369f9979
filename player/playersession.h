#pragma once

#include "player/desktopplayer.h"
#include "player/libvlcapi.h"

#include <QByteArray>
#include <QMutex>
#include <QPointer>
#include <QVariantList>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

// One opened media on the worker. Shared by the player (while current) and by
// every task started for it; lives until the last of them lets go.
struct DesktopPlayer::Session
{
    const LibVlcApi *api = nullptr;
    libvlc_instance_t *instance = nullptr;
    libvlc_media_player_t *mediaPlayer = nullptr;
    QPointer<DesktopPlayer> player;
    qint64 generation = 0;
    qint64 attachedEvents = 0;
    std::atomic<bool> stopping{false};
    // Guards `commandSlots` and `drainScheduled` only; no libVLC call is made
    // while it is held.
    QMutex mutex;
    std::array<std::function<void(Session &)>, CommandCount> commandSlots;
    bool drainScheduled = false;
};

// What the start task needs, captured on the GUI thread.
struct StartRequest
{
    std::shared_ptr<DesktopPlayer::Session> session;
    std::function<const LibVlcApi &()> libVlc;
    QByteArray address;  // fully percent-encoded
    bool live = false;
    qulonglong window = 0;
    int volume = 85;
    bool muted = false;
    double rate = 1.0;
    QByteArray aspect;  // empty: libVLC's default
    bool videoWithoutOpenGl = false;
};

// What a sample task needs, captured on the GUI thread: the player's control
// generations travel with the sample so that a reading overtaken by a newer
// control change can be told apart.
struct SampleRequest
{
    std::shared_ptr<DesktopPlayer::Session> session;
    bool includeTracks = false;
    bool final = false;
    qint64 seekGeneration = 0;
    qint64 audioGeneration = 0;
    qint64 subtitleGeneration = 0;
};

// The libVLC events a session listens to, in attach order.
extern const std::array<libvlc_event_type_t, 6> kSessionEventTypes;

extern const QString kEngineStartFailed;
extern const QString kPlayerStartFailed;
extern const QString kMediaOpenFailed;
extern const QString kEventsStartFailed;

// The aspect text as libVLC takes it: empty for "Otomatik" (libVLC's own
// choice), otherwise the Latin-1 bytes of "16:9" or "4:3".
QByteArray aspectArgument(const QString &aspect);

// Worker-side tasks; each runs as one task on the player's pool.
DesktopPlayer::StartResult startSession(const StartRequest &request);
void drainCommands(const std::shared_ptr<DesktopPlayer::Session> &session);
void releaseSession(const std::shared_ptr<DesktopPlayer::Session> &session);
DesktopPlayer::Snapshot collectSnapshot(const SampleRequest &request);

// libVLC's track descriptions as {"id", "title"} entries: at most 64, names cut
// to 128 UTF-16 units without splitting a character, control characters
// removed, the switch-off entry titled "Kapalı". Frees the list.
QVariantList trackListFromDescriptions(const LibVlcApi &api, libvlc_track_description_t *list);

// libVLC's event thread: posts the event to the player and touches nothing else.
void vlcEventCallback(const libvlc_event_t *event, void *session);
