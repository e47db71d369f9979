#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <vector>

// Helpers shared by the benchmarks: medians, the process's memory figures
// and a probe of the GUI thread's stalls.

inline double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A field of /proc/self/status in KiB ("VmHWM:", "VmRSS:"), or 0.
inline qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Heap bytes in use, as the allocator counts them (main arena and mappings).
inline size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A position that runs from 0 to `end` and back over `frames` frames (or
// steps), for scrolling a view there and back.
inline double pingPong(int frame, int frames, double end)
{
    const double half = frames / 2.0;
    const double share = frame < half ? frame / half : (frames - frame) / half;
    return std::max(0.0, end * share);
}

// A 1 ms timer on the GUI thread: the longest gap between two of its ticks is
// the longest time the thread did not get back to its event loop.
class StallProbe
{
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double now = m_clock.nsecsElapsed() / 1e6;
            const double gap = now - m_last;
            m_last = now;
            m_longest = std::max(m_longest, gap);
            if (gap > 16)
                ++m_over16;
            if (m_until && m_until())
                m_loop.quit();
        });
    }

    struct Reading
    {
        bool done = false;
        double elapsedMs = 0;
        double longestStallMs = 0;
        int stallsOver16 = 0;
    };

    // For callers that run the event loop themselves: probe from start() to
    // stop(), which returns the longest stall in milliseconds.
    void start()
    {
        m_longest = 0;
        m_over16 = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return std::max(m_longest, m_clock.nsecsElapsed() / 1e6 - m_last);
    }

    // Runs the event loop from `start` until `done` holds (checked every tick).
    Reading run(const std::function<void()> &start, std::function<bool()> done, int timeoutMs = 120000)
    {
        m_longest = 0;
        m_over16 = 0;
        m_until = std::move(done);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        m_clock.start();
        m_last = 0;
        start();
        m_timer.start();
        limit.start(timeoutMs);
        if (!m_until())
            m_loop.exec();
        m_timer.stop();
        Reading reading;
        reading.done = m_until();
        reading.elapsedMs = m_clock.nsecsElapsed() / 1e6;
        reading.longestStallMs = std::max(m_longest, reading.elapsedMs - m_last);
        reading.stallsOver16 = m_over16;
        m_until = nullptr;
        return reading;
    }

private:
    QTimer m_timer;
    QEventLoop m_loop;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
    int m_over16 = 0;
    std::function<bool()> m_until;
};
