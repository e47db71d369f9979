/*
 * Answers the two detail lookups of the fake provider: the seasons of a series and the short
 * programme guide of a stream. Both replies pick their content in the same order: an entry
 * scripted for that id, then content generated from the id when generatedDetails is on, then an
 * empty document of the same shape. Generated content is computed afresh on each request from the
 * id, and for listings also from wallClock, so nothing has to be stored between calls.
 */
#include "support/fakeservice.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

// A few seasons of a series, the same for the same id: 1 to 3 seasons of 4 to
// 7 episodes, each an MP4 stream with its own id, one without a title.
QJsonObject generatedSeriesInfo(qint64 seriesId)
{
    QJsonObject seasons;
    // Series 501 gets 1 + 501 % 3 = 1 season of 4 + 501 % 4 = 5 episodes. The ids must be
    // positive, as a negative remainder would lower these counts; seriesInfoReply lets no others
    // through.
    const int seasonCount = 1 + int(seriesId % 3);
    const int episodeCount = 4 + int(seriesId % 4);
    for (int season = 1; season <= seasonCount; ++season) {
        QJsonArray episodes;
        for (int episode = 1; episode <= episodeCount; ++episode) {
            // The last episode of every season is the untitled one.
            const QString title = episode == episodeCount ? QString()
                                                          : QStringLiteral("%1. Sezon %2. Bölüm").arg(season).arg(episode);
            // Season 1, episode 2 of series 501 has the id 501102. With at most 3 seasons and 7
            // episodes the last three digits never overflow, so no two series share an episode id.
            episodes.append(QJsonObject{
                {QStringLiteral("id"), QString::number(seriesId * 1000 + season * 100 + episode)},
                {QStringLiteral("container_extension"), QStringLiteral("mp4")},
                {QStringLiteral("season"), season},
                {QStringLiteral("episode_num"), episode},
                {QStringLiteral("title"), title},
                {QStringLiteral("info"),
                 QJsonObject{{QStringLiteral("plot"), QStringLiteral("Sezon %1, bölüm %2.").arg(season).arg(episode)},
                             {QStringLiteral("movie_image"), QString()}}},
            });
        }
        seasons.insert(QString::number(season), episodes);
    }
    return {{QStringLiteral("info"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Demo")}}},
            {QStringLiteral("episodes"), seasons}};
}

// Twelve programmes of 45 minutes from the last full hour, with Base64
// titles as providers send them.
QJsonArray generatedListings(qint64 streamId, qint64 nowMs)
{
    static const char *const titles[] = {"Ana Haber", "Sabah Kuşağı", "Belgesel: Doğa", "Spor Ekranı",
                                         "Akşam Filmi", "Müzik Saati", "Çocuk Kuşağı", "Gece Haberleri"};
    // Whole division cuts to the full hour in UTC, then one more hour is taken off. At 14:20 the
    // list starts at 13:00, its second programme (13:45 to 14:30) is running, and the twelfth ends
    // at 22:00.
    const qint64 firstStart = nowMs / 1000 / 3600 * 3600 - 3600;
    QJsonArray listings;
    for (int i = 0; i < 12; ++i) {
        const qint64 start = firstStart + i * 2700;
        // The id shifts the starting title: stream 9001 begins at 9001 % 8 = 1, "Sabah Kuşağı".
        // After eight programmes the titles repeat.
        const QByteArray title = QByteArray(titles[(streamId + i) % 8]);
        listings.append(QJsonObject{
            {QStringLiteral("title"), QString::fromLatin1(title.toBase64())},
            {QStringLiteral("start_timestamp"), QString::number(start)},
            {QStringLiteral("stop_timestamp"), QString::number(start + 2700)},
        });
    }
    return listings;
}

} // namespace

FakeReply FakeService::seriesInfoReply(const QString &seriesId) const
{
    const auto scripted = m_data.seriesInfo.constFind(seriesId);
    if (scripted != m_data.seriesInfo.constEnd())
        return FakeReply::json(*scripted);
    // Text that is no number, "0" and negative ids all drop through to the empty reply, which
    // keeps the remainders above on positive numbers.
    bool numeric = false;
    const qint64 id = seriesId.toLongLong(&numeric);
    if (m_data.generatedDetails && numeric && id > 0)
        return FakeReply::json(generatedSeriesInfo(id));
    return FakeReply::json(QJsonObject{{QStringLiteral("info"), QJsonObject()}, {QStringLiteral("episodes"), QJsonObject()}});
}

FakeReply FakeService::shortEpgReply(const QString &streamId) const
{
    const auto scripted = m_data.epgListings.constFind(streamId);
    if (scripted != m_data.epgListings.constEnd())
        return FakeReply::json(QJsonObject{{QStringLiteral("epg_listings"), *scripted}});
    bool numeric = false;
    const qint64 id = streamId.toLongLong(&numeric);
    // The clock is read through m_data.wallClock(), so a test that sets it also fixes the listing
    // times.
    if (m_data.generatedDetails && numeric && id > 0)
        return FakeReply::json(QJsonObject{{QStringLiteral("epg_listings"), generatedListings(id, m_data.wallClock())}});
    return FakeReply::json(QJsonObject{{QStringLiteral("epg_listings"), QJsonArray()}});
}
