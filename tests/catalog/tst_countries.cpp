/*
 * Pins the country tables and the three functions that read them. The tables are checked first:
 * ISO codes, code aliases and country names, both for their shape and for written-out rows. Then
 * come canonicalCountryCode, which turns one code into its ISO form, splitCountryPrefix, which
 * cuts a leading code off a name, and detectCountry, which also looks at leading words and country
 * names. The tests are independent, except that one changes the process-wide default locale and
 * has to put it back.
 */
#include "catalog/countries.h"

#include "catalog/primitives.h"

#include <QLocale>
#include <QSet>
#include <QTest>

// Several slots carry the names of the functions they test, which is why the calls in their bodies
// are written with "::".
class TestCountries : public QObject
{
    Q_OBJECT

private slots:
    void isoCodes();
    void codeAliases();
    void nameTableShape();
    void nameTableWrittenRows_data();
    void nameTableWrittenRows();
    void everyNameFindsItsCountry();
    void canonicalCountryCode_data();
    void canonicalCountryCode();
    void casingIgnoresTurkishLocale();
    void splitCountryPrefix_data();
    void splitCountryPrefix();
    void detectCountry_data();
    void detectCountry();
};

void TestCountries::isoCodes()
{
    const QStringList &codes = isoCountryCodes();
    // 249 is the number of officially assigned ISO 3166-1 codes. Together with the strict order
    // checked below, it rules out both gaps filled by doubles and stray additions.
    QCOMPARE(codes.size(), 249);
    QCOMPARE(codes.first(), QStringLiteral("AD"));
    QCOMPARE(codes.last(), QStringLiteral("ZW"));
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString &code = codes.at(i);
        QVERIFY2(code.size() == 2 && code.at(0).isUpper() && code.at(1).isUpper(), qPrintable(code));
        // Strictly smaller, not smaller or equal, so a repeated code fails as well as a misplaced
        // one.
        if (i > 0)
            QVERIFY2(codes.at(i - 1) < code, qPrintable(code));
    }
    for (const char *assigned : {"GB", "TR", "TV", "FM", "SS", "BQ", "CW", "SX", "AX"})
        QVERIFY2(codes.contains(QLatin1String(assigned)), assigned);
    // Reserved, withdrawn or user-assigned codes are not countries here.
    for (const char *other : {"UK", "EU", "XK", "AN", "YU", "FX", "HD", "EN"})
        QVERIFY2(!codes.contains(QLatin1String(other)), other);
}

// Compares the whole map, so a new alias fails this test until it is written down here too. "ENG"
// is left out on purpose of the table: later tests expect it to give no country.
void TestCountries::codeAliases()
{
    const QMap<QString, QString> expected{
        {QStringLiteral("BRA"), QStringLiteral("BR")}, {QStringLiteral("COL"), QStringLiteral("CO")},
        {QStringLiteral("ESP"), QStringLiteral("ES")}, {QStringLiteral("FRA"), QStringLiteral("FR")},
        {QStringLiteral("GER"), QStringLiteral("DE")}, {QStringLiteral("GRE"), QStringLiteral("GR")},
        {QStringLiteral("ITA"), QStringLiteral("IT")}, {QStringLiteral("KSA"), QStringLiteral("SA")},
        {QStringLiteral("NED"), QStringLiteral("NL")}, {QStringLiteral("POR"), QStringLiteral("PT")},
        {QStringLiteral("RUS"), QStringLiteral("RU")}, {QStringLiteral("TUR"), QStringLiteral("TR")},
        {QStringLiteral("UAE"), QStringLiteral("AE")}, {QStringLiteral("UK"), QStringLiteral("GB")},
        {QStringLiteral("USA"), QStringLiteral("US")},
    };
    QCOMPARE(countryCodeAliases(), expected);
}

// The 95 required codes and the three checked by value make 98, the expected size. With all of
// them present, no further country can slip in unnoticed.
void TestCountries::nameTableShape()
{
    const QMap<QString, QString> &names = countryNameAliases();
    const QStringList required = QStringLiteral(
        "AE AF AL AM AR AT AU AZ BA BD BE BG BO BR BY CA CH CL CN CO CR CY CZ DE DK DO DZ EC EE EG ES FI FR GB "
        "GE GH GR HR HU ID IE IL IN IQ IR IS IT JP KE KG KR KZ LK LT LV MA MD ME MK MT MX MY NG NL NO NP NZ "
        "PA PE PH PK PL PT PY QA RO RS RU SA SE SG SI SK TH TJ TM TN TR UA US UY UZ VE VN ZA")
                                     .split(QLatin1Char(' '));
    // Guards the list in this test: a code lost while editing it would otherwise weaken the check
    // in silence.
    QCOMPARE(required.size(), 95);
    for (const QString &code : required)
        QVERIFY2(names.contains(code), qPrintable(code));
    // Tuvalu, Micronesia and Sudan, whose codes are not taken from a leading word.
    QCOMPARE(names.value(QStringLiteral("TV")), QStringLiteral("tuvalu"));
    QCOMPARE(names.value(QStringLiteral("FM")), QStringLiteral("micronesia|mikronezya"));
    QCOMPARE(names.value(QStringLiteral("SD")), QStringLiteral("sudan"));
    QCOMPARE(names.size(), 98);

    // A row is one string with the names parted by "|". An empty name, an outer space or a double
    // space could not equal a cleaned-up input and would be a dead entry.
    for (auto row = names.constBegin(); row != names.constEnd(); ++row) {
        QVERIFY2(isoCountryCodes().contains(row.key()), qPrintable(row.key()));
        for (const QString &name : row.value().split(QLatin1Char('|'))) {
            QVERIFY2(!name.isEmpty() && name == name.trimmed() && !name.contains(QLatin1String("  ")),
                     qPrintable(row.key()));
            // Names are compared with folded text, so they must be stored folded. VE is exempt
            // because its second name keeps its "ü".
            if (row.key() != QLatin1String("VE"))
                QCOMPARE(foldForSearch(name), name);
        }
    }
}

// Spells out whole rows, so the order of the names within a row counts as well as their wording.
void TestCountries::nameTableWrittenRows_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("names");

    const char *const rows[][2] = {
        {"AE", "united arab emirates|birlesik arap emirlikleri"},
        {"BY", "belarus|beyaz rusya"},
        {"CH", "switzerland|schweiz|suisse|isvicre"},
        {"CZ", "czech republic|czechia|cekya"},
        {"DE", "germany|deutschland|almanya"},
        {"DO", "dominican republic|dominik cumhuriyeti"},
        {"GB", "united kingdom|great britain|britain|england|ingiltere"},
        {"GR", "greece|ellada|yunanistan"},
        {"KR", "south korea|korea|guney kore"},
        {"MA", "morocco|fas"},
        {"ME", "montenegro|karadag"},
        {"NL", "netherlands|nederland|holland|hollanda"},
        {"RU", "russia|rusya"},
        {"TR", "turkey|turkiye"},
        {"US", "united states|united states of america|america|abd"},
        {"ZA", "south africa|guney afrika"},
        {"BD", "bangladesh"}, {"CR", "costa rica"}, {"GH", "ghana"},   {"IR", "iran"},
        {"KE", "kenya"},      {"LK", "sri lanka"},  {"MD", "moldova"}, {"MT", "malta"},
        {"NP", "nepal"},      {"PA", "panama"},     {"PE", "peru"},    {"PK", "pakistan"},
        {"PY", "paraguay"},   {"TM", "turkmenistan"}, {"UY", "uruguay"}, {"VN", "vietnam"},
        {"FR", "france|fransa"}, {"ES", "spain|espana|ispanya"},
    };
    // The code serves as both the tag and the value to look up.
    for (const auto &row : rows)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromUtf8(row[1]);
    QTest::newRow("VE") << QStringLiteral("VE") << QStringLiteral(u"venezuela|venezüella");
}

void TestCountries::nameTableWrittenRows()
{
    QFETCH(QString, code);
    QFETCH(QString, names);
    // A code missing from the table gives an empty string here, which fails against the written
    // names.
    QCOMPARE(countryNameAliases().value(code), names);
}

// Sends the table back through the lookup: a name must lead to its own row, alone and with a word
// after it. This catches a name listed for two countries, a shorter name that wins over a longer
// one, and a name whose first word is also a country code.
void TestCountries::everyNameFindsItsCountry()
{
    const QMap<QString, QString> &names = countryNameAliases();
    for (auto row = names.constBegin(); row != names.constEnd(); ++row) {
        for (const QString &name : row.value().split(QLatin1Char('|'))) {
            if (name != foldForSearch(name))
                continue; // never equals a folded name
            QCOMPARE(::detectCountry(name), row.key());
            QCOMPARE(::detectCountry(name + QStringLiteral(" tv")), row.key());
        }
    }
}

// Input may be in either case and may be an alias; the result is an upper-case ISO code, or empty
// when the code is unknown.
void TestCountries::canonicalCountryCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    QTest::newRow("alias uk") << QStringLiteral("uk") << QStringLiteral("GB");
    QTest::newRow("alias tur") << QStringLiteral("tur") << QStringLiteral("TR");
    QTest::newRow("alias KSA") << QStringLiteral("KSA") << QStringLiteral("SA");
    QTest::newRow("iso de") << QStringLiteral("de") << QStringLiteral("DE");
    QTest::newRow("iso mixed case") << QStringLiteral("tR") << QStringLiteral("TR");
    QTest::newRow("iso it") << QStringLiteral("it") << QStringLiteral("IT");
    QTest::newRow("not a code xx") << QStringLiteral("xx") << QString();
    QTest::newRow("not a code eng") << QStringLiteral("eng") << QString();
    QTest::newRow("empty") << QString() << QString();
    // "İ" is a letter of its own and must not pass for "I", or this would come out as Italy.
    QTest::newRow("dotted capital is no code") << QStringLiteral(u"İt") << QString();
}

void TestCountries::canonicalCountryCode()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    // A null and an empty QString compare equal, so the rows expecting nothing accept either.
    QCOMPARE(::canonicalCountryCode(code), expected);
}

// Under Turkish rules the capital of "i" is "İ", so locale-aware casing would turn "it" into "İT",
// which is no code. All three entry points are tried with an "i" in the code.
void TestCountries::casingIgnoresTurkishLocale()
{
    // A default-constructed QLocale takes on the current default, so this keeps the setting to go
    // back to.
    const QLocale saved;
    QLocale::setDefault(QLocale(QStringLiteral("tr_TR")));
    const QString italy = ::canonicalCountryCode(QStringLiteral("it"));
    const QString prefixed = ::splitCountryPrefix(QStringLiteral("it | Rai 1")).code;
    const QString detected = ::detectCountry(QStringLiteral("ita sport"));
    // Comes before the comparisons because a failing QCOMPARE returns at once; the Turkish default
    // would then stay on for the tests that follow.
    QLocale::setDefault(saved);
    QCOMPARE(italy, QStringLiteral("IT"));
    QCOMPARE(prefixed, QStringLiteral("IT"));
    QCOMPARE(detected, QStringLiteral("IT"));
}

// A split gives the ISO code, the quality word as written, and the rest of the name. If there is
// no valid prefix, the first two are empty and the rest is the whole name, unchanged.
void TestCountries::splitCountryPrefix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QString>("rest");

    QTest::newRow("code quality bar") << QStringLiteral("TR HD | TRT 1") << QStringLiteral("TR") << QStringLiteral("HD")
                                      << QStringLiteral("TRT 1");
    QTest::newRow("alias colon") << QStringLiteral("UK: BBC One") << QStringLiteral("GB") << QString()
                                 << QStringLiteral("BBC One");
    QTest::newRow("no separator") << QStringLiteral("TRT 1") << QString() << QString() << QStringLiteral("TRT 1");
    // An unknown code leaves the separator in place too; the name is not cut in half.
    QTest::newRow("not a code") << QStringLiteral("XX | Channel") << QString() << QString()
                                << QStringLiteral("XX | Channel");
    QTest::newRow("three-letter alias dash") << QStringLiteral("GER - Sport") << QStringLiteral("DE") << QString()
                                             << QStringLiteral("Sport");
    QTest::newRow("KSA") << QStringLiteral("KSA: MBC") << QStringLiteral("SA") << QString() << QStringLiteral("MBC");
    // The code is put into upper case, but the quality keeps its spelling, here "fhd".
    QTest::newRow("lower case quality colon") << QStringLiteral("de fhd: Das Erste") << QStringLiteral("DE")
                                              << QStringLiteral("fhd") << QStringLiteral("Das Erste");
    // After a quality word a space is enough to end the prefix. After a bare code it is not: "TR
    // Show Max" would have no prefix.
    QTest::newRow("quality then space") << QStringLiteral("UK 4K Sky Cinema") << QStringLiteral("GB")
                                        << QStringLiteral("4K") << QStringLiteral("Sky Cinema");
    // "TRFHD" is read as TR and FHD with nothing between them.
    QTest::newRow("quality glued to code") << QStringLiteral("TRFHD: Kanal D") << QStringLiteral("TR")
                                           << QStringLiteral("FHD") << QStringLiteral("Kanal D");
    QTest::newRow("1080p") << QStringLiteral("TR 1080p - Show TV") << QStringLiteral("TR") << QStringLiteral("1080p")
                           << QStringLiteral("Show TV");
    QTest::newRow("bullet") << QStringLiteral(u"FR • TF1") << QStringLiteral("FR") << QString() << QStringLiteral("TF1");
    // A whole run of separators and spaces goes, so the rest starts with the name itself.
    QTest::newRow("several separators") << QStringLiteral(u"TR ||· Star TV") << QStringLiteral("TR") << QString()
                                        << QStringLiteral("Star TV");
    // "TRT" starts with a valid code, but the whole word has to be one; otherwise the channel
    // would lose its name.
    QTest::newRow("channel word before quality") << QStringLiteral("TRT HD | Spor") << QString() << QString()
                                                 << QStringLiteral("TRT HD | Spor");
    QTest::newRow("channel word before dash") << QStringLiteral("ATV - Avrupa") << QString() << QString()
                                              << QStringLiteral("ATV - Avrupa");
    // A code with nothing after it is taken as the name, while "TR |" below is a prefix with an
    // empty rest. Callers therefore have to cope with an empty rest.
    QTest::newRow("code alone") << QStringLiteral("TR") << QString() << QString() << QStringLiteral("TR");
    QTest::newRow("empty") << QString() << QString() << QString() << QString();
    QTest::newRow("nothing after separator") << QStringLiteral("TR |") << QStringLiteral("TR") << QString()
                                             << QString();
}

void TestCountries::splitCountryPrefix()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, quality);
    QFETCH(QString, rest);
    const CountryPrefix prefix = ::splitCountryPrefix(name);
    QCOMPARE(prefix.code, code);
    QCOMPARE(prefix.quality, quality);
    QCOMPARE(prefix.rest, rest);
}

// The rows follow the steps of the lookup: a prefix with a separator, then a leading code word,
// then a leading country name. A country named further on in the text does not count.
void TestCountries::detectCountry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("prefix") << QStringLiteral("TR | Ulusal") << QStringLiteral("TR");
    QTest::newRow("prefix with quality") << QStringLiteral("de hd: sport") << QStringLiteral("DE");
    QTest::newRow("code word") << QStringLiteral("tr ulusal") << QStringLiteral("TR");
    QTest::newRow("code word alone") << QStringLiteral("uk") << QStringLiteral("GB");
    QTest::newRow("alias word") << QStringLiteral("usa sports") << QStringLiteral("US");
    QTest::newRow("Turkish name") << QStringLiteral("turkiye ulusal") << QStringLiteral("TR");
    // "rusya" alone belongs to Russia, so the two-word name has to be matched as a whole.
    QTest::newRow("longer name first in order") << QStringLiteral("beyaz rusya") << QStringLiteral("BY");
    QTest::newRow("name alone") << QStringLiteral("almanya") << QStringLiteral("DE");
    QTest::newRow("name and word") << QStringLiteral("almanya spor") << QStringLiteral("DE");
    QTest::newRow("two-word name") << QStringLiteral("united kingdom tv") << QStringLiteral("GB");
    QTest::newRow("name with punctuation") << QStringLiteral("Fransa | Kanallar") << QStringLiteral("FR");
    QTest::newRow("name with diacritics") << QStringLiteral(u"España Deportes") << QStringLiteral("ES");
    // Starts with the letters of a code, but a code has to be a whole word; the answer comes from
    // the name table.
    QTest::newRow("own name") << QStringLiteral("Deutschland") << QStringLiteral("DE");
    QTest::newRow("Turkish capitals") << QStringLiteral(u"İNGİLTERE PREMİER LİG") << QStringLiteral("GB");
    QTest::newRow("england") << QStringLiteral("england premier") << QStringLiteral("GB");
    QTest::newRow("ENG is no code") << QStringLiteral("ENG Premier") << QString();
    QTest::newRow("glued name") << QStringLiteral("almanyaspor") << QString();
    QTest::newRow("name not leading") << QStringLiteral("new germany") << QString();
    QTest::newRow("article before name") << QStringLiteral("the united kingdom") << QString();
    QTest::newRow("no country") << QStringLiteral("spor") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("not a code then later steps") << QStringLiteral("XX | Channel") << QString();
    // "XX" is no code, so it is not cut off, and "Almanya" is then not the leading word.
    QTest::newRow("not a code then name") << QStringLiteral("XX | Almanya") << QString();
    // The input is folded and loses its "ü", while the table entry keeps it, so the two cannot
    // meet. The spelling "venezuela" in the next row does.
    QTest::newRow("diacritic name never matches") << QStringLiteral(u"venezüella") << QString();
    QTest::newRow("venezuela") << QStringLiteral("venezuela tv") << QStringLiteral("VE");
    // "tv", "fm" and "sd" open category names as words of their own.
    QTest::newRow("tv word") << QStringLiteral("tv dizileri") << QString();
    // The same words in capitals: a category written "TV Dizileri" must not land in Tuvalu either.
    QTest::newRow("TV word") << QStringLiteral("TV Dizileri") << QString();
    QTest::newRow("fm word") << QStringLiteral("fm radyolar") << QString();
    QTest::newRow("tv alone") << QStringLiteral("tv") << QString();
    QTest::newRow("Tuvalu by name") << QStringLiteral("tuvalu tv") << QStringLiteral("TV");
    QTest::newRow("Micronesia by name") << QStringLiteral("mikronezya") << QStringLiteral("FM");
    // "SD" is standard definition there, not Sudan.
    QTest::newRow("sd word") << QStringLiteral("SD Kanallar") << QString();
    QTest::newRow("Sudan by name") << QStringLiteral("sudan tv") << QStringLiteral("SD");
    // A separator makes the meaning plain, so "TV" is accepted as a code here, though not as a
    // mere leading word.
    QTest::newRow("tv as a prefix code") << QStringLiteral("TV | Tuvalu One") << QStringLiteral("TV");
}

void TestCountries::detectCountry()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(::detectCountry(name), expected);
}

// Defines main(), as the macro in the channel tests does, so the two test files have to be built
// as separate programs.
QTEST_GUILESS_MAIN(TestCountries)
#include "tst_countries.moc"
