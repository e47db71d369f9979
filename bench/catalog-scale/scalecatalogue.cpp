/*
 * Generates a large provider catalogue in memory from a seed and writes it out as JSON files.
 * makeScaleCatalogue seeds one Dice and lends it in turn to the movie, series and live builders;
 * each fills two of the six byte arrays in ScaleCatalogue, a category list and the rows that refer
 * to it by id. The builders share that one random stream, so a draw that is added, removed or
 * moved changes what is generated after it. writeScaleCatalogue then stores each array under the
 * name of its provider action. The rows mix regular values with empty, oddly formatted and absent
 * ones in set proportions.
 */
#include "scalecatalogue.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <random>

namespace {

// The header's 20 MiB cap over 50,000 rows leaves about 419 bytes a row, so a new key or a longer
// value in addMovies soon uses up the room.
constexpr int movieCount = 50000;
constexpr int movieCategoryCount = 320;
constexpr int seriesCount = 15000;
constexpr int seriesCategoryCount = 80;
// Counts rows, not channels: at one to five variants a channel, about three on average, 20,000
// rows come from roughly 6,700 channels.
constexpr int liveRowCount = 20000;

// Wraps one seeded engine. The sequence of mt19937 is fixed by the C++ standard, but how
// uniform_int_distribution maps it to a range is left to the library, so equal seeds are sure to
// agree only under the same standard library. The builders take a Dice by reference, because a
// copy would replay the same values.
class Dice
{
public:
    explicit Dice(quint32 seed) : m_engine(seed) {}
    // Both ends are included, and low must not exceed high.
    int range(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    // True for draws from 0 to percent - 1: chance(6) holds for 0 to 5, chance(0) never holds and
    // chance(100) always does.
    bool chance(int percent) { return range(0, 99) < percent; }
    // The list must not be empty, or range would be asked for 0 to -1. The result refers into the
    // list, which therefore has to outlive it; the callers here pass static lists.
    const QString &pick(const QStringList &list) { return list.at(range(0, int(list.size()) - 1)); }
    QString token(int length)
    {
        static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        QString text(length, Qt::Uninitialized);
        // The buffer starts uninitialised and this loop writes every character of it. The alphabet
        // has 62 characters, so 61 is the last usable index and 62 would be the terminating zero.
        for (QChar &c : text)
            c = QLatin1Char(alphabet[range(0, 61)]);
        return text;
    }

private:
    std::mt19937 m_engine;
};

// Each '|' ends an entry and the spaces around it are kept, which liveTags relies on. Adjacent
// literals join with nothing between them, so a source line that ends an entry must end with '|'.
QStringList split(const char16_t *text)
{
    return QString::fromUtf16(text).split(QLatin1Char('|'));
}

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
const QStringList &movieCategoryNames()
{
    static const QStringList names = split(
        u"Vizyondaki Filmler|Yüksek Puanlı Filmler|Yerli Filmler|Yeşilçam Filmleri|Film Serileri / Box Setler|"
        u"Aksiyon - Macera Filmleri|Komedi|Dram - Romantik|Korku - Gerilim|Suç / Polisiye|"
        u"Bilim Kurgu - Fantastik Filmler|Tarih / Savaş|Gerçek Hikâye / Biyografi|Vahşi Batı / Western|"
        u"Müzikal|Belgesel|Aile|Animasyon / Çizgi Film|Anime|Aksiyon (Yabancı)|Aksiyon (Yerli)|Amazon|"
        u"Apple TV+|Disney+|Dram (Yabancı)|Dram (Yerli)|Gerilim (Yabancı)|HBO Max|Komedi (Yabancı)|"
        u"Komedi (Yerli)|Korku (Yabancı)|Korku (Yerli)|MUBI FILMLER|Netflix|Seri Filmler|Sinema|Tabii");
    return names;
}

// Also supplies the cast and director names in addSeries. A change in the number of words alters
// the range of every pick from the list, and so the generated titles.
const QStringList &titleWords()
{
    static const QStringList words = split(
        u"Aşk|Gölge|Kayıp|Sonsuz|Rüya|Işık|Yıldızlar|İntikam|Kül|Çöl|Şafak|Ölümsüz|Yabancı|Sınır|Ateş|Buz|"
        u"Midnight|Empire|Legacy|Return|Silent|Broken|Crown|Echo|Frontier|Harbor|Outlaw|Ember|Requiem|Tide|"
        u"Kıskanç|Ağıt|Gözyaşı|Kuşatma|Öfke|Uçurum|Dönüş|Sahil|Hançer|Fırtına");
    return words;
}

QString movieTitle(Dice &dice, int year)
{
    QString title = dice.pick(titleWords());
    // Adds zero to two further words, giving titles of one to three words in which a word may
    // repeat.
    for (int i = dice.range(0, 2); i > 0; --i)
        title += QLatin1Char(' ') + dice.pick(titleWords());
    // One roll picks the decoration, and a title without a year falls through to the next test
    // that fits. With roll 20, year 1999 appends " (1999)" while year 0 puts "TR: " in front; with
    // roll 47, year 0 skips the bracketed form and gets a number from 2 to 6. Rolls from 56 up, 44
    // in 100, leave the title plain.
    const int roll = dice.range(0, 99);
    if (roll < 35 && year > 0)
        title += QStringLiteral(" (%1)").arg(year);
    else if (roll < 45)
        title = QStringLiteral("TR: ") + title;
    else if (roll < 50 && year > 0)
        title += QStringLiteral(" [%1]").arg(year);
    else if (roll < 54)
        title += QStringLiteral(" %1").arg(dice.range(2, 6));
    else if (roll < 56)
        title = QStringLiteral("4K | ") + title;
    return title;
}

QString ratingText(Dice &dice)
{
    // Of 100 ratings about 15 are empty, 5 use a decimal comma such as "7,4", and 80 are written
    // with a point and one decimal, from "1.5" to "9.5".
    const int roll = dice.range(0, 99);
    if (roll < 15)
        return QString();
    if (roll < 20)
        return QStringLiteral("%1,%2").arg(dice.range(3, 9)).arg(dice.range(0, 9));
    return QString::number(dice.range(15, 95) / 10.0, 'f', 1);
}

QString poster(Dice &dice, const char *host)
{
    // About 8 in 100 rows get no picture, 4 a plain http address, 2 a file name with an unescaped
    // space, and the other 86 the regular https form.
    const int roll = dice.range(0, 99);
    if (roll < 8)
        return QString();
    if (roll < 12)
        return QStringLiteral("http://%1/t/p/w600/%2.jpg").arg(QLatin1String(host), dice.token(27));
    if (roll < 14)
        return QStringLiteral("https://%1/t/p/w600/%2 copy.jpg").arg(QLatin1String(host), dice.token(20));
    return QStringLiteral("https://%1/t/p/w600_and_h900_bestv2/%2.jpg").arg(QLatin1String(host), dice.token(27));
}

// The id is written as a string, the same form the rows use in category_id. Movies use ids 1 to
// 320, series 1000 to 1079 and live groups 3000 to 3018, so the three ranges do not overlap.
QJsonObject category(int id, const QString &name)
{
    return {{QStringLiteral("category_id"), QString::number(id)},
            {QStringLiteral("category_name"), name},
            {QStringLiteral("parent_id"), 0}};
}

// The output is UTF-8, so a letter such as ş counts as two bytes in totalBytes.
QByteArray compact(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

void addMovies(ScaleCatalogue &catalogue, Dice &dice)
{
    static const QStringList prefixes{QString(), QStringLiteral("TR | "), QStringLiteral("TR: ")};
    QJsonArray categories;
    for (int i = 0; i < movieCategoryCount; ++i) {
        // Every sixteenth category, 20 of the 320, gets an English name instead. The others cycle
        // through 3 prefixes and 37 names, a pairing that recurs after 111 steps, so the same name
        // can appear under two ids: i = 1 and i = 112 both give "TR | Yüksek Puanlı Filmler", with
        // ids 2 and 113.
        const QString name = i % 16 == 15 ? QStringLiteral("EN | Movies %1").arg(i)
                                          : prefixes.at(i % 3) + movieCategoryNames().at(i % movieCategoryNames().size());
        categories.append(category(i + 1, name));
    }
    static const QStringList extensions{QStringLiteral("mkv"), QStringLiteral("mp4"), QStringLiteral("MP4"),
                                        QStringLiteral("avi"), QStringLiteral("ts")};
    QJsonArray movies;
    for (int i = 0; i < movieCount; ++i) {
        // Year 0 means that no year is known, which holds for about 6 in 100 movies; movieTitle
        // and the year keys below both test for it.
        const int year = dice.chance(6) ? 0 : dice.range(1955, 2025);
        const int categoryId = 1 + dice.range(0, movieCategoryCount - 1);
        // Entries of a braced list are evaluated left to right, so the draws follow the order
        // written here even though QJsonObject stores its keys sorted. Moving an entry that draws
        // changes the data.
        QJsonObject movie{
            {QStringLiteral("num"), i + 1},
            {QStringLiteral("name"), movieTitle(dice, year)},
            {QStringLiteral("stream_type"), QStringLiteral("movie")},
            {QStringLiteral("stream_id"), 100000 + i},
            {QStringLiteral("stream_icon"), poster(dice, "image.tmdb.example")},
            {QStringLiteral("rating"), ratingText(dice)},
            {QStringLiteral("rating_5based"), dice.range(5, 48) / 10.0},
            {QStringLiteral("tmdb"), QString::number(dice.range(1000, 999999))},
            {QStringLiteral("trailer"), dice.chance(30) ? dice.token(11) : QString()},
            {QStringLiteral("added"), QString::number(1600000000 + i * 37)},
            {QStringLiteral("is_adult"), dice.chance(1) ? 1 : 0},
            {QStringLiteral("category_id"), QString::number(categoryId)},
            {QStringLiteral("category_ids"), QJsonArray{categoryId}},
            {QStringLiteral("container_extension"), dice.pick(extensions)},
            {QStringLiteral("custom_sid"), QString()},
            {QStringLiteral("direct_source"), QString()},
        };
        // The release year comes in three forms: a string for rolls 0 to 39, a number for 40 to 49
        // and a padded date such as "2004-03-09" for 50 to 59. The remaining rows have no such
        // key, so a year can then be found only in the title, if at all. Days stop at 28 so that
        // the date exists in every month.
        const int yearRoll = dice.range(0, 99);
        if (year > 0 && yearRoll < 40)
            movie.insert(QStringLiteral("year"), QString::number(year));
        else if (year > 0 && yearRoll < 50)
            movie.insert(QStringLiteral("year"), year);
        else if (year > 0 && yearRoll < 60)
            movie.insert(QStringLiteral("release_date"), QStringLiteral("%1-%2-%3")
                                                             .arg(year)
                                                             .arg(dice.range(1, 12), 2, 10, QLatin1Char('0'))
                                                             .arg(dice.range(1, 28), 2, 10, QLatin1Char('0')));
        movies.append(movie);
    }
    catalogue.vodCategories = compact(categories);
    catalogue.vodStreams = compact(movies);
}

void addSeries(ScaleCatalogue &catalogue, Dice &dice)
{
    static const QStringList names = split(
        u"TR | Yerli Diziler|TR | Yabancı Diziler|Netflix Dizileri|Disney+ Dizileri|Kore Dizileri|Anime|"
        u"Belgesel Dizileri|Çocuk Dizileri|Polisiye|Komedi|EN | TV Shows|DE | Serien|Tarih Dizileri|"
        u"Yetişkin Dizileri|Bilim Kurgu");
    QJsonArray categories;
    // Once the names have all been used, the index is appended, which keeps later passes distinct
    // from the first.
    for (int i = 0; i < seriesCategoryCount; ++i)
        categories.append(category(1000 + i, names.at(i % names.size()) + (i < names.size() ? QString()
                                                                                           : QStringLiteral(" %1").arg(i))));
    static const QStringList plotWords = split(
        u"bir|aile|şehrin|karanlık|geçmişi|ortaya|çıkınca|hayatları|değişir|genç|kadın|adam|sırlarla|dolu|"
        u"yolculuğa|çıkar|the|family|secret|war|love|town|must|face|their|past");
    QJsonArray series;
    for (int i = 0; i < seriesCount; ++i) {
        const int year = dice.chance(8) ? 0 : dice.range(1970, 2025);
        QString plot;
        for (int w = dice.range(12, 30); w > 0; --w)
            plot += dice.pick(plotWords) + QLatin1Char(' ');
        // The line break and tab lie inside the text, so the trimmed() call below does not remove
        // them and they reach the JSON as escapes.
        if (dice.chance(3))
            plot += QStringLiteral("\n\tDevamı…");
        // Must stay within the ids given to the categories above, 1000 to 1079.
        const int categoryId = 1000 + dice.range(0, seriesCategoryCount - 1);
        // releaseDate is put together from single digits: draws 3 and 7 with year 1999 give
        // "1999-03-17", so months run from 01 to 09 and days from 10 to 19. A row without a year
        // skips the chance(80) draw altogether.
        QJsonObject row{
            {QStringLiteral("num"), i + 1},
            {QStringLiteral("name"), movieTitle(dice, year)},
            {QStringLiteral("series_id"), 500000 + i},
            {QStringLiteral("cover"), poster(dice, "image.tmdb.example")},
            {QStringLiteral("plot"), plot.trimmed()},
            {QStringLiteral("cast"), dice.pick(titleWords()) + QStringLiteral(", ") + dice.pick(titleWords())},
            {QStringLiteral("director"), dice.pick(titleWords())},
            {QStringLiteral("genre"), QStringLiteral("Dram / Gerilim")},
            {QStringLiteral("releaseDate"), year > 0 && dice.chance(80)
                 ? QStringLiteral("%1-0%2-1%3").arg(year).arg(dice.range(1, 9)).arg(dice.range(0, 9))
                 : QString()},
            {QStringLiteral("last_modified"), QString::number(1700000000 + i * 11)},
            {QStringLiteral("rating"), ratingText(dice)},
            {QStringLiteral("rating_5based"), dice.range(0, 50) / 10.0},
            {QStringLiteral("backdrop_path"), QJsonArray{poster(dice, "backdrop.example")}},
            {QStringLiteral("youtube_trailer"), QString()},
            {QStringLiteral("episode_run_time"), QString::number(dice.range(20, 60))},
            {QStringLiteral("category_id"), QString::number(categoryId)},
            {QStringLiteral("category_ids"), QJsonArray{categoryId}},
        };
        if (dice.chance(10))
            row.insert(QStringLiteral("imdb_rating"), QString::number(dice.range(10, 99) / 10.0, 'f', 1));
        series.append(row);
    }
    catalogue.seriesCategories = compact(categories);
    catalogue.series = compact(series);
}

// One live category with its channels, held as literals that addLive converts. channels is a '|'
// list, while category is used whole and may contain '|'. An empty country means that no country
// prefix is added and that the rows are marked adult.
struct LiveGroup
{
    const char16_t *category;
    const char16_t *country;
    const char16_t *channels;
};

// The position in this table sets the category id, 3000 plus the index, so inserting a group in
// the middle renumbers those after it.
const LiveGroup liveGroups[] = {
    {u"TR | ULUSAL", u"TR", u"TRT 1|KANAL D|STAR TV|ATV|SHOW TV|NOW|TV8|BEYAZ TV|KANAL 7|TV 2|TV8,5|360|A2|TLC|DMAX|TRT 2"},
    {u"TR | HABER", u"TR", u"CNN TÜRK|NTV|HABERTÜRK|A HABER|TRT HABER|HALK TV|SÖZCÜ TV|TELE 1|TV100|HABER GLOBAL|TGRT HABER|ULUSAL KANAL"},
    {u"TR | SPOR", u"TR", u"TRT SPOR|A SPOR|HT SPOR|FB TV|S SPORT|S SPORT 2|TİVİBU SPOR|TİVİBU SPOR 2|EXXEN SPOR 1|TRT SPOR YILDIZ"},
    {u"TR | BEIN SPORTS", u"TR", u"beIN SPORTS 1|beIN SPORTS 2|beIN SPORTS 3|beIN SPORTS 4|beIN SPORTS MAX 1|beIN SPORTS HABER|beIN CONNECT 1"},
    {u"TR | BELGESEL", u"TR", u"TRT BELGESEL|NAT GEO|NAT GEO WILD|DISCOVERY CHANNEL|VIASAT HISTORY|TARİH TV|BBC EARTH"},
    {u"TR | ÇOCUK", u"TR", u"TRT ÇOCUK|MİNİKA ÇOCUK|CARTOON NETWORK|DISNEY JR|NICKELODEON|BABY TV|DUCK TV"},
    {u"TR | MÜZİK", u"TR", u"NUMBER 1|POWER TÜRK TV|DREAM TÜRK|TRT MÜZİK|KRAL POP"},
    {u"TR | YEREL", u"TR", u"KANAL 23|KANAL V|KANAL 26|KONYA KON TV|TİVİ6|ON6|KANAL 33"},
    {u"TR | SİNEMA", u"TR", u"SİNEMA AKSİYON|SİNEMA KOMEDİ|SİNEMA AİLE|SİNEMA YERLİ|SİNEMA 1001|SİNEMA 2"},
    {u"TR | 7/24 DİZİ", u"TR", u"KURTLAR VADİSİ 7/24|LEYLA İLE MECNUN 7/24|BEHZAT Ç 7/24|EZEL 7/24"},
    {u"TR | DİNİ", u"TR", u"DİYANET TV|SEMERKAND|LALEGÜL TV"},
    {u"TR | RADYO", u"TR", u"RADYO FENOMEN|KRAL FM|POWER FM|JOY TÜRK"},
    {u"DE | GERMANY", u"DE", u"Das Erste|ZDF|RTL|SAT.1|ProSieben|VOX|Kabel Eins|Sky Sport Bundesliga"},
    {u"UK | ENTERTAINMENT", u"UK", u"BBC One|BBC Two|ITV 1|Channel 4|Sky Atlantic|Sky Sports Main Event"},
    {u"USA | NEWS", u"US", u"CNN|FOX NEWS|MSNBC|CNBC|BLOOMBERG"},
    {u"FR | FRANCE", u"FR", u"TF1|France 2|France 3|M6|Canal+|beIN SPORTS 1 FR"},
    {u"AR | ARABIC", u"AR", u"AL JAZEERA|AL ARABIYA|MBC 1|MBC 2|ROTANA CINEMA"},
    {u"KURDISH", u"KU", u"RUDAW|KURDISTAN 24|RONAHI TV"},
    {u"XXX | ADULT", u"", u"Private 1|Private 2"},
};

// Every tag brings its own leading space, because addLive appends it directly to the channel name.
const QStringList &liveTags()
{
    static const QStringList tags = split(
        u" HD| FHD| ᴴᴰ| 4K| HEVC| SD| H.265| 720p|  (Maçta Aktif)| RAW| [FHD]| (Yedek)| Kota Dostu| 1080p| UHD|"
        u" 7/24| CANLI| [HEVC]| (Low)| 50fps");
    return tags;
}

void addLive(ScaleCatalogue &catalogue, Dice &dice)
{
    QJsonArray categories;
    constexpr int groups = int(std::size(liveGroups));
    for (int i = 0; i < groups; ++i)
        categories.append(category(3000 + i, QString::fromUtf16(liveGroups[i].category)));
    static const QStringList separators{QStringLiteral(": "), QStringLiteral(" | "), QStringLiteral(" HD | "),
                                        QStringLiteral(" • "), QStringLiteral(" - ")};
    QJsonArray streams;
    int channel = 0;
    int id = 900000;
    // Visits the groups in turn, one channel from each, until the row count is reached; every
    // group therefore needs at least one channel name.
    while (streams.size() < liveRowCount) {
        const LiveGroup &group = liveGroups[channel % groups];
        const QStringList names = QString::fromUtf16(group.channels).split(QLatin1Char('|'));
        QString name = names.at((channel / groups) % names.size());
        // Counts how often this group's names have been used up, so that repeats get a number. For
        // KURDISH, index 17 of 19 groups with 3 names, channel 17 gives "RUDAW" and channel 74
        // gives "RUDAW" again with round 74 / 57 = 1, hence "RUDAW 2".
        const int round = channel / (groups * int(names.size()));
        if (round > 0)
            name += QStringLiteral(" %1").arg(round + 1);
        const QString country = QString::fromUtf16(group.country);
        // Tests the row count again, since a channel's variants could otherwise run past
        // liveRowCount.
        for (int v = dice.range(1, 5); v > 0 && streams.size() < liveRowCount; --v) {
            // Decorations go into text only. name stays plain, so the variants of a channel that
            // carry an epg_channel_id share the same one.
            QString text = name + (dice.chance(75) ? dice.pick(liveTags()) : QString());
            if (!country.isEmpty() && dice.chance(70))
                text = country + dice.pick(separators) + text;
            if (dice.chance(2))
                text = QStringLiteral("VIP ") + text;
            // num is computed before the append, so the first row gets 1.
            streams.append(QJsonObject{
                {QStringLiteral("num"), int(streams.size() + 1)},
                {QStringLiteral("name"), text},
                {QStringLiteral("stream_type"), QStringLiteral("live")},
                {QStringLiteral("stream_id"), id},
                {QStringLiteral("stream_icon"), dice.chance(80) ? QStringLiteral("https://logo.example/live/%1.png").arg(id)
                                                                : QString()},
                {QStringLiteral("epg_channel_id"), dice.chance(60) ? name.toLower() + QStringLiteral(".tr") : QString()},
                {QStringLiteral("added"), QString::number(1650000000 + id)},
                {QStringLiteral("is_adult"), group.country[0] == 0 ? QStringLiteral("1") : QStringLiteral("0")},
                {QStringLiteral("category_id"), QString::number(3000 + channel % groups)},
                {QStringLiteral("category_ids"), QJsonArray{3000 + channel % groups}},
                {QStringLiteral("custom_sid"), QString()},
                {QStringLiteral("tv_archive"), dice.chance(20) ? 1 : 0},
                {QStringLiteral("direct_source"), QString()},
                {QStringLiteral("tv_archive_duration"), dice.chance(20) ? 7 : 0},
            });
            ++id;
        }
        ++channel;
    }
    catalogue.liveCategories = compact(categories);
    catalogue.liveStreams = compact(streams);
}

} // namespace

qint64 ScaleCatalogue::totalBytes() const
{
    return vodCategories.size() + vodStreams.size() + seriesCategories.size() + series.size() + liveCategories.size()
        + liveStreams.size();
}

// The order of the three calls is part of the result: swapping them gives each builder other draws
// for the same seed.
ScaleCatalogue makeScaleCatalogue(quint32 seed)
{
    ScaleCatalogue catalogue;
    Dice dice(seed);
    addMovies(catalogue, dice);
    addSeries(catalogue, dice);
    addLive(catalogue, dice);
    return catalogue;
}

bool writeScaleCatalogue(const QString &directory, const ScaleCatalogue &catalogue)
{
    const QString folder = directory + QStringLiteral("/provider");
    // mkpath creates missing parent folders and also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return false;
    // Holds pointers to the caller's arrays, so the megabytes of JSON are not copied.
    const std::pair<const char *, const QByteArray *> files[] = {
        {"get_vod_categories", &catalogue.vodCategories},       {"get_vod_streams", &catalogue.vodStreams},
        {"get_series_categories", &catalogue.seriesCategories}, {"get_series", &catalogue.series},
        {"get_live_categories", &catalogue.liveCategories},     {"get_live_streams", &catalogue.liveStreams},
    };
    for (const auto &[action, bytes] : files) {
        // WriteOnly truncates a file left by an earlier run. A failure stops at once and leaves
        // the files already written in place, so a false result can mean a partly updated folder.
        QFile file(folder + QLatin1Char('/') + QLatin1String(action) + QStringLiteral(".json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size())
            return false;
    }
    return true;
}
