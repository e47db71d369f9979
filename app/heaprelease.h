#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Gives the heap that threads have freed back to the system. glibc keeps
// what is freed in each thread's arena for that arena's next allocations;
// after a playback session or a catalogue load that is hundreds of MiB that
// nothing asks for again soon. Elsewhere it does nothing.
void releaseFreedHeap();

// Calls `release` once the repository has been idle for `delayMs` after a
// load or a rebuild (its busy flag falling, or a new browse revision while
// not busy); later changes within the delay move it on. `repository` is a
// DesktopRepository or an object with the same `busy` and `browseRevision`
// properties and `stateChanged` signal.
class IdleHeapRelease : public QObject
{
    Q_OBJECT

public:
    IdleHeapRelease(QObject *repository, std::function<void()> release, int delayMs);

private slots:
    void check();

private:
    QObject *m_repository;
    std::function<void()> m_release;
    QTimer m_idle;
    bool m_busy = false;
    int m_revision = 0;
};
