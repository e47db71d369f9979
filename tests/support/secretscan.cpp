/*
 * Derives the encoded texts a secret can appear as, searches bytes for them, and gives a client
 * private folders whose files can be searched the same way. A test builds the list with
 * secretForms, points the client at the folders through applyTo or applyToThisProcess, lets it
 * run, and then passes the list to firstFileHolding. That walks the files and puts the contents of
 * each through secretFormIn, stopping at the first hit or unreadable file.
 */
#include "support/secretscan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QUrl>

namespace {

// The Base64 characters of `secret` placed after `shift` other bytes, less
// those that also depend on a neighbouring byte.
QByteArray alignedBase64(const QByteArray &secret, int shift, QByteArray::Base64Options options)
{
    // The zero bytes only shift the secret within the three-byte groups of Base64; characters they
    // influence are cut off below.
    const QByteArray encoded = (QByteArray(shift, '\0') + secret).toBase64(options | QByteArray::OmitTrailingEquals);
    // Character c covers bits [6c, 6c + 6); the secret covers [8 shift, 8 (shift + n)).
    const qsizetype first = (8 * shift + 5) / 6;
    // For 4 bytes at shift 1, first = 13 / 6 = 2 and end = 40 / 6 = 6, so characters 2 to 5
    // remain. One byte at shift 1 gives 2 and 2: no character depends on it alone.
    const qsizetype end = (8 * (shift + secret.size())) / 6;
    return end > first ? encoded.mid(first, end - first) : QByteArray();
}

} // namespace

QList<QByteArray> secretForms(const QString &secret)
{
    const QByteArray utf8 = secret.toUtf8();
    const QByteArray encoded = QUrl::toPercentEncoding(secret);
    // Spaces are left alone here so that they can become "+"; a "+" in the secret itself is
    // already "%2B" by then.
    QByteArray formEncoded = QUrl::toPercentEncoding(secret, " ");
    formEncoded.replace(' ', '+');
    QList<QByteArray> forms{utf8, encoded, encoded.toLower(), formEncoded};
    for (int shift = 0; shift < 3; ++shift) {
        forms.append(alignedBase64(utf8, shift, QByteArray::Base64Encoding));
        forms.append(alignedBase64(utf8, shift, QByteArray::Base64UrlEncoding));
    }
    QList<QByteArray> distinct;
    for (const QByteArray &form : std::as_const(forms)) {
        // An empty form would match any bytes. An empty secret therefore yields an empty list,
        // which matches nothing.
        if (!form.isEmpty() && !distinct.contains(form))
            distinct.append(form);
    }
    return distinct;
}

QString secretFormIn(const QByteArray &bytes, const QList<QByteArray> &forms)
{
    for (const QByteArray &form : forms) {
        if (bytes.contains(form))
            return QString::fromUtf8(form);
    }
    return {};
}

QStringList PrivateFolders::variables()
{
    return {QStringLiteral("HOME"),           QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME"),
            QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("XDG_STATE_HOME"),  QStringLiteral("XDG_RUNTIME_DIR"),
            QStringLiteral("TMPDIR")};
}

PrivateFolders::PrivateFolders()
{
    m_valid = m_root.isValid();
    for (const QString &variable : variables()) {
        const QString path = folder(variable);
        // Once one step fails, the && skips the remaining folders and m_valid stays false.
        m_valid = m_valid && QDir().mkpath(path)
            && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

QString PrivateFolders::folder(const QString &variable) const
{
    return m_root.filePath(variable.toLower());
}

void PrivateFolders::applyTo(QProcessEnvironment &environment) const
{
    for (const QString &variable : variables())
        environment.insert(variable, folder(variable));
}

void PrivateFolders::applyToThisProcess() const
{
    for (const QString &variable : variables())
        qputenv(variable.toLatin1().constData(), QFile::encodeName(folder(variable)));
}

QStringList PrivateFolders::files() const
{
    QStringList found;
    QDirIterator files(m_root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext())
        found.append(files.next());
    return found;
}

QString PrivateFolders::firstFileHolding(const QList<QByteArray> &forms) const
{
    for (const QString &path : files()) {
        QFile file(path);
        // An unreadable file counts as a finding, so a search cannot pass over it silently.
        if (!file.open(QIODevice::ReadOnly))
            return path + QStringLiteral(" cannot be read");
        const QString form = secretFormIn(file.readAll(), forms);
        if (!form.isEmpty())
            return path + QStringLiteral(" holds ") + form;
    }
    return {};
}
