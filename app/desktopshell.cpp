#include "app/desktopshell.h"

#include "config/buildconfig.h"
#include "repository/desktoprepository.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QTimer>
#include <QWindow>

// Resources live in static libraries, so they are registered by hand.
static void registerResources()
{
    Q_INIT_RESOURCE(qml);
    Q_INIT_RESOURCE(brand);
}

void prepareProcess()
{
    // libVLC draws into an X11 child window; Wayland gives no window id.
    qputenv("QT_QPA_PLATFORM", "xcb");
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

void installDesktop(QQmlApplicationEngine &engine, DesktopRepository &repository)
{
    registerResources();
    QImageReader::setAllocationLimit(48);
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQmlContext *context = engine.rootContext();
    context->setContextProperty(QStringLiteral("repository"), &repository);
    context->setContextProperty(QStringLiteral("player"), QVariant::fromValue<QObject *>(nullptr));
    context->setContextProperty(QStringLiteral("appVersion"),
                                QString::fromLatin1(BuildConfig::applicationVersion));
    context->setContextProperty(QStringLiteral("desktopFocusedWindow"),
                                QVariant::fromValue<QObject *>(QGuiApplication::focusWindow()));
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, context, [context](QWindow *window) {
        context->setContextProperty(QStringLiteral("desktopFocusedWindow"),
                                    QVariant::fromValue<QObject *>(window));
    });
}

int runDesktop(QGuiApplication &app, RepositoryOptions options, const QUrl &root)
{
    DesktopRepository repository(std::move(options));
    QQmlApplicationEngine engine;
    installDesktop(engine, repository);
    app.setWindowIcon(QIcon(QStringLiteral(":/brand/icon-512.png")));

    engine.load(root);
    if (engine.rootObjects().isEmpty())
        return 1;

    QTimer::singleShot(0, &repository, &DesktopRepository::restore);
    return app.exec();
}
