#include "catalog/countries.h"

#include "catalog/caseless_p.h"
#include "catalog/primitives.h"

#include <QRegularExpression>

namespace {

struct CodeText
{
    const char16_t *code;
    const char16_t *text;
};

const CodeText codeAliasRows[] = {
    {u"BRA", u"BR"}, {u"COL", u"CO"}, {u"ESP", u"ES"}, {u"FRA", u"FR"}, {u"GER", u"DE"},
    {u"GRE", u"GR"}, {u"ITA", u"IT"}, {u"KSA", u"SA"}, {u"NED", u"NL"}, {u"POR", u"PT"},
    {u"RUS", u"RU"}, {u"TUR", u"TR"}, {u"UAE", u"AE"}, {u"UK", u"GB"},  {u"USA", u"US"},
};

// Folded names: lower case, no diacritics, "ı" written "i". A name only
// matches a whole leading run of words, so it must not be a word that often
// opens a category name for another reason.
const CodeText countryNameRows[] = {
    {u"AE", u"united arab emirates|birlesik arap emirlikleri"},
    {u"AF", u"afghanistan|afganistan"},
    {u"AL", u"albania|shqiperia|arnavutluk"},
    {u"AM", u"armenia|hayastan|ermenistan"},
    {u"AR", u"argentina|arjantin"},
    {u"AT", u"austria|osterreich|avusturya"},
    {u"AU", u"australia|avustralya"},
    {u"AZ", u"azerbaijan|azerbaycan"},
    {u"BA", u"bosnia and herzegovina|bosnia|bosna hersek|bosna"},
    {u"BD", u"bangladesh"},
    {u"BE", u"belgium|belgique|belgie|belcika"},
    {u"BG", u"bulgaria|bulgaristan"},
    {u"BO", u"bolivia|bolivya"},
    {u"BR", u"brazil|brasil|brezilya"},
    {u"BY", u"belarus|beyaz rusya"},
    {u"CA", u"canada|kanada"},
    {u"CH", u"switzerland|schweiz|suisse|isvicre"},
    {u"CL", u"chile|sili"},
    {u"CN", u"china|zhongguo|cin"},
    {u"CO", u"colombia|kolombiya"},
    {u"CR", u"costa rica"},
    {u"CY", u"cyprus|kypros|kibris"},
    {u"CZ", u"czech republic|czechia|cekya"},
    {u"DE", u"germany|deutschland|almanya"},
    {u"DK", u"denmark|danmark|danimarka"},
    {u"DO", u"dominican republic|dominik cumhuriyeti"},
    {u"DZ", u"algeria|algerie|cezayir"},
    {u"EC", u"ecuador|ekvador"},
    {u"EE", u"estonia|eesti|estonya"},
    {u"EG", u"egypt|misr|misir"},
    {u"ES", u"spain|espana|ispanya"},
    {u"FI", u"finland|suomi|finlandiya"},
    // "fm" at the start of a name is a radio band, so the code word is not
    // taken; the country is still found by name.
    {u"FM", u"micronesia|mikronezya"},
    {u"FR", u"france|fransa"},
    {u"GB", u"united kingdom|great britain|britain|england|ingiltere"},
    {u"GE", u"georgia|sakartvelo|gurcistan"},
    {u"GH", u"ghana"},
    {u"GR", u"greece|ellada|yunanistan"},
    {u"HR", u"croatia|hrvatska|hirvatistan"},
    {u"HU", u"hungary|magyarorszag|macaristan"},
    {u"ID", u"indonesia|endonezya"},
    {u"IE", u"ireland|eire|irlanda"},
    {u"IL", u"israel|israil"},
    {u"IN", u"india|bharat|hindistan"},
    {u"IQ", u"iraq|irak"},
    {u"IR", u"iran"},
    {u"IS", u"iceland|izlanda"},
    {u"IT", u"italy|italia|italya"},
    {u"JP", u"japan|nippon|japonya"},
    {u"KE", u"kenya"},
    {u"KG", u"kyrgyzstan|kirgizistan"},
    {u"KR", u"south korea|korea|guney kore"},
    {u"KZ", u"kazakhstan|qazaqstan|kazakistan"},
    {u"LK", u"sri lanka"},
    {u"LT", u"lithuania|lietuva|litvanya"},
    {u"LV", u"latvia|latvija|letonya"},
    {u"MA", u"morocco|fas"},
    {u"MD", u"moldova"},
    {u"ME", u"montenegro|karadag"},
    {u"MK", u"north macedonia|macedonia|makedonija|kuzey makedonya|makedonya"},
    {u"MT", u"malta"},
    {u"MX", u"mexico|meksika"},
    {u"MY", u"malaysia|malezya"},
    {u"NG", u"nigeria|nijerya"},
    {u"NL", u"netherlands|nederland|holland|hollanda"},
    {u"NO", u"norway|norge|norvec"},
    {u"NP", u"nepal"},
    {u"NZ", u"new zealand|aotearoa|yeni zelanda"},
    {u"PA", u"panama"},
    {u"PE", u"peru"},
    {u"PH", u"philippines|pilipinas|filipinler"},
    {u"PK", u"pakistan"},
    {u"PL", u"poland|polska|polonya"},
    {u"PT", u"portugal|portekiz"},
    {u"PY", u"paraguay"},
    {u"QA", u"qatar|katar"},
    {u"RO", u"romania|romanya"},
    {u"RS", u"serbia|srbija|sirbistan"},
    {u"RU", u"russia|rusya"},
    {u"SA", u"saudi arabia|suudi arabistan"},
    // "sd" opens names as standard definition, so Sudan is found by name only.
    {u"SD", u"sudan"},
    {u"SE", u"sweden|sverige|isvec"},
    {u"SG", u"singapore|singapur"},
    {u"SI", u"slovenia|slovenija|slovenya"},
    {u"SK", u"slovakia|slovakya"},
    {u"TH", u"thailand|tayland"},
    {u"TJ", u"tajikistan|tacikistan"},
    {u"TM", u"turkmenistan"},
    {u"TN", u"tunisia|tunisie|tunus"},
    {u"TR", u"turkey|turkiye"},
    // "tv" opens many category names ("TV Dizileri"): found by name only.
    {u"TV", u"tuvalu"},
    {u"UA", u"ukraine|ukraina|ukrayna"},
    {u"US", u"united states|united states of america|america|abd"},
    {u"UY", u"uruguay"},
    {u"UZ", u"uzbekistan|ozbekiston|ozbekistan"},
    {u"VE", u"venezuela|venez\u00fcella"},
    {u"VN", u"vietnam"},
    {u"ZA", u"south africa|guney afrika"},
};

template<size_t N>
QMap<QString, QString> codeMap(const CodeText (&rows)[N])
{
    QMap<QString, QString> result;
    for (const CodeText &row : rows)
        result.insert(QString::fromUtf16(row.code), QString::fromUtf16(row.text));
    return result;
}

struct CountryName
{
    QString prefix; // the name followed by one space
    QString code;
};

// Every name in search order, each with the space that must follow it when
// the name is only the start of the text.
const QList<CountryName> &countryNamesInOrder()
{
    static const QList<CountryName> names = [] {
        QList<CountryName> result;
        const QMap<QString, QString> &rows = countryNameAliases();
        for (auto row = rows.constBegin(); row != rows.constEnd(); ++row) {
            for (const QString &name : row.value().split(QLatin1Char('|')))
                result.append({name + QLatin1Char(' '), row.key()});
        }
        return result;
    }();
    return names;
}

// What "(?i)[a-z]" matches: the ASCII letters, and the Kelvin sign and the
// long s, whose case partners are "k" and "s".
bool isCodeLetter(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == 0x212A || u == 0x017F;
}

// Every quality word of a prefix holds "hd", "sd", "4k", "1080" or "720p".
bool mayHoldQualityWord(const QString &text)
{
    return containsAny(caselessForm(text), {u"hd", u"sd", u"4k", u"1080", u"720p"});
}

bool mayHoldSeparator(const QString &text)
{
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'•' || u == u'·' || u == '|' || u == ':' || u == '-')
            return true;
    }
    return false;
}

// Code words that open names for another reason than a country: television,
// the radio band and standard definition ("SD Kanallar").
bool isTagWord(const QString &upperCode)
{
    return upperCode == QLatin1String("TV") || upperCode == QLatin1String("FM")
        || upperCode == QLatin1String("SD");
}

} // namespace

const QStringList &isoCountryCodes()
{
    static const QStringList codes = QStringLiteral(
        "AD AE AF AG AI AL AM AO AQ AR AS AT AU AW AX AZ "
        "BA BB BD BE BF BG BH BI BJ BL BM BN BO BQ BR BS BT BV BW BY BZ "
        "CA CC CD CF CG CH CI CK CL CM CN CO CR CU CV CW CX CY CZ "
        "DE DJ DK DM DO DZ EC EE EG EH ER ES ET FI FJ FK FM FO FR "
        "GA GB GD GE GF GG GH GI GL GM GN GP GQ GR GS GT GU GW GY "
        "HK HM HN HR HT HU ID IE IL IM IN IO IQ IR IS IT JE JM JO JP "
        "KE KG KH KI KM KN KP KR KW KY KZ LA LB LC LI LK LR LS LT LU LV LY "
        "MA MC MD ME MF MG MH MK ML MM MN MO MP MQ MR MS MT MU MV MW MX MY MZ "
        "NA NC NE NF NG NI NL NO NP NR NU NZ OM "
        "PA PE PF PG PH PK PL PM PN PR PS PT PW PY QA RE RO RS RU RW "
        "SA SB SC SD SE SG SH SI SJ SK SL SM SN SO SR SS ST SV SX SY SZ "
        "TC TD TF TG TH TJ TK TL TM TN TO TR TT TV TW TZ UA UG UM US UY UZ "
        "VA VC VE VG VI VN VU WF WS YE YT ZA ZM ZW")
                                          .split(QLatin1Char(' '));
    return codes;
}

const QMap<QString, QString> &countryCodeAliases()
{
    static const QMap<QString, QString> aliases = codeMap(codeAliasRows);
    return aliases;
}

const QMap<QString, QString> &countryNameAliases()
{
    static const QMap<QString, QString> names = codeMap(countryNameRows);
    return names;
}

QString canonicalCountryCode(const QString &code)
{
    const QString upper = code.toUpper();
    const QMap<QString, QString> &aliases = countryCodeAliases();
    const auto alias = aliases.constFind(upper);
    if (alias != aliases.constEnd())
        return alias.value();
    const QStringList &codes = isoCountryCodes();
    return std::binary_search(codes.cbegin(), codes.cend(), upper) ? upper : QString();
}

CountryPrefix splitCountryPrefix(const QString &name)
{
    // Both patterns open with two letters that match [a-z] in any case.
    if (name.size() < 3 || !isCodeLetter(name.at(0)) || !isCodeLetter(name.at(1)))
        return {QString(), QString(), name};
    static const QString patterns[] = {
        QStringLiteral(u"(?i)^([a-z]{2,3}?)\\s*(fhd|fullhd|hd|sd|uhd|4k|1080[pi]|720p)(?:\\s*[•·|:\\-]+\\s*|\\s+)"),
        QStringLiteral(u"(?i)^([a-z]{2,3})\\s*[•·|:\\-]+\\s*"),
    };
    // Cheap tests first: the first pattern needs a quality word, the second
    // a separator, and most channel names hold neither.
    const bool mayHold[] = {mayHoldQualityWord(name), mayHoldSeparator(name)};
    for (int i = 0; i < 2; ++i) {
        if (!mayHold[i])
            continue;
        const QRegularExpressionMatch match = cachedRegex(patterns[i]).match(name);
        if (!match.hasMatch())
            continue;
        const QString code = canonicalCountryCode(match.captured(1));
        if (code.isEmpty())
            continue;
        return {code, i == 0 ? match.captured(2) : QString(), name.mid(match.capturedEnd(0))};
    }
    return {QString(), QString(), name};
}

QString detectCountry(const QString &name)
{
    const QString prefixed = splitCountryPrefix(name).code;
    if (!prefixed.isEmpty())
        return prefixed;

    // Without Unicode properties: only ASCII white space ends the code word.
    const QRegularExpressionMatch word =
        cachedRegex(QStringLiteral("(?i)^([a-z]{2,3})(?:\\s|$)"), QRegularExpression::NoPatternOption).match(name);
    if (word.hasMatch()) {
        const QString code = canonicalCountryCode(word.captured(1));
        if (!code.isEmpty() && !isTagWord(code))
            return code;
    }

    QString folded = foldForSearch(name);
    folded.replace(cachedRegex(QStringLiteral("[^\\p{L}\\p{N}\\s]")), QStringLiteral(" "));
    folded = folded.simplified();
    if (folded.isEmpty())
        return {};
    const QString spaced = folded + QLatin1Char(' ');
    for (const CountryName &country : countryNamesInOrder()) {
        if (spaced.startsWith(country.prefix))
            return country.code;
    }
    return {};
}
