/*
 * Builds the objects that QML tests see as global names and swaps them in the engine's root
 * context. A reset creates new fakes, gives them the engine for error reports, publishes them and
 * then retires the previous ones, so recorded calls and changed state don't carry over from one
 * test to the next. The kit is a child of the engine and the parent of the fakes; its QPointers
 * turn null if one of the objects is deleted elsewhere.
 */
#include "quicktestkit.h"

#include "fakeplayer.h"
#include "fakerepository.h"

#include "app/desktopplatform.h"
#include "app/desktopshell.h"
#include "config/buildconfig.h"
#include "support/fakehttpserver.h"
#include "support/imagebytes.h"

#include <QGuiApplication>
#include <QHostAddress>
#include <QImage>
#include <QNetworkProxyFactory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QWindow>

QuickTestKit::QuickTestKit(QQmlEngine *engine) : QObject(engine), m_engine(engine)
{
    // As in the application: `desktopFocusedWindow` follows the focus window.
    followFocusWindow(engine->rootContext());
}

QuickTestKit::~QuickTestKit() = default;

namespace {

class OutsideHostsRefused : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        // A name such as localhost doesn't parse as an address and leaves this null, which isn't
        // loopback, so it is matched as text. Nothing is resolved here.
        const QHostAddress address(query.peerHostName());
        if (address.isLoopback() || query.peerHostName() == QLatin1String("localhost"))
            return {QNetworkProxy::NoProxy};
        // Port 9 on loopback is closed: the request fails at once.
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9)};
    }
};

} // namespace

void QuickTestKit::refuseOutsideHosts()
{
    // Qt takes ownership of the factory and deletes it when another replaces it.
    QNetworkProxyFactory::setApplicationProxyFactory(new OutsideHostsRefused);
}

// Swaps the root-context value; the old object goes once the bindings that
// read it have moved on.
static void replaceContextObject(QQmlContext *context, const QString &name, QObject *object, QObject *old)
{
    context->setContextProperty(name, object);
    if (old)
        old->deleteLater();
}

void QuickTestKit::resetFakes()
{
    QQmlContext *context = m_engine->rootContext();
    auto *repository = new FakeRepository(this);
    repository->setEngine(m_engine);
    // The member still holds the old fake here; assigning the new one first would schedule the
    // object just published for deletion.
    replaceContextObject(context, QStringLiteral("repository"), repository, m_repository);
    m_repository = repository;

    auto *player = new FakePlayer(this);
    player->setEngine(m_engine);
    replaceContextObject(context, QStringLiteral("player"), player, m_player);
    m_player = player;

    // Undoes a `usePlatform` from an earlier test.
    DesktopPlatform *platform = DesktopPlatform::running(this);
    replaceContextObject(context, QStringLiteral("desktopPlatform"), platform, m_platform);
    m_platform = platform;

    context->setContextProperty(QStringLiteral("appVersion"), QString::fromLatin1(BuildConfig::applicationVersion));
    if (m_imageServer)
        m_imageServer->clearLog();
}

void QuickTestKit::usePlatform(bool windows, const QString &systemName)
{
    auto *platform = new DesktopPlatform(windows, systemName, this);
    replaceContextObject(m_engine->rootContext(), QStringLiteral("desktopPlatform"), platform, m_platform);
    m_platform = platform;
}

QString QuickTestKit::startImageServer()
{
    // One server lasts as long as the kit: later calls return the same address, and a reset clears
    // its log but keeps it running.
    if (!m_imageServer) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QByteArray png = encodedImage(image, "PNG");
        m_imageServer = std::make_unique<FakeHttpServer>();
        // The bytes are captured by value, since the handler runs after this function has
        // returned.
        m_imageServer->setFallback([png](const RecordedRequest &) {
            return FakeReply::raw(200, png, QByteArrayLiteral("image/png"));
        });
        if (!m_imageServer->listen())
            qWarning("image server: %s", qPrintable(m_imageServer->errorString()));
    }
    return m_imageServer->baseUrl().toString();
}

QStringList QuickTestKit::requestedImagePaths() const
{
    QStringList paths;
    if (m_imageServer) {
        for (const RecordedRequest &request : m_imageServer->requests())
            paths.append(request.path);
    }
    return paths;
}
