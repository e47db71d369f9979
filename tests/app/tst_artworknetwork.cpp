/*
 * Builds image network managers through ArtworkFactory and checks how their fetches end on
 * loopback servers: with which error, after how many bytes and after how many requests. A test
 * registers a reply for a path, creates a manager and usually hands it to fetch, which waits for
 * the end and returns an Outcome. init gives each test and data row a new TLS server and an empty
 * artwork cache directory, so no earlier image can answer. The last test takes the same route
 * through a QQmlEngine and reads the state of an Image instead.
 */
#include "app/artworknetwork.h"

#include "support/fakehttpserver.h"
#include "support/imagebytes.h"
#include "support/testtls.h"

#include <QDir>
#include <QImage>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

// Lets a FakeReply travel in a QVariant, which the data tables need for their reply column.
Q_DECLARE_METATYPE(FakeReply)

namespace {

constexpr qint64 limit = ArtworkNetwork::maximumReplyBytes;

// A reply's end: its error and how many bytes were read.
struct Outcome
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    qint64 bytes = 0;
    // Stays 0 when no HTTP status arrived, because an invalid attribute converts to 0.
    int status = 0;
};

// Bytes of a body produced while they are sent.
FakeReply body(qint64 size)
{
    // The generator ignores the offset and fills whatever is asked for, so a body just over the
    // limit is never held here in one piece.
    return FakeReply::stream(200, size, [](qint64, qint64 maxBytes) { return QByteArray(int(maxBytes), 'a'); },
                             QByteArrayLiteral("image/jpeg"));
}

// The same bytes in chunks, with no length announced.
FakeReply unannouncedBody(qint64 size)
{
    // The chunk is what remains, clamped to the request. With size 100 and maxBytes 64, offset 0
    // gives 64 bytes, offset 64 gives 36 and offset 100 gives none. The clamp at 0 also keeps a
    // later offset from asking for a negative length.
    return FakeReply::endless([size](qint64 offset, qint64 maxBytes) {
        return QByteArray(int(qBound<qint64>(0, size - offset, maxBytes)), 'a');
    }, QByteArrayLiteral("image/jpeg"));
}

} // namespace

// The image network of the QML engine, against TLS and plain servers of the
// test's own on loopback.
class ArtworkNetworkTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeHttpServer> m_tls;

    // Turns the asynchronous request into a plain call by running the event loop. A wait that runs
    // out only warns, so the Outcome then describes an unfinished reply and the caller's
    // comparisons must notice it.
    Outcome fetch(QNetworkAccessManager &network, const QUrl &url, int waitMs = 30000)
    {
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
        Outcome outcome;
        // Read once it has finished, as the image reader does.
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // A reply that has already finished will not emit the signal again, so waiting for it
        // would use up the whole time.
        if (!reply->isFinished() && !finished.wait(waitMs))
            qWarning("no end within %d ms", waitMs);
        // An aborted reply can be closed already, and a closed device must not be read; it counts
        // as 0 bytes.
        outcome.bytes = reply->isOpen() ? reply->readAll().size() : 0;
        outcome.error = reply->error();
        outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return outcome;
    }

    QUrl tlsUrl(const QString &path) const { return m_tls->url(path); }

private slots:
    void initTestCase()
    {
        // Must come before init uses the cache directory: test mode moves the standard paths, so
        // the removal there does not touch the user's real cache.
        QStandardPaths::setTestModeEnabled(true);
        // Without this the TLS handshakes with the test's own server would fail and no reply would
        // arrive.
        QVERIFY(TestTls::trustCertificateAuthority());
    }

    void init()
    {
        QDir(ArtworkFactory::cacheDirectory()).removeRecursively();
        m_tls = std::make_unique<FakeHttpServer>();
        QVERIFY(m_tls->listenTls(TestTls::serverConfiguration()));
        QCOMPARE(m_tls->baseUrl().scheme(), QStringLiteral("https"));
    }

    // Managers and replies are locals of the tests, so they are gone before the server is.
    void cleanup() { m_tls.reset(); }

    void defaultTransferTimeoutIsTwentySeconds()
    {
        ArtworkFactory factory;
        QCOMPARE(factory.transferTimeoutMs(), 20000);
        // Created without a parent, so the unique_ptr is the only owner.
        std::unique_ptr<QNetworkAccessManager> network(factory.create(nullptr));
        QCOMPARE(network->transferTimeout(), 20000);
    }

    void eachManagerHasItsOwnDiskCache()
    {
        ArtworkFactory factory;
        // Owns both managers. It is declared after the factory and therefore destroyed first, so
        // the managers never outlive the factory.
        QObject owner;
        QNetworkAccessManager *first = factory.create(&owner);
        QNetworkAccessManager *second = factory.create(&owner);
        QVERIFY(qobject_cast<ArtworkNetwork *>(first));
        QCOMPARE(first->parent(), &owner);
        QVERIFY(first != second);
        auto *cache = qobject_cast<QNetworkDiskCache *>(first->cache());
        QVERIFY(cache);
        QVERIFY(cache != second->cache());
        // As a child of its manager the cache is deleted with it, and two managers never share one
        // cache object.
        QCOMPARE(cache->parent(), first);
        QCOMPARE(cache->cacheDirectory(), QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                                              .filePath(QStringLiteral("artwork")) + QLatin1Char('/'));
        // 160 MiB: 160 * 1024 * 1024 = 167772160.
        QCOMPARE(cache->maximumCacheSize(), qint64(167772160));
    }

    // Tries both sides of the limit with and without an announced length. An announced length can
    // be judged from the header; without one the excess shows only while the bytes arrive.
    void sizeGuard_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("loads");
        QTest::newRow("exactly 8 MiB") << body(limit) << true;
        QTest::newRow("one byte more") << body(limit + 1) << false;
        QTest::newRow("exactly 8 MiB, length not announced") << unannouncedBody(limit) << true;
        QTest::newRow("one byte more, length not announced") << unannouncedBody(limit + 1) << false;
        // Only the announced length is too large; the bytes sent are few and then nothing comes.
        QTest::newRow("announced length over 8 MiB")
            << FakeReply::raw(200, QByteArray(1024, 'a'), QByteArrayLiteral("image/jpeg"))
                   .withHeader("Content-Length", QByteArray::number(limit + 1))
            << false;
    }

    void sizeGuard()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, loads);
        m_tls->on("GET", QStringLiteral("/poster.jpg"), reply);
        // A time-out far beyond the wait: only the size guard can end the announced reply early.
        ArtworkFactory factory(10 * 60 * 1000);
        std::unique_ptr<QNetworkAccessManager> network(factory.create(nullptr));
        const Outcome outcome = fetch(*network, tlsUrl(QStringLiteral("/poster.jpg")));
        if (loads) {
            QCOMPARE(outcome.error, QNetworkReply::NoError);
            QCOMPARE(outcome.bytes, limit);
        } else {
            // If the guard did not act, fetch would give up after 30 seconds with no error set,
            // and this comparison would fail.
            QCOMPARE(outcome.error, QNetworkReply::OperationCanceledError);
            QVERIFY(outcome.bytes <= limit);
        }
    }

    void httpsToHttpIsNotFollowed()
    {
        FakeHttpServer plain;
        // The plain server really listens and has the image, so a redirect that was followed would
        // succeed and be counted below.
        QVERIFY(plain.listen());
        plain.on("GET", QStringLiteral("/poster.jpg"), body(16));
        m_tls->on("GET", QStringLiteral("/moved.jpg"),
                  FakeReply::redirect(302, plain.url(QStringLiteral("/poster.jpg")).toEncoded()));
        ArtworkFactory factory;
        std::unique_ptr<QNetworkAccessManager> network(factory.create(nullptr));
        const Outcome outcome = fetch(*network, tlsUrl(QStringLiteral("/moved.jpg")));
        QCOMPARE(outcome.error, QNetworkReply::InsecureRedirectError);
        QCOMPARE(outcome.bytes, 0);
        QCOMPARE(m_tls->count("GET", QStringLiteral("/moved.jpg")), 1);
        QCOMPARE(plain.requests().size(), 0);
    }

    void saferRedirectsAreFollowed_data()
    {
        QTest::addColumn<bool>("fromPlain");
        QTest::newRow("https to https") << false;
        QTest::newRow("http to https") << true;
    }

    void saferRedirectsAreFollowed()
    {
        QFETCH(bool, fromPlain);
        FakeHttpServer plain;
        QVERIFY(plain.listen());
        const QByteArray target = tlsUrl(QStringLiteral("/poster.jpg")).toEncoded();
        m_tls->on("GET", QStringLiteral("/poster.jpg"), body(16));
        // Both servers offer /moved.jpg and both point to the TLS image; the row only picks which
        // one is asked first.
        m_tls->on("GET", QStringLiteral("/moved.jpg"), FakeReply::redirect(301, target));
        plain.on("GET", QStringLiteral("/moved.jpg"), FakeReply::redirect(302, target));
        ArtworkFactory factory;
        std::unique_ptr<QNetworkAccessManager> network(factory.create(nullptr));
        const QUrl start = fromPlain ? plain.url(QStringLiteral("/moved.jpg")) : tlsUrl(QStringLiteral("/moved.jpg"));
        const Outcome outcome = fetch(*network, start);
        QCOMPARE(outcome.error, QNetworkReply::NoError);
        QCOMPARE(outcome.bytes, 16);
        QCOMPARE(m_tls->count("GET", QStringLiteral("/poster.jpg")), 1);
    }

    void stalledTransferEnds_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("silent after part of the body") << body(4096).stallingAfter(100);
        QTest::newRow("no answer at all") << FakeReply::hanging();
    }

    void stalledTransferEnds()
    {
        QFETCH(FakeReply, reply);
        m_tls->on("GET", QStringLiteral("/poster.jpg"), reply);
        // With 300 ms the time-out ends the reply long before fetch stops waiting. The body of
        // 4096 bytes is far below the size limit, so the guard is not what cancels it.
        ArtworkFactory factory(300);
        std::unique_ptr<QNetworkAccessManager> network(factory.create(nullptr));
        const Outcome outcome = fetch(*network, tlsUrl(QStringLiteral("/poster.jpg")));
        QCOMPARE(outcome.error, QNetworkReply::OperationCanceledError);
        QVERIFY(outcome.bytes < 4096);
    }

    void repeatedImagesComeFromTheDiskCache()
    {
        // The max-age keeps the stored reply fresh for an hour, so it may be used again without
        // asking the server.
        m_tls->on("GET", QStringLiteral("/poster.jpg"), body(2048).withHeader("Cache-Control", "max-age=3600"));
        ArtworkFactory factory;
        std::unique_ptr<QNetworkAccessManager> network(factory.create(nullptr));
        QCOMPARE(fetch(*network, tlsUrl(QStringLiteral("/poster.jpg"))).bytes, 2048);
        // A second manager has a cache object of its own, so a hit can only come from the
        // directory on disk.
        std::unique_ptr<QNetworkAccessManager> later(factory.create(nullptr));
        // Requested by hand because an Outcome does not carry the attribute that tells a cached
        // reply.
        std::unique_ptr<QNetworkReply> reply(later->get(QNetworkRequest(tlsUrl(QStringLiteral("/poster.jpg")))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(reply->isFinished() || finished.wait(30000));
        QCOMPARE(reply->readAll().size(), 2048);
        QCOMPARE(reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool(), true);
        QCOMPARE(m_tls->count("GET", QStringLiteral("/poster.jpg")), 1);
    }

    // The engine asks the factory for the manager of its image thread.
    void qmlImagesLoadThroughTheFactory_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("status");
        QImage image(6, 9, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QTest::newRow("small poster") << FakeReply::raw(200, encodedImage(image, "PNG"), QByteArrayLiteral("image/png")) << QStringLiteral("ready");
        QTest::newRow("oversized poster") << body(limit + 1) << QStringLiteral("error");
    }

    void qmlImagesLoadThroughTheFactory()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, status);
        m_tls->on("GET", QStringLiteral("/poster.png"), reply);
        ArtworkFactory factory;
        QQmlEngine engine;
        // Has to be set before the Image is created. The engine does not own the factory, which is
        // therefore declared first and outlives it.
        engine.setNetworkAccessManagerFactory(&factory);
        QQmlComponent component(&engine);
        // The state stays empty while the image is loading, so the first non-empty value is the
        // final result. With cache set to false the pixmap cache is left out.
        component.setData("import QtQuick\nImage { asynchronous: true; cache: false\n"
                          "  property string state: status === Image.Ready ? 'ready' : status === Image.Error ? 'error' : ''\n}",
                          QUrl());
        std::unique_ptr<QObject> item(component.createWithInitialProperties(
            {{QStringLiteral("source"), tlsUrl(QStringLiteral("/poster.png"))}}));
        QVERIFY2(item, qPrintable(component.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(!item->property("state").toString().isEmpty(), 30000);
        QCOMPARE(item->property("state").toString(), status);
        QCOMPARE(m_tls->count("GET", QStringLiteral("/poster.png")), 1);
    }
};

QTEST_MAIN(ArtworkNetworkTest)
#include "tst_artworknetwork.moc"
