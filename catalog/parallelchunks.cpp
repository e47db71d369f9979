/*
 * Forwards both calls unchanged to ParallelScan, so callers see a std::function instead of the
 * internal scan header.
 */
#include "catalog/parallelchunks.h"

#include "catalog/parallelscan_p.h"

qsizetype parallelChunkCount(qsizetype count)
{
    return ParallelScan::chunkCount(count);
}

void runParallelChunks(qsizetype count, qsizetype chunks,
                       const std::function<void(qsizetype chunk, qsizetype begin, qsizetype end)> &work)
{
    ParallelScan::run(count, chunks, work);
}
