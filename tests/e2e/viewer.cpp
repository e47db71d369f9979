/*
 * Finds Qt Quick items by object name and drives them with synthetic input. Lookups walk the item
 * tree depth first from the window's content item, and isShown decides what counts as visible for
 * both the searches and the clicks. Clicking and scrolling run the event loop while they wait for
 * frames or movement, so items can move or be destroyed during a call. A click therefore settles
 * its item first and checks it again before sending the mouse events.
 */
#include "viewer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>

namespace Viewer {

namespace {

// Tests the root before its children, so a parent wins over a descendant of the same name. With
// mustBeShown, a hidden item ends the search of its whole branch.
QQuickItem *findBelow(QQuickItem *root, const QString &name, bool mustBeShown)
{
    if (!root || (mustBeShown && !root->isVisible()))
        return nullptr;
    if (root->objectName() == name && (!mustBeShown || isShown(root)))
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findBelow(child, name, mustBeShown))
            return found;
    }
    return nullptr;
}

void collect(QQuickItem *root, const QString &prefix, QList<QQuickItem *> &found)
{
    if (!root || !root->isVisible())
        return;
    if (root->objectName().startsWith(prefix) && isShown(root))
        found.append(root);
    // A match does not end the descent, so matching items nested inside one another are all
    // listed, parent first.
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children)
        collect(child, prefix, found);
}

QRectF sceneRectOf(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Whether the window rendered a frame within the timeout after being asked
// to. The frame may be swapped on the render thread: the flag is set on this
// one.
bool renderedAFrame(QQuickWindow *window, int timeoutMs)
{
    bool swapped = false;
    // As the connection's context object, guard drops the connection and any queued call when the
    // function returns, even after a timeout. Without it a late frame would write to the dead
    // local flag.
    QObject guard;
    QObject::connect(window, &QQuickWindow::frameSwapped, &guard, [&swapped] { swapped = true; }, Qt::QueuedConnection);
    window->update();
    return QTest::qWaitFor([&] { return swapped; }, timeoutMs);
}

QPoint centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

QQuickItem *item(QQuickWindow *window, const QString &name)
{
    return window ? findBelow(window->contentItem(), name, false) : nullptr;
}

QQuickItem *item(QQuickItem *root, const QString &name)
{
    return findBelow(root, name, false);
}

QQuickItem *shown(QQuickWindow *window, const QString &name)
{
    return window ? findBelow(window->contentItem(), name, true) : nullptr;
}

QList<QQuickItem *> shownWithPrefix(QQuickWindow *window, const QString &prefix)
{
    QList<QQuickItem *> found;
    if (window)
        collect(window->contentItem(), prefix, found);
    return found;
}

bool isShown(const QQuickItem *item)
{
    if (!item || !item->isVisible() || !item->window() || item->width() <= 0 || item->height() <= 0)
        return false;
    // An item stays visible to Qt when a parent's opacity is 0, so the whole chain of parents is
    // checked.
    for (const QQuickItem *each = item; each; each = each->parentItem()) {
        if (each->opacity() <= 0)
            return false;
    }
    const QRectF inScene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // Touching the edge is not enough: an item at x -10 with width 10 ends at 0 and counts as
    // outside.
    return inScene.intersects(QRectF(QPointF(0, 0), QSizeF(item->window()->size())));
}

QString obstacle(QQuickWindow *window, const QString &name)
{
    if (QQuickItem *found = shown(window, name))
        return found->isEnabled() ? QString() : name + QStringLiteral(" is disabled");
    // Searches again without the visibility condition, to tell a missing item from one that exists
    // but is not shown.
    const QQuickItem *found = item(window, name);
    if (!found)
        return name + QStringLiteral(" does not exist");
    const QRectF inScene = found->mapRectToScene(QRectF(0, 0, found->width(), found->height()));
    return QStringLiteral("%1 is not shown: visible %2, opacity %3, at %4,%5 size %6x%7")
        .arg(name)
        .arg(found->isVisible())
        .arg(found->opacity())
        .arg(inScene.x())
        .arg(inScene.y())
        .arg(inScene.width())
        .arg(inScene.height());
}

QString text(const QQuickItem *item, const char *property)
{
    return item ? item->property(property).toString() : QString();
}

bool settle(QQuickItem *item)
{
    // Waiting for a frame runs the event loop, which may delete the item; the guard then becomes
    // null.
    const QPointer<QQuickItem> guarded(item);
    // Layouts and popups place their items when the frame is prepared, so an
    // item that has just appeared may still move.
    for (int frame = 0; frame < 20 && guarded && guarded->window(); ++frame) {
        const QRectF before = sceneRectOf(guarded);
        if (!renderedAFrame(guarded->window(), 5000) || !guarded)
            return false;
        if (sceneRectOf(guarded) == before)
            return true;
    }
    return false;
}

bool click(QQuickItem *item, Qt::MouseButton button)
{
    const QPointer<QQuickItem> guarded(item);
    // The order matters: guarded is tested after settle and before the raw pointer is used again.
    if (!settle(item) || !guarded || !isShown(item) || !item->isEnabled())
        return false;
    QQuickWindow *window = item->window();
    const QPoint at = centreOf(item);
    QTest::mouseMove(window, at);
    QTest::mouseClick(window, button, Qt::NoModifier, at);
    return true;
}

bool scrollTo(QQuickItem *item)
{
    QQuickItem *view = item ? item->parentItem() : nullptr;
    while (view && !view->inherits("QQuickFlickable"))
        view = view->parentItem();
    if (!view || !item->window())
        return false;
    // The whole item must fit, so one taller than the view uses up all 100 turns and gives false.
    const auto inside = [&] {
        const QRectF shownPart = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
        return shownPart.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
    };
    const QPointF at = view->mapToScene(QPointF(view->width() / 2, view->height() / 2));
    for (int turn = 0; turn < 100 && !inside(); ++turn) {
        // Scene y grows downwards. With the item's centre at 700 and the view's at 300, below is
        // 400 and the wheel turns by -120, which moves the content up.
        const qreal below = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).center().y() - at.y();
        // One notch of the wheel, towards the item.
        QWheelEvent wheel(at, item->window()->mapToGlobal(at), QPoint(), QPoint(0, below > 0 ? -120 : 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Static, so that timestamps keep rising by 100 across calls as well as within one.
        static ulong timestamp = 0;
        timestamp += 100;
        wheel.setTimestamp(timestamp);
        QCoreApplication::sendEvent(item->window(), &wheel);
        // The view glides to its new place.
        if (!QTest::qWaitFor([&] { return !view->property("moving").toBool(); }, 5000))
            return false;
    }
    return inside();
}

void type(QQuickWindow *window, const QString &text)
{
    // Each key carries its character as text, Turkish letters included.
    for (const QChar c : text) {
        // Qt's key codes for ASCII letters and digits equal their upper-case characters: 'a'
        // becomes 0x41, Qt::Key_A. Others, such as 'ş' or '.', go out as Key_unknown and rely on
        // their text.
        const Qt::Key key = c.unicode() < 0x80 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode())
            : c == QLatin1Char(' ')                                   ? Qt::Key_Space
                                                                      : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window, key, QString(c), Qt::NoModifier);
    }
}

void press(QQuickWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window, key, modifiers);
}

} // namespace Viewer
