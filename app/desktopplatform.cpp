/*
 * Chooses the platform description at compile time for three systems, and from the kernel's name
 * at run time elsewhere.
 */
#include "app/desktopplatform.h"

#include <QSysInfo>

DesktopPlatform::DesktopPlatform(bool windows, QString systemName, QObject *parent)
    : QObject(parent), m_windows(windows), m_systemName(std::move(systemName))
{
}

DesktopPlatform *DesktopPlatform::running(QObject *parent)
{
#if defined(Q_OS_WIN)
    return new DesktopPlatform(true, QStringLiteral("Windows"), parent);
#elif defined(Q_OS_MACOS)
    return new DesktopPlatform(false, QStringLiteral("macOS"), parent);
#elif defined(Q_OS_LINUX)
    return new DesktopPlatform(false, QStringLiteral("Linux"), parent);
#else
    const QString kernel = QSysInfo::kernelType();
    // Only the first letter changes: "freebsd" becomes "Freebsd". An empty name stays empty.
    return new DesktopPlatform(false, kernel.left(1).toUpper() + kernel.mid(1), parent);
#endif
}
