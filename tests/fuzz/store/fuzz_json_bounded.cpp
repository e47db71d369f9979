// The bounded parse of reply bodies: scanner, library parse and bounds walk.
#include "repository/jsonbounds.h"
#include "support/plainjsonscan.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    JsonScanner scanner(input);
    const bool scanned = scanner.scanDocument();
    if (scanner.position() < 0 || scanner.valueCount() < 0)
        __builtin_trap();
    // The scanner's word-at-a-time string scanning agrees with the plain
    // byte-by-byte form of its rules.
    const PlainJsonScan plain = plainJsonScan(input);
    if (plain.passed != scanned
        || (scanned && (plain.values != scanner.valueCount() || plain.longestString != scanner.longestString())))
        __builtin_trap();

    // A passed scan must already imply every bound the walk checks (the
    // parse relies on this to skip the walk).
    const QJsonDocument library = QJsonDocument::fromJson(input);
    if (scanned && !library.isNull() && scanner.longestString() <= JsonLimits::maximumStringLength
        && !jsonBounded(library))
        __builtin_trap();

    QByteArray body = input;
    body.detach();
    const QJsonDocument bounded = parseBoundedJson(body);
    if (!bounded.isNull() && (!scanned || bounded != library))
        __builtin_trap();
    for (const char c : body) {
        if (c != 0)
            __builtin_trap();
    }
    return 0;
}
