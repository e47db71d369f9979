/*
 * Reads, writes and checks files by name below a temporary folder; a missing or unreadable file
 * reads as empty bytes, just like an empty one.
 */
#include "support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempDataDir::TempDataDir() : m_dir(QDir::tempPath() + QStringLiteral("/zenvaro-test-XXXXXX")) {}

QByteArray TempDataDir::read(const QString &name) const
{
    QFile file(filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool TempDataDir::write(const QString &name, const QByteArray &bytes) const
{
    const QString path = filePath(name);
    // Lets a name such as "a/b.json" work before its folder exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool TempDataDir::exists(const QString &name) const
{
    return QFileInfo::exists(filePath(name));
}
