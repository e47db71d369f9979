#pragma once

#include <QRect>
#include <QtGlobal>

#include <functional>
#include <memory>

class QWindow;
class QAbstractNativeEventFilter;

// A raw X11 child window of a Qt window, for libVLC to draw into. It lives on
// Qt's own X connection; a child QWindow is not used because Qt would destroy
// it at times of its own choosing, while libVLC may still be drawing.
class X11VideoWindow
{
public:
    // Null when the application does not run on X11 (Wayland has no XIDs).
    // `onMotion` runs from Qt's event dispatch on every pointer motion over
    // the window; the pointer motion mask is set before the handle is known
    // to anyone, so libVLC's window never hides motion from us.
    static std::unique_ptr<X11VideoWindow> create(QWindow *parent, std::function<void()> onMotion);
    ~X11VideoWindow();

    X11VideoWindow(const X11VideoWindow &) = delete;
    X11VideoWindow &operator=(const X11VideoWindow &) = delete;

    quint64 handle() const { return m_window; }

    // Native pixels, relative to the parent window.
    void show(const QRect &geometry, bool onTop);
    void hide();
    // With passthrough the window has an empty input region: clicks and motion
    // go to the window underneath, as if the video were not there.
    void setInputPassthrough(bool passthrough);

private:
    X11VideoWindow(void *display, quint64 window);

    void *m_display = nullptr;
    quint64 m_window = 0;
    std::unique_ptr<QAbstractNativeEventFilter> m_motionFilter;
};

// The item's rectangle in native pixels: each of position and size scaled by
// the device pixel ratio and rounded half away from zero.
QRect nativeVideoRect(const QPointF &scenePosition, const QSizeF &size, qreal devicePixelRatio);
