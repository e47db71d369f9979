// Reading session.bin: unprotect, then the session JSON reader. The key is a
// fixed one written at start-up, so that the seed corpus holds blobs that
// open and the fuzzer can work on their plaintext too.
#include "store/dataprotection.h"
#include "store/sessionstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
QTemporaryDir *keyHome = nullptr;
DataProtector *protector = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    keyHome = new QTemporaryDir;
    const QString folder = keyHome->filePath(QStringLiteral("keys"));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile key(folder + QStringLiteral("/session.key"));
    if (!key.open(QIODevice::WriteOnly) || key.write(QByteArray(32, '\x5a')) != 32)
        std::abort();
    key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    key.close();
    protector = new DataProtector(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    QByteArray plaintext = protector->unprotect(input);
    const SessionRecord fromBlob = readSessionPlaintext(plaintext);
    if (fromBlob != SessionRecord() && !isValidSession(fromBlob))
        __builtin_trap();

    // The reader on the raw bytes as well, as if they had opened.
    QByteArray raw = input;
    raw.detach();
    const SessionRecord direct = readSessionPlaintext(raw);
    if (direct != SessionRecord() && !isValidSession(direct))
        __builtin_trap();
    return 0;
}
