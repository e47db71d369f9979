#pragma once

#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>

#include <memory>

class DesktopPlayer;
class QQuickWindow;
class X11VideoWindow;

// The item that owns the native window libVLC draws into: a child window of
// the item's Quick window, kept over the item's rectangle and shown, hidden
// and stacked with it. Before the window goes, the player drawing into it is
// made to stop, so libVLC never draws into a destroyed window.
class NativeVideoSurface : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(qulonglong surfaceHandle READ surfaceHandle NOTIFY surfaceHandleChanged)
    Q_PROPERTY(bool mousePassthrough READ mousePassthrough WRITE setMousePassthrough NOTIFY mousePassthroughChanged)
    Q_PROPERTY(bool frontSurface READ frontSurface WRITE setFrontSurface NOTIFY frontSurfaceChanged)
    Q_PROPERTY(QObject *playbackController READ playbackController WRITE setPlaybackController)

public:
    explicit NativeVideoSurface(QQuickItem *parent = nullptr);
    ~NativeVideoSurface() override;

    qulonglong surfaceHandle() const;
    bool mousePassthrough() const { return m_mousePassthrough; }
    void setMousePassthrough(bool passthrough);
    bool frontSurface() const { return m_frontSurface; }
    void setFrontSurface(bool front);
    QObject *playbackController() const;
    void setPlaybackController(QObject *controller);

    void paint(QPainter *painter) override;

signals:
    void surfaceHandleChanged();
    void mousePassthroughChanged();
    void frontSurfaceChanged();
    void pointerActivity(QPointF globalPosition);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void handleWindowChanged(QQuickWindow *window);
    void syncWindow();
    void destroyWindow(bool notify = true);

    std::unique_ptr<X11VideoWindow> m_window;
    bool m_mousePassthrough = true;
    bool m_frontSurface = true;
    QPointer<DesktopPlayer> m_controller;
    QPointer<QQuickWindow> m_filteredWindow;
};

// Registers the item in the QML module "Zenvaro.Native" 1.0.
void registerNativeVideoSurface();

// Call before the QGuiApplication exists: the video window needs X11, so the
// application runs on the xcb platform also in a Wayland session.
void prepareVideoPlatform();
