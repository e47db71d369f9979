/*
 * Turns a service reply into a session and holds the one test of whether a session is usable. The
 * record is first filled with whatever the reply offers and then judged as a whole, so the caller
 * gets a complete session or an empty one.
 */
#include "store/sessionrecord.h"

#include "catalog/primitives.h"
#include "store/localfiles.h"

#include <QJsonValue>

namespace {
constexpr int maximumTokenLength = 16384;
constexpr int maximumAccountIdLength = 256;
constexpr int maximumCodeSuffixLength = 4;
constexpr int codeSuffixReadLimit = 16;
} // namespace

bool isValidSession(const SessionRecord &record)
{
    return isCleanText(record.accessToken, maximumTokenLength)
        && isCleanText(record.refreshToken, maximumTokenLength)
        && isCleanText(record.accountID, maximumAccountIdLength) && !record.accountID.contains(QLatin1Char(':'))
        && record.codeSuffix.size() <= maximumCodeSuffixLength;
}

SessionRecord parseSessionRecord(const QJsonObject &reply)
{
    const QJsonObject user = reply.value(QLatin1String("user")).toObject();
    SessionRecord record;
    record.accessToken = reply.value(QLatin1String("accessToken")).toString();
    record.refreshToken = reply.value(QLatin1String("refreshToken")).toString();
    record.accountID = user.value(QLatin1String("id")).toString();
    // The cut comes after the cleaning: a cleaned "AB1234" keeps "1234", and a shorter text stays
    // whole.
    record.codeSuffix
        = cleanJsonText(user.value(QLatin1String("codeSuffix")), codeSuffixReadLimit).right(maximumCodeSuffixLength);
    return isValidSession(record) ? record : SessionRecord();
}
