#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// A clock that moves only when a test says so. `fn()` hands out a callable
// that shares the reading, so the code under test sees every `advance`.
class FakeClock
{
public:
    explicit FakeClock(qint64 startMs = 0) : m_now(std::make_shared<qint64>(startMs)) {}

    qint64 now() const { return *m_now; }
    void set(qint64 ms) { *m_now = ms; }
    void advance(qint64 ms) { *m_now += ms; }

    std::function<qint64()> fn() const
    {
        auto shared = m_now;
        return [shared] { return *shared; };
    }

private:
    std::shared_ptr<qint64> m_now;
};
