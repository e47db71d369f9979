/*
 * Generates catalogue input full of awkward values from a seed, and compares two lists of parsed
 * rows. A single random source is handed by reference through all the value functions, so each
 * draw depends on the draws before it, and adding, removing or reordering one changes the rest of
 * the input for that seed. The value functions mix plain values with wrong types, edge cases and
 * malformed text; the generator combines them into categories and stream rows. The comparison
 * returns a description of the first difference, or an empty string when the lists agree.
 */
#include "support/catalogueinputs.h"

#include <QJsonObject>
#include <QStringList>

#include <random>

namespace {

// Wraps a seeded engine so that a failing input can be produced again from its seed. The engine's
// sequence is fixed by the C++ standard, but the distribution's mapping is left to the library, so
// a seed may give other input with another standard library.
class Chooser
{
public:
    explicit Chooser(quint32 seed) : m_engine(seed) {}
    // Gives 0 to n - 1, both included. n must be at least 1, as the distribution needs a range
    // that is not empty.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_engine); }
    // percent(20) is true for the draws 0 to 19 of 0 to 99. Even percent(0) and percent(100) would
    // use up a draw.
    bool percent(int p) { return below(100) < p; }
    // Returns a reference into the list, which must not be empty and must outlive the use of the
    // result.
    template<typename T>
    const T &among(const QList<T> &list) { return list.at(below(int(list.size()))); }

private:
    // The state moves on with each draw, which is why functions take the chooser by reference; a
    // copy would repeat the same values.
    std::mt19937 m_engine;
};

// Splits at the broken bar U+00A6, because the texts themselves contain commas, spaces and the
// ordinary bar. Empty parts are kept: a leading separator or two in a row put an empty string in
// the list, which several tables use on purpose.
QStringList texts(const char16_t *joined)
{
    return QString::fromUtf16(joined).split(QChar(0x00a6));
}

// Any JSON type, for keys whose wrong types must be handled too.
QJsonValue anyType(Chooser &c, const QString &text)
{
    // The draws 5 and 6 fall to the default, so two in seven values are the plain text. The number
    // case gives whole values or sevenths, such as 15 / 7 = 2.142857..., which have no short
    // decimal form.
    switch (c.below(7)) {
    case 0: return QJsonValue(QJsonValue::Null);
    case 1: return c.percent(50);
    case 2: return QJsonArray{text};
    case 3: return QJsonObject{{QStringLiteral("v"), text}};
    case 4: return double(c.below(3000)) / (c.percent(50) ? 1 : 7);
    default: return text;
    }
}

// Gives ids around base to base + 39 in many spellings. With n = 107 the cases yield "0107", "107
// ", 107.5, -107, "+107", 107 or "107", besides null and two very large ids. Draws 9 to 11 share
// the default, so the plain string is the most frequent.
QJsonValue idValue(Chooser &c, int base)
{
    const int n = base + c.below(40);
    switch (c.below(12)) {
    case 0: return QStringLiteral("0") + QString::number(n);
    case 1: return QString::number(n) + QStringLiteral(" ");
    case 2: return double(n) + 0.5;
    case 3: return -double(n);
    case 4: return QStringLiteral("1234567890123456");
    // Fifteen nines lie below 2^53, so the double holds this id exactly.
    case 5: return 999999999999999.0;
    case 6: return QStringLiteral("+") + QString::number(n);
    case 7: return QJsonValue(QJsonValue::Null);
    case 8: return double(n);
    default: return QString::number(n);
    }
}

QString nameText(Chooser &c)
{
    static const QStringList words = texts(
        u"Kara¦Işık¦İstanbul¦ᴛʀᴛ ꜱᴘᴏʀ¦Şehir¦The Night¦Çığlık¦Ölüm¦Yıldız¦Hayalet¦Spider-Man¦Aşk 2¦"
        u"Sezon¦Rüzgâr¦ĞÜŞİÖÇ¦caﬁ¦Ｆｕｌｌ¦𝐁𝐨𝐥𝐝¦Tab\tbed¦New\nLine¦  spaced  ¦ctl\u0007¦c1\u0085x");
    // The empty first entry leaves a name without a tail. The years 1899 and 2100 lie just outside
    // 1900 to 2099, and other entries have two years, an unclosed bracket, a letter among the
    // digits or full-width digits.
    static const QStringList tails = texts(
        u"¦ (2019)¦ [2019]¦ (2018) (2019)¦ (2019) [2019]¦ (2019) Extended¦ (1899)¦ (2100)¦ [2020¦ (20x9)¦"
        u" (2019)\n¦ 2019¦ ((2019))¦ (２０１９)¦ [1999] ");
    QString name;
    // One roll decides between the special names: 0 and 1 take the first and each value from 2 to
    // 8 takes one more, so about 91 in 100 names are composed from the word lists below.
    const int roll = c.below(100);
    if (roll < 2)
        return QStringLiteral("data:image/png;base64,iVBORw0KGgo");
    if (roll < 3)
        return QStringLiteral("/9J/4AAQSkZJRgABAQ");
    if (roll < 4)
        return QString(170, QLatin1Char('A')) + QStringLiteral(" b+/=");
    if (roll < 5)
        return QString(120, QLatin1Char('Q'));
    if (roll < 6)
        return QString(513, QLatin1Char('x'));
    if (roll < 7)
        return QStringLiteral("   ");
    // An unpaired high surrogate is not valid UTF-16, so it is added as a QChar. The next case
    // holds a proper pair, which must stay together as one character.
    if (roll < 8)
        return QStringLiteral("Lone ") + QChar(0xD800) + QStringLiteral(" (2019)");
    if (roll < 9)
        return QStringLiteral("TR: ") + QChar(0xD83D) + QChar(0xDE00) + QStringLiteral(" Gülüş [2015]");
    // Joins one to three words with single spaces, then may add a prefix and a tail: "Kara" and
    // "Hayalet" can become "TR: Kara Hayalet (2019)".
    for (int i = 1 + c.below(3); i > 0; --i)
        name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + c.among(words);
    if (c.percent(20))
        name = QStringLiteral("TR: ") + name;
    return name + c.among(tails);
}

QJsonValue yearValue(Chooser &c)
{
    static const QStringList strings = texts(
        u"2019¦ 2019 ¦1899¦2100¦0¦¦  ¦19¦20190¦2O19¦١٩٩٩¦2019\n¦+2019¦2019.0¦1999");
    // The draws 5 to 7 take a string. The first case gives 1890 to 2109, so it also yields years
    // on both sides of 1900 to 2099.
    switch (c.below(8)) {
    case 0: return double(1890 + c.below(220));
    case 1: return 2019.5;
    case 2: return 1e300;
    case 3: return QJsonValue(QJsonValue::Null);
    case 4: return true;
    default: return c.among(strings);
    }
}

QJsonValue dateValue(Chooser &c)
{
    // Mixes real days with days that do not exist, such as 30 February, and with time parts that
    // are complete, cut short, out of range or followed by other text. This tells a reader that
    // checks the whole value from one that looks only at the first ten characters.
    static const QStringList strings = texts(
        u"2019-09-15¦2019-02-30¦2019-13-01¦1899-01-01¦2019-09-15T10:00:00¦2019-09-15T10:00:00.123Z¦"
        u"2019-09-15T10:00:00+03:00¦2019-09-15T¦2019-09-15Tjunk¦2019-09-15 10:00¦2019-9-15¦2019/09/15¦"
        u" 2019-09-15 ¦¦2019¦2019-09-15T10:00\nx¦2019-09-15T10:00\r¦2099-12-31¦2100-01-01¦2019-09-15T25:00:00¦"
        u"2019-09-15T10:00:00,5¦2019-09-15Z");
    switch (c.below(6)) {
    case 0: return 20190915.0;
    case 1: return QJsonValue(QJsonValue::Null);
    default: return c.among(strings);
    }
}

QJsonValue ratingValue(Chooser &c)
{
    static const QStringList strings = texts(
        u"7.8¦7,8¦ 8.1 ¦0¦0.0¦10¦10.0¦10.01¦11¦-3¦abc¦¦nan¦inf¦1e1¦5e-1¦.5¦5.¦07.5¦4.25¦9.999999999999999¦"
        u"3,5,1¦1,000¦+4.5¦4.5.1¦0x5¦１.５¦7.8\n");
    // The first case runs from 0.0 to 11.9 and the second from -1.0 to 4.9, so both leave the
    // range 0 to 10 at one end.
    switch (c.below(7)) {
    case 0: return double(c.below(120)) / 10.0;
    case 1: return double(c.below(60)) / 10.0 - 1;
    case 2: return QJsonValue(QJsonValue::Null);
    case 3: return true;
    default: return c.among(strings);
    }
}

QJsonValue artworkValue(Chooser &c)
{
    static const QStringList strings = texts(
        u"https://img.example/p/a.jpg¦https://img.example/p/with space.jpg¦http://img.example/p/a.jpg¦"
        u"HTTPS://IMG.Example/P/A.jpg¦https://user:pw@img.example/a.jpg¦https://img.example/a.jpg?x=1¦"
        u"https://img.example/a.jpg#frag¦https://img.example:8443/a.jpg¦https://10.0.0.1/a.jpg¦"
        u"https://010.1/a.jpg¦https://xn--bcher-kva.example/a.jpg¦https://bücher.example/a.jpg¦"
        u"https:///a.jpg¦https:img.example/a.jpg¦https://img.example\\a.jpg¦ https://img.example/a.jpg¦"
        u"https://img.example/%41%zz.jpg¦https://img.example/a%20b.jpg¦ftp://img.example/a.jpg¦"
        u"//img.example/a.jpg¦https://img..example/a.jpg¦https://-img.example/a.jpg¦https://img.example/ä.jpg¦"
        u"https://[::1]/a.jpg¦https://img.example/a.jpg\t¦https://img.example/~u_/a-b.c¦https://IMG.example¦"
        u"https://img.example/¦javascript:alert(1)¦¦https://img.example/a\u0001.jpg¦https://a.b/c|d.jpg");
    switch (c.below(12)) {
    case 0: return QJsonValue(QJsonValue::Null);
    case 1: return 42;
    // The prefix has 20 characters, so this address has 2060. The next one has 2040 as given, but
    // 6080 once each space is written as %20, so it matters whether a length is checked before or
    // after encoding.
    case 2: return QStringLiteral("https://img.example/") + QString(2040, QLatin1Char('a'));
    case 3: return QStringLiteral("https://img.example/") + QString(2020, QLatin1Char(' '));
    default: return c.among(strings);
    }
}

QJsonValue extensionValue(Chooser &c)
{
    static const QStringList strings = texts(u"mp4¦MKV¦avi¦m3u8¦TS¦flv¦¦ mp4¦mp4 ¦Mp4¦ts\n");
    switch (c.below(8)) {
    case 0: return QJsonValue(QJsonValue::Null);
    case 1: return 4;
    default: return c.among(strings);
    }
}

// Maps a field name to its value function. A name that is not listed here falls through to the
// extension values without an error, so a misspelt field in a test would go unnoticed.
QJsonValue awkward(Chooser &c, const QString &field)
{
    if (field == QLatin1String("name"))
        return c.percent(5) ? anyType(c, nameText(c)) : QJsonValue(nameText(c));
    if (field == QLatin1String("year"))
        return yearValue(c);
    if (field == QLatin1String("date"))
        return dateValue(c);
    if (field == QLatin1String("rating"))
        return ratingValue(c);
    if (field == QLatin1String("artwork"))
        return artworkValue(c);
    if (field == QLatin1String("id"))
        return idValue(c, 1);
    return extensionValue(c);
}

// The lists are static, so the returned reference stays valid. Any kind other than "movie" or
// "live" gets the series list.
const QStringList &categoryNames(const QString &kind)
{
    static const QStringList movie = texts(
        u"TR | Aksiyon (Yabancı)¦aksiyon (yabanci)¦Komedi¦TR: Komedi (Yerli)¦Yabancı Diziler¦Yetişkin¦"
        u"XXX Filmler¦Netflix¦tr|Bilim Kurgu¦Gerçek Hikâye / Biyografi¦+18 Gece¦Sinema¦EN | Movies");
    static const QStringList live = texts(
        u"TR | ULUSAL¦TR | SPOR¦TR | HABER¦DE | GERMANY¦UK: Sports¦Arabic | News¦Kurdish¦latam tv¦"
        u"TR | 7/24¦TR | Belgesel¦TR | Çocuk¦TR | Müzik¦TR | Radyo¦TR | Dini¦Yetişkin 18+¦almanya spor¦"
        u"turkiye ulusal¦¦USA Sports¦ᴛʀ | ꜱᴘᴏʀ");
    static const QStringList series = texts(u"TR | Yerli Diziler¦Kore Dizileri¦Adults Only¦Belgesel¦ ¦Anime");
    return kind == QLatin1String("movie") ? movie : kind == QLatin1String("live") ? live : series;
}

// Puts a channel between a prefix and a tag, with a second tag in one name out of five, as in "TR:
// Kanal D FHD (Yedek)". Prefixes and tags both start with an empty entry, so bare channel names
// occur too.
QString liveName(Chooser &c)
{
    static const QStringList channels = texts(
        u"TRT 1¦Kanal D¦beIN Sports 3¦BEIN SPORTS MAX 1¦S Sport 2¦Tivibu Spor 2¦tivibusport4k¦EXXEN 3¦TRT 4K¦"
        u"TV2¦Show¦Sinema Aksiyon¦SİNEMA TV AKSİYON¦Nat Geo¦TRT 3 SPOR¦TRT 3 TBMM TV¦A Haber¦CNN Türk¦"
        u"Diyanet TV¦Radyo Fenomen¦ZDF¦BBC One¦Al Jazeera¦Rudaw¦Kurtlar Vadisi¦ᴛʀᴛ ꜱᴘᴏʀ¦Sıfır Panel Bilgilendirme¦"
        u"360¦TV8,5¦beIN CONNECT 1¦Cartoon Network¦MTV Hits¦English Club¦Arabic Movies¦Ulusal TV");
    static const QStringList prefixes = texts(
        u"¦TR: ¦TR | ¦TR HD | ¦DE: ¦UK • ¦XX | ¦KSA: ¦GER - ¦tr fhd: ¦USA ¦[FUBOTV] ¦VIP ¦ENG ");
    static const QStringList tags = texts(
        u"¦ HD¦ FHD¦ 4K¦ UHD¦ HEVC¦ H.265¦ SD¦ 720p¦ 1080i¦ RAW¦ [FHD]¦ (HEVC)¦ {7/24}¦ (Kota Dostu)¦"
        u" (Maçta Aktif)¦ (Sadece Maç Zamanı)¦ (Yedek)¦ (İstanbul)¦ 7/24 Canlı¦ CANLI¦ FHD7/24¦ 7/24canlı¦"
        u" <br/>¦ 50fps¦ 8 Mbps¦ Low¦ Düşük¦ (only events)¦ [Live Events]¦ (sat)¦ ()");
    return c.among(prefixes) + c.among(channels) + c.among(tags) + (c.percent(20) ? c.among(tags) : QString());
}

} // namespace

CatalogueInput generatedCatalogueInput(const QString &kind, quint32 seed, int rows, bool conflicts)
{
    Chooser c(seed);
    CatalogueInput input;
    const QStringList &names = categoryNames(kind);
    // Four categories more than there are names; those extras get a name of any JSON type. The
    // first category has an awkward id drawn from 100 upwards, which keeps it apart from the plain
    // ids "1", "2" and so on.
    for (int i = 0; i < int(names.size()) + 4; ++i) {
        QJsonObject category;
        category.insert(QStringLiteral("category_id"), i == 0 ? idValue(c, 100) : QJsonValue(QString::number(i)));
        category.insert(QStringLiteral("category_name"),
                        i < names.size() ? QJsonValue(names.at(i)) : anyType(c, QStringLiteral("Ek %1").arg(i)));
        input.categories.append(category);
    }
    // The same id and name again is accepted; another name is a conflict.
    input.categories.append(QJsonObject{{QStringLiteral("category_id"), QStringLiteral("2")},
                                        {QStringLiteral("category_name"), names.value(2)}});
    // The draw is skipped when conflicts is false, so the same seed gives different streams with
    // and without conflicts, not just one category more.
    if (conflicts && c.percent(30))
        input.categories.append(QJsonObject{{QStringLiteral("category_id"), QStringLiteral("3")},
                                            {QStringLiteral("category_name"), QStringLiteral("Başka")}});
    if (c.percent(20))
        input.categories.append(QStringLiteral("not an object"));

    const QString idKey = kind == QLatin1String("series") ? QStringLiteral("series_id") : QStringLiteral("stream_id");
    for (int i = 0; i < rows; ++i) {
        // About two rows in a hundred are not objects at all. The index still moves on, so the ids
        // and "num" of later rows keep matching their position.
        if (c.percent(2)) {
            input.streams.append(c.percent(50) ? QJsonValue(QStringLiteral("row")) : QJsonValue(QJsonArray{}));
            continue;
        }
        QJsonObject row;
        // Mostly distinct ids, some repeated, some broken.
        row.insert(idKey, c.percent(90) ? QJsonValue(c.percent(50) ? QJsonValue(double(1000 + i))
                                                                   : QJsonValue(QString::number(1000 + i)))
                                        : idValue(c, 1000 + i - 20));
        row.insert(QStringLiteral("name"), kind == QLatin1String("live") && c.percent(85)
                       ? QJsonValue(liveName(c)) : awkward(c, QStringLiteral("name")));
        // Some rows have no category and some point to one that is not listed. The series list has
        // six names and thus the plain ids 1 to 9, while the draw gives 0 to 11, so 0, 10 and 11
        // match nothing.
        if (c.percent(95))
            row.insert(QStringLiteral("category_id"), c.percent(90)
                           ? QJsonValue(QString::number(c.below(int(names.size()) + 6)))
                           : idValue(c, 1));
        if (c.percent(30)) {
            // Gives the flag as boolean, number, string and null, since the same meaning can
            // arrive in several types.
            static const QList<QJsonValue> flags{true, false, QStringLiteral("1"), 1, QStringLiteral("0"),
                                                 QStringLiteral("true"), QStringLiteral("yes"), 1.0, QJsonValue()};
            row.insert(QStringLiteral("is_adult"), c.among(flags));
        }
        if (c.percent(90))
            row.insert(QStringLiteral("container_extension"), awkward(c, QStringLiteral("extension")));
        if (c.percent(80))
            row.insert(QStringLiteral("stream_icon"), awkward(c, QStringLiteral("artwork")));
        if (c.percent(40))
            row.insert(QStringLiteral("cover"), awkward(c, QStringLiteral("artwork")));
        // The usual plot joins two names with a line break in the middle. The others may be of any
        // type, and their text has 8193 characters, one more than 8 KiB.
        if (c.percent(40))
            row.insert(QStringLiteral("plot"), c.percent(90) ? QJsonValue(nameText(c) + QStringLiteral("\r\n") + nameText(c))
                                                             : anyType(c, QString(8193, QLatin1Char('p'))));
        static const QStringList ratingKeys{QStringLiteral("imdb_rating"), QStringLiteral("rating_imdb"),
                                            QStringLiteral("rating"), QStringLiteral("vote_average"),
                                            QStringLiteral("rating_5based")};
        // Each key is drawn on its own, so a row may hold several ratings that disagree, which
        // tests their order of preference. About 12 in 100 rows have none, as 0.65 to the fifth
        // power is 0.116.
        for (const QString &key : ratingKeys) {
            if (c.percent(35))
                row.insert(key, awkward(c, QStringLiteral("rating")));
        }
        static const QStringList yearKeys{QStringLiteral("year"), QStringLiteral("release_year"),
                                          QStringLiteral("releaseYear")};
        for (const QString &key : yearKeys) {
            if (c.percent(20))
                row.insert(key, awkward(c, QStringLiteral("year")));
        }
        for (const QString &key : {QStringLiteral("releaseDate"), QStringLiteral("release_date")}) {
            if (c.percent(20))
                row.insert(key, awkward(c, QStringLiteral("date")));
        }
        row.insert(QStringLiteral("num"), i);
        input.streams.append(row);
    }
    return input;
}

// Starts a new chooser for each call, so a value depends only on the field and the seed, not on
// earlier calls.
QJsonValue awkwardValue(const QString &field, quint32 seed)
{
    Chooser c(seed);
    return awkward(c, field);
}

// Stops at the first difference and names the row, the key and both values with their types, so a
// failed test can show the result as it is.
QString catalogueRowDifference(const QList<QVariantMap> &expected, const QList<QVariantMap> &actual)
{
    // Equal sizes are needed before the loop, which reads both lists by the same index.
    if (expected.size() != actual.size())
        return QStringLiteral("%1 rows, expected %2").arg(actual.size()).arg(expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QVariantMap &a = expected.at(i);
        const QVariantMap &b = actual.at(i);
        // Once the key lists agree, the lookup in the second row cannot miss, so a lacking key is
        // reported as such and not as an empty value.
        if (a.keys() != b.keys())
            return QStringLiteral("row %1: keys %2, expected %3")
                .arg(i)
                .arg(b.keys().join(QLatin1Char(',')), a.keys().join(QLatin1Char(',')));
        for (auto field = a.constBegin(); field != a.constEnd(); ++field) {
            const QVariant &other = b.value(field.key());
            // The type is compared first because QVariant can treat an int 7 and a double 7.0 as
            // equal, which would hide a change of type. Doubles are then compared without
            // tolerance: 7.8 and 7.800000000000001 count as different.
            const bool same = field.value().typeId() == other.typeId()
                && (field.value().typeId() == QMetaType::Double
                        ? field.value().toDouble() == other.toDouble()
                        : field.value() == other);
            // The texts go into one arg() call, which replaces its places in a single pass, so a
            // percent sign with a digit inside a value is not taken for another place.
            if (!same)
                return QStringLiteral("row %1 (%2), key %3: %4 (%5), expected %6 (%7)")
                    .arg(i)
                    .arg(a.value(QStringLiteral("id")).toString(), field.key(), other.toString(),
                         QString::fromLatin1(other.typeName()), field.value().toString(),
                         QString::fromLatin1(field.value().typeName()));
        }
    }
    return {};
}
