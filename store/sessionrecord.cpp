#include "store/sessionrecord.h"

#include "store/localfiles.h"

namespace {
constexpr int maximumTokenLength = 16384;
constexpr int maximumAccountIdLength = 256;
constexpr int maximumCodeSuffixLength = 4;
}

bool isValidSession(const SessionRecord &record)
{
    return isCleanText(record.accessToken, maximumTokenLength)
        && isCleanText(record.refreshToken, maximumTokenLength)
        && isCleanText(record.accountID, maximumAccountIdLength) && !record.accountID.contains(QLatin1Char(':'))
        && record.codeSuffix.size() <= maximumCodeSuffixLength;
}
