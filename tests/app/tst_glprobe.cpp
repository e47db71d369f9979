/*
 * Checks which GL renderer names count as software, and that the probe started before the
 * application agrees with a GL context made in this process. main sets the platform, starts the
 * probe and only then creates the application.
 */
#include "app/glprobe.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>

class TestGlProbe : public QObject
{
    Q_OBJECT

private slots:
    void softwareRasterisers_data()
    {
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
        QTest::newRow("softpipe") << QByteArray("softpipe") << true;
        QTest::newRow("classic rasteriser") << QByteArray("Software Rasterizer") << true;
        QTest::newRow("Intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
        // This name mentions LLVM although the renderer is hardware, so that word alone must not
        // decide.
        QTest::newRow("AMD") << QByteArray("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)") << false;
        QTest::newRow("NVIDIA") << QByteArray("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2") << false;
        QTest::newRow("virtual GPU") << QByteArray("virgl (Mesa)") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }

    void softwareRasterisers()
    {
        QFETCH(QByteArray, renderer);
        QFETCH(bool, software);
        QCOMPARE(isSoftwareRasteriser(renderer), software);
    }

    // The child, started before the application object, answers as this
    // process's own GL context does; the answer stays the same.
    void theProbeAnswersAsTheDisplaysGl()
    {
        QOpenGLContext context;
        QVERIFY(context.create());
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        // glGetString needs a current context, and the offscreen surface provides one without a
        // window.
        QVERIFY(context.makeCurrent(&surface));
        const QByteArray renderer(reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER)));
        context.doneCurrent();
        QVERIFY(!renderer.isEmpty());
        QCOMPARE(softwareGlDetected(20000), isSoftwareRasteriser(renderer));
        // Asked again with 0, the function must repeat its answer.
        QCOMPARE(softwareGlDetected(0), isSoftwareRasteriser(renderer));
    }
};

int main(int argc, char **argv)
{
    // Set first, because the platform plugin is chosen when the application object is created and
    // a child process inherits the environment.
    qputenv("QT_QPA_PLATFORM", "xcb");
    startSoftwareGlProbe();
    QGuiApplication app(argc, argv);
    TestGlProbe test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_glprobe.moc"
