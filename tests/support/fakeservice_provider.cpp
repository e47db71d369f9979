/*
 * Imitates the provider's player_api.php, where one path serves every call and the "action" query
 * value selects the data. playerApi first applies the scripted trouble (failures, held requests,
 * delays) and leaves the content to providerAnswer. That one checks the credentials and takes the
 * first source that has something: a scripted reply, a scripted list, a demo file, then generated
 * or built-in rows. The last methods let a test count calls in the server's log, and count or
 * release held ones.
 */
#include "support/fakeservice.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

namespace {

// The category id is text while parent_id is a number; the rows below refer to a category by the
// same text.
QJsonObject category(const char *id, const QString &name)
{
    return {{QStringLiteral("category_id"), QLatin1String(id)},
            {QStringLiteral("category_name"), name},
            {QStringLiteral("parent_id"), 0}};
}

// A tiny catalogue per action, for runs without a demo data set.
QJsonArray providerRows(const QString &action)
{
    // The rows fit together: the film is in category 1, the series in 20 and the channel in 30.
    // Category 2 stays empty. Change an id in both places.
    if (action == QLatin1String("get_vod_categories"))
        return {category("1", QStringLiteral("Aksiyon (Yabancı)")), category("2", QStringLiteral("Komedi"))};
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
    // An unknown action, or a call without one, gets an empty list rather than an error.
    return {};
}

} // namespace

void FakeService::installProvider()
{
    route("GET", QStringLiteral("/player_api.php"), &FakeService::playerApi);
}

// Stands in demo data wherever an artwork server's origin belongs; withArtworkOrigin swaps it for
// the real one of the run.
QString FakeService::demoArtworkPlaceholder()
{
    return QStringLiteral("https://artwork.zenvaro.example");
}

FakeReply FakeService::playerApi(const RecordedRequest &request)
{
    // Every call is in the server's log with its query exactly as sent.
    const QString action = request.queryValue(QStringLiteral("action"));
    auto failures = m_data.providerFailures.find(action);
    // Only calls with the right credentials use up a failure. With a count of 2, two such calls
    // get 500 and the third is answered normally, while a wrong password in between gets its 401
    // and leaves the count as it is.
    if (failures != m_data.providerFailures.end() && *failures > 0 && providerCredentialsMatch(request)) {
        --*failures;
        return FakeReply::json(500, QJsonObject{{QStringLiteral("error"), QStringLiteral("internal")}});
    }
    // Comes after the failures, so a call that is due to fail does so at once and is not held.
    // Credentials are not looked at yet; that happens on release.
    if (m_data.heldProviderActions.contains(action))
        return FakeReply::hold();
    FakeReply reply = providerAnswer(request);
    // An action without an entry gives 0, which means no delay.
    const int delay = m_data.providerDelaysMs.value(action);
    return delay > 0 ? reply.withDelay(delay) : reply;
}

bool FakeService::providerCredentialsMatch(const RecordedRequest &request) const
{
    return request.queryValue(QStringLiteral("username")) == m_data.providerUserName
        && request.queryValue(QStringLiteral("password")) == m_data.providerPassword;
}

FakeReply FakeService::providerAnswer(const RecordedRequest &request) const
{
    if (!providerCredentialsMatch(request))
        return FakeReply::json(401, QJsonObject{{QStringLiteral("user_info"), QJsonObject{{QStringLiteral("auth"), 0}}}});
    const QString action = request.queryValue(QStringLiteral("action"));
    // A scripted reply goes out exactly as it was set, without the artwork replacement that lists
    // and demo files get.
    const auto scripted = m_data.providerReplies.constFind(action);
    if (scripted != m_data.providerReplies.constEnd())
        return *scripted;
    const auto list = m_data.providerLists.constFind(action);
    if (list != m_data.providerLists.constEnd())
        return withArtworkOrigin(FakeReply::json(*list));
    if (!m_data.demoDir.isEmpty()) {
        // Any status but 200 means there is no usable file for this action, and the search goes
        // on. A demo file for get_series_info or get_short_epg wins over the entries scripted per
        // id, which are reached only further down.
        FakeReply file = demoProviderFile(action);
        if (file.status == 200)
            return file;
    }
    if (action == QLatin1String("get_series_info"))
        return seriesInfoReply(request.queryValue(QStringLiteral("series_id")));
    if (action == QLatin1String("get_short_epg"))
        return shortEpgReply(request.queryValue(QStringLiteral("stream_id")));
    return FakeReply::json(providerRows(action));
}

FakeReply FakeService::demoProviderFile(const QString &action) const
{
    // Only plain action names become file names.
    static const QRegularExpression plainName(QRegularExpression::anchoredPattern(QStringLiteral("[a-z_]{1,64}")));
    // The pattern is anchored, so the whole name has to fit: "../get_series" is turned down for
    // its dots and slash instead of matching in part.
    if (!plainName.match(action).hasMatch())
        return FakeReply::empty(404);
    QFile file(m_data.demoDir + QStringLiteral("/provider/") + action + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return FakeReply::empty(404);
    return withArtworkOrigin(FakeReply::raw(200, file.readAll()));
}

FakeReply FakeService::withArtworkOrigin(FakeReply reply) const
{
    // A plain replacement over the body's bytes, so a file that writes its slashes escaped is not
    // matched. With no artworkOrigin set the placeholder stays in the reply.
    if (!m_data.artworkOrigin.isEmpty())
        reply.body.replace(demoArtworkPlaceholder().toUtf8(), m_data.artworkOrigin.toUtf8());
    return reply;
}

int FakeService::providerCalls(const QString &action) const
{
    // Counts from the server's log, so calls that were answered with an error are included. An
    // empty action counts every call to the path, not only those without an action.
    const QList<RecordedRequest> requests = m_server.requests("GET", QStringLiteral("/player_api.php"));
    if (action.isEmpty())
        return int(requests.size());
    return int(std::count_if(requests.cbegin(), requests.cend(), [&](const RecordedRequest &request) {
        return request.queryValue(QStringLiteral("action")) == action;
    }));
}

// A test can wait for this count before it calls releaseProviderAction.
int FakeService::heldProviderRequests(const QString &action) const
{
    return m_server.heldCount([&](const RecordedRequest &request) {
        return request.path == QLatin1String("/player_api.php") && request.queryValue(QStringLiteral("action")) == action;
    });
}

bool FakeService::releaseProviderAction(const QString &action)
{
    // The answer is made at release, from the data as it is then, so a test can change m_data
    // while the request waits. It comes from providerAnswer directly, without scripted failures or
    // delay. The action stays in heldProviderActions, so new calls are still held.
    return m_server.respondHeld(
        [&](const RecordedRequest &request) {
            return request.path == QLatin1String("/player_api.php")
                && request.queryValue(QStringLiteral("action")) == action;
        },
        [this](const RecordedRequest &request) { return providerAnswer(request); });
}
