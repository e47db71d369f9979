/*
 * Starts the desktop application inside the test process and checks what start-up leaves behind:
 * context properties, application identity, style, image limit and network factory. Tests that
 * need the whole start-up write a small Root.qml into a temporary folder and pass it to
 * startDesktop or runDesktop; the others build an InstalledDesktop, which only runs
 * installDesktop, or look at one piece directly. The identity, the style and the image limit
 * belong to the process, so they carry over from one test to the next. The last test runs the
 * development program as a child process and looks for its window from outside.
 */
#include "app/artworknetwork.h"
#include "app/desktopplatform.h"
#include "app/desktopshell.h"
#include "config/buildconfig.h"
#include "player/desktopplayer.h"
#include "repository/desktoprepository.h"

#include "support/tempdatadir.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

namespace {

RepositoryOptions optionsWithDataIn(const TempDataDir &dir)
{
    RepositoryOptions options;
    options.dataDirectory = dir.path();
    return options;
}

// The shell installed over a repository with a data folder of its own.
struct InstalledDesktop
{
    // The order of the members matters. The repository's initializer reads dir, so dir must come
    // first, and destruction runs backwards: player, engine, repository, and the folder last.
    TempDataDir dir;
    DesktopRepository repository{optionsWithDataIn(dir)};
    QQmlApplicationEngine engine;
    DesktopPlayer player;

    InstalledDesktop() { installDesktop(engine, repository, player); }
};

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before the first test. QStandardPaths builds its application folders from the
        // organization and application names, and test mode moves them away from the user's real
        // ones, so both are set before a test can ask for a path.
        setApplicationIdentity();
        QStandardPaths::setTestModeEnabled(true);
    }

    void identityIsSetInOnePlace()
    {
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Zenvaro"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Zenvaro Pro"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.0.6"));
        QVERIFY(!QCoreApplication::organizationDomain().isEmpty());
    }

    void brokenRootExitsWithOne_data()
    {
        QTest::addColumn<QByteArray>("qml");
        // The rows fail at different stages: the first has no root object, the second stops in the
        // parser at the missing brace, and the third parses but names a type that cannot be
        // resolved.
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("syntax error") << QByteArray("import QtQuick\nItem {");
        QTest::newRow("unknown type") << QByteArray("import QtQuick\nNoSuchType {}\n");
    }

    void brokenRootExitsWithOne()
    {
        QFETCH(QByteArray, qml);
        TempDataDir dir;
        QVERIFY(dir.write(QStringLiteral("Root.qml"), qml));
        auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        // The expected 1 must come back by itself. A start that entered an event loop would hold
        // the test here instead of failing the comparison.
        QCOMPARE(runDesktop(*app, optionsWithDataIn(dir), QUrl::fromLocalFile(dir.filePath(QStringLiteral("Root.qml")))), 1);
    }

    // The start-up that the program runs, up to the event loop: the objects
    // are built and installed, the root is loaded, and the restore waits in
    // the queue until the loop runs.
    void startsWithoutEnteringTheEventLoop()
    {
        TempDataDir dir;
        QVERIFY(dir.write(QStringLiteral("Root.qml"), QByteArray("import QtQuick\nItem {}\n")));
        auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        // Declared after dir, so the application objects are destroyed before the folder that
        // holds their data and the root file.
        const std::unique_ptr<DesktopApplication> desktop =
            startDesktop(*app, optionsWithDataIn(dir), QUrl::fromLocalFile(dir.filePath(QStringLiteral("Root.qml"))));
        QVERIFY(desktop);
        // QQmlApplicationEngine leaves this list empty when the root fails to load, so 1 shows
        // that the Item was created.
        QCOMPARE(desktop->engine.rootObjects().size(), 1);
        QCOMPARE(desktop->engine.rootContext()->contextProperty(QStringLiteral("repository")).value<QObject *>(),
                 &desktop->repository);
        QCOMPARE(desktop->engine.rootContext()->contextProperty(QStringLiteral("player")).value<QObject *>(),
                 &desktop->player);
        QVERIFY(!app->windowIcon().isNull());
        // Must be read before anything processes events. The retrying check below runs the event
        // loop, and the queued restore would then already have cleared this flag.
        QVERIFY(desktop->repository.bootstrapping());
        // No stored session: the queued restore ends bootstrapping at once.
        QTRY_VERIFY(!desktop->repository.bootstrapping());
        QVERIFY(!desktop->repository.authenticated());
    }

    // The application can start again in the same process (the tests do):
    // the style chosen at the first start stays, without a complaint.
    void aSecondStartKeepsTheStyle()
    {
        TempDataDir dir;
        // The Button makes the first start load QtQuick.Controls, which fixes the style for the
        // process. With a plain Item, setting the style a second time would give Qt nothing to
        // warn about.
        QVERIFY(dir.write(QStringLiteral("Root.qml"), QByteArray("import QtQuick\nimport QtQuick.Controls\nButton {}\n")));
        const QUrl root = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Root.qml")));
        auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        // Has to be in place before the first start. From here to the end of this test, a warning
        // whose text contains QQuickStyle fails it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QQuickStyle")));
        for (int start = 0; start < 2; ++start) {
            // The pointer lives for one pass of the loop, so the first application is gone before
            // the second one starts.
            const std::unique_ptr<DesktopApplication> desktop = startDesktop(*app, optionsWithDataIn(dir), root);
            QVERIFY(desktop);
            QCOMPARE(QQuickStyle::name(), QStringLiteral("Basic"));
        }
    }

    void contextPropertiesAndFocusWindow()
    {
        InstalledDesktop desktop;
        QQmlContext *context = desktop.engine.rootContext();
        QCOMPARE(context->contextProperty(QStringLiteral("appVersion")).toString(), QStringLiteral("1.0.6"));
        QCOMPARE(context->contextProperty(QStringLiteral("repository")).value<QObject *>(), &desktop.repository);
        // Compared with the actual focus window, which may be null at this point, rather than with
        // an assumed value.
        QCOMPARE(context->contextProperty(QStringLiteral("desktopFocusedWindow")).value<QObject *>(),
                 static_cast<QObject *>(QGuiApplication::focusWindow()));

        QWindow window;
        window.resize(200, 200);
        window.show();
        window.requestActivate();
        // The window system grants focus some time after the request, so the check retries while
        // events are processed.
        QTRY_COMPARE(context->contextProperty(QStringLiteral("desktopFocusedWindow")).value<QObject *>(),
                     static_cast<QObject *>(&window));

        // A second window shows that the property follows later changes of focus and is not set
        // just once.
        QWindow other;
        other.resize(200, 200);
        other.show();
        other.requestActivate();
        QTRY_COMPARE(context->contextProperty(QStringLiteral("desktopFocusedWindow")).value<QObject *>(),
                     static_cast<QObject *>(&other));
    }

    void platformIsTheRunningSystem()
    {
        InstalledDesktop desktop;
        auto *platform = qobject_cast<DesktopPlatform *>(
            desktop.engine.rootContext()->contextProperty(QStringLiteral("desktopPlatform")).value<QObject *>());
        QVERIFY(platform);
        // The expected values are fixed to Linux, so this test passes only when run there.
        QCOMPARE(platform->windows(), false);
        QCOMPARE(platform->systemName(), QStringLiteral("Linux"));
    }

    // QML reads the built-in poster origin from a generated script; it must
    // hold the same value as the C++ side.
    void qmlBuildConfigMatchesTheHeader()
    {
        // No desktop is installed in this test, and a path beginning with ":/" opens only once its
        // resource data is registered.
        registerDesktopResources();
        QFile script(QStringLiteral(":/config/buildconfig.js"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        const QByteArray text = script.readAll();
        // The search text includes both quotation marks, so a script value that merely begins with
        // the header's value does not match.
        QVERIFY(text.contains(QByteArray("var posterOrigin = \"") + BuildConfig::posterOrigin + '"'));
        QVERIFY(text.contains(QByteArray("var posterHost = \"") + BuildConfig::posterHost + '"'));
        QVERIFY(QByteArray(BuildConfig::posterOrigin).startsWith("https://"));
    }

    // Outside images (posters, the pairing QR code) decode within 48 MB.
    void imageDecodingIsLimitedTo48Megabytes()
    {
        // The limit is static and an earlier test may already have left it at 48. Setting 256
        // first makes sure that the 48 read below comes from this installation.
        QImageReader::setAllocationLimit(256);
        InstalledDesktop desktop;
        QCOMPARE(QImageReader::allocationLimit(), 48);
    }

    // QML images go through the artwork network with its disk cache.
    void imagesUseTheArtworkNetwork()
    {
        InstalledDesktop desktop;
        // The factory base class is not a QObject, so this takes dynamic_cast, while the manager
        // it creates can use qobject_cast.
        QVERIFY(dynamic_cast<ArtworkFactory *>(desktop.engine.networkAccessManagerFactory()));
        auto *network = qobject_cast<ArtworkNetwork *>(desktop.engine.networkAccessManager());
        QVERIFY(network);
        QCOMPARE(network->transferTimeout(), ArtworkFactory::defaultTransferTimeoutMs);
        QVERIFY(network->cache());
        // A second installation reuses the one factory.
        InstalledDesktop again;
        // Both desktops are alive here, so equal pointers mean one shared object and not a reused
        // address.
        QCOMPARE(again.engine.networkAccessManagerFactory(), desktop.engine.networkAccessManagerFactory());
    }

    void developmentHostShowsItsWindow()
    {
        TempDataDir dir;
        QProcess host;
        // Starts from a copy of the system environment, which keeps the display settings the child
        // needs to open a window. The dev variables must be added before start().
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZENVARO_DEV_API_BASE"), QStringLiteral("http://127.0.0.1:9"));
        environment.insert(QStringLiteral("ZENVARO_DEV_DATA_DIR"), dir.path());
        host.setProcessEnvironment(environment);
        // The program is expected in the same folder as the test executable.
        host.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zenvaro-pro-dev"));
        QVERIFY(host.waitForStarted());

        // Each call lists the X11 window tree afresh. The quotation marks are part of the search,
        // so a longer title does not count. If xwininfo cannot be started the output is empty, the
        // result is false, and the check below runs into its 15 seconds.
        const auto windowListed = [] {
            QProcess tree;
            tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
            tree.waitForFinished();
            return tree.readAllStandardOutput().contains("\"Zenvaro Pro\"");
        };
        QTRY_VERIFY_WITH_TIMEOUT(windowListed(), 15000);
        // Guards against a program that shows its window and then exits at once.
        QCOMPARE(host.state(), QProcess::Running);
        // Asks the child to close and allows 10 seconds. If a check above fails first, the
        // QProcess destructor kills the child, and it does so before dir is destroyed.
        host.terminate();
        QVERIFY(host.waitForFinished(10000));
    }
};

// Creates the application object that the tests fetch through QCoreApplication::instance() and
// cast to QGuiApplication.
QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
