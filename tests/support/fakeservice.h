#pragma once

#include "support/fakehttpserver.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

// In-memory stand-in for the service API on its own FakeHttpServer, used by
// tests and by the zenvaro-fake-service program.
//
// Each area of the API is a few small handlers over the shared `Data`,
// installed by one install… function that lives in its own file
// (fakeservice_<area>.cpp). Adding an endpoint is a handler plus one `route`
// line. Tests shape answers by changing `data()`, or put a scripted reply in
// front of the handlers with `server().enqueue(...)`; paths the service does
// not know answer 404 with an empty JSON object.
class FakeService : public QObject
{
    Q_OBJECT

public:
    // State shared by every handler. Areas add their members here.
    struct Data
    {
        QJsonObject analyticsConfig = enabledAnalyticsConfig(); // body of GET /analytics/config
        QString demoDir; // the demo data set folder; empty in tests
    };

    explicit FakeService(QObject *parent = nullptr);

    bool listen(quint16 port = 0) { return m_server.listen(port); }
    QUrl baseUrl() const { return m_server.baseUrl(); }
    QUrl url(const QString &pathAndQuery) const { return m_server.url(pathAndQuery); }
    FakeHttpServer &server() { return m_server; }
    Data &data() { return m_data; }
    const Data &data() const { return m_data; }

    static QJsonObject enabledAnalyticsConfig();

private:
    using Endpoint = FakeReply (FakeService::*)(const RecordedRequest &request);
    void route(const QByteArray &method, const QString &path, Endpoint endpoint);

    // Analytics (fakeservice_analytics.cpp).
    void installAnalytics();
    FakeReply analyticsConfig(const RecordedRequest &request);

    Data m_data;
    FakeHttpServer m_server; // after m_data: no handler outlives the state it reads
};
