/*
 * Encrypts small secrets into self-describing blobs and opens them again with a key kept in a
 * private file. Both directions get the key through loadKey, which checks the folder and the file
 * on each call; protect may create a missing key, unprotect never does. The header in front of the
 * nonce is authenticated together with the ciphertext, so both sides must lay it out identically.
 * Keys live in KeyBytes on the stack and are wiped on each way out of the function.
 */
#include "store/dataprotection.h"

#include "config/buildconfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Blob layout: magic, version, description length (2 bytes, big endian),
// description (UTF-8), nonce, ciphertext with its tag. Everything before the
// nonce is the associated data.
constexpr char blobMagic[4] = {'Z', 'V', 'P', 'B'};
constexpr unsigned char blobVersion = 1;
// Magic 4, version 1 and description length 2 make 7 bytes, so the description starts at offset 7.
constexpr int headerFixedSize = 4 + 1 + 2;
constexpr int nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr int tagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr int keySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
static_assert(keySize == 32, "the key file holds exactly 32 bytes");

const char keyFileName[] = "session.key";

bool sodiumReady()
{
    // sodium_init returns 0 on first success and 1 when already done, so only a negative value is
    // a failure. The static runs it once and keeps the answer, even a failed one.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Key bytes that wipe themselves when they go out of scope.
struct KeyBytes
{
    unsigned char bytes[keySize];
    KeyBytes() = default;
    // A copy would be a second place holding the key, so copying is ruled out and callers pass a
    // reference to be filled.
    KeyBytes(const KeyBytes &) = delete;
    KeyBytes &operator=(const KeyBytes &) = delete;
    ~KeyBytes() { sodium_memzero(bytes, sizeof bytes); }
};

// write may take only part of the data, so the loop goes on from where it stopped; an interruption
// by a signal is retried and not treated as a failure.
bool writeAll(int fd, const unsigned char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

bool readExactly(int fd, unsigned char *data, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size);
        if (got < 0 && errno == EINTR)
            continue;
        // A result of 0 is the end of the file, which here means it was shorter than asked for.
        if (got <= 0)
            return false;
        data += got;
        size -= size_t(got);
    }
    return true;
}

// The folder must be a real directory of ours; a looser mode is tightened.
bool checkFolder(const QByteArray &folder)
{
    struct stat info;
    // lstat looks at the link itself, so a symbolic link to a folder fails the directory test.
    if (::lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 077) != 0 && ::chmod(folder.constData(), 0700) != 0)
        return false;
    return true;
}

bool prepareFolder(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    // The result can be ignored: if the parent is still missing, the mkdir below fails. An
    // existing folder is fine there, as checkFolder decides whether it may be used.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return checkFolder(native);
}

bool readKey(const QByteArray &path, KeyBytes &key)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    // The checks use the open descriptor, not the path, so they describe the very file that is
    // read even if the path is replaced meanwhile.
    const bool acceptable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 077) == 0 && info.st_size == keySize;
    const bool ok = acceptable && readExactly(fd, key.bytes, sizeof key.bytes);
    ::close(fd);
    // A failed read may have filled part of the key, so nothing of it is left for the caller.
    if (!ok)
        sodium_memzero(key.bytes, sizeof key.bytes);
    return ok;
}

// Writes a fresh key to a private temporary file (created O_EXCL, mode 0600)
// and links it into place, so a reader never sees a half-written key and two
// processes starting together agree on one key.
bool createKey(const QString &folder, const QByteArray &path)
{
    QByteArray pattern = QFile::encodeName(folder) + "/.session.key-XXXXXX";
    // Replaces the X characters in `pattern` with the name chosen, which is why the array must be
    // writable and is used again for link and unlink.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    KeyBytes key;
    randombytes_buf(key.bytes, sizeof key.bytes);
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, key.bytes, sizeof key.bytes) && ::fsync(fd) == 0;
    // The close comes first in the expression so that the descriptor is closed even when an
    // earlier step failed, and its own error still counts.
    ok = (::close(fd) == 0) && ok;
    // link never replaces an existing file, as a rename would. EEXIST means another process put
    // its key there first, which counts as success because the caller then reads that key.
    if (ok && ::link(pattern.constData(), path.constData()) != 0 && errno != EEXIST)
        ok = false;
    ::unlink(pattern.constData());
    return ok;
}

// With createMissing false nothing on disk is created, though a loose folder mode may still be
// tightened. With it true, a key is made only when no entry exists at the path.
bool loadKey(const QString &folder, const QByteArray &path, bool createMissing, KeyBytes &key)
{
    if (!sodiumReady())
        return false;
    if (!createMissing)
        return checkFolder(QFile::encodeName(folder)) && readKey(path, key);
    if (!prepareFolder(folder))
        return false;
    if (readKey(path, key))
        return true;
    struct stat info;
    if (::lstat(path.constData(), &info) == 0)
        return false; // present but refused: never replace it silently
    // The key is read back from the path, not kept from createKey, so the process that lost the
    // race uses the winner's key.
    return createKey(folder, path) && readKey(path, key);
}

} // namespace

bool wipeBytes(QByteArray &bytes)
{
    if (bytes.isEmpty())
        return true;
    // data() on a shared buffer would detach it and zero the new copy, so sharing has to be ruled
    // out first.
    if (!bytes.isDetached())
        return false;
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    return true;
}

DataProtector::DataProtector(QString keyFolder) : m_keyFolder(std::move(keyFolder))
{
    if (m_keyFolder.isEmpty())
        m_keyFolder = defaultKeyFolder();
}

QString DataProtector::defaultKeyFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (base.isEmpty()) {
        base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
            + QLatin1String(BuildConfig::applicationName);
    }
    return base + QStringLiteral("/protection");
}

QString DataProtector::keyFilePath() const
{
    return m_keyFolder + QLatin1Char('/') + QLatin1String(keyFileName);
}

QByteArray DataProtector::protect(QByteArray &plaintext, const QString &description) const
{
    const QByteArray label = description.toUtf8();
    KeyBytes key;
    // The length field has two bytes, so a description above 65535 bytes of UTF-8 is refused. The
    // plaintext is wiped on failure too, so the caller cannot retry with the same array.
    if (label.size() > 0xffff || !loadKey(m_keyFolder, QFile::encodeName(keyFilePath()), true, key)) {
        wipeBytes(plaintext);
        return {};
    }

    const qsizetype headerSize = headerFixedSize + label.size();
    // A 5-byte description and 10 bytes of plaintext give 12 + 24 + 10 + 16 = 62 bytes.
    QByteArray blob(headerSize + nonceSize + plaintext.size() + tagSize, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(blob.data());
    std::memcpy(out, blobMagic, sizeof blobMagic);
    out[4] = blobVersion;
    // High byte first: a length of 300 is stored as 1 and 44.
    out[5] = static_cast<unsigned char>(label.size() >> 8);
    out[6] = static_cast<unsigned char>(label.size() & 0xff);
    std::memcpy(out + headerFixedSize, label.constData(), size_t(label.size()));
    unsigned char *nonce = out + headerSize;
    // A nonce must not repeat under one key; at 24 bytes, random ones are long enough for that
    // without keeping a counter.
    randombytes_buf(nonce, nonceSize);

    unsigned long long cipherSize = 0;
    const int result = crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + nonceSize, &cipherSize,
        reinterpret_cast<const unsigned char *>(plaintext.constData()), size_t(plaintext.size()), out,
        size_t(headerSize), nullptr, nonce, key.bytes);
    wipeBytes(plaintext);
    if (result != 0 || cipherSize != unsigned(blob.size() - headerSize - nonceSize))
        return {};
    return blob;
}

QByteArray DataProtector::unprotect(const QByteArray &blob, QString *description) const
{
    if (description)
        description->clear();
    const auto *in = reinterpret_cast<const unsigned char *>(blob.constData());
    // The size test comes first, as the comparisons after it read the header bytes.
    if (blob.size() < headerFixedSize + nonceSize + tagSize || std::memcmp(in, blobMagic, sizeof blobMagic) != 0
        || in[4] != blobVersion)
        return {};
    const qsizetype labelSize = (qsizetype(in[5]) << 8) | in[6];
    const qsizetype headerSize = headerFixedSize + labelSize;
    // The stored length is still unverified at this point, so the blob must be shown to hold it
    // before any pointer is built from it.
    if (blob.size() < headerSize + nonceSize + tagSize)
        return {};

    KeyBytes key;
    if (!loadKey(m_keyFolder, QFile::encodeName(keyFilePath()), false, key))
        return {};

    const unsigned char *nonce = in + headerSize;
    const qsizetype cipherSize = blob.size() - headerSize - nonceSize;
    QByteArray plaintext(cipherSize - tagSize, Qt::Uninitialized);
    unsigned long long plainSize = 0;
    // Decryption checks the tag over header and ciphertext, so a changed description or nonce
    // fails just like changed ciphertext.
    const int result = crypto_aead_xchacha20poly1305_ietf_decrypt(
        reinterpret_cast<unsigned char *>(plaintext.data()), &plainSize, nullptr, nonce + nonceSize,
        size_t(cipherSize), in, size_t(headerSize), nonce, key.bytes);
    if (result != 0 || plainSize != unsigned(plaintext.size())) {
        wipeBytes(plaintext);
        return {};
    }
    // Handed out only after the tag has been verified; on an earlier return the description stays
    // empty.
    if (description)
        *description = QString::fromUtf8(blob.constData() + headerFixedSize, labelSize);
    return plaintext;
}
