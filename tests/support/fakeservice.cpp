/*
 * Registers the handlers of all API areas on the service's server during construction.
 */
#include "support/fakeservice.h"

FakeService::FakeService(QObject *parent) : QObject(parent)
{
    installAnalytics();
    installPairing();
    installAccount();
    installProvider();
    installWelcome();
    installLibrary();
    installStreams();
}

void FakeService::route(const QByteArray &method, const QString &path, Endpoint endpoint)
{
    // Captures this object, which must therefore outlive the registered handler.
    m_server.onRequest(method, path, [this, endpoint](const RecordedRequest &request) {
        return (this->*endpoint)(request);
    });
}
