#pragma once

#include "store/dataprotection.h"
#include "store/sessionrecord.h"

#include <QString>

// Keeps the signed-in session across runs in the data directory's session.bin,
// protected per user (DataProtector). In memory-only mode (the local-API
// switch) the session lives in this object alone and no file is read or
// written; clear still removes a session.bin left from an earlier run.
class SessionStore
{
public:
    // `keyFolder` empty: the protection key's default folder.
    SessionStore(QString dataDirectory, bool memoryOnly, QString keyFolder = {});

    // The stored session, or the empty record when there is none or it is not
    // usable (missing, too large, not openable, not JSON, not a valid session).
    // A damaged file is left where it is.
    SessionRecord load() const;
    // False (and the previous file untouched) when the record is not a valid
    // session or it could not be protected and written.
    bool save(const SessionRecord &record);
    void clear();

    QString filePath() const;
    bool memoryOnly() const { return m_memoryOnly; }

private:
    QString m_dataDirectory;
    bool m_memoryOnly;
    DataProtector m_protector;
    SessionRecord m_memory;
};

// Reads a session from the opened plaintext of session.bin and wipes the
// plaintext in place. The empty record unless it holds a valid session.
SessionRecord readSessionPlaintext(QByteArray &plaintext);
