// Times buildLiveLineup over 20,000 generated live rows (3 to 5 variants per
// channel, 40 categories) beside the bare JSON parse of the same rows, so the
// ratio can be read on a noisy machine. Prints figures; never fails on time.

#include "catalog/lineup.h"
#include "catalog/rows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <random>

namespace {

constexpr int rowCount = 20000;
constexpr int repetitions = 7;

// One provider category. The first two characters of its name also serve as the country text in
// the channel prefixes.
struct Category
{
    const char16_t *name;
    const char16_t *brands; // "|"-separated channel stems
};

// The position in this table plus one is the category_id, both in the stream rows and in
// generatedCategories(), so the order ties the two together.
const Category categories[] = {
    {u"TR | Ulusal", u"Kanal D|Star TV|ATV|Show TV|NOW|TV8|TRT 1|Beyaz TV|Kanal 7|TV 4|TV8,5|360|A2|TLC|DMAX"},
    {u"TR | Haber", u"CNN Türk|NTV|Habertürk|A Haber|TRT Haber|Halk TV|Sözcü TV|TELE1|TV100|Haber Global"},
    {u"TR | Spor", u"TRT Spor|A Spor|HT Spor|FB TV|S Sport|Tivibu Spor|Exxen Spor|Spor Smart|Eurosport"},
    {u"TR | BEIN SPORTS", u"beIN Sports|beIN Sports MAX|beIN Sports Haber|beIN Connect"},
    {u"TR | Belgesel", u"TRT Belgesel|Nat Geo|NatGeo Wild|Discovery Channel|Viasat History|BBC Earth|Tarih TV"},
    {u"TR | Çocuk", u"TRT Çocuk|Minika Çocuk|Cartoon Network|Disney JR|Nickelodeon|Baby TV|Duck TV"},
    {u"TR | Müzik", u"Number 1|Power Türk TV|Dream Türk|TRT Müzik|Kral Pop|Power TV|Nr1 Rap"},
    {u"TR | Yerel", u"Kanal 23|Kanal V|Kanal 26|KON TV|Tivi6|ON6|Kanal 33|Ege TV|Olay TV"},
    {u"TR | Sinema", u"Sinema Aksiyon|Sinema Komedi|Sinema Aile|Sinema Yerli|Sinema 1001|Sinema 2"},
    {u"TR | Yerli Dizi 7/24", u"Kurtlar Vadisi|Avrupa Yakası|Behzat Ç|Leyla ile Mecnun|Ezel"},
    {u"TR | Radyolar", u"Radyo Fenomen|Kral FM|Power FM|Süper FM|Joy Türk|Best FM"},
    {u"TR | Dini", u"Diyanet TV|Semerkand|Lalegül TV|Mercan TV"},
    {u"TV Dizileri", u"Dizi Max|Dizi Smart|Yerli Dizi|Komedi Dizileri"},
    {u"TR | Kıbrıs", u"BRT 1|BRT 2|Kıbrıs TV|Kıbrıs Genç TV|Kanal T"},
    {u"DE | Deutschland", u"Das Erste|ZDF|RTL|Sat.1|ProSieben|VOX|Kabel Eins|RTL Zwei"},
    {u"DE | Sport", u"Sky Sport|Sport1|DAZN|Eurosport|Sky Sport Bundesliga"},
    {u"UK | General", u"BBC One|BBC Two|ITV|Channel 4|Channel 5|Sky One|Dave"},
    {u"UK | Sports", u"Sky Sports Main Event|Sky Sports Football|BT Sport|Premier Sports"},
    {u"US | News", u"CNN|Fox News|MSNBC|CNBC|Bloomberg|ABC News"},
    {u"US | Entertainment", u"HBO|AMC|FX|TNT|TBS|USA Network|Comedy Central"},
    {u"FR | Général", u"TF1|France 2|France 3|M6|Canal+|Arte|C8"},
    {u"IT | Italia", u"Rai 1|Rai 2|Rai 3|Canale 5|Italia 1|Rete 4|La7"},
    {u"ES | España", u"La 1|La 2|Antena 3|Cuatro|Telecinco|laSexta"},
    {u"PT | Portugal", u"RTP 1|RTP 2|SIC|TVI|CMTV"},
    {u"NL | Nederland", u"NPO 1|NPO 2|RTL 4|RTL 5|SBS 6"},
    {u"BG | Bulgaria", u"BNT 1|bTV|Nova TV|Diema"},
    {u"GR | Ellada", u"ERT 1|ANT1|Alpha|Star Channel|Skai"},
    {u"SE | Sverige", u"SVT 1|SVT 2|TV3|TV4|Kanal 5"},
    {u"DK | Danmark", u"DR1|DR2|TV 2 Danmark|TV3 Danmark"},
    {u"RU | Russia", u"Perviy Kanal|Rossiya 1|NTV Mir|RTR Planeta"},
    {u"BR | Brasil", u"Globo|SBT|Record|Band"},
    {u"Latin America", u"Telemundo|Univision|Caracol|RCN"},
    {u"Arabic | News", u"Al Jazeera Arabic|Al Arabiya|Sky News Arabia|France 24 Arabic"},
    {u"Arabic | Entertainment", u"MBC 1|MBC 2|MBC Drama|Rotana Cinema"},
    {u"Kurdish", u"Rudaw|Kurdistan 24|Ronahi TV|Sterk TV"},
    {u"Almanya Türk Kanalları", u"Kanal Avrupa|Euro Star|Euro D|TRT Türk"},
    {u"beIN Sports MENA", u"beIN Sports Arabic|beIN Sports News|beIN Sports Premium"},
    {u"EXXEN", u"Exxen|Exxen Spor|ExxenSport"},
    {u"Belgesel HD", u"Love Nature|English Club TV|Da Vinci Kids|Moonbug Kids TV"},
    {u"Radio | International", u"BBC Radio 1|Radio France|Deutschlandfunk|Radio Monte Carlo"},
};
constexpr int categoryCount = int(sizeof(categories) / sizeof(categories[0]));
static_assert(categoryCount == 40, "the benchmark uses 40 categories");

// Ways providers write the variants of one channel.
const char16_t *const prefixes[] = {u"", u"%c: ", u"%c | ", u"%c HD | ", u"%c FHD: "};
const char16_t *const suffixes[] = {u"",       u" HD",          u" FHD",          u" 4K",    u" HEVC",
                                    u" SD",    u" [FHD]",       u" (Maçta Aktif)", u" 7/24",  u" RAW",
                                    u" (Kota Dostu)", u" H.265", u" 1080p", u" 720p"};

// Builds the rows as compact JSON text, the form in which the parse baseline needs them. The seed
// is fixed and the raw generator output is reduced with %, not through a distribution, so each run
// gets the same names in the same order.
QByteArray generatedStreams()
{
    std::mt19937 random(20240601);
    QJsonArray streams;
    int id = 1000;
    int channel = 0;
    while (streams.size() < rowCount) {
        // Channels go round the categories in turn: channels 0, 40 and 80 all fall in the first
        // one, which spreads the rows evenly.
        const Category &category = categories[channel % categoryCount];
        const QString categoryName = QString::fromUtf16(category.name);
        const QStringList brands = QString::fromUtf16(category.brands).split(QLatin1Char('|'));
        // "TR | Ulusal" gives "TR"; a name without a country code gives its first two letters,
        // such as "La" for "Latin America".
        const QString country = categoryName.left(2);
        // Stems repeat across rounds, so number the later ones like providers do.
        QString stem = brands.at((channel / categoryCount) % brands.size());
        // A round is one pass through all the stems of a category. The first category has 15
        // stems, so its round 1 begins at channel 600 (40 × 15), where the stem is "Kanal D" again
        // and becomes "Kanal D 2".
        const int round = channel / (categoryCount * int(brands.size()));
        if (round > 0)
            stem += QLatin1Char(' ') + QString::number(round + 1);
        // The remainder is 0, 1 or 2, which gives 3, 4 or 5 variants.
        const int variants = 3 + int(random() % 3);
        // The second condition can cut the last channel short, so that the array ends at exactly
        // rowCount rows.
        for (int v = 0; v < variants && streams.size() < rowCount; ++v) {
            QString prefix = QString::fromUtf16(prefixes[random() % std::size(prefixes)]);
            // "%c" is a plain marker replaced here, not a printf format: "%c HD | " with country
            // "TR" becomes "TR HD | ". The empty prefix passes through unchanged.
            prefix.replace(QLatin1String("%c"), country);
            const QString suffix = QString::fromUtf16(suffixes[random() % std::size(suffixes)]);
            QJsonObject row;
            row.insert(QStringLiteral("num"), int(streams.size() + 1));
            row.insert(QStringLiteral("name"), prefix + stem + suffix);
            row.insert(QStringLiteral("stream_type"), QStringLiteral("live"));
            row.insert(QStringLiteral("stream_id"), id++);
            row.insert(QStringLiteral("stream_icon"), QStringLiteral("https://img.example.net/logo/%1.png").arg(id));
            row.insert(QStringLiteral("epg_channel_id"), QString());
            row.insert(QStringLiteral("added"), QStringLiteral("1700000000"));
            // Takes the same index as the category lookup above, plus one; if the two differed,
            // rows would point at another category's name.
            row.insert(QStringLiteral("category_id"), QString::number(channel % categoryCount + 1));
            row.insert(QStringLiteral("tv_archive"), 0);
            streams.append(row);
        }
        ++channel;
    }
    return QJsonDocument(streams).toJson(QJsonDocument::Compact);
}

// The category list that goes with generatedStreams(), with IDs "1" to "40" as text, the type the
// rows use too.
QJsonArray generatedCategories()
{
    QJsonArray result;
    for (int i = 0; i < categoryCount; ++i) {
        QJsonObject category;
        category.insert(QStringLiteral("category_id"), QString::number(i + 1));
        category.insert(QStringLiteral("category_name"), QString::fromUtf16(categories[i].name));
        category.insert(QStringLiteral("parent_id"), 0);
        result.append(category);
    }
    return result;
}

// Median and best of several runs, in milliseconds.
struct Timing
{
    double median;
    double best;
};

// Runs the work `repetitions` times and times each run alone, without a warm-up run. The result of
// the work is not looked at, so the callers keep what they need through captures.
Timing timed(const std::function<void()> &work)
{
    QList<double> runs;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        runs.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    // With 7 sorted runs the median is the one at index 3. An even number of repetitions would
    // give the upper of the two middle runs, not their mean.
    return {runs.at(runs.size() / 2), runs.first()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    const QByteArray bytes = generatedStreams();
    const QJsonArray categoryList = generatedCategories();
    // The text is parsed and the rows are built once here, outside the timings, so that each step
    // below is measured on ready input and not on the cost of the step before it.
    const QJsonArray streams = QJsonDocument::fromJson(bytes).array();
    const QList<CatalogItem> rows = buildCatalogRows(QStringLiteral("live"), streams, categoryList,
                                                     QStringLiteral("bench:1"));

    LiveAliases aliases;
    qsizetype channels = 0;
    // The baseline: the same bytes go through Qt's JSON parser with nothing done to the result.
    const Timing parse = timed([&] { QJsonDocument::fromJson(bytes); });
    const Timing normalise = timed([&] {
        buildCatalogRows(QStringLiteral("live"), streams, categoryList, QStringLiteral("bench:1"));
    });
    // Each run assigns `channels` again, so the summary line shows the count of the last run.
    const Timing lineup = timed([&] { channels = buildLiveLineup(rows, {}, &aliases).size(); });

    // The rate comes from the median: 20,000 rows in 50 ms print as 400,000 rows/s.
    const auto line = [&](const char *what, const Timing &timing) {
        out << QString::asprintf("%-28s median %8.1f ms   best %8.1f ms   %10.0f rows/s\n", what, timing.median,
                                 timing.best, double(rows.size()) / (timing.median / 1000));
    };
    out << QString::asprintf("%lld live rows (%.1f MB of JSON), %d categories -> %lld channels, %lld aliases\n",
                             qlonglong(rows.size()), double(bytes.size()) / 1e6, categoryCount,
                             qlonglong(channels), qlonglong(aliases.size()));
    line("JSON parse (baseline)", parse);
    line("buildCatalogRows", normalise);
    line("buildLiveLineup", lineup);
    // Both medians come from the same process run, so a slower machine changes the two together:
    // 100 ms against 40 ms prints 2.5 x.
    out << QString::asprintf("buildLiveLineup / JSON parse: %.1f x\n", lineup.median / parse.median);
    return 0;
}
