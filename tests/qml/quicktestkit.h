#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class DesktopPlatform;
class FakeHttpServer;
class FakePlayer;
class FakeRepository;
class QQmlEngine;

// `testKit` in the Quick Tests. `resetFakes`, called from each test's init(),
// puts a fresh fake `repository` and `player`, `appVersion` and the running
// `desktopPlatform` into the root context; `desktopFocusedWindow` follows the
// focus window as in the application.
class QuickTestKit : public QObject
{
    Q_OBJECT

public:
    explicit QuickTestKit(QQmlEngine *engine);
    ~QuickTestKit() override;

    // Sends every request for a host other than the loopback one to a closed
    // port on loopback: the tests never look up or reach an outside host
    // (the built-in origins have reserved names, and QML may still ask).
    static void refuseOutsideHosts();

    Q_INVOKABLE void resetFakes();
    // Makes `desktopPlatform` another system; components read it when created.
    Q_INVOKABLE void usePlatform(bool windows, const QString &systemName);

    // A loopback server of the test's own that answers every path with a
    // small PNG and logs the paths asked for. Returns its base address.
    Q_INVOKABLE QString startImageServer();
    Q_INVOKABLE QStringList requestedImagePaths() const;

private:
    QQmlEngine *m_engine;
    QPointer<FakeRepository> m_repository;
    QPointer<FakePlayer> m_player;
    QPointer<DesktopPlatform> m_platform;
    std::unique_ptr<FakeHttpServer> m_imageServer;
};
