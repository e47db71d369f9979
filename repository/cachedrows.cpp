#include "repository/cachedrows.h"

#include "catalog/primitives.h"
#include "catalog/references.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr qsizetype maximumCachedRows = 50000;

struct KnownKey
{
    QLatin1StringView name;
    QString text; // a literal: rows copy it without touching a reference count
    bool repeated;  // its values recur from row to row
};

// Every key a catalogue item has, in the order QString compares them (the
// order of QVariantMap and QJsonObject alike).
const std::vector<KnownKey> &knownKeys()
{
    static const std::vector<KnownKey> keys = [] {
        std::vector<KnownKey> list{
            {QLatin1StringView("_search"), QStringLiteral("_search"), false},
            {QLatin1StringView("artworkURL"), QStringLiteral("artworkURL"), false},
            {QLatin1StringView("categoryID"), QStringLiteral("categoryID"), true},
            {QLatin1StringView("categoryName"), QStringLiteral("categoryName"), true},
            {QLatin1StringView("countryID"), QStringLiteral("countryID"), true},
            {QLatin1StringView("countryTitle"), QStringLiteral("countryTitle"), true},
            {QLatin1StringView("description"), QStringLiteral("description"), false},
            {QLatin1StringView("episode"), QStringLiteral("episode"), false},
            {QLatin1StringView("extension"), QStringLiteral("extension"), true},
            {QLatin1StringView("id"), QStringLiteral("id"), false},
            {QLatin1StringView("kind"), QStringLiteral("kind"), true},
            {QLatin1StringView("lineupPosition"), QStringLiteral("lineupPosition"), false},
            {QLatin1StringView("liveCategoryID"), QStringLiteral("liveCategoryID"), true},
            {QLatin1StringView("liveCategoryTitle"), QStringLiteral("liveCategoryTitle"), true},
            {QLatin1StringView("rating"), QStringLiteral("rating"), false},
            {QLatin1StringView("ratingIsIMDb"), QStringLiteral("ratingIsIMDb"), false},
            {QLatin1StringView("releaseYear"), QStringLiteral("releaseYear"), false},
            {QLatin1StringView("scope"), QStringLiteral("scope"), true},
            {QLatin1StringView("season"), QStringLiteral("season"), false},
            {QLatin1StringView("seriesID"), QStringLiteral("seriesID"), true},
            {QLatin1StringView("sourceTitle"), QStringLiteral("sourceTitle"), false},
            {QLatin1StringView("title"), QStringLiteral("title"), false},
        };
        std::sort(list.begin(), list.end(), [](const KnownKey &a, const KnownKey &b) { return a.text < b.text; });
        return list;
    }();
    return keys;
}

// Builds the rows of one cache entry; one builder belongs to one thread.
class CachedRowBuilder
{
public:
    CatalogItem build(const QJsonObject &object)
    {
        // The fast way looks every known key up, so that no key text is
        // made; a row with other keys, or with a list or object as a value,
        // goes through every member instead.
        std::map<QString, QVariant> fields;
        qsizetype found = 0;
        for (const KnownKey &key : knownKeys()) {
            const QJsonValue value = object.value(key.name);
            if (value.isUndefined())
                continue;
            if (value.isArray() || value.isObject())
                return buildEveryMember(object);
            fields.emplace_hint(fields.end(), key.text, convert(value, key.repeated));
            ++found;
        }
        if (found != object.size())
            return buildEveryMember(object);
        shareTitles(fields);
        return CatalogItem(std::move(fields));
    }

private:
    CatalogItem buildEveryMember(const QJsonObject &object)
    {
        std::map<QString, QVariant> fields;
        for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
            const QString name = member.key();
            const auto known = std::lower_bound(knownKeys().cbegin(), knownKeys().cend(), name,
                                                [](const KnownKey &key, const QString &text) { return key.text < text; });
            const bool isKnown = known != knownKeys().cend() && known->text == name;
            const QJsonValue value = member.value();
            QVariant converted = value.isArray() || value.isObject() ? value.toVariant()
                                                                     : convert(value, isKnown && known->repeated);
            fields.emplace_hint(fields.end(), isKnown ? known->text : name, std::move(converted));
        }
        shareTitles(fields);
        return CatalogItem(std::move(fields));
    }

    // A text, or a shared copy of an equal one already met for a key whose
    // values recur; empty texts are always shared.
    QVariant convert(const QJsonValue &value, bool repeated)
    {
        if (!value.isString())
            return value.toVariant();
        QString text = value.toString();
        if (!repeated && !text.isEmpty())
            return text;
        const auto seen = m_texts.constFind(text);
        if (seen != m_texts.constEnd())
            return *seen;
        m_texts.insert(text);
        return text;
    }

    // A source title equal to the title is one text, as the normaliser
    // makes it.
    static void shareTitles(std::map<QString, QVariant> &fields)
    {
        static const QString sourceTitleKey = QStringLiteral("sourceTitle");
        static const QString titleKey = QStringLiteral("title");
        const auto sourceTitle = fields.find(sourceTitleKey);
        const auto title = fields.find(titleKey);
        if (sourceTitle == fields.end() || title == fields.end()
            || sourceTitle->second.typeId() != QMetaType::QString || title->second.typeId() != QMetaType::QString)
            return;
        if (*static_cast<const QString *>(sourceTitle->second.constData())
            == *static_cast<const QString *>(title->second.constData()))
            title->second = sourceTitle->second;
    }

    QSet<QString> m_texts;
};

} // namespace

std::optional<QList<CatalogItem>> catalogRowsFromCache(QJsonArray elements, const QString &scope,
                                                       const QString &kind)
{
    if (elements.size() > maximumCachedRows)
        return std::nullopt;
    const QString kindKey = QStringLiteral("kind");
    CachedRowBuilder builder;
    QList<CatalogItem> rows;
    rows.reserve(elements.size());
    for (qsizetype i = 0; i < elements.size(); ++i) {
        CatalogItem row;
        {
            const QJsonValue element = elements.at(i);
            // toVariant makes anything but an object a map without keys,
            // which no row check accepts.
            if (!element.isObject())
                return std::nullopt;
            row = builder.build(element.toObject());
        }
        // The element's JSON goes as soon as its row is built.
        elements.replace(i, QJsonValue());
        if (!isValidItemReference(row, scope) || row.value(kindKey).toString() != kind)
            return std::nullopt;
        setSearchKey(row);
        rows.append(std::move(row));
    }
    return rows;
}
