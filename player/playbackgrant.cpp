#include "player/playbackgrant.h"

bool PlaybackGrant::renew(const QString &newScope, const QString &newItemKey, qint64 newExpiresAt,
                          qint64 now)
{
    const bool ok = !invalidated && !scope.isEmpty() && scope == newScope.toUtf8()
        && itemKey == newItemKey.toUtf8() && newExpiresAt > now;
    if (!ok) {
        invalidated = true;
        return false;
    }
    expiresAt = newExpiresAt;
    return true;
}
