/*
 * Generates a provider's movie, series and live lists from a pseudo-random generator with a fixed
 * seed and writes each list to a JSON file of its own. One generator passes through the three
 * builders in turn, so an added, dropped or reordered draw changes the values drawn after it,
 * including those of later lists. Each builder appends its categories first and then entries that
 * refer to them by id. The action names tie the lists to the files: the same string selects a list
 * and names its file.
 */
#include "democatalogue.h"

#include "support/fakeservice.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <random>

namespace {

// Names of the built-in movie whitelist; providers write some with a "TR | "
// or "TR: " in front, which the whitelist ignores.
const char16_t *const movieCategoryNames[] = {
    u"Vizyondaki Filmler", u"Yüksek Puanlı Filmler", u"Yerli Filmler", u"Yeşilçam Filmleri",
    u"Film Serileri / Box Setler", u"Aksiyon - Macera Filmleri", u"Macera", u"Komedi", u"Dram - Romantik",
    u"Romantik", u"Korku - Gerilim", u"Suç / Polisiye", u"Bilim Kurgu - Fantastik Filmler", u"Fantastik",
    u"Tarih / Savaş", u"Gerçek Hikâye / Biyografi", u"Vahşi Batı / Western", u"Müzikal", u"Belgesel", u"Aile",
    u"Animasyon / Çizgi Film", u"Anime", u"Aksiyon (Yabancı)", u"Aksiyon (Yerli)", u"Amazon", u"Animasyon",
    u"Apple TV+", u"Bilim Kurgu", u"Disney+", u"Dram (Yabancı)", u"Dram (Yerli)", u"Filmler",
    u"Gerilim (Yabancı)", u"HBO Max", u"Komedi (Yabancı)", u"Komedi (Yerli)", u"Korku (Yabancı)",
    u"Korku (Yerli)", u"MUBI FILMLER", u"Müzik", u"Netflix", u"Savaş", u"Seri Filmler", u"Sinema", u"Suç",
    u"Tabii",
};
const char16_t *const movieCategoryPrefixes[] = {u"", u"TR | ", u"TR: ", u"tr|"};
// Categories of other countries, which movie pages do not show.
const char16_t *const foreignMovieCategoryNames[] = {u"EN | Action Movies", u"DE | Komödien", u"FR | Cinéma",
                                                      u"AR | أفلام"};

const char16_t *const seriesCategoryNames[] = {
    u"TR | Yerli Diziler", u"TR | Yabancı Diziler", u"Netflix Dizileri", u"Disney+ Dizileri", u"HBO Dizileri",
    u"Amazon Dizileri", u"Kore Dizileri", u"Anime", u"Belgesel Dizileri", u"Çocuk Dizileri",
    u"Polisiye Diziler", u"Komedi Dizileri", u"Dram Dizileri", u"Tarih Dizileri", u"Bilim Kurgu Dizileri",
    u"EN | TV Series", u"DE | Serien", u"FR | Séries", u"Eski Diziler", u"TV Programları",
};

// Turkish words with dotted and dotless i, and foreign ones.
const char16_t *const turkishWords[] = {
    u"Işık", u"Kırık", u"İstanbul", u"Sığınak", u"Irmak", u"İz", u"Gizli", u"Yıldız", u"Kış", u"İlk",
    u"Ilgaz", u"Şimşek", u"Çığlık", u"Göç", u"Ağır", u"Kara", u"Gece", u"Aşk", u"Yolu", u"Sessiz", u"Büyük",
    u"Son", u"Vadisi", u"Şehir", u"Deniz", u"Çocuk", u"Ölüm", u"Kader", u"Dağ", u"Savaş", u"Sır", u"Hayalet",
    u"İnci", u"Kıyı", u"Rüzgâr", u"Işıklar", u"Düğün", u"Kırmızı", u"Yalnız", u"İhanet",
};
const char16_t *const foreignWords[] = {
    u"The", u"Dark", u"Night", u"Lost", u"City", u"Return", u"Shadow", u"Blood", u"King", u"Queen", u"Story",
    u"Game", u"Fire", u"Heart", u"Storm", u"Ghost", u"Hunter", u"Road", u"Silent", u"Island",
};
const char16_t *const franchiseTitles[] = {u"Iron Man", u"Thor", u"Spider-Man", u"Avengers", u"Deadpool",
                                           u"Harry Potter", u"Hobbit", u"Narnia"};

// Both members point to string literals, so the table owns nothing and copies of an entry stay
// valid.
struct LiveCategory
{
    const char16_t *name;
    const char16_t *channels; // "|"-separated channel names
};

const LiveCategory liveCategoryTable[] = {
    {u"TR | Ulusal", u"TRT 1|Kanal D|Star TV|ATV|Show TV|NOW|TV8|Beyaz TV|Kanal 7|TV 4|TV8,5|360|A2|TLC|DMAX"},
    {u"TR | Haber", u"CNN Türk|NTV|Habertürk|A Haber|TRT Haber|Halk TV|Sözcü TV|TELE1|TV100|Haber Global"},
    {u"TR | Spor", u"TRT Spor|A Spor|HT Spor|FB TV|S Sport|Tivibu Spor|TRT Spor Yıldız"},
    {u"TR | BEIN SPORTS", u"beIN Sports 1|beIN Sports 2|beIN Sports 3|beIN Sports Haber"},
    {u"TR | Belgesel", u"TRT Belgesel|Nat Geo|NatGeo Wild|Discovery Channel|Viasat History|Tarih TV"},
    {u"TR | Çocuk", u"TRT Çocuk|Minika Çocuk|Cartoon Network|Disney JR|Nickelodeon|Baby TV"},
    {u"TR | Müzik", u"Number 1|Power Türk TV|Dream Türk|TRT Müzik|Kral Pop"},
    {u"TR | Yerel", u"Kanal 23|Kanal V|Kanal 26|KON TV|Tivi6|ON6|Ege TV"},
    {u"TR | Sinema", u"Sinema Aksiyon|Sinema Komedi|Sinema Aile|Sinema Yerli|Sinema 1001|Sinema 2"},
    {u"TR | Yerli Dizi 7/24", u"Kurtlar Vadisi 7/24|Avrupa Yakası 7/24|Behzat Ç 7/24|Ezel 7/24"},
    {u"TR | Radyolar", u"Radyo Fenomen|Kral FM|Power FM|Süper FM|Joy Türk"},
    {u"DE | Deutschland", u"Das Erste|ZDF|RTL|Sat.1|ProSieben|VOX|Kabel Eins"},
    {u"UK | General", u"BBC One|BBC Two|ITV|Channel 4|Channel 5"},
    {u"UK | Sports", u"Sky Sports Main Event|Sky Sports Football|Premier Sports"},
    {u"US | News", u"CNN|Fox News|MSNBC|CNBC|Bloomberg"},
    {u"FR | Général", u"TF1|France 2|France 3|M6|Arte"},
    {u"IT | Italia", u"Rai 1|Rai 2|Rai 3|Canale 5|Italia 1"},
    {u"ES | España", u"La 1|La 2|Antena 3|Cuatro|Telecinco"},
    {u"GR | Ellada", u"ERT 1|ANT1|Alpha|Skai"},
    {u"Arabic | News", u"Al Jazeera Arabic|Al Arabiya|Sky News Arabia"},
    {u"Kurdish", u"Rudaw|Kurdistan 24|Ronahi TV"},
    {u"Almanya Türk Kanalları", u"Kanal Avrupa|Euro Star|Euro D|TRT Türk"},
};

// How providers write the variants of one channel.
const char16_t *const livePrefixes[] = {u"", u"%c: ", u"%c | ", u"%c HD | "};
const char16_t *const liveVariants[] = {u" HD", u" FHD", u" 4K", u" HEVC", u" SD", u"", u" H.265", u" 720p",
                                        u" (Maçta Aktif)", u" RAW"};

// Taking the array by reference lets the compiler deduce its length N. The distribution includes
// both ends, hence N - 1.
template<typename T, size_t N>
QString pick(T (&table)[N], std::mt19937 &random)
{
    return QString::fromUtf16(table[std::uniform_int_distribution<size_t>(0, N - 1)(random)]);
}

// Yields 0 to 99, so percent(random) < 85 holds for 85 of 100 values. Every call is a new draw.
int percent(std::mt19937 &random)
{
    return std::uniform_int_distribution<int>(0, 99)(random);
}

QString title(std::mt19937 &random)
{
    // Words are drawn independently, so a word can repeat within a title and two entries can share
    // one. Only the ids tell entries apart.
    QStringList words;
    if (percent(random) < 2)
        words.append(pick(franchiseTitles, random));
    // Drawn once per title, so the words picked in the loop all come from the same table.
    const bool turkish = percent(random) < 70;
    for (int i = std::uniform_int_distribution<int>(1, 3)(random); i > 0; --i)
        words.append(turkish ? pick(turkishWords, random) : pick(foreignWords, random));
    if (percent(random) < 10)
        words.append(QString::number(std::uniform_int_distribution<int>(2, 4)(random)));
    return words.join(QLatin1Char(' '));
}

int releaseYear(std::mt19937 &random)
{
    // One roll serves both tests, so the second covers 3 to 7. That gives 2026 for 3 in 100, 0 for
    // 5 in 100 and 1960 to 2025 for the rest. Callers treat 0 as no year.
    const int roll = percent(random);
    if (roll < 3)
        return 2026;
    if (roll < 8)
        return 0;
    return std::uniform_int_distribution<int>(1960, 2025)(random);
}

QString artwork(const char *folder, const char *kind, int id)
{
    // For example, "posters", "movie" and 7 give the placeholder followed by /posters/movie-7.jpg.
    return FakeService::demoArtworkPlaceholder() + QLatin1Char('/') + QLatin1String(folder) + QLatin1Char('/')
        + QLatin1String(kind) + QLatin1Char('-') + QString::number(id) + QStringLiteral(".jpg");
}

QString rating(std::mt19937 &random)
{
    // About one entry in five has an empty rating. The others draw whole tenths, so 30 becomes
    // "3.0" and 92 becomes "9.2".
    if (percent(random) < 20)
        return QString();
    return QString::number(std::uniform_int_distribution<int>(30, 92)(random) / 10.0, 'f', 1);
}

QJsonObject category(int id, const QString &name)
{
    // The id is written as text, and the entries write their category_id as text too, so the two
    // match without conversion.
    return {{QStringLiteral("category_id"), QString::number(id)},
            {QStringLiteral("category_name"), name},
            {QStringLiteral("parent_id"), 0}};
}

void addMovies(DemoCatalogue &catalogue, const DemoCatalogueSize &size, std::mt19937 &random)
{
    // At least one category is needed: movies draw an index from 0 to whitelisted - 1, and a
    // distribution with an upper end of -1 is undefined.
    const int whitelisted = std::max(1, size.movieCategories);
    for (int i = 0; i < whitelisted; ++i) {
        // The prefix moves on after each full pass through the 46 names: index 0 has none, 46
        // starts with "TR | " and 92 with "TR: ". After 4 * 46 = 184 categories the pairs repeat,
        // so the large size has equal names under different ids.
        const QString name = QString::fromUtf16(movieCategoryPrefixes[(i / int(std::size(movieCategoryNames))) % std::size(movieCategoryPrefixes)])
            + QString::fromUtf16(movieCategoryNames[i % std::size(movieCategoryNames)]);
        catalogue.vodCategories.append(category(i + 1, name));
    }
    // The foreign categories follow directly: with 46 whitelisted ones they get the ids 47 to 50.
    const int foreignFirst = whitelisted + 1;
    for (int i = 0; i < int(std::size(foreignMovieCategoryNames)); ++i)
        catalogue.vodCategories.append(category(foreignFirst + i, QString::fromUtf16(foreignMovieCategoryNames[i])));

    const QStringList extensions{QStringLiteral("mkv"), QStringLiteral("mp4"), QStringLiteral("avi")};
    const int total = size.movies + size.foreignMovies;
    for (int i = 0; i < total; ++i) {
        const int id = demoFirstMovieId + i;
        // Foreign movies form the tail of the list. In the standard size these are i = 1200 to
        // 1259.
        const bool foreign = i >= size.movies;
        const int categoryId = foreign
            ? foreignFirst + std::uniform_int_distribution<int>(0, int(std::size(foreignMovieCategoryNames)) - 1)(random)
            : 1 + std::uniform_int_distribution<int>(0, whitelisted - 1)(random);
        const int year = releaseYear(random);
        QString name = title(random);
        // A name gets the year at its end or "TR: " in front, not both. Without a year the first
        // percent() call is skipped, so the number of draws differs from movie to movie.
        if (year > 0 && percent(random) < 30)
            name += QStringLiteral(" (%1)").arg(year);
        else if (percent(random) < 15)
            name = QStringLiteral("TR: ") + name;
        // The draws inside the braces run from left to right, as C++ guarantees for braced lists,
        // so the poster is decided before the rating.
        QJsonObject movie{
            {QStringLiteral("num"), i + 1},
            {QStringLiteral("name"), name},
            {QStringLiteral("stream_type"), QStringLiteral("movie")},
            {QStringLiteral("stream_id"), id},
            {QStringLiteral("stream_icon"), percent(random) < 85 ? artwork("posters", "movie", id) : QString()},
            {QStringLiteral("rating"), rating(random)},
            {QStringLiteral("added"), QString::number(1700000000 + i)},
            {QStringLiteral("category_id"), QString::number(categoryId)},
            {QStringLiteral("container_extension"), extensions.at(i % extensions.size())},
        };
        // Drawn apart from the year in the name, so a movie can have the year in both places, in
        // one or in neither. Without this field the key is absent, not empty.
        if (year > 0 && percent(random) < 40)
            movie.insert(QStringLiteral("year"), QString::number(year));
        catalogue.vodStreams.append(movie);
    }
}

void addSeries(DemoCatalogue &catalogue, const DemoCatalogueSize &size, std::mt19937 &random)
{
    // Kept at 1 or more for the same reason as in addMovies(): each series draws one of these
    // categories.
    const int categories = std::max(1, size.seriesCategories);
    for (int i = 0; i < categories; ++i) {
        QString name = QString::fromUtf16(seriesCategoryNames[i % std::size(seriesCategoryNames)]);
        // Past the 20 names a round number is added: i = 20 gives 20 / 20 + 1 = 2, so the first
        // name returns with " 2" behind it.
        if (i >= int(std::size(seriesCategoryNames)))
            name += QStringLiteral(" %1").arg(i / int(std::size(seriesCategoryNames)) + 1);
        // Ids are unique within one kind only. In the large size the movie categories run up to
        // 304, while series start at 200 and live at 300.
        catalogue.seriesCategories.append(category(200 + i, name));
    }
    for (int i = 0; i < size.series; ++i) {
        const int id = demoFirstSeriesId + i;
        const int year = releaseYear(random);
        // Unlike the year of a movie, the releaseDate key is always present; an unknown year
        // leaves it as an empty string.
        catalogue.series.append(QJsonObject{
            {QStringLiteral("num"), i + 1},
            {QStringLiteral("name"), title(random)},
            {QStringLiteral("series_id"), id},
            {QStringLiteral("cover"), percent(random) < 85 ? artwork("posters", "series", id) : QString()},
            {QStringLiteral("releaseDate"), year > 0 ? QStringLiteral("%1-09-15").arg(year) : QString()},
            {QStringLiteral("rating"), rating(random)},
            {QStringLiteral("last_modified"), QString::number(1700000000 + i)},
            {QStringLiteral("category_id"), QString::number(200 + std::uniform_int_distribution<int>(0, categories - 1)(random))},
        });
    }
}

void addLive(DemoCatalogue &catalogue, const DemoCatalogueSize &size, std::mt19937 &random)
{
    // The live categories come from the table whatever the size is; size only limits the rows.
    constexpr int categoryCount = int(std::size(liveCategoryTable));
    for (int i = 0; i < categoryCount; ++i)
        catalogue.liveCategories.append(category(300 + i, QString::fromUtf16(liveCategoryTable[i].name)));

    int channel = 0;
    int id = demoFirstLiveId;
    // Each pass adds at least one row, so the loop ends. A liveRows of 0 adds none.
    while (catalogue.liveStreams.size() < size.liveRows) {
        // Channels go round the 22 categories first: 0 to 21 take the first name of each, and 22
        // takes the second name of the first category, "Kanal D".
        const LiveCategory &entry = liveCategoryTable[channel % categoryCount];
        const QString categoryName = QString::fromUtf16(entry.name);
        const QStringList names = QString::fromUtf16(entry.channels).split(QLatin1Char('|'));
        // The first two letters serve as the country, also where the name has no code in front:
        // "TR | Ulusal" gives TR and "Kurdish" gives KU.
        const QString country = categoryName.left(2).toUpper();
        QString name = names.at((channel / categoryCount) % names.size());
        // Past the first round the names repeat; providers number them.
        const int round = channel / (categoryCount * int(names.size()));
        // "Rudaw" is channel 20 in a category of 3 names. At channel 86, (86 / 22) % 3 = 0 picks
        // it again and 86 / (22 * 3) = 1, so it becomes "Rudaw 2".
        if (round > 0)
            name += QLatin1Char(' ') + QString::number(round + 1);
        const int variants = std::uniform_int_distribution<int>(2, 4)(random);
        // The second condition can stop in the middle of a channel, so the list ends at exactly
        // liveRows rows.
        for (int v = 0; v < variants && catalogue.liveStreams.size() < size.liveRows; ++v) {
            QString prefix = pick(livePrefixes, random);
            // %c is plain text replaced here, not a printf conversion. The empty prefix has none
            // and stays empty.
            prefix.replace(QLatin1String("%c"), country);
            catalogue.liveStreams.append(QJsonObject{
                {QStringLiteral("num"), int(catalogue.liveStreams.size() + 1)},
                {QStringLiteral("name"), prefix + name + QString::fromUtf16(liveVariants[v % std::size(liveVariants)])},
                {QStringLiteral("stream_type"), QStringLiteral("live")},
                {QStringLiteral("stream_id"), id},
                {QStringLiteral("stream_icon"), artwork("logos", "live", id)},
                {QStringLiteral("epg_channel_id"), QString()},
                {QStringLiteral("added"), QStringLiteral("1700000000")},
                {QStringLiteral("category_id"), QString::number(300 + channel % categoryCount)},
            });
            // Counts rows, not channels, so the variants of one channel have different stream ids.
            ++id;
        }
        ++channel;
    }
}

} // namespace

DemoCatalogueSize DemoCatalogueSize::standard()
{
    DemoCatalogueSize size;
    size.movies = 1200;
    // Equals the length of movieCategoryNames, so each name occurs once and without a prefix. The
    // 20 series categories match their table in the same way.
    size.movieCategories = 46;
    size.foreignMovies = 60;
    size.series = 300;
    size.seriesCategories = 20;
    size.liveRows = 400;
    return size;
}

DemoCatalogueSize DemoCatalogueSize::large()
{
    DemoCatalogueSize size;
    size.movies = 50000;
    size.movieCategories = 300;
    // The four foreign categories are still listed, with no movies in them.
    size.foreignMovies = 0;
    size.series = 15000;
    size.seriesCategories = 60;
    size.liveRows = 20000;
    return size;
}

DemoCatalogue makeDemoCatalogue(const DemoCatalogueSize &size)
{
    DemoCatalogue catalogue;
    // The fixed seed makes runs of one build repeat exactly. The standard fixes the output of
    // mt19937 but not that of the distributions, so another standard library can give other lists.
    std::mt19937 random(20260105);
    addMovies(catalogue, size, random);
    addSeries(catalogue, size, random);
    addLive(catalogue, size, random);
    return catalogue;
}

// writeDemoCatalogue() writes one file per name. A name added here needs a branch in
// demoProviderList() as well, or its file would hold an empty array.
QStringList demoCatalogueActions()
{
    return {QStringLiteral("get_vod_categories"),    QStringLiteral("get_vod_streams"),
            QStringLiteral("get_series_categories"), QStringLiteral("get_series"),
            QStringLiteral("get_live_categories"),   QStringLiteral("get_live_streams")};
}

QJsonArray demoProviderList(const DemoCatalogue &catalogue, const QString &action)
{
    if (action == QLatin1String("get_vod_categories"))
        return catalogue.vodCategories;
    if (action == QLatin1String("get_vod_streams"))
        return catalogue.vodStreams;
    if (action == QLatin1String("get_series_categories"))
        return catalogue.seriesCategories;
    if (action == QLatin1String("get_series"))
        return catalogue.series;
    if (action == QLatin1String("get_live_categories"))
        return catalogue.liveCategories;
    if (action == QLatin1String("get_live_streams"))
        return catalogue.liveStreams;
    // An unknown action looks the same as a list without entries, so callers cannot tell the two
    // apart.
    return {};
}

bool writeDemoCatalogue(const QString &directory, const DemoCatalogue &catalogue, QString *error)
{
    const QString folder = directory + QStringLiteral("/provider");
    // mkpath() also succeeds when the folder exists, so an earlier catalogue can be written over.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create ") + folder;
        return false;
    }
    for (const QString &action : demoCatalogueActions()) {
        // QSaveFile replaces the target only in commit(), so a failed write leaves the earlier
        // file whole. This holds for each file by itself: if the fourth fails, the first three are
        // already new.
        QSaveFile file(folder + QLatin1Char('/') + action + QStringLiteral(".json"));
        // The chain stops at the first failure, so commit() is not reached after a failed write
        // and the temporary file is dropped.
        if (!file.open(QIODevice::WriteOnly)
            || file.write(QJsonDocument(demoProviderList(catalogue, action)).toJson(QJsonDocument::Compact)) < 0
            || !file.commit()) {
            // error may be null; the return value alone then tells of the failure.
            if (error)
                *error = file.fileName() + QStringLiteral(": ") + file.errorString();
            return false;
        }
    }
    return true;
}
