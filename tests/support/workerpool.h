#pragma once

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>

#include <memory>

// Keeps every thread of the global pool busy, so that tasks started
// meanwhile wait in its queue until `release`: a test can then change state
// while a worker task has been started but has not run yet. Network replies
// are parsed on the same pool, so none should be awaited while it blocks.
class WorkerPoolBlock
{
public:
    WorkerPoolBlock() : m_gate(std::make_shared<QSemaphore>()), m_started(std::make_shared<QSemaphore>())
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        m_threads = pool->maxThreadCount();
        for (int i = 0; i < m_threads; ++i) {
            pool->start([gate = m_gate, started = m_started] {
                started->release();
                gate->acquire();
            });
        }
        m_started->acquire(m_threads);
    }
    ~WorkerPoolBlock() { release(); }

    WorkerPoolBlock(const WorkerPoolBlock &) = delete;
    WorkerPoolBlock &operator=(const WorkerPoolBlock &) = delete;

    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_gate->release(m_threads);
    }

private:
    std::shared_ptr<QSemaphore> m_gate;
    std::shared_ptr<QSemaphore> m_started;
    int m_threads = 0;
    bool m_released = false;
};

// Runs every task of the global pool to its end and delivers what their
// watchers posted to this thread, until no task is left: the results of the
// work started so far have then been handled.
inline void drainWorkers()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    do {
        pool->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    } while (pool->activeThreadCount() > 0);
}
