/*
 * Builds a session from a service reply and passes it on only if isValidSession accepts the whole
 * of it.
 */
#include "store/sessionrecord.h"

#include "catalog/primitives.h"

#include <QJsonValue>

// TEMPORARY: declared here until the catalogue's text primitives declare it.
QString cleanJsonText(const QJsonValue &value, int maxLength);

namespace {
constexpr int codeSuffixReadLimit = 16;
constexpr int codeSuffixKept = 4;
}

SessionRecord parseSessionRecord(const QJsonObject &reply)
{
    // Without a "user" object this is an empty one, so the account id reads as empty instead of
    // the parse stopping here.
    const QJsonObject user = reply.value(QLatin1String("user")).toObject();
    SessionRecord record;
    record.accessToken = reply.value(QLatin1String("accessToken")).toString();
    record.refreshToken = reply.value(QLatin1String("refreshToken")).toString();
    record.accountID = user.value(QLatin1String("id")).toString();
    record.codeSuffix = cleanJsonText(user.value(QLatin1String("codeSuffix")), codeSuffixReadLimit).right(codeSuffixKept);
    return isValidSession(record) ? record : SessionRecord();
}
