/*
 * Plays movies, episodes and live channels from the fake service through the real player and
 * checks what is stored, reported and requested on the way. The clips and the window are made
 * once; init builds a new Rig for each test, fills the service's data, wires the player, signs in
 * and loads the three catalogs. A test then starts with playItem, follows the signals of
 * repository and player, and compares them with the resume entries on disk and the requests the
 * service recorded.
 */
#include "analytics/playbackanalytics.h"
#include "app/desktopshell.h"
#include "catalog/primitives.h"
#include "player/desktopplayer.h"
#include "player/nativevideosurface.h"
#include "repository/desktoprepository.h"
#include "store/progress.h"

#include "support/repositoryharness.h"
#include "player/videofixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The whole way from a choice to the picture and back: a repository signed in
// against the fake service, the player wired to it as the application wires
// them, real libVLC drawing into the shared test window, and the fake service
// serving ffmpeg clips as the provider's streams. The fake answers on this
// thread, so the test only ever waits by running the event loop.
namespace {

// An upper bound only: each wait ends as soon as its condition holds.
constexpr int kPlayTimeoutMs = 60000;
constexpr int kEpisodeSeconds = 40;
const QString kSeriesId = QStringLiteral("501"); // the fake provider's own series

// One episode row as the provider lists it. The id is text while season and number are numeric,
// and the season matches the key "1" under which init files the list.
QJsonObject episode(int id, int number)
{
    return {{QStringLiteral("id"), QString::number(id)}, {QStringLiteral("container_extension"), QStringLiteral("mp4")},
            {QStringLiteral("season"), 1}, {QStringLiteral("episode_num"), number},
            {QStringLiteral("title"), QStringLiteral("Bölüm %1").arg(number)}, {QStringLiteral("info"), QJsonObject()}};
}

// Whether any readable property of the object holds the text.
QString propertyHolding(const QObject &object, const QString &text)
{
    // Reads every property through the meta object and also searches its JSON form, so text deep
    // inside maps and lists is found. Returns the name of the first property that holds it, or an
    // empty string when none does.
    const QMetaObject *meta = object.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QVariant value = meta->property(i).read(&object);
        const QByteArray serialised = QJsonDocument::fromVariant(QVariantList{value}).toJson();
        if (value.toString().contains(text) || serialised.contains(text.toUtf8()))
            return QString::fromLatin1(meta->property(i).name());
    }
    return {};
}

} // namespace

class TestPlaybackEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_clips.isValid());
        QString error;
        // The clips are made once and shared by all tests; their paths go into the service's data
        // in init.
        QVERIFY2(makeServiceClips(m_clips.path(), kEpisodeSeconds, &m_serviceClips, &error), qPrintable(error));
        QVERIFY(m_view.ready());
    }

    void init()
    {
        // A new harness and player for each test and row, so no resume entry, watched mark or
        // recorded request carries over.
        m_rig = std::make_unique<Rig>();
        // The player checks the grant against the real clock.
        m_rig->h.wall.set(QDateTime::currentMSecsSinceEpoch());
        auto &data = m_rig->h.service.data();
        // The slash, the space and the ö all need percent-encoding in a stream path: the password
        // becomes pa%2Fss%20w%C3%B6rd. An unencoded slash would split it into two path segments.
        data.providerPassword = QStringLiteral("pa/ss wörd");
        data.movieClip = m_serviceClips.movie;
        data.episodeClip = m_serviceClips.episode;
        data.liveClip = m_serviceClips.live;
        // Season 1 with two episodes, so that 70001 has a successor and 70002 can follow it.
        data.seriesInfo.insert(kSeriesId, QJsonObject{{QStringLiteral("episodes"),
                                                       QJsonObject{{QStringLiteral("1"), QJsonArray{episode(70001, 1),
                                                                                                   episode(70002, 2)}}}}});
        m_rig->wire(m_view);
        QVERIFY(m_rig->h.signIn());
        // The tests take their rows straight from the loaded catalogs, so all three must be there
        // before a test starts. A load that reports failure leaves the flag false and the wait
        // runs out.
        for (const QString &kind : {QStringLiteral("movie"), QStringLiteral("series"), QStringLiteral("live")}) {
            bool loaded = false;
            m_rig->h.d().ensureCatalog(kind, false, [&](bool ok) { loaded = ok; });
            QVERIFY(waitFor([&] { return loaded; }));
        }
    }

    void cleanup()
    {
        // Closed while the whole rig still stands. Destruction alone would take the context first,
        // before the player, and the wiring hangs on that object.
        m_rig->player.close();
        m_rig.reset();
    }

    void aMovieResumesNearWhereItWasClosed()
    {
        Rig &rig = *m_rig;
        const QVariantMap movie = rig.h.d().catalogRows.value(QStringLiteral("movie")).first().toMap();
        // The spy is set up before playItem so that the signal cannot be missed.
        QSignalSpy ready(rig.h.repository.get(), &DesktopRepository::playbackReady);
        rig.h.repository->playItem(movie);
        QVERIFY(ready.wait(kPlayTimeoutMs));
        QVERIFY(waitFor([&] { return rig.player.hasVideoFrame() && rig.player.positionMs() >= 10000; }, kPlayTimeoutMs));
        QVERIFY(rig.h.d().playerActive);
        // Reports every five seconds kept the resume position on the way.
        QVERIFY(resumePosition(rig.h.dir.path(), movie) >= 4000);
        // The password must not show in any property, neither as typed nor percent-encoded. The
        // stream address holds the encoded form, which is why the player is searched for that one.
        QCOMPARE(propertyHolding(*rig.h.repository, QStringLiteral("pa/ss")), QString());
        QCOMPARE(propertyHolding(*rig.h.repository, QStringLiteral("pa%2Fss")), QString());
        QCOMPARE(propertyHolding(rig.player, QStringLiteral("pa%2Fss")), QString());

        rig.player.close();
        QVERIFY(!rig.h.d().playerActive);
        const qint64 saved = resumePosition(rig.h.dir.path(), movie);
        // Closing saves the position at that moment, not the last periodic report. The wait above
        // ended just past 10000 ms, so the entry lies shortly after that.
        QVERIFY2(saved >= 10000 && saved < 20000, qPrintable(QString::number(saved)));

        // Emptied so that first() below is the second playback.
        ready.clear();
        const int streamRequests = rig.streamRequests(QStringLiteral("/movie/"));
        rig.h.repository->playItem(movie);
        QVERIFY(ready.wait(kPlayTimeoutMs));
        QCOMPARE(ready.first().first().toMap().value(QStringLiteral("resumeMs")).toLongLong(), saved);
        // The first confirmed position lies at the saved one, not at the start.
        // (Whether that seek needs a range request depends on how much of the
        // small clip libVLC has already read, so the requests are not asked.)
        QVERIFY(waitFor([&] { return rig.player.hasVideoFrame() && rig.player.positionMs() > 0; }, kPlayTimeoutMs));
        const qint64 first = rig.player.positionMs();
        // Leaves room for a seek that lands a little early and for playback before the check. With
        // 10400 saved, 9400 up to 18399 is accepted, while a start from 0 is not.
        QVERIFY2(first >= saved - 1000 && first < saved + 8000, qPrintable(QString::number(first)));
        QVERIFY(waitFor([&] { return rig.player.positionMs() > saved + 1000; }, kPlayTimeoutMs));
        QVERIFY(rig.streamRequests(QStringLiteral("/movie/")) > streamRequests);
    }

    // The saved column says whether the position reported on closing reaches the store. After an
    // expiry it does not, and the last periodic report stays.
    void theLastPositionSurvivesAResetThatClosesThePlayer_data()
    {
        QTest::addColumn<QString>("reset");
        QTest::addColumn<bool>("saved");
        QTest::newRow("sign-out") << "sign-out" << true;
        QTest::newRow("change of provider source") << "source" << true;
        QTest::newRow("revocation before the expiry") << "revocation" << true;
        QTest::newRow("expiry") << "expiry" << false;
    }

    void theLastPositionSurvivesAResetThatClosesThePlayer()
    {
        QFETCH(QString, reset);
        QFETCH(bool, saved);
        Rig &rig = *m_rig;
        const QVariantMap movie = rig.h.d().catalogRows.value(QStringLiteral("movie")).first().toMap();
        QSignalSpy progress(&rig.player, &DesktopPlayer::progress);
        rig.h.repository->playItem(movie);
        // Past a report, and far enough past it that the final one differs.
        qint64 reported = 0;
        // The condition also updates the variable, so it ends with the value last read from disk.
        // With a report at 5000 the wait goes on until the player is at 7000 or later.
        QVERIFY(waitFor([&] {
            reported = resumePosition(rig.h.dir.path(), movie);
            return reported >= 4000 && rig.player.positionMs() >= reported + 2000;
        }, kPlayTimeoutMs));

        auto &data = rig.h.service.data();
        if (reset == QLatin1String("sign-out")) {
            rig.h.repository->logout();
        } else if (reset == QLatin1String("source")) {
            // The new version becomes part of the scope, which the comparison below confirms.
            data.sourceVersion = QStringLiteral("demo-v2");
            QCOMPARE(rig.h.refreshAndWait(false), std::optional<bool>(true));
            QCOMPARE(rig.h.repository->scope(), QStringLiteral("demo-account:demo-v2"));
        } else if (reset == QLatin1String("revocation")) {
            // Only the provider session fails; the refresh itself still succeeds.
            data.providerSessionStatus = 500;
            QCOMPARE(rig.h.refreshAndWait(false), std::optional<bool>(true));
        } else {
            // Only the harness clock moves, by the full lifetime of the session. No refresh is
            // asked for, so the player has to be closed by the expiry alone.
            rig.h.wall.advance(data.providerSessionLifetimeMs);
        }
        QVERIFY(waitFor([&] { return !rig.player.active(); }));
        QVERIFY(rig.h.repository->scope() != movie.value(QStringLiteral("scope")).toString());

        // The close's report is the last one, for the movie of the old scope.
        const QList<QVariant> last = progress.last();
        QCOMPARE(last.at(0).toMap().value(QStringLiteral("scope")), movie.value(QStringLiteral("scope")));
        const qint64 finalPosition = last.at(1).toLongLong();
        QVERIFY(finalPosition >= reported + 2000);
        // For the expiry this must be the earlier report, at least two seconds behind the final
        // position.
        QCOMPARE(resumePosition(rig.h.dir.path(), movie), saved ? finalPosition : reported);
        // Nothing is kept for the new scope.
        QVariantMap elsewhere = movie;
        // The same movie under another scope must find nothing, which shows that the scope is part
        // of an entry's identity.
        elsewhere.insert(QStringLiteral("scope"), QStringLiteral("demo-account:demo-v2"));
        QCOMPARE(resumePosition(rig.h.dir.path(), elsewhere), 0);
    }

    void anEpisodePlayedToItsEndIsMarkedAndTheNextOneFollows()
    {
        Rig &rig = *m_rig;
        const QVariantMap series = rig.h.d().catalogItemById(QStringLiteral("series"), kSeriesId);
        QVERIFY(!series.isEmpty());
        // The viewer stopped the first episode six seconds before its end.
        const QVariantMap first{{QStringLiteral("kind"), QStringLiteral("episode")},
                                {QStringLiteral("id"), QStringLiteral("70001")},
                                {QStringLiteral("seriesID"), kSeriesId},
                                {QStringLiteral("scope"), rig.h.repository->scope()}};
        const qint64 duration = kEpisodeSeconds * 1000;
        // Stored at 34000 of 40000 ms and before playItem, so playback starts close to the end and
        // the test need not sit through the whole clip.
        QVERIFY(saveProgressEntry(rig.h.dir.path(), first, duration - 6000, duration, rig.h.wall.now()));

        QSignalSpy ready(rig.h.repository.get(), &DesktopRepository::playbackReady);
        QSignalSpy progress(&rig.player, &DesktopPlayer::progress);
        // The series is played, not an episode: the repository has to pick 70001 and its resume
        // position from the stored entry.
        rig.h.repository->playItem(series);
        QVERIFY(ready.wait(kPlayTimeoutMs));
        const QVariantMap media = ready.first().first().toMap();
        QCOMPARE(media.value(QStringLiteral("item")).toMap().value(QStringLiteral("id")).toString(), QStringLiteral("70001"));
        QCOMPARE(media.value(QStringLiteral("resumeMs")).toLongLong(), duration - 6000);
        QCOMPARE(media.value(QStringLiteral("next")).toMap().value(QStringLiteral("id")).toString(), QStringLiteral("70002"));
        // The fully encoded path is compared because the default form would decode the space and
        // the ö and hide how they were sent.
        QVERIFY(QUrl(media.value(QStringLiteral("url")).toString()).path(QUrl::FullyEncoded)
                    .startsWith(QStringLiteral("/series/demo-viewer/pa%2Fss%20w%C3%B6rd/70001.mp4")));

        // The fourth argument of the signal turns true when the episode counts as watched.
        QVERIFY(waitFor([&] { return !progress.isEmpty() && progress.last().at(3).toBool(); }, kPlayTimeoutMs));
        QCOMPARE(rig.player.nextItem().value(QStringLiteral("id")).toString(), QStringLiteral("70002"));
        QVERIFY(rig.player.nextCountdown() > 0);
        // Waits for the pending list to empty as well, so that the service's answer has been
        // handled and not just the request sent.
        QVERIFY(waitFor([&] { return rig.h.count("PUT", QStringLiteral("/me/personal-library/watched")) == 1
                                  && rig.h.d().watchedPending.isEmpty(); }));
        const QJsonObject mark = QJsonDocument::fromJson(
                                     rig.h.server().requests("PUT", QStringLiteral("/me/personal-library/watched")).first().body)
                                     .object()
                                     .value(QStringLiteral("ref"))
                                     .toObject();
        QCOMPARE(mark.value(QStringLiteral("id")).toString(), QStringLiteral("70001"));
        QCOMPARE(mark.value(QStringLiteral("seriesId")).toString(), kSeriesId);
        QVERIFY(rig.h.repository->isWatched(rig.player.item()));
        // Watched through: no resume entry is left for it.
        QCOMPARE(resumePosition(rig.h.dir.path(), first), 0);

        // The countdown runs out and the next episode plays from its start.
        QVERIFY(waitFor([&] { return ready.count() == 2; }, kPlayTimeoutMs));
        const QVariantMap next = ready.last().first().toMap();
        QCOMPARE(next.value(QStringLiteral("item")).toMap().value(QStringLiteral("id")).toString(), QStringLiteral("70002"));
        QCOMPARE(next.value(QStringLiteral("resumeMs")).toLongLong(), 0);
        // The item is checked together with the frame, so that a picture counts only once the
        // player has moved on to the second episode.
        QVERIFY(waitFor([&] { return rig.player.hasVideoFrame() && rig.player.item().value(QStringLiteral("id"))
                                  == QStringLiteral("70002"); }, kPlayTimeoutMs));
    }

    void aLiveChannelPlaysOnPastItsClip()
    {
        Rig &rig = *m_rig;
        const QVariantMap channel = rig.h.d().catalogRows.value(QStringLiteral("live")).first().toMap();
        QSignalSpy refresh(&rig.player, &DesktopPlayer::refreshRequested);
        rig.h.repository->playItem(channel);
        QVERIFY(waitFor([&] { return rig.player.hasVideoFrame() && rig.player.playing(); }, kPlayTimeoutMs));
        QVERIFY(rig.player.live());
        // Three times the three-second clip, on one connection, without a reconnect.
        QElapsedTimer watched;
        watched.start();
        // Also ends on a refresh request or a stop, so a failure shows at once; the checks below
        // tell which of them it was.
        QVERIFY(waitFor([&] { return watched.elapsed() >= 9000 || !refresh.isEmpty() || !rig.player.playing(); },
                        kPlayTimeoutMs));
        QCOMPARE(refresh.count(), 0);
        QVERIFY(rig.player.playing());
        QCOMPARE(rig.player.error(), QString());
        QCOMPARE(rig.streamRequests(QStringLiteral("/live/")), 1);
    }

private:
    // Members are destroyed in reverse order: the context, then the player, then the harness with
    // the repository that the wiring refers to.
    struct Rig
    {
        RepositoryHarness h;
        DesktopPlayer player;
        QObject context;

        // Called once per rig, before sign-in. The callback and the wiring share the tracked
        // attempt, and the epoch is read anew for each event, so a change made by the wiring is
        // used for the events after it.
        void wire(VideoTestWindow &view)
        {
            auto tracked = std::make_shared<TrackedAttempt>();
            tracked->epoch = h.repository->analyticsEpoch();
            DesktopRepository *repository = h.repository.get();
            auto tracker = std::make_shared<PlaybackAnalytics>(
                [repository, tracked](const QString &name, const QVariantMap &properties) {
                    repository->forwardAnalyticsEvent(name, properties, tracked->epoch);
                },
                [repository] { return repository->monotonicClockMs(); });
            wirePlayback(*h.repository, player, &context, tracker, tracked);
            player.setSurface(view.surface->surfaceHandle());
        }

        // Counts every recorded request whose target starts with the prefix, so a further range
        // request for the same clip counts too.
        int streamRequests(const QString &prefix)
        {
            int n = 0;
            for (const RecordedRequest &request : h.server().requests()) {
                if (request.target.startsWith(prefix.toUtf8()))
                    ++n;
            }
            return n;
        }
    };

    QTemporaryDir m_clips;
    ServiceClips m_serviceClips;
    VideoTestWindow m_view;
    // Declared last and so destroyed first, while the window it draws into and the clip files
    // still exist.
    std::unique_ptr<Rig> m_rig;
};

QTEST_MAIN(TestPlaybackEndToEnd)
#include "tst_playbackendtoend.moc"
