#include "keptbyviewer.h"
#include "outputcapture.h"
#include "viewer.h"

#include "app/desktopshell.h"
#include "app/glprobe.h"
#include "store/progress.h"

#include "player/videofixture.h"
#include "support/secretscan.h"
#include "support/servicethread.h"
#include "support/testtls.h"
#include "tools/demo/democatalogue.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>

// One viewer's evening with the whole application: the real repository,
// player and QML interface against the fake service on a thread of its own,
// driven through the windows with mouse and key events. The test functions
// are the steps of one run and share it; faults of the service come and go
// on the way. Afterwards the application starts again on the same data, and
// at the end nothing secret may be found in any file the run wrote or in
// anything it printed.
namespace {

// One step of the walk on a loaded machine: the sign-in alone takes three
// pairing polls two seconds apart.
constexpr int kStepMs = 30000;
// Waiting for a picture or a player's watch (the stall watch alone takes 12 s).
constexpr int kPlayMs = 60000;
// Short episodes, so that one is watched to its end.
constexpr int kEpisodeSeconds = 6;

// The provider session of the play during which the access ends.
constexpr qint64 kShortAccessMs = 15000;

const QString kSearchedTitle = QStringLiteral("Işıltılı Kuşluk Vakti");
const QString kSearchedId = QStringLiteral("199001");

// A secret of this run: distinctive, and with characters that a URL, a query
// and a form each have to escape.
// A Mesa driver or its LLVM mapped into this process: what drawing through
// the display's OpenGL loads.
QString mappedGlDriver()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (line.contains("libLLVM") || line.contains("_dri.so"))
            return QString::fromLocal8Bit(line);
    }
    return {};
}

QString distinctive(const QString &stem)
{
    return stem + QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral("/ş &=+%");
}

} // namespace

class TestEvening : public QObject
{
    Q_OBJECT

public:
    TestEvening(const PrivateFolders &folders, OutputCapture &capture) : m_folders(folders), m_capture(capture) {}

private slots:
    void initTestCase()
    {
        QVERIFY(m_folders.isValid());
        QVERIFY(m_service.listening());
        QVERIFY(TestTls::trustCertificateAuthority());
        QVERIFY(m_clips.isValid());
        QString error;
        ServiceClips clips;
        QVERIFY2(makeServiceClips(m_clips.path(), kEpisodeSeconds, &clips, &error), qPrintable(error));

        DemoCatalogue catalogue = makeDemoCatalogue(DemoCatalogueSize::standard());
        catalogue.vodStreams.append(QJsonObject{
            {QStringLiteral("num"), catalogue.vodStreams.size() + 1},
            {QStringLiteral("name"), kSearchedTitle},
            {QStringLiteral("stream_type"), QStringLiteral("movie")},
            {QStringLiteral("stream_id"), kSearchedId.toInt()},
            {QStringLiteral("stream_icon"), FakeService::demoArtworkPlaceholder() + QStringLiteral("/posters/movie-1.jpg")},
            {QStringLiteral("rating"), QStringLiteral("8.1")},
            {QStringLiteral("added"), QStringLiteral("1800000000")},
            {QStringLiteral("category_id"), QStringLiteral("1")},
            {QStringLiteral("container_extension"), QStringLiteral("mp4")},
        });
        m_password = distinctive(QStringLiteral("Parola"));
        m_accessToken = distinctive(QStringLiteral("Erisim"));
        m_refreshToken = distinctive(QStringLiteral("Yenileme"));
        const QString artwork = m_service.artworkBaseUrl().toString();
        m_service.call([&](FakeService &service) {
            auto &data = service.data();
            for (const QString &action : demoCatalogueActions())
                data.providerLists.insert(action, demoProviderList(catalogue, action));
            data.artworkOrigin = artwork;
            data.generatedDetails = true;
            data.welcomeOffer = FakeService::eligibleWelcomeOffer();
            data.providerPassword = m_password;
            data.accessToken = m_accessToken;
            data.refreshToken = m_refreshToken;
            data.movieClip = clips.movie;
            data.episodeClip = clips.episode;
            data.liveClip = clips.live;
        });

        QVERIFY(startApplication());
    }

    // The QR code shows; the service approves after its pending polls.
    void signInByQrPairing()
    {
        QTRY_VERIFY_WITH_TIMEOUT(Viewer::shown(window(), QStringLiteral("pairingQrImage")), kStepMs);
        QQuickItem *code = Viewer::shown(window(), QStringLiteral("pairingCode"));
        QVERIFY(code);
        const QString userCode =
            m_service.call([](FakeService &service) { return service.data().pairings.value(0).userCode; });
        QCOMPARE(Viewer::text(code), userCode);
        QCOMPARE(Viewer::text(Viewer::shown(window(), QStringLiteral("accessHeading"))), QStringLiteral("Giriş yap"));
        // The new account is offered the welcome offer once it has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(Viewer::shown(window(), QStringLiteral("accessWelcome")), kStepMs);
        QVERIFY(m_service.call([](FakeService &service) { return service.data().pairings.value(0).acknowledged; }));
    }

    void chooseTheTrialOnTheWelcomeOffer()
    {
        QVERIFY(clickWhenReady(QStringLiteral("welcome-trial")));
        QTRY_VERIFY_WITH_TIMEOUT(Viewer::shown(window(), QStringLiteral("library")), kStepMs);
        QTRY_COMPARE(m_service.call([](FakeService &service) { return service.data().welcomeChoices; }),
                 QStringList{QStringLiteral("trial")});
        // The trial's countdown runs in the bar above the page.
        QTRY_VERIFY(!Viewer::text(Viewer::shown(window(), QStringLiteral("headerTrialCountdown"))).isEmpty());
        QQuickItem *account = Viewer::shown(window(), QStringLiteral("nav-account"));
        QVERIFY(account);
        QTRY_COMPARE(Viewer::text(Viewer::item(account, QStringLiteral("entrySubtitle"))), QStringLiteral("3 Saat Deneme"));
    }

    void browseHomeMoviesSeriesAndLive()
    {
        // Home: the featured items above shelves.
        QTRY_VERIFY_WITH_TIMEOUT(Viewer::shown(window(), QStringLiteral("catalogHero")), kStepMs);
        QTRY_VERIFY(!Viewer::shownWithPrefix(window(), QStringLiteral("shelf-inspect-")).isEmpty());
        QCOMPARE(Viewer::text(Viewer::shown(window(), QStringLiteral("routeHeading"))), QStringLiteral("Ana Sayfa"));

        const struct
        {
            const char *route;
            const char *heading;
            const char *kind;
        } routes[] = {{"movies", "Filmler", "movie"}, {"series", "Diziler", "series"}, {"live", "Canlı TV", "live"}};
        for (const auto &route : routes) {
            QVERIFY(clickWhenReady(QStringLiteral("nav-") + QLatin1String(route.route)));
            QTRY_COMPARE(Viewer::text(Viewer::shown(window(), QStringLiteral("routeHeading"))),
                         QString::fromUtf8(route.heading));
            QTRY_VERIFY_WITH_TIMEOUT(!cards(QLatin1String(route.kind)).isEmpty(), kStepMs);
            QVERIFY(!Viewer::text(Viewer::shown(window(), QStringLiteral("routeCount"))).isEmpty());
        }
    }

    void filterMoviesByCategory()
    {
        QVERIFY(clickWhenReady(QStringLiteral("nav-movies")));
        QTRY_VERIFY(!cards(QStringLiteral("movie")).isEmpty());
        const QString everything = Viewer::text(Viewer::shown(window(), QStringLiteral("routeCount")));
        QVERIFY(clickWhenReady(QStringLiteral("categoryAction")));
        // The first real category of the list; "categoryEntry-" is "Tümü".
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = firstShown(QStringLiteral("categoryEntry-"), {QStringLiteral("categoryEntry-")})));
        const QString category = entry->objectName().mid(QStringLiteral("categoryEntry-").size());
        const QString title = entry->property("modelData").toMap().value(QStringLiteral("title")).toString();
        QVERIFY(Viewer::click(entry));
        QTRY_COMPARE(Viewer::text(Viewer::shown(window(), QStringLiteral("categoryAction"))), title);
        QTRY_VERIFY(!cards(QStringLiteral("movie")).isEmpty());
        for (QQuickItem *card : cards(QStringLiteral("movie")))
            QCOMPARE(mediaOf(card).value(QStringLiteral("categoryID")).toString(), category);

        // Back to every movie.
        QVERIFY(clickWhenReady(QStringLiteral("categoryAction")));
        QVERIFY(clickWhenReady(QStringLiteral("categoryEntry-")));
        QTRY_COMPARE(Viewer::text(Viewer::shown(window(), QStringLiteral("categoryAction"))), QStringLiteral("Kategoriler"));
        QCOMPARE(Viewer::text(Viewer::shown(window(), QStringLiteral("routeCount"))), everything);
    }

    // The viewer reloads the movies and the provider's list fails once: the
    // page keeps its movies and offers to try again, which brings the list.
    void aProviderListFailsOnceAndTryingAgainBringsItBack()
    {
        QTRY_VERIFY(!cards(QStringLiteral("movie")).isEmpty());
        const int before = providerCalls(QStringLiteral("get_vod_streams"));
        m_service.call([](FakeService &service) { service.data().providerFailures.insert(QStringLiteral("get_vod_streams"), 1); });
        QVERIFY(clickWhenReady(QStringLiteral("refreshCatalog")));
        QTRY_VERIFY_WITH_TIMEOUT(Viewer::shown(window(), QStringLiteral("catalogError")), kStepMs);
        QVERIFY(textShown(QStringLiteral("İçerikler yüklenemedi. Yeniden dene.")));
        QVERIFY(!cards(QStringLiteral("movie")).isEmpty());
        QCOMPARE(providerCalls(QStringLiteral("get_vod_streams")), before + 1);

        QVERIFY(clickWhenReady(QStringLiteral("catalogRetry")));
        QTRY_COMPARE_WITH_TIMEOUT(providerCalls(QStringLiteral("get_vod_streams")), before + 2, kStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->repository.busy(), kStepMs);
        QVERIFY(!Viewer::shown(window(), QStringLiteral("catalogError")));
        QVERIFY(!cards(QStringLiteral("movie")).isEmpty());
    }

    // Typed with Turkish letters, dotless ı and all, the title is found.
    void quickSearchATurkishTitle()
    {
        QVERIFY(clickWhenReady(QStringLiteral("sidebarSearch")));
        QTRY_VERIFY(Viewer::shown(window(), QStringLiteral("quickSearchInput")));
        QTRY_VERIFY(Viewer::shown(window(), QStringLiteral("quickSearchInput"))->hasActiveFocus());
        Viewer::type(window(), QStringLiteral("ışıltılı kuş"));
        QQuickItem *results = Viewer::shown(window(), QStringLiteral("quickSearchResults"));
        QVERIFY(results);
        QTRY_COMPARE_WITH_TIMEOUT(results->property("count").toInt(), 1, kStepMs);
        QQuickItem *first = nullptr;
        QVERIFY(QMetaObject::invokeMethod(results, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0)));
        QVERIFY(first);
        QCOMPARE(first->property("title").toString(), kSearchedTitle);
        // Capitals find it too.
        QQuickItem *field = Viewer::shown(window(), QStringLiteral("quickSearchInput"));
        field->setProperty("text", QString());
        Viewer::type(window(), QStringLiteral("IŞILTILI"));
        QTRY_COMPARE(field->property("text").toString(), QStringLiteral("IŞILTILI"));
        QTRY_VERIFY(QMetaObject::invokeMethod(results, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0))
                    && first && first->property("title").toString() == kSearchedTitle);
        Viewer::press(window(), Qt::Key_Escape);
        QTRY_VERIFY(!Viewer::shown(window(), QStringLiteral("quickSearchInput")));
    }

    // A card's options open its detail, where the viewer marks it a favourite.
    void openADetailAndMarkAFavourite()
    {
        QVERIFY(clickWhenReady(QStringLiteral("nav-movies")));
        QTRY_VERIFY(!cards(QStringLiteral("movie")).isEmpty());
        QQuickItem *card = cards(QStringLiteral("movie")).first();
        const QVariantMap movie = mediaOf(card);
        QVERIFY(Viewer::click(card, Qt::RightButton));
        QVERIFY(clickWhenReady(QStringLiteral("catalogInspectAction")));
        QTRY_COMPARE(Viewer::text(Viewer::shown(window(), QStringLiteral("detailTitle"))),
                     movie.value(QStringLiteral("title")).toString());
        QVERIFY(clickWhenReady(QStringLiteral("detailFavorite")));
        QTRY_VERIFY_WITH_TIMEOUT(libraryHolds(m_service, QStringLiteral("favorites"), movie), kStepMs);
        QTRY_COMPARE(Viewer::text(Viewer::shown(window(), QStringLiteral("detailFavorite"))), QStringLiteral("Listemde"));
        m_kept.addFavourite(movie);
        QVERIFY(clickWhenReady(QStringLiteral("detailClose")));
        QTRY_VERIFY(!Viewer::shown(window(), QStringLiteral("detailTitle")));
        // The card wears the heart now.
        QTRY_VERIFY(Viewer::item(card->parentItem(), QStringLiteral("favoriteBadge"))->isVisible());
    }

    // The service is down, open connections and all, while the viewer opens
    // a series: its episodes cannot be loaded. Back up, they can.
    void aSeriesWhileTheServiceIsDown()
    {
        QVERIFY(clickWhenReady(QStringLiteral("nav-series")));
        QTRY_VERIFY(!cards(QStringLiteral("series")).isEmpty());
        QQuickItem *card = cards(QStringLiteral("series")).first();
        QVERIFY(m_service.call([](FakeService &service) { return service.server().setRefusingConnections(true); }));
        QVERIFY(Viewer::click(card));
        QTRY_VERIFY_WITH_TIMEOUT(textShown(QStringLiteral("Bölümler yüklenemedi.")), kStepMs);
        QVERIFY(!Viewer::shown(window(), QStringLiteral("seriesVeil")));
        QVERIFY(!Viewer::shown(window(), QStringLiteral("seriesSeason")));

        QVERIFY(m_service.call([](FakeService &service) { return service.server().setRefusingConnections(false); }));
        QVERIFY(clickWhenReady(card->objectName()));
        QTRY_VERIFY_WITH_TIMEOUT(!Viewer::shownWithPrefix(window(), QStringLiteral("episode-")).isEmpty(), kStepMs);
        QCOMPARE(Viewer::text(Viewer::shown(window(), QStringLiteral("detailTitle"))),
                 mediaOf(card).value(QStringLiteral("title")).toString());
        QVERIFY(clickWhenReady(QStringLiteral("detailClose")));
        QTRY_VERIFY(Viewer::shownWithPrefix(window(), QStringLiteral("episode-")).isEmpty());
    }

    // The viewer plays a movie for a while and closes it; its place is kept
    // in progress.json, and the next time it plays on from there.
    void playAMovieForAWhileAndResumeIt()
    {
        QQuickItem *shown = movieCard(0);
        QVERIFY(shown);
        const QString card = shown->objectName();
        const QVariantMap movie = mediaOf(shown);
        QVERIFY(clickWhenReady(card));
        QVERIFY(pictureOf(movie));
        // Where that OpenGL is a software rasteriser, neither the windows nor
        // libVLC's video draw through it.
        if (softwareGlDetected(0))
            QVERIFY2(mappedGlDriver().isEmpty(), qPrintable(mappedGlDriver()));
        QCOMPARE(Viewer::text(Viewer::item(playerOverlay(), QStringLiteral("playerTitle"))),
                 movie.value(QStringLiteral("title")).toString());
        // Past the first progress report, five seconds in.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->player.positionMs() >= 7000, kPlayMs);
        QVERIFY(closePlayer());
        const qint64 saved = resumePosition(dataDirectory(), movie);
        QVERIFY2(saved >= 7000 && saved < 20000, qPrintable(QString::number(saved)));
        QVERIFY(m_kept.addResume(dataDirectory(), movie));

        QVERIFY(clickWhenReady(card));
        QVERIFY(pictureOf(movie));
        // The clock starts where the viewer left, not at the beginning.
        QVERIFY2(m_app->player.positionMs() >= saved - 1000, qPrintable(QString::number(m_app->player.positionMs())));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->player.positionMs() > saved + 1000, kPlayMs);
        QVERIFY(m_app->player.positionMs() < saved + 10000);
        QVERIFY(Viewer::text(Viewer::item(playerOverlay(), QStringLiteral("playerElapsed"))) != QStringLiteral("0:00"));
        QVERIFY(closeKeepingThePlace(movie));
    }

    // The stream stops sending in the middle of the movie: the picture
    // stands still, and after the stall watch the player opens the stream
    // again where it stopped and plays on, without a message.
    void aStreamStallsAndThePlayerReconnects()
    {
        QQuickItem *card = movieCard(1);
        QVERIFY(card);
        const QVariantMap movie = mediaOf(card);
        QCOMPARE(resumePosition(dataDirectory(), movie), 0);
        const qint64 clipBytes = QFileInfo(m_clips.filePath(QStringLiteral("movie.mp4"))).size();
        // Every reply of the stream stops a third of the way in (libVLC may
        // ask for other parts of the file) until the player reconnects: the
        // fault ends within that emission, before the new stream is asked for.
        m_service.call([&](FakeService &service) {
            service.data().streamsToStall = std::numeric_limits<int>::max();
            service.data().streamStallAfterBytes = clipBytes / 3;
        });
        const int opened = streamRequests(QStringLiteral("/movie/"));
        QSignalSpy reconnects(&m_app->player, &DesktopPlayer::refreshRequested);
        QObject faultEnds;
        connect(&m_app->player, &DesktopPlayer::refreshRequested, &faultEnds, [this] {
            m_service.call([](FakeService &service) { service.data().streamsToStall = 0; });
        });
        QVERIFY(clickWhenReady(card->objectName()));
        QVERIFY(pictureOf(movie));
        // The stall watch sees the clock stand still and opens the stream
        // again, in the middle of the movie.
        QTRY_VERIFY_WITH_TIMEOUT(!reconnects.isEmpty(), kPlayMs);
        QCOMPARE(reconnects.count(), 1);
        const qint64 stalledAt = m_app->player.positionMs();
        QVERIFY2(stalledAt > 3000, qPrintable(QString::number(stalledAt)));
        QVERIFY(!Viewer::shown(playerOverlay(), QStringLiteral("playerErrorPanel")));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->player.reconnecting() && m_app->player.playing()
                                     && m_app->player.positionMs() > stalledAt + 2000,
                                 kPlayMs);
        QCOMPARE(m_app->player.error(), QString());
        QVERIFY(streamRequests(QStringLiteral("/movie/")) > opened + 1);
        QVERIFY(!Viewer::shown(playerOverlay(), QStringLiteral("playerErrorPanel")));
        QCOMPARE(m_service.call([](FakeService &service) { return service.data().streamsToStall; }), 0);
        QVERIFY(closeKeepingThePlace(movie));
    }

    // A movie whose stream the provider does not have: the player tries
    // again within its budget and then says so.
    void aMissingStreamEndsInTheBudgetText()
    {
        QQuickItem *card = movieCard(2);
        QVERIFY(card);
        const QVariantMap movie = mediaOf(card);
        const QString id = movie.value(QStringLiteral("id")).toString();
        m_service.call([&](FakeService &service) { service.data().missingStreams.insert(id); });
        QSignalSpy reconnects(&m_app->player, &DesktopPlayer::refreshRequested);
        QVERIFY(clickWhenReady(card->objectName()));
        QTRY_VERIFY_WITH_TIMEOUT(Viewer::shown(playerOverlay(), QStringLiteral("playerErrorPanel")), kPlayMs);
        QCOMPARE(Viewer::text(Viewer::shown(playerOverlay(), QStringLiteral("playerErrorText"))),
                 QStringLiteral("Yayın açılamadı. Daha sonra tekrar deneyebilirsin."));
        QVERIFY(textShownIn(playerOverlay(), QStringLiteral("Oynatma durdu")));
        // After the first try, the two reconnects of its budget.
        QCOMPARE(reconnects.count(), 2);
        QVERIFY(!m_app->player.hasVideoFrame());
        m_service.call([&](FakeService &service) { service.data().missingStreams.remove(id); });
        QVERIFY(clickWhenReady(QStringLiteral("playerBackAction"), playerOverlay()));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->player.active() && !playerWindow()->isVisible(), kStepMs);
        QVERIFY(backToTheMainWindow());
        QCOMPARE(resumePosition(dataDirectory(), movie), 0);
        QVERIFY(nothingStoredIsLost());
    }

    // The first episode to its end: it is marked watched, the card counts
    // down to the next one, which then plays.
    void anEpisodeToItsEndAndTheNextEpisodeCard()
    {
        QVERIFY(clickWhenReady(QStringLiteral("nav-series")));
        QTRY_VERIFY(!cards(QStringLiteral("series")).isEmpty());
        QVERIFY(clickWhenReady(cards(QStringLiteral("series")).first()->objectName()));
        QQuickItem *row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = Viewer::shown(window(), QStringLiteral("episode-1-1"))), kStepMs);
        const QVariantMap episode = row->property("modelData").toMap();
        QVERIFY(Viewer::shown(window(), QStringLiteral("episode-1-2")));
        const QVariantMap next = Viewer::shown(window(), QStringLiteral("episode-1-2"))->property("modelData").toMap();
        QVERIFY(clickWhenReady(QStringLiteral("episode-1-1")));
        QVERIFY(pictureOf(episode));
        QVERIFY(Viewer::item(playerOverlay(), QStringLiteral("playerEpisodesAction"))->isVisible());

        QTRY_VERIFY_WITH_TIMEOUT(Viewer::shown(playerOverlay(), QStringLiteral("playerNextEpisodeCard")), kPlayMs);
        QVERIFY(Viewer::text(Viewer::shown(playerOverlay(), QStringLiteral("playerNextCountdown")))
                    .endsWith(QStringLiteral(" sn içinde sonraki bölüm")));
        QCOMPARE(Viewer::text(Viewer::shown(playerOverlay(), QStringLiteral("playerNextTitle"))),
                 next.value(QStringLiteral("title")).toString());
        QTRY_VERIFY_WITH_TIMEOUT(libraryHolds(m_service, QStringLiteral("watched"), episode), kStepMs);
        m_kept.addWatched(episode);
        // Watched through: no resume entry is left for it.
        QCOMPARE(resumePosition(dataDirectory(), episode), 0);

        // The countdown runs out; the next episode starts from its beginning.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->player.item().value(QStringLiteral("id")) == next.value(QStringLiteral("id")),
                                 kStepMs);
        QVERIFY(pictureOf(next));
        QVERIFY(!Viewer::shown(playerOverlay(), QStringLiteral("playerNextEpisodeCard")));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->player.positionMs() >= 2000, kPlayMs);
        QVERIFY(closeKeepingThePlace(next));
        // The series dialog closed when the episode started.
        QVERIFY(Viewer::shownWithPrefix(window(), QStringLiteral("episode-")).isEmpty());
    }

    // A channel, then the next one with the player's own button, which the
    // viewer marks a favourite from the player.
    void switchLiveChannels()
    {
        QVERIFY(clickWhenReady(QStringLiteral("nav-live")));
        QTRY_VERIFY(cards(QStringLiteral("live")).size() >= 2);
        const QVariantMap channel = mediaOf(cards(QStringLiteral("live")).first());
        QVERIFY(clickWhenReady(cards(QStringLiteral("live")).first()->objectName()));
        QVERIFY(pictureOf(channel));
        QVERIFY(m_app->player.live());
        QVERIFY(!Viewer::item(playerOverlay(), QStringLiteral("playerTimeline"))->isVisible());

        QVERIFY(clickPlayerControl(QStringLiteral("playerNextChannelAction")));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->player.item().value(QStringLiteral("id")) != channel.value(QStringLiteral("id")),
                                 kStepMs);
        const QVariantMap other = m_app->player.item();
        QVERIFY(pictureOf(other));
        QCOMPARE(Viewer::text(Viewer::item(playerOverlay(), QStringLiteral("playerTitle"))),
                 other.value(QStringLiteral("title")).toString());
        // The viewer keeps this one: the heart of the player's header.
        QVERIFY(!m_app->repository.isFavorite(other));
        QVERIFY(clickPlayerControl(QStringLiteral("playerFavoriteAction")));
        QTRY_VERIFY_WITH_TIMEOUT(libraryHolds(m_service, QStringLiteral("favorites"), other), kStepMs);
        QTRY_COMPARE(Viewer::item(playerOverlay(), QStringLiteral("playerFavoriteAction"))->property("favorite").toBool(), true);
        m_kept.addFavourite(other);
        QVERIFY(closePlayer());
        QVERIFY(nothingStoredIsLost());
    }

    // The provider session ends a few seconds into a movie. The viewing
    // access is revoked, which closes the player; the main window says there
    // is no viewing access. Once the service extends it again, the viewer
    // refreshes the package and is back in the library.
    void theAccessEndsWhilePlaying()
    {
        QQuickItem *card = movieCard(0);
        QVERIFY(card);
        const QVariantMap movie = mediaOf(card);
        const qint64 lifetime = m_service.call([](FakeService &service) {
            return std::exchange(service.data().providerSessionLifetimeMs, kShortAccessMs);
        });
        QSignalSpy revoked(&m_app->repository, &DesktopRepository::accessRevoked);
        QVERIFY(clickWhenReady(card->objectName()));
        QVERIFY(pictureOf(movie));
        const qint64 endsAt = m_app->repository.expiresAt();
        QVERIFY(endsAt > 0 && endsAt - QDateTime::currentMSecsSinceEpoch() <= kShortAccessMs);

        QTRY_VERIFY_WITH_TIMEOUT(!revoked.isEmpty(), kPlayMs);
        QVERIFY(QDateTime::currentMSecsSinceEpoch() >= endsAt);
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->player.active() && !playerWindow()->isVisible(), kStepMs);
        QVERIFY(backToTheMainWindow());
        QTRY_VERIFY_WITH_TIMEOUT(Viewer::shown(window(), QStringLiteral("expiredAccessPage")), kStepMs);
        QCOMPARE(Viewer::text(Viewer::shown(window(), QStringLiteral("expiredMessage"))),
                 QStringLiteral("Aktif izleme erişimin bulunmuyor."));
        QVERIFY(nothingStoredIsLost());

        m_service.call([&](FakeService &service) { service.data().providerSessionLifetimeMs = lifetime; });
        QVERIFY(clickWhenReady(QStringLiteral("expiredRefresh")));
        QTRY_VERIFY_WITH_TIMEOUT(Viewer::shown(window(), QStringLiteral("library")), kStepMs);
        QVERIFY(!Viewer::shown(window(), QStringLiteral("expiredAccessPage")));
        QVERIFY(clickWhenReady(QStringLiteral("nav-movies")));
        QTRY_VERIFY_WITH_TIMEOUT(!cards(QStringLiteral("movie")).isEmpty(), kStepMs);
        QVERIFY(nothingStoredIsLost());
    }

    void theAccountPageAndSignOut()
    {
        QVERIFY(clickWhenReady(QStringLiteral("nav-account")));
        QTRY_VERIFY(Viewer::shown(window(), QStringLiteral("accountPage")));
        QCOMPARE(Viewer::text(Viewer::item(Viewer::shown(window(), QStringLiteral("fieldName")), QStringLiteral("fieldValue"))),
                 QStringLiteral("Deniz Yıldız"));
        QVERIFY(!Viewer::text(Viewer::shown(window(), QStringLiteral("accountTrialCountdown"))).isEmpty());
        QVERIFY(Viewer::scrollTo(Viewer::item(window(), QStringLiteral("accountLogout"))));
        QVERIFY(clickWhenReady(QStringLiteral("accountLogout")));
        QVERIFY(clickWhenReady(QStringLiteral("confirmLogout")));
        QTRY_VERIFY_WITH_TIMEOUT(Viewer::shown(window(), QStringLiteral("pairingQrImage")), kStepMs);
        QVERIFY(!Viewer::shown(window(), QStringLiteral("library")));
        // What the viewer kept is still the service's, and the places are
        // still in progress.json.
        QVERIFY(nothingStoredIsLost());
    }

    // A new start on the same data: the sign-in is asked for again (the
    // session lived in memory), and the catalogue comes from the disk cache
    // without a single catalogue call to the provider.
    void aRestartReadsTheCatalogueFromTheDiskCache()
    {
        const int catalogueCalls = this->catalogueCalls();
        QVERIFY(catalogueCalls > 0);
        m_app.reset();
        QVERIFY(startApplication());
        QTRY_VERIFY_WITH_TIMEOUT(Viewer::shown(window(), QStringLiteral("pairingQrImage")), kStepMs);
        // The trial was taken: no welcome offer this time.
        QTRY_VERIFY_WITH_TIMEOUT(Viewer::shown(window(), QStringLiteral("library")), kStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(Viewer::shown(window(), QStringLiteral("catalogHero")), kStepMs);
        QVERIFY(clickWhenReady(QStringLiteral("nav-movies")));
        QTRY_VERIFY(!cards(QStringLiteral("movie")).isEmpty());
        QVERIFY(clickWhenReady(QStringLiteral("nav-series")));
        QTRY_VERIFY(!cards(QStringLiteral("series")).isEmpty());
        QVERIFY(clickWhenReady(QStringLiteral("nav-live")));
        QTRY_VERIFY(!cards(QStringLiteral("live")).isEmpty());
        QCOMPARE(this->catalogueCalls(), catalogueCalls);
        // The favourites came back with the library.
        QVERIFY(clickWhenReady(QStringLiteral("nav-favorites")));
        for (const QVariantMap &favourite : m_kept.favourites()) {
            QTRY_VERIFY(Viewer::shown(window(), QStringLiteral("inspect-%1-%2").arg(favourite.value(QStringLiteral("kind")).toString(),
                                                                                   favourite.value(QStringLiteral("id")).toString())));
        }
    }

    // The secrets of the run appear in no file below HOME and the XDG
    // folders, and in nothing printed on standard output or error.
    void nothingSecretIsWrittenAnywhere()
    {
        m_app.reset();
        const OutputCapture::Captured printed = m_capture.stop();
        QVERIFY(printed.complete);
        QList<QByteArray> forms;
        QStringList secrets{m_password, m_accessToken, m_refreshToken};
        // Every pairing's device secret: the two sign-ins, and the one the
        // pairing screen started after the sign-out.
        const QStringList deviceSecrets = m_service.call([](FakeService &service) {
            QStringList found;
            for (const FakeService::Data::Pairing &pairing : service.data().pairings)
                found.append(pairing.deviceSecret);
            return found;
        });
        QVERIFY(deviceSecrets.size() >= 2);
        QVERIFY(!deviceSecrets.contains(QString()));
        secrets += deviceSecrets;
        for (const QString &secret : std::as_const(secrets))
            forms += secretForms(secret);

        const QStringList files = m_folders.files();
        const auto written = [&](const QString &ending) {
            return std::any_of(files.cbegin(), files.cend(), [&](const QString &path) { return path.endsWith(ending); });
        };
        // It really wrote its files there.
        QVERIFY2(written(QStringLiteral("/analytics.ini")), qPrintable(files.join(u'\n')));
        QVERIFY(written(QStringLiteral("/preferences.ini")) || written(QStringLiteral("/installation")));
        const QString leak = m_folders.firstFileHolding(forms);
        QVERIFY2(leak.isEmpty(), qPrintable(leak));
        // The capture saw the test's own report go by.
        QVERIFY(printed.standardOutput.contains("PASS   : TestEvening::initTestCase()"));
        QVERIFY2(secretFormIn(printed.standardOutput, forms).isEmpty(), "standard output");
        QVERIFY2(secretFormIn(printed.standardError, forms).isEmpty(), "standard error");
    }

    // A step that failed with the player open leaves it to the next one
    // closed, so that only that step fails.
    void cleanup()
    {
        if (m_app && m_app->player.active()) {
            m_app->player.close();
            QVERIFY(backToTheMainWindow());
        }
    }

    void cleanupTestCase()
    {
        m_app.reset();
    }

private:
    // Waits until the viewer can press the named item of the window (the
    // main one unless named), then presses it.
    bool clickWhenReady(const QString &name, QQuickWindow *in = nullptr)
    {
        const auto target = [&] { return in ? in : window(); };
        if (!QTest::qWaitFor([&] { return Viewer::obstacle(target(), name).isEmpty(); }, kStepMs)) {
            qWarning("%s", qPrintable(Viewer::obstacle(target(), name)));
            return false;
        }
        return Viewer::click(Viewer::shown(target(), name));
    }

    // The shown cards of the page's grid for that kind, shelves left out.
    QList<QQuickItem *> cards(const QString &kind) const
    {
        return Viewer::shownWithPrefix(window(), QStringLiteral("inspect-") + kind + QLatin1Char('-'));
    }

    // The movies page, and the movie card at that place of its grid.
    QQuickItem *movieCard(int index)
    {
        if (!clickWhenReady(QStringLiteral("nav-movies")))
            return nullptr;
        QQuickItem *card = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                const QList<QQuickItem *> all = cards(QStringLiteral("movie"));
                card = index < all.size() ? all.at(index) : nullptr;
                return card != nullptr;
            },
            kStepMs);
        return shown ? card : nullptr;
    }

    static QVariantMap mediaOf(const QQuickItem *card)
    {
        return card && card->parentItem() ? card->parentItem()->property("media").toMap() : QVariantMap();
    }

    QQuickItem *firstShown(const QString &prefix, const QStringList &except) const
    {
        for (QQuickItem *item : Viewer::shownWithPrefix(window(), prefix)) {
            if (!except.contains(item->objectName()))
                return item;
        }
        return nullptr;
    }

    // Whether a shown text item of the main window reads exactly so.
    bool textShown(const QString &text) const { return textShownIn(window(), text); }

    QQuickWindow *windowNamed(const QString &name) const
    {
        const QWindowList windows = QGuiApplication::allWindows();
        for (QWindow *each : windows) {
            if (each->objectName() == name)
                return qobject_cast<QQuickWindow *>(each);
        }
        return nullptr;
    }

    // The player's video window, and the overlay above it with every control.
    QQuickWindow *playerWindow() const { return windowNamed(QStringLiteral("playerWindow")); }
    QQuickWindow *playerOverlay() const { return windowNamed(QStringLiteral("playerOverlay")); }

    // The player shows the item's picture and plays.
    bool pictureOf(const QVariantMap &item)
    {
        const DesktopPlayer &player = m_app->player;
        const bool shown = QTest::qWaitFor(
            [&] {
                return player.active() && player.hasVideoFrame() && player.playing()
                    && player.item().value(QStringLiteral("id")) == item.value(QStringLiteral("id"))
                    && playerOverlay() && playerOverlay()->isVisible();
            },
            kPlayMs);
        if (!shown)
            qWarning("no picture of %s: %s", qPrintable(item.value(QStringLiteral("title")).toString()),
                     qPrintable(player.error()));
        return shown;
    }

    // The pointer moves over the video, so the controls show, and presses one.
    bool clickPlayerControl(const QString &name)
    {
        QQuickWindow *overlay = playerOverlay();
        if (!overlay)
            return false;
        QTest::mouseMove(overlay, QPoint(overlay->width() / 2, overlay->height() / 3));
        QTest::mouseMove(overlay, QPoint(overlay->width() / 2 + 5, overlay->height() / 3));
        return clickWhenReady(name, overlay);
    }

    // Escape steps back one level at a time (the controls, full screen)
    // until the player closes.
    bool closePlayer()
    {
        const DesktopPlayer &player = m_app->player;
        for (int press = 0; press < 6 && player.active(); ++press) {
            QQuickWindow *overlay = playerOverlay();
            const auto state = [&] {
                return std::make_tuple(overlay->property("chromeVisible").toBool(), player.fullScreen(), player.active());
            };
            const auto before = state();
            Viewer::press(overlay, Qt::Key_Escape);
            if (!QTest::qWaitFor([&] { return state() != before; }, 5000))
                qWarning("Escape changed nothing");
        }
        return QTest::qWaitFor([&] { return !player.active() && !playerWindow()->isVisible(); }, kStepMs)
            && backToTheMainWindow();
    }

    // A window manager gives the focus back to the main window when the
    // player's windows go; without one the test does. (The QR pairing only
    // runs while the application is active.)
    bool backToTheMainWindow()
    {
        window()->requestActivate();
        return QTest::qWaitFor([&] { return window()->isActive(); }, kStepMs);
    }

    QString dataDirectory() const { return m_app->repository.dataDirectory(); }

    // The viewer closes the player; from now on the item's place in
    // progress.json is kept with the rest.
    bool closeKeepingThePlace(const QVariantMap &item)
    {
        return closePlayer() && m_kept.addResume(dataDirectory(), item) && nothingStoredIsLost();
    }

    // Every favourite, watched mark and resume position the viewer made is
    // still where it was kept.
    bool nothingStoredIsLost()
    {
        const QString lost = m_kept.lost(m_service, dataDirectory());
        if (!lost.isEmpty())
            qWarning("lost: %s", qPrintable(lost));
        return lost.isEmpty();
    }

    int streamRequests(const QString &prefix)
    {
        return m_service.call([&](FakeService &service) {
            const QList<RecordedRequest> requests = service.server().requests();
            return int(std::count_if(requests.cbegin(), requests.cend(), [&](const RecordedRequest &request) {
                return request.target.startsWith(prefix.toUtf8());
            }));
        });
    }

    bool textShownIn(QQuickWindow *in, const QString &text) const
    {
        const QList<QQuickItem *> all = Viewer::shownWithPrefix(in, QString());
        return std::any_of(all.cbegin(), all.cend(), [&](const QQuickItem *item) {
            return item->inherits("QQuickText") && Viewer::text(item) == text;
        });
    }

    int providerCalls(const QString &action)
    {
        return m_service.call([&](FakeService &service) { return service.providerCalls(action); });
    }

    int catalogueCalls()
    {
        int calls = 0;
        for (const QString &action : demoCatalogueActions())
            calls += providerCalls(action);
        return calls;
    }

    bool startApplication()
    {
        RepositoryOptions options = defaultRepositoryOptions();
        options.allowLocalApi = true;
        options.apiBaseUrl = m_service.baseUrl();
        auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        m_app = startDesktop(*app, std::move(options), rootQmlUrl());
        return m_app && window();
    }

    QQuickWindow *window() const
    {
        if (!m_app || m_app->engine.rootObjects().isEmpty())
            return nullptr;
        return qobject_cast<QQuickWindow *>(m_app->engine.rootObjects().first());
    }

    const PrivateFolders &m_folders;
    OutputCapture &m_capture;
    FakeServiceThread m_service;
    QTemporaryDir m_clips;
    std::unique_ptr<DesktopApplication> m_app;
    QString m_password;
    QString m_accessToken;
    QString m_refreshToken;
    KeptByTheViewer m_kept; // what the viewer marked and watched on the way
};

int main(int argc, char **argv)
{
    // Everything the run writes lands below these folders, and everything it
    // prints passes through the capture, from before the application exists.
    PrivateFolders folders;
    folders.applyToThisProcess();
    OutputCapture capture;
    if (!capture.start())
        return 2;
    prepareProcess();
    QGuiApplication app(argc, argv);
    setApplicationIdentity();
    TestEvening test(folders, capture);
    QTEST_SET_MAIN_SOURCE_PATH
    const int failures = QTest::qExec(&test, argc, argv);
    capture.stop();
    return failures;
}

#include "tst_evening.moc"
