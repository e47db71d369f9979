/*
 * Starts a thread, builds both servers on it and hands it work through one blocking call, which
 * teardown uses too.
 */
#include "support/servicethread.h"

#include <QMetaObject>

FakeServiceThread::FakeServiceThread()
{
    m_thread.setObjectName(QStringLiteral("fake-service"));
    m_thread.start();
    m_anchor = new QObject;
    // Queued calls run on the thread of their context object, so the anchor must move before the
    // first run.
    m_anchor->moveToThread(&m_thread);
    run([this] {
        m_service = std::make_unique<FakeService>();
        m_artwork = std::make_unique<FakeArtworkServer>();
        m_listening = m_service->listen() && m_artwork->listen();
        m_baseUrl = m_service->baseUrl();
        m_artworkBaseUrl = m_artwork->baseUrl();
    });
}

FakeServiceThread::~FakeServiceThread()
{
    // The servers and their sockets go on the thread they live on.
    run([this] {
        m_artwork.reset();
        m_service.reset();
        m_anchor->deleteLater(); // when the thread ends
    });
    m_thread.quit();
    m_thread.wait();
}

void FakeServiceThread::run(const std::function<void()> &work)
{
    // Blocking keeps the captured reference valid; calling this from the service thread itself
    // would deadlock.
    QMetaObject::invokeMethod(m_anchor, [&work] { work(); }, Qt::BlockingQueuedConnection);
}
