#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

// For the benchmarks that watch the GUI thread.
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
