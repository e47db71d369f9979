/*
 * Runs playback requests of the repository against a fake service and checks what comes back. Each
 * test builds its own PlaybackRig, which signs in and waits for analytics, and then asks for an
 * item through playItem, refreshPlayback or playAdjacentLive. The request itself is announced
 * during the call, while the media map or the failure arrives by signal once the event loop has
 * run, so tests read the first at once and wait for the second. Where a test expects silence, it
 * first lets the account refresh and the workers finish. Some tests reach into the repository's
 * private data to set up or read states that its public methods do not show.
 */
#include "repository/desktoprepository.h"

#include "analytics/analyticsschema.h"
#include "libraryfixtures.h"
#include "store/progress.h"
#include "support/analyticsprobe.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// The account request. Tests count it to see whether an attempt asked the service, and queue
// replies on it to make the next refresh fail or hang.
const QString mePath = QStringLiteral("/me");

// Gives UTC text with the milliseconds kept: 1000 becomes 1970-01-01T00:00:01.000Z. Plain ISODate
// would drop the fraction.
QString isoTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// A repository on the account page with every catalogue, series 5001's
// episodes on offer, and analytics on.
struct PlaybackRig
{
    // Must stay the first member: the spies below take the repository from it when they are built,
    // and they are destroyed before it.
    RepositoryHarness h;
    // The spies listen from construction on, so a playback signal during the sign-in would also be
    // counted and upset the exact counts in the tests.
    QSignalSpy ready{h.repository.get(), &DesktopRepository::playbackReady};
    // Arguments the tests read: 0 is the item, 1 the attempt number, 3 the start time.
    QSignalSpy requested{h.repository.get(), &DesktopRepository::analyticsPlaybackRequested};
    // Arguments the tests read: 0 is the attempt number, 1 the analytics epoch, 2 the reason.
    QSignalSpy failed{h.repository.get(), &DesktopRepository::analyticsPlaybackFailed};

    // To be called before any item is looked up. Service data changed before it is seen by the
    // sign-in; data changed after it is first met by the account refresh that playback starts.
    // Analytics is waited for only if the sign-in succeeded.
    bool start()
    {
        // Events stay in the queue, where the test reads them: no upload is answered.
        h.service.data().analyticsEventsToHold = 1000;
        serveCatalogue(h.service);
        serveSeriesInfo(h.service, 2);
        return signInWithCatalogue(h) && waitFor([this] { return h.repository->analyticsAvailable(); });
    }

    // The default id is the one that the expected addresses ending in 1002.mp4 count on.
    QVariantMap movie(const QString &id = QStringLiteral("1002")) { return row(h, QStringLiteral("movie"), id); }
    QVariantMap series(const QString &id = QStringLiteral("5001")) { return row(h, QStringLiteral("series"), id); }
    QVariantMap live(const QString &id) { return row(h, QStringLiteral("live"), id); }

    // Waits for the attempt's outcome: a media map or a failure reason.
    bool outcome() { return waitFor([this] { return !ready.isEmpty() || !failed.isEmpty(); }); }
    // The latest media map, or an empty one while nothing is ready; reading the last entry of an
    // empty spy would not be valid.
    QVariantMap media() const { return ready.isEmpty() ? QVariantMap() : ready.last().first().toMap(); }
    // Stays empty as long as no attempt has failed, which lets data rows use an empty reason to
    // mean success.
    QString reason() const { return failed.isEmpty() ? QString() : failed.last().at(2).toString(); }
    QString playedId() const
    {
        // A key missing at either level ends in an empty string, so a comparison with a real id
        // fails instead of crashing.
        return media().value(QStringLiteral("item")).toMap().value(QStringLiteral("id")).toString();
    }
    // The account refreshes that playback asked for have all ended.
    bool refreshesEnded(int before)
    {
        // Take the count for 'before' ahead of the playback call. The flag alone would not do, as
        // it is also false before a refresh has begun; the higher count proves that one was asked
        // for, the flag that it ended.
        return waitFor([&] { return h.count("GET", mePath) > before && !h.d().accountRefreshRunning; }) && h.settle();
    }
};

QStringList analyticsNames(RepositoryHarness &h)
{
    // Sees an event only while it is still queued, which is why start() raises the number of
    // events to hold.
    return AnalyticsTestProbe(*h.d().analytics).queuedNames();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot named like a test with
// _data added supplies its rows, and the test then runs once for each row, with a new rig each
// time.
class TestPlayback : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test and turns QStandardPaths to its test locations, so that the
    // user's own settings and data are not touched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void aMovieBecomesItsMediaMap()
    {
        PlaybackRig rig;
        QVERIFY(rig.start());
        const QVariantMap movie = rig.movie();
        // Written straight to the data directory before the request, so the 42'000 must come back
        // as resumeMs from the store.
        saveProgressEntry(rig.h.dir.path(), movie, 42'000, 5'400'000, rig.h.wall.now());
        rig.h.repository->playItem(movie);
        // No wait here: the request is announced inside playItem, before any reply can have
        // arrived.
        QCOMPARE(rig.requested.count(), 1);
        QVERIFY(rig.outcome());
        QCOMPARE(rig.failed.count(), 0);

        const QVariantMap media = rig.media();
        QStringList keys = media.keys();
        // QVariantMap returns its keys sorted, so this list is alphabetical. It is compared whole:
        // a key added to the map must be added here too, in its sorted place.
        QCOMPARE(keys, (QStringList{QStringLiteral("analyticsAttempt"), QStringLiteral("analyticsContinuation"),
                                    QStringLiteral("analyticsEpoch"), QStringLiteral("analyticsStartedAt"),
                                    QStringLiteral("expiresAt"), QStringLiteral("item"), QStringLiteral("next"),
                                    QStringLiteral("resumeMs"), QStringLiteral("scope"), QStringLiteral("url")}));
        QCOMPARE(media.value(QStringLiteral("item")).toMap(), movie);
        QCOMPARE(media.value(QStringLiteral("url")).toString(),
                 rig.h.service.baseUrl().toString() + QStringLiteral("/movie/demo-viewer/demo-secret/1002.mp4"));
        QCOMPARE(media.value(QStringLiteral("expiresAt")).toLongLong(), rig.h.repository->expiresAt());
        QCOMPARE(media.value(QStringLiteral("scope")).toString(), rig.h.repository->scope());
        QCOMPARE(media.value(QStringLiteral("resumeMs")).toLongLong(), 42'000);
        // A movie has no successor, yet the key is present and holds an empty map.
        QCOMPARE(media.value(QStringLiteral("next")).toMap(), QVariantMap());
        QCOMPARE(media.value(QStringLiteral("analyticsContinuation")).toBool(), false);
        const QVariantList request = rig.requested.first();
        // The map must carry the number announced with the request, since that is what ties the
        // two signals together. Zero is not a valid number for a tracked attempt.
        QCOMPARE(media.value(QStringLiteral("analyticsAttempt")).toULongLong(), request.at(1).toULongLong());
        QVERIFY(request.at(1).toULongLong() != 0);
        QCOMPARE(media.value(QStringLiteral("analyticsEpoch")).toULongLong(), rig.h.repository->analyticsEpoch());
        QCOMPARE(media.value(QStringLiteral("analyticsStartedAt")).toLongLong(), request.at(3).toLongLong());
        // The pending attempt is cleared once its media is delivered; the number lives on in the
        // map alone.
        QCOMPARE(rig.h.d().playbackAttempt, quint64(0)); // the tracker hears of it through playbackReady
        QVERIFY(analyticsNames(rig.h).contains(QStringLiteral("select_content")));
        // The address is in the map only.
        QVERIFY(!rig.h.repository->error().contains(QStringLiteral("demo-secret")));
    }

    void everyAttemptConfirmsTheAccessFirst()
    {
        PlaybackRig rig;
        QVERIFY(rig.start());
        // The sign-in has already made these requests, so the test compares the growth and not the
        // totals.
        const int accounts = rig.h.count("GET", mePath);
        const int sessions = rig.h.count("GET", QStringLiteral("/me/provider-session"));
        rig.h.repository->playItem(rig.movie());
        QVERIFY(rig.outcome());
        QCOMPARE(rig.h.count("GET", mePath), accounts + 1);
        QCOMPARE(rig.h.count("GET", QStringLiteral("/me/provider-session")), sessions + 1);
        // A total this time: the refresh made for playback asks for the account and the provider
        // session again, but not for the offer.
        QCOMPARE(rig.h.count("GET", QStringLiteral("/me/welcome-offer")), 1); // only the sign-in's
    }

    void theAddressNamesTheKindsSegment_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::newRow("movie") << "movie" << "1003" << "/movie/demo-viewer/demo-secret/1003.mp4";
        QTest::newRow("episode") << "episode" << "500122" << "/series/demo-viewer/demo-secret/500122.mp4";
        QTest::newRow("live") << "live" << "9005" << "/live/demo-viewer/demo-secret/9005.ts";
    }

    void theAddressNamesTheKindsSegment()
    {
        QFETCH(QString, kind);
        QFETCH(QString, id);
        QFETCH(QString, path);
        PlaybackRig rig;
        QVERIFY(rig.start());
        QVariantMap item;
        if (kind == QLatin1String("episode")) {
            // Episodes are not part of the catalogues loaded at sign-in. The series detail has to
            // be fetched before episodeOf can find one, while movies and channels are there as
            // rows already.
            askDetail(rig.h, rig.series());
            item = episodeOf(rig.h, QStringLiteral("5001"), id);
        } else {
            item = row(rig.h, kind, id);
        }
        rig.h.repository->playItem(item);
        QVERIFY(rig.outcome());
        // The fully encoded form keeps percent escapes as they are, so the comparison is with the
        // path as it would be sent.
        QCOMPARE(QUrl(rig.media().value(QStringLiteral("url")).toString()).path(QUrl::FullyEncoded), path);
        // Only an episode has a following one to offer; after 500122 it is the third of the second
        // season.
        if (kind == QLatin1String("episode"))
            QCOMPARE(rig.media().value(QStringLiteral("next")).toMap().value(QStringLiteral("id")).toString(),
                     episodeId(5001, 2, 3));
    }

    // "select_content" names the item played by its kind, pseudonym and title.
    void selectContentDescribesTheItemPlayed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        QTest::newRow("movie") << "movie" << "1003";
        QTest::newRow("episode") << "episode" << "500122";
        QTest::newRow("live") << "live" << "9005";
    }

    void selectContentDescribesTheItemPlayed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, id);
        PlaybackRig rig;
        QVERIFY(rig.start());
        QVariantMap item;
        if (kind == QLatin1String("episode")) {
            // The title checked below comes from the episode itself, so the series detail must be
            // there first.
            askDetail(rig.h, rig.series());
            item = episodeOf(rig.h, QStringLiteral("5001"), id);
        } else {
            item = row(rig.h, kind, id);
        }
        const QString title = item.value(QStringLiteral("title")).toString();
        // With an empty title the comparison of content_name would prove nothing.
        QVERIFY(!title.isEmpty());
        rig.h.repository->playItem(item);
        QVERIFY(rig.outcome());
        QCOMPARE(rig.playedId(), id);
        // The whole list is compared, so exactly one event with exactly these three parameters may
        // exist. The id goes in only as a hash of kind and id together, for the first row that of
        // "movie:1003".
        QCOMPARE(AnalyticsTestProbe(*rig.h.d().analytics).paramsOf(QStringLiteral("select_content")),
                 (QList<QVariantMap>{{{QStringLiteral("content_type"), kind},
                                      {QStringLiteral("content_id"), analyticsHash(kind + QLatin1Char(':') + id)},
                                      {QStringLiteral("content_name"), title}}}));
    }

    // The event belongs to the analytics epoch of the attempt's start: after
    // a consent change meanwhile the media still comes, the event does not.
    void selectContentOfAnAttemptBegunBeforeAConsentChangeIsDropped()
    {
        PlaybackRig rig;
        QVERIFY(rig.start());
        rig.h.repository->playItem(rig.movie());
        // Both calls run before the event loop does, so the attempt is still pending. Consent ends
        // up granted again, which means that only the changed epoch can be the reason for the
        // missing event.
        rig.h.repository->setAnalyticsConsent(false);
        rig.h.repository->setAnalyticsConsent(true);
        // Waits for the media itself; outcome() would also be content with a failure.
        QVERIFY(waitFor([&] { return !rig.ready.isEmpty(); }));
        QCOMPARE(rig.playedId(), QStringLiteral("1002"));
        QVERIFY(!analyticsNames(rig.h).contains(QStringLiteral("select_content")));

        // The next attempt records it again.
        rig.h.repository->playItem(rig.movie(QStringLiteral("1003")));
        QVERIFY(waitFor([&] { return rig.ready.count() == 2; }));
        // Two attempts were delivered, but only the second began in the current epoch.
        QCOMPARE(AnalyticsTestProbe(*rig.h.d().analytics).paramsOf(QStringLiteral("select_content")).size(), 1);
    }

    void credentialsAreEscapedInTheAddress_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("path");
        // Each credential has to stay one path segment. The space becomes %20 and the at sign %40.
        QTest::newRow("a space and an at sign") << "ali veli@ev" << "p" << "/movie/ali%20veli%40ev/p/1002.mp4";
        // Letters outside ASCII are escaped byte by byte from their UTF-8 form: ş is the two bytes
        // C5 9F and gives %C5%9F.
        QTest::newRow("Turkish letters") << "şükrü" << "ığ" << "/movie/%C5%9F%C3%BCkr%C3%BC/%C4%B1%C4%9F/1002.mp4";
        // An unescaped slash would add a segment, and a question mark or hash would end the path.
        // The percent sign becomes %25, so it cannot be taken for an escape. The marks - . _ ~ are
        // unreserved and stay as they are.
        QTest::newRow("a slash and reserved marks") << "u-._~" << "a/b?c#d%e+f" << "/movie/u-._~/a%2Fb%3Fc%23d%25e%2Bf/1002.mp4";
    }

    void credentialsAreEscapedInTheAddress()
    {
        QFETCH(QString, userName);
        QFETCH(QString, password);
        QFETCH(QString, path);
        PlaybackRig rig;
        // Set before start(), so that the sign-in and the attempt work with the same credentials.
        rig.h.service.data().providerUserName = userName;
        rig.h.service.data().providerPassword = password;
        TempDataDir clips;
        QFile clip(clips.path() + QStringLiteral("/movie.mp4"));
        QVERIFY(clip.open(QIODevice::WriteOnly));
        clip.write(QByteArray(1000, 'm'));
        // Closing flushes the bytes to disk; before that the service could find the file short or
        // empty.
        clip.close();
        rig.h.service.data().movieClip = clip.fileName();
        QVERIFY(rig.start());
        rig.h.repository->playItem(rig.movie());
        QVERIFY(rig.outcome());
        const QString address = rig.media().value(QStringLiteral("url")).toString();
        QCOMPARE(QUrl(address).path(QUrl::FullyEncoded), path);

        // The service finds the credentials again, segment by segment.
        QNetworkAccessManager network;
        // The braces matter: with parentheses the line would declare a function that takes a QUrl.
        QNetworkRequest request{QUrl(address)};
        // Both ends of a range are included, so this asks for ten bytes, and a service that
        // honours it answers 206 instead of 200.
        request.setRawHeader("Range", "bytes=10-19");
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        // Created before the event loop runs again, so the signal cannot be missed.
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
        QCOMPARE(reply->readAll(), QByteArray(10, 'm'));
        // Looks at the target as it came over the wire, still escaped. A successful reply alone
        // would not show in which form the credentials were sent.
        const QList<RecordedRequest> requests = rig.h.server().requests();
        QVERIFY(std::any_of(requests.cbegin(), requests.cend(),
                            [&](const RecordedRequest &sent) { return sent.target == path.toUtf8(); }));
    }

    void twoQuickRequestsCancelTheFirst()
    {
        PlaybackRig rig;
        QVERIFY(rig.start());
        rig.h.repository->playItem(rig.movie(QStringLiteral("1002")));
        rig.h.repository->playItem(rig.movie(QStringLiteral("1003")));
        QCOMPARE(rig.requested.count(), 2);
        // The second call ends the first attempt on the spot: the failure is there before any
        // reply, with the first attempt's number.
        QCOMPARE(rig.failed.count(), 1);
        QCOMPARE(rig.failed.first().at(0).toULongLong(), rig.requested.first().at(1).toULongLong());
        QCOMPARE(rig.reason(), QStringLiteral("canceled"));
        QVERIFY(waitFor([&] { return !rig.ready.isEmpty(); }));
        // One media map has arrived, but the dropped attempt might still be on its way. Only after
        // everything has come to rest does a count of one mean that it was really discarded.
        QVERIFY(rig.h.settle());
        drainWorkers();
        QCOMPARE(rig.ready.count(), 1);
        QCOMPARE(rig.playedId(), QStringLiteral("1003"));
        QCOMPARE(rig.failed.count(), 1);
    }

    void aRefreshContinuesWithoutAnalytics()
    {
        PlaybackRig rig;
        QVERIFY(rig.start());
        rig.h.repository->playItem(rig.movie(QStringLiteral("1002")));
        rig.h.repository->refreshPlayback(rig.movie(QStringLiteral("1002")));
        // The refresh is not announced, so the count stays at the one from playItem.
        QCOMPARE(rig.requested.count(), 1);
        QCOMPARE(rig.reason(), QStringLiteral("canceled")); // the pending attempt ends
        QVERIFY(waitFor([&] { return !rig.ready.isEmpty(); }));
        const QVariantMap media = rig.media();
        // A continuation belongs to no tracked attempt: its number is 0, and no event is recorded
        // for it.
        QCOMPARE(media.value(QStringLiteral("analyticsContinuation")).toBool(), true);
        QCOMPARE(media.value(QStringLiteral("analyticsAttempt")).toULongLong(), qulonglong(0));
        QVERIFY(!analyticsNames(rig.h).contains(QStringLiteral("select_content")));
    }

    void aSeriesPlaysTheEpisodeToContinue_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("played");
        // Where viewing progress exists, the newest entry decides; otherwise the first unwatched
        // episode is played, and with all six watched the series starts over.
        QTest::newRow("progress on the third episode") << "progress" << episodeId(5001, 1, 3);
        QTest::newRow("the first two watched") << "watched" << episodeId(5001, 1, 3);
        QTest::newRow("all watched") << "all watched" << episodeId(5001, 1, 1);
        QTest::newRow("nothing yet") << "" << episodeId(5001, 1, 1);
    }

    void aSeriesPlaysTheEpisodeToContinue()
    {
        QFETCH(QString, state);
        QFETCH(QString, played);
        PlaybackRig rig;
        QVERIFY(rig.start());
        askDetail(rig.h, rig.series());
        // The playing order across both seasons; the watched marks below are set from its front.
        const QStringList order{episodeId(5001, 1, 1), episodeId(5001, 1, 2), episodeId(5001, 1, 3),
                                episodeId(5001, 2, 1), episodeId(5001, 2, 2), episodeId(5001, 2, 3)};
        if (state == QLatin1String("progress")) {
            // Two entries on purpose: the first episode's is 10 ms older than the third's, so the
            // third must win. Choosing the earlier episode instead of the later viewing would fail
            // this row.
            saveProgressEntry(rig.h.dir.path(), episodeOf(rig.h, QStringLiteral("5001"), order.at(0)), 5000, 1'200'000,
                              rig.h.wall.now() - 10);
            saveProgressEntry(rig.h.dir.path(), episodeOf(rig.h, QStringLiteral("5001"), order.at(2)), 5000, 1'200'000,
                              rig.h.wall.now());
        }
        // Two marks leave the third episode as the next one, and six leave none unwatched.
        const int watched = state == QLatin1String("watched") ? 2 : state == QLatin1String("all watched") ? 6 : 0;
        for (int i = 0; i < watched; ++i)
            rig.h.d().watchedKeys.insert(QStringLiteral("episode:5001:") + order.at(i));

        rig.h.repository->playItem(rig.series());
        QVERIFY(rig.outcome());
        QCOMPARE(rig.playedId(), played);
        QCOMPARE(rig.media().value(QStringLiteral("item")).toMap().value(QStringLiteral("kind")).toString(),
                 QStringLiteral("episode"));
        // The position comes from the saved entry. An episode chosen by its watched marks begins
        // at 0.
        QCOMPARE(rig.media().value(QStringLiteral("resumeMs")).toLongLong(), state == QLatin1String("progress") ? 5000 : 0);
    }

    void aSeriesGoesOnAfterTheLastViewing_data()
    {
        QTest::addColumn<QList<qint64>>("reports");
        QTest::addColumn<QString>("played");
        QTest::addColumn<qint64>("resume");
        // An hour-long first episode: watched from two minutes before its end.
        QTest::newRow("closed in its credits") << QList<qint64>{3'500'000} << episodeId(5001, 1, 2) << 0LL;
        // The episode lasts 3'600'000 ms, so it counts as watched from 3'480'000. The report at
        // 1'000'000 is short of that, the one at 3'584'000 is past it, and the series moves on to
        // the second episode.
        QTest::newRow("closed at its last report before the end")
            << QList<qint64>{1'000'000, 3'584'000} << episodeId(5001, 1, 2) << 0LL;
        QTest::newRow("closed mid-way") << QList<qint64>{1'000'000} << episodeId(5001, 1, 1) << 1'000'000LL;
        // The first report marks the episode watched, the second is a newer viewing that stopped
        // early. The newer one wins: the same episode resumes at 600'000 despite its mark.
        QTest::newRow("watched, then played again and stopped mid-way")
            << QList<qint64>{3'600'000, 600'000} << episodeId(5001, 1, 1) << 600'000LL;
    }

    void aSeriesGoesOnAfterTheLastViewing()
    {
        QFETCH(QList<qint64>, reports);
        QFETCH(QString, played);
        QFETCH(qint64, resume);
        PlaybackRig rig;
        QVERIFY(rig.start());
        askDetail(rig.h, rig.series());
        const QVariantMap first = episodeOf(rig.h, QStringLiteral("5001"), episodeId(5001, 1, 1));
        for (const qint64 position : reports) {
            // Moves the clock on before each report, so that a later report also has a later time.
            rig.h.wall.advance(5000);
            rig.h.repository->saveProgress(first, position, 3'600'000, false);
        }
        // The marks are still being worked on after saveProgress returns. Asking for the series
        // earlier could choose the episode before its mark has settled.
        QVERIFY(waitFor([&] { return rig.h.d().watchedPending.isEmpty(); }));

        rig.h.repository->playItem(rig.series());
        QVERIFY(rig.outcome());
        QCOMPARE(rig.playedId(), played);
        QCOMPARE(rig.media().value(QStringLiteral("resumeMs")).toLongLong(), resume);
    }

    void failureReasons_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the provider session had ended") << "expired" << "access_denied";
        QTest::newRow("the account cannot be read") << "account 500" << "network";
        QTest::newRow("the service cannot be reached") << "account cut off" << "network";
        QTest::newRow("no active subscription") << "no subscription" << "source_unavailable";
        QTest::newRow("a blocked user") << "blocked" << "source_unavailable";
        QTest::newRow("an ended package") << "package ended" << "source_unavailable";
        QTest::newRow("a refused provider session") << "session refused" << "source_unavailable";
        QTest::newRow("another provider source") << "new source" << "source_unavailable";
        QTest::newRow("an item the catalogue lacks") << "missing" << "source_unavailable";
        QTest::newRow("a series without episodes") << "no episodes" << "source_unavailable";
        QTest::newRow("a series whose detail fails") << "detail fails" << "source_unavailable";
    }

    void failureReasons()
    {
        QFETCH(QString, situation);
        QFETCH(QString, reason);
        PlaybackRig rig;
        QVERIFY(rig.start());
        // Created after the sign-in, so it counts only what the attempt itself causes.
        QSignalSpy revoked(rig.h.repository.get(), &DesktopRepository::accessRevoked);
        QVariantMap item = rig.movie();
        auto &data = rig.h.service.data();
        if (situation == QLatin1String("expired")) {
            // Sets the clock to the very moment of expiry, which already counts as ended.
            rig.h.wall.set(rig.h.repository->expiresAt());
        } else if (situation == QLatin1String("account 500")) {
            // Queued after the sign-in, so the reply goes to the refresh that the attempt starts.
            rig.h.server().enqueue("GET", mePath, FakeReply::json(500, QJsonObject()));
        } else if (situation == QLatin1String("account cut off")) {
            rig.h.server().enqueue("GET", mePath, FakeReply::json(QJsonObject()).closingAfter(0));
        } else if (situation == QLatin1String("no subscription")) {
            // The repository still holds the account from its sign-in; only the refresh before
            // playback can discover this change.
            data.user.insert(QStringLiteral("hasActiveSubscription"), false);
        } else if (situation == QLatin1String("blocked")) {
            data.user.insert(QStringLiteral("status"), QStringLiteral("blocked"));
        } else if (situation == QLatin1String("package ended")) {
            // An end one second before the present time, so the package has just run out.
            data.user.insert(QStringLiteral("activePackage"),
                             QJsonObject{{QStringLiteral("title"), QStringLiteral("Zenvaro Aylık")},
                                         {QStringLiteral("endsAt"), isoTime(rig.h.wall.now() - 1000)}});
        } else if (situation == QLatin1String("session refused")) {
            data.providerSessionStatus = 403;
        } else if (situation == QLatin1String("new source")) {
            data.sourceVersion = QStringLiteral("demo-v2");
        } else if (situation == QLatin1String("missing")) {
            // Only the id is changed and the reference stays well formed, so the attempt begins
            // and then fails at the lookup. A malformed id would be ignored without a failure of
            // its own.
            item.insert(QStringLiteral("id"), QStringLiteral("1999"));
        } else if (situation == QLatin1String("no episodes")) {
            item = rig.series(QStringLiteral("5003"));
        } else if (situation == QLatin1String("detail fails")) {
            item = rig.series(QStringLiteral("5004"));
            // Breaks just the series detail; the account and the session still answer as usual.
            data.providerReplies.insert(QStringLiteral("get_series_info"), FakeReply::json(500, QJsonObject()));
        }
        rig.h.repository->playItem(item);
        // Even an attempt bound to fail is announced first, so each failure has a request to be
        // matched with.
        QCOMPARE(rig.requested.count(), 1);
        QVERIFY(rig.outcome());
        QCOMPARE(rig.ready.count(), 0);
        QCOMPARE(rig.failed.count(), 1);
        QCOMPARE(rig.reason(), reason);
        QCOMPARE(rig.failed.first().at(0).toULongLong(), rig.requested.first().at(1).toULongLong());
        QCOMPARE(rig.failed.first().at(1).toULongLong(), rig.h.repository->analyticsEpoch());
        if (situation == QLatin1String("expired")) {
            // An expired session does more than fail the attempt: the access itself is withdrawn,
            // once.
            QCOMPARE(revoked.count(), 1);
            QCOMPARE(rig.h.count("GET", mePath), 1); // nothing asked of the service
        }
    }

    void unsupportedMedia_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("excluded");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a movie in flv") << "movie" << "flv" << false << "unsupported";
        QTest::newRow("a movie without an extension") << "movie" << "" << false << "unsupported";
        QTest::newRow("a series") << "series" << "" << false << "unsupported";
        // The extension is a playable one here, so the refusal can only come from the exclusion.
        QTest::newRow("an excluded channel") << "live" << "ts" << true << "unsupported";
        // The extensions allowed depend on the kind. An empty reason stands for success.
        QTest::newRow("a channel in m3u8") << "live" << "m3u8" << false << "";
        QTest::newRow("a movie in mkv") << "movie" << "mkv" << false << "";
    }

    void unsupportedMedia()
    {
        // The last check before the address is built, on the item as resolved.
        QFETCH(QString, kind);
        QFETCH(QString, extension);
        QFETCH(bool, excluded);
        QFETCH(QString, reason);
        PlaybackRig rig;
        QVERIFY(rig.start());
        QVariantMap item = kind == QLatin1String("live") ? rig.live(QStringLiteral("9005"))
                         : kind == QLatin1String("series") ? rig.series() : rig.movie();
        item.insert(QStringLiteral("extension"), extension);
        if (excluded)
            rig.h.d().excludedLiveIds.insert(QStringLiteral("9005"));
        // Calls the last step directly with a step made by hand, so that the altered extension
        // reaches it without a lookup in between.
        DesktopRepository::Private::PlaybackStep step;
        step.attempt = ++rig.h.d().playbackAttemptCounter;
        step.tracked = true;
        step.scope = rig.h.repository->scope();
        step.epoch = rig.h.repository->analyticsEpoch();
        // Puts the repository in the state of a running attempt: the pending number and epoch have
        // to agree with those in the step.
        rig.h.d().playbackAttempt = step.attempt;
        rig.h.d().playbackAttemptEpoch = step.epoch;
        rig.h.d().emitPlaybackReady(step, item);
        // Read without waiting, as the last step reports within the call.
        QCOMPARE(rig.reason(), reason);
        QCOMPARE(rig.ready.count(), reason.isEmpty() ? 1 : 0);
    }

    void aSeriesRefreshedIsUnsupportedAndSilent()
    {
        PlaybackRig rig;
        QVERIFY(rig.start());
        // Nothing will be signalled, so the account refresh is the only sign that the request was
        // handled. It has to be counted before the call.
        const int before = rig.h.count("GET", mePath);
        rig.h.repository->refreshPlayback(rig.series());
        QVERIFY(rig.refreshesEnded(before));
        drainWorkers();
        QCOMPARE(rig.ready.count(), 0);
        QCOMPARE(rig.failed.count(), 0);
        // The series is turned down without looking up its episodes.
        QCOMPARE(rig.h.service.providerCalls(QStringLiteral("get_series_info")), 0);
    }

    void invalidReferencesAreIgnored_data()
    {
        QTest::addColumn<QString>("flaw");
        // An item that carries an address or a password of its own is refused, whatever else it
        // holds.
        QTest::newRow("an address") << "url";
        QTest::newRow("a password") << "password";
        QTest::newRow("another scope") << "scope";
        // 01002 equals 1002 as a number but is not the same id, and it is refused.
        QTest::newRow("a leading zero") << "id";
    }

    void invalidReferencesAreIgnored()
    {
        QFETCH(QString, flaw);
        PlaybackRig rig;
        QVERIFY(rig.start());
        QVariantMap item = rig.movie();
        if (flaw == QLatin1String("scope"))
            item.insert(QStringLiteral("scope"), QStringLiteral("demo-account:demo-v0"));
        else if (flaw == QLatin1String("id"))
            item.insert(QStringLiteral("id"), QStringLiteral("01002"));
        else
            item.insert(flaw, QString());
        const int before = rig.h.count("GET", mePath);
        // Gives the bad reference a pending attempt to act on. It is not announced and never
        // plays, yet the request still cancels what was pending.
        rig.h.repository->playItem(rig.movie(QStringLiteral("1003")));
        rig.h.repository->playItem(item);
        QCOMPARE(rig.reason(), QStringLiteral("canceled"));
        QCOMPARE(rig.requested.count(), 1);
        QVERIFY(rig.refreshesEnded(before));
        drainWorkers();
        QCOMPARE(rig.ready.count(), 0); // the first was dropped, the second never began
        QCOMPARE(rig.failed.count(), 1);
    }

    void aSignOutCancelsThePendingAttempt()
    {
        PlaybackRig rig;
        QVERIFY(rig.start());
        // The account reply is held back, so the attempt is certain to be pending when the
        // sign-out comes.
        rig.h.server().enqueue("GET", mePath, FakeReply::hold());
        rig.h.repository->playItem(rig.movie());
        rig.h.repository->logout();
        QCOMPARE(rig.reason(), QStringLiteral("canceled"));
        QCOMPARE(rig.failed.count(), 1);
        QCOMPARE(rig.ready.count(), 0);
        QVERIFY(rig.h.repository->scope().isEmpty());
    }

    void aSourceResetReportsThePendingAttempt()
    {
        PlaybackRig rig;
        QVERIFY(rig.start());
        rig.h.server().enqueue("GET", mePath, FakeReply::hold());
        rig.h.repository->playItem(rig.movie());
        // Taken after playItem, so a difference below is due to the reset alone. With the counter
        // moved on, a late step with the old number no longer matches it.
        const quint32 counter = rig.h.d().playbackAttemptCounter;
        rig.h.d().revokeAccess();
        // The reason is not "canceled": here the source went away, and nobody chose to stop.
        QCOMPARE(rig.reason(), QStringLiteral("source_unavailable"));
        QVERIFY(rig.h.d().playbackAttemptCounter != counter);
    }

    void adjacentChannels()
    {
        PlaybackRig rig;
        QVERIFY(rig.start());
        // This list is the test's own copy and keeps the full line-up when the repository's rows
        // are cut down at the end.
        const QVariantList rows = rig.h.d().catalogRows.value(QStringLiteral("live"));
        // With only two channels, stepping back and stepping forward would reach the same one, and
        // the direction would go untested.
        QVERIFY(rows.size() >= 3);
        const auto idAt = [&](qsizetype i) { return rows.at(i).toMap().value(QStringLiteral("id")).toString(); };
        // Returns the id of the channel asked for, or an empty string if the step asked for none.
        // The spy is cleared first so that an earlier step's request is not read again.
        const auto step = [&](const QVariantMap &from, int direction) {
            rig.requested.clear();
            rig.h.repository->playAdjacentLive(from, direction);
            return rig.requested.isEmpty() ? QString()
                                           : rig.requested.first().first().toMap().value(QStringLiteral("id")).toString();
        };
        // Only the sign of the direction counts: -5 from index 1 goes to index 0, and 3 goes to
        // index 2.
        QCOMPARE(step(rig.live(idAt(1)), -5), idAt(0));
        QCOMPARE(step(rig.live(idAt(1)), 3), idAt(2));
        QCOMPARE(step(rig.live(idAt(0)), -1), idAt(rows.size() - 1)); // wraps at both ends
        QCOMPARE(step(rig.live(idAt(rows.size() - 1)), 1), idAt(0));
        QCOMPARE(step(rig.live(idAt(1)), 0), QString());
        QCOMPARE(step(rig.movie(), 1), QString());

        // A variant channel is found through the line-up's aliases.
        QString variant;
        for (auto it = rig.h.d().liveAliases.cbegin(); it != rig.h.d().liveAliases.cend(); ++it) {
            // A channel that is its own alias is in the line-up itself. One with another id as its
            // value is a variant, and any such entry will do.
            if (it.key() != it.value())
                variant = it.key();
        }
        QVERIFY(!variant.isEmpty());
        QVariantMap current = rig.live(rig.h.d().liveAliases.value(variant));
        // The index must be found before the id is replaced, since the changed map no longer
        // equals its row.
        const qsizetype kept = rows.indexOf(current);
        current.insert(QStringLiteral("id"), variant);
        // The variant steps from the place of the channel it stands for. The modulo covers the
        // case where that channel is the last.
        QCOMPARE(step(current, 1), idAt((kept + 1) % rows.size()));

        // Another scope or one channel alone: nothing.
        QVariantMap stale = rig.live(idAt(1));
        stale.insert(QStringLiteral("scope"), QStringLiteral("demo-account:demo-v0"));
        QCOMPARE(step(stale, 1), QString());
        // Comes last because it cuts the line-up down to one channel, which has no neighbour to
        // step to.
        rig.h.d().catalogRows.insert(QStringLiteral("live"), rows.mid(0, 1));
        QCOMPARE(step(rig.live(idAt(0)), 1), QString());
    }

    void onTheLivePageChannelsStepWithinItsCategory()
    {
        PlaybackRig rig;
        QVERIFY(rig.start());
        rig.h.repository->navigate(QStringLiteral("live"));
        QVERIFY(settlePage(rig.h));
        const QVariantList categories = rig.h.repository->categories();
        QVERIFY(categories.size() >= 2);
        const QString chosen = categories.at(1).toMap().value(QStringLiteral("id")).toString();
        rig.h.repository->setCategory(chosen);
        QVERIFY(settlePage(rig.h));
        const QVariantList shown = rig.h.repository->items();
        QVERIFY(shown.size() >= 2);
        // Makes sure the category is a real part of the line-up. If it held all channels, the wrap
        // below would look the same with or without it.
        QVERIFY(shown.size() < rig.h.d().catalogRows.value(QStringLiteral("live")).size());

        // From the last channel shown, one step forward must return to the first one shown, not go
        // on into another category.
        rig.h.repository->playAdjacentLive(shown.last().toMap(), 1);
        QCOMPARE(rig.requested.count(), 1);
        QCOMPARE(rig.requested.first().first().toMap().value(QStringLiteral("id")),
                 shown.first().toMap().value(QStringLiteral("id")));
    }

    void closingThePlayerRebuildsHomeOnceAfterProgress()
    {
        PlaybackRig rig;
        QVERIFY(rig.start());
        rig.h.repository->navigate(QStringLiteral("home"));
        QVERIFY(settlePage(rig.h));
        rig.h.repository->setPlayerActive(true);
        rig.h.repository->saveProgress(rig.movie(), 60'000, 5'400'000);
        // Read after the progress is saved, so that only work started by closing the player is
        // counted.
        const quint64 tasks = rig.h.d().pageTasksStarted;
        rig.h.repository->setPlayerActive(false);
        QCOMPARE(rig.h.d().pageTasksStarted, tasks + 1);
        QVERIFY(settlePage(rig.h));
        // The rebuilt page has to open with the shelf of things to continue, which the saved
        // progress has filled.
        QCOMPARE(rig.h.repository->shelves().first().toMap().value(QStringLiteral("title")).toString(),
                 QStringLiteral("İzlemeye devam et"));

        rig.h.repository->setPlayerActive(true);
        rig.h.repository->setPlayerActive(true); // unchanged: nothing
        rig.h.repository->setPlayerActive(false);
        // This time no progress was saved in between, so closing leaves the page as it is.
        QCOMPARE(rig.h.d().pageTasksStarted, tasks + 1);

        // Screen views follow the player: "player", then the route again.
        QStringList screens;
        const AnalyticsTestProbe probe(*rig.h.d().analytics);
        for (int i = 0; i < probe.queued(); ++i) {
            const QJsonObject event = probe.queuedEvent(i);
            if (event.value(QStringLiteral("name")).toString() == QLatin1String("app_screen_view"))
                screens.append(event.value(QStringLiteral("params")).toObject().value(QStringLiteral("screen_name")).toString());
        }
        // Earlier screens come from the sign-in and the navigation, so only the last four are
        // compared. Had the repeated setPlayerActive(true) been recorded, "player" would appear
        // twice in a row.
        QCOMPARE(screens.mid(screens.size() - 4),
                 (QStringList{QStringLiteral("player"), QStringLiteral("home"), QStringLiteral("player"),
                              QStringLiteral("home")}));
    }
};

// Supplies a main function with a QCoreApplication, which gives the event loop that signals and
// network need without a display. The moc file is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestPlayback)
#include "tst_playback.moc"
