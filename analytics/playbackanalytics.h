#pragma once

#include "analytics/playbacksample.h"

#include <QString>
#include <QVariantMap>

#include <functional>

// Follows one playback attempt at a time, from the request through the grant,
// the first frame, stalls and progress milestones to its end, and turns it
// into playback events. It never reads the media address: the events carry
// only the content's pseudonym, type and filtered title.
class PlaybackAnalytics
{
public:
    using Sink = std::function<void(const QString &name, const QVariantMap &params)>;
    using Clock = std::function<qint64()>;

    // An empty clock means the system's steady clock in milliseconds.
    PlaybackAnalytics(Sink eventSink, Clock steadyClock);

    // The consent gate. A change forgets the tracked playback without events.
    void setEnabled(bool value);

    // A new attempt for a catalogue item; `startedAt` is when the viewer asked
    // for it on the same clock. While pending, samples are ignored.
    void request(const QVariantMap &item, qint64 startedAt, bool pendingGrant);
    // The grant arrived; `item` is the granted item (maybe another episode).
    void ready(const QVariantMap &item);
    void update(const PlaybackSample &sample);
    // The player reached the end of a non-live item.
    void complete();
    // The attempt failed before its grant.
    void fail(const QString &reason);

private:
    void end(const QString &reason);
    void flushBuffering(qint64 now);
    void accumulateWatch(qint64 now);
    void emitEvent(const QString &name, QVariantMap params);
    void stopWatchAndBuffering(qint64 now);
    bool isLive() const;

    Sink sink;
    Clock clock;
    QVariantMap context;
    qint64 requestAt = 0;
    qint64 lastMark = 0;
    qint64 watchMs = 0;
    qint64 bufferStartedAt = 0;
    qint32 bufferCount = 0;
    quint32 milestones = 0;
    bool pending = false;
    bool enabled = false;
    bool active = false;
    bool started = false;
    bool errorSeen = false;
    bool playing = false;
    bool buffering = false;
};
