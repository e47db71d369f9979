/*
 * Checks a video item against what the X server reports: the item keeps a native child window
 * inside a Quick window, and a probe reads back that window's parent, rectangle, mapping, stacking
 * and input region. Changes go in through the item or its Quick window, and results that the
 * server may show late are polled with the QTRY macros. The player tests add running playback and
 * check teardown order: libVLC has to let go of the handle before the native window is destroyed.
 */
#include "playertestdata.h"
#include "player/nativevideosurface.h"
#include "videofixture.h"

#include <QCursor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <atomic>

using namespace playertest;

namespace {


// A shown Quick window with one video surface in it.
struct Scene
{
    // The content item becomes both visual and QObject parent, so the window deletes the surface
    // unless a test does so first. The position is a parameter so that two scenes can stand apart:
    // 400 pixels from x 200 end at 600, before a second window at 700.
    explicit Scene(const QPoint &position = QPoint(200, 150))
    {
        window.setGeometry(QRect(position, QSize(400, 300)));
        surface = new NativeVideoSurface(window.contentItem());
        surface->setPosition(QPointF(10, 20));
        surface->setSize(QSizeF(160, 90));
        window.show();
    }

    // The exposure wait runs the event loop, so it has to come before the handle is read.
    bool ready() { return QTest::qWaitForWindowExposed(&window) && surface->surfaceHandle() != 0; }

    // The native window's rectangle relative to the Quick window, as the server has it.
    QRect nativeRect(const X11ScreenProbe &probe) const
    {
        const QRect rect = probe.rootRect(surface->surfaceHandle());
        // Both rectangles are in root coordinates. With the Quick window at (200, 150) and the
        // video at (210, 170), the result starts at (10, 20).
        return rect.translated(-probe.rootRect(window.winId()).topLeft());
    }

    QQuickWindow window;
    NativeVideoSurface *surface = nullptr;
};

// Shared by all filters and not reset by them, so a test zeroes it before each phase it measures.
int g_moves = 0;

class MoveCounter : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove)
            ++g_moves;
        // False passes the event on, so counting does not change what the window receives.
        return false;
    }
};

} // namespace

class TestNativeVideoSurface : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the test functions, which all need the X server or its
    // windows.
    void initTestCase() { QVERIFY(m_probe.isOpen()); }

    void childWindowFollowsTheItem()
    {
        Scene scene;
        // Attached before the scene is ready, so a native window created again during exposure
        // would be counted.
        QSignalSpy handles(scene.surface, &NativeVideoSurface::surfaceHandleChanged);
        QVERIFY(scene.ready());
        QCOMPARE(m_probe.parentOf(scene.surface->surfaceHandle()), quint64(scene.window.winId()));
        QTRY_COMPARE(scene.nativeRect(m_probe), QRect(10, 20, 160, 90));
        QTRY_VERIFY(m_probe.isMapped(scene.surface->surfaceHandle()));

        scene.surface->setX(30);
        scene.surface->setHeight(120);
        // Polling steps over the state in between, where x is already 30 but the height is still
        // 90.
        QTRY_COMPARE(scene.nativeRect(m_probe), QRect(30, 20, 160, 120));
        scene.window.setPosition(260, 180);  // a child moves with its parent
        QTRY_COMPARE(scene.nativeRect(m_probe), QRect(30, 20, 160, 120));
        QCOMPARE(handles.count(), 0);  // one window all along; it came before the spy
    }

    // The number selects the case in both switches of the test, once to hide and once to undo it,
    // so a new row needs a case in each.
    void hiddenWithTheItem_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("half a pixel wide") << 0;
        QTest::newRow("no height") << 1;
        QTest::newRow("item hidden") << 2;
        QTest::newRow("window hidden") << 3;
    }

    void hiddenWithTheItem()
    {
        QFETCH(int, how);
        Scene scene;
        QVERIFY(scene.ready());
        const quint64 handle = scene.surface->surfaceHandle();
        // Without this wait the check for an unmapped window could pass before the window had been
        // mapped at all.
        QTRY_VERIFY(m_probe.isMapped(handle));
        switch (how) {
        case 0: scene.surface->setWidth(0.5); break;
        case 1: scene.surface->setHeight(0); break;
        case 2: scene.surface->setVisible(false); break;
        case 3: scene.window.hide(); break;
        }
        QTRY_VERIFY(!m_probe.isMapped(handle));
        switch (how) {
        case 0: scene.surface->setWidth(160); break;
        case 1: scene.surface->setHeight(90); break;
        case 2: scene.surface->setVisible(true); break;
        case 3: scene.window.show(); break;
        }
        // The handle is read again because the saved one need not survive the window being hidden
        // and shown.
        QTRY_VERIFY(m_probe.isMapped(scene.surface->surfaceHandle()));
    }

    void stackingFollowsFrontSurface()
    {
        Scene scene;
        QVERIFY(scene.ready());
        const quint64 handle = scene.surface->surfaceHandle();
        // A sibling is needed for the order to mean anything: with a single child, first and last
        // would be the same window.
        m_probe.createChild(scene.window.winId(), QRect(0, 0, 50, 50));
        QSignalSpy changes(scene.surface, &NativeVideoSurface::frontSurfaceChanged);

        scene.surface->setFrontSurface(false);
        QTRY_COMPARE(m_probe.childrenOf(scene.window.winId()).first(), handle);
        scene.surface->setFrontSurface(true);
        QTRY_COMPARE(m_probe.childrenOf(scene.window.winId()).last(), handle);
        scene.surface->setFrontSurface(true);
        // The repeated true is no change, so only the switch to false and the one back are
        // signalled.
        QCOMPARE(changes.count(), 2);
    }

    void passthroughEmptiesTheInputRegion()
    {
        Scene scene;
        QVERIFY(scene.ready());
        const quint64 handle = scene.surface->surfaceHandle();
        QVERIFY(scene.surface->mousePassthrough());
        // With no input rectangles the server finds no place where the video window takes the
        // pointer, and the window below gets it.
        QTRY_COMPARE(m_probe.inputRectangleCount(handle), 0);

        QSignalSpy changes(scene.surface, &NativeVideoSurface::mousePassthroughChanged);
        scene.surface->setMousePassthrough(false);
        QTRY_COMPARE(m_probe.inputRectangleCount(handle), 1);
        scene.surface->setMousePassthrough(false);
        QCOMPARE(changes.count(), 1);
    }

    void pointerOverTheVideo()
    {
        Scene scene;
        QVERIFY(scene.ready());
        QSignalSpy activity(scene.surface, &NativeVideoSurface::pointerActivity);
        MoveCounter counter;
        scene.window.installEventFilter(&counter);
        const QRect rect = m_probe.rootRect(scene.surface->surfaceHandle());

        // Passing through: the Quick window underneath sees the pointer.
        g_moves = 0;
        // Starting outside the video makes the next warp a real move into it. The point is still
        // inside the Quick window, at (5, 15).
        m_probe.warpPointer(rect.topLeft() - QPoint(5, 5));
        m_probe.warpPointer(rect.center());
        QTRY_VERIFY(g_moves > 0);
        // Delivers whatever is still queued, so that a late activity signal would be counted.
        QCoreApplication::processEvents();
        QCOMPARE(activity.count(), 0);

        // Not passing through: the video window takes it and reports it.
        scene.surface->setMousePassthrough(false);
        // The server must have the new region before the pointer moves, or the move could still
        // pass through.
        QTRY_COMPARE(m_probe.inputRectangleCount(scene.surface->surfaceHandle()), 1);
        g_moves = 0;
        // A different point from the last warp, since a pointer that stays where it is produces no
        // motion.
        m_probe.warpPointer(rect.center() + QPoint(7, 3));
        QTRY_VERIFY(activity.count() > 0);
        QCOMPARE(activity.last().first().toPointF(), QPointF(rect.center() + QPoint(7, 3)));
        QCOMPARE(g_moves, 0);
    }

    void playbackControllerIsWeak()
    {
        NativeVideoSurface surface;
        auto player = std::make_unique<DesktopPlayer>();
        surface.setPlaybackController(player.get());
        QCOMPARE(surface.playbackController(), player.get());
        QObject other;
        surface.setPlaybackController(&other);
        // An object that is not a DesktopPlayer reads back as null and also drops the player set
        // before.
        QCOMPARE(surface.playbackController(), nullptr);
        surface.setPlaybackController(player.get());
        player.reset();
        QCOMPARE(surface.playbackController(), nullptr);
    }

    void windowGoesOnlyAfterThePlayerLetGo_data()
    {
        QTest::addColumn<bool>("controllerSet");
        QTest::newRow("controller set") << true;
        QTest::newRow("QML never set the controller") << false;
    }

    void windowGoesOnlyAfterThePlayerLetGo()
    {
        QFETCH(bool, controllerSet);
        Rig rig;
        auto scene = std::make_unique<Scene>();
        QVERIFY(scene->ready());
        const quint64 handle = scene->surface->surfaceHandle();
        if (controllerSet)
            scene->surface->setPlaybackController(&rig.player);
        QVERIFY(rig.play(rig.movie(), handle));

        // libVLC's stop runs on the worker; the window must still be there.
        X11ScreenProbe workerProbe;
        // Written on the worker and read on the test thread.
        std::atomic<bool> existedAtStop{false};
        rig.vlc.setCallObserver([&](const QString &name) {
            if (name == QLatin1String("libvlc_media_player_stop"))
                existedAtStop = workerProbe.exists(handle);
        });

        // Deletion has to block until the player has let go, so the checks below do not poll.
        delete scene->surface;
        QVERIFY(rig.vlc.calls().endsWith(QStringLiteral("libvlc_release")));  // already, not eventually
        QVERIFY(existedAtStop.load());
        QVERIFY(!m_probe.exists(handle));
        QVERIFY(!rig.player.active());
        QCOMPARE(rig.player.surfaceHandle(), qulonglong(0));
        // The observer refers to locals that are destroyed before the rig, so it is taken out
        // while they still exist.
        rig.vlc.setCallObserver({});
    }

    void movingToAnotherWindow()
    {
        Rig rig;
        Scene first;
        Scene second(QPoint(700, 150));
        QVERIFY(first.ready());
        QVERIFY(second.ready());
        const quint64 oldHandle = first.surface->surfaceHandle();
        QVERIFY(rig.play(rig.movie(), oldHandle));

        QSignalSpy handles(first.surface, &NativeVideoSurface::surfaceHandleChanged);
        // Reparenting is synchronous as well: playback has ended and the old window is gone when
        // the call returns.
        first.surface->setParentItem(second.window.contentItem());
        QVERIFY(rig.vlc.calls().endsWith(QStringLiteral("libvlc_release")));
        QVERIFY(!rig.player.active());
        QVERIFY(!m_probe.exists(oldHandle));
        QCOMPARE(handles.count(), 2);  // gone, then the new one
        const quint64 newHandle = first.surface->surfaceHandle();
        QVERIFY(newHandle != 0 && newHandle != oldHandle);
        QCOMPARE(m_probe.parentOf(newHandle), quint64(second.window.winId()));
        // Its visual parent is in the second window while its QObject parent is still in the
        // first. Deleting it here leaves neither window's destruction to deal with it.
        delete first.surface;
    }

    void platformWindowGoing()
    {
        Rig rig;
        Scene scene;
        QVERIFY(scene.ready());
        const quint64 handle = scene.surface->surfaceHandle();
        QVERIFY(rig.play(rig.movie(), handle));
        QSignalSpy handles(scene.surface, &NativeVideoSurface::surfaceHandleChanged);

        // Only the platform window goes. The Quick window and the item live on, so the handle
        // drops to 0 with one signal.
        scene.window.destroy();
        QCOMPARE(scene.surface->surfaceHandle(), qulonglong(0));
        QCOMPARE(handles.count(), 1);
        QVERIFY(rig.vlc.calls().endsWith(QStringLiteral("libvlc_release")));
        QVERIFY(!m_probe.exists(handle));

        scene.window.show();  // a new native window comes with the new surface
        QTRY_VERIFY(scene.surface->surfaceHandle() != 0);
        QVERIFY(scene.surface->surfaceHandle() != handle);
    }

    void paintsBlackUnderTheVideo()
    {
        Scene scene;
        scene.window.setColor(Qt::white);
        QVERIFY(scene.ready());
        const QImage image = scene.window.grabWindow();
        const qreal ratio = image.devicePixelRatio();
        // (90, 65) is the middle of the item, 10 + 160/2 and 20 + 90/2, scaled to image pixels.
        // The other point lies outside it and keeps the white background.
        QCOMPARE(QColor(image.pixel(QPoint(90, 65) * ratio)), QColor(Qt::black));
        QCOMPARE(QColor(image.pixel(QPoint(300, 250) * ratio)), QColor(Qt::white));
    }

    void registeredForQml()
    {
        // The type has to be registered before the component compiles its import.
        registerNativeVideoSurface();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Zenvaro.Native 1.0\n"
                          "NativeVideoSurface { mousePassthrough: false }",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *surface = qobject_cast<NativeVideoSurface *>(object.get());
        QVERIFY(surface);
        QVERIFY(!surface->mousePassthrough());
        QVERIFY(surface->frontSurface());
        // Without a window there is no native window to name, so the handle stays 0.
        QCOMPARE(surface->surfaceHandle(), qulonglong(0));
        QCOMPARE(surface->property("playbackController").value<QObject *>(), nullptr);
    }

private:
    X11ScreenProbe m_probe;
};

// Needs the GUI variant, because the tests open real windows.
QTEST_MAIN(TestNativeVideoSurface)
#include "tst_nativevideosurface.moc"
