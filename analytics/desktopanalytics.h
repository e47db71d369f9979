#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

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
// consent choice and the client and session ids in analytics.ini.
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

    bool enabled() const { return m_enabled; }
    QString choice() const { return m_choice; }
    QUrl apiBaseUrl() const { return m_apiBaseUrl; }
    QString clientId() const { return m_clientId; }
    qint64 sessionId() const { return m_sessionId; }

    static bool acceptsApiBase(const QUrl &base, bool allowLocalApi);

signals:
    void stateChanged();

private:
    QNetworkReply *sendRequest(const QString &path, const QByteArray &method, const QJsonObject &body,
                               const QString &token, Callback callback);
    void finishRequest(QNetworkReply *reply, const Callback &callback);
    void ensureClientId();
    void saveSettings();
    void loadSettings();

    QUrl m_apiBaseUrl;
    QString m_settingsPath;
    bool m_allowLocalApi = false;
    std::function<qint64()> m_clock;
    QNetworkAccessManager m_network;
    QTimer m_uploadTimer;
    QList<QPointer<QNetworkReply>> m_replies;
    QString m_choice = QStringLiteral("unknown");
    QString m_clientId;
    QString m_accessToken;
    QString m_accountId;
    QStringList m_revoked;
    QVariantMap m_revokedOwners;
    qint64 m_sessionId = 0;
    qint64 m_lastEventAt = 0;
    bool m_enabled = false;
    bool m_configInFlight = false;
};
