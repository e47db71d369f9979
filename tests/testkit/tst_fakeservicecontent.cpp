/*
 * Requests content from the fake service over HTTP and follows how changes to its data() alter the
 * answers. send() signs in with the demo token unless told otherwise, so tests of other ways in
 * pass an empty or foreign one. Stream tests write a clip into a temporary folder first and then
 * point the service at it, with bytes chosen so that a wrong offset shows. Two tests go round
 * FakeService: one drives a bare FakeHttpServer, the other starts the service as a separate
 * program and learns its address from the output.
 */
#include "catalog/epg.h"
#include "support/fakeservice.h"
#include "support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <signal.h>

// What the fake service serves besides the account: series information and
// short guides, the personal library, and the streams of movies, episodes
// and live channels.
namespace {

// The status stays 0 when no HTTP response came, which no expected code equals.
struct Answer
{
    int status = 0;
    QByteArray body;
};

// Sends any method with an optional body, token and byte range, and waits up to 15 seconds. An
// empty argument leaves its header out.
Answer send(const QUrl &url, const QByteArray &method = "GET", const QByteArray &body = QByteArray(),
            const QByteArray &bearer = "demo-access-token", const QByteArray &range = QByteArray())
{
    // The manager is the reply's parent, so it has to be declared first and destroyed last;
    // otherwise the reply would be deleted twice.
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer);
    if (!body.isEmpty())
        request.setRawHeader("Content-Type", "application/json");
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    // sendCustomRequest() sends the body with any method, which the DELETE requests of the library
    // rely on.
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // The state is checked before waiting, because a finished reply does not emit its signal a
    // second time.
    if (!reply->isFinished() && !finished.wait(15000))
        return {};
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

QByteArray refBody(const QJsonObject &reference)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("ref"), reference}}).toJson(QJsonDocument::Compact);
}

// The source and its version are fixed, so entries built here differ by kind and id alone.
QJsonObject reference(const QString &kind, const QString &id)
{
    return {{QStringLiteral("source"), QStringLiteral("personal")},
            {QStringLiteral("sourceVersion"), QStringLiteral("demo-v1")},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("id"), id}};
}

// The query is appended as it stands after the credentials, so it must not begin with "&" and has
// to be encoded already.
QUrl providerUrl(const FakeService &service, const QString &query)
{
    return service.url(QStringLiteral("/player_api.php?username=demo-viewer&password=demo-secret&") + query);
}

// Succeeds only if every byte was accepted. The file is closed when the function returns, so its
// content is flushed before the service opens it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// 256 bytes 0..255, so that every offset of the clip is recognisable.
QByteArray clipBytes()
{
    // The value of a byte equals its offset, so a range starting at 100 must begin with the byte
    // 100.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

} // namespace

class TestFakeServiceContent : public QObject
{
    Q_OBJECT

private slots:
    void streamsAreFoundByTheCredentialsInTheirPath()
    {
        TempDataDir dir;
        QVERIFY(writeFile(dir.path() + QStringLiteral("/movie.mp4"), clipBytes()));
        FakeService service;
        QVERIFY(service.listen());
        // The slash and the space both need encoding in a path, and a slash decoded too early
        // would split the segment.
        service.data().providerPassword = QStringLiteral("a/b c");
        service.data().movieClip = dir.path() + QStringLiteral("/movie.mp4");

        // A "/" of the password arrives as %2F and stays in its segment.
        const QString good = QStringLiteral("/movie/demo-viewer/a%2Fb%20c/101.mp4");
        const Answer whole = send(service.url(good));
        QCOMPARE(whole.status, 200);
        QCOMPARE(whole.body, clipBytes());
        // The log keeps the target as it was sent, with %2F and %20 still encoded.
        QCOMPARE(service.server().requests().last().target, good.toUtf8());

        // Both ends of a range are included, so 100-103 is four bytes. The token is empty: the
        // credentials in the path are enough.
        const Answer part = send(service.url(good), "GET", {}, {}, "bytes=100-103");
        QCOMPARE(part.status, 206);
        QCOMPARE(part.body, clipBytes().mid(100, 4));

        // An unencoded slash makes one segment too many, so the path matches no stream and gives
        // 404. The next request has the right shape but a wrong password and gives 401.
        QCOMPARE(send(service.url(QStringLiteral("/movie/demo-viewer/a/b%20c/101.mp4"))).status, 404);
        QCOMPARE(send(service.url(QStringLiteral("/movie/demo-viewer/other/101.mp4"))).status, 401);
        QCOMPARE(send(service.url(QStringLiteral("/series/demo-viewer/a%2Fb%20c/101.mp4"))).status, 404); // no clip
        // The credentials are right, but this first segment is no kind of stream the service
        // knows.
        QCOMPARE(send(service.url(QStringLiteral("/radio/demo-viewer/a%2Fb%20c/101.mp4"))).status, 404);
    }

    void aLiveChannelNeverEnds()
    {
        TempDataDir dir;
        QVERIFY(writeFile(dir.path() + QStringLiteral("/live.ts"), clipBytes()));
        FakeService service;
        QVERIFY(service.listen());
        service.data().liveClip = dir.path() + QStringLiteral("/live.ts");

        QNetworkAccessManager network;
        // send() waits for the end of a reply, which never comes here, so the test collects the
        // data itself as it arrives.
        std::unique_ptr<QNetworkReply> reply(
            network.get(QNetworkRequest(service.url(QStringLiteral("/live/demo-viewer/demo-secret/9001.ts")))));
        QByteArray received;
        QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { received += reply->readAll(); });
        // Ten times the clip is 2560 bytes, more than the file holds, so reaching it shows that
        // the clip is repeated. A reply that ends early stops the wait and fails the next check.
        QVERIFY(QTest::qWaitFor([&] { return received.size() >= 10 * 256 || reply->isFinished(); }, 15000));
        QVERIFY(!reply->isFinished());
        QCOMPARE(reply->rawHeader("Transfer-Encoding"), QByteArray("chunked"));
        // The first 768 bytes must be three whole clips in a row, which shows that each round
        // begins again at offset 0 without a gap.
        QCOMPARE(received.left(3 * 256), clipBytes() + clipBytes() + clipBytes());
        // The body has no end of its own, so the client has to break it off.
        reply->abort();
    }

    void aChunkedBodyThatRunsDryEnds()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        // The producer is asked with the offset reached so far and a limit. With a limit of 4 it
        // would give 4, 4 and 2 bytes, and then at offset 10 the empty array that ends the body.
        server.on("GET", QStringLiteral("/chunks"), FakeReply::endless([](qint64 offset, qint64 maxBytes) {
                      return offset >= 10 ? QByteArray() : QByteArray(int(qMin<qint64>(maxBytes, 10 - offset)), 'c');
                  }));
        const Answer answer = send(server.url(QStringLiteral("/chunks")));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body, QByteArray(10, 'c'));
        // The connection stays usable after the last chunk.
        QCOMPARE(send(server.url(QStringLiteral("/chunks"))).body, QByteArray(10, 'c'));
    }

    void theLibraryChangesOnlyForConfirmedChanges()
    {
        FakeService service;
        QVERIFY(service.listen());
        const QUrl library = service.url(QStringLiteral("/me/personal-library"));
        const QUrl favorites = service.url(QStringLiteral("/me/personal-library/favorites"));
        const QUrl watched = service.url(QStringLiteral("/me/personal-library/watched"));
        QCOMPARE(send(library, "GET", {}, "stranger").status, 401);

        // A confirmed change answers ok and is stored. The movie is added and later removed, so
        // only the live channel remains in the list below.
        QCOMPARE(send(favorites, "PUT", refBody(reference(QStringLiteral("movie"), QStringLiteral("101")))).body,
                 QByteArray("{\"ok\":true}"));
        QCOMPARE(send(favorites, "PUT", refBody(reference(QStringLiteral("live"), QStringLiteral("9001")))).status, 200);
        QCOMPARE(send(favorites, "DELETE", refBody(reference(QStringLiteral("movie"), QStringLiteral("101")))).status, 200);
        QCOMPARE(send(watched, "PUT", refBody(reference(QStringLiteral("episode"), QStringLiteral("77")))).status, 200);
        QJsonObject body = QJsonDocument::fromJson(send(library).body).object();
        // The whole array is compared, so the reference must come back exactly as it was sent.
        QCOMPARE(body.value(QStringLiteral("favorites")).toArray(),
                 (QJsonArray{reference(QStringLiteral("live"), QStringLiteral("9001"))}));
        QCOMPARE(body.value(QStringLiteral("watched")).toArray().size(), 1);

        // The pair is the status and the ok flag of the answer. With 200 but false, the channel
        // must stay a favourite.
        service.data().favoriteChange = {200, false};
        QCOMPARE(send(favorites, "DELETE", refBody(reference(QStringLiteral("live"), QStringLiteral("9001")))).body,
                 QByteArray("{\"ok\":false}"));
        // Now the flag is true but the status is an error, and again nothing may be removed: a
        // change needs both to be good.
        service.data().favoriteChange = {500, true};
        QCOMPARE(send(favorites, "DELETE", refBody(reference(QStringLiteral("live"), QStringLiteral("9001")))).status, 500);
        // The same holds for the watched list, so episode 78 is not added and the count stays at
        // 1.
        service.data().watchedMark = {503, false};
        QCOMPARE(send(watched, "PUT", refBody(reference(QStringLiteral("episode"), QStringLiteral("78")))).status, 503);
        body = QJsonDocument::fromJson(send(library).body).object();
        QCOMPARE(body.value(QStringLiteral("favorites")).toArray().size(), 1);
        QCOMPARE(body.value(QStringLiteral("watched")).toArray().size(), 1);

        // This status concerns reading the library; the changes have settings of their own.
        service.data().libraryStatus = 500;
        QCOMPARE(send(library).status, 500);
        // The DELETE bodies are in the log.
        QVERIFY(service.server().requests("DELETE", QStringLiteral("/me/personal-library/favorites")).first().body.contains("\"101\""));
    }

    void seriesInformationAndGuidesPerId()
    {
        FakeService service;
        QVERIFY(service.listen());
        const QJsonObject scripted{{QStringLiteral("episodes"), QJsonObject{{QStringLiteral("1"), QJsonArray()}}}};
        // Scripted replies are kept under the id as text, and the object is returned unchanged.
        service.data().seriesInfo.insert(QStringLiteral("501"), scripted);
        QCOMPARE(QJsonDocument::fromJson(send(providerUrl(service, QStringLiteral("action=get_series_info&series_id=501"))).body).object(),
                 scripted);
        // Unlisted ids answer an empty reply unless details are generated.
        QCOMPARE(QJsonDocument::fromJson(send(providerUrl(service, QStringLiteral("action=get_series_info&series_id=502"))).body)
                     .object().value(QStringLiteral("episodes")).toObject(), QJsonObject());
        // The same id 502 that just gave no episodes now gets generated ones, so the switch takes
        // effect on a running service.
        service.data().generatedDetails = true;
        const QJsonObject generated =
            QJsonDocument::fromJson(send(providerUrl(service, QStringLiteral("action=get_series_info&series_id=502"))).body).object();
        QVERIFY(!generated.value(QStringLiteral("episodes")).toObject().isEmpty());

        const QJsonObject guide =
            QJsonDocument::fromJson(send(providerUrl(service, QStringLiteral("action=get_short_epg&stream_id=9001&limit=24"))).body)
                .object();
        // The guide goes through the catalogue's own parser, so the test also shows that the
        // generated format can be read by it.
        const QVariantList programmes = parseEpg(guide);
        // The limit of 24 is an upper bound; the generated guide has 12 programmes.
        QCOMPARE(programmes.size(), 12);
        // Titles come in Base64 and read as Turkish text.
        QVERIFY(!programmes.first().toMap().value(QStringLiteral("title")).toString().isEmpty());
        // Base64 contains no spaces, so a space in the raw title would mean that it was sent as
        // plain text.
        QVERIFY(!guide.value(QStringLiteral("epg_listings")).toArray().first().toObject().value(QStringLiteral("title"))
                     .toString().contains(QLatin1Char(' ')));

        // One entry more than the limit of 24 in the request. Scripted listings are sent whole,
        // which lets a test hand a client more than it asked for.
        QJsonArray tooMany;
        for (int i = 0; i < 25; ++i)
            tooMany.append(QJsonObject{{QStringLiteral("title"), QStringLiteral("SGFiZXI=")}});
        service.data().epgListings.insert(QStringLiteral("9002"), tooMany);
        const QJsonObject full =
            QJsonDocument::fromJson(send(providerUrl(service, QStringLiteral("action=get_short_epg&stream_id=9002&limit=24"))).body)
                .object();
        QCOMPARE(full.value(QStringLiteral("epg_listings")).toArray().size(), 25);
    }

    void aRefusedProviderSession()
    {
        FakeService service;
        QVERIFY(service.listen());
        QCOMPARE(send(service.url(QStringLiteral("/me/provider-session"))).status, 200);
        // The token is the same as in the accepted request above, so the 403 comes from this
        // setting alone.
        service.data().providerSessionStatus = 403;
        QCOMPARE(send(service.url(QStringLiteral("/me/provider-session"))).status, 403);
    }

    void theProgramServesTheClipsOfItsMediaFolder()
    {
        // The path of the program comes from the environment. Without it the test fails with a
        // message and is not skipped.
        const QString program = qEnvironmentVariable("ZENVARO_FAKE_SERVICE");
        QVERIFY2(!program.isEmpty(), "ZENVARO_FAKE_SERVICE is not set");
        TempDataDir dir;
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/media")));
        // Only an episode clip is placed in the folder, before the program starts. The movie
        // request below therefore finds nothing and gets 404.
        QVERIFY(writeFile(dir.path() + QStringLiteral("/media/episode.mp4"), clipBytes()));
        QProcess process;
        process.start(program, {QStringLiteral("--print-base"), QStringLiteral("--data"), dir.path()});
        QVERIFY(process.waitForStarted(10000));
        // The program prints its base address as a line. Waiting for a complete line keeps
        // readLine() from returning half an address.
        QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 15000);
        const QString base = QString::fromUtf8(process.readLine().trimmed());
        // No token is sent, and the first ten bytes of the clip come back as a partial reply with
        // 206.
        const Answer episode = send(QUrl(base + QStringLiteral("/series/demo-viewer/demo-secret/500101.mp4")), "GET", {},
                                    {}, "bytes=0-9");
        QCOMPARE(episode.status, 206);
        QCOMPARE(episode.body, clipBytes().left(10));
        QCOMPARE(send(QUrl(base + QStringLiteral("/movie/demo-viewer/demo-secret/100001.mp4"))).status, 404);
        const QJsonObject info =
            QJsonDocument::fromJson(send(QUrl(base + QStringLiteral("/player_api.php?username=demo-viewer&password=demo-secret"
                                                                    "&action=get_series_info&series_id=500001")))
                                        .body)
                .object();
        // Nothing was scripted for this series, so the program itself provides episodes for it.
        QVERIFY(!info.value(QStringLiteral("episodes")).toObject().isEmpty());
        // kill() returns 0 once the signal could be sent. The test then requires that the process
        // ends within 15 seconds and does not look at its exit code.
        QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
        QVERIFY(process.waitForFinished(15000));
    }
};

// The requests and the process need the event loop of the QCoreApplication that this main creates.
// The moc include below belongs to the Q_OBJECT class defined above.
QTEST_GUILESS_MAIN(TestFakeServiceContent)
#include "tst_fakeservicecontent.moc"
