#pragma once

#include "support/repositoryharness.h"
#include "support/workerpool.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStringList>

// Small provider catalogues for the catalogue, browse and search tests, in
// the provider's own JSON, and the steps those tests share.

inline QJsonObject providerCategory(const QString &id, const QString &name)
{
    return {{QStringLiteral("category_id"), id}, {QStringLiteral("category_name"), name},
            {QStringLiteral("parent_id"), 0}};
}

inline QJsonObject movieStream(int id, const QString &name, const QString &category, int year = 2020,
                               const QString &icon = QString())
{
    return {{QStringLiteral("num"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("stream_type"), QStringLiteral("movie")},
            {QStringLiteral("stream_id"), id},
            {QStringLiteral("stream_icon"), icon},
            {QStringLiteral("year"), QString::number(year)},
            {QStringLiteral("category_id"), category},
            {QStringLiteral("container_extension"), QStringLiteral("mp4")}};
}

inline QJsonObject seriesStream(int id, const QString &name, const QString &category, int year = 2020)
{
    return {{QStringLiteral("num"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("series_id"), id},
            {QStringLiteral("cover"), QString()},
            {QStringLiteral("releaseDate"), QStringLiteral("%1-03-01").arg(year)},
            {QStringLiteral("category_id"), category}};
}

inline QJsonObject liveStream(int id, const QString &name, const QString &category)
{
    return {{QStringLiteral("num"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("stream_type"), QStringLiteral("live")},
            {QStringLiteral("stream_id"), id},
            {QStringLiteral("stream_icon"), QString()},
            {QStringLiteral("category_id"), category}};
}

// Movies in two whitelisted categories ("1" action, "2" comedy) and one that
// movie pages never show ("3").
inline QJsonArray movieCategoryList()
{
    return {providerCategory(QStringLiteral("1"), QStringLiteral("Aksiyon (Yabancı)")),
            providerCategory(QStringLiteral("2"), QStringLiteral("TR | Komedi (Yerli)")),
            providerCategory(QStringLiteral("3"), QStringLiteral("DE | Actionfilme"))};
}

// `count` movies "Film 1", "Film 2", ... with ids from 1001, alternating
// between categories "1" and "2".
inline QJsonArray movieStreamList(int count)
{
    QJsonArray streams;
    for (int i = 1; i <= count; ++i)
        streams.append(movieStream(1000 + i, QStringLiteral("Film %1").arg(i), i % 2 ? QStringLiteral("1") : QStringLiteral("2")));
    return streams;
}

inline QJsonArray seriesCategoryList()
{
    return {providerCategory(QStringLiteral("20"), QStringLiteral("TR | Yerli Diziler"))};
}

inline QJsonArray seriesStreamList(int count)
{
    QJsonArray streams;
    for (int i = 1; i <= count; ++i)
        streams.append(seriesStream(5000 + i, QStringLiteral("Dizi %1").arg(i), QStringLiteral("20")));
    return streams;
}

inline QJsonArray liveCategoryList()
{
    return {providerCategory(QStringLiteral("30"), QStringLiteral("TR | Ulusal")),
            providerCategory(QStringLiteral("31"), QStringLiteral("TR | Haber")),
            providerCategory(QStringLiteral("32"), QStringLiteral("DE | Deutschland"))};
}

// Turkish national and news channels, two of them in two variants, and two
// German channels.
inline QJsonArray liveStreamList()
{
    return {liveStream(9001, QStringLiteral("TR: TRT 1 HD"), QStringLiteral("30")),
            liveStream(9002, QStringLiteral("TR: TRT 1 4K"), QStringLiteral("30")),
            liveStream(9003, QStringLiteral("TR: Kanal D HD"), QStringLiteral("30")),
            liveStream(9004, QStringLiteral("TR: Show TV"), QStringLiteral("30")),
            liveStream(9005, QStringLiteral("TR: NTV HD"), QStringLiteral("31")),
            liveStream(9006, QStringLiteral("TR: NTV HEVC"), QStringLiteral("31")),
            liveStream(9007, QStringLiteral("TR: CNN Türk"), QStringLiteral("31")),
            liveStream(9101, QStringLiteral("DE: Das Erste HD"), QStringLiteral("32")),
            liveStream(9102, QStringLiteral("DE: ZDF HD"), QStringLiteral("32"))};
}

// The fake provider answers these lists for every kind.
inline void serveCatalogue(FakeService &service, int movies = 6, int series = 4)
{
    auto &lists = service.data().providerLists;
    lists.insert(QStringLiteral("get_vod_categories"), movieCategoryList());
    lists.insert(QStringLiteral("get_vod_streams"), movieStreamList(movies));
    lists.insert(QStringLiteral("get_series_categories"), seriesCategoryList());
    lists.insert(QStringLiteral("get_series"), seriesStreamList(series));
    lists.insert(QStringLiteral("get_live_categories"), liveCategoryList());
    lists.insert(QStringLiteral("get_live_streams"), liveStreamList());
}

// Texts from UTF-8 literals, for expected lists.
inline QStringList texts(std::initializer_list<const char *> literals)
{
    QStringList list;
    for (const char *literal : literals)
        list.append(QString::fromUtf8(literal));
    return list;
}

inline QStringList rowIds(const QVariantList &rows)
{
    QStringList ids;
    for (const QVariant &row : rows)
        ids.append(row.toMap().value(QStringLiteral("id")).toString());
    return ids;
}

inline QStringList rowTitles(const QVariantList &rows)
{
    QStringList titles;
    for (const QVariant &row : rows)
        titles.append(row.toMap().value(QStringLiteral("title")).toString());
    return titles;
}

// Signs in on the account page, which loads no catalogue, so that a test
// starts every load itself.
inline bool signInWithoutLoads(RepositoryHarness &h)
{
    h.repository->navigate(QStringLiteral("account"));
    return h.signIn();
}

// Asks for a kind and waits for its answer; empty when none came in time.
inline std::optional<bool> ensureAndWait(RepositoryHarness &h, const QString &kind, bool force = false)
{
    auto answer = std::make_shared<std::optional<bool>>();
    h.d().ensureCatalog(kind, force, [answer](bool ok) { *answer = ok; });
    if (!waitFor([&] { return answer->has_value(); }))
        return std::nullopt;
    return *answer;
}

// Waits until the page tasks started so far have delivered and no catalogue
// load runs.
inline bool settlePage(RepositoryHarness &h)
{
    if (!h.settle())
        return false;
    drainWorkers();
    return true;
}

// Signs in on a route and lets its loads and first pages arrive.
inline bool openRoute(RepositoryHarness &h, const QString &route)
{
    h.repository->navigate(route);
    return h.signIn() && settlePage(h);
}

// Runs the debounced rebuild now, as the timer would.
inline bool fireDebounce(RepositoryHarness &h)
{
    return fireTimer(h.d().rebuildTimer, [&] { h.d().rebuildBrowsePage(); });
}

// The debounce then waits for fireTimer alone, however long the test runs
// the event loop meanwhile.
inline void holdDebounce(RepositoryHarness &h)
{
    h.d().rebuildTimer.setInterval(24 * 3600 * 1000);
}
