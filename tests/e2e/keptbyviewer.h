#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

class FakeServiceThread;

// Whether the service's personal library lists the item under "favorites" or "watched".
bool libraryHolds(FakeServiceThread &service, const QString &list, const QVariantMap &item);

// What the viewer has kept on the way: favourites and watched marks, which
// the service's personal library must go on holding, and resume positions,
// which progress.json must go on holding (a later play may only move one on).
class KeptByTheViewer
{
public:
    void addFavourite(const QVariantMap &item) { m_favourites.append(item); }
    void addWatched(const QVariantMap &item) { m_watched.append(item); }
    // Takes the item's resume position as progress.json holds it now; false
    // when it holds none.
    bool addResume(const QString &dataDirectory, const QVariantMap &item);

    const QList<QVariantMap> &favourites() const { return m_favourites; }

    // What has gone, a line each; empty when everything is kept.
    QString lost(FakeServiceThread &service, const QString &dataDirectory) const;

private:
    struct Resume
    {
        QVariantMap item;
        qint64 position = 0;
    };

    QList<QVariantMap> m_favourites;
    QList<QVariantMap> m_watched;
    QHash<QString, Resume> m_resumes; // by progress key
};
