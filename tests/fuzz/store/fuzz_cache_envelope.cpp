// Reading a metadata cache envelope.
#include "store/metadatacache.h"

#include <cstddef>
#include <cstdint>

// Decodes the input as a cache envelope for a fixed scope and time, and sends a value that comes
// out through encode and decode once more.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString scope = QStringLiteral("account-1:v3");
    constexpr qint64 now = 1700000000000;

    // A marker that a failed decode must leave untouched.
    qint64 savedAt = -1;
    const QVariant value = decodeCacheEnvelope(input, scope, now, &savedAt);
    // An age of 0 to 604799999 passes; 604800000, or a time after now, traps.
    if (value.isValid() && (savedAt > now || now - savedAt > 604799999))
        __builtin_trap();
    if (!value.isValid() && savedAt != -1)
        __builtin_trap();

    // What reads back must encode again under the same rules.
    if (value.isValid()) {
        const QByteArray again = encodeCacheEnvelope(scope, value, now + 1, savedAt);
        if (again.isEmpty() || !decodeCacheEnvelope(again, scope, now).isValid())
            __builtin_trap();
    }
    return 0;
}
