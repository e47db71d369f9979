#pragma once

#include <QByteArray>
#include <QString>

// File helpers of the data directory. They hold no state and may run on any
// thread.

// Writes `bytes` to a temporary file beside `path` (owner read and write
// only) and renames it into place, creating the parent folders first. True
// only when every byte was written and the rename succeeded; on failure the
// previous file is left as it was.
bool writeFileAtomically(const QString &path, const QByteArray &bytes);

// The bytes of a regular file (not a symbolic link) of at most `maximumSize`
// bytes; empty on any refusal. Reads up to one byte more than the maximum, so
// a caller can still tell that the file grew past it meanwhile.
QByteArray readBoundedFile(const QString &path, qint64 maximumSize);

// Not empty, at most `maximumLength` UTF-16 code units, and free of the
// control characters U+0000 to U+001F and U+007F.
bool isCleanText(const QString &text, int maximumLength);

// Lower-case hexadecimal SHA-256 of the text's UTF-8 bytes (64 characters).
QString sha256Hex(const QString &text);

// The exact text of a non-null UUID, with or without braces (any letter case).
bool isExactUuidText(const QString &text);

// The installation id kept in the data directory's "installation" file, created
// (a UUID without braces) when the file is missing or holds something else.
// Empty when it could neither be read nor written.
QString loadInstallationId(const QString &dataDirectory);
