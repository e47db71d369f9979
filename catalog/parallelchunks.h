#pragma once

#include <QtGlobal>

#include <functional>

// Splits [0, count) into chunks worked on by the calling thread and idle
// threads of the global pool (leaving one to the GUI thread), for the
// catalogue's other bulk steps that want the normaliser's way of sharing
// cores. `work(chunk, begin, end)` is called once per chunk; chunks are
// numbered in order. Small counts run inline as one chunk.
qsizetype parallelChunkCount(qsizetype count);
void runParallelChunks(qsizetype count, qsizetype chunks,
                       const std::function<void(qsizetype chunk, qsizetype begin, qsizetype end)> &work);
