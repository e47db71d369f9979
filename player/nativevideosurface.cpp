#include "player/nativevideosurface.h"

#include "player/desktopplayer.h"
#include "player/x11videowindow.h"

#include <QCursor>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QQuickWindow>
#include <QtQml/qqml.h>

NativeVideoSurface::NativeVideoSurface(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setOpaquePainting(true);
    connect(this, &QQuickItem::windowChanged, this, &NativeVideoSurface::handleWindowChanged);
    connect(this, &QQuickItem::xChanged, this, &NativeVideoSurface::syncWindow);
    connect(this, &QQuickItem::yChanged, this, &NativeVideoSurface::syncWindow);
    connect(this, &QQuickItem::widthChanged, this, &NativeVideoSurface::syncWindow);
    connect(this, &QQuickItem::heightChanged, this, &NativeVideoSurface::syncWindow);
    connect(this, &QQuickItem::visibleChanged, this, &NativeVideoSurface::syncWindow);
    // Made with a parent item already in a scene: its window came before the
    // connection above.
    if (window())
        handleWindowChanged(window());
}

NativeVideoSurface::~NativeVideoSurface()
{
    // QQuickItem's destructor still announces the window change: it must not
    // reach the handlers of this part of the object, which is gone by then.
    disconnect(this, nullptr, this, nullptr);
    if (m_filteredWindow)
        m_filteredWindow->removeEventFilter(this);
    // No signal from a dying item: the player has forgotten the handle anyway.
    destroyWindow(false);
    m_controller.clear();
}

qulonglong NativeVideoSurface::surfaceHandle() const
{
    return m_window ? m_window->handle() : 0;
}

void NativeVideoSurface::setMousePassthrough(bool passthrough)
{
    if (passthrough == m_mousePassthrough)
        return;
    m_mousePassthrough = passthrough;
    if (m_window)
        m_window->setInputPassthrough(passthrough);
    emit mousePassthroughChanged();
}

void NativeVideoSurface::setFrontSurface(bool front)
{
    if (front == m_frontSurface)
        return;
    m_frontSurface = front;
    syncWindow();
    emit frontSurfaceChanged();
}

QObject *NativeVideoSurface::playbackController() const
{
    return m_controller.data();
}

void NativeVideoSurface::setPlaybackController(QObject *controller)
{
    m_controller = qobject_cast<DesktopPlayer *>(controller);
}

void NativeVideoSurface::paint(QPainter *painter)
{
    painter->fillRect(boundingRect(), Qt::black);
}

void NativeVideoSurface::handleWindowChanged(QQuickWindow *window)
{
    destroyWindow();
    if (m_filteredWindow) {
        m_filteredWindow->removeEventFilter(this);
        disconnect(m_filteredWindow, nullptr, this, nullptr);
    }
    m_filteredWindow = window;
    if (window) {
        window->installEventFilter(this);
        // A new screen may bring a new device pixel ratio.
        connect(window, &QWindow::screenChanged, this, &NativeVideoSurface::syncWindow);
    }
    syncWindow();
}

void NativeVideoSurface::syncWindow()
{
    QQuickWindow *quickWindow = window();
    if (!quickWindow)
        return;
    // Only under a window that has its native surface: creating one here
    // would bring back a Qt window that is being torn down.
    if (!m_window && quickWindow->handle()) {
        m_window = X11VideoWindow::create(quickWindow, [this] {
            // Queued, so the signal comes from the event loop, not from
            // inside Qt's native event dispatch.
            QMetaObject::invokeMethod(
                this, [this] { emit pointerActivity(QPointF(QCursor::pos())); }, Qt::QueuedConnection);
        });
        if (m_window) {
            m_window->setInputPassthrough(m_mousePassthrough);
            emit surfaceHandleChanged();
        }
    }
    if (!m_window)
        return;
    if (!isVisible() || !quickWindow->isVisible() || width() < 1 || height() < 1) {
        m_window->hide();
        return;
    }
    m_window->show(nativeVideoRect(mapToScene(QPointF(0, 0)), size(), quickWindow->devicePixelRatio()),
                   m_frontSurface);
}

void NativeVideoSurface::destroyWindow(bool notify)
{
    if (!m_window)
        return;
    // Blocks until whichever player draws into the window (the controller or
    // any other that was handed the handle) has closed and released libVLC.
    DesktopPlayer::handBackSurface(m_window->handle());
    m_window.reset();
    if (notify)
        emit surfaceHandleChanged();
}

bool NativeVideoSurface::eventFilter(QObject *object, QEvent *event)
{
    if (object == m_filteredWindow) {
        switch (event->type()) {
        case QEvent::PlatformSurface:
            if (static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
                == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
                destroyWindow();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            syncWindow();
            break;
        default:
            break;
        }
    }
    return QQuickPaintedItem::eventFilter(object, event);
}

void registerNativeVideoSurface()
{
    qmlRegisterType<NativeVideoSurface>("Zenvaro.Native", 1, 0, "NativeVideoSurface");
}

void prepareVideoPlatform()
{
    qputenv("QT_QPA_PLATFORM", "xcb");
}
