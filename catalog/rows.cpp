#include "catalog/rows.h"

#include "catalog/primitives.h"
#include "catalog/hashindex_p.h"
#include "catalog/normaliser_p.h"
#include "catalog/parallelscan_p.h"
#include "catalog/plainrules.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <cmath>
#include <map>
#include <optional>
#include <vector>
#include <stdexcept>

namespace {

constexpr qsizetype catalogLimit = 50000;
constexpr int categoryNameLimit = 256;
constexpr int streamNameLimit = 512;
constexpr int plotLimit = 8192;
constexpr qsizetype artworkLimit = 2048;

// Provider names that are really inline images (a base64 poster pasted into
// the name field).
bool isInlineImageData(const QString &title)
{
    // Lower-casing maps one character at a time, so only a title whose first
    // character lower-cases to "d", "/", "i" or "r" can match a prefix.
    static const QString possibleFirst = QStringLiteral(u"Dd/IiRr\u0130");
    if (!title.isEmpty() && possibleFirst.contains(title.at(0))) {
        const QString head = title.left(11).toLower();
        for (const QLatin1String prefix : {QLatin1String("data:image/"), QLatin1String("/9j/"),
                                           QLatin1String("ivborw0kggo"), QLatin1String("r0lgod")}) {
            if (head.startsWith(prefix))
                return true;
        }
    }
    if (title.size() < 160)
        return false;
    // The title is cleaned, so its only white space is single spaces.
    for (const QChar c : title) {
        const char16_t u = c.unicode();
        const bool base64 = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')
            || u == '+' || u == '/' || u == '=' || u == ' ';
        if (!base64)
            return false;
    }
    return true;
}

bool isAdultFlag(const QJsonValue &flag)
{
    return (flag.isBool() && flag.toBool()) || normalizeNumericId(flag) == QLatin1String("1");
}

bool isLowerAlphanumeric(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Whether the address is already in the form the strict parser writes back
// unchanged: "https://", a lower-case host name (not a number, not an
// internationalised name), no port, and a path of unreserved characters and
// slashes only. Most poster addresses are; they skip the parse.
bool isPlainHttpsAddress(const QString &text)
{
    static const QLatin1String scheme("https://");
    if (!text.startsWith(scheme))
        return false;
    const qsizetype size = text.size();
    qsizetype i = scheme.size();
    const qsizetype hostStart = i;
    bool labelHasLetter = false;
    while (true) {
        const qsizetype labelStart = i;
        labelHasLetter = false;
        while (i < size && (isLowerAlphanumeric(text.at(i)) || text.at(i) == QLatin1Char('-'))) {
            labelHasLetter = labelHasLetter || text.at(i) >= QLatin1Char('a');
            ++i;
        }
        const qsizetype labelLength = i - labelStart;
        if (labelLength == 0 || labelLength > 63 || !isLowerAlphanumeric(text.at(labelStart))
            || !isLowerAlphanumeric(text.at(i - 1)) || QStringView(text).mid(labelStart, 4) == QLatin1String("xn--"))
            return false;
        if (i < size && text.at(i) == QLatin1Char('.')) {
            ++i;
            continue;
        }
        break;
    }
    // A last label of digits only would make the host an IPv4 address, which
    // the parser may rewrite ("010.1" becomes "8.0.0.1").
    if (!labelHasLetter || i - hostStart > 253)
        return false;
    if (i == size)
        return true;
    if (text.at(i) != QLatin1Char('/'))
        return false;
    for (; i < size; ++i) {
        const QChar c = text.at(i);
        const bool unreserved = isLowerAlphanumeric(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('~')
            || c == QLatin1Char('/');
        if (!unreserved)
            return false;
    }
    return true;
}

// Whether the text begins with "https:" in any case: an address whose scheme
// the parser reads as "https" must. Most refused addresses are "http:" ones,
// which this turns away without a parse.
bool hasHttpsScheme(const QString &text)
{
    static const QLatin1String scheme("https:");
    return QStringView(text).left(scheme.size()).compare(scheme, Qt::CaseInsensitive) == 0;
}

// "19xx" or "20xx" exactly.
bool isYearText(QStringView text)
{
    if (text.size() != 4 || !isAsciiDigits(text))
        return false;
    return text.startsWith(QLatin1String("19")) || text.startsWith(QLatin1String("20"));
}

bool hasLoneSurrogate(QStringView text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// "^(?:19|20)[0-9]{2}-[0-9]{2}-[0-9]{2}(?:T.*)?$" on a trimmed text, scanned
// directly: "." takes anything but a line feed, and the pattern finds no
// match at all in text that is not valid UTF-16.
bool looksLikeReleaseDate(const QString &text)
{
    const qsizetype size = text.size();
    if (size < 10 || !isYearText(QStringView(text).left(4)) || text.at(4) != QLatin1Char('-') || !isDigit(text.at(5))
        || !isDigit(text.at(6)) || text.at(7) != QLatin1Char('-') || !isDigit(text.at(8)) || !isDigit(text.at(9)))
        return false;
    if (size == 10)
        return true;
    if (text.at(10) != QLatin1Char('T'))
        return false;
    const QStringView rest = QStringView(text).mid(11);
    return !rest.contains(QLatin1Char('\n')) && !hasLoneSurrogate(rest);
}

bool isReleaseDate(const QString &text)
{
    if (!looksLikeReleaseDate(text))
        return false;
    if (!QDate::fromString(text.left(10), Qt::ISODate).isValid())
        return false;
    return text.size() == 10 || QDateTime::fromString(text, Qt::ISODateWithMs).isValid();
}

// Collects years and tells whether exactly one distinct year was seen.
class YearSet
{
public:
    void add(int year)
    {
        if (m_year == 0)
            m_year = year;
        else if (m_year != year)
            m_several = true;
    }
    bool isEmpty() const { return m_year == 0; }
    int single() const { return m_several ? 0 : m_year; }

private:
    int m_year = 0;
    bool m_several = false;
};

// The matches of "\(((?:19|20)[0-9]{2})\)|\[((?:19|20)[0-9]{2})\]", left to
// right without overlap, found by a direct scan: every match is six
// characters, a year between brackets of one kind.
int bracketedTitleYear(const QString &title)
{
    const QString trimmed = title.trimmed();
    if (!trimmed.contains(QLatin1Char('(')) && !trimmed.contains(QLatin1Char('[')))
        return 0;
    // The pattern, compiled without options, matches nothing in text that is
    // not valid UTF-16; such a title has no year.
    if (hasLoneSurrogate(trimmed))
        return 0;
    YearSet years;
    qsizetype lastEnd = -1;
    const qsizetype size = trimmed.size();
    for (qsizetype i = 0; i + 6 <= size;) {
        const QChar open = trimmed.at(i);
        const QChar close = open == QLatin1Char('(') ? QLatin1Char(')') : QLatin1Char(']');
        if ((open == QLatin1Char('(') || open == QLatin1Char('[')) && trimmed.at(i + 5) == close
            && isYearText(QStringView(trimmed).mid(i + 1, 4))) {
            years.add(QStringView(trimmed).mid(i + 1, 4).toInt());
            i += 6;
            lastEnd = i;
        } else {
            ++i;
        }
    }
    return lastEnd == size ? years.single() : 0;
}


// A decimal number written as digits with at most one "." between them, of
// at most 15 digits: its value is the digits as an integer divided by a power
// of ten, both exact in a double, so the one rounded division gives the same
// double as the full conversion. Anything else goes to the full conversion.
std::optional<double> plainDecimal(QStringView text)
{
    const qsizetype size = text.size();
    if (size == 0 || size > 16)
        return std::nullopt;
    qint64 digits = 0;
    int count = 0;
    int fraction = -1;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('.') && fraction < 0 && i > 0 && i + 1 < size) {
            fraction = 0;
            continue;
        }
        if (!isDigit(c))
            return std::nullopt;
        digits = digits * 10 + (c.unicode() - '0');
        ++count;
        if (fraction >= 0)
            ++fraction;
    }
    if (count > 15 || (text.at(0) == QLatin1Char('0') && size > 1 && text.at(1) != QLatin1Char('.')))
        return std::nullopt;
    static const double powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    return double(digits) / powers[fraction < 0 ? 0 : fraction];
}

double ratingText(const QString &value)
{
    QString text = value.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (const std::optional<double> plain = plainDecimal(text))
        return *plain;
    bool ok = false;
    const double rating = text.toDouble(&ok);
    return ok ? rating : 0;
}

struct Rating
{
    double value;
    bool imdb;
};

// The first usable rating of the row, already on the scale of 10.
std::optional<Rating> findRating(const QJsonObject &row)
{
    struct RatingKey
    {
        QLatin1String name;
        double scale;
        bool imdb;
    };
    static const RatingKey keys[] = {
        {QLatin1String("imdb_rating"), 10, true}, {QLatin1String("rating_imdb"), 10, true},
        {QLatin1String("rating"), 10, false},     {QLatin1String("vote_average"), 10, false},
        {QLatin1String("rating_5based"), 5, false},
    };
    for (const RatingKey &key : keys) {
        const QJsonValue value = row.value(key.name);
        double rating = 0;
        if (value.isDouble())
            rating = value.toDouble();
        else if (value.isString())
            rating = ratingText(value.toString());
        else
            continue;
        if (!std::isfinite(rating) || rating <= 0 || rating > key.scale)
            continue;
        return Rating{key.scale == 5 ? rating * 2 : rating, key.imdb};
    }
    return std::nullopt;
}


// What the category list says, read by every row.
struct Categories
{
    QHash<QString, QString> names;
    QSet<QString> adult;
    QSet<QString> allowedMovie;
};

struct BuiltRow
{
    qint64 id; // the id as a number: ids are digits without a leading zero
    CatalogItem item;
};

// A text of its own for each chunk: rows of many threads copying one shared
// text would all contend on its reference count.
QString ownCopy(const QString &text, bool separate)
{
    return separate && !text.isEmpty() ? QString(text.constData(), text.size()) : text;
}

// Builds the rows of one chunk; one builder belongs to one thread.
class RowBuilder
{
public:
    RowBuilder(const QString &kind, const QString &scope, const Categories &categories, bool separate)
        : m_kind(ownCopy(kind, separate)), m_scope(ownCopy(scope, separate)), m_categories(categories),
          m_live(kind == QLatin1String("live")), m_movie(kind == QLatin1String("movie")),
          m_idKey(kind == QLatin1String("series") ? QLatin1String("series_id") : QLatin1String("stream_id")),
          m_separate(separate)
    {
        for (const QString &extension : streamExtensions())
            m_extensions.insert(extension.toLower(), ownCopy(extension, separate));
    }

    void build(const QJsonObject &row, std::vector<BuiltRow> &out)
    {
        QString id = normalizeNumericId(row.value(m_idKey));
        QString title = cleanJsonText(row.value(QLatin1String("name")), streamNameLimit);
        if (id.isEmpty() || title.isEmpty() || isInlineImageData(title))
            return;
        const QString category = normalizeNumericId(row.value(QLatin1String("category_id")));
        if (m_categories.adult.contains(category) || isAdultFlag(row.value(QLatin1String("is_adult"))))
            return;
        QString extension = this->extension(row);
        if (m_movie && (!m_categories.allowedMovie.contains(category) || extension.isEmpty()))
            return;

        QJsonValue artwork = row.value(QLatin1String("stream_icon"));
        if (artwork.isUndefined() || artwork.isNull())
            artwork = row.value(QLatin1String("cover"));
        const auto [categoryID, categoryName] = categoryTexts(category);
        const int releaseYear = m_live ? 0 : extractReleaseYear(row, title);
        const std::optional<Rating> rating = m_live ? std::nullopt : findRating(row);
        QString search = slugify(title);

        // The map is built in key order, each key placed after the last, so
        // no insert searches; the keys are the same literals setSearchKey
        // and the rest use.
        std::map<QString, QVariant> item;
        const auto put = [&item](const QString &key, QVariant value) {
            item.emplace_hint(item.end(), key, std::move(value));
        };
        static const RowKeys keys;
        put(keys.search, std::move(search));
        put(keys.artworkURL, sanitizeArtworkUrl(artwork));
        put(keys.categoryID, categoryID);
        put(keys.categoryName, categoryName);
        put(keys.description, cleanJsonText(row.value(QLatin1String("plot")), plotLimit));
        put(keys.episode, 0);
        put(keys.extension, std::move(extension));
        put(keys.id, id);
        put(keys.kind, m_kind);
        if (rating) {
            put(keys.rating, rating->value);
            put(keys.ratingIsIMDb, rating->imdb);
        }
        put(keys.releaseYear, releaseYear);
        put(keys.scope, m_scope);
        put(keys.season, 0);
        put(keys.seriesID, QString());
        put(keys.sourceTitle, title);
        put(keys.title, std::move(title));
        out.push_back({id.toLongLong(), CatalogItem(std::move(item))});
    }

private:
    struct RowKeys
    {
        QString search = QStringLiteral("_search");
        QString artworkURL = QStringLiteral("artworkURL");
        QString categoryID = QStringLiteral("categoryID");
        QString categoryName = QStringLiteral("categoryName");
        QString description = QStringLiteral("description");
        QString episode = QStringLiteral("episode");
        QString extension = QStringLiteral("extension");
        QString id = QStringLiteral("id");
        QString kind = QStringLiteral("kind");
        QString rating = QStringLiteral("rating");
        QString ratingIsIMDb = QStringLiteral("ratingIsIMDb");
        QString releaseYear = QStringLiteral("releaseYear");
        QString scope = QStringLiteral("scope");
        QString season = QStringLiteral("season");
        QString seriesID = QStringLiteral("seriesID");
        QString sourceTitle = QStringLiteral("sourceTitle");
        QString title = QStringLiteral("title");
    };

    // The row's container extension, one text per chunk for each.
    QString extension(const QJsonObject &row) const
    {
        const QJsonValue raw = row.value(QLatin1String("container_extension"));
        const QString text = raw.isString() ? raw.toString() : QString();
        const auto found = m_extensions.constFind(text.toLower());
        if (found != m_extensions.constEnd())
            return *found;
        if (!m_live)
            return {};
        const bool absent = raw.isUndefined() || raw.isNull() || (raw.isString() && text.isEmpty());
        return m_extensions.value(absent ? QStringLiteral("ts") : QStringLiteral("m3u8"));
    }

    // The category's id and name, shared by the rows of this chunk.
    std::pair<QString, QString> categoryTexts(const QString &category)
    {
        const auto cached = m_categoryTexts.constFind(category);
        if (cached != m_categoryTexts.constEnd())
            return cached.value();
        const auto known = m_categories.names.constFind(category);
        const std::pair<QString, QString> texts = known == m_categories.names.constEnd()
            ? std::pair<QString, QString>(category, QString())
            : std::pair<QString, QString>(ownCopy(known.key(), m_separate), ownCopy(known.value(), m_separate));
        if (known != m_categories.names.constEnd())
            m_categoryTexts.insert(texts.first, texts);
        return texts;
    }

    const QString m_kind;
    const QString m_scope;
    const Categories &m_categories;
    const bool m_live;
    const bool m_movie;
    const QLatin1String m_idKey;
    const bool m_separate;
    QHash<QString, QString> m_extensions;
    QHash<QString, std::pair<QString, QString>> m_categoryTexts;
};

} // namespace

const QSet<QString> &streamExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("avi"),
                                          QStringLiteral("m3u8"), QStringLiteral("ts")};
    return extensions;
}

const QSet<QString> &movieCategoryWhitelist()
{
    static const QSet<QString> whitelist = [] {
        const QString names = QStringLiteral(
            u"Vizyondaki Filmler|Yüksek Puanlı Filmler|Yerli Filmler|Yeşilçam Filmleri|"
            u"Film Serileri / Box Setler|Aksiyon - Macera Filmleri|Macera|Komedi|Dram - Romantik|"
            u"Romantik|Korku - Gerilim|Suç / Polisiye|Bilim Kurgu - Fantastik Filmler|Fantastik|"
            u"Tarih / Savaş|Gerçek Hikâye / Biyografi|Vahşi Batı / Western|Müzikal|Belgesel|Aile|"
            u"Animasyon / Çizgi Film|Anime|Aksiyon (Yabancı)|Aksiyon (Yerli)|Amazon|Animasyon|"
            u"Apple TV+|Bilim Kurgu|Disney+|Dram (Yabancı)|Dram (Yerli)|Filmler|Gerilim (Yabancı)|"
            u"HBO Max|Komedi (Yabancı)|Komedi (Yerli)|Korku (Yabancı)|Korku (Yerli)|MUBI FILMLER|"
            u"Müzik|Netflix|Savaş|Seri Filmler|Sinema|Suç|Tabii");
        QSet<QString> keys;
        for (const QString &name : names.split(QLatin1Char('|')))
            keys.insert(categoryNameKey(name));
        return keys;
    }();
    return whitelist;
}

namespace {

// The rows of the stream objects, which are dropped one by one as their rows
// are built: when the caller let go of the list, each object's memory goes
// as soon as its row exists.
QList<CatalogItem> buildRows(const QString &kind, std::vector<QJsonObject> streams, const QJsonArray &categories,
                             const QString &scope)
{
    const bool movie = kind == QLatin1String("movie");
    Categories known;
    for (const QJsonValue element : categories) {
        const QJsonObject category = element.toObject();
        const QString id = normalizeNumericId(category.value(QLatin1String("category_id")));
        const QString name = cleanJsonText(category.value(QLatin1String("category_name")), categoryNameLimit);
        if (id.isEmpty() || name.isEmpty())
            continue;
        const auto seen = known.names.constFind(id);
        if (seen != known.names.constEnd()) {
            if (*seen != name)
                throw std::runtime_error("conflicting category");
            continue;
        }
        known.names.insert(id, name);
        if (isAdultName(foldForSearch(name)))
            known.adult.insert(id);
        if (movie && movieCategoryWhitelist().contains(categoryNameKey(name)))
            known.allowedMovie.insert(id);
    }

    // Every row on its own, in chunks on several cores; then, in stream
    // order, the first row of each id is kept.
    const qsizetype count = qsizetype(streams.size());
    const qsizetype chunks = ParallelScan::chunkCount(count);
    std::vector<std::vector<BuiltRow>> built(static_cast<size_t>(std::max<qsizetype>(chunks, 0)));
    ParallelScan::run(count, chunks, [&](qsizetype chunk, qsizetype begin, qsizetype end) {
        RowBuilder builder(kind, scope, known, chunks > 1);
        std::vector<BuiltRow> &rows = built[size_t(chunk)];
        rows.reserve(size_t(end - begin));
        for (qsizetype i = begin; i < end; ++i) {
            builder.build(streams[size_t(i)], rows);
            streams[size_t(i)] = QJsonObject();
        }
    });

    QList<CatalogItem> rows;
    rows.reserve(count);
    HashIndex emitted(count);
    std::vector<qint64> emittedIds;
    emittedIds.reserve(size_t(count));
    for (std::vector<BuiltRow> &chunk : built) {
        for (BuiltRow &row : chunk) {
            const size_t hash = qHash(row.id, QHashSeed::globalSeed());
            const auto sameId = [&](qsizetype emittedAt) { return emittedIds[size_t(emittedAt)] == row.id; };
            if (emitted.findOrInsert(hash, qsizetype(emittedIds.size()), sameId) >= 0)
                continue;
            emittedIds.push_back(row.id);
            rows.append(std::move(row.item));
        }
        std::vector<BuiltRow>().swap(chunk);
    }
    return rows;
}

void checkLimits(const QString &kind, const QJsonArray &streams, const QJsonArray &categories)
{
    if ((kind != QLatin1String("live") && kind != QLatin1String("movie") && kind != QLatin1String("series"))
        || streams.size() > catalogLimit || categories.size() > catalogLimit)
        throw std::runtime_error("catalog limit");
}

std::vector<QJsonObject> streamObjects(const QJsonArray &streams)
{
    std::vector<QJsonObject> objects;
    objects.reserve(size_t(streams.size()));
    for (const QJsonValue element : streams)
        objects.push_back(element.toObject());
    return objects;
}

} // namespace

QList<CatalogItem> buildCatalogRows(const QString &kind, const QJsonArray &streams,
                                    const QJsonArray &categories, const QString &scope)
{
    checkLimits(kind, streams, categories);
    return buildRows(kind, streamObjects(streams), categories, scope);
}

QList<CatalogItem> buildCatalogRows(const QString &kind, QJsonArray &&streams, const QJsonArray &categories,
                                    const QString &scope)
{
    checkLimits(kind, streams, categories);
    std::vector<QJsonObject> objects = streamObjects(streams);
    streams = QJsonArray();
    return buildRows(kind, std::move(objects), categories, scope);
}

QString sanitizeArtworkUrl(const QJsonValue &value)
{
    if (!value.isString())
        return {};
    const QString text = value.toString();
    if (text.size() > artworkLimit || !hasHttpsScheme(text))
        return {};
    if (isPlainHttpsAddress(text))
        return text;
    // Anything else takes the strict parse, as the rule reads.
    return PlainRules::sanitizeArtworkUrl(value);
}

void normalizeRating(CatalogItem &item, const QJsonObject &row)
{
    const std::optional<Rating> rating = findRating(row);
    if (!rating)
        return;
    item.insert(QStringLiteral("rating"), rating->value);
    item.insert(QStringLiteral("ratingIsIMDb"), rating->imdb);
}

int extractReleaseYear(const QJsonObject &row, const QString &title)
{
    static const QLatin1String yearKeys[] = {QLatin1String("year"), QLatin1String("release_year"),
                                             QLatin1String("releaseYear")};
    static const QLatin1String dateKeys[] = {QLatin1String("releaseDate"), QLatin1String("release_date")};

    // Reads one key: false ends the whole search with 0.
    YearSet years;
    const auto readKey = [&](QLatin1String key, bool isDate) {
        const QJsonValue value = row.value(key);
        if (value.isUndefined() || value.isNull())
            return true;
        const QString text = value.isString() ? value.toString().trimmed() : QString();
        if (value.isString() && text.isEmpty())
            return true;
        int year = 0;
        if (isDate) {
            if (!isReleaseDate(text))
                return false;
            year = text.left(4).toInt();
        } else if (value.isDouble()) {
            // Anything outside the accepted years ends the search anyway, so
            // the range check comes before the conversion.
            const std::optional<qint64> number = wholeNumber(value, 1900, 2099);
            if (!number)
                return false;
            year = int(*number);
        } else {
            if (!isYearText(text))
                return false;
            year = text.toInt();
        }
        years.add(year);
        return true;
    };
    for (const QLatin1String key : yearKeys) {
        if (!readKey(key, false))
            return 0;
    }
    for (const QLatin1String key : dateKeys) {
        if (!readKey(key, true))
            return 0;
    }
    if (!years.isEmpty())
        return years.single();
    return bracketedTitleYear(title);
}
