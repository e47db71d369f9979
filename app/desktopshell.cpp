#include "app/desktopshell.h"

#include "config/buildconfig.h"
#include "player/desktopplayer.h"
#include "player/libvlcapi.h"
#include "player/nativevideosurface.h"
#include "repository/desktoprepository.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QTimer>

void prepareProcess()
{
    // The Windows DLL search-path steps have no counterpart here: libVLC is
    // loaded by absolute path from the application folder. Its plugin path is
    // set now, while no other thread can be reading the environment.
    exportLibVlcPluginPath();
    prepareVideoPlatform();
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
    : repository(std::move(options)), player(nullptr, false)
{
}

std::unique_ptr<DesktopApplication> startDesktop(QGuiApplication &app, RepositoryOptions options, const QUrl &root)
{
    auto desktop = std::make_unique<DesktopApplication>(std::move(options));
    installDesktop(desktop->engine, desktop->repository, desktop->player);
    app.setWindowIcon(QIcon(QStringLiteral(":/brand/icon-512.png")));
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &desktop->player, &DesktopPlayer::close);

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
