/*
 * Trims glibc's heap on request, and runs a release callback from a single-shot timer that check()
 * starts or stops as the repository's state changes. The constructor reads the starting state
 * first, so only later changes count.
 */
#include "app/heaprelease.h"

#include <QVariant>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void releaseFreedHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

IdleHeapRelease::IdleHeapRelease(QObject *repository, std::function<void()> release, int delayMs)
    : QObject(repository), m_repository(repository), m_release(std::move(release))
{
    m_busy = m_repository->property("busy").toBool();
    m_revision = m_repository->property("browseRevision").toInt();
    m_idle.setSingleShot(true);
    m_idle.setInterval(delayMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (!m_busy)
            m_release();
    });
    connect(m_repository, SIGNAL(stateChanged()), this, SLOT(check()));
}

void IdleHeapRelease::check()
{
    const bool busy = m_repository->property("busy").toBool();
    const int revision = m_repository->property("browseRevision").toInt();
    // With revision 4 stored, going from busy to idle counts, and so does revision 5 while idle; a
    // repeated signal with neither change leaves the timer alone.
    const bool finished = (m_busy && !busy) || (!busy && revision != m_revision);
    m_busy = busy;
    m_revision = revision;
    if (busy)
        m_idle.stop();
    else if (finished)
        m_idle.start();
}
