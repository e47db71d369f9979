#include "catalog/rows.h"

#include "catalog/primitives.h"
#include "catalog/normaliser_p.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QUrl>

#include <cmath>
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

// The row's container extension, shared with the built-in set so that the
// rows of a catalogue hold one copy of each.
QString containerExtension(const QJsonObject &row, bool live)
{
    const QJsonValue raw = row.value(QLatin1String("container_extension"));
    const QString text = raw.isString() ? raw.toString() : QString();
    const QSet<QString> &known = streamExtensions();
    const auto found = known.constFind(text.toLower());
    if (found != known.constEnd())
        return *found;
    if (!live)
        return {};
    const bool absent = raw.isUndefined() || raw.isNull() || (raw.isString() && text.isEmpty());
    return *known.constFind(absent ? QStringLiteral("ts") : QStringLiteral("m3u8"));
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

// "19xx" or "20xx" exactly.
bool isYearText(const QString &text)
{
    if (text.size() != 4 || !isAsciiDigits(text))
        return false;
    return text.startsWith(QLatin1String("19")) || text.startsWith(QLatin1String("20"));
}

bool isReleaseDate(const QString &text)
{
    if (!cachedRegex(QStringLiteral("^(?:19|20)[0-9]{2}-[0-9]{2}-[0-9]{2}(?:T.*)?$")).match(text).hasMatch())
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

int bracketedTitleYear(const QString &title)
{
    const QString trimmed = title.trimmed();
    if (!trimmed.contains(QLatin1Char('(')) && !trimmed.contains(QLatin1Char('[')))
        return 0;
    // No Unicode option: the pattern holds only ASCII classes.
    const QRegularExpression bracketedYear = cachedRegex(
        QStringLiteral("\\(((?:19|20)[0-9]{2})\\)|\\[((?:19|20)[0-9]{2})\\]"), QRegularExpression::NoPatternOption);
    YearSet years;
    qsizetype lastEnd = -1;
    QRegularExpressionMatchIterator matches = bracketedYear.globalMatch(trimmed);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString year = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        years.add(year.toInt());
        lastEnd = match.capturedEnd();
    }
    return lastEnd == trimmed.size() ? years.single() : 0;
}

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

QList<CatalogItem> buildCatalogRows(const QString &kind, const QJsonArray &streams,
                                    const QJsonArray &categories, const QString &scope)
{
    const bool live = kind == QLatin1String("live");
    const bool movie = kind == QLatin1String("movie");
    const bool series = kind == QLatin1String("series");
    if ((!live && !movie && !series) || streams.size() > catalogLimit || categories.size() > catalogLimit)
        throw std::runtime_error("catalog limit");

    QHash<QString, QString> categoryNames;
    QSet<QString> adultCategories;
    QSet<QString> movieCategories;
    for (const QJsonValue element : categories) {
        const QJsonObject category = element.toObject();
        const QString id = normalizeNumericId(category.value(QLatin1String("category_id")));
        const QString name = cleanJsonText(category.value(QLatin1String("category_name")), categoryNameLimit);
        if (id.isEmpty() || name.isEmpty())
            continue;
        const auto known = categoryNames.constFind(id);
        if (known != categoryNames.constEnd()) {
            if (*known != name)
                throw std::runtime_error("conflicting category");
            continue;
        }
        categoryNames.insert(id, name);
        if (isAdultName(foldForSearch(name)))
            adultCategories.insert(id);
        if (movie && movieCategoryWhitelist().contains(categoryNameKey(name)))
            movieCategories.insert(id);
    }

    QList<CatalogItem> rows;
    rows.reserve(streams.size());
    QSet<QString> emitted;
    emitted.reserve(streams.size());
    const QLatin1String idKey = series ? QLatin1String("series_id") : QLatin1String("stream_id");
    for (const QJsonValue element : streams) {
        const QJsonObject row = element.toObject();
        const QString id = normalizeNumericId(row.value(idKey));
        const QString title = cleanJsonText(row.value(QLatin1String("name")), streamNameLimit);
        if (id.isEmpty() || title.isEmpty() || emitted.contains(id) || isInlineImageData(title))
            continue;
        QString category = normalizeNumericId(row.value(QLatin1String("category_id")));
        if (adultCategories.contains(category) || isAdultFlag(row.value(QLatin1String("is_adult"))))
            continue;
        const QString extension = containerExtension(row, live);
        if (movie && (!movieCategories.contains(category) || extension.isEmpty()))
            continue;

        QJsonValue artwork = row.value(QLatin1String("stream_icon"));
        if (artwork.isUndefined() || artwork.isNull())
            artwork = row.value(QLatin1String("cover"));

        // Rows of one category share its id and name texts.
        QString categoryName;
        const auto known = categoryNames.constFind(category);
        if (known != categoryNames.constEnd()) {
            category = known.key();
            categoryName = known.value();
        }

        CatalogItem item;
        item.insert(QStringLiteral("id"), id);
        item.insert(QStringLiteral("kind"), kind);
        item.insert(QStringLiteral("title"), title);
        item.insert(QStringLiteral("sourceTitle"), title);
        item.insert(QStringLiteral("categoryID"), category);
        item.insert(QStringLiteral("categoryName"), categoryName);
        item.insert(QStringLiteral("artworkURL"), sanitizeArtworkUrl(artwork));
        item.insert(QStringLiteral("extension"), extension);
        item.insert(QStringLiteral("scope"), scope);
        item.insert(QStringLiteral("seriesID"), QString());
        item.insert(QStringLiteral("season"), 0);
        item.insert(QStringLiteral("episode"), 0);
        item.insert(QStringLiteral("description"), cleanJsonText(row.value(QLatin1String("plot")), plotLimit));
        item.insert(QStringLiteral("releaseYear"), live ? 0 : extractReleaseYear(row, title));
        if (!live)
            normalizeRating(item, row);
        setSearchKey(item);
        emitted.insert(id);
        rows.append(std::move(item));
    }
    return rows;
}

QString sanitizeArtworkUrl(const QJsonValue &value)
{
    if (!value.isString())
        return {};
    QString text = value.toString();
    if (text.size() > artworkLimit)
        return {};
    if (isPlainHttpsAddress(text))
        return text;
    if (text.contains(QLatin1Char('\\')))
        return {};
    // The strict parser refuses a space, which providers leave in paths.
    text.replace(QLatin1Char(' '), QLatin1String("%20"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host(QUrl::FullyDecoded).isEmpty()
        || url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@')) || url.hasQuery() || url.hasFragment())
        return {};
    QString encoded = url.toString(QUrl::FullyEncoded);
    // Encoding lengthens the text; the stored form must still pass the limit.
    if (encoded.size() > artworkLimit)
        return {};
    return encoded;
}

void normalizeRating(CatalogItem &item, const QJsonObject &row)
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
        if (value.isDouble()) {
            rating = value.toDouble();
        } else if (value.isString()) {
            QString text = value.toString().trimmed();
            text.replace(QLatin1Char(','), QLatin1Char('.'));
            bool ok = false;
            rating = text.toDouble(&ok);
            if (!ok)
                rating = 0;
        } else {
            continue;
        }
        if (!std::isfinite(rating) || rating <= 0 || rating > key.scale)
            continue;
        item.insert(QStringLiteral("rating"), key.scale == 5 ? rating * 2 : rating);
        item.insert(QStringLiteral("ratingIsIMDb"), key.imdb);
        return;
    }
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
