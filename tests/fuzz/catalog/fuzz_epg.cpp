// Input: a short programme-guide reply (a JSON object with "epg_listings").
// Every programme kept must have a title, lie within its bounds and come in
// start order.

#include "catalog/epg.h"

#include <QJsonDocument>

#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonObject reply
        = QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)))
              .object();
    QVariantList programmes;
    try {
        programmes = parseEpg(reply);
    } catch (const std::runtime_error &) {
        return 0;
    }
    qint64 previousStart = 0;
    for (const QVariant &entry : std::as_const(programmes)) {
        const Programme programme = entry.toMap();
        const qint64 start = programme.value(QStringLiteral("startsAt")).toLongLong();
        const qint64 end = programme.value(QStringLiteral("endsAt")).toLongLong();
        const QString title = programme.value(QStringLiteral("title")).toString();
        if (title.isEmpty() || title.size() > 512 || start < 946684800000 || end > 4102444800000 || start >= end
            || end - start > 86400000 || start < previousStart)
            std::abort();
        previousStart = start;
    }
    return 0;
}
