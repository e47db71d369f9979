/*
 * Keeps the channel names and positions as two constant arrays and serves them through four lookup
 * tables. The arrays fill two maps keyed by exact name, and the slug tables are derived from those
 * maps, so an edit to an array row reaches both forms. Each table is a function-local static: the
 * first call builds it, concurrent first calls wait for that build, and later calls return the
 * same object.
 */
#include "catalog/lineuptables.h"

#include "catalog/channels.h"

namespace {

// Both members point to string literals, which live as long as the program, so nothing is owned or
// freed.
struct AliasRow
{
    // The exact text is the key in channelAliases(), so spellings that differ just by a space or
    // by case are separate keys there. A repeated variant would replace the earlier row.
    const char16_t *variant;
    // Need not be spelled exactly as in the curated rows. The first alias row differs in case from
    // the curated name at position 66, so the two meet by slug and not by a lookup of this text in
    // curatedLineup().
    const char16_t *name;
};

// Region words in brackets are run together as the providers write them.
const AliasRow aliasRows[] = {
    {u"Ulusal TV", u"Ulusal Kanal"},
    {u"Sözcü SZC TV", u"Sözcü TV"},
    {u"SZC TV", u"Sözcü TV"},
    {u"S Sport 1", u"S Sport"},
    {u"Nat Geo", u"National Geographic"},
    {u"NatGeo", u"National Geographic"},
    {u"Nat Geo Wild", u"National Geographic Wild"},
    {u"NatGeo Wild", u"National Geographic Wild"},
    {u"Disney JR", u"Disney Junior"},
    {u"Da Vinci Kids", u"Da Vinci"},
    {u"NUMBER 1", u"NUMBER1 TV"},
    {u"Power Türk TV", u"POWER TURK"},
    {u"Tivi6 (Ankaraİç Anadolu)", u"TİVİ6"},
    {u"TRT 3 SPOR", u"TRT 3"},
    {u"TRT 3 TBMM TV", u"TRT 3"},
    {u"Çiftçi Tv (İstanbulMarmara)", u"ÇİFTÇİ TV"},
    {u"KONYA KON TV", u"KONTV"},
    {u"Kanal 23 (ElazığDoğu Anadolu)", u"KANAL 23"},
    {u"ELAZIG Kanal 23", u"KANAL 23"},
    {u"Kanal V (AntalyaAkdeniz)", u"KANAL V"},
    {u"ANTALYA Kanal V", u"KANAL V"},
    {u"Kanal 26 (Eskişehirİç Anadolu)", u"KANAL 26"},
    {u"ON6TV (BursaMarmara)", u"ON6"},
    {u"Sinema Aksiyon", u"SİNEMA TV AKSİYON"},
    {u"Sinema 2", u"SİNEMA TV 2"},
    {u"Sinema 1001", u"SİNEMA TV 1001"},
};

// Rows are listed by ascending position for the reader. The tables depend on the number in each
// row, not on its place in the array.
struct CuratedRow
{
    // Small whole numbers convert to double exactly, so equality tests on the converted positions
    // are dependable.
    int position;
    // Zero-terminated UTF-16, which is what QString::fromUtf16 needs when it is given no length.
    const char16_t *name;
};

// In line-up order. The gaps are where the fallback positions of channels
// that are not listed fall (the end of each block).
const CuratedRow curatedRows[] = {
    {1, u"TV+ Keşfet Aksiyon"},
    {2, u"TV+ Keşfet Drama"},
    {3, u"FX"},
    {7, u"tabii TV"},
    {9, u"SİNEMA YERLİ"},
    {10, u"SİNEMA TV"},
    {11, u"SİNEMA TV AKSİYON"},
    {12, u"SİNEMA KOMEDİ"},
    {13, u"SİNEMA AİLE"},
    {14, u"SİNEMA TV 1001"},
    {15, u"SİNEMA YERLİ 2"},
    {16, u"SİNEMA TV 2"},
    {17, u"SİNEMA AKSİYON 2"},
    {18, u"SİNEMA AİLE 2"},
    {19, u"SİNEMA 1002"},
    {20, u"COSMO EN"},
    {21, u"TRT1"},
    {22, u"KANAL D"},
    {23, u"STAR TV"},
    {24, u"ATV"},
    {25, u"SHOW TV"},
    {26, u"NOW"},
    {27, u"TV8"},
    {28, u"360"},
    {29, u"A2"},
    {30, u"TLC"},
    {31, u"CNBC-E"},
    {32, u"TV2"},
    {34, u"KANAL 7"},
    {36, u"BEYAZ TV"},
    {37, u"TV100"},
    {38, u"FLASH HABER"},
    {39, u"DMAX"},
    {40, u"BİZİM EV TV"},
    {41, u"TV8,5"},
    {42, u"GZT TV"},
    {43, u"VAV TV"},
    {44, u"TRT 2"},
    {45, u"TV 4"},
    {46, u"AS TV"},
    {47, u"EKOL TV"},
    {48, u"TURKHABER"},
    {49, u"CNN TÜRK"},
    {50, u"NTV"},
    {51, u"HABERTÜRK"},
    {52, u"A HABER"},
    {53, u"TRT HABER"},
    {54, u"24"},
    {55, u"BLOOMBERG HT"},
    {56, u"A PARA"},
    {57, u"HALK TV"},
    {58, u"TELE1"},
    {59, u"HABER GLOBAL"},
    {60, u"EKOTÜRK"},
    {61, u"ÜLKE TV"},
    {62, u"TGRT HABER"},
    {63, u"TVNET"},
    {64, u"AKİT TV"},
    {65, u"BENGÜTÜRK"},
    {66, u"ULUSAL KANAL"},
    {67, u"KRT TV"},
    {68, u"TV5"},
    {69, u"SÖZCÜ TV"},
    {70, u"TRT SPOR"},
    {71, u"TRT SPOR YILDIZ"},
    {72, u"A SPOR"},
    {73, u"HT SPOR"},
    {74, u"FB TV"},
    {75, u"tabii spor"},
    {77, u"S SPORT"},
    {78, u"S SPORT 2"},
    {79, u"EUROSPORT 1"},
    {80, u"EUROSPORT 2"},
    {92, u"SPORTS TV"},
    {94, u"TV+ Ekstra"},
    {95, u"TRT BELGESEL"},
    {96, u"TARIH TV"},
    {97, u"VIASAT EXPLORE"},
    {98, u"NATIONAL GEOGRAPHIC"},
    {99, u"BBC EARTH"},
    {100, u"VIASAT HISTORY"},
    {101, u"DISCOVERY CHANNEL"},
    {104, u"NATIONAL GEOGRAPHIC WILD"},
    {105, u"LOVE NATURE"},
    {106, u"ENGLISH CLUB TV"},
    {118, u"BABYTV"},
    {119, u"DUCK TV"},
    {120, u"DISNEY JUNIOR"},
    {121, u"CBEEBIES"},
    {122, u"MOONBUG KIDS TV"},
    {123, u"CARTOONITO"},
    {125, u"Nick JR"},
    {126, u"NICKELODEON"},
    {127, u"NICKTOONS"},
    {128, u"AZOOMEE"},
    {129, u"DA VINCI"},
    {130, u"CARTOON NETWORK"},
    {131, u"TRT ÇOCUK"},
    {132, u"MİNİKA ÇOCUK"},
    {133, u"MİNİKA GO"},
    {134, u"SPACETOON"},
    {135, u"TRT DIYANET COCUK"},
    {136, u"TRT GENÇ"},
    {137, u"CNN International"},
    {138, u"BBC News"},
    {139, u"Bloomberg"},
    {140, u"A NEWS"},
    {141, u"TRT World"},
    {142, u"AL JAZEERA ENGLISH"},
    {143, u"DEUTSCHE WELLE ENGLISH"},
    {144, u"FRANCE 24 ENGLISH"},
    {145, u"EURONEWS"},
    {146, u"AL JAZEERA ARABIC"},
    {147, u"FRANCE 24 ARABIC"},
    {148, u"SKY NEWS ARABIA"},
    {149, u"TV5 MONDE"},
    {170, u"NUMBER1 TV"},
    {171, u"POWER TV"},
    {172, u"DREAM TÜRK"},
    {173, u"NUMBER1 TURK"},
    {174, u"POWER TURK"},
    {175, u"TRT MÜZİK"},
    {177, u"NR1 RAP"},
    {179, u"TMB TV"},
    {181, u"TİVİ6"},
    {182, u"TYT TÜRK"},
    {183, u"Bi Kanal"},
    {184, u"MELTEM TV"},
    {203, u"TRT 3"},
    {204, u"TRT TÜRK"},
    {205, u"TRT ARABI"},
    {206, u"TRT AVAZ"},
    {207, u"TRT KURDİ"},
    {208, u"DİYANET TV"},
    {209, u"SEMERKAND"},
    {211, u"FM TV"},
    {213, u"AL QURAN AL KAREEM"},
    {214, u"AL SUNNAH AL NABAWIYAH"},
    {215, u"TARIM TV"},
    {216, u"ÇİFTÇİ TV"},
    {218, u"AGRO TV"},
    {221, u"TRT EBA"},
    {248, u"KADIRGA TV"},
    {250, u"KONTV"},
    {251, u"KANAL 23"},
    {253, u"KANAL V"},
    {256, u"KANAL 26"},
    {260, u"KANAL 33"},
    {261, u"ON6"},
    {280, u"BRT 1"},
    {281, u"BRT 2"},
    {282, u"KIBRIS GENC TV"},
    {283, u"KIBRIS TV"},
    {284, u"KANAL T"},
    {285, u"KIBRIS ADA TV"},
    {300, u"ŞÖMİNE PLUS"},
};

} // namespace

// Iterating this map goes by name text, not by position; code that wants line-up order must sort
// on the values.
const QMap<QString, double> &curatedLineup()
{
    static const QMap<QString, double> lineup = [] {
        QMap<QString, double> result;
        // The array takes its length from its rows, so a new row is picked up without changing a
        // count. A repeated name would keep the position of its last row.
        for (const CuratedRow &row : curatedRows)
            result.insert(QString::fromUtf16(row.name), double(row.position));
        return result;
    }();
    return lineup;
}

// Lookups are exact and go one step: the value found is not itself looked up again as a variant.
const QMap<QString, QString> &channelAliases()
{
    static const QMap<QString, QString> aliases = [] {
        QMap<QString, QString> result;
        for (const AliasRow &row : aliasRows)
            result.insert(QString::fromUtf16(row.variant), QString::fromUtf16(row.name));
        return result;
    }();
    return aliases;
}

// Variants whose slugs are equal share one entry. The rows come from a sorted map, so the variant
// latest in text order decides the value, not the one latest in the array.
const QHash<QString, QString> &channelAliasesBySlug()
{
    static const QHash<QString, QString> bySlug = [] {
        QHash<QString, QString> result;
        // This builds the name map first if needed. canonicalChannelSlug must not call back into
        // this function, because re-entering the initialisation of a static is undefined.
        const QMap<QString, QString> &aliases = channelAliases();
        result.reserve(aliases.size());
        // An explicit iterator is used because a range-based for over a QMap gives the values
        // without their keys.
        for (auto row = aliases.constBegin(); row != aliases.constEnd(); ++row)
            result.insert(canonicalChannelSlug(row.key()), canonicalChannelSlug(row.value()));
        return result;
    }();
    return bySlug;
}

// The value of an entry in channelAliasesBySlug() can serve as a key here, which leads from a
// variant to a position: the first alias row ends at 66. A plain value() on an unknown slug gives
// 0, ahead of the first position 1, so absence has to be tested for or given a default.
const QHash<QString, double> &lineupPositionsBySlug()
{
    static const QHash<QString, double> bySlug = [] {
        QHash<QString, double> result;
        const QMap<QString, double> &lineup = curatedLineup();
        result.reserve(lineup.size());
        // Names are visited in text order, so if two of them had the same slug, the later name's
        // position would stay, whichever number is smaller.
        for (auto row = lineup.constBegin(); row != lineup.constEnd(); ++row)
            result.insert(canonicalChannelSlug(row.key()), row.value());
        return result;
    }();
    return bySlug;
}
