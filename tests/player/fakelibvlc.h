#pragma once

#include "player/libvlcapi.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <mutex>

// A libVLC stand-in behind a real function table: every call is logged as
// "name arguments", results can be scripted, a call can be held until the
// test lets it go, and events can be fired from a thread of their own as
// libVLC's event thread would. One at a time per process.
class FakeLibVlc
{
public:
    FakeLibVlc();
    ~FakeLibVlc();

    const LibVlcApi &api() const { return m_api; }
    // A table provider for PlayerOptions::libVlc.
    std::function<const LibVlcApi &()> provider() const;
    // The same table but unusable, with `error` set.
    void setTableError(const QString &error);

    QStringList calls() const;
    // The calls whose names start with `prefix`.
    QStringList callsTo(const QString &prefix) const;
    // The calls without the readings a sample takes (times, sizes, states,
    // tracks), which come whenever the player samples.
    QStringList callsWithoutReadings() const;
    void clearCalls();

    // What the getters report, as a playing libVLC would. By default: time
    // and length 0, not playing, no picture, no tracks, ids -1.
    void setTime(qint64 ms);
    void setLength(qint64 ms);
    void setPlaying(bool playing);
    void setVideoSize(unsigned width, unsigned height);
    void setTracks(const QList<QPair<int, QByteArray>> &audio, const QList<QPair<int, QByteArray>> &subtitles);
    void setSelectedTracks(int audio, int subtitle);

    // Make a creating call (libvlc_new, libvlc_media_player_new,
    // libvlc_media_new_location, libvlc_media_player_event_manager) return null.
    void failCall(const QString &name);
    // The attach with this 1-based number returns an error.
    void failAttachNumber(int number);
    void setPlayResult(int result);

    // Runs on the calling thread at every call, with the call's name.
    void setCallObserver(std::function<void(const QString &name)> observer);

    // The `occurrence`-th call of `name` waits until release().
    void holdCall(const QString &name, int occurrence = 1);
    bool waitUntilHeld(int timeoutMs = 5000);
    void release();

    // Fires `type` to every listener attached for it, from another thread,
    // and returns once the callbacks have run.
    void fireEvent(int type, float cache = 100.0f);
    int listenerCount() const;

    // libVLC's handles, as the fake hands them out.
    static libvlc_instance_t *instanceHandle();
    static libvlc_media_player_t *playerHandle();
    static libvlc_media_t *mediaHandle();
    static libvlc_event_manager_t *eventManagerHandle();

    // Builds a description list the way libVLC does (malloc'd), for
    // trackListFromDescriptions; freed through the table's release call.
    static libvlc_track_description_t *makeDescriptions(const QList<QPair<int, QByteArray>> &entries);
    int releasedDescriptionLists() const;

    // Called by the fake entry points.
    static FakeLibVlc *current();
    void log(const QString &entry);
    bool shouldFail(const QString &name) const;
    int nextAttach();
    int playResult() const;
    struct Readings
    {
        qint64 timeMs = 0;
        qint64 lengthMs = 0;
        bool playing = false;
        unsigned width = 0;
        unsigned height = 0;
        QList<QPair<int, QByteArray>> audioTracks;
        QList<QPair<int, QByteArray>> subtitleTracks;
        int audioTrack = -1;
        int subtitleTrack = -1;
    };
    Readings readings() const;
    void attach(int type, libvlc_callback_t callback, void *data);
    void detach(int type, libvlc_callback_t callback, void *data);
    void countDescriptionRelease();

private:
    struct Listener
    {
        int type;
        libvlc_callback_t callback;
        void *data;
    };

    void maybeHold(const QString &name);

    LibVlcApi m_api;
    std::function<void(const QString &)> m_observer;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_calls;
    QSet<QString> m_failing;
    int m_failAttach = 0;
    int m_attaches = 0;
    int m_playResult = 0;
    QString m_holdName;
    int m_holdOccurrence = 0;
    QHash<QString, int> m_callCounts;
    bool m_held = false;
    bool m_released = false;
    QList<Listener> m_listeners;
    int m_releasedLists = 0;
    Readings m_readings;
};
