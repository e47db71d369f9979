#pragma once

#include <QThreadPool>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Internal to the catalogue library.
//
// Splits [0, count) into chunks and hands them to the calling thread and to
// idle threads of the global pool. The caller always works too and waits only
// for chunks that a helper has already claimed, so a saturated pool (the page
// tasks themselves run there) never blocks the scan: it just runs on fewer
// threads. A helper that starts late finds nothing left and returns without
// touching the caller's data. Helpers never take the last free thread of
// the pool, so a scan leaves a core to the GUI thread.
class ParallelScan
{
public:
    // Below this many items a scan runs inline: starting helpers costs more.
    static constexpr qsizetype inlineLimit = 8192;

    // Calls work(chunk, begin, end) once for every chunk; chunks are numbered
    // in order, so a caller that keeps one result per chunk keeps row order.
    static qsizetype chunkCount(qsizetype count)
    {
        if (count <= inlineLimit)
            return count > 0 ? 1 : 0;
        const qsizetype threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
        // A few chunks per thread even out uneven rows.
        return std::min<qsizetype>(threads * 4, (count + 2047) / 2048);
    }

    template<typename Work>
    static void run(qsizetype count, qsizetype chunks, Work &&work)
    {
        if (chunks <= 0)
            return;
        if (chunks == 1) {
            work(qsizetype(0), qsizetype(0), count);
            return;
        }
        auto state = std::make_shared<State>();
        state->count = count;
        state->chunks = chunks;
        state->work = std::forward<Work>(work);
        QThreadPool *pool = QThreadPool::globalInstance();
        const qsizetype helpers = std::min<qsizetype>(chunks - 1, std::max(0, pool->maxThreadCount() - 1));
        for (qsizetype i = 0; i < helpers; ++i) {
            // One thread of the pool's worth of cores is left to the GUI
            // thread, which would otherwise wait for a time slice while
            // every core scans.
            if (pool->activeThreadCount() >= pool->maxThreadCount() - 1 || !pool->tryStart([state] { drain(*state); }))
                break;
        }
        drain(*state);
        std::unique_lock<std::mutex> lock(state->mutex);
        state->finished.wait(lock, [&] { return state->done == state->chunks; });
    }

private:
    struct State
    {
        qsizetype count = 0;
        qsizetype chunks = 0;
        std::function<void(qsizetype, qsizetype, qsizetype)> work;
        std::atomic<qsizetype> next{0};
        std::mutex mutex;
        std::condition_variable finished;
        qsizetype done = 0;
    };

    static void drain(State &state)
    {
        for (;;) {
            const qsizetype chunk = state.next.fetch_add(1);
            if (chunk >= state.chunks)
                return;
            const qsizetype begin = state.count * chunk / state.chunks;
            const qsizetype end = state.count * (chunk + 1) / state.chunks;
            state.work(chunk, begin, end);
            std::lock_guard<std::mutex> lock(state.mutex);
            if (++state.done == state.chunks)
                state.finished.notify_all();
        }
    }
};
