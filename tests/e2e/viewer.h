#pragma once

#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

// What a viewer does with the application's windows, found by object name:
// items are looked up through the item tree (list and repeater delegates,
// popups on the window's overlay), pressed with the mouse at their centre,
// and typed into with key events.
namespace Viewer {

// The first item of that name below the window's root, or null.
QQuickItem *item(QQuickWindow *window, const QString &name);
QQuickItem *item(QQuickItem *root, const QString &name);
// The same among the items the viewer can see: visible with all their
// parents and at least partly inside the window.
QQuickItem *shown(QQuickWindow *window, const QString &name);
// Every shown item whose name begins with the prefix, in tree order.
QList<QQuickItem *> shownWithPrefix(QQuickWindow *window, const QString &prefix);
bool isShown(const QQuickItem *item);

// A text property of the item ("text" unless named), or empty without one.
QString text(const QQuickItem *item, const char *property = "text");

// Why the named item cannot be clicked now (not found, hidden, outside the
// window, disabled), for failure messages; empty when it can.
QString obstacle(QQuickWindow *window, const QString &name);

// Waits until the item keeps its place over a rendered frame; false when it
// does not settle.
bool settle(QQuickItem *item);
// A click at the item's centre once it has settled; it must be shown and
// enabled.
bool click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton);
// Turns the mouse wheel over the scrolling view that holds the item until
// the item is wholly inside the view; false when it never gets there.
bool scrollTo(QQuickItem *item);
// The text typed into the window's focus item, key by key.
void type(QQuickWindow *window, const QString &text);
void press(QQuickWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace Viewer
