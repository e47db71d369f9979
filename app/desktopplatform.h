#pragma once

#include <QObject>
#include <QString>

// The system the interface runs on, as QML sees it through the context
// property `desktopPlatform`: a few rules of the interface (the window size,
// the font, the device line of the account page) hold on Windows only. Read
// once at start; tests build one for the other system.
class DesktopPlatform : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool windows READ windows CONSTANT)
    Q_PROPERTY(QString systemName READ systemName CONSTANT)

public:
    DesktopPlatform(bool windows, QString systemName, QObject *parent = nullptr);

    // The running system.
    static DesktopPlatform *running(QObject *parent = nullptr);

    bool windows() const { return m_windows; }
    // "Windows", "macOS", "Linux", or the kernel's name elsewhere.
    QString systemName() const { return m_systemName; }

private:
    bool m_windows = false;
    QString m_systemName;
};
