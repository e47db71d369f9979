/*
 * Checks how a video item's logical rectangle becomes a native one, first as plain arithmetic in
 * table rows, then on a real X window. The screen test lays out the surface as in the "1.25" row
 * and expects the same result from the X server, so the two must change together.
 */
#include "player/nativevideosurface.h"
#include "player/x11videowindow.h"
#include "videofixture.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

// The native window sits in device pixels, rounded half away from zero.
class TestSurfaceScale : public QObject
{
    Q_OBJECT

private slots:
    void rounding_data()
    {
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QRect>("native");
        // 10 × 1.25 = 12.5 becomes 13, 101 × 1.25 = 126.25 becomes 126 and 57 × 1.25 = 71.25
        // becomes 71.
        QTest::newRow("1.25") << QPointF(10, 10) << QSizeF(101, 57) << 1.25 << QRect(13, 13, 126, 71);
        // The size is rounded by itself: 100.5 gives 101, whereas rounded edges (104 − 4) would
        // give 100.
        QTest::newRow("1") << QPointF(3.5, 0.49) << QSizeF(100.5, 20) << 1.0 << QRect(4, 0, 101, 20);
        QTest::newRow("left of the window") << QPointF(-10.5, -0.4) << QSizeF(50, 50) << 1.0 << QRect(-11, 0, 50, 50);
        QTest::newRow("2") << QPointF(0.25, 0.75) << QSizeF(1, 1) << 2.0 << QRect(1, 2, 2, 2);
    }

    void rounding()
    {
        QFETCH(QPointF, position);
        QFETCH(QSizeF, size);
        QFETCH(qreal, ratio);
        QFETCH(QRect, native);
        QCOMPARE(nativeVideoRect(position, size, ratio), native);
    }

    void onTheScreenAtOneAndAQuarter()
    {
        QQuickWindow window;
        window.setGeometry(100, 100, 400, 300);
        auto *surface = new NativeVideoSurface(window.contentItem());
        surface->setPosition(QPointF(10, 10));
        surface->setSize(QSizeF(101, 57));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.devicePixelRatio(), 1.25);
        QVERIFY(surface->surfaceHandle() != 0);

        X11ScreenProbe probe;
        // Subtracting the window's own root origin makes the result independent of where the
        // window was placed.
        QTRY_COMPARE(probe.rootRect(surface->surfaceHandle()).translated(-probe.rootRect(window.winId()).topLeft()),
                     QRect(13, 13, 126, 71));
    }
};

int main(int argc, char **argv)
{
    // Qt reads the scale factor while the application object is built, so it must be set before
    // that.
    qputenv("QT_SCALE_FACTOR", "1.25");
    QGuiApplication app(argc, argv);
    TestSurfaceScale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_surfacescale.moc"
