#include "outputcapture.h"
#include "viewer.h"

#include "app/desktopshell.h"
#include "store/progress.h"

#include "player/videofixture.h"
#include "support/secretscan.h"
#include "support/servicethread.h"
#include "support/testtls.h"
#include "tools/demo/democatalogue.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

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

const QString kSearchedTitle = QStringLiteral("Işıltılı Kuşluk Vakti");
const QString kSearchedId = QStringLiteral("199001");

// A secret of this run: distinctive, and with characters that a URL, a query
// and a form each have to escape.
QString distinctive(const QString &stem)
{
    return stem + QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral("/ş &=+%");
}

QJsonArray withArtworkOn(const QJsonArray &rows, const QString &origin)
{
    QByteArray json = QJsonDocument(rows).toJson(QJsonDocument::Compact);
    json.replace(FakeService::demoArtworkPlaceholder().toUtf8(), origin.toUtf8());
    return QJsonDocument::fromJson(json).array();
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
        QVERIFY2(makeSolidClip(m_clips.filePath(QStringLiteral("movie.mp4")), QStringLiteral("red"), 30, &error),
                 qPrintable(error));
        QVERIFY2(makeSolidClip(m_clips.filePath(QStringLiteral("episode.mp4")), QStringLiteral("blue"), 20, &error),
                 qPrintable(error));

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
        const QString clips = m_clips.path();
        m_service.call([&](FakeService &service) {
            auto &data = service.data();
            for (const QString &action : demoCatalogueActions())
                data.providerLists.insert(action, withArtworkOn(demoProviderList(catalogue, action), artwork));
            data.generatedDetails = true;
            data.welcomeOffer = FakeService::eligibleWelcomeOffer();
            data.providerPassword = m_password;
            data.accessToken = m_accessToken;
            data.refreshToken = m_refreshToken;
            data.movieClip = clips + QStringLiteral("/movie.mp4");
            data.episodeClip = clips + QStringLiteral("/episode.mp4");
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
        QTRY_VERIFY_WITH_TIMEOUT(libraryHolds(QStringLiteral("favorites"), movie), kStepMs);
        QTRY_COMPARE(Viewer::text(Viewer::shown(window(), QStringLiteral("detailFavorite"))), QStringLiteral("Listemde"));
        m_favourites.append(movie);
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
        // What the viewer kept is still the service's.
        for (const QVariantMap &favourite : std::as_const(m_favourites))
            QVERIFY(libraryHolds(QStringLiteral("favorites"), favourite));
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
        for (const QVariantMap &favourite : std::as_const(m_favourites)) {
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
        for (const QString &path : files) {
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QString leak = secretFormIn(file.readAll(), forms);
            QVERIFY2(leak.isEmpty(), qPrintable(path + QStringLiteral(" holds ") + leak));
        }
        // The capture saw the test's own report go by.
        QVERIFY(printed.standardOutput.contains("PASS   : TestEvening::initTestCase()"));
        QVERIFY2(secretFormIn(printed.standardOutput, forms).isEmpty(), "standard output");
        QVERIFY2(secretFormIn(printed.standardError, forms).isEmpty(), "standard error");
    }

    void cleanupTestCase()
    {
        m_app.reset();
    }

private:
    // Waits until the viewer can press the named item, then presses it.
    bool clickWhenReady(const QString &name, int timeoutMs = kStepMs)
    {
        if (!QTest::qWaitFor([&] { return Viewer::obstacle(window(), name).isEmpty(); }, timeoutMs)) {
            qWarning("%s", qPrintable(Viewer::obstacle(window(), name)));
            return false;
        }
        return Viewer::click(Viewer::shown(window(), name));
    }

    // The shown cards of the page's grid for that kind, shelves left out.
    QList<QQuickItem *> cards(const QString &kind) const
    {
        return Viewer::shownWithPrefix(window(), QStringLiteral("inspect-") + kind + QLatin1Char('-'));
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

    // Whether a shown text item reads exactly so.
    bool textShown(const QString &text) const
    {
        const QList<QQuickItem *> all = Viewer::shownWithPrefix(window(), QString());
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

    // Whether the service's personal library lists the item under "favorites" or "watched".
    bool libraryHolds(const QString &list, const QVariantMap &item)
    {
        const QJsonArray references = m_service.call([&](FakeService &service) {
            return list == QLatin1String("favorites") ? service.data().libraryFavorites : service.data().libraryWatched;
        });
        return std::any_of(references.begin(), references.end(), [&](const QJsonValue &reference) {
            return reference[QStringLiteral("id")].toString() == item.value(QStringLiteral("id")).toString()
                && reference[QStringLiteral("kind")].toString() == item.value(QStringLiteral("kind")).toString();
        });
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
    QList<QVariantMap> m_favourites; // marked by the viewer on the way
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
