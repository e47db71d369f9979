#pragma once

#include <QThreadPool>

#include <tuple>
#include <utility>

// Drops the given values on a worker of the global thread pool. A catalogue,
// a page or a search result is tens of thousands of implicitly shared maps;
// when the last reference goes, freeing them stalls the thread that lets go,
// so the GUI thread hands its last references to a worker instead. Values
// still shared elsewhere only lose a reference there.
template<typename... Values>
void releaseInBackground(Values &&...values)
{
    QThreadPool::globalInstance()->start(
        [held = std::make_tuple(std::forward<Values>(values)...)]() mutable { held = {}; });
}
