/*
 * Feeds made-up live rows through the channel analysis and pins what comes out: title, key,
 * country, live category, lineup position and five stream scores. Most tests come in pairs: a
 * _data slot fills a table of inputs and expected values, and Qt Test runs the matching slot once
 * for each table row. Name and category go into a row map, analyzeChannel turns that into a
 * ChannelAnalysis, and its fields are compared. The last test sends several rows through one
 * long-lived ChannelAnalyzer and expects the same results. The tests share no state, so they can
 * run alone or in any order.
 */
#include "catalog/channels.h"

#include <QTest>

#include <cmath>

// Qt Test finds the private slots through the meta-object and pairs a test with its table by name
// alone: analysis() gets its rows from analysis_data(). Renaming one of a pair without the other
// leaves the test with no table, and its QFETCH calls then fail.
class TestChannels : public QObject
{
    Q_OBJECT

private slots:
    void analysis_data();
    void analysis();
    void streamFlags_data();
    void streamFlags();
    void displayNames_data();
    void displayNames();
    void uncuratedPositions_data();
    void uncuratedPositions();
    void sourceTitleFallback();
    void variantsShareAKey_data();
    void variantsShareAKey();
    void countriesSeparateKeys();
    void languagesInKey_data();
    void languagesInKey();
    void canonicalChannelSlug_data();
    void canonicalChannelSlug();
    void analyzerMatchesSingleAnalysis();
};

namespace {

// Puts the same text in "title" and "sourceTitle", so tests built on it cannot tell which one was
// read; sourceTitleFallback() edits the map to separate them. The id is "1" for all rows, so
// results must not hang on it.
QVariantMap liveRow(const QString &name, const QString &category)
{
    return {{QStringLiteral("id"), QStringLiteral("1")},
            {QStringLiteral("kind"), QStringLiteral("live")},
            {QStringLiteral("title"), name},
            {QStringLiteral("sourceTitle"), name},
            {QStringLiteral("categoryName"), category}};
}

ChannelAnalysis analysed(const QString &name, const QString &category)
{
    return analyzeChannel(liveRow(name, category));
}

// The five variant scores as digits: hevc, quality rank, event only, low
// bitrate, raw.
QString score(const ChannelAnalysis &a)
{
    // The numbers are joined without a separator, so a digit keeps its place only while each field
    // stays below ten. HEVC with no quality word reads "13000": hevc 1, rank 3, the other three 0.
    return QString::number(a.hevc) + QString::number(a.qualityRank) + QString::number(a.eventOnly)
        + QString::number(a.lowBitrate) + QString::number(a.raw);
}

// Positions such as 76.01 have no exact binary form, so two ways of arriving at one may differ in
// the last bits. The tolerance is far below the 0.01 that separates neighbouring numbered
// channels, so it cannot hide a wrong place.
bool samePosition(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

} // namespace

// The expected keys have three fields: country, languages, folded title. "TR||trt 1" is a Turkish
// channel with no language found. Without a country code the first field is "unknown:" and the
// lower-case category name, which keeps channels from unrelated categories apart.
void TestChannels::analysis_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("countryID");
    QTest::addColumn<QString>("liveCategoryID");
    QTest::addColumn<double>("position");
    QTest::addColumn<QString>("score"); // hevc, quality rank, event only, low bitrate, raw

    // Names are UTF-16 because they hold Turkish letters and small capitals; ids and scores go
    // through Latin-1 and must stay within it. Taking the position as a double lets the rows write
    // 21, since a streamed int would not match the double column.
    const auto row = [](const char *tag, const char16_t *name, const char16_t *category, const char16_t *title,
                        const char16_t *key, const char *country, const char *liveCategory, double position,
                        const char *score) {
        // The values are streamed in the order of the addColumn calls above; swapping two string
        // columns would still compile and run, but compare the wrong fields.
        QTest::newRow(tag) << QString::fromUtf16(name) << QString::fromUtf16(category) << QString::fromUtf16(title)
                           << QString::fromUtf16(key) << QString::fromLatin1(country)
                           << QString::fromLatin1(liveCategory) << position << QString::fromLatin1(score);
    };

    // Turkish national channels.
    row("prefix and HD", u"TR: TRT 1 HD", u"TR | Ulusal", u"TRT 1", u"TR||trt 1", "tr", "national", 21, "01000");
    // Quality may stand between the country code and the separator. It still counts for the score,
    // and the result equals that of the row above, so both are variants of one channel.
    row("quality in the prefix", u"TR HD | TRT 1", u"TR | Ulusal", u"TRT 1", u"TR||trt 1", "tr", "national", 21,
        "01000");
    row("bracketed quality", u"Kanal D [FHD]", u"TR | Ulusal", u"Kanal D", u"TR||kanal d", "tr", "national", 22,
        "00000");
    // The key follows the display title, not the source name: "360 TV" is shown as "360" and keyed
    // "360".
    row("display name", u"TR: 360 TV", u"TR | Ulusal", u"360", u"TR||360", "tr", "national", 28, "03000");
    // Title and key keep "TV2", while the position is a curated one, not the uncurated 48.9. It is
    // reached through the slug, where "tv2" stands for "teve2", as canonicalChannelSlug_data()
    // lists.
    row("slug alias tv2", u"TR: TV2", u"TR | Ulusal", u"TV2", u"TR||tv2", "tr", "national", 32, "03000");
    // A comma in the number is shown as a point, and in the key the punctuation gives way to a
    // space: "TV8,5" becomes "TV8.5" and "tv8 5".
    row("comma in the name", u"TV8,5 HD", u"TR | Ulusal", u"TV8.5", u"TR||tv8 5", "tr", "national", 41, "01000");
    // 48.9 is where national channels without a curated place go: behind the curated ones up to 48
    // and ahead of the first news place, 49.
    row("uncurated national", u"TR: Kanal Avrupa", u"TR | Ulusal", u"Kanal Avrupa", u"TR||kanal avrupa", "tr",
        "national", 48.9, "03000");
    // Quality words normally leave the title, but here 4K is part of the channel's name. It stays
    // in title and key and still gives rank 5.
    row("TRT 4K keeps 4K", u"TR: TRT 4K", u"TR | Ulusal", u"TRT 4K", u"TR||trt 4k", "tr", "national", 48.9, "05000");
    // The curated slug outweighs the category: Show TV stays national at 25, while "Kurtlar
    // Vadisi" from the same category, further down, is themed at 1000.
    row("national slug in a themed category", u"Show TV 7/24", u"TR | Yerli Dizi 7/24", u"Show TV", u"TR||show tv",
        "tr", "national", 25, "03000");
    // Category names that start with "tv" or "fm" name no country.
    row("tv category with a prefix", u"TR | Kanal D HEVC", u"TV Dizileri", u"Kanal D", u"TR||kanal d", "tr",
        "national", 22, "13000");
    // Without a separator "TR" is no prefix, so it stays in the title and the key gets no country
    // code. The country id is still "tr", because the leading word is good enough for that.
    row("tv category with a bare code", u"TR Show Max", u"TV Dizileri", u"TR Show Max",
        u"unknown:tv dizileri||tr show max", "tr", "national", 48.9, "03000");
    row("fm category", u"Kral Pop", u"FM Radyolar", u"Kral Pop", u"unknown:fm radyolar||kral pop", "other", "radio",
        1000, "03000");

    // News.
    row("news slug", u"CNN Türk", u"TR | Haber", u"CNN Türk", u"TR||cnn turk", "tr", "news", 49, "03000");
    row("low bitrate note", u"TR: Sözcü TV (Kota Dostu)", u"TR | Haber", u"Sözcü TV", u"TR||sozcu tv", "tr", "news",
        69, "03010");
    // A note is dropped when it is recognised, as "Kota Dostu" is above. "Yedek" is not, so it
    // stays in title and key, and the channel falls to 69.9, the uncurated news place.
    row("note with words stays", u"TR: TRT Haber HD (Yedek)", u"TR | Haber", u"TRT Haber (Yedek)",
        u"TR||trt haber yedek", "tr", "news", 69.9, "01000");

    // Sports.
    row("small capitals", u"ᴛʀᴛ ꜱᴘᴏʀ FHD", u"TR | Spor", u"TRT Spor", u"TR||trt spor", "tr", "sports", 70, "00000");
    row("fubotv tag", u"[FuboTV] TRT Spor Yıldız HD", u"TR | Spor", u"TRT Spor Yıldız", u"TR||trt spor yildiz", "tr",
        "sports", 71, "01000");
    row("raw", u"TR: A Spor RAW", u"TR | Spor", u"A Spor", u"TR||a spor", "tr", "sports", 72, "02001");
    // The variants of this family get one spelling, "BEIN Sport", and a hundredth for the number:
    // 76 plus 0.01 for channel 1. The fraction keeps them together between the curated places 76
    // and 77.
    row("beIN numbered, HEVC", u"TR: beIN Sports 1 HEVC", u"TR | BEIN SPORTS", u"BEIN Sport 1", u"TR||bein sport 1",
        "tr", "sports", 76.01, "13000");
    // MAX channels follow the plain numbers: 1 to 5 take 76.01 to 76.05, MAX 1 and 2 take 76.06
    // and 76.07, and the 4K channel below takes 76.08.
    row("beIN MAX after VIP", u"VIP beIN Sports MAX 2 FHD", u"TR | BEIN SPORTS", u"BEIN Sport MAX 2",
        u"TR||bein sport max 2", "tr", "sports", 76.07, "00000");
    row("beIN 4K", u"TR: beIN Sports 4K", u"TR | BEIN SPORTS", u"BEIN Sport 4K", u"TR||bein sport 4k", "tr",
        "sports", 76.08, "05000");
    // A further word takes the channel out of the numbered family: the title keeps its own
    // spelling, and "Haber" makes it news although the category is a sports one.
    row("beIN with a word is news", u"beIN Sports Haber", u"TR | BEIN SPORTS", u"beIN Sports Haber",
        u"TR||bein sports haber", "tr", "news", 69.9, "03000");
    row("tivibu numbered", u"TR: Tivibu Spor 2", u"TR | Spor", u"Tivibu Spor 2", u"TR||tivibu spor 2", "tr",
        "sports", 84.02, "03000");
    // Numbered channels of this family share one place, 88.5; the table in
    // uncuratedPositions_data() expects the same for number 2.
    row("S Sport Plus", u"TR: S Sport Plus 1", u"TR | Spor", u"S Sport Plus 1", u"TR||s sport plus 1", "tr",
        "sports", 88.5, "03000");
    // The note does two jobs: it sets the event-only digit and then leaves the title, so the key
    // matches that of the plain "Exxen Sport 2".
    row("exxen during matches", u"Exxen Sport 2 (Maçta Aktif)", u"TR | Spor", u"EXXEN Sport 2",
        u"TR||exxen sport 2", "tr", "sports", 89.5, "03100");
    row("beIN Connect", u"TR: beIN Connect 3", u"TR | Spor", u"beIN Connect 3", u"TR||bein connect 3", "tr",
        "sports", 91.5, "03000");

    // Documentary, kids, music, local, themed, radio, religious, adult.
    row("alias to a curated channel", u"NatGeo Wild HD", u"TR | Belgesel", u"NatGeo Wild", u"TR||natgeo wild", "tr",
        "documentary", 104, "01000");
    row("kids alias", u"Disney JR", u"TR | Çocuk", u"Disney JR", u"TR||disney jr", "tr", "kids", 120, "03000");
    row("music alias", u"Power Türk TV HD", u"TR | Müzik", u"Power Türk TV", u"TR||power turk tv", "tr", "music",
        174, "01000");
    // The note stays in title and key, yet the channel gets its curated 251 and not 299.9, the
    // place of uncurated local channels below.
    row("region note stays", u"TR: Kanal 23 (ElazığDoğu Anadolu)", u"TR | Yerel", u"Kanal 23 (ElazığDoğu Anadolu)",
        u"TR||kanal 23 elazigdogu anadolu", "tr", "local", 251, "03000");
    row("uncurated local", u"Ege TV", u"TR | Yerel", u"Ege TV", u"TR||ege tv", "tr", "local", 299.9, "03000");
    row("themed", u"Kurtlar Vadisi 7/24 Canlı", u"TR | Yerli Dizi 7/24", u"Kurtlar Vadisi", u"TR||kurtlar vadisi",
        "tr", "themed", 1000, "03000");
    row("radio", u"Radyo Fenomen", u"TR | Radyolar", u"Radyo Fenomen", u"TR||radyo fenomen", "tr", "radio", 1000,
        "03000");
    // Religious channels have no live category of their own here and count as national. A curated
    // one keeps its place, 208; the others share 247.5.
    row("curated religious", u"Diyanet TV", u"TR | Dini", u"Diyanet TV", u"TR||diyanet tv", "tr", "national", 208,
        "03000");
    row("uncurated religious", u"Lalegül TV", u"TR | Dini", u"Lalegül TV", u"TR||lalegul tv", "tr", "national",
        247.5, "03000");
    // The "adult|" in front keeps such a channel from sharing a key with an ordinary one of the
    // same name in the same category.
    row("adult", u"Night Show", u"Adult XXX", u"Night Show", u"adult|unknown:adult xxx||night show", "other", "adult",
        1000, "03000");

    // Other countries.
    row("Germany", u"DE: Das Erste HD", u"DE | Deutschland", u"Das Erste", u"DE||das erste", "de", "national", 48.9,
        "01000");
    row("United Kingdom", u"UK: BBC One", u"UK | Entertainment", u"BBC One", u"GB||bbc one", "gb", "national", 48.9,
        "03000");
    row("France with two notes", u"FR: TF1 [FHD] {7/24}", u"FR | Général", u"TF1", u"FR||tf1", "fr", "national",
        48.9, "00000");
    // When name and category disagree, the prefix decides the country id, and the key records both
    // as "DE!TR". The channel thus stays apart from a plain "DE" or "TR" one of the same title.
    row("prefix against category", u"DE: TRT Türk", u"TR | Ulusal", u"TRT Türk", u"DE!TR||trt turk", "de",
        "national", 204, "03000");
    row("Colombia is Latin America", u"COL: Caracol TV", u"Latin America", u"Caracol TV", u"CO||caracol tv", "latam",
        "national", 48.9, "03000");
    row("Latin America by category", u"Telemundo", u"Latin America", u"Telemundo", u"unknown:latin america||telemundo",
        "latam", "national", 48.9, "03000");
    // The category goes into the key with its own bar, so a key cannot be taken apart by splitting
    // at "|". The middle field "ar" is the language.
    row("Arabic by category", u"Al Jazeera Arabic HD", u"Arabic | News", u"Al Jazeera Arabic",
        u"unknown:arabic | news|ar|al jazeera arabic", "arabic", "news", 146, "01000");
    row("Kurdish by category", u"Rudaw", u"Kurdish", u"Rudaw", u"unknown:kurdish|ku|rudaw", "kurdish", "national", 48.9,
        "03000");
    // The key holds the code NL, but the country id is "other": the ids cover fewer countries than
    // the codes do.
    row("country without a key", u"NL: NPO 1", u"NL | Nederland", u"NPO 1", u"NL||npo 1", "other", "national", 48.9,
        "03000");
    // "Turkish" in the category sets the country id and the language, but is no country code, so
    // the key still starts with "unknown:".
    row("Turkish by category word", u"Euro Star", u"Turkish Channels", u"Euro Star",
        u"unknown:turkish channels|tr|euro star", "tr", "national", 48.9, "03000");
    row("code word at the start of the name", u"DE ZDF", u"Europe", u"DE ZDF", u"unknown:europe||de zdf", "de",
        "national", 48.9, "03000");
    row("no country at all", u"Some Channel", u"", u"Some Channel", u"unknown:||some channel", "other", "national", 48.9,
        "03000");
}

// A failed check ends the run for that table row, so later fields go unreported. The position is
// checked by tolerance, which is why its message has to print the actual value itself.
void TestChannels::analysis()
{
    QFETCH(QString, name);
    QFETCH(QString, category);
    const ChannelAnalysis a = analysed(name, category);
    QTEST(a.title, "title");
    QTEST(a.key, "key");
    QTEST(a.countryID, "countryID");
    QTEST(a.liveCategoryID, "liveCategoryID");
    QFETCH(double, position);
    QVERIFY2(samePosition(a.lineupPosition, position), qPrintable(QString::number(a.lineupPosition)));
    QTEST(score(a), "score");
}

// The second digit ranks quality: 0 for FHD, 1 for HD, 2 for raw without a quality word, 3 for no
// hint at all, 4 for SD, 5 for UHD or 4K. The order is not one of resolution, as UHD comes last.
void TestChannels::streamFlags_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("score"); // hevc, quality rank, event only, low bitrate, raw

    QTest::newRow("no quality word") << QStringLiteral("TR: Kanal D") << QStringLiteral("03000");
    QTest::newRow("FHD") << QStringLiteral("TR: Kanal D FHD") << QStringLiteral("00000");
    QTest::newRow("Full HD") << QStringLiteral("TR: Kanal D Full HD") << QStringLiteral("00000");
    QTest::newRow("1080i") << QStringLiteral("TR: Kanal D 1080i") << QStringLiteral("00000");
    QTest::newRow("HD") << QStringLiteral("TR: Kanal D HD") << QStringLiteral("01000");
    QTest::newRow("720p") << QStringLiteral("TR: Kanal D 720p") << QStringLiteral("01000");
    // With two resolutions in a name, a fixed precedence decides and not the place in the text:
    // 720p wins over 1080p here although it comes second, and 4K wins over FHD below.
    QTest::newRow("720 before 1080") << QStringLiteral("TR: Kanal D 1080p 720p") << QStringLiteral("01000");
    QTest::newRow("SD") << QStringLiteral("TR: Kanal D SD") << QStringLiteral("04000");
    QTest::newRow("576p") << QStringLiteral("TR: Kanal D 576p") << QStringLiteral("04000");
    QTest::newRow("UHD") << QStringLiteral("TR: Kanal D UHD") << QStringLiteral("05000");
    QTest::newRow("4K over FHD") << QStringLiteral("TR: Kanal D 4K FHD") << QStringLiteral("05000");
    QTest::newRow("raw alone") << QStringLiteral("TR: Kanal D RAW") << QStringLiteral("02001");
    // A quality word beats the raw rank: HD gives 1, not 2. The raw digit at the end is set either
    // way.
    QTest::newRow("raw with HD") << QStringLiteral("TR: Kanal D HD Raw") << QStringLiteral("01001");
    QTest::newRow("HEVC") << QStringLiteral("TR: Kanal D HEVC") << QStringLiteral("13000");
    QTest::newRow("H.265") << QStringLiteral("TR: Kanal D FHD H.265") << QStringLiteral("10000");
    QTest::newRow("x265") << QStringLiteral("TR: Kanal D x265") << QStringLiteral("13000");
    // Guards the codec match against being too loose: "H.26" alone must not be enough.
    QTest::newRow("H.264 is no HEVC") << QStringLiteral("TR: Kanal D H.264") << QStringLiteral("03000");
    QTest::newRow("quality word in the prefix") << QStringLiteral("TR FHD: Kanal D") << QStringLiteral("00000");
    QTest::newRow("match times") << QStringLiteral(u"TR: Kanal D (Maç Saatinde)") << QStringLiteral("03100");
    QTest::newRow("only during matches") << QStringLiteral(u"TR: Kanal D (Sadece Maç)") << QStringLiteral("03100");
    QTest::newRow("event only") << QStringLiteral("TR: Kanal D Event Only") << QStringLiteral("03100");
    QTest::newRow("broadcast time") << QStringLiteral(u"TR: Kanal D Yayın Zamanı Aktif") << QStringLiteral("03100");
    QTest::newRow("quota friendly") << QStringLiteral(u"TR: Kanal D (Kota Dostu)") << QStringLiteral("03010");
    QTest::newRow("low") << QStringLiteral("TR: Kanal D Low") << QStringLiteral("03010");
    // Turkish capitals have to be folded before the word is compared, or this spelling would slip
    // through.
    QTest::newRow("low bitrate in Turkish") << QStringLiteral(u"TR: Kanal D DÜŞÜK") << QStringLiteral("03010");
    // Quality words count as whole words. Otherwise channel names that happen to end in "HD" would
    // lose letters and gain a rank.
    QTest::newRow("glued quality word is no word") << QStringLiteral("TR: KanalDHD") << QStringLiteral("03000");
}

void TestChannels::streamFlags()
{
    QFETCH(QString, name);
    QTEST(score(analysed(name, QStringLiteral("TR | Ulusal"))), "score");
}

// The tags are the names folded and without spaces, which shows how spellings meet: "STARTV" and
// "Star TV" both come down to "startv" and get one title.
void TestChannels::displayNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");

    QTest::newRow("aspor") << QStringLiteral("ASPOR HD") << QStringLiteral("A Spor");
    QTest::newRow("trtspor") << QStringLiteral("TRTSPOR") << QStringLiteral("TRT Spor");
    QTest::newRow("trt1") << QStringLiteral("trt 1") << QStringLiteral("TRT 1");
    QTest::newRow("kanald") << QStringLiteral("KANAL D") << QStringLiteral("Kanal D");
    QTest::newRow("startv") << QStringLiteral("STARTV") << QStringLiteral("Star TV");
    QTest::newRow("beyaztv") << QStringLiteral("beyaz tv") << QStringLiteral("Beyaz TV");
    QTest::newRow("tv8") << QStringLiteral("Tv 8") << QStringLiteral("TV8");
    QTest::newRow("tv85") << QStringLiteral("TV 8.5") << QStringLiteral("TV8.5");
    QTest::newRow("halktv") << QStringLiteral("HALK TV") << QStringLiteral("Halk TV");
    QTest::newRow("ahaber") << QStringLiteral("AHABER") << QStringLiteral("A Haber");
    QTest::newRow("atv") << QStringLiteral("atv") << QStringLiteral("ATV");
    QTest::newRow("360tv") << QStringLiteral("360 TV") << QStringLiteral("360");
    QTest::newRow("360") << QStringLiteral("360") << QStringLiteral("360");
    // Names outside the table keep their letter case; nothing capitalises them in general.
    QTest::newRow("not in the table") << QStringLiteral("show tv") << QStringLiteral("show tv");
}

void TestChannels::displayNames()
{
    QFETCH(QString, name);
    QTEST(analysed(name, QStringLiteral("TR | Ulusal")).title, "title");
}

void TestChannels::uncuratedPositions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<double>("position");

    const QString sports = QStringLiteral("TR | Spor");
    QTest::newRow("beinsport3") << QStringLiteral("beIN Sports 3") << sports << 76.03;
    QTest::newRow("beinsport5") << QStringLiteral("beIN Sport 5") << sports << 76.05;
    QTest::newRow("beinsportmax1") << QStringLiteral("beIN Sports MAX 1") << sports << 76.06;
    // A number outside the known ones goes to the family's end, 76.9, and not to 76.09.
    QTest::newRow("other beIN number") << QStringLiteral("beIN Sports 9") << sports << 76.9;
    QTest::newRow("other beIN MAX") << QStringLiteral("beIN Sports MAX 3") << sports << 76.9;
    QTest::newRow("tivibuspor") << QStringLiteral("Tivibu Spor") << sports << 84.0;
    QTest::newRow("tivibuspor2") << QStringLiteral("Tivibu Spor 2") << sports << 84.02;
    // The 4 of "4K" is not a channel number, so this is 84.9 and not 84.04.
    QTest::newRow("tivibusport4k") << QStringLiteral("TivibuSport4K") << sports << 84.9;
    QTest::newRow("ssportplus2") << QStringLiteral("S Sport Plus 2") << sports << 88.5;
    QTest::newRow("exxensport3") << QStringLiteral("Exxen Sport 3") << sports << 89.5;
    QTest::newRow("exxen3") << QStringLiteral("Exxen 3") << sports << 89.5;
    QTest::newRow("beinconnect") << QStringLiteral("beIN Connect") << sports << 91.5;
    QTest::newRow("other sports") << QStringLiteral("Smart Spor") << sports << 94.9;
    // Neither the category nor a country helps here; the word "Spor" in the name makes it a sports
    // channel.
    QTest::newRow("sports by name in a general category") << QStringLiteral("Spor Smart") << QStringLiteral("Genel")
                                                          << 94.9;
    QTest::newRow("news") << QStringLiteral("Haber Türk Plus") << QStringLiteral("TR | Haber") << 69.9;
    QTest::newRow("documentary") << QStringLiteral("Yaban TV") << QStringLiteral("TR | Belgesel") << 117.9;
    QTest::newRow("kids") << QStringLiteral("Cartoonito Plus") << QStringLiteral("TR | Kids") << 136.9;
    QTest::newRow("music") << QStringLiteral("Kral Pop") << QStringLiteral(u"TR | Müzik") << 199.9;
    QTest::newRow("themed") << QStringLiteral("Ezel") << QStringLiteral("TR | Sinema") << 1000.0;
    QTest::newRow("radio") << QStringLiteral("Joy FM") << QStringLiteral("TR | Radio") << 1000.0;
    QTest::newRow("adult") << QStringLiteral("Blue") << QStringLiteral("TR | +18") << 1000.0;
    // The religious place wins over the sports and radio ones, 94.9 and 1000, whether the hint is
    // in the name or the category.
    QTest::newRow("religious sports") << QStringLiteral("Dini Spor") << QStringLiteral("TR | Dini") << 247.5;
    QTest::newRow("religious radio") << QStringLiteral("Radyo Diyanet") << QStringLiteral("Diyanet Radyo") << 247.5;
    // A curated channel keeps its position whatever its category.
    QTest::newRow("curated in a religious category") << QStringLiteral("A Spor") << QStringLiteral("TR | Dini") << 72.0;
    QTest::newRow("curated in a radio category") << QStringLiteral("TRT Spor") << QStringLiteral("Radyo") << 70.0;
    QTest::newRow("curated in an adult category") << QStringLiteral("FX") << QStringLiteral("XXX") << 3.0;
}

void TestChannels::uncuratedPositions()
{
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(double, position);
    const double actual = analysed(name, category).lineupPosition;
    QVERIFY2(samePosition(actual, position), qPrintable(QString::number(actual)));
}

void TestChannels::sourceTitleFallback()
{
    QVariantMap row = liveRow(QStringLiteral("TRT 1"), QStringLiteral("TR | Ulusal"));
    // With the key gone from the map, and not just empty, the analysis turns to "title".
    row.remove(QStringLiteral("sourceTitle"));
    QCOMPARE(analyzeChannel(row).title, QStringLiteral("TRT 1"));

    // Only "sourceTitle" counts when present, even empty; "title" may be a
    // display title already.
    row.insert(QStringLiteral("sourceTitle"), QString());
    const ChannelAnalysis empty = analyzeChannel(row);
    QCOMPARE(empty.title, QString());
    // An empty name still gives a key, so nameless rows of one country would all share it.
    QCOMPARE(empty.key, QStringLiteral("TR||"));

    // "title" still says "TRT 1", so getting "Kanal D" proves that "sourceTitle" wins.
    row.insert(QStringLiteral("sourceTitle"), QStringLiteral("TR: Kanal D"));
    QCOMPARE(analyzeChannel(row).title, QStringLiteral("Kanal D"));
}

// Spellings of one channel as different sources might write it. All must give one key, or the
// variants would show up as separate channels.
void TestChannels::variantsShareAKey_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << QStringLiteral("Star TV");
    QTest::newRow("prefix") << QStringLiteral("TR: Star TV");
    QTest::newRow("prefix with quality") << QStringLiteral(u"TR FHD • Star TV");
    QTest::newRow("bracketed tags") << QStringLiteral("TR | Star TV [HD] (HEVC)");
    QTest::newRow("7/24 braces") << QStringLiteral("Star TV {7/24}");
    // No space parts "HD" from "7/24", so the marker has to go before whole-word quality matching
    // can see "HD".
    QTest::newRow("7/24 glued to quality") << QStringLiteral("Star TV HD7/24");
    QTest::newRow("live marker") << QStringLiteral(u"Star TV 7/24 Canlı");
    QTest::newRow("live at the end") << QStringLiteral(u"Star TV CANLI YAYIN");
    QTest::newRow("line break markup") << QStringLiteral("Star TV<br/>HD");
    // The control character must count as a space; simply dropping it would give "StarTV" and the
    // key "startv".
    QTest::newRow("control character") << QStringLiteral(u"Star\u0001TV");
    // Unlike "Yedek" in analysis_data(), this note says nothing about the channel and is dropped.
    QTest::newRow("source note") << QStringLiteral("Star TV (Fibra)");
    QTest::newRow("bitrate") << QStringLiteral("Star TV 2.5 Mbps 50fps");
    QTest::newRow("trailing separators") << QStringLiteral("Star TV -");
}

void TestChannels::variantsShareAKey()
{
    QFETCH(QString, name);
    const ChannelAnalysis a = analysed(name, QStringLiteral("TR | Ulusal"));
    QCOMPARE(a.key, QStringLiteral("TR||star tv"));
    QCOMPARE(a.title, QStringLiteral("Star TV"));
    QVERIFY(samePosition(a.lineupPosition, 23));
}

// Equal titles from two countries are different channels, so the country field has to keep their
// keys apart.
void TestChannels::countriesSeparateKeys()
{
    const ChannelAnalysis turkish = analysed(QStringLiteral("Sport TV"), QStringLiteral("TR | Spor"));
    const ChannelAnalysis portuguese = analysed(QStringLiteral("Sport TV"), QStringLiteral("PT | Desporto"));
    QCOMPARE(turkish.key, QStringLiteral("TR||sport tv"));
    QCOMPARE(portuguese.key, QStringLiteral("PT||sport tv"));
    QCOMPARE(turkish.countryID, QStringLiteral("tr"));
    QCOMPARE(portuguese.countryID, QStringLiteral("pt"));
}

void TestChannels::languagesInKey_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("key");

    QTest::newRow("language in the title") << QStringLiteral("DE: Eurosport 1 Deutsch") << QStringLiteral("DE | Sport")
                                           << QStringLiteral("DE|de|eurosport 1 deutsch");
    // The kept note adds its language to the middle field and its folded word to the last one.
    QTest::newRow("language in a kept note") << QStringLiteral(u"ES: Antena 3 (Español)")
                                             << QStringLiteral(u"ES | España") << QStringLiteral("ES|es|antena 3 espanol");
    // The name says Turkish before English and "ku" comes from the category, yet the list reads
    // "en,ku,tr". The fixed order gives equal keys however the words are arranged.
    QTest::newRow("two languages in code order") << QStringLiteral("CNN Turkish English") << QStringLiteral("Kurdish")
                                                 << QStringLiteral("unknown:kurdish|en,ku,tr|cnn turkish english");
    QTest::newRow("glued word is no language") << QStringLiteral("Deutschland TV") << QStringLiteral("DE | Deutschland")
                                               << QStringLiteral("DE||deutschland tv");
}

void TestChannels::languagesInKey()
{
    QFETCH(QString, name);
    QFETCH(QString, category);
    QTEST(analysed(name, category).key, "key");
}

// A slug is the folded name without spaces and punctuation, put through an alias table: "TV-2"
// becomes "tv2" and then "teve2". Aliases work in both directions, adding "tv" to "show" and
// taking it from "nowtv".
void TestChannels::canonicalChannelSlug_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("slug");

    QTest::newRow("trtbir") << QStringLiteral("TRT Bir") << QStringLiteral("trt1");
    QTest::newRow("show") << QStringLiteral("Show") << QStringLiteral("showtv");
    QTest::newRow("nowtv") << QStringLiteral("NOW TV") << QStringLiteral("now");
    QTest::newRow("star") << QStringLiteral("Star") << QStringLiteral("startv");
    QTest::newRow("kanal7tv") << QStringLiteral("Kanal 7 TV") << QStringLiteral("kanal7");
    QTest::newRow("tv2") << QStringLiteral("TV-2") << QStringLiteral("teve2");
    QTest::newRow("24tv") << QStringLiteral("24 TV") << QStringLiteral("24");
    QTest::newRow("cnnturktv") << QStringLiteral(u"CNN Türk TV") << QStringLiteral("cnnturk");
    QTest::newRow("trtsporyildiztv") << QStringLiteral(u"TRT Spor Yıldız TV") << QStringLiteral("trtsporyildiz");
    QTest::newRow("no alias") << QStringLiteral("ATV") << QStringLiteral("atv");
    QTest::newRow("empty") << QString() << QString();
}

void TestChannels::canonicalChannelSlug()
{
    QFETCH(QString, name);
    // The slot has the same name as the function under test; without the leading "::" the call
    // would find the slot.
    QTEST(::canonicalChannelSlug(name), "slug");
}

void TestChannels::analyzerMatchesSingleAnalysis()
{
    // One analyzer remembers what each category name gives; rows of
    // alternating categories must come out as they do one at a time.
    const QList<QVariantMap> rows{
        liveRow(QStringLiteral("TR: Kanal D"), QStringLiteral("TR | Ulusal")),
        liveRow(QStringLiteral("Rudaw"), QStringLiteral("Kurdish")),
        liveRow(QStringLiteral("Kanal D"), QStringLiteral("TR | Ulusal")),
        liveRow(QStringLiteral("Lalegül TV"), QStringLiteral("TR | Dini")),
        liveRow(QStringLiteral("Rudaw HD"), QStringLiteral("Kurdish")),
        liveRow(QStringLiteral("Night"), QStringLiteral("Adult XXX")),
        liveRow(QStringLiteral("Lalegül TV"), QStringLiteral("TR | Dini")),
        liveRow(QStringLiteral("Exxen 1"), QStringLiteral("TR | Spor")),
    };
    // The analyzer has to outlive the loop, or there would be nothing remembered to test. The list
    // repeats categories with others in between, so a result kept for the wrong category would
    // show.
    ChannelAnalyzer analyzer;
    for (const QVariantMap &row : rows) {
        const ChannelAnalysis many = analyzer.analyze(row);
        const ChannelAnalysis one = analyzeChannel(row);
        QCOMPARE(many.title, one.title);
        QCOMPARE(many.key, one.key);
        QCOMPARE(many.countryID, one.countryID);
        QCOMPARE(many.liveCategoryID, one.liveCategoryID);
        QCOMPARE(many.lineupPosition, one.lineupPosition);
        QCOMPARE(score(many), score(one));
    }
}

// Runs without a GUI application, so no display is needed. The .moc include has to follow because
// the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestChannels)
#include "tst_channels.moc"
