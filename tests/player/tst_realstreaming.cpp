#include "player/desktopplayer.h"
#include "player/nativevideosurface.h"
#include "support/fakehttpserver.h"
#include "videofixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

// Real libVLC from the application folder against loopback servers of the
// test's own that end, break off, stall or refuse. The player's clock is the
// wall clock plus an offset a test can move, so a watch of many seconds is
// reached without waiting for it.
namespace {

constexpr int kEventTimeoutMs = 20000;

struct MovableClock
{
    std::shared_ptr<qint64> offset = std::make_shared<qint64>(0);
    std::function<qint64()> fn() const
    {
        auto shared = offset;
        return [shared] { return QDateTime::currentMSecsSinceEpoch() + *shared; };
    }
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRealStreaming : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QString error;
        QVERIFY2(makeSolidClip(clipPath(QStringLiteral("short.mp4")), QStringLiteral("blue"), 2, &error),
                 qPrintable(error));
        QVERIFY2(makeSolidClip(clipPath(QStringLiteral("long.mp4")), QStringLiteral("green"), 20, &error),
                 qPrintable(error));
        m_files = std::make_unique<LoopbackFileServer>(m_folder.path());
        QVERIFY(m_files->isListening());
        QVERIFY(m_server.listen());
        QVERIFY(m_view.ready());
    }

    void shortClipPlayedToTheEnd()
    {
        Player p(m_view);
        QSignalSpy progress(&p.player, &DesktopPlayer::progress);
        p.player.open(media(m_files->url(QStringLiteral("short.mp4"))));
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(3).toBool(), kEventTimeoutMs);

        const QVariantList last = progress.last();
        QCOMPARE(last.at(0).toMap().value(QStringLiteral("id")).toString(), QStringLiteral("1"));
        const qint64 position = last.at(1).toLongLong();
        const qint64 duration = last.at(2).toLongLong();
        QCOMPARE(duration, 2000);
        QVERIFY2(duration - position <= 2000, qPrintable(QString::number(position)));
        QCOMPARE(p.player.positionMs(), position);
        QCOMPARE(p.player.error(), QString());
        QVERIFY(p.player.active());
        QVERIFY(!p.player.wantPlaying());
        QCOMPARE(progress.count(), std::count_if(progress.cbegin(), progress.cend(),
                                                 [](const QVariantList &args) { return !args.at(3).toBool(); })
                                       + 1);  // one end, reported once
    }

    void serverClosingEarly()
    {
        // No byte ranges on offer: libVLC cannot ask for the rest.
        const QByteArray clip = readFile(clipPath(QStringLiteral("long.mp4")));
        const QString path = QStringLiteral("/early.mp4");
        m_server.on("GET", path, FakeReply::raw(200, clip, "video/mp4").closingAfter(clip.size() / 10));
        Player p(m_view);
        QSignalSpy progress(&p.player, &DesktopPlayer::progress);
        p.player.open(media(m_server.url(path)));
        QTRY_COMPARE_WITH_TIMEOUT(p.player.error(),
                                  QStringLiteral("İçerik tamamlanmadan bağlantı kesildi. Yeniden açabilirsin."),
                                  kEventTimeoutMs);
        QCOMPARE(p.player.durationMs(), 20000);  // the index came first
        QVERIFY(p.player.positionMs() < 10000);
        QVERIFY(p.player.active());
        QVERIFY(std::none_of(progress.cbegin(), progress.cend(),
                             [](const QVariantList &args) { return args.at(3).toBool(); }));
        QCOMPARE(m_server.count("GET", path), 1);
    }

    void serverStalling()
    {
        // Half the clip, well past what libVLC reads ahead, then silence on
        // an open connection: the picture freezes with no event from libVLC.
        const QByteArray clip = readFile(clipPath(QStringLiteral("long.mp4")));
        const QString path = QStringLiteral("/stall.mp4");
        m_server.on("GET", path, FakeReply::raw(200, clip, "video/mp4").stallingAfter(clip.size() / 2));
        Player p(m_view);
        QSignalSpy refresh(&p.player, &DesktopPlayer::refreshRequested);
        p.player.open(media(m_server.url(path)));
        QTRY_VERIFY_WITH_TIMEOUT(p.player.hasVideoFrame(), kEventTimeoutMs);
        QVERIFY(waitUntilPositionRests(p.player, 1500));
        QVERIFY2(p.player.positionMs() > 1000 && p.player.positionMs() < 15000,
                 qPrintable(QString::number(p.player.positionMs())));
        QVERIFY(p.player.playing());
        QCOMPARE(refresh.count(), 0);

        *p.clock.offset += 12000;  // the rest of the twelve quiet seconds
        QTRY_COMPARE_WITH_TIMEOUT(refresh.count(), 1, 5000);
        QVERIFY(p.player.reconnecting());
        QCOMPARE(refresh.first().first().toMap().value(QStringLiteral("id")).toString(), QStringLiteral("1"));
        QCOMPARE(m_server.count("GET", path), 1);
    }

    void notFound()
    {
        // Every fresh media map the repository would hand back fails the same way.
        const QVariantMap missing = media(m_server.url(QStringLiteral("/missing.mp4")));
        Player p(m_view);
        QSignalSpy refresh(&p.player, &DesktopPlayer::refreshRequested);
        connect(&p.player, &DesktopPlayer::refreshRequested, &p.player, [&p, missing] { p.player.open(missing); },
                Qt::QueuedConnection);
        p.player.open(missing);
        QTRY_COMPARE_WITH_TIMEOUT(p.player.error(), QStringLiteral("Yayın açılamadı. Daha sonra tekrar deneyebilirsin."),
                                  kEventTimeoutMs);
        QCOMPARE(refresh.count(), 2);
        QVERIFY(!p.player.reconnecting());
        // libVLC tries more than once per open; each open reached the server.
        QVERIFY(m_server.count("GET", QStringLiteral("/missing.mp4")) >= 3);
    }

private:
    // Waits until the shown position has not moved for `quietMs` of real time.
    static bool waitUntilPositionRests(const DesktopPlayer &player, qint64 quietMs)
    {
        qint64 seen = player.positionMs();
        QElapsedTimer still;
        still.start();
        return QTest::qWaitFor(
            [&] {
                if (player.positionMs() != seen) {
                    seen = player.positionMs();
                    still.restart();
                }
                return still.elapsed() >= quietMs;
            },
            kEventTimeoutMs);
    }

    struct Player
    {
        explicit Player(VideoTestWindow &view) : player(nullptr, false, PlayerOptions{{}, clock.fn(), true})
        {
            player.setSurface(view.surface->surfaceHandle());
        }
        MovableClock clock;
        DesktopPlayer player;
    };

    QString clipPath(const QString &name) const { return m_folder.filePath(name); }

    static QVariantMap media(const QUrl &url) { return loopbackMovie(url, QStringLiteral("Klip")); }

    QTemporaryDir m_folder;
    std::unique_ptr<LoopbackFileServer> m_files;
    FakeHttpServer m_server;
    VideoTestWindow m_view;
};

QTEST_MAIN(TestRealStreaming)
#include "tst_realstreaming.moc"
