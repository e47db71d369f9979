/*
 * Simulates the welcome offer, from the prompt with its two prices to a running trial. The offer's
 * "state" in m_data.welcomeOffer steers it: a choice is accepted while it is pending or dismissed,
 * and a trial moves it to redeemed for good. Choosing the trial also updates the user record and
 * the trial fields in m_data, from which addTrialCountdown later builds its part of the reply
 * about the user.
 */
#include "support/fakeservice.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString campaign()
{
    // Offers and replies all take the id from here, so they cannot drift apart.
    return QStringLiteral("welcome-monthly-50-v1");
}

QString utcTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Amounts are in hundredths of the currency: 12500 is 125.00 lira, half of the regular 25000.
QJsonObject offer(int users, int amountMinor, int regularAmountMinor, const QString &packageSlug)
{
    return {
        {QStringLiteral("id"), campaign()},
        {QStringLiteral("users"), users},
        {QStringLiteral("currency"), QStringLiteral("try")},
        {QStringLiteral("durationMonths"), 1},
        {QStringLiteral("amountMinor"), amountMinor},
        {QStringLiteral("regularAmountMinor"), regularAmountMinor},
        {QStringLiteral("packageSlug"), packageSlug},
    };
}

FakeReply errorReply(int status, const QString &error)
{
    return FakeReply::json(status, QJsonObject{{QStringLiteral("error"), error}});
}

} // namespace

QJsonObject FakeService::eligibleWelcomeOffer()
{
    // Both prices are half the regular one: 12500 of 25000 for one user, 19950 of 39900 for two.
    return {
        {QStringLiteral("campaign"), campaign()},
        {QStringLiteral("eligible"), true},
        {QStringLiteral("state"), QStringLiteral("pending")},
        {QStringLiteral("offers"), QJsonArray{offer(1, 12500, 25000, QStringLiteral("1-ay")),
                                              offer(2, 19950, 39900, QStringLiteral("1-ay-2-kullanici"))}},
        // The fake provider's catalogue: one of each kind.
        {QStringLiteral("catalogue"), QJsonObject{{QStringLiteral("movies"), 1},
                                                  {QStringLiteral("live"), 1},
                                                  {QStringLiteral("series"), 1}}},
    };
}

void FakeService::installWelcome()
{
    route("POST", QStringLiteral("/me/welcome-offer/choice"), &FakeService::welcomeChoice);
}

// "monthly" hides the prompt (the purchase happens on the web site); "trial"
// redeems the offer and starts the trial package with its countdown.
FakeReply FakeService::welcomeChoice(const RecordedRequest &request)
{
    if (!carriesAccessToken(request))
        return errorReply(401, QStringLiteral("unauthorized"));
    const QJsonDocument body = QJsonDocument::fromJson(request.body);
    const QString choice = body.object().value(QStringLiteral("choice")).toString();
    // A body that is not a JSON object gives an empty choice and ends here as well.
    if (!body.isObject() || (choice != QLatin1String("monthly") && choice != QLatin1String("trial")))
        return errorReply(400, QStringLiteral("invalid_choice"));
    // Recorded before the state is checked, so a choice answered with 409 is in the list too, but
    // an invalid one is not.
    m_data.welcomeChoices.append(choice);

    const QString state = m_data.welcomeOffer.value(QStringLiteral("state")).toString();
    // A dismissed offer can still be taken up, so "trial" works after "monthly". A second "trial"
    // finds the state redeemed and gets 409, as does any choice when no offer is set.
    if (state != QLatin1String("pending") && state != QLatin1String("dismissed"))
        return errorReply(409, QStringLiteral("not_eligible"));

    if (choice == QLatin1String("monthly")) {
        // Only the state changes; the prices stay, and choosing "monthly" again gives the same
        // reply.
        m_data.welcomeOffer.insert(QStringLiteral("state"), QStringLiteral("dismissed"));
        return FakeReply::json(m_data.welcomeOffer);
    }

    m_data.welcomeOffer = QJsonObject{
        {QStringLiteral("campaign"), campaign()},
        {QStringLiteral("eligible"), false},
        {QStringLiteral("state"), QStringLiteral("redeemed")},
        {QStringLiteral("offers"), QJsonArray()},
    };
    // Computed once, so the package's end and the countdown's end are the same moment.
    const qint64 endsAt = m_data.wallClock() + m_data.trialLifetimeMs;
    m_data.user.insert(QStringLiteral("hasAssignedLink"), true);
    m_data.user.insert(QStringLiteral("hasActiveSubscription"), true);
    m_data.user.insert(QStringLiteral("activePackage"),
                       QJsonObject{{QStringLiteral("title"), QStringLiteral("3 Saat Deneme")},
                                   {QStringLiteral("endsAt"), utcTime(endsAt)}});
    // A status that is not empty is what makes addTrialCountdown add its member.
    m_data.trialStatus = QStringLiteral("active");
    m_data.trialEndsAtMs = endsAt;
    return FakeReply::json(m_data.welcomeOffer);
}

void FakeService::addTrialCountdown(QJsonObject &meReply) const
{
    if (m_data.trialStatus.isEmpty())
        return;
    const qint64 now = m_data.wallClock();
    // The stored status stays "active"; expiry is worked out on each call, so moving the clock is
    // enough to end a trial. The exact end time already counts as expired. Any other status is
    // passed on unchanged.
    const bool ended = m_data.trialStatus == QLatin1String("active") && now >= m_data.trialEndsAtMs;
    // serverNow is the same clock reading that decided the status, so endsAt minus serverNow gives
    // the time left whatever the client's own clock says.
    meReply.insert(QStringLiteral("trialCountdown"),
                   QJsonObject{{QStringLiteral("status"), ended ? QStringLiteral("expired") : m_data.trialStatus},
                               {QStringLiteral("endsAt"), utcTime(m_data.trialEndsAtMs)},
                               {QStringLiteral("serverNow"), utcTime(now)}});
}
