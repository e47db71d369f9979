// Client ids used under a consent that was withdrawn: kept in analytics.ini
// with a pseudonym of their account, and revoked one at a time with that
// account's own token. Also the two ways of abandoning a request in flight.
#include "analytics/desktopanalytics.h"

#include "analytics/analyticsschema.h"

#include <QNetworkReply>

#include <algorithm>
#include <utility>

namespace {

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

} // namespace

void DesktopAnalytics::queueRevocation(const QString &clientId, const QString &accountId)
{
    if (clientId.isEmpty() || accountId.isEmpty())
        return;
    if (!m_revoked.contains(clientId)) {
        while (m_revoked.size() >= maxRevocations)
            m_revokedOwners.remove(m_revoked.takeFirst());
        m_revoked.append(clientId);
    }
    m_revokedOwners.insert(clientId, analyticsHash(accountId));
    saveSettings();
}

QNetworkReply *DesktopAnalytics::sendRevocation(const QString &clientId, const QString &token, Callback callback)
{
    const QJsonObject body{
        {QStringLiteral("schema"), 1},
        {QStringLiteral("consentVersion"), 1},
        {QStringLiteral("clientId"), clientId},
        {QStringLiteral("consent"), QStringLiteral("rejected")},
    };
    return sendRequest(QStringLiteral("/me/analytics/consent"), "POST", body, token, std::move(callback));
}

void DesktopAnalytics::revokePending()
{
    if (m_revocationInFlight || m_revoked.isEmpty() || m_accessToken.isEmpty())
        return;
    // Only the attached account's ids: the others wait for their own account.
    const QString owner = analyticsHash(m_accountId);
    const auto it = std::find_if(m_revoked.cbegin(), m_revoked.cend(), [this, &owner](const QString &id) {
        return m_revokedOwners.value(id).toString() == owner;
    });
    if (it == m_revoked.cend())
        return;
    const QString clientId = *it;
    m_revocationInFlight = true;
    sendRevocation(clientId, m_accessToken, [this, clientId, owner](int status, const QJsonObject &) {
        m_revocationInFlight = false;
        if (!isSuccess(status))
            return; // the next tick tries again
        completeRevocation(clientId, owner);
        revokePending();
    });
}

void DesktopAnalytics::completeRevocation(const QString &clientId, const QString &owner)
{
    // A late success for an id that was queued again for another account
    // leaves the newer entry alone.
    if (m_revokedOwners.value(clientId).toString() != owner)
        return;
    m_revoked.removeAll(clientId);
    m_revokedOwners.remove(clientId);
    saveSettings();
}

void DesktopAnalytics::cancelFlush()
{
    // The generation grows first: aborting finishes the reply at once.
    ++m_flushGeneration;
    QPointer<QNetworkReply> reply = std::exchange(m_flushReply, nullptr);
    if (reply)
        reply->abort();
}

void DesktopAnalytics::cancelFinal(bool revoke)
{
    const QString clientId = std::exchange(m_finalClientId, QString());
    const QString token = std::exchange(m_finalToken, QString());
    const QString accountId = std::exchange(m_finalAccountId, QString());
    QPointer<QNetworkReply> reply = std::exchange(m_finalReply, nullptr);
    ++m_finalGeneration;
    if (reply)
        reply->abort();

    if (!revoke || clientId.isEmpty() || token.isEmpty() || accountId.isEmpty())
        return;
    // The account that logged out is no longer attached: its id is revoked
    // now with its own token, and stays queued until the service agrees.
    queueRevocation(clientId, accountId);
    const QString owner = analyticsHash(accountId);
    sendRevocation(clientId, token, [this, clientId, owner](int status, const QJsonObject &) {
        if (isSuccess(status))
            completeRevocation(clientId, owner);
    });
}
