/*
 * Turns a provider's channel row into a display title, stream flags, a grouping key, a country, a
 * live category and a line-up position. The name is cleaned and its country prefix split off; the
 * rest becomes the title, whose slug decides the category together with the category name, and
 * both then decide the position. What depends on the category name alone is computed once per name
 * and kept in the analyzer beside the compiled patterns. Many patterns sit behind cheap word
 * tests, so a change to such a pattern must be carried into its test as well.
 */
#include "catalog/channels.h"

#include "catalog/caseless_p.h"
#include "catalog/countries.h"
#include "catalog/lineuptables.h"
#include "catalog/primitives.h"
#include "catalog/tables.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

using Regex = QRegularExpression;

// Slug of a cleaned title -> how the channel is written.
const QHash<QString, QString> &channelDisplayNames()
{
    // The key is the slug of the title after quality words and notes are gone. Two keys may share
    // a value: 360tv and 360 both show as 360 and so end up with the same slug later on.
    static const QHash<QString, QString> names{
        {QStringLiteral("aspor"), QStringLiteral("A Spor")},     {QStringLiteral("trtspor"), QStringLiteral("TRT Spor")},
        {QStringLiteral("trt1"), QStringLiteral("TRT 1")},       {QStringLiteral("kanald"), QStringLiteral("Kanal D")},
        {QStringLiteral("startv"), QStringLiteral("Star TV")},   {QStringLiteral("beyaztv"), QStringLiteral("Beyaz TV")},
        {QStringLiteral("tv8"), QStringLiteral("TV8")},          {QStringLiteral("tv85"), QStringLiteral("TV8.5")},
        {QStringLiteral("halktv"), QStringLiteral("Halk TV")},   {QStringLiteral("ahaber"), QStringLiteral("A Haber")},
        {QStringLiteral("atv"), QStringLiteral("ATV")},          {QStringLiteral("360tv"), QStringLiteral("360")},
        {QStringLiteral("360"), QStringLiteral("360")},
    };
    return names;
}

struct LanguageWords
{
    const char16_t *code;
    // Alternatives of a regular expression in folded spelling ("turkce", not "türkçe"), because
    // they are matched against text that went through foldForSearch.
    const char16_t *words;
};

// In ascending order of code: the key lists the codes in this order.
const LanguageWords channelLanguageWords[] = {
    {u"ar", u"arabic|arapca"},
    {u"de", u"german|deutsch|almanca"},
    {u"en", u"english|ingilizce|eng"},
    {u"es", u"spanish|espanol|ispanyolca"},
    {u"fr", u"french|francais|fransizca"},
    {u"it", u"italian|italiano|italyanca"},
    {u"ku", u"kurdish|kurtce"},
    {u"pt", u"portuguese|portugues|portekizce"},
    {u"ru", u"russian|rusca"},
    {u"tr", u"turkish|turkce"},
};
// Also the number of bits used in a language mask, one per row, so the table must not outgrow an
// unsigned.
constexpr int languageCount = int(sizeof(channelLanguageWords) / sizeof(channelLanguageWords[0]));

QString languagePattern(const QString &words)
{
    // The group makes both word boundaries hold for the whole alternation. Without it the first
    // would bind to the first word and the last to the last word alone, and "eng" would match
    // inside "england".
    return QStringLiteral("\\b(?:") + words + QStringLiteral(")\\b");
}

// Every language word at once: most names hold none, and one miss answers
// for all ten.
QString anyLanguagePattern()
{
    QStringList words;
    for (const LanguageWords &row : channelLanguageWords)
        words.append(QString::fromUtf16(row.words));
    return languagePattern(words.join(QLatin1Char('|')));
}

const QHash<QString, QString> &countryPrefixAliases()
{
    // Holds just the prefixes that differ from their country key. The lookup falls back to the
    // prefix itself, so "uk" becomes "gb" while "de" stays "de".
    static const QHash<QString, QString> aliases{
        {QStringLiteral("uk"), QStringLiteral("gb")},
        {QStringLiteral("usa"), QStringLiteral("us")},
        {QStringLiteral("col"), QStringLiteral("latam")},
        {QStringLiteral("ku"), QStringLiteral("kurdish")},
    };
    return aliases;
}

const QSet<QString> &nationalChannelSlugs()
{
    // Tested before the category name's own verdict, so a channel listed here stays national even
    // in a music or local category. Entries are slugs after aliasing: "startv" is listed, and
    // "star" reaches it through channelSlugAliases().
    static const QSet<QString> slugs{
        QStringLiteral("trt1"),   QStringLiteral("kanald"),    QStringLiteral("atv"),   QStringLiteral("showtv"),
        QStringLiteral("now"),    QStringLiteral("startv"),    QStringLiteral("kanal7"), QStringLiteral("tv8"),
        QStringLiteral("beyaztv"), QStringLiteral("cnbce"),    QStringLiteral("diyanettv"), QStringLiteral("a2"),
        QStringLiteral("teve2"),  QStringLiteral("tv85"),      QStringLiteral("trt2"),  QStringLiteral("360"),
        QStringLiteral("tlc"),    QStringLiteral("dmax"),      QStringLiteral("trt4k"),
    };
    return slugs;
}

const QSet<QString> &newsChannelSlugs()
{
    // Needed for news channels whose names hold none of the news words, such as ntv or tele1.
    // "24tv" is found too, since it is aliased to "24" first.
    static const QSet<QString> slugs{
        QStringLiteral("trthaber"), QStringLiteral("cnnturk"),   QStringLiteral("ntv"),       QStringLiteral("ahaber"),
        QStringLiteral("haberturk"), QStringLiteral("sozcutv"),  QStringLiteral("halktv"),    QStringLiteral("tele1"),
        QStringLiteral("tv100"),    QStringLiteral("24"),        QStringLiteral("tgrthaber"), QStringLiteral("apara"),
        QStringLiteral("ekoturk"),  QStringLiteral("bloomberght"), QStringLiteral("ulusal1"), QStringLiteral("ulusalkanal"),
    };
    return slugs;
}

// Where a channel that the curated table does not list falls: at the end of
// the block of its kind.
double categoryBasePosition(const QString &liveCategory)
{
    static const struct
    {
        QLatin1String category;
        double position;
    } positions[] = {
        {QLatin1String("national"), 48.9}, {QLatin1String("news"), 69.9},         {QLatin1String("sports"), 94.9},
        {QLatin1String("documentary"), 117.9}, {QLatin1String("kids"), 136.9}, {QLatin1String("music"), 199.9},
        {QLatin1String("local"), 299.9},
    };
    for (const auto &row : positions) {
        if (liveCategory == row.category)
            return row.position;
    }
    // Radio, themed and adult have no block of their own, so their unlisted channels sort behind
    // the others, local at 299.9 included.
    return 1000;
}

const QStringList &beinSportsOrder()
{
    // The place in this list becomes the hundredths of the position in sportsPosition(), so
    // inserting an entry moves the ones after it.
    static const QStringList order{
        QStringLiteral("beinsport1"),    QStringLiteral("beinsport2"),    QStringLiteral("beinsport3"),
        QStringLiteral("beinsport4"),    QStringLiteral("beinsport5"),    QStringLiteral("beinsportmax1"),
        QStringLiteral("beinsportmax2"), QStringLiteral("beinsport4k"),
    };
    return order;
}

const QHash<QString, QString> &channelSlugAliases()
{
    // Looked up once, not repeatedly, so a value must never be a key as well: an alias of an alias
    // would stop halfway.
    static const QHash<QString, QString> aliases{
        {QStringLiteral("trtbir"), QStringLiteral("trt1")},     {QStringLiteral("show"), QStringLiteral("showtv")},
        {QStringLiteral("nowtv"), QStringLiteral("now")},       {QStringLiteral("star"), QStringLiteral("startv")},
        {QStringLiteral("kanal7tv"), QStringLiteral("kanal7")}, {QStringLiteral("tv2"), QStringLiteral("teve2")},
        {QStringLiteral("24tv"), QStringLiteral("24")},         {QStringLiteral("cnnturktv"), QStringLiteral("cnnturk")},
        {QStringLiteral("trtsporyildiztv"), QStringLiteral("trtsporyildiz")},
    };
    return aliases;
}

// The Turkish letters are spelled out as classes because case-insensitive matching pairs neither
// "ı" nor "İ" with "i". This lets one pattern serve raw names and folded ones: "Maçta Aktif" and
// "macta aktif" both match the first alternative.
const QString eventOnlyPattern = QStringLiteral(
    u"(?i)\\b(?:ma[çc]ta(?:\\s+akt[iıİ]f)?|sadece\\s+(?:[iıİ]st(?:anbul)?[.\\s]*)?ma[çc](?:lar[ıi])?|"
    u"ma[çc](?:lar)?\\s*(?:zaman[ıi]|saat[iıİ]nde|g[üu]n[üu]|akt[iıİ]f)|"
    u"yay[ıi]n\\s*(?:zaman[ıi]|s[ıi]ras[ıi]nda)\\s*(?:akt[iıİ]f|a[çc][ıi]k)?|event[\\s_-]*only|"
    u"live[\\s_-]*events?[\\s_-]*only|only\\s+(?:during\\s+)?events?|only\\s+matches|matches\\s+only)\\b");
const QString lowBitratePattern = QStringLiteral(
    u"(?i)\\b(?:kota\\s*dostu|low(?:\\s+(?:bitrate|bandwidth))?|d[üu][şs][üu]k(?:\\s+(?:bitrate|bant))?)\\b");
// 1080 needs its "p" or "i", while 720, 480, 576 and 2160 count bare as well. A plain "1080" in a
// name therefore stays in the title. Rates need a number in front: "50 fps" and "4,5 mbps" match,
// "fps" alone does not.
const QString qualityTokenPattern = QStringLiteral(
    u"(?i)\\b(?:full[\\s_-]*hd|fhd|1080[pi]|720[pi]?|480[pi]?|576[pi]?|2160[pi]?|4k|uhd|hd|sd|raw|hevc|"
    u"h[.\\s_-]?26[45]|x26[45]|avc|mpeg[\\s_-]*ts|m3u8|hls|(?:25|30|50|60|100|120)\\s*(?:fps|hz)|"
    u"\\d+(?:[.,]\\d+)?\\s*(?:kbps|mbps|mbit))\\b");

// The compiled patterns of one analyzer, taken from the thread's cache once,
// so that rows do not pay for a lookup of each long pattern text.
struct Patterns
{
    // The control ranges here are the ones mayHoldMarkupOrControl() looks for; a character added
    // to one has to be added to the other.
    Regex clean = cachedRegex(QStringLiteral("(?i)<br\\s*/?\\s*>|[\\x00-\\x1f\\x7f-\\x9f]"));
    Regex fubotvTag = cachedRegex(QStringLiteral("(?i)^\\s*\\[\\s*fubotv\\s*\\]\\s*"));
    // "HD7/24" has no word boundary between "HD" and "7", so the quality pattern would miss the
    // tag unless a space is put in.
    Regex tagBefore247 = cachedRegex(QStringLiteral("(?i)\\b(fhd|uhd|hevc|hd|sd)(?=7\\s*/\\s*24)"));
    Regex liveAfter247 = cachedRegex(QStringLiteral(u"(?i)(7\\s*/\\s*24)(?=canl[ıi])"));

    Regex hevc = cachedRegex(QStringLiteral("\\b(?:hevc|h[.\\s_-]?265|x265)\\b"));
    Regex raw = cachedRegex(QStringLiteral("\\braw\\b"));
    Regex ultraHd = cachedRegex(QStringLiteral("\\b(?:4k|uhd|2160[pi]?)\\b"));
    Regex standard = cachedRegex(QStringLiteral("\\b(?:sd|480[pi]?|576[pi]?)\\b"));
    Regex hd720 = cachedRegex(QStringLiteral("\\b720[pi]?\\b"));
    Regex fullHd = cachedRegex(QStringLiteral("\\b(?:fhd|full[\\s_-]*hd|1080[pi])\\b"));
    Regex hd = cachedRegex(QStringLiteral("\\bhd\\b"));
    Regex eventOnly = cachedRegex(eventOnlyPattern);
    Regex lowBitrate = cachedRegex(lowBitratePattern);
    Regex qualityToken = cachedRegex(qualityTokenPattern);

    // Each bracket form has its own group, so one of the groups 1 to 3 takes part in a match and
    // tells which form it was. A bracket that is never closed matches nothing.
    Regex brackets = cachedRegex(QStringLiteral("\\[([^\\]]*)\\]|\\(([^)]*)\\)|\\{([^}]*)\\}"), Regex::NoPatternOption);
    Regex note247 = cachedRegex(QStringLiteral("\\b7\\s*[/x]\\s*24(?:\\s+canli)?\\b"));
    Regex notePunctuation = cachedRegex(QStringLiteral("[\\s.,:;_\\-/]+"));
    Regex sourceNote = cachedRegex(QStringLiteral("(?i)^(?:fubotv|fibra|sat|orange|live\\s*events?)$"));
    Regex vip = cachedRegex(QStringLiteral(u"(?i)^VIP\\s+(?=be[iıİ]n\\s*sports?|s\\s*sport|exxen\\b)"));
    Regex fourK = cachedRegex(QStringLiteral("(?i)^\\s*(trt|bein\\s*sports?)\\s*4k(?:\\s|$)"));
    Regex liveMarker = cachedRegex(QStringLiteral(
        u"(?i)\\b7\\s*[/x]\\s*24(?:\\s+canl[ıi])?\\b|\\b(?:canl[ıi]\\s*yay[ıi]n|canl[ıi])\\s*$"));
    // The lookahead confines the rewrite to numbered, MAX, PLUS and bare names. "beIN Sports 1"
    // becomes "BEIN Sport 1", while "beIN Sports Haber" is left alone.
    Regex bein = cachedRegex(QStringLiteral(u"(?i)^be[iıİ]n\\s*sports?\\s*(?=\\d|MAX\\b|PLUS\\b|$)"));
    Regex sSport = cachedRegex(QStringLiteral("(?i)^s\\s*sport\\s*(?=\\d|MAX\\b|PLUS\\b|$)"));
    Regex exxen = cachedRegex(QStringLiteral("(?i)^exxen\\s*(?:sport\\s*)?(\\d+)"), Regex::NoPatternOption);

    Regex quotes = cachedRegex(QStringLiteral(u"[’'`\"]"));
    // The plus sign survives so that "TV+" and "TV" get different grouping keys.
    Regex notWordOrPlus = cachedRegex(QStringLiteral("[^\\p{L}\\p{N}+\\s]"));
    Regex anyLanguage = cachedRegex(anyLanguagePattern());
    Regex languages[languageCount];

    // "us" standing before "usa" does no harm: in "usa | x" the lookahead rejects "us", and
    // matching goes on to "usa".
    Regex namePrefix = cachedRegex(
        QStringLiteral(u"^(tr|de|fr|uk|gb|us|usa|it|es|pt|bg|gr|se|dk|ru|br|col|ku)(?=[\\s•·|:\\-])"));

    // This pattern and the three after it have no word boundaries and search the folded category
    // and title together, so "haber" is also found in "haberleri".
    Regex documentary = cachedRegex(QStringLiteral("belgesel|documenta(?:ry|ire)|nature|discovery|nat geo"));
    Regex kids = cachedRegex(QStringLiteral("cocuk|kids?|child|cartoon|nick(?:elodeon)?|minika|baby"));
    Regex news = cachedRegex(QStringLiteral("haber|news|cnn|bbc world|bulten"));
    Regex sports = cachedRegex(
        QStringLiteral("spor|sport|futbol|football|bein|dazn|nfl|nba|laliga|liga de campeones|eurosport"));

    Regex beinNumbered = cachedRegex(QStringLiteral("^beinsport(?:max|plus)?[0-9]+$"));
    Regex tivibu = cachedRegex(QStringLiteral("^tivibusport?([0-9]+|4k)?$"));
    Regex trailingNumber = cachedRegex(QStringLiteral("([0-9]+)$"), Regex::NoPatternOption);
    Regex sSportPlus = cachedRegex(QStringLiteral("^ssportplus[0-9]+$"));
    Regex exxenNumbered = cachedRegex(QStringLiteral("^exxen(?:sports?)?[0-9]+$"));
    Regex beinConnect = cachedRegex(QStringLiteral("^beinconne?ct|^beinconnet"));

    Patterns()
    {
        // Follows the order of the table, so that index i means the same language in the pattern
        // array, the mask bit and the table's code.
        for (int i = 0; i < languageCount; ++i)
            languages[i] = cachedRegex(languagePattern(QString::fromUtf16(channelLanguageWords[i].words)));
    }

    // Bit i set: the text holds a word of language i.
    unsigned languageMask(const QString &text) const
    {
        if (!anyLanguage.match(text).hasMatch())
            return 0;
        unsigned mask = 0;
        for (int i = 0; i < languageCount; ++i) {
            if (languages[i].match(text).hasMatch())
                mask |= 1u << i;
        }
        return mask;
    }
};

bool matches(const Regex &pattern, const QString &text)
{
    return pattern.match(text).hasMatch();
}

// Cheap tests that a text cannot match a pattern, on its caselessForm: every
// alternative of the pattern holds one of these words, or, for quality
// tokens, a digit. Most channel names hold none, and a miss saves the match.
bool mayHoldEventOnly(const QString &caseless)
{
    // A new alternative in the pattern must hold one of these words, or it would silently never be
    // tried. The word list needs no capitals, as caselessForm has lowered "Ç" along with the ASCII
    // letters.
    return containsAny(caseless, {u"mac", u"ma\u00e7", u"yay", u"event", u"only"});
}

bool mayHoldLowBitrate(const QString &caseless)
{
    // "uk" and "ük" cover both spellings of the last vowel in "düşük"; its other letters vary too
    // and need no test of their own.
    return containsAny(caseless, {u"kota", u"low", u"uk", u"\u00fck"});
}

bool mayHoldQualityToken(const QString &caseless)
{
    // A digit outside the BMP comes as a surrogate pair.
    for (const QChar ch : caseless) {
        if (ch.isDigit() || ch.isSurrogate())
            return true;
    }
    // "hd" also stands for "fhd", "uhd" and "full hd". The remaining alternatives, such as "4k",
    // "m3u8" or "50 fps", contain a digit and were accepted by the loop.
    return containsAny(caseless, {u"hd", u"sd", u"raw", u"hevc", u"avc", u"mpeg", u"hls"});
}

// Both live markers hold "24" or a form of "canlı".
bool mayHoldLiveMarker(const QString &caseless)
{
    return containsAny(caseless, {u"24", u"canl"});
}

// What "[\s•·|:\-]" matches, \s taken with Unicode properties: the ASCII
// control spaces and every separator.
bool isSeparator(QChar ch)
{
    const char16_t u = ch.unicode();
    if ((u >= 0x09 && u <= 0x0D) || u == u'•' || u == u'·' || u == '|' || u == ':' || u == '-')
        return true;
    switch (ch.category()) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// Removes runs of white space and separators at both ends; the same as
// removing "^[\s•·|:\-]+|[\s•·|:\-]+$", without a pattern on every row.
void trimSeparators(QString &text)
{
    // The end goes first and then bounds the search from the front, so a text made of separators
    // alone shrinks to empty without either index leaving the text. A text with nothing to trim is
    // not copied.
    qsizetype end = text.size();
    while (end > 0 && isSeparator(text.at(end - 1)))
        --end;
    qsizetype start = 0;
    while (start < end && isSeparator(text.at(start)))
        ++start;
    if (start > 0 || end < text.size())
        text = text.mid(start, end - start);
}

// Replaces the matches of a pattern that the text may hold.
void replaceIf(bool mayHold, QString &text, const Regex &pattern)
{
    // A space rather than nothing, so that the words on both sides do not run together; the
    // surplus spaces are collapsed later.
    if (mayHold)
        text.replace(pattern, QStringLiteral(" "));
}

// A slug that follows its text, so that a text that has not changed since is
// not slugged again.
class SlugOf
{
public:
    // The reference is to a member and the next call with a different text overwrites what it
    // shows. Use it at once, or copy it.
    const QString &of(const QString &text)
    {
        if (!m_valid || text != m_text) {
            m_text = text;
            m_slug = slugify(text);
            m_valid = true;
        }
        return m_slug;
    }

private:
    QString m_text;
    QString m_slug;
    // Without this flag an empty first text would equal the empty m_text and be answered without
    // slugify having run.
    bool m_valid = false;
};

// What a row's analysis takes from its category name alone.
struct CategoryFacts
{
    QString folded;        // the folded category name
    QString country;       // its ISO code, or empty
    bool adult = false;
    unsigned languages = 0;
    bool sportWord = false; // "spor", "sport" or "sports" as a word
    bool religious = false;
    QString fixedCategory;  // radio, music, local or themed when the name says so
    QString groupCountry;   // arabic, kurdish or latam when the name says so
    bool turkish = false;   // the name begins with a word for Turkish
};

} // namespace

// The state an analyzer keeps between rows: its patterns, and the facts of each category name met
// so far. Providers repeat a category over many rows, so the many tests in compute() run once per
// name.
struct ChannelAnalyzer::Categories
{
    Patterns re;
    // Keyed by the name as the row gives it, not the folded one, so that a hit costs no folding.
    // Entries are not removed while the analyzer lives.
    QHash<QString, CategoryFacts> byName;

    CategoryFacts compute(const QString &categoryName) const
    {
        CategoryFacts facts;
        const QString c = foldForSearch(foldSmallCapitals(categoryName));
        facts.folded = c;
        facts.country = detectCountry(c);
        facts.adult = isAdultName(c);
        facts.languages = re.languageMask(c);
        // The patterns from here on are fetched from the cache inside compute() instead of being
        // members of Patterns, as they run once per category name and not once per row.
        facts.sportWord = matches(cachedRegex(QStringLiteral("\\b(?:spor|sport|sports)\\b")), c);
        facts.religious = matches(cachedRegex(QStringLiteral("dini|religio|diyanet")), c);
        if (matches(cachedRegex(QStringLiteral("radyo|radio")), c))
            facts.fixedCategory = QStringLiteral("radio");
        else if (matches(cachedRegex(QStringLiteral("muzik|music")), c))
            facts.fixedCategory = QStringLiteral("music");
        else if (matches(cachedRegex(QStringLiteral("yoresel|yerel|local|regional")), c))
            facts.fixedCategory = QStringLiteral("local");
        else if (matches(cachedRegex(QStringLiteral(
                             "7\\s*[/x]\\s*24|sinema|cinema|yerli dizi|yabanci dizi|ambiyans")), c))
            facts.fixedCategory = QStringLiteral("themed");
        // Anchored at the start and closed by a non-word character or the end: "ku sports" counts
        // as Kurdish, "kuwait" does not.
        if (matches(cachedRegex(QStringLiteral("^(?:arabic|arabia|middle east)(?:\\W|$)")), c))
            facts.groupCountry = QStringLiteral("arabic");
        else if (matches(cachedRegex(QStringLiteral("^(?:kurdish|ku)(?:\\W|$)")), c))
            facts.groupCountry = QStringLiteral("kurdish");
        else if (matches(cachedRegex(QStringLiteral("^(?:latin america|latam)(?:\\W|$)")), c))
            facts.groupCountry = QStringLiteral("latam");
        facts.turkish = matches(cachedRegex(QStringLiteral("^(?:turkish|turkce|turkiye|turkey)(?:\\W|$)")), c);
        return facts;
    }

    // The reference points into the hash, and adding another name may move its entries. It holds
    // until the next call with a new name; analyze() calls this once per row and keeps within
    // that.
    const CategoryFacts &facts(const QString &categoryName)
    {
        auto found = byName.constFind(categoryName);
        if (found == byName.constEnd())
            found = byName.insert(categoryName, compute(categoryName));
        return found.value();
    }
};

namespace {

bool mayHoldMarkupOrControl(const QString &text)
{
    // Wider than the pattern it guards: any "<" passes, and the pattern then decides whether it is
    // really a line break tag.
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '<' || u < 0x20 || (u >= 0x7f && u <= 0x9f))
            return true;
    }
    return false;
}

// Steps 2 and 3 of the cleaning: markup, controls and glued-on tags.
QString cleanedName(const Patterns &re, const QString &source)
{
    QString n = foldSmallCapitals(source);
    if (mayHoldMarkupOrControl(n))
        n.replace(re.clean, QStringLiteral(" "));
    n = n.trimmed();
    if (n.contains(QLatin1Char('[')))
        n.remove(re.fubotvTag);
    // Both fixes look for "7/24", hence the test for a slash. "HD7/24canlı" becomes "HD 7/24canlı"
    // with the first and "HD 7/24 canlı" with the second.
    if (n.contains(QLatin1Char('/'))) {
        n.replace(re.tagBefore247, QStringLiteral("\\1 "));
        n.replace(re.liveAfter247, QStringLiteral("\\1 "));
    }
    return n;
}

// Whether the pattern matches, tried only when the text holds one of the
// pattern's literal words (these patterns are case-sensitive).
bool matchesWith(const QString &text, std::initializer_list<QStringView> words, const Regex &pattern)
{
    return containsAny(text, words) && matches(pattern, text);
}

// Sets the flags from folded text. The rank does not follow resolution: 0 is full HD, 1 HD or 720,
// 2 raw with no size given, 3 nothing known, 4 SD and 5 4K.
void setStreamFlags(const Patterns &re, const QString &tags, ChannelAnalysis &analysis)
{
    // Every quality, codec and raw word below is also a quality token.
    const QString caseless = caselessForm(tags);
    if (mayHoldQualityToken(caseless) && matches(re.qualityToken, tags)) {
        analysis.hevc = matchesWith(tags, {u"hevc", u"265"}, re.hevc);
        analysis.raw = matchesWith(tags, {u"raw"}, re.raw);
        // The first hit wins, so a name with several sizes takes the earliest in this chain: "4k
        // fhd" is ranked 5, not 0. "hevc" without a size falls through to 3.
        if (matchesWith(tags, {u"4k", u"uhd", u"2160"}, re.ultraHd))
            analysis.qualityRank = 5;
        else if (matchesWith(tags, {u"sd", u"480", u"576"}, re.standard))
            analysis.qualityRank = 4;
        else if (matchesWith(tags, {u"720"}, re.hd720))
            analysis.qualityRank = 1;
        else if (matchesWith(tags, {u"fhd", u"full", u"1080"}, re.fullHd))
            analysis.qualityRank = 0;
        else if (matchesWith(tags, {u"hd"}, re.hd))
            analysis.qualityRank = 1;
        else
            analysis.qualityRank = analysis.raw ? 2 : 3;
    } else {
        analysis.hevc = 0;
        analysis.raw = 0;
        analysis.qualityRank = 3;
    }
    analysis.eventOnly = mayHoldEventOnly(caseless) && matches(re.eventOnly, tags);
    analysis.lowBitrate = mayHoldLowBitrate(caseless) && matches(re.lowBitrate, tags);
}

// Drops bracketed notes that only say quality, schedule, bitrate or source,
// working from the last so that the earlier positions stay valid.
void removeTagNotes(const Patterns &re, QString &w)
{
    if (!w.contains(QLatin1Char('[')) && !w.contains(QLatin1Char('(')) && !w.contains(QLatin1Char('{')))
        return;
    QList<QRegularExpressionMatch> notes;
    QRegularExpressionMatchIterator it = re.brackets.globalMatch(w);
    while (it.hasNext())
        notes.append(it.next());
    for (auto note = notes.crbegin(); note != notes.crend(); ++note) {
        const int part = note->capturedStart(1) >= 0 ? 1 : note->capturedStart(2) >= 0 ? 2 : 3;
        const QString inner = note->captured(part);
        // Works on a folded copy and asks what is left once the known words are gone. "[FHD 7/24]"
        // loses the quality word, then "7/24", then the spaces, ends up empty and is dropped;
        // "[Yedek]" keeps its letters and stays. The name itself is changed by position below,
        // never through this copy.
        QString probe = foldForSearch(inner);
        replaceIf(mayHoldQualityToken(caselessForm(probe)), probe, re.qualityToken);
        replaceIf(probe.contains(QLatin1String("24")), probe, re.note247);
        probe.remove(re.notePunctuation);
        const QString caseless = caselessForm(inner);
        // An empty pair of brackets gives an empty probe and goes as well. The other tests read
        // the unfolded note, as their patterns accept Turkish letters themselves.
        if (probe.isEmpty() || (mayHoldEventOnly(caseless) && matches(re.eventOnly, inner))
            || (mayHoldLowBitrate(caseless) && matches(re.lowBitrate, inner)) || matches(re.sourceNote, inner))
            w.replace(note->capturedStart(0), note->capturedLength(0), QStringLiteral(" "));
    }
}

// Whether a case-insensitive pattern that opens with this letter may match.
bool startsWithLetter(const QString &text, char lower)
{
    return !text.isEmpty() && caselessUnit(text.front().unicode()) == char16_t(lower);
}

// Steps 9 to 18: the display title from the name after its prefix.
QString displayTitle(const Patterns &re, const QString &rest, const CategoryFacts &category, SlugOf &slug)
{
    QString w = rest;
    removeTagNotes(re, w);
    if (startsWithLetter(w, 'v'))
        w.remove(re.vip);
    // Remembered now because the quality step below blanks "4K", which for these two names is part
    // of the channel and is put back at the end.
    const bool fourK = w.contains(QLatin1Char('4')) && matches(re.fourK, w);
    // Each replacement only blanks matched text, so a word absent before
    // stays absent and one caseless form serves for all four guards.
    const QString caseless = caselessForm(w);
    replaceIf(mayHoldEventOnly(caseless), w, re.eventOnly);
    replaceIf(mayHoldLowBitrate(caseless), w, re.lowBitrate);
    replaceIf(mayHoldQualityToken(caseless), w, re.qualityToken);
    replaceIf(mayHoldLiveMarker(caseless), w, re.liveMarker);
    // Blanking a tag can leave a separator hanging, as in "Kanal D | HD", so the ends are trimmed
    // after the replacements and not before.
    trimSeparators(w);
    w = w.simplified();
    if (startsWithLetter(w, 'b'))
        w.replace(re.bein, QStringLiteral("BEIN Sport "));
    if (startsWithLetter(w, 's'))
        w.replace(re.sSport, QStringLiteral("S Sport "));

    const QHash<QString, QString> &displayNames = channelDisplayNames();
    // Looked up after the rewrites, so the slug is free of quality tags. A hit replaces the whole
    // title, including its capitals.
    const auto display = displayNames.constFind(slug.of(w));
    if (display != displayNames.constEnd())
        w = display.value();
    // The two rewrites above end in a space, which is left over when neither a number nor a word
    // follows.
    w = w.trimmed();

    // Needs a sports word in the category: "Exxen 2" becomes "EXXEN Sport 2" under "Spor" but
    // keeps its name under "Sinema". Text after the number is dropped.
    if (startsWithLetter(w, 'e') && category.sportWord) {
        const QRegularExpressionMatch exxen = re.exxen.match(w);
        if (exxen.hasMatch())
            w = QStringLiteral("EXXEN Sport ") + exxen.captured(1);
    }
    if (fourK) {
        // The slug must be the bare brand. "TRT 4K" was reduced to "TRT" and gets its suffix back,
        // while "TRT 4K Belgesel" stays "TRT Belgesel".
        if (slug.of(w) == QLatin1String("trt"))
            w = QStringLiteral("TRT 4K");
        else if (slug.of(w) == QLatin1String("beinsport"))
            w = QStringLiteral("BEIN Sport 4K");
    }
    return w;
}

// Goes from the strongest sign to the weakest: a code that is a known key, the region named by the
// category, and then, just when there is no code, a Turkish category or a prefix in the name. A
// code that is not a known key skips these last two and ends as "other" unless the category names
// a region.
QString countryKeyOf(const Patterns &re, const QString &k, const QString &cleaned, const CategoryFacts &category)
{
    const QString key = k == QLatin1String("CO") ? QStringLiteral("latam") : k.toLower();
    if (countryKeys().contains(key) && key != QLatin1String("other"))
        return key;
    if (!category.groupCountry.isEmpty())
        return category.groupCountry;
    if (k.isEmpty()) {
        if (category.turkish)
            return QStringLiteral("tr");
        const QRegularExpressionMatch prefix = re.namePrefix.match(cleaned.toLower());
        if (prefix.hasMatch())
            return countryPrefixAliases().value(prefix.captured(1), prefix.captured(1));
    }
    return QStringLiteral("other");
}

// The order of the tests is the rule. `combined` is the folded category and title, so words of
// several kinds can meet in it: "spor haber" is news because news is tried before sports, and a
// documentary word beats both.
QString liveCategoryOf(const Patterns &re, bool adult, const QString &slug, const QString &combined,
                       const CategoryFacts &category)
{
    if (adult)
        return QStringLiteral("adult");
    if (nationalChannelSlugs().contains(slug))
        return QStringLiteral("national");
    if (!category.fixedCategory.isEmpty())
        return category.fixedCategory;
    if (matches(re.documentary, combined))
        return QStringLiteral("documentary");
    if (matches(re.kids, combined))
        return QStringLiteral("kids");
    if (newsChannelSlugs().contains(slug) || matches(re.news, combined))
        return QStringLiteral("news");
    if (matches(re.sports, combined))
        return QStringLiteral("sports");
    // A channel that nothing identifies counts as national, not as unknown.
    return QStringLiteral("national");
}

double sportsPosition(const Patterns &re, const QString &slug, double fallback)
{
    const qsizetype bein = beinSportsOrder().indexOf(slug);
    // beinsport1 gives 76.01 and beinsport4k, eighth in the list, 76.08. Numbered ones outside the
    // list follow at 76.9.
    if (bein >= 0)
        return 76 + double(bein + 1) / 100;
    if (matches(re.beinNumbered, slug))
        return 76.9;
    if (matches(re.tivibu, slug)) {
        // Has to come before the number test: "tivibuspor4k" ends in a letter, so it would count
        // as unnumbered and land at 84, ahead of the others, instead of at 84.9.
        if (slug.endsWith(QLatin1String("4k")))
            return 84 + 0.9;
        const QRegularExpressionMatch number = re.trailingNumber.match(slug);
        bool ok = false;
        const double value = number.hasMatch() ? number.captured(1).toDouble(&ok) : 0;
        // The number becomes hundredths: "tivibuspor2" gives 84.02, and no number gives 84.
        return 84 + (ok && std::isfinite(value) ? value : 0) / 100;
    }
    if (matches(re.sSportPlus, slug))
        return 88.5;
    if (matches(re.exxenNumbered, slug))
        return 89.5;
    if (matches(re.beinConnect, slug))
        return 91.5;
    return fallback;
}

// A curated position is final. Otherwise the category's block gives the base, sports refines it,
// and a religious category overrides both, whatever live category was chosen.
double lineupPositionOf(const Patterns &re, const QString &slug, const QString &liveCategory,
                        const CategoryFacts &category)
{
    const QString canonical = channelAliasesBySlug().value(slug, slug);
    const QHash<QString, double> &curated = lineupPositionsBySlug();
    const auto listed = curated.constFind(canonical);
    if (listed != curated.constEnd())
        return listed.value();
    double position = categoryBasePosition(liveCategory);
    if (liveCategory == QLatin1String("sports"))
        position = sportsPosition(re, slug, position);
    if (category.religious)
        position = 247.5;
    return position;
}

} // namespace

// Applies the same aliases as analyze() but cleans nothing first, so quality tags and prefixes
// should be gone from the name already.
QString canonicalChannelSlug(const QString &name)
{
    const QString slug = slugify(name);
    return channelSlugAliases().value(slug, slug);
}

ChannelAnalyzer::ChannelAnalyzer()
    : m_categories(std::make_unique<Categories>())
{
}

// Defaulted here because unique_ptr needs the complete Categories type to destroy it.
ChannelAnalyzer::~ChannelAnalyzer() = default;

// Adds to the category cache without a lock, so an analyzer may serve one thread at a time.
ChannelAnalysis ChannelAnalyzer::analyze(const QVariantMap &row)
{
    const Patterns &re = m_categories->re;
    ChannelAnalysis analysis;

    // Cleaning and prefix.
    const auto sourceTitle = row.constFind(QStringLiteral("sourceTitle"));
    // The presence of the key decides, not its content: an empty sourceTitle is used as it is and
    // does not fall back to title.
    const QString source = sourceTitle != row.constEnd() ? sourceTitle.value().toString()
                                                         : row.value(QStringLiteral("title")).toString();
    const QString n = cleanedName(re, source);
    const CountryPrefix prefix = splitCountryPrefix(n);
    const CategoryFacts &category = m_categories->facts(row.value(QStringLiteral("categoryName")).toString());
    const QString &c = category.folded;
    // A code in the channel's own name outranks the country of its category.
    const QString k = prefix.code.isEmpty() ? category.country : prefix.code;

    // The prefix split may set a quality word apart from the rest, so both parts are joined again
    // here; the title below is built from the rest alone.
    setStreamFlags(re, foldForSearch(prefix.quality + QLatin1Char(' ') + prefix.rest), analysis);

    SlugOf slug;
    analysis.title = displayTitle(re, prefix.rest, category, slug);
    const QString foldedTitle = foldForSearch(analysis.title);

    // Grouping key.
    QString rest = foldedTitle;
    // Quotes vanish while other punctuation becomes a space, so "Kid's" and "Kids" share a key.
    rest.remove(re.quotes);
    rest.replace(re.notWordOrPlus, QStringLiteral(" "));
    rest = rest.simplified();
    // The union of both sources: a title without a language word still takes the language of its
    // category.
    const unsigned languageMask = category.languages | re.languageMask(foldedTitle);
    QStringList languages;
    for (int i = 0; i < languageCount; ++i) {
        if (languageMask & (1u << i))
            languages.append(QString::fromUtf16(channelLanguageWords[i].code));
    }
    QString key;
    key.reserve(c.size() + rest.size() + 48);
    if (category.adult)
        key += QLatin1String("adult|");
    // Without a country the category text stands in for it, so that channels of the same name from
    // different unplaced categories are not grouped together.
    key += k.isEmpty() ? QStringLiteral("unknown:") + c : k;
    // Keeps a channel apart when name and category disagree: prefix DE in a category of TR begins
    // the key with "DE!TR". A plain Turkish "TRT 1" without a language word gives "TR||trt 1".
    if (!prefix.code.isEmpty() && !category.country.isEmpty() && prefix.code != category.country)
        key += QLatin1Char('!') + category.country;
    key += QLatin1Char('|') + languages.join(QLatin1Char(',')) + QLatin1Char('|') + rest;
    analysis.key = key;

    analysis.countryID = countryKeyOf(re, k, n, category);

    // Both calls slug the same text, so the second is answered from memory, and often the first is
    // too, from displayTitle().
    const QString channelSlug = channelSlugAliases().value(slug.of(analysis.title), slug.of(analysis.title));
    analysis.liveCategoryID =
        liveCategoryOf(re, category.adult, channelSlug, c + QLatin1Char(' ') + foldedTitle, category);
    // Has to follow the live category, which picks the block for channels outside the curated
    // table.
    analysis.lineupPosition = lineupPositionOf(re, channelSlug, analysis.liveCategoryID, category);
    return analysis;
}

ChannelAnalysis analyzeChannel(const QVariantMap &row)
{
    // Builds an analyzer and throws it away with its category cache. For many rows, keep one
    // ChannelAnalyzer and call analyze() on it.
    return ChannelAnalyzer().analyze(row);
}
