#pragma once

#include <QString>
#include <QVariantMap>

// Whether an item map from outside the normaliser (QML, a cache file, the
// library) has the shape of a catalogue item of `scope`: matching scope, a
// known kind, valid ids, a known or empty extension, an already sanitised
// artwork address, and no "url" or "password" key.
bool isValidItemReference(const QVariantMap &item, const QString &scope);
