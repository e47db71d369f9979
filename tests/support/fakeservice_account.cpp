/*
 * Answers the requests about the signed-in account and supplies the defaults that its shared data
 * starts with. The three GET endpoints require the current access token, while the refresh goes by
 * the refresh token in its body and replaces both tokens. Replies are built from the shared data
 * on each request, so a test's change shows in the next answer, and end times move along with the
 * data's clock.
 */
#include "support/fakeservice.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Always in UTC with milliseconds: 0 gives "1970-01-01T00:00:00.000Z".
QString isoTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

FakeReply unauthorized()
{
    return FakeReply::json(401, QJsonObject{{QStringLiteral("error"), QStringLiteral("unauthorized")}});
}

} // namespace

// Returns a function, not a time, so each call reads the clock afresh and a test can put its own
// in place.
std::function<qint64()> FakeService::systemClock()
{
    return [] { return QDateTime::currentMSecsSinceEpoch(); };
}

QJsonObject FakeService::demoUser()
{
    return {
        {QStringLiteral("id"), QStringLiteral("demo-account")},
        {QStringLiteral("firstName"), QStringLiteral("Deniz")},
        {QStringLiteral("lastName"), QStringLiteral("Yıldız")},
        {QStringLiteral("email"), QStringLiteral("deniz@zenvaro.example")},
        {QStringLiteral("status"), QStringLiteral("active")},
        {QStringLiteral("hasAssignedLink"), true},
        {QStringLiteral("hasActiveSubscription"), true},
    };
}

QJsonObject FakeService::notEligibleWelcomeOffer()
{
    return {
        {QStringLiteral("campaign"), QStringLiteral("welcome-monthly-50-v1")},
        {QStringLiteral("eligible"), false},
        {QStringLiteral("state"), QStringLiteral("not_eligible")},
        {QStringLiteral("offers"), QJsonArray()},
        {QStringLiteral("catalogue"), QJsonObject()},
    };
}

void FakeService::installAccount()
{
    route("GET", QStringLiteral("/me"), &FakeService::me);
    route("GET", QStringLiteral("/me/provider-session"), &FakeService::providerSession);
    route("GET", QStringLiteral("/me/welcome-offer"), &FakeService::welcomeOfferReply);
    route("POST", QStringLiteral("/auth/refresh"), &FakeService::refreshSession);
}

// Compares the whole header value, so the case of "Bearer" and the single space count. A missing
// header fails too.
bool FakeService::carriesAccessToken(const RecordedRequest &request) const
{
    return request.header("Authorization") == "Bearer " + m_data.accessToken.toUtf8();
}

FakeReply FakeService::me(const RecordedRequest &request)
{
    if (!carriesAccessToken(request))
        return unauthorized();
    // Works on a copy: a package added here goes into this reply only, and the next request
    // computes a new end.
    QJsonObject user = m_data.user;
    // Tests for the key, not its value, so a null "activePackage" in the data also keeps the
    // default package out.
    if (!user.contains(QStringLiteral("activePackage"))) {
        user.insert(QStringLiteral("activePackage"),
                    QJsonObject{{QStringLiteral("title"), m_data.packageTitle},
                                {QStringLiteral("endsAt"), isoTime(m_data.wallClock() + m_data.packageLifetimeMs)}});
    }
    QJsonObject reply{{QStringLiteral("user"), user}};
    addTrialCountdown(reply);
    return FakeReply::json(reply);
}

QJsonObject FakeService::providerSessionObject() const
{
    QJsonObject reply{
        {QStringLiteral("accountId"), m_data.user.value(QStringLiteral("id"))},
        {QStringLiteral("sourceVersion"), m_data.sourceVersion},
        {QStringLiteral("providerOrigin"),
         m_data.providerOrigin.isEmpty() ? baseUrl().toString() : m_data.providerOrigin},
        {QStringLiteral("expiresAt"), isoTime(m_data.wallClock() + m_data.providerSessionLifetimeMs)},
        {QStringLiteral("username"), m_data.providerUserName},
        {QStringLiteral("password"), m_data.providerPassword},
        {QStringLiteral("moviePolicy"), QStringLiteral("general-audience-only")},
    };
    // Without a policy the key is absent rather than an empty object.
    if (!m_data.livePolicy.isEmpty())
        reply.insert(QStringLiteral("livePolicy"), m_data.livePolicy);
    return reply;
}

FakeReply FakeService::providerSession(const RecordedRequest &request)
{
    if (!carriesAccessToken(request))
        return unauthorized();
    // Checked after the token, so a request without the bearer gets 401 whatever status is
    // configured.
    if (m_data.providerSessionStatus != 200)
        return FakeReply::json(m_data.providerSessionStatus,
                               QJsonObject{{QStringLiteral("error"), QStringLiteral("provider_session_refused")}});
    return FakeReply::json(providerSessionObject());
}

FakeReply FakeService::welcomeOfferReply(const RecordedRequest &request)
{
    if (!carriesAccessToken(request))
        return unauthorized();
    return FakeReply::json(m_data.welcomeOffer);
}

// Token rotation: the refresh token of the current pair buys a new pair; the
// old access token stops working at once.
FakeReply FakeService::refreshSession(const RecordedRequest &request)
{
    // A body that is not a JSON object reads as an empty one; its token is then an empty string,
    // which does not match a non-empty stored token.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (body.value(QStringLiteral("refreshToken")).toString() != m_data.refreshToken)
        return unauthorized();
    // Counted first, so the first refresh hands out "demo-access-token-1" and
    // "demo-refresh-token-1". Both are stored before sessionObject() describes the account.
    ++m_data.rotations;
    m_data.accessToken = QStringLiteral("demo-access-token-%1").arg(m_data.rotations);
    m_data.refreshToken = QStringLiteral("demo-refresh-token-%1").arg(m_data.rotations);
    return FakeReply::json(sessionObject());
}
