#pragma once

#include <QString>
#include <QVariantMap>

// The key that identifies a catalogue item everywhere: kind, series id and id
// joined by colons ("movie::42", "episode:7:99").
QString itemKey(const QVariantMap &item);
