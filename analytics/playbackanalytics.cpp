/*
 * Turns playback notices and player samples into analytics events and hands the valid ones to the
 * sink. An attempt opens in request(), waits for ready() if its grant is pending, then follows
 * update(). It closes through complete(), fail(), an inactive sample or a newer request, and these
 * paths all meet in end(). Watch time is summed between clock readings, so the order of steps
 * within a call decides what is counted. The members have no lock, so calls must come from one
 * thread.
 */
#include "analytics/playbackanalytics.h"

#include "analytics/analyticsschema.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

namespace {

constexpr qint64 MaxStartupMs = 600000;
constexpr qint64 MaxDayMs = 86400000;
constexpr qint64 MaxWatchStepMs = 60000;
constexpr qint32 MaxBufferCount = 10000;
constexpr int Milestones[] = {25, 50, 75};

qint64 steadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// to - from, limited to 0..maximum, without overflowing on extreme readings.
qint64 elapsedMs(qint64 from, qint64 to, qint64 maximum)
{
    if (to <= from)
        return 0;
    // Unsigned subtraction stays defined where the signed one would overflow, as from the lowest
    // to the highest qint64; the result is then capped.
    const quint64 difference = quint64(to) - quint64(from);
    return difference > quint64(maximum) ? maximum : qint64(difference);
}

bool isStalled(const PlaybackSample &sample)
{
    // A paused player is not stalled, even while it is still filling its buffer.
    return sample.wantPlaying && (sample.buffering || sample.reconnecting || sample.loading);
}

} // namespace

PlaybackAnalytics::PlaybackAnalytics(Sink eventSink, Clock steadyClock)
    : sink(std::move(eventSink)), clock(std::move(steadyClock))
{
    if (!clock)
        clock = steadyNowMs;
}

void PlaybackAnalytics::setEnabled(bool value)
{
    // Repeated calls with the same value must do nothing, or they would drop the running attempt.
    if (value == enabled)
        return;
    enabled = value;
    active = false;
    started = false;
    playing = false;
    buffering = false;
    pending = false;
    errorSeen = false;
    context.clear();
    watchMs = 0;
}

void PlaybackAnalytics::request(const QVariantMap &item, qint64 startedAt, bool pendingGrant)
{
    if (!enabled)
        return;
    const QString contentId = analyticsContentId(item);
    if (contentId.isEmpty())
        return;
    // Closes the earlier attempt while context still describes its item. An item without a content
    // id has returned above and leaves that attempt running.
    end(QStringLiteral("replaced"));

    context = analyticsContentParams(item, contentId);
    const qint64 now = clock();
    // Keeps the start within 0..now: with now at 5000, a startedAt of 7000 becomes 5000 and -5
    // becomes 0.
    requestAt = std::max<qint64>(0, std::min(now, startedAt));
    lastMark = now;
    pending = pendingGrant;
    watchMs = 0;
    bufferStartedAt = 0;
    bufferCount = 0;
    milestones = 0;
    active = true;
    started = false;
    playing = false;
    buffering = false;
    errorSeen = false;

    emitEvent(QStringLiteral("playback_request"), {{QStringLiteral("status"), QStringLiteral("requested")}});
}

void PlaybackAnalytics::ready(const QVariantMap &item)
{
    if (!enabled || !active || !pending)
        return;
    const QString contentId = analyticsContentId(item);
    if (contentId.isEmpty())
        return;
    // The granted item replaces the requested one, so later events describe what actually plays.
    context = analyticsContentParams(item, contentId);
    pending = false;
    lastMark = clock();
}

void PlaybackAnalytics::update(const PlaybackSample &sample)
{
    if (!enabled || !active || pending)
        return;
    const qint64 now = clock();
    // Must run before playing is recomputed below: the time since the last sample belongs to the
    // state that sample left.
    accumulateWatch(now);

    // One error event per attempt. The flag is set before a possible end() below, which reads it
    // for the closing status.
    if (sample.hasError && !errorSeen) {
        errorSeen = true;
        emitEvent(QStringLiteral("playback_error"),
                  {{QStringLiteral("reason"), QStringLiteral("unknown")}, {QStringLiteral("status"), QStringLiteral("error")}});
    }
    if (!sample.active) {
        end(sample.hasError ? QStringLiteral("error") : QStringLiteral("user"));
        return;
    }
    // Latched by the first frame. A request at 1000 with its frame at 3500 reports a startup_ms of
    // 2500.
    if (!started && sample.frameShown) {
        started = true;
        emitEvent(QStringLiteral("video_start"),
                  {{QStringLiteral("startup_ms"), elapsedMs(requestAt, now, MaxStartupMs)},
                   {QStringLiteral("status"), QStringLiteral("playing")}});
    }

    const bool stalled = isStalled(sample);
    // Waiting before the first frame is startup time, so only later stalls are counted.
    if (started && stalled && !buffering) {
        buffering = true;
        bufferStartedAt = now;
        bufferCount = std::min(bufferCount + 1, MaxBufferCount);
    }
    // A pause, an error or real playback closes the stall. A sample that is neither stalled nor
    // playing yet leaves it open.
    if (buffering && (!sample.wantPlaying || sample.hasError || (sample.playing && !stalled)))
        flushBuffering(now);

    playing = started && sample.frameShown && sample.wantPlaying && sample.playing && !stalled && !sample.hasError;

    // The duration check also prevents a division by zero.
    if (started && !isLive() && sample.durationMs >= 1 && sample.positionMs >= 0) {
        const double fraction = double(sample.positionMs) / double(sample.durationMs);
        for (int index = 0; index < int(std::size(Milestones)); ++index) {
            const quint32 bit = 1u << index;
            const int milestone = Milestones[index];
            // Each milestone has one bit, so seeking back does not repeat it. A jump to 48000 of
            // 60000 ms gives 0.8: 25, 50 and 75 are all sent in this pass, and milestones goes
            // from 0 to 7.
            if ((milestones & bit) || fraction < milestone / 100.0)
                continue;
            milestones |= bit;
            emitEvent(QStringLiteral("video_progress"),
                      {{QStringLiteral("progress_percent"), milestone}, {QStringLiteral("watch_ms"), watchMs}});
        }
    }
}

void PlaybackAnalytics::complete()
{
    if (!enabled || !active || !started || isLive())
        return;
    const qint64 now = clock();
    // Brings watchMs up to date before it is copied into the event. The second call inside end()
    // adds nothing, since playing and buffering are already cleared.
    stopWatchAndBuffering(now);
    emitEvent(QStringLiteral("video_complete"),
              {{QStringLiteral("progress_percent"), 100},
               {QStringLiteral("watch_ms"), watchMs},
               {QStringLiteral("status"), QStringLiteral("completed")}});
    end(QStringLiteral("completed"));
}

void PlaybackAnalytics::fail(const QString &reason)
{
    if (!enabled || !active || !pending)
        return;
    const bool canceled = reason == QLatin1String("canceled");
    if (!canceled)
        emitEvent(QStringLiteral("playback_error"),
                  {{QStringLiteral("reason"), reason}, {QStringLiteral("status"), QStringLiteral("error")}});
    // Set before end(), which turns it into the status: a cancelled attempt ends as "closed", any
    // other failure as "error".
    errorSeen = !canceled;
    end(reason);
}

void PlaybackAnalytics::end(const QString &reason)
{
    if (!enabled || !active)
        return;
    const qint64 now = clock();
    stopWatchAndBuffering(now);
    emitEvent(QStringLiteral("playback_end"),
              {{QStringLiteral("reason"), reason},
               {QStringLiteral("watch_ms"), watchMs},
               {QStringLiteral("status"), errorSeen ? QStringLiteral("error") : QStringLiteral("closed")}});
    // Cleared only after the event is sent, because emitEvent() needs both the active flag and the
    // context.
    active = false;
    context.clear();
}

// The last watched stretch and a running stall are counted before an end.
void PlaybackAnalytics::stopWatchAndBuffering(qint64 now)
{
    accumulateWatch(now);
    playing = false;
    flushBuffering(now);
}

bool PlaybackAnalytics::isLive() const
{
    return context.value(QStringLiteral("content_type")).toString() == QLatin1String("live");
}

void PlaybackAnalytics::accumulateWatch(qint64 now)
{
    // A long gap between samples, such as ten minutes, adds at most 60000 ms.
    if (playing)
        watchMs = std::min(watchMs + elapsedMs(lastMark, now, MaxWatchStepMs), MaxDayMs);
    // Moves on even when nothing is playing, so paused time is not credited after a resume.
    lastMark = now;
}

void PlaybackAnalytics::flushBuffering(qint64 now)
{
    if (!buffering)
        return;
    buffering = false;
    emitEvent(QStringLiteral("playback_buffer"),
              {{QStringLiteral("buffer_ms"), elapsedMs(bufferStartedAt, now, MaxDayMs)},
               {QStringLiteral("buffer_count"), bufferCount}});
}

void PlaybackAnalytics::emitEvent(const QString &name, QVariantMap params)
{
    if (!enabled || !active)
        return;
    // Context values are inserted last and replace event parameters of the same name.
    for (auto it = context.cbegin(); it != context.cend(); ++it)
        params.insert(it.key(), it.value());
    if (isValidAnalyticsEvent(name, params) && sink)
        sink(name, params);
}
