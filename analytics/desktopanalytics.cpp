#include "analytics/desktopanalytics.h"

#include "config/buildconfig.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSettings>
#include <QUuid>

namespace {

constexpr qint64 replyLimit = 16384;
constexpr int maxRevocations = 100;

const QString choiceKey = QStringLiteral("analytics/v1/choice");
const QString clientIdKey = QStringLiteral("analytics/v1/clientId");
const QString revokedKey = QStringLiteral("analytics/v1/revoked");
const QString revokedOwnersKey = QStringLiteral("analytics/v1/revokedOwners");

// `^…$` would also accept a trailing "\n"; these must cover the whole text.
bool isClientId(const QString &text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[a-f0-9]{8}(-[a-f0-9]{4}){3}-[a-f0-9]{12}")));
    return pattern.match(text).hasMatch();
}

bool isOwnerHash(const QString &text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[a-f0-9]{24}")));
    return pattern.match(text).hasMatch();
}

bool isMeasurementId(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("G-[A-Z0-9]{6,20}")));
    return pattern.match(text).hasMatch();
}

} // namespace

bool DesktopAnalytics::acceptsApiBase(const QUrl &base, bool allowLocalApi)
{
    if (!base.isValid() || !base.userInfo().isEmpty() || !base.path().isEmpty() || base.hasQuery()
        || base.hasFragment())
        return false;
    const QString host = base.host(QUrl::FullyDecoded);
    if (base.scheme() == QLatin1String("https") && host == QLatin1String(BuildConfig::apiHost))
        return true;
    return allowLocalApi && base.scheme() == QLatin1String("http")
        && (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost"));
}

DesktopAnalytics::DesktopAnalytics(AnalyticsOptions options, QObject *parent)
    : QObject(parent),
      m_apiBaseUrl(std::move(options.apiBaseUrl)),
      m_settingsPath(std::move(options.settingsPath)),
      m_allowLocalApi(options.allowLocalApi),
      m_clock(std::move(options.clock)),
      m_network(this)
{
    if (!m_clock)
        m_clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (!acceptsApiBase(m_apiBaseUrl, m_allowLocalApi))
        m_apiBaseUrl = QUrl(QString::fromLatin1(BuildConfig::apiOrigin));

    m_choice = QStringLiteral("accepted");
    loadSettings();
    ensureClientId();
    saveSettings();

    m_uploadTimer.setInterval(10000);
    m_uploadTimer.start();
}

DesktopAnalytics::~DesktopAnalytics()
{
    m_uploadTimer.stop();
    const auto replies = m_replies;
    for (const QPointer<QNetworkReply> &reply : replies) {
        if (!reply)
            continue;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void DesktopAnalytics::loadSettings()
{
    QSettings settings(m_settingsPath, QSettings::IniFormat);
    const QString stored = settings.value(clientIdKey).toString();
    m_clientId = isClientId(stored) ? stored : QString();

    const QVariantMap owners = settings.value(revokedOwnersKey).toMap();
    const QStringList revoked = settings.value(revokedKey).toStringList();
    for (const QString &id : revoked) {
        if (m_revoked.size() >= maxRevocations)
            break;
        const QString owner = owners.value(id).toString();
        if (!isClientId(id) || !isOwnerHash(owner) || m_revoked.contains(id))
            continue;
        m_revoked.append(id);
        m_revokedOwners.insert(id, owner);
    }
}

void DesktopAnalytics::saveSettings()
{
    QSettings settings(m_settingsPath, QSettings::IniFormat);
    settings.setValue(choiceKey, m_choice);
    if (m_clientId.isEmpty())
        settings.remove(clientIdKey);
    else
        settings.setValue(clientIdKey, m_clientId);
    settings.setValue(revokedKey, m_revoked);
    settings.setValue(revokedOwnersKey, m_revokedOwners);
}

void DesktopAnalytics::ensureClientId()
{
    if (m_choice != QLatin1String("accepted"))
        return;
    if (m_clientId.isEmpty()) {
        m_clientId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        saveSettings();
    }
    if (m_sessionId == 0)
        m_sessionId = m_clock() / 1000;
}

void DesktopAnalytics::reloadConfiguration()
{
    if (m_configInFlight)
        return;
    m_configInFlight = true;
    sendRequest(QStringLiteral("/analytics/config"), "GET", {}, {},
                [this](int status, const QJsonObject &body) {
                    m_configInFlight = false;
                    const QJsonValue windows = body.value(QLatin1String("windows"));
                    const QJsonObject platform = windows.toObject();
                    m_enabled = status == 200 && body.value(QLatin1String("schema")).toInt() == 1
                        && body.value(QLatin1String("consentVersion")).toInt() == 1 && windows.isObject()
                        && platform.value(QLatin1String("enabled")) == QJsonValue(true)
                        && platform.value(QLatin1String("measurementId")).isString()
                        && isMeasurementId(platform.value(QLatin1String("measurementId")).toString());
                    emit stateChanged();
                });
}

void DesktopAnalytics::setConsent(bool accepted)
{
    const QString choice = accepted ? QStringLiteral("accepted") : QStringLiteral("rejected");
    if (choice == m_choice)
        return;
    m_sessionId = 0;
    m_lastEventAt = 0;
    if (!accepted)
        m_clientId.clear();
    m_choice = choice;
    ensureClientId();
    saveSettings();
    emit stateChanged();
}

void DesktopAnalytics::attachAccount(const QString &accessToken, const QString &accountId)
{
    if (accessToken == m_accessToken && accountId == m_accountId)
        return;
    if (!m_accountId.isEmpty() && m_accountId != accountId) {
        m_sessionId = 0;
        m_lastEventAt = 0;
        if (!m_clientId.isEmpty()) {
            m_clientId.clear();
            saveSettings();
        }
    }
    m_accessToken = accessToken;
    m_accountId = accountId;
    ensureClientId();
}

QNetworkReply *DesktopAnalytics::sendRequest(const QString &path, const QByteArray &method,
                                             const QJsonObject &body, const QString &token,
                                             Callback callback)
{
    QUrl url = m_apiBaseUrl;
    url.setPath(path);
    QNetworkRequest request(url);
    request.setTransferTimeout(5000);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("User-Agent", "Zenvaro-Windows/1.0.6");
    request.setRawHeader("Content-Type", "application/json");
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());

    QNetworkReply *reply = method == "GET"
        ? m_network.get(request)
        : m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));

    m_replies.removeAll(QPointer<QNetworkReply>());
    m_replies.append(reply);
    reply->setReadBufferSize(replyLimit + 1);
    connect(reply, &QNetworkReply::readyRead, this, [reply] {
        if (reply->bytesAvailable() > replyLimit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, callback = std::move(callback)] { finishRequest(reply, callback); });
    return reply;
}

void DesktopAnalytics::finishRequest(QNetworkReply *reply, const Callback &callback)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    reply->deleteLater();
    if (body.size() > replyLimit || (reply->error() != QNetworkReply::NoError && status < 400)) {
        callback(0, {});
        return;
    }
    callback(status, QJsonDocument::fromJson(body).object());
}
