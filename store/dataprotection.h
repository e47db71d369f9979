#pragma once

#include <QByteArray>
#include <QString>

// Overwrites the bytes of `bytes` with zeros where they lie. The array must be
// the only owner of its buffer: a copy shares the buffer, and writing through a
// shared array detaches it, so the zeros would land in a fresh copy and the
// original bytes would stay. Callers therefore move buffers, never copy them.
// A shared array is left untouched and reported with false.
bool wipeBytes(QByteArray &bytes);

// Per-user protection of small secrets at rest: authenticated encryption
// (XChaCha20-Poly1305) under a random 32-byte key kept in a private key file.
// The description travels in the clear inside the blob and is bound to it as
// associated data, so it cannot be altered without the blob failing to open.
//
// The key file lives in a 0700 folder of its own outside the data directory;
// it is created on first use with O_EXCL and mode 0600. A key file that is not
// a regular file, is owned by another user, or is readable or writable by
// group or others is refused: nothing is protected or unprotected with it.
// Nothing here prompts or waits.
class DataProtector
{
public:
    // `keyFolder` empty: the default folder in the application's config location.
    explicit DataProtector(QString keyFolder = {});

    static QString defaultKeyFolder();
    QString keyFolder() const { return m_keyFolder; }
    QString keyFilePath() const;

    // Encrypts `plaintext` and then wipes it in place (see wipeBytes). Creates
    // the key file when there is none. Empty on failure.
    QByteArray protect(QByteArray &plaintext, const QString &description) const;

    // Opens a blob made by protect with the same key. Empty on any failure
    // (unknown format, another key, altered or cut bytes, no usable key file).
    // The caller owns the returned plaintext and wipes it after use.
    QByteArray unprotect(const QByteArray &blob, QString *description = nullptr) const;

private:
    QString m_keyFolder;
};
