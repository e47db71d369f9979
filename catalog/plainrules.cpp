/*
 * Turns provider JSON into catalogue rows, and live rows into a line-up with one entry per channel
 * key. buildCatalogRows reads the categories first, because each stream is then judged by its
 * category, and leaves artwork, rating and year to the smaller rules. buildLiveLineup takes such
 * finished rows, groups them by channel key, keeps the best of each group and sorts the result.
 * Unusable field values are blanked or cost their row, while an unknown kind, oversized lists or
 * contradictory categories throw. The calls share no state beyond the thread's pattern cache.
 */
#include "catalog/plainrules.h"

#include "catalog/primitives.h"
#include "catalog/rows.h"
#include "catalog/tables.h"

#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace PlainRules {

namespace {

// Adds no anchors itself, so the pattern decides how much must match: isInlineImageData passes
// only a leading ^ and tests a prefix, while the date pattern in extractReleaseYear is anchored at
// both ends.
bool fullMatch(const QString &pattern, const QString &text)
{
    return cachedRegex(pattern).match(text).hasMatch();
}

// Catches image data sent in place of a name. The prefixes are written in lower case because they
// meet the lower-cased title. Without a known prefix, a title of 160 or more units is refused when
// it holds nothing but base64 characters and white space; a single comma or colon lets it through.
bool isInlineImageData(const QString &title)
{
    return fullMatch(QStringLiteral("^(?:data:image/|/9j/|ivborw0kggo|r0lgod)"), title.toLower())
        || (title.size() >= 160
            && cachedRegex(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9+/=\\s]+"))).match(title).hasMatch());
}

qint64 numericId(const CatalogItem &row)
{
    return row.value(QStringLiteral("id")).toString().toLongLong();
}

} // namespace

// Keeps the input order and the first accepted row of an id. An id is marked as emitted only when
// its row is appended, so a rejected row does not block a later usable one with the same id.
QList<CatalogItem> buildCatalogRows(const QString &kind, const QJsonArray &streams, const QJsonArray &categories,
                                    const QString &scope)
{
    if ((kind != QLatin1String("live") && kind != QLatin1String("movie") && kind != QLatin1String("series"))
        || streams.size() > 50000 || categories.size() > 50000)
        throw std::runtime_error("catalog limit");

    QHash<QString, QString> names;
    QSet<QString> adult;
    QSet<QString> allowedMovie;
    for (const QJsonValue element : categories) {
        const QJsonObject category = element.toObject();
        const QString id = normalizeNumericId(category.value(QLatin1String("category_id")));
        const QString name = cleanJsonText(category.value(QLatin1String("category_name")), 256);
        if (id.isEmpty() || name.isEmpty())
            continue;
        // A repeated id with the same cleaned name is harmless; with another name the whole call
        // fails, since the rows' category would be ambiguous.
        if (names.contains(id) && names.value(id) != name)
            throw std::runtime_error("conflicting category");
        names.insert(id, name);
        if (isAdultName(foldForSearch(name)))
            adult.insert(id);
        if (kind == QLatin1String("movie") && movieCategoryWhitelist().contains(categoryNameKey(name)))
            allowedMovie.insert(id);
    }

    QList<CatalogItem> rows;
    QSet<QString> emitted;
    const QLatin1String idKey(kind == QLatin1String("series") ? "series_id" : "stream_id");
    for (const QJsonValue element : streams) {
        const QJsonObject row = element.toObject();
        const QString id = normalizeNumericId(row.value(idKey));
        const QString title = cleanJsonText(row.value(QLatin1String("name")), 512);
        const QString category = normalizeNumericId(row.value(QLatin1String("category_id")));
        if (id.isEmpty() || title.isEmpty() || emitted.contains(id))
            continue;
        if (isInlineImageData(title))
            continue;
        // The flag may come as true, 1 or "1". normalizeNumericId covers the last two but returns
        // an empty text for a boolean, hence the separate test.
        const QJsonValue adultFlag = row.value(QLatin1String("is_adult"));
        if (adult.contains(category) || (adultFlag.isBool() && adultFlag.toBool())
            || normalizeNumericId(adultFlag) == QLatin1String("1"))
            continue;
        const QJsonValue extensionValue = row.value(QLatin1String("container_extension"));
        QString ext = extensionValue.isString() ? extensionValue.toString().toLower() : QString();
        if (!streamExtensions().contains(ext)) {
            if (kind == QLatin1String("live")) {
                // For live rows a missing, null or empty extension means "ts", while an unknown
                // text or a value of another type means "m3u8". The other kinds get an empty
                // extension, which then drops a movie but not a series.
                const bool absent = extensionValue.isUndefined() || extensionValue.isNull()
                    || (extensionValue.isString() && extensionValue.toString().isEmpty());
                ext = absent ? QStringLiteral("ts") : QStringLiteral("m3u8");
            } else {
                ext = QString();
            }
        }
        // An empty category id is never put in allowedMovie, so a movie without a valid category
        // is dropped here too.
        if (kind == QLatin1String("movie") && (!allowedMovie.contains(category) || ext.isEmpty()))
            continue;
        // The cover is consulted only when stream_icon is missing or null; an empty string there
        // still counts as present.
        const QJsonValue icon = row.value(QLatin1String("stream_icon"));
        const QJsonValue artwork = !icon.isUndefined() && !icon.isNull() ? icon : row.value(QLatin1String("cover"));

        CatalogItem item;
        item.insert(QStringLiteral("id"), id);
        item.insert(QStringLiteral("kind"), kind);
        item.insert(QStringLiteral("title"), title);
        // Keeps the provider's name findable after buildLiveLineup has replaced the title.
        item.insert(QStringLiteral("sourceTitle"), title);
        item.insert(QStringLiteral("categoryID"), category);
        item.insert(QStringLiteral("categoryName"), names.value(category));
        item.insert(QStringLiteral("artworkURL"), PlainRules::sanitizeArtworkUrl(artwork));
        item.insert(QStringLiteral("extension"), ext);
        item.insert(QStringLiteral("scope"), scope);
        item.insert(QStringLiteral("seriesID"), QString());
        item.insert(QStringLiteral("season"), 0);
        item.insert(QStringLiteral("episode"), 0);
        item.insert(QStringLiteral("description"), cleanJsonText(row.value(QLatin1String("plot")), 8192));
        item.insert(QStringLiteral("releaseYear"), kind == QLatin1String("live") ? 0 : PlainRules::extractReleaseYear(row, title));
        if (kind != QLatin1String("live"))
            PlainRules::normalizeRating(item, row);
        // Must follow the inserts of title and sourceTitle, from which the key is built.
        setSearchKey(item);
        rows.append(item);
        emitted.insert(id);
    }
    return rows;
}

// The length is checked before parsing and again after encoding, because encoding can lengthen the
// text: one "ü" in a path becomes the six characters "%C3%BC".
QString sanitizeArtworkUrl(const QJsonValue &value)
{
    if (!value.isString())
        return {};
    QString text = value.toString();
    if (text.size() > 2048 || text.contains(QLatin1Char('\\')))
        return {};
    // The strict parser refuses a space, which providers leave in paths.
    text.replace(QLatin1Char(' '), QLatin1String("%20"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host(QUrl::FullyDecoded).isEmpty()
        || url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@')) || url.hasQuery() || url.hasFragment())
        return {};
    const QString encoded = url.toString(QUrl::FullyEncoded);
    return encoded.size() > 2048 ? QString() : encoded;
}

// The first key with a usable value wins, and its rating is brought to a scale of ten: a
// rating_5based of 4.2 is stored as 8.4. A zero or out-of-range value falls through to the next
// key; if none is usable, the item gets neither rating key.
void normalizeRating(CatalogItem &item, const QJsonObject &row)
{
    const struct
    {
        const char *name;
        double scale;
    } keys[] = {{"imdb_rating", 10}, {"rating_imdb", 10}, {"rating", 10}, {"vote_average", 10}, {"rating_5based", 5}};
    for (const auto &key : keys) {
        const QJsonValue value = row.value(QLatin1String(key.name));
        double rating = 0;
        if (value.isDouble()) {
            rating = value.toDouble();
        } else if (value.isString()) {
            bool ok = false;
            // Accepts a decimal comma, so "7,5" reads as 7.5.
            rating = value.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (!ok)
                rating = 0;
        } else {
            continue;
        }
        if (!std::isfinite(rating) || rating <= 0 || rating > key.scale)
            continue;
        item.insert(QStringLiteral("rating"), rating * (10 / key.scale));
        item.insert(QStringLiteral("ratingIsIMDb"), QLatin1String(key.name).contains(QLatin1String("imdb")));
        return;
    }
}

// The fields take precedence over the title. Empty fields are skipped, but one malformed field, or
// two fields naming different years, gives 0 without looking at the title.
int extractReleaseYear(const QJsonObject &row, const QString &title)
{
    QSet<int> years;
    const char *const keys[] = {"year", "release_year", "releaseYear", "releaseDate", "release_date"};
    for (int k = 0; k < 5; ++k) {
        const QJsonValue value = row.value(QLatin1String(keys[k]));
        if (value.isUndefined() || value.isNull() || (value.isString() && value.toString().trimmed().isEmpty()))
            continue;
        const QString s = value.isString() ? value.toString().trimmed() : QString();
        int year = 0;
        // The first three keys hold a bare year, the last two a full date; the order of the key
        // array matters here.
        if (k < 3) {
            if (value.isDouble() && value.toDouble() == std::floor(value.toDouble())) {
                const double number = value.toDouble();
                // The range is checked before the conversion, since converting a double that does
                // not fit an int is undefined.
                if (!(number >= 1900 && number <= 2099))
                    return 0;
                year = int(number);
            } else if (cachedRegex(QRegularExpression::anchoredPattern(QStringLiteral("(?:19|20)[0-9]{2}")))
                           .match(s)
                           .hasMatch()) {
                year = s.toInt();
            } else {
                return 0;
            }
        } else {
            // The pattern fixes the shape and QDate the calendar: "2019-02-30" passes the first
            // and fails the second. A time part must parse as well.
            if (!fullMatch(QStringLiteral("^(?:19|20)[0-9]{2}-[0-9]{2}-[0-9]{2}(?:T.*)?$"), s)
                || !QDate::fromString(s.left(10), Qt::ISODate).isValid()
                || (s.size() > 10 && !QDateTime::fromString(s, Qt::ISODateWithMs).isValid()))
                return 0;
            year = s.left(4).toInt();
        }
        if (year < 1900 || year > 2099)
            return 0;
        years.insert(year);
    }
    // The set merges equal years, so a year of 2019 and a releaseDate of "2019-05-01" count as
    // one.
    if (years.size() == 1)
        return *years.cbegin();
    if (years.size() > 1)
        return 0;

    const QString trimmed = title.trimmed();
    const QRegularExpression bracketed(QStringLiteral("\\(((?:19|20)[0-9]{2})\\)|\\[((?:19|20)[0-9]{2})\\]"));
    qsizetype lastEnd = -1;
    QRegularExpressionMatchIterator matches = bracketed.globalMatch(trimmed);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        years.insert((match.captured(1).isEmpty() ? match.captured(2) : match.captured(1)).toInt());
        lastEnd = match.capturedEnd();
    }
    // The title must name one distinct year and end with its bracket. "Dune (2021)" gives 2021; in
    // "Dune (2021) HD" the match ends at 11 of 14 units, so the result is 0.
    return years.size() == 1 && lastEnd == trimmed.size() ? *years.cbegin() : 0;
}

QList<CatalogItem> buildLiveLineup(const QList<CatalogItem> &rows, const QSet<QString> &excludedIds,
                                   LiveAliases *aliases)
{
    // A sorted map makes the group order depend on the keys alone, which the final sort relies on
    // for channels outside "tr".
    QMap<QString, QList<LineupCandidate>> groups;
    for (const CatalogItem &row : rows) {
        if (excludedIds.contains(row.value(QStringLiteral("id")).toString()))
            continue;
        const ChannelAnalysis analysis = analyzeChannel(row);
        const QString slug = slugify(analysis.title);
        if (analysis.title.isEmpty() || analysis.key.endsWith(QLatin1Char('|')) || slug == QLatin1String("trt4k")
            || slug.contains(QLatin1String("sifirpanelbilgilendirme")))
            continue;
        groups[analysis.key].append({row, analysis});
    }
    if (aliases)
        aliases->clear();
    QList<CatalogItem> lineup;
    for (const QList<LineupCandidate> &group : std::as_const(groups)) {
        LineupCandidate kept = group.first();
        for (qsizetype i = 1; i < group.size(); ++i) {
            // Replaces only on a strict "less", so the earlier row wins a tie.
            if (lineupCandidateLess(group.at(i), kept))
                kept = group.at(i);
        }
        CatalogItem item = kept.row;
        item.insert(QStringLiteral("title"), kept.analysis.title);
        item.insert(QStringLiteral("countryID"), kept.analysis.countryID);
        item.insert(QStringLiteral("liveCategoryID"), kept.analysis.liveCategoryID);
        item.insert(QStringLiteral("lineupPosition"), kept.analysis.lineupPosition);
        item.insert(QStringLiteral("countryTitle"), countryTitles().value(kept.analysis.countryID));
        const qsizetype category = liveCategoryKeys().indexOf(kept.analysis.liveCategoryID);
        item.insert(QStringLiteral("liveCategoryTitle"), category >= 0 ? liveCategoryTitles().value(category) : QString());
        // The title has changed since the row was built, so the old search key no longer fits.
        setSearchKey(item);
        lineup.append(item);
        if (aliases) {
            // The kept row is entered too, mapped to itself, so a lookup works for each id of the
            // group. Excluded and skipped rows get no alias.
            for (const LineupCandidate &candidate : group)
                aliases->insert(candidate.row.value(QStringLiteral("id")).toString(),
                                item.value(QStringLiteral("id")).toString());
        }
    }
    QCollator collator{QLocale(QStringLiteral("tr_TR"))};
    // Numeric mode compares digit runs by value: "TRT 2" comes before "TRT 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(lineup.begin(), lineup.end(), [&](const CatalogItem &a, const CatalogItem &b) {
        const bool x = a.value(QStringLiteral("countryID")).toString() == QLatin1String("tr");
        const bool y = b.value(QStringLiteral("countryID")).toString() == QLatin1String("tr");
        if (x != y)
            return x;
        // Two channels outside "tr" count as equal, and the stable sort leaves them in key order.
        if (!x)
            return false;
        const double p = a.value(QStringLiteral("lineupPosition")).toDouble();
        const double q = b.value(QStringLiteral("lineupPosition")).toDouble();
        if (p != q)
            return p < q;
        const int titles = collator.compare(a.value(QStringLiteral("title")).toString(),
                                            b.value(QStringLiteral("title")).toString());
        if (titles != 0)
            return titles < 0;
        // Compares as numbers, since as text "10" would come before "9".
        return numericId(a) < numericId(b);
    });
    return lineup;
}

} // namespace PlainRules
