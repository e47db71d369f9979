/*
 * Reads and writes small files in the data directory and checks the text they hold. Writes go to a
 * temporary file that replaces the target only on commit, and reads refuse links and oversized
 * files. loadInstallationId joins the two: it reads the stored id, tests it as an exact UUID and
 * writes a new one when the test fails.
 */
#include "store/localfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace {

constexpr qint64 installationReadLimit = 64;

} // namespace

// QUuid::fromString looks only at the first 38 characters, so "<uuid>\n" or a
// UUID with junk after it would pass; only the exact text of a UUID counts.
bool isExactUuidText(const QString &text)
{
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull())
        return false;
    // The parsed value is written out again in the same brace style and compared, so trailing
    // characters make the texts differ. Case is ignored because toString gives lower case.
    const QString canonical = uuid.toString(text.startsWith(QLatin1Char('{')) ? QUuid::WithBraces : QUuid::WithoutBraces);
    return text.compare(canonical, Qt::CaseInsensitive) == 0;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before any content is written, so the bytes are never in a file with wider permissions.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QByteArray readBoundedFile(const QString &path, qint64 maximumSize)
{
    const QFileInfo info(path);
    if (maximumSize < 0 || info.isSymLink() || !info.isFile() || info.size() > maximumSize)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A result of maximumSize + 1 bytes shows that the file grew after the size check.
    return file.read(maximumSize + 1);
}

bool isCleanText(const QString &text, int maximumLength)
{
    if (text.isEmpty() || text.size() > maximumLength)
        return false;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // The test is on single UTF-16 units, so surrogates and other text above U+007F pass.
        if (unit <= 0x1f || unit == 0x7f)
            return false;
    }
    return true;
}

QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString loadInstallationId(const QString &dataDirectory)
{
    const QString path = dataDirectory + QStringLiteral("/installation");
    // An oversized file reads as empty here, fails the UUID test and is replaced like a missing
    // one; 64 bytes are ample for the 38 characters of a UUID in braces.
    const QString stored = QString::fromLatin1(readBoundedFile(path, installationReadLimit));
    if (isExactUuidText(stored))
        return stored;
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // An id that could not be stored is not returned, since the next start would make a different
    // one.
    return writeFileAtomically(path, fresh.toLatin1()) ? fresh : QString();
}
