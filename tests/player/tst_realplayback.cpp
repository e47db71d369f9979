#include "player/desktopplayer.h"
#include "player/libvlcapi.h"
#include "player/nativevideosurface.h"
#include "videofixture.h"

#include <QDateTime>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Real libVLC from the application folder, playing clips made by ffmpeg
// from a loopback server into the X child window.
namespace {

const QColor kRed(255, 0, 0);
constexpr int kPictureTimeoutMs = 20000;

using View = VideoTestWindow;

} // namespace

class TestRealPlayback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QString error;
        QVERIFY2(makeSolidClip(m_folder.filePath(QStringLiteral("red.mp4")), QStringLiteral("red"), 6, &error),
                 qPrintable(error));
        m_server = std::make_unique<LoopbackFileServer>(m_folder.path());
        QVERIFY(m_server->isListening());
        QVERIFY(m_probe.isOpen());
    }

    // libVLC's own choice of output, and its X11 ones as the application
    // asks for where the display's OpenGL is a software rasteriser.
    void playsIntoTheChildWindow_data() { videoOutputs(); }

    void playsIntoTheChildWindow()
    {
        View view;
        QVERIFY(view.ready());
        DesktopPlayer player(nullptr, false, options());
        player.setSurface(view.surface->surfaceHandle());
        player.open(media(QStringLiteral("red.mp4")));
        QVERIFY(player.active());

        const QRect video = m_probe.rootRect(view.surface->surfaceHandle());
        const QPoint centre = video.center();
        QTRY_VERIFY_WITH_TIMEOUT(looksLike(m_probe.pixel(centre), kRed), kPictureTimeoutMs);
        // The video stays inside its window: the Quick window around it is untouched.
        QVERIFY(!looksLike(m_probe.pixel(m_probe.rootRect(view.window.winId()).topLeft() + QPoint(5, 5)), kRed));
        QCOMPARE(player.error(), QString());
        QVERIFY(m_server->requestCount() >= 1);

        // A wider picture in the 4:3 window: black bars above and below it.
        player.setAspect(QStringLiteral("16:9"));
        const QPoint bar(centre.x(), video.top() + 8);
        QTRY_VERIFY_WITH_TIMEOUT(looksLike(m_probe.pixel(bar), Qt::black), kPictureTimeoutMs);
        QVERIFY(looksLike(m_probe.pixel(centre), kRed));
        player.close();
    }

    void closingMidStart()
    {
        View view;
        QVERIFY(view.ready());
        DesktopPlayer player;
        player.setSurface(view.surface->surfaceHandle());

        // While the worker is still building the session.
        player.open(media(QStringLiteral("red.mp4")));
        player.close();

        // While libVLC waits for the server's first answer.
        m_server->setHoldResponses(true);
        const int before = m_server->requestCount();
        player.open(media(QStringLiteral("red.mp4")));
        QTRY_VERIFY_WITH_TIMEOUT(m_server->requestCount() > before, kPictureTimeoutMs);
        player.close();
        QVERIFY(!player.active());
        m_server->setHoldResponses(false);

        // And the player still plays afterwards.
        player.open(media(QStringLiteral("red.mp4")));
        const QPoint centre = m_probe.rootRect(view.surface->surfaceHandle()).center();
        QTRY_VERIFY_WITH_TIMEOUT(looksLike(m_probe.pixel(centre), kRed), kPictureTimeoutMs);
    }

    void destroyingTheWindowDuringPlayback_data() { videoOutputs(); }

    void destroyingTheWindowDuringPlayback()
    {
        auto view = std::make_unique<View>();
        QVERIFY(view->ready());
        const quint64 handle = view->surface->surfaceHandle();
        DesktopPlayer player(nullptr, false, options());
        player.setSurface(handle);
        player.open(media(QStringLiteral("red.mp4")));
        const QPoint centre = m_probe.rootRect(handle).center();
        QTRY_VERIFY_WITH_TIMEOUT(looksLike(m_probe.pixel(centre), kRed), kPictureTimeoutMs);

        view.reset();  // libVLC is drawing: the window is handed back first
        QVERIFY(!player.active());
        QVERIFY(!m_probe.exists(handle));
        QCOMPARE(player.surfaceHandle(), qulonglong(0));
    }

private:
    static void videoOutputs()
    {
        QTest::addColumn<bool>("withoutOpenGl");
        QTest::newRow("default outputs") << false;
        QTest::newRow("without OpenGL") << true;
    }

    static PlayerOptions options()
    {
        QFETCH(bool, withoutOpenGl);
        PlayerOptions options;
        options.videoWithoutOpenGl = withoutOpenGl;
        return options;
    }

    QVariantMap media(const QString &file) const
    {
        return loopbackMovie(m_server->url(file), QStringLiteral("Kırmızı"));
    }

    QTemporaryDir m_folder;
    std::unique_ptr<LoopbackFileServer> m_server;
    X11ScreenProbe m_probe;
};

QTEST_MAIN(TestRealPlayback)
#include "tst_realplayback.moc"
