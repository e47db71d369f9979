/*
 * Moves the session between memory and an encrypted file. Saving checks the record, writes it as
 * JSON, protects the bytes and replaces the file; loading goes the same way back and checks the
 * record again. In memory-only mode both stop at the member record.
 */
#include "store/sessionstore.h"

#include "store/localfiles.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr qint64 sessionFileLimit = 65536;

QString sessionDescription()
{
    return QStringLiteral("Zenvaro session");
}
} // namespace

SessionRecord readSessionPlaintext(QByteArray &plaintext)
{
    const QJsonObject object = QJsonDocument::fromJson(plaintext).object();
    // The parsed object holds its own copies, so the plaintext can go at once, before any return.
    wipeBytes(plaintext);
    SessionRecord record;
    record.accessToken = object.value(QLatin1String("accessToken")).toString();
    record.refreshToken = object.value(QLatin1String("refreshToken")).toString();
    // The layout is the flat one written by save, not the nested "user" of a service reply; the
    // names must match there.
    record.accountID = object.value(QLatin1String("accountID")).toString();
    record.codeSuffix = object.value(QLatin1String("codeSuffix")).toString();
    return isValidSession(record) ? record : SessionRecord();
}

SessionStore::SessionStore(QString dataDirectory, bool memoryOnly, QString keyFolder)
    : m_dataDirectory(std::move(dataDirectory)), m_memoryOnly(memoryOnly), m_protector(std::move(keyFolder))
{
}

QString SessionStore::filePath() const
{
    return m_dataDirectory + QStringLiteral("/session.bin");
}

SessionRecord SessionStore::load() const
{
    if (m_memoryOnly)
        return m_memory;
    const QByteArray blob = readBoundedFile(filePath(), sessionFileLimit);
    if (blob.isEmpty() || blob.size() > sessionFileLimit)
        return {};
    QByteArray plaintext = m_protector.unprotect(blob);
    if (plaintext.isEmpty())
        return {};
    return readSessionPlaintext(plaintext);
}

bool SessionStore::save(const SessionRecord &record)
{
    // Tested before the modes part, so that the record in memory is held to the same rules.
    if (!isValidSession(record))
        return false;
    if (m_memoryOnly) {
        m_memory = record;
        return true;
    }
    QJsonObject object;
    object.insert(QLatin1String("accessToken"), record.accessToken);
    object.insert(QLatin1String("refreshToken"), record.refreshToken);
    object.insert(QLatin1String("accountID"), record.accountID);
    object.insert(QLatin1String("codeSuffix"), record.codeSuffix);
    QByteArray plaintext = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const QByteArray blob = m_protector.protect(plaintext, sessionDescription());
    // Returning before the write keeps the previous file.
    if (blob.isEmpty())
        return false;
    return writeFileAtomically(filePath(), blob);
}

void SessionStore::clear()
{
    m_memory = SessionRecord();
    QFile::remove(filePath());
}
