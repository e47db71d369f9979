/*
 * Creates and steers a raw X11 child window on Qt's display connection and reports pointer motion
 * over it. create makes the window and installs a native event filter for it, the other methods
 * send X requests for that window, and the destructor removes the filter before it destroys the
 * window. Xlib buffers requests, so a change ends in a flush, or in a sync where the server must
 * have handled it before the code goes on.
 */
#include "player/x11videowindow.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace {

class MotionFilter : public QAbstractNativeEventFilter
{
public:
    MotionFilter(quint64 window, std::function<void()> onMotion)
        : m_window(window), m_onMotion(std::move(onMotion))
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit of response_type marks events sent by another client, so it is masked off:
        // 0x86 becomes 6, a motion event. The filter sees events for the whole application, hence
        // the comparison with the window.
        if ((event->response_type & 0x7f) == XCB_MOTION_NOTIFY
            && static_cast<const xcb_motion_notify_event_t *>(message)->event == m_window && m_onMotion) {
            m_onMotion();
        }
        return false;  // never consumed
    }

private:
    quint64 m_window;
    std::function<void()> m_onMotion;
};

// Null without a GUI application or when Qt runs on a platform other than X11.
Display *qtDisplay()
{
    auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->display() : nullptr;
}

// Black with every bit of the visual that is no colour set: a 32-bit parent
// visual carries alpha, where plain zero would be transparent.
unsigned long opaqueBlack(Display *display, Window parent)
{
    XWindowAttributes parentAttributes{};
    if (!XGetWindowAttributes(display, parent, &parentAttributes) || !parentAttributes.visual)
        return BlackPixel(display, DefaultScreen(display));
    const Visual *visual = parentAttributes.visual;
    if (parentAttributes.depth <= 24)
        return BlackPixel(display, DefaultScreen(display));
    const unsigned long depthMask =
        parentAttributes.depth >= 32 ? 0xffffffffUL : (1UL << parentAttributes.depth) - 1;
    // With 8-bit colour masks at depth 32 this is 0xffffffff without 0x00ffffff, so 0xff000000:
    // black with full alpha.
    return depthMask & ~(visual->red_mask | visual->green_mask | visual->blue_mask);
}

int roundHalfAwayFromZero(qreal value)
{
    return int(value >= 0 ? value + 0.5 : value - 0.5);
}

} // namespace

QRect nativeVideoRect(const QPointF &scenePosition, const QSizeF &size, qreal devicePixelRatio)
{
    return QRect(roundHalfAwayFromZero(scenePosition.x() * devicePixelRatio),
                 roundHalfAwayFromZero(scenePosition.y() * devicePixelRatio),
                 roundHalfAwayFromZero(size.width() * devicePixelRatio),
                 roundHalfAwayFromZero(size.height() * devicePixelRatio));
}

X11VideoWindow::X11VideoWindow(void *display, quint64 window) : m_display(display), m_window(window) {}

std::unique_ptr<X11VideoWindow> X11VideoWindow::create(QWindow *parent, std::function<void()> onMotion)
{
    Display *display = qtDisplay();
    if (!display || !parent)
        return nullptr;
    // winId() makes Qt create the native window if there is none yet.
    const auto parentWindow = static_cast<Window>(parent->winId());
    if (!parentWindow)
        return nullptr;

    XSetWindowAttributes attributes{};
    // libVLC's OpenGL output paints the whole window, its X11 ones only the
    // picture: the bars beside it are the window's own black.
    attributes.background_pixel = opaqueBlack(display, parentWindow);
    attributes.event_mask = PointerMotionMask;
    // X passes an event that nobody selected on a window up to its parent. Buttons are cut off
    // here, so such a click on the video does not reach the Qt window unless passthrough is on.
    attributes.do_not_propagate_mask = ButtonPressMask | ButtonReleaseMask;
    // Depth and visual come from the parent, which is why the background pixel was worked out from
    // the parent too. X rejects a zero size, so the window starts as 1x1 and stays unmapped until
    // show().
    const Window window = XCreateWindow(display, parentWindow, 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWBackPixel | CWEventMask | CWDontPropagate,
                                        &attributes);
    if (!window)
        return nullptr;
    std::unique_ptr<X11VideoWindow> result(new X11VideoWindow(display, window));
    result->m_motionFilter = std::make_unique<MotionFilter>(window, std::move(onMotion));
    // The application does not take ownership of the filter; m_motionFilter does, so the
    // destructor has to unregister it before that member is freed.
    QCoreApplication::instance()->installNativeEventFilter(result->m_motionFilter.get());
    // libVLC talks to the server on its own connection: the window has to
    // exist there before anyone sees its handle.
    XSync(display, False);
    return result;
}

// The player drawing into the window has to be stopped before this runs, as its handle is invalid
// afterwards.
X11VideoWindow::~X11VideoWindow()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(m_motionFilter.get());
    auto *display = static_cast<Display *>(m_display);
    XDestroyWindow(display, static_cast<Window>(m_window));
    XSync(display, False);
}

void X11VideoWindow::show(const QRect &geometry, bool onTop)
{
    auto *display = static_cast<Display *>(m_display);
    const auto window = static_cast<Window>(m_window);
    // An empty or negative size becomes 1, since X refuses zero and a negative number would turn
    // into a huge unsigned one.
    XMoveResizeWindow(display, window, geometry.x(), geometry.y(), unsigned(qMax(1, geometry.width())),
                      unsigned(qMax(1, geometry.height())));
    // Stacking counts among the parent's child windows only; even when lowered, the window covers
    // what the parent itself draws.
    if (onTop)
        XRaiseWindow(display, window);
    else
        XLowerWindow(display, window);
    // Has no effect on a window already mapped, so show() also serves for plain geometry changes.
    XMapWindow(display, window);
    XFlush(display);
}

void X11VideoWindow::hide()
{
    auto *display = static_cast<Display *>(m_display);
    XUnmapWindow(display, static_cast<Window>(m_window));
    XFlush(display);
}

void X11VideoWindow::setInputPassthrough(bool passthrough)
{
    auto *display = static_cast<Display *>(m_display);
    const auto window = static_cast<Window>(m_window);
    int eventBase = 0;
    int errorBase = 0;
    if (!XShapeQueryExtension(display, &eventBase, &errorBase))
        return;
    // Zero rectangles make an empty input region, while a mask of None removes the shape and the
    // whole window takes input again.
    if (passthrough)
        XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    else
        XShapeCombineMask(display, window, ShapeInput, 0, 0, None, ShapeSet);
    XFlush(display);
}
