#pragma once

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QString>
#include <QVariantMap>

// The entries of the service's personal library that belong to the provider
// source: favourite references by library key ("kind::id"), or the library
// keys of watched episodes ("episode:<series id>:<id>"). Elements that are
// not "personal" references of this source version, of a known kind, with
// numeric ids (and a series id exactly for episodes) are left out; of two
// favourites with one key, the later wins. Pure: runs on any thread.
struct LibraryEntries
{
    QHash<QString, QVariantMap> favorites;
    QSet<QString> watched;
};

LibraryEntries parseLibraryEntries(const QJsonArray &array, bool episodes, const QString &sourceVersion);
