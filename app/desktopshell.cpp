#include "app/desktopshell.h"

#include "app/glprobe.h"
#include "app/heaprelease.h"
#include "config/buildconfig.h"
#include "player/desktopplayer.h"
#include "player/libvlcapi.h"
#include "player/nativevideosurface.h"
#include "repository/desktoprepository.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThreadPool>
#include <QTimer>

namespace {

// How long the repository stays idle after a load or a rebuild before the
// freed heap is given back: its background releases have run by then.
constexpr int kIdleReleaseDelayMs = 1000;
// The GL probe's child usually answers while the objects are being built;
// without an answer by then the windows keep OpenGL.
constexpr int kGlProbeTimeoutMs = 3000;

// The player gives the heap back after each session: libVLC's threads and
// buffers leave most of a playback's memory freed but kept. Whether its video
// may use OpenGL is known once the GL probe answered: startDesktop sets that.
PlayerOptions applicationPlayerOptions()
{
    PlayerOptions options;
    options.afterRelease = releaseFreedHeap;
    return options;
}

} // namespace

void prepareProcess()
{
    // The Windows DLL search-path steps have no counterpart here: libVLC is
    // loaded by absolute path from the application folder. Its plugin path is
    // set now, while no other thread can be reading the environment.
    exportLibVlcPluginPath();
    prepareVideoPlatform();
    // A renderer asked for by name is left to Qt.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        startSoftwareGlProbe();
}

void setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(BuildConfig::organizationName));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(BuildConfig::organizationDomain));
    QCoreApplication::setApplicationName(QString::fromUtf8(BuildConfig::applicationName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(BuildConfig::applicationVersion));
}

QUrl rootQmlUrl()
{
    return QUrl(QStringLiteral("qrc:/qml/Root.qml"));
}

DesktopApplication::DesktopApplication(RepositoryOptions options)
    : repository(std::move(options)), player(nullptr, false, applicationPlayerOptions())
{
}

std::unique_ptr<DesktopApplication> startDesktop(QGuiApplication &app, RepositoryOptions options, const QUrl &root)
{
    auto desktop = std::make_unique<DesktopApplication>(std::move(options));
    installDesktop(desktop->engine, desktop->repository, desktop->player);
    app.setWindowIcon(QIcon(QStringLiteral(":/brand/icon-512.png")));
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &desktop->player, &DesktopPlayer::close);

    // Loads and page builds free on worker threads; what they freed is given
    // back once the interface is idle, off the GUI thread.
    new IdleHeapRelease(
        &desktop->repository, [] { QThreadPool::globalInstance()->start(releaseFreedHeap); }, kIdleReleaseDelayMs);

    if (softwareGlDetected(kGlProbeTimeoutMs)) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        desktop->player.setVideoWithoutOpenGl(true);
    }
    desktop->engine.load(root);
    if (desktop->engine.rootObjects().isEmpty())
        return nullptr;

    QTimer::singleShot(0, &desktop->repository, &DesktopRepository::restore);
    return desktop;
}

int runDesktop(QGuiApplication &app, RepositoryOptions options, const QUrl &root)
{
    const std::unique_ptr<DesktopApplication> desktop = startDesktop(app, std::move(options), root);
    return desktop ? app.exec() : 1;
}
