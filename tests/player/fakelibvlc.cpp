#include "fakelibvlc.h"

#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// The table holds plain C function pointers with no room for an object, so the entry points find
// their fake here.
FakeLibVlc *g_fake = nullptr;

// Only the addresses of these matter: they serve as distinct, non-null handles and are never read
// as libVLC objects.
char g_instance;
char g_player;
char g_media;
char g_events;

// Needs a living FakeLibVlc: the pointer is dereferenced without a check.
FakeLibVlc &fake()
{
    return *FakeLibVlc::current();
}

QString number(qint64 value)
{
    return QString::number(value);
}

libvlc_instance_t *fakeNew(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);
    // Logged before the failure check, so a call scripted to fail still shows up in calls(). The
    // other creating calls keep the same order.
    fake().log(QStringLiteral("libvlc_new ") + arguments.join(QLatin1Char(' ')));
    return fake().shouldFail(QStringLiteral("libvlc_new")) ? nullptr : FakeLibVlc::instanceHandle();
}

void fakeRelease(libvlc_instance_t *)
{
    fake().log(QStringLiteral("libvlc_release"));
}

libvlc_media_t *fakeMediaNewLocation(libvlc_instance_t *, const char *location)
{
    fake().log(QStringLiteral("libvlc_media_new_location ") + QString::fromUtf8(location));
    return fake().shouldFail(QStringLiteral("libvlc_media_new_location")) ? nullptr : FakeLibVlc::mediaHandle();
}

void fakeMediaRelease(libvlc_media_t *)
{
    fake().log(QStringLiteral("libvlc_media_release"));
}

void fakeMediaAddOption(libvlc_media_t *, const char *option)
{
    fake().log(QStringLiteral("libvlc_media_add_option ") + QString::fromUtf8(option));
}

libvlc_media_player_t *fakePlayerNew(libvlc_instance_t *)
{
    fake().log(QStringLiteral("libvlc_media_player_new"));
    return fake().shouldFail(QStringLiteral("libvlc_media_player_new")) ? nullptr : FakeLibVlc::playerHandle();
}

void fakePlayerRelease(libvlc_media_player_t *)
{
    fake().log(QStringLiteral("libvlc_media_player_release"));
}

void fakeSetMedia(libvlc_media_player_t *, libvlc_media_t *)
{
    fake().log(QStringLiteral("libvlc_media_player_set_media"));
}

int fakePlay(libvlc_media_player_t *)
{
    fake().log(QStringLiteral("libvlc_media_player_play"));
    return fake().playResult();
}

void fakeStop(libvlc_media_player_t *)
{
    fake().log(QStringLiteral("libvlc_media_player_stop"));
}

void fakeSetPause(libvlc_media_player_t *, int pause)
{
    fake().log(QStringLiteral("libvlc_media_player_set_pause ") + number(pause));
}

// The reported time stays at the value given to setTime(), so a seek shows only in the log.
void fakeSetTime(libvlc_media_player_t *, libvlc_time_t time)
{
    fake().log(QStringLiteral("libvlc_media_player_set_time ") + number(time));
}

int fakeSetRate(libvlc_media_player_t *, float rate)
{
    // Formatted with six significant digits, which hides float rounding: 1.1f is logged as "1.1".
    fake().log(QStringLiteral("libvlc_media_player_set_rate ") + QString::number(double(rate)));
    return 0;
}

void fakeSetAspect(libvlc_media_player_t *, const char *aspect)
{
    fake().log(QStringLiteral("libvlc_video_set_aspect_ratio ")
               + (aspect ? QString::fromLatin1(aspect) : QStringLiteral("(default)")));
}

libvlc_time_t fakeGetTime(libvlc_media_player_t *)
{
    fake().log(QStringLiteral("libvlc_media_player_get_time"));
    return fake().readings().timeMs;
}

libvlc_time_t fakeGetLength(libvlc_media_player_t *)
{
    fake().log(QStringLiteral("libvlc_media_player_get_length"));
    return fake().readings().lengthMs;
}

int fakeIsPlaying(libvlc_media_player_t *)
{
    fake().log(QStringLiteral("libvlc_media_player_is_playing"));
    return fake().readings().playing ? 1 : 0;
}

int fakeGetVolume(libvlc_media_player_t *)
{
    // Volume and mute have no scripted reading; both getters answer 0 whatever was set.
    fake().log(QStringLiteral("libvlc_audio_get_volume"));
    return 0;
}

int fakeSetVolume(libvlc_media_player_t *, int volume)
{
    fake().log(QStringLiteral("libvlc_audio_set_volume ") + number(volume));
    return 0;
}

int fakeGetMute(libvlc_media_player_t *)
{
    fake().log(QStringLiteral("libvlc_audio_get_mute"));
    return 0;
}

void fakeSetMute(libvlc_media_player_t *, int mute)
{
    fake().log(QStringLiteral("libvlc_audio_set_mute ") + number(mute));
}

int fakeGetTrack(libvlc_media_player_t *)
{
    fake().log(QStringLiteral("libvlc_audio_get_track"));
    return fake().readings().audioTrack;
}

int fakeSetTrack(libvlc_media_player_t *, int track)
{
    fake().log(QStringLiteral("libvlc_audio_set_track ") + number(track));
    return 0;
}

int fakeGetSpu(libvlc_media_player_t *)
{
    fake().log(QStringLiteral("libvlc_video_get_spu"));
    return fake().readings().subtitleTrack;
}

int fakeSetSpu(libvlc_media_player_t *, int spu)
{
    fake().log(QStringLiteral("libvlc_video_set_spu ") + number(spu));
    return 0;
}

libvlc_track_description_t *fakeAudioDescriptions(libvlc_media_player_t *)
{
    fake().log(QStringLiteral("libvlc_audio_get_track_description"));
    // Each call builds a new list that the caller owns and must hand to fakeDescriptionsRelease.
    return FakeLibVlc::makeDescriptions(fake().readings().audioTracks);
}

libvlc_track_description_t *fakeSpuDescriptions(libvlc_media_player_t *)
{
    fake().log(QStringLiteral("libvlc_video_get_spu_description"));
    return FakeLibVlc::makeDescriptions(fake().readings().subtitleTracks);
}

void fakeDescriptionsRelease(libvlc_track_description_t *list)
{
    while (list) {
        // Read before the node is freed. A null name is fine, since free() ignores null.
        libvlc_track_description_t *next = list->p_next;
        std::free(list->psz_name);
        std::free(list);
        list = next;
    }
    // Counted once per call, not per node, and also for a null list.
    fake().countDescriptionRelease();
}

int fakeGetSize(libvlc_media_player_t *, unsigned, unsigned *width, unsigned *height)
{
    fake().log(QStringLiteral("libvlc_video_get_size"));
    // One snapshot, so width and height come from the same setVideoSize() call.
    const FakeLibVlc::Readings readings = fake().readings();
    // libVLC answers -1 while there is no video output yet.
    const bool hasOutput = readings.width > 0 || readings.height > 0;
    *width = readings.width;
    *height = readings.height;
    return hasOutput ? 0 : -1;
}

libvlc_event_manager_t *fakeEventManager(libvlc_media_player_t *)
{
    fake().log(QStringLiteral("libvlc_media_player_event_manager"));
    return fake().shouldFail(QStringLiteral("libvlc_media_player_event_manager")) ? nullptr
                                                                                  : FakeLibVlc::eventManagerHandle();
}

int fakeAttach(libvlc_event_manager_t *, libvlc_event_type_t type, libvlc_callback_t callback, void *data)
{
    fake().log(QStringLiteral("libvlc_event_attach ") + number(type));
    // Every attempt takes a number, and a failed one registers no listener.
    if (fake().nextAttach() < 0)
        return -1;
    fake().attach(type, callback, data);
    return 0;
}

void fakeDetach(libvlc_event_manager_t *, libvlc_event_type_t type, libvlc_callback_t callback, void *data)
{
    fake().log(QStringLiteral("libvlc_event_detach ") + number(type));
    fake().detach(type, callback, data);
}

void fakeSetWindow(libvlc_media_player_t *, uint32_t window)
{
    fake().log(QStringLiteral("libvlc_media_player_set_xwindow ") + number(window));
}

} // namespace

FakeLibVlc::FakeLibVlc()
{
    // The fake constructed last becomes the current one.
    g_fake = this;
    m_api.libvlc_new = fakeNew;
    m_api.libvlc_release = fakeRelease;
    m_api.libvlc_media_new_location = fakeMediaNewLocation;
    m_api.libvlc_media_release = fakeMediaRelease;
    m_api.libvlc_media_add_option = fakeMediaAddOption;
    m_api.libvlc_media_player_new = fakePlayerNew;
    m_api.libvlc_media_player_release = fakePlayerRelease;
    m_api.libvlc_media_player_set_media = fakeSetMedia;
    m_api.libvlc_media_player_play = fakePlay;
    m_api.libvlc_media_player_stop = fakeStop;
    m_api.libvlc_media_player_set_pause = fakeSetPause;
    m_api.libvlc_media_player_set_time = fakeSetTime;
    m_api.libvlc_media_player_set_rate = fakeSetRate;
    m_api.libvlc_video_set_aspect_ratio = fakeSetAspect;
    m_api.libvlc_media_player_get_time = fakeGetTime;
    m_api.libvlc_media_player_get_length = fakeGetLength;
    m_api.libvlc_media_player_is_playing = fakeIsPlaying;
    m_api.libvlc_audio_get_volume = fakeGetVolume;
    m_api.libvlc_audio_set_volume = fakeSetVolume;
    m_api.libvlc_audio_get_mute = fakeGetMute;
    m_api.libvlc_audio_set_mute = fakeSetMute;
    m_api.libvlc_audio_get_track = fakeGetTrack;
    m_api.libvlc_audio_set_track = fakeSetTrack;
    m_api.libvlc_video_get_spu = fakeGetSpu;
    m_api.libvlc_video_set_spu = fakeSetSpu;
    m_api.libvlc_audio_get_track_description = fakeAudioDescriptions;
    m_api.libvlc_video_get_spu_description = fakeSpuDescriptions;
    m_api.libvlc_track_description_list_release = fakeDescriptionsRelease;
    m_api.libvlc_video_get_size = fakeGetSize;
    m_api.libvlc_media_player_event_manager = fakeEventManager;
    m_api.libvlc_event_attach = fakeAttach;
    m_api.libvlc_event_detach = fakeDetach;
    m_api.setNativeWindow = fakeSetWindow;
    m_api.pluginsPath = QStringLiteral("/fake/plugins");
}

FakeLibVlc::~FakeLibVlc()
{
    // Lets a call that is still held continue instead of leaving its thread waiting.
    release();
    // Cleared only if it still points here, so destroying an older fake does not unset a newer
    // one.
    if (g_fake == this)
        g_fake = nullptr;
}

FakeLibVlc *FakeLibVlc::current()
{
    return g_fake;
}

std::function<const LibVlcApi &()> FakeLibVlc::provider() const
{
    // The provider refers to this fake's own table: it sees a later setTableError(), and must not
    // be used after the fake is gone.
    const LibVlcApi *api = &m_api;
    return [api]() -> const LibVlcApi & { return *api; };
}

void FakeLibVlc::setTableError(const QString &error)
{
    // The function pointers stay filled in; only the error text marks the table.
    m_api.error = error;
}

QStringList FakeLibVlc::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

// Compares by prefix, so "libvlc_audio_get_track" also returns the
// "libvlc_audio_get_track_description" calls. Add a trailing space to pick out a call that logs
// arguments.
QStringList FakeLibVlc::callsTo(const QString &prefix) const
{
    QStringList matching;
    for (const QString &call : calls()) {
        if (call.startsWith(prefix))
            matching << call;
    }
    return matching;
}

QStringList FakeLibVlc::callsWithoutReadings() const
{
    static const QStringList readings = {
        QStringLiteral("libvlc_media_player_get_time"),       QStringLiteral("libvlc_media_player_get_length"),
        QStringLiteral("libvlc_media_player_is_playing"),     QStringLiteral("libvlc_video_get_size"),
        QStringLiteral("libvlc_audio_get_track_description"), QStringLiteral("libvlc_video_get_spu_description"),
        QStringLiteral("libvlc_audio_get_track"),             QStringLiteral("libvlc_video_get_spu"),
    };
    QStringList remaining;
    for (const QString &call : calls()) {
        // Compares the whole entry, which works because these readings are logged without
        // arguments. Volume and mute getters are not in the list and remain.
        if (!readings.contains(call))
            remaining << call;
    }
    return remaining;
}

void FakeLibVlc::setTime(qint64 ms)
{
    std::lock_guard lock(m_mutex);
    m_readings.timeMs = ms;
}

void FakeLibVlc::setLength(qint64 ms)
{
    std::lock_guard lock(m_mutex);
    m_readings.lengthMs = ms;
}

void FakeLibVlc::setPlaying(bool playing)
{
    std::lock_guard lock(m_mutex);
    m_readings.playing = playing;
}

void FakeLibVlc::setVideoSize(unsigned width, unsigned height)
{
    std::lock_guard lock(m_mutex);
    m_readings.width = width;
    m_readings.height = height;
}

void FakeLibVlc::setTracks(const QList<QPair<int, QByteArray>> &audio, const QList<QPair<int, QByteArray>> &subtitles)
{
    std::lock_guard lock(m_mutex);
    m_readings.audioTracks = audio;
    m_readings.subtitleTracks = subtitles;
}

void FakeLibVlc::setSelectedTracks(int audio, int subtitle)
{
    std::lock_guard lock(m_mutex);
    m_readings.audioTrack = audio;
    m_readings.subtitleTrack = subtitle;
}

FakeLibVlc::Readings FakeLibVlc::readings() const
{
    std::lock_guard lock(m_mutex);
    return m_readings;
}

// Empties the log only. The counts behind holdCall() and failAttachNumber() run on from
// construction: after two set_time calls and a clear, the next one is still occurrence 3.
void FakeLibVlc::clearCalls()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

void FakeLibVlc::failCall(const QString &name)
{
    std::lock_guard lock(m_mutex);
    // Stays in force for the life of the fake; each later call of that name fails too.
    m_failing.insert(name);
}

void FakeLibVlc::failAttachNumber(int number)
{
    std::lock_guard lock(m_mutex);
    m_failAttach = number;
}

void FakeLibVlc::setPlayResult(int result)
{
    std::lock_guard lock(m_mutex);
    m_playResult = result;
}

void FakeLibVlc::setCallObserver(std::function<void(const QString &)> observer)
{
    // Stored without the lock, and log() reads it without one, so set it before another thread
    // starts making calls.
    m_observer = std::move(observer);
}

void FakeLibVlc::holdCall(const QString &name, int occurrence)
{
    std::lock_guard lock(m_mutex);
    m_holdName = name;
    m_holdOccurrence = occurrence;
    // Both flags are reset so that an earlier hold and its release do not count for this one.
    m_held = false;
    m_released = false;
}

bool FakeLibVlc::waitUntilHeld(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // Returns false if the call did not arrive within the timeout.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_held; });
}

void FakeLibVlc::release()
{
    std::lock_guard lock(m_mutex);
    // Remains set until the next holdCall(), so releasing before the call arrives lets it pass
    // without waiting.
    m_released = true;
    m_changed.notify_all();
}

void FakeLibVlc::log(const QString &entry)
{
    // The part before the first space: "libvlc_media_player_set_time 5000" gives
    // "libvlc_media_player_set_time".
    const QString name = entry.section(QLatin1Char(' '), 0, 0);
    {
        // The lock ends with this block because the observer may call methods that take it, and
        // the mutex is not recursive. The entry is already stored, so a held call is visible in
        // calls().
        std::lock_guard lock(m_mutex);
        m_calls << entry;
    }
    if (m_observer)
        m_observer(name);
    maybeHold(name);
}

void FakeLibVlc::maybeHold(const QString &name)
{
    std::unique_lock lock(m_mutex);
    // Counted for every name, held or not, so an occurrence includes calls made before holdCall().
    const int count = ++m_callCounts[name];
    if (name != m_holdName || count != m_holdOccurrence)
        return;
    m_held = true;
    m_changed.notify_all();
    // Waiting gives up the mutex, so other threads can still log, read and release. The same
    // condition variable also wakes waitUntilHeld(), hence the predicates on both sides.
    m_changed.wait(lock, [this] { return m_released; });
}

bool FakeLibVlc::shouldFail(const QString &name) const
{
    std::lock_guard lock(m_mutex);
    return m_failing.contains(name);
}

int FakeLibVlc::nextAttach()
{
    std::lock_guard lock(m_mutex);
    ++m_attaches;
    // After failAttachNumber(2) the first attach succeeds, the second returns -1 and the third
    // succeeds. The default of 0 matches none, as counting starts at 1.
    return m_attaches == m_failAttach ? -1 : 0;
}

int FakeLibVlc::playResult() const
{
    std::lock_guard lock(m_mutex);
    return m_playResult;
}

void FakeLibVlc::attach(int type, libvlc_callback_t callback, void *data)
{
    std::lock_guard lock(m_mutex);
    m_listeners.append({type, callback, data});
}

void FakeLibVlc::detach(int type, libvlc_callback_t callback, void *data)
{
    std::lock_guard lock(m_mutex);
    for (qsizetype i = 0; i < m_listeners.size(); ++i) {
        const Listener &listener = m_listeners.at(i);
        // All three values must match, and one registration goes per call; a detach that matches
        // nothing changes nothing.
        if (listener.type == type && listener.callback == callback && listener.data == data) {
            m_listeners.removeAt(i);
            return;
        }
    }
}

int FakeLibVlc::listenerCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_listeners.size());
}

// A callback must not call back into the table or this object: nearly all of it takes the mutex
// held here, and the thread would block on itself.
void FakeLibVlc::fireEvent(int type, float cache)
{
    // Listeners are called with the lock held, as libVLC's event manager
    // does, so a detach waits for a callback that is running.
    std::thread eventThread([this, type, cache] {
        std::lock_guard lock(m_mutex);
        libvlc_event_t event{};
        event.type = type;
        // Filled in for every type, though it has meaning only for buffering events.
        event.u.media_player_buffering.new_cache = cache;
        for (const Listener &listener : std::as_const(m_listeners)) {
            if (listener.type == type)
                listener.callback(&event, listener.data);
        }
    });
    eventThread.join();
}

void FakeLibVlc::countDescriptionRelease()
{
    std::lock_guard lock(m_mutex);
    ++m_releasedLists;
}

int FakeLibVlc::releasedDescriptionLists() const
{
    std::lock_guard lock(m_mutex);
    return m_releasedLists;
}

libvlc_instance_t *FakeLibVlc::instanceHandle()
{
    return reinterpret_cast<libvlc_instance_t *>(&g_instance);
}

libvlc_media_player_t *FakeLibVlc::playerHandle()
{
    return reinterpret_cast<libvlc_media_player_t *>(&g_player);
}

libvlc_media_t *FakeLibVlc::mediaHandle()
{
    return reinterpret_cast<libvlc_media_t *>(&g_media);
}

libvlc_event_manager_t *FakeLibVlc::eventManagerHandle()
{
    return reinterpret_cast<libvlc_event_manager_t *>(&g_events);
}

libvlc_track_description_t *FakeLibVlc::makeDescriptions(const QList<QPair<int, QByteArray>> &entries)
{
    libvlc_track_description_t *head = nullptr;
    // Points at the link to fill next, first the head and then each node's p_next, so order is
    // kept without a special case for the first node. No entries give a null list.
    libvlc_track_description_t **tail = &head;
    for (const auto &[id, name] : entries) {
        // Zeroed memory leaves p_next null, which ends the list at the last node.
        auto *entry = static_cast<libvlc_track_description_t *>(std::calloc(1, sizeof(libvlc_track_description_t)));
        entry->i_id = id;
        // A null QByteArray becomes a null name, while an empty one becomes an empty string.
        // strdup matches the free() in the release call.
        entry->psz_name = name.isNull() ? nullptr : strdup(name.constData());
        *tail = entry;
        tail = &entry->p_next;
    }
    return head;
}
