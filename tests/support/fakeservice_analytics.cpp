#include "support/fakeservice.h"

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

void FakeService::installAnalytics()
{
    route("GET", QStringLiteral("/analytics/config"), &FakeService::analyticsConfig);
}

FakeReply FakeService::analyticsConfig(const RecordedRequest &)
{
    return FakeReply::json(200, m_data.analyticsConfig);
}
