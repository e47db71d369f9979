/*
 * Holds the consent, the client id and the attached account, and drops the id when it no longer
 * fits the other two. The constructor loads the settings file, makes sure an id exists and starts
 * the timer whose ticks revoke old ids and upload events. setConsent and attachAccount reset the
 * queue and session when the consent or the account changes, which keeps events from before and
 * after apart. Uploads also wait for m_enabled, which reloadConfiguration sets from the service's
 * answer.
 */
#include "analytics/desktopanalytics.h"

#include "analytics/analyticsschema.h"
#include "config/buildconfig.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSettings>
#include <QUuid>

namespace {

const QString choiceKey = QStringLiteral("analytics/v1/choice");
const QString clientIdKey = QStringLiteral("analytics/v1/clientId");
const QString revokedKey = QStringLiteral("analytics/v1/revoked");
const QString revokedOwnersKey = QStringLiteral("analytics/v1/revokedOwners");
// analyticsHash of the account the stored client id belongs to, so that the
// id of one account is never reused for another one.
const QString clientOwnerKey = QStringLiteral("analytics/v1/clientOwner");

// `^…$` would also accept a trailing "\n"; these must cover the whole text.
bool isClientId(const QString &text)
{
    // This is the lower-case 8-4-4-4-12 form that ensureClientId creates; a stored id of another
    // form is ignored.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[a-f0-9]{8}(-[a-f0-9]{4}){3}-[a-f0-9]{12}")));
    return pattern.match(text).hasMatch();
}

bool isOwnerHash(const QString &text)
{
    // 24 is the length analyticsHash returns, so the two must change together.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[a-f0-9]{24}")));
    return pattern.match(text).hasMatch();
}

// A cookie jar that keeps nothing and offers nothing: a cookie set on one
// reply would otherwise go with every later request of the run, and tie the
// next account's events to the previous account's.
class RefusingCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

bool isMeasurementId(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("G-[A-Z0-9]{6,20}")));
    return pattern.match(text).hasMatch();
}

} // namespace

// Requests carry the account's token to this base, so it must be a bare origin. Even a trailing
// slash counts as a path and is refused; sendRequest would replace a path anyway.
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
    // A clock from the options must also return milliseconds, since session ids are its value
    // divided by 1000.
    if (!m_clock)
        m_clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    m_network.setCookieJar(new RefusingCookieJar(&m_network));
    if (!acceptsApiBase(m_apiBaseUrl, m_allowLocalApi))
        m_apiBaseUrl = QUrl(QString::fromLatin1(BuildConfig::apiOrigin));

    m_choice = QStringLiteral("accepted");
    // Loading comes first: with m_clientId still empty, ensureClientId would create a new id and
    // save it over the stored one.
    loadSettings();
    ensureClientId();
    saveSettings();

    m_uploadTimer.setInterval(10000);
    connect(&m_uploadTimer, &QTimer::timeout, this, &DesktopAnalytics::tick);
    m_uploadTimer.start();
}

DesktopAnalytics::~DesktopAnalytics()
{
    m_uploadTimer.stop();
    const auto replies = m_replies;
    for (const QPointer<QNetworkReply> &reply : replies) {
        if (!reply)
            continue;
        // Disconnected before the abort, which emits finished at once and would otherwise run
        // callbacks on an object being destroyed.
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
    const QString owner = settings.value(clientOwnerKey).toString();
    // An owner counts only beside a valid id. A valid id with a malformed owner is kept as
    // unowned.
    m_clientOwner = !m_clientId.isEmpty() && isOwnerHash(owner) ? owner : QString();

    const QVariantMap owners = settings.value(revokedOwnersKey).toMap();
    const QStringList revoked = settings.value(revokedKey).toStringList();
    for (const QString &id : revoked) {
        if (m_revoked.size() >= maxRevocations)
            break;
        const QString owner = owners.value(id).toString();
        // Without a valid owner hash an entry could not be matched by revokePending and would only
        // take up a place.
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
    // The keys are removed, not just skipped, so that a dropped id does not come back at the next
    // start.
    if (m_clientId.isEmpty()) {
        settings.remove(clientIdKey);
        settings.remove(clientOwnerKey);
    } else {
        settings.setValue(clientIdKey, m_clientId);
        if (m_clientOwner.isEmpty())
            settings.remove(clientOwnerKey);
        else
            settings.setValue(clientOwnerKey, m_clientOwner);
    }
    settings.setValue(revokedKey, m_revoked);
    settings.setValue(revokedOwnersKey, m_revokedOwners);
}

// Overwrites the owner with the current account, so attachAccount has to clear a foreign id before
// it calls this.
void DesktopAnalytics::ensureClientId()
{
    if (m_choice != QLatin1String("accepted"))
        return;
    bool changed = false;
    if (m_clientId.isEmpty()) {
        m_clientId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        m_clientOwner.clear();
        changed = true;
    }
    // An id without an owner is claimed by the first account attached to it.
    if (!m_accountId.isEmpty()) {
        const QString owner = analyticsHash(m_accountId);
        changed = changed || owner != m_clientOwner;
        m_clientOwner = owner;
    }
    if (changed)
        saveSettings();
    // Zero means no session yet; a session is named by its start in whole seconds.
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
                    // All conditions must hold, so a failed request or a missing field switches
                    // analytics off. Comparing with QJsonValue(true) refuses the number 1 and the
                    // string "true".
                    m_enabled = status == 200 && body.value(QLatin1String("schema")).toInt() == 1
                        && body.value(QLatin1String("consentVersion")).toInt() == 1 && windows.isObject()
                        && platform.value(QLatin1String("enabled")) == QJsonValue(true)
                        && platform.value(QLatin1String("measurementId")).isString()
                        && isMeasurementId(platform.value(QLatin1String("measurementId")).toString());
                    // Events gathered so far are discarded, not held back for a later
                    // configuration.
                    if (!m_enabled) {
                        cancelFlush();
                        m_queue.clear();
                    }
                    emit stateChanged();
                });
}

void DesktopAnalytics::setConsent(bool accepted)
{
    const QString choice = accepted ? QStringLiteral("accepted") : QStringLiteral("rejected");
    if (choice == m_choice)
        return;
    // On rejection this also revokes the id of an account that has signed out while its final
    // batch is still in flight.
    cancelFinal(!accepted);
    resetQueue();
    if (!accepted && !m_clientId.isEmpty()) {
        // Has to run before the id is cleared. Without an attached account queueRevocation adds
        // nothing, and the id is simply forgotten.
        queueRevocation(m_clientId, m_accountId);
        m_clientId.clear();
        m_clientOwner.clear();
    }
    m_choice = choice;
    // Follows the new choice, because ensureClientId does nothing unless that is "accepted".
    // Accepting after a rejection creates a new id here.
    ensureClientId();
    saveSettings();
    revokePending();
    emit stateChanged();
}

void DesktopAnalytics::attachAccount(const QString &accessToken, const QString &accountId)
{
    // A new token for the same account gets past this test but meets neither condition below, so
    // the queue, id and session survive and only the token changes.
    if (accessToken == m_accessToken && accountId == m_accountId)
        return;
    // Another account, the account dropped, or an account that does not own
    // the stored client id (its session file was lost and someone else signs
    // in): its events must not be linked to the ones queued or sent before.
    const bool otherAccount = !m_accountId.isEmpty() && m_accountId != accountId;
    const bool foreignClientId = m_accountId.isEmpty() && !accountId.isEmpty() && !m_clientOwner.isEmpty()
        && m_clientOwner != analyticsHash(accountId);
    if (otherAccount || foreignClientId) {
        resetQueue();
        if (!m_clientId.isEmpty()) {
            m_clientId.clear();
            m_clientOwner.clear();
            saveSettings();
        }
    }
    m_accessToken = accessToken;
    m_accountId = accountId;
    // Needs the new m_accountId, for which it claims the unowned id or creates one.
    ensureClientId();
    revokePending();
}

void DesktopAnalytics::resetQueue()
{
    // Cancelled before the queue is emptied, so that a late reply cannot act on events recorded
    // afterwards.
    cancelFlush();
    m_queue.clear();
    // With both at zero, ensureClientId starts a new session and recordEvent skips the idle test
    // for the next event.
    m_sessionId = 0;
    m_lastEventAt = 0;
}
