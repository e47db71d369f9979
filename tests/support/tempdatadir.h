#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh data folder for one test, removed with the object.
class TempDataDir
{
public:
    TempDataDir();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    QByteArray read(const QString &name) const;
    bool write(const QString &name, const QByteArray &bytes) const;
    bool exists(const QString &name) const;

private:
    QTemporaryDir m_dir;
};
