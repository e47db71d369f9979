#pragma once

#include <QJsonObject>
#include <QString>

// The signed-in session.
struct SessionRecord
{
    QString accessToken;  // bearer of authenticated calls
    QString refreshToken; // sent to /auth/refresh
    QString accountID;    // the service account id
    QString codeSuffix;   // last characters of the access code, shown masked; may be empty

    bool operator==(const SessionRecord &other) const
    {
        return accessToken == other.accessToken && refreshToken == other.refreshToken
            && accountID == other.accountID && codeSuffix == other.codeSuffix;
    }
    bool operator!=(const SessionRecord &other) const { return !(*this == other); }
};

// Both tokens clean texts of at most 16 384 characters, the account id a clean
// text of at most 256 characters without ":", the code suffix at most 4
// characters (empty allowed).
bool isValidSession(const SessionRecord &record);

// The session of a sign-in or refresh reply: the tokens from the top level,
// the account id and code suffix from "user". The suffix is cleaned with a
// limit of 16 and cut to its last 4 characters. The empty record when the
// result is not a valid session.
SessionRecord parseSessionRecord(const QJsonObject &reply);
