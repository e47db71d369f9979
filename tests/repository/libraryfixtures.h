#pragma once

#include "cataloguefixtures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QVariantMap>

#include <memory>
#include <optional>

// Series information, library references and the steps that the detail,
// guide, library, progress and playback tests share.

// Counts the repository's finished replies that `matches` picks, so that a
// test can wait for a reply that leaves no trace when it is dropped (the
// handler runs once drainWorkers has delivered the parsed body).
struct FinishedReplies
{
    FinishedReplies(RepositoryHarness &h, std::function<bool(const QUrl &)> matches)
    {
        QObject::connect(&h.d().network, &QNetworkAccessManager::finished, &context,
                         [this, matches](QNetworkReply *reply) {
                             if (matches(reply->url()))
                                 ++count;
                         });
    }
    QObject context;
    int count = 0;
};

// Replies of one provider action.
struct ProviderReplies : FinishedReplies
{
    ProviderReplies(RepositoryHarness &h, const QString &action)
        : FinishedReplies(h, [action](const QUrl &url) {
              return QUrlQuery(url).queryItemValue(QStringLiteral("action")) == action;
          })
    {
    }
};

// Replies of one service path.
struct ServiceReplies : FinishedReplies
{
    ServiceReplies(RepositoryHarness &h, const QString &path)
        : FinishedReplies(h, [path](const QUrl &url) { return url.path() == path; })
    {
    }
};

// One episode of a provider's series information.
inline QJsonObject episodeEntry(qint64 id, int season, int number, const QString &title = QString(),
                                const QString &extension = QStringLiteral("mp4"))
{
    return {{QStringLiteral("id"), QString::number(id)},
            {QStringLiteral("container_extension"), extension},
            {QStringLiteral("season"), season},
            {QStringLiteral("episode_num"), number},
            {QStringLiteral("title"), title},
            {QStringLiteral("info"), QJsonObject{{QStringLiteral("plot"), QStringLiteral("Konu")}}}};
}

// `seasons` seasons of `perSeason` episodes; episode ids are the series id
// times 100 plus season times 10 plus the number ("5001" season 2 episode 3:
// 500123).
inline QJsonObject seriesInfo(int seriesId, int seasons = 2, int perSeason = 3)
{
    QJsonObject members;
    for (int season = 1; season <= seasons; ++season) {
        QJsonArray episodes;
        for (int number = 1; number <= perSeason; ++number)
            episodes.append(episodeEntry(qint64(seriesId) * 100 + season * 10 + number, season, number,
                                         QStringLiteral("Bölüm %1.%2").arg(season).arg(number)));
        members.insert(QString::number(season), episodes);
    }
    return {{QStringLiteral("episodes"), members}};
}

inline QString episodeId(int seriesId, int season, int number)
{
    return QString::number(qint64(seriesId) * 100 + season * 10 + number);
}

// The provider answers seriesInfo for the series 5001 to 5000 + count.
inline void serveSeriesInfo(FakeService &service, int count)
{
    for (int id = 5001; id <= 5000 + count; ++id)
        service.data().seriesInfo.insert(QString::number(id), seriesInfo(id));
}

inline QVariantMap row(RepositoryHarness &h, const QString &kind, const QString &id)
{
    return h.d().catalogItemById(kind, id);
}

// The detail getDetail hands over, and whether it came before the call returned.
struct DetailAnswer
{
    std::shared_ptr<std::optional<QVariantMap>> detail = std::make_shared<std::optional<QVariantMap>>();
    bool synchronous = false;
};

inline DetailAnswer askDetail(RepositoryHarness &h, const QVariantMap &series, bool force = false, bool quiet = false)
{
    DetailAnswer answer;
    auto detail = answer.detail;
    h.d().getDetail(series, [detail](QVariantMap value) { *detail = value; }, {}, force, quiet);
    answer.synchronous = answer.detail->has_value();
    waitFor([&] { return answer.detail->has_value(); });
    return answer;
}

// Resolves a reference and waits for the answer; empty when none came in time.
inline std::optional<QVariantMap> resolve(RepositoryHarness &h, const QVariantMap &item)
{
    auto answer = std::make_shared<std::optional<QVariantMap>>();
    h.d().canonical(item, [answer](QVariantMap value) { *answer = value; });
    if (!waitFor([&] { return answer->has_value(); }))
        return std::nullopt;
    return *answer;
}

// The episodes of a detail as ids, in order.
inline QStringList episodeIds(const QVariantMap &detail)
{
    QStringList ids;
    for (const QVariant &season : detail.value(QStringLiteral("seasons")).toList()) {
        for (const QVariant &episode : season.toMap().value(QStringLiteral("episodes")).toList())
            ids.append(episode.toMap().value(QStringLiteral("id")).toString());
    }
    return ids;
}

// The loaded episode with that id of a series whose detail is in memory.
inline QVariantMap episodeOf(RepositoryHarness &h, const QString &seriesId, const QString &id)
{
    for (const QVariant &season : h.d().seriesDetails.value(seriesId).value(QStringLiteral("seasons")).toList()) {
        for (const QVariant &episode : season.toMap().value(QStringLiteral("episodes")).toList()) {
            if (episode.toMap().value(QStringLiteral("id")).toString() == id)
                return episode.toMap();
        }
    }
    return {};
}

// A reference as the service's personal library keeps it.
inline QJsonObject libraryReference(const QString &kind, const QString &id, const QString &seriesId = QString(),
                                    const QString &sourceVersion = QStringLiteral("demo-v1"))
{
    QJsonObject reference{{QStringLiteral("source"), QStringLiteral("personal")},
                          {QStringLiteral("sourceVersion"), sourceVersion},
                          {QStringLiteral("kind"), kind},
                          {QStringLiteral("id"), id}};
    if (!seriesId.isEmpty())
        reference.insert(QStringLiteral("seriesId"), seriesId);
    return reference;
}

// Signs in on the account page with every catalogue kind loaded.
inline bool signInWithCatalogue(RepositoryHarness &h)
{
    if (!signInWithoutLoads(h))
        return false;
    for (const QString &kind : {QStringLiteral("movie"), QStringLiteral("series"), QStringLiteral("live")}) {
        if (ensureAndWait(h, kind) != std::optional<bool>(true))
            return false;
    }
    return settlePage(h);
}
