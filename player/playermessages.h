/*
 * Defines each text as an inline constant, so several sources can include the header without
 * duplicate definitions and all of them use the same object.
 */
#pragma once

#include <QString>

// The player's sentences for the viewer, shared by its parts.
inline const QString kAccessUnverified = QStringLiteral("İzleme erişimi doğrulanamadı.");
inline const QString kAccessEnded = QStringLiteral("İzleme erişimin sona erdi.");
inline const QString kStreamUnavailable = QStringLiteral("Yayın açılamadı. Daha sonra tekrar deneyebilirsin.");
inline const QString kConnectionFailed = QStringLiteral("Bağlantı kurulamadı. Daha sonra tekrar dene.");
inline const QString kBrokenOff = QStringLiteral("İçerik tamamlanmadan bağlantı kesildi. Yeniden açabilirsin.");
