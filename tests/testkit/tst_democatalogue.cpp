/*
 * Checks the generated demo catalogue at four levels: as rows and channels built directly from its
 * lists, as replies of an in-process fake service, as the content of a signed-in repository, and
 * as output of the separate service program. Expected counts mostly come from the same
 * DemoCatalogueSize that the catalogue was made from. The service tests either write the catalogue
 * to a temporary folder and name it as demoDir, or put a list straight into providerLists, and
 * then read the replies over HTTP through fetch.
 */
#include "catalog/lineup.h"
#include "catalog/rows.h"
#include "support/fakeservice.h"
#include "support/repositoryharness.h"
#include "support/tempdatadir.h"
#include "tools/demo/democatalogue.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>

#include <signal.h>

namespace {

const QString scope = QStringLiteral("demo-account:demo-v1");

// The distinct values found under one key. Duplicates collapse, so the size of the set tells how
// many different categories or countries the rows cover.
QSet<QString> values(const QList<CatalogItem> &rows, const QString &key)
{
    QSet<QString> set;
    for (const CatalogItem &row : rows)
        set.insert(row.value(key).toString());
    return set;
}

// Performs one provider request and waits for it in a nested event loop, which also lets a service
// living on this thread answer. A timeout or a status other than 200 gives empty bytes; these
// parse to an empty array, so the callers' size checks then fail. The action goes into the URL as
// it stands.
QByteArray fetch(const QUrl &base, const QString &action)
{
    QNetworkAccessManager network;
    // Declared after the manager, so the reply is destroyed first.
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(
        QUrl(base.toString() + QStringLiteral("/player_api.php?username=demo-viewer&password=demo-secret&action=")
             + action))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!finished.wait(15000) || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return {};
    return reply->readAll();
}

} // namespace

// The demo data set: what it holds once normalised, and how the fake service
// serves it.
class TestDemoCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests and turns the standard locations to test folders, away from the
    // user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void theDemoCatalogueShowsEveryKindOfPage()
    {
        const DemoCatalogueSize size = DemoCatalogueSize::standard();
        const DemoCatalogue catalogue = makeDemoCatalogue(size);

        // Every movie of a whitelisted category is kept; the foreign ones are not.
        const QList<CatalogItem> movies =
            buildCatalogRows(QStringLiteral("movie"), catalogue.vodStreams, catalogue.vodCategories, scope);
        QCOMPARE(catalogue.vodStreams.size(), size.movies + size.foreignMovies);
        QCOMPARE(movies.size(), size.movies);
        // Equal counts mean that every expected movie category has at least one movie left after
        // the filtering.
        QCOMPARE(values(movies, QStringLiteral("categoryID")).size(), size.movieCategories);
        // All titles go into one text, since each letter only has to occur somewhere. The search
        // is case-sensitive, so the four forms of the letter i, dotted and dotless, must each be
        // present.
        const QString titles = QStringList(values(movies, QStringLiteral("title")).values()).join(QLatin1Char(' '));
        for (const QString &letter : {QStringLiteral("ı"), QStringLiteral("İ"), QStringLiteral("I"), QStringLiteral("i")})
            QVERIFY2(titles.contains(letter), qPrintable(letter));
        int thisYear = 0;
        int withArtwork = 0;
        for (const CatalogItem &row : movies) {
            // The comparison adds 1 or 0. The year is a fixed number and not read from the clock,
            // so the result doesn't change with the date of the run.
            thisYear += row.value(QStringLiteral("releaseYear")).toInt() == 2026;
            const QString artwork = row.value(QStringLiteral("artworkURL")).toString();
            if (!artwork.isEmpty()) {
                ++withArtwork;
                QVERIFY(artwork.startsWith(FakeService::demoArtworkPlaceholder() + QLatin1Char('/')));
            }
        }
        QVERIFY(thisYear >= 10);
        // Some movies must lack artwork and more than half must have it, so that both cases are
        // present in the data.
        QVERIFY(withArtwork > movies.size() / 2 && withArtwork < movies.size());

        const QList<CatalogItem> series =
            buildCatalogRows(QStringLiteral("series"), catalogue.series, catalogue.seriesCategories, scope);
        QCOMPARE(series.size(), size.series);
        const QSet<QString> seriesCategories = values(series, QStringLiteral("categoryName"));
        QVERIFY(seriesCategories.contains(QStringLiteral("TR | Yerli Diziler")));
        QVERIFY(seriesCategories.contains(QStringLiteral("DE | Serien")));

        // Variants fold into one channel each, Turkish and foreign.
        const QList<CatalogItem> liveRows =
            buildCatalogRows(QStringLiteral("live"), catalogue.liveStreams, catalogue.liveCategories, scope);
        QCOMPARE(liveRows.size(), size.liveRows);
        LiveAliases aliases;
        const QList<CatalogItem> channels = buildLiveLineup(liveRows, {}, &aliases);
        // Folding must at least halve the list: with 101 rows, 101 / 2 is 50, so at most 49
        // channels pass.
        QVERIFY(channels.size() < liveRows.size() / 2);
        // Checks order as well as content: the lineup has to begin with a Turkish channel.
        QCOMPARE(channels.constFirst().value(QStringLiteral("countryID")).toString(), QStringLiteral("tr"));
        const QSet<QString> countries = values(channels, QStringLiteral("countryID"));
        for (const QString &country : {QStringLiteral("tr"), QStringLiteral("de"), QStringLiteral("gb"), QStringLiteral("fr")})
            QVERIFY2(countries.contains(country), qPrintable(country));
        const QSet<QString> liveCategories = values(channels, QStringLiteral("liveCategoryID"));
        for (const QString &key : {QStringLiteral("national"), QStringLiteral("news"), QStringLiteral("sports"),
                                   QStringLiteral("kids"), QStringLiteral("documentary"), QStringLiteral("music")})
            QVERIFY2(liveCategories.contains(key), qPrintable(key));
    }

    void theSameSizeGivesTheSameCatalogue()
    {
        // Two separate calls must agree in content and order, since a list comparison covers both.
        const DemoCatalogue first = makeDemoCatalogue(DemoCatalogueSize::standard());
        const DemoCatalogue second = makeDemoCatalogue(DemoCatalogueSize::standard());
        QCOMPARE(first.vodStreams, second.vodStreams);
        QCOMPARE(first.liveStreams, second.liveStreams);
    }

    void theLargeCatalogueHasTheBenchmarkSizeAndFitsTheReplyLimit()
    {
        // These sizes are written out as numbers, so changing large() breaks the test. The limit
        // applies to each action's list on its own, measured as compact JSON: 20 × 1024 × 1024 =
        // 20971520 bytes.
        const DemoCatalogue catalogue = makeDemoCatalogue(DemoCatalogueSize::large());
        QCOMPARE(catalogue.vodStreams.size(), 50000);
        QCOMPARE(catalogue.vodCategories.size(), 300 + 4);
        QCOMPARE(catalogue.series.size(), 15000);
        QCOMPARE(catalogue.liveStreams.size(), 20000);
        // Replies over 20 MiB are refused by the client.
        for (const QString &action : demoCatalogueActions())
            QVERIFY(QJsonDocument(demoProviderList(catalogue, action)).toJson(QJsonDocument::Compact).size() < 20971520);
    }

    void theServiceServesTheDataSetOnTheArtworkOrigin()
    {
        TempDataDir dir;
        QVERIFY(writeDemoCatalogue(dir.path(), makeDemoCatalogue(DemoCatalogueSize::standard())));
        FakeService service;
        QVERIFY(service.listen());
        service.data().demoDir = dir.path();

        // With no artwork origin set, the placeholder written into the files comes through
        // unchanged.
        const QJsonArray placeholder = QJsonDocument::fromJson(fetch(service.baseUrl(), QStringLiteral("get_vod_streams"))).array();
        QCOMPARE(placeholder.size(), DemoCatalogueSize::standard().movies + DemoCatalogueSize::standard().foreignMovies);
        QVERIFY(placeholder.at(0).toObject().value(QStringLiteral("stream_icon")).toString().startsWith(
            FakeService::demoArtworkPlaceholder() + QLatin1Char('/')));

        // The origin is set while the service is running and applies to the next request. Nothing
        // connects to it here; the test only compares the addresses as text.
        service.data().artworkOrigin = QStringLiteral("https://127.0.0.1:8443");
        const QByteArray rewritten = fetch(service.baseUrl(), QStringLiteral("get_vod_streams"));
        // Empty bytes would pass this check too, so the next one, which needs a real first row, is
        // what proves that the list arrived.
        QVERIFY(!rewritten.contains(FakeService::demoArtworkPlaceholder().toUtf8()));
        QVERIFY(QJsonDocument::fromJson(rewritten).array().at(0).toObject().value(QStringLiteral("stream_icon"))
                    .toString().startsWith(QStringLiteral("https://127.0.0.1:8443/posters/movie-")));
        // Actions the data set lacks answer as before.
        QCOMPARE(QJsonDocument::fromJson(fetch(service.baseUrl(), QStringLiteral("get_short_epg"))).object()
                     .value(QStringLiteral("epg_listings")), QJsonValue(QJsonArray()));
    }

    void listsInPlaceOfTheCatalogueAreServedOnTheArtworkOriginToo()
    {
        FakeService service;
        QVERIFY(service.listen());
        const DemoCatalogue catalogue = makeDemoCatalogue(DemoCatalogueSize::standard());
        // Here the list is held in memory and demoDir stays unset, so the artwork rewriting is
        // tested apart from reading files.
        service.data().providerLists.insert(QStringLiteral("get_series"),
                                            demoProviderList(catalogue, QStringLiteral("get_series")));
        service.data().artworkOrigin = QStringLiteral("https://127.0.0.1:8443");
        const QByteArray rewritten = fetch(service.baseUrl(), QStringLiteral("get_series"));
        QVERIFY(!rewritten.contains(FakeService::demoArtworkPlaceholder().toUtf8()));
        const QJsonArray series = QJsonDocument::fromJson(rewritten).array();
        QCOMPARE(series.size(), DemoCatalogueSize::standard().series);
        // One rewritten cover is enough, as a series may have none; the check above already rules
        // out leftover placeholders.
        QVERIFY(std::any_of(series.begin(), series.end(), [](const QJsonValue &row) {
            return row[QStringLiteral("cover")].toString().startsWith(QStringLiteral("https://127.0.0.1:8443/posters/series-"));
        }));
    }

    void aRepositoryBrowsesTheDataSet()
    {
        RepositoryHarness h;
        QVERIFY(writeDemoCatalogue(h.dir.path() + QStringLiteral("/demo"), makeDemoCatalogue(DemoCatalogueSize::standard())));
        // Must be set before signIn, whose forced refresh starts the catalogue loads.
        h.service.data().demoDir = h.dir.path() + QStringLiteral("/demo");
        QVERIFY(h.signIn());
        // Can be read without a further wait, because signIn returns true only once the repository
        // is no longer busy.
        QCOMPARE(h.d().catalogRows.value(QStringLiteral("movie")).size(), DemoCatalogueSize::standard().movies);
        QCOMPARE(h.d().catalogRows.value(QStringLiteral("series")).size(), DemoCatalogueSize::standard().series);
        QVERIFY(!h.d().catalogRows.value(QStringLiteral("live")).isEmpty());
        // Shelves may still be on their way after sign-in, so this waits up to the default five
        // seconds.
        QVERIFY(waitFor([&] { return !h.repository->shelves().isEmpty(); }));
        QVERIFY(!h.repository->hero().isEmpty());
    }

    void theProgramServesTheDataSet()
    {
        // The path of the program comes from the environment; without it the test fails instead of
        // being skipped.
        const QString program = qEnvironmentVariable("ZENVARO_FAKE_SERVICE");
        QVERIFY2(!program.isEmpty(), "ZENVARO_FAKE_SERVICE is not set");
        TempDataDir dir;
        QVERIFY(writeDemoCatalogue(dir.path(), makeDemoCatalogue(DemoCatalogueSize::standard())));
        // Declared after the folder, so it is destroyed first: if a check fails midway, QProcess
        // kills the program before its data is removed.
        QProcess process;
        process.start(program, {QStringLiteral("--print-base"), QStringLiteral("--data"), dir.path()});
        QVERIFY(process.waitForStarted(10000));
        // Waits for a complete line, since readLine could otherwise return only part of the base
        // address.
        QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 15000);
        const QUrl base(QString::fromUtf8(process.readLine().trimmed()));
        QCOMPARE(QJsonDocument::fromJson(fetch(base, QStringLiteral("get_series"))).array().size(),
                 DemoCatalogueSize::standard().series);
        // A result of 0 only says that the signal was sent; the wait that follows shows that the
        // program really ends on it.
        QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
        QVERIFY(process.waitForFinished(15000));
    }
};

// Creates a QCoreApplication, which gives the network and process classes their event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestDemoCatalogue)
#include "tst_democatalogue.moc"
