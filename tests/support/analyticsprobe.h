#pragma once

#include "analytics/desktopanalytics.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>

// Lets a test read the analytics client's private state, run one timer tick
// at once instead of waiting 10 s, and put hand-made records in its queue.
class AnalyticsTestProbe
{
public:
    explicit AnalyticsTestProbe(DesktopAnalytics &analytics) : a(analytics) {}

    // Pending revocations first, then one upload batch, as the timer does.
    void tick() { a.tick(); }
    const QTimer &uploadTimer() const { return a.m_uploadTimer; }

    int queued() const { return int(a.m_queue.size()); }
    QJsonObject queuedEvent(int index) const { return a.m_queue.value(index).event; }
    qint64 queuedSession(int index) const { return a.m_queue.value(index).sessionId; }
    QStringList queuedNames() const
    {
        QStringList names;
        for (const auto &record : a.m_queue)
            names.append(record.event.value(QStringLiteral("name")).toString());
        return names;
    }
    // The parameters of every queued event of that name, oldest first,
    // without the two the client adds to every event.
    QList<QVariantMap> paramsOf(const QString &name) const
    {
        QList<QVariantMap> found;
        for (const auto &record : a.m_queue) {
            if (record.event.value(QStringLiteral("name")).toString() != name)
                continue;
            QVariantMap params = record.event.value(QStringLiteral("params")).toObject().toVariantMap();
            params.remove(QStringLiteral("client_platform"));
            params.remove(QStringLiteral("app_version"));
            found.append(params);
        }
        return found;
    }
    // Appends a record as it is, bypassing the schema: for batch sizes that
    // valid events alone cannot reach.
    void appendRecord(const QJsonObject &event, qint64 sessionId) { a.m_queue.append({event, sessionId}); }

    // The requests still in flight, as they were sent.
    QList<QNetworkRequest> requestsInFlight() const
    {
        QList<QNetworkRequest> requests;
        for (const auto &reply : a.m_replies) {
            if (reply && reply->isRunning())
                requests.append(reply->request());
        }
        return requests;
    }

    bool uploadInFlight() const { return !a.m_flushReply.isNull(); }
    bool finalInFlight() const { return !a.m_finalReply.isNull(); }
    bool revocationInFlight() const { return a.m_revocationInFlight; }
    bool configInFlight() const { return a.m_configInFlight; }
    QString accessToken() const { return a.m_accessToken; }
    QString accountId() const { return a.m_accountId; }
    QString clientOwner() const { return a.m_clientOwner; }
    QStringList revoked() const { return a.m_revoked; }
    QVariantMap revokedOwners() const { return a.m_revokedOwners; }
    qint64 lastEventAt() const { return a.m_lastEventAt; }
    void queueRevocation(const QString &clientId, const QString &accountId) { a.queueRevocation(clientId, accountId); }
    void revokePending() { a.revokePending(); }

private:
    DesktopAnalytics &a;
};
