#include "support/fakeservice.h"

#include <QJsonArray>

namespace {

QJsonObject category(const char *id, const QString &name)
{
    return {{QStringLiteral("category_id"), QLatin1String(id)},
            {QStringLiteral("category_name"), name},
            {QStringLiteral("parent_id"), 0}};
}

// A tiny catalogue per action; the demo data set extends it.
QJsonArray providerRows(const QString &action)
{
    if (action == QLatin1String("get_vod_categories"))
        return {category("1", QStringLiteral("Aksiyon")), category("2", QStringLiteral("Komedi"))};
    if (action == QLatin1String("get_vod_streams")) {
        return {QJsonObject{{QStringLiteral("num"), 1}, {QStringLiteral("name"), QStringLiteral("Demo Film (2021)")},
                            {QStringLiteral("stream_type"), QStringLiteral("movie")}, {QStringLiteral("stream_id"), 101},
                            {QStringLiteral("stream_icon"), QString()}, {QStringLiteral("rating"), QStringLiteral("7.2")},
                            {QStringLiteral("added"), QStringLiteral("1700000000")}, {QStringLiteral("category_id"), QStringLiteral("1")},
                            {QStringLiteral("container_extension"), QStringLiteral("mp4")}}};
    }
    if (action == QLatin1String("get_series_categories"))
        return {category("20", QStringLiteral("Dram"))};
    if (action == QLatin1String("get_series")) {
        return {QJsonObject{{QStringLiteral("num"), 1}, {QStringLiteral("name"), QStringLiteral("Demo Dizi")},
                            {QStringLiteral("series_id"), 501}, {QStringLiteral("cover"), QString()},
                            {QStringLiteral("releaseDate"), QStringLiteral("2020-01-15")},
                            {QStringLiteral("category_id"), QStringLiteral("20")}}};
    }
    if (action == QLatin1String("get_live_categories"))
        return {category("30", QStringLiteral("TR | ULUSAL"))};
    if (action == QLatin1String("get_live_streams")) {
        return {QJsonObject{{QStringLiteral("num"), 1}, {QStringLiteral("name"), QStringLiteral("TRT 1 HD")},
                            {QStringLiteral("stream_type"), QStringLiteral("live")}, {QStringLiteral("stream_id"), 9001},
                            {QStringLiteral("stream_icon"), QString()}, {QStringLiteral("category_id"), QStringLiteral("30")}}};
    }
    return {};
}

} // namespace

void FakeService::installProvider()
{
    route("GET", QStringLiteral("/player_api.php"), &FakeService::playerApi);
}

FakeReply FakeService::playerApi(const RecordedRequest &request)
{
    // Every call is in the server's log with its query exactly as sent.
    if (request.queryValue(QStringLiteral("username")) != m_data.providerUserName
        || request.queryValue(QStringLiteral("password")) != m_data.providerPassword)
        return FakeReply::json(401, QJsonObject{{QStringLiteral("user_info"), QJsonObject{{QStringLiteral("auth"), 0}}}});
    const QString action = request.queryValue(QStringLiteral("action"));
    if (action == QLatin1String("get_series_info"))
        return FakeReply::json(QJsonObject{{QStringLiteral("info"), QJsonObject()}, {QStringLiteral("episodes"), QJsonObject()}});
    if (action == QLatin1String("get_short_epg"))
        return FakeReply::json(QJsonObject{{QStringLiteral("epg_listings"), QJsonArray()}});
    return FakeReply::json(providerRows(action));
}
