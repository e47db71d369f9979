/*
 * Serves the analytics configuration, takes event uploads and consent revocations, and builds
 * configurations for tests of the client's checks. An upload is parsed into a batch before its
 * answer is chosen, then stored and signalled whatever that answer is, so tests can also examine
 * refused and held uploads. A revocation, in contrast, leaves a trace only when it is answered
 * with a 2xx status.
 */
#include "support/fakeservice.h"

#include "support/jsonedit.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The client reads at most 16 KiB of an analytics reply.
constexpr qint64 overClientReplyLimit = 16385;

FakeReply unauthorizedReply()
{
    return FakeReply::json(401, QJsonObject{{QStringLiteral("error"), QStringLiteral("unauthorized")}});
}

// Edits a copy of the nested "windows" object and puts it back into the configuration, since
// QJsonObject hands out values, not references.
QJsonObject withWindows(const QString &key, const QJsonValue &value)
{
    const QJsonObject config = FakeService::enabledAnalyticsConfig();
    return withMember(config, QStringLiteral("windows"),
                      withMember(config.value(QStringLiteral("windows")).toObject(), key, value));
}

QJsonObject withTop(const QString &key, const QJsonValue &value)
{
    return withMember(FakeService::enabledAnalyticsConfig(), key, value);
}

} // namespace

QJsonObject FakeService::enabledAnalyticsConfig()
{
    return QJsonObject{
        {QStringLiteral("schema"), 1},
        {QStringLiteral("consentVersion"), 1},
        {QStringLiteral("windows"), QJsonObject{
            {QStringLiteral("enabled"), true},
            {QStringLiteral("measurementId"), QStringLiteral("G-ZENVARO1")},
        }},
    };
}

// Each entry changes one member of the enabled configuration, so a client that accepts it has
// missed the one rule its name gives. Some differ only in JSON type, such as 1 or "true" in place
// of true.
QList<QPair<QString, QJsonObject>> FakeService::refusedAnalyticsConfigs()
{
    return {
        {QStringLiteral("disabled"), withWindows(QStringLiteral("enabled"), false)},
        {QStringLiteral("enabled as the number 1"), withWindows(QStringLiteral("enabled"), 1)},
        {QStringLiteral("enabled as text"), withWindows(QStringLiteral("enabled"), QStringLiteral("true"))},
        {QStringLiteral("measurement id in lower case"), withWindows(QStringLiteral("measurementId"), QStringLiteral("G-zenvaro1"))},
        {QStringLiteral("measurement id of five characters"), withWindows(QStringLiteral("measurementId"), QStringLiteral("G-ZENV1"))},
        {QStringLiteral("measurement id with a final newline"), withWindows(QStringLiteral("measurementId"), QStringLiteral("G-ZENVARO1\n"))},
        {QStringLiteral("measurement id as a number"), withWindows(QStringLiteral("measurementId"), 123456)},
        {QStringLiteral("schema 2"), withTop(QStringLiteral("schema"), 2)},
        {QStringLiteral("schema missing"), withTop(QStringLiteral("schema"), QJsonValue::Undefined)},
        {QStringLiteral("consent version 2"), withTop(QStringLiteral("consentVersion"), 2)},
        {QStringLiteral("windows missing"), withTop(QStringLiteral("windows"), QJsonValue::Undefined)},
        {QStringLiteral("windows not an object"), withTop(QStringLiteral("windows"), true)},
    };
}

void FakeService::installAnalytics()
{
    route("GET", QStringLiteral("/analytics/config"), &FakeService::analyticsConfig);
    route("POST", QStringLiteral("/me/analytics/events"), &FakeService::analyticsEvents);
    route("POST", QStringLiteral("/me/analytics/consent"), &FakeService::analyticsConsent);
}

// Needs no bearer, unlike the two POST endpoints.
FakeReply FakeService::analyticsConfig(const RecordedRequest &)
{
    return FakeReply::json(200, m_data.analyticsConfig);
}

FakeReply FakeService::analyticsEvents(const RecordedRequest &request)
{
    Data::AnalyticsBatch batch;
    batch.authorization = request.header("Authorization");
    batch.body = QJsonDocument::fromJson(request.body).object();
    batch.clientId = batch.body.value(QStringLiteral("clientId")).toString();
    // JSON numbers are doubles, exact for integers up to 2^53. A missing or non-numeric id becomes
    // 0.
    batch.sessionId = qint64(batch.body.value(QStringLiteral("sessionId")).toDouble());
    const QJsonArray events = batch.body.value(QStringLiteral("events")).toArray();
    // Both lists grow on every pass, with an empty string for a missing member, so the same index
    // in each means the same event.
    for (const QJsonValue &event : events) {
        batch.names.append(event.toObject().value(QStringLiteral("name")).toString());
        batch.ids.append(event.toObject().value(QStringLiteral("id")).toString());
    }

    FakeReply reply;
    // The token comes first, so a 401 does not use up a hold. With two to hold, the next two
    // authorised uploads wait and the third is answered.
    if (!carriesAccessToken(request)) {
        reply = unauthorizedReply();
    } else if (m_data.analyticsEventsToHold > 0) {
        --m_data.analyticsEventsToHold;
        reply = FakeReply::hold();
        // Recorded below as the batch's status, where 0 marks an upload that has had no answer
        // yet.
        reply.status = 0;
    } else if (m_data.analyticsEventsOversized) {
        // 16385 is 16 * 1024 + 1, one byte over the cap. oversized() sets status 200, so the
        // configured status has to be put in afterwards.
        reply = FakeReply::oversized(overClientReplyLimit);
        reply.status = m_data.analyticsEventsStatus;
    } else {
        // Counts the array as sent: events repeated within an upload or from an earlier one count
        // again.
        reply = FakeReply::json(m_data.analyticsEventsStatus,
                                QJsonObject{{QStringLiteral("accepted"), int(events.size())}});
    }
    batch.status = reply.status;
    // Stored before the signal, so a directly connected slot finds this batch last in the list.
    m_data.analyticsBatches.append(batch);
    emit analyticsEventsReceived(batch.names, batch.status);
    // The delay is set on whichever reply was chosen, the 401 included.
    return reply.withDelay(m_data.analyticsEventsDelayMs);
}

FakeReply FakeService::analyticsConsent(const RecordedRequest &request)
{
    if (!carriesAccessToken(request))
        return unauthorizedReply();
    const int status = m_data.analyticsConsentStatus;
    // A configured failure such as 500 records nothing, so a client that retries appears in the
    // list only once it succeeds. Repeated successes are each added.
    if (status >= 200 && status < 300) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        m_data.revokedClientIds.append(body.value(QStringLiteral("clientId")).toString());
    }
    return FakeReply::empty(status);
}
