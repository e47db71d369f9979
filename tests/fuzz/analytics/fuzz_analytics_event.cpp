// Feeds JSON events (and the raw bytes as text) to the validator and the text
// filter, and stops on any broken promise: a filtered text that is too long,
// not valid UTF-16, not stable under a second pass, or refused by the validator.

#include "analytics/analyticsschema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkText(const QString &text)
{
    for (int limit : {-1, 0, 1, 7, 16, 17, 80, 100, 101}) {
        const QString result = sanitizeAnalyticsText(text, limit);
        if (limit < 1 || limit > 100) {
            require(result.isEmpty());
            continue;
        }
        require(result.size() <= limit);
        require(result.isValidUtf16());
        require(result == result.trimmed());
        require(sanitizeAnalyticsText(result, limit) == result);
        if (!result.isEmpty() && limit == 100)
            require(isValidAnalyticsEvent(QStringLiteral("select_content"), {{QStringLiteral("content_name"), result}}));
        if (!result.isEmpty() && limit == 80)
            require(isValidAnalyticsEvent(QStringLiteral("category_select"), {{QStringLiteral("category_name"), result}}));
    }

    require(analyticsHash(text).size() == 24);
    const QString category = analyticsCategoryId(text);
    require(category.isEmpty() || category.size() == 24);
    const QString content = analyticsContentId({{QStringLiteral("kind"), QStringLiteral("movie")}, {QStringLiteral("id"), text}});
    require(content.isEmpty() || content.size() == 24);
}

void checkStrings(const QJsonValue &value, int depth)
{
    if (depth > 8)
        return;
    if (value.isString()) {
        checkText(value.toString());
    } else if (value.isArray()) {
        for (const QJsonValue &entry : value.toArray())
            checkStrings(entry, depth + 1);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            checkText(it.key());
            checkStrings(it.value(), depth + 1);
        }
    }
}

void checkEvent(const QJsonObject &event)
{
    const QString name = event.value(QStringLiteral("name")).toString();
    const QJsonObject params = event.value(QStringLiteral("params")).toObject();

    const QVariantMap plain = params.toVariantMap();
    const bool valid = isValidAnalyticsEvent(name, plain);
    require(!valid || plain.size() <= 22);

    // The same values wrapped as JSON values: only their text form can pass.
    QVariantMap wrapped;
    for (auto it = params.begin(); it != params.end(); ++it)
        wrapped.insert(it.key(), QVariant::fromValue(it.value()));
    isValidAnalyticsEvent(name, wrapped);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()) {
        checkEvent(document.object());
        checkStrings(document.object(), 0);
    } else if (document.isArray()) {
        for (const QJsonValue &entry : document.array()) {
            if (entry.isObject())
                checkEvent(entry.toObject());
        }
        checkStrings(document.array(), 0);
    }

    checkText(QString::fromUtf8(bytes));
    // Raw UTF-16 reaches lone surrogates that UTF-8 decoding never gives.
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, (size / 2) * 2);
    checkText(units);
    return 0;
}
