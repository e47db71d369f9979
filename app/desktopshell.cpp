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

int runDesktop(QGuiApplication &app, RepositoryOptions options, const QUrl &root)
{
    // Destroyed in reverse: engine, player, repository.
    DesktopRepository repository(std::move(options));
    DesktopPlayer player(nullptr, false);
    QQmlApplicationEngine engine;
    installDesktop(engine, repository, player);
    app.setWindowIcon(QIcon(QStringLiteral(":/brand/icon-512.png")));
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &player, &DesktopPlayer::close);

    engine.load(root);
    if (engine.rootObjects().isEmpty())
        return 1;

    QTimer::singleShot(0, &repository, &DesktopRepository::restore);
    return app.exec();
}
