#pragma once

#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class QNetworkReply;

struct AnalyticsOptions
{
    QUrl apiBaseUrl;
    QString settingsPath;
    bool allowLocalApi = false;
    std::function<qint64()> clock;
};

// The analytics client: asks the service whether analytics is on, keeps the
// consent choice and the client and session ids in analytics.ini, queues
// events in memory and uploads them in batches every 10 s, sends a last batch
// when the account signs out, and tells the service which client ids must no
// longer be tied to their account.
class DesktopAnalytics : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(int status, const QJsonObject &body)>;

    explicit DesktopAnalytics(AnalyticsOptions options, QObject *parent = nullptr);
    ~DesktopAnalytics() override;

    void reloadConfiguration();
    void setConsent(bool accepted);
    void attachAccount(const QString &accessToken, const QString &accountId);

    // Queues the event when analytics is on, accepted and the event passes
    // the schema; never uploads by itself.
    void recordEvent(const QString &name, QVariantMap params);
    // Uploads one batch of the oldest session in the queue, if nothing is in flight.
    void flush();
    // Records "logout", sends the account's last batch with its token and
    // forgets the account, its queue and its client id.
    void recordLogoutAndDetach();

    bool enabled() const { return m_enabled; }
    QString choice() const { return m_choice; }
    QUrl apiBaseUrl() const { return m_apiBaseUrl; }
    QString clientId() const { return m_clientId; }
    qint64 sessionId() const { return m_sessionId; }

    static bool acceptsApiBase(const QUrl &base, bool allowLocalApi);

signals:
    void stateChanged();

private:
    friend class AnalyticsTestProbe;

    static constexpr int maxRevocations = 100;

    struct QueuedEvent
    {
        QJsonObject event;
        qint64 sessionId = 0;
    };

    // One timer tick: pending revocations first, then one upload batch.
    void tick();

    QNetworkReply *sendRequest(const QString &path, const QByteArray &method, const QJsonObject &body,
                               const QString &token, Callback callback);
    void finishRequest(QNetworkReply *reply, const Callback &callback);
    QJsonObject batch(const QString &clientId, qint64 sessionId, const QList<QJsonObject> &events) const;
    void uploadReplied(int status, const QJsonObject &reply, const QStringList &sentIds);
    // Empties the queue and starts over without a session.
    void resetQueue();

    void ensureClientId();
    void saveSettings();
    void loadSettings();

    void queueRevocation(const QString &clientId, const QString &accountId);
    void revokePending();
    void completeRevocation(const QString &clientId, const QString &owner);
    void cancelFinal(bool revoke);
    void cancelFlush();
    QNetworkReply *sendRevocation(const QString &clientId, const QString &token, Callback callback);

    QUrl m_apiBaseUrl;
    QString m_settingsPath;
    bool m_allowLocalApi = false;
    std::function<qint64()> m_clock;
    QNetworkAccessManager m_network;
    QTimer m_uploadTimer;
    QList<QueuedEvent> m_queue;
    QList<QPointer<QNetworkReply>> m_replies;
    QPointer<QNetworkReply> m_flushReply;
    QPointer<QNetworkReply> m_finalReply;
    QString m_choice = QStringLiteral("unknown");
    QString m_clientId;
    // analyticsHash of the account the client id belongs to; empty while no
    // account has claimed it.
    QString m_clientOwner;
    QString m_accessToken;
    QString m_accountId;
    QStringList m_revoked;
    QVariantMap m_revokedOwners;
    QString m_finalClientId;
    QString m_finalToken;
    QString m_finalAccountId;
    qint64 m_sessionId = 0;
    qint64 m_lastEventAt = 0;
    quint64 m_flushGeneration = 0;
    quint64 m_finalGeneration = 0;
    bool m_enabled = false;
    bool m_configInFlight = false;
    bool m_revocationInFlight = false;
};
