/*
 * Checks the small text, id, key and pattern-cache helpers that the catalogue code builds on. Most
 * tests are a pair: a _data slot fills a table of inputs and expected results, and the slot of the
 * same name fetches one row at a time and makes a single call. Folding and slugs are also compared
 * with slower reference versions over generated texts. The pattern-cache tests count entries in a
 * cache that belongs to the calling thread, so they start threads of their own where they need a
 * known starting state.
 */
#include "catalog/primitives.h"

#include <QJsonObject>
#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <thread>

namespace {

// The folding and slug rules written out plainly with patterns, as a
// reference for the table-driven code.
QString referenceFold(const QString &text)
{
    QString folded = text.normalized(QString::NormalizationForm_KD).toLower();
    // Dotless ı has no decomposition and is already lower case, so neither step above changes it.
    folded.replace(QChar(0x0131), QLatin1Char('i'));
    // Removes the marks that the decomposition set free. For Ç only c is left.
    return folded.remove(QRegularExpression(QStringLiteral("\\p{M}"), QRegularExpression::UseUnicodePropertiesOption));
}

QString referenceSlug(const QString &text)
{
    // Small capitals must be mapped before the fold: ᴛ is a letter without a decomposition, so it
    // would otherwise stay in the slug as it is. That mapping is the real function, and
    // smallCapitals checks it against fixed texts.
    return referenceFold(foldSmallCapitals(text))
        .remove(QRegularExpression(QStringLiteral("[^\\p{L}\\p{N}]"), QRegularExpression::UseUnicodePropertiesOption));
}

// Random valid texts mixing Latin letters with marks, Greek, small capitals,
// ligatures, full-width forms, digits of other scripts and emoji.
QStringList mixedTexts(int count)
{
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    QRandomGenerator random(7);
    // Drawn on purpose because random picks below U+0250 would miss nearly all of them. Those
    // above U+FFFF take two UTF-16 units and so test the handling of surrogate pairs.
    const QList<char32_t> extras{0x0300, 0x0307, 0x0327, 0x0391, 0x03A3, 0x03C2, 0x1D1B, 0x0280, 0xA731,
                                 0xFB01, 0xFF34, 0x0660, 0x4E2D, 0x1F3AC, 0x20000, 0x2163, 0x00BD};
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QString text;
        // The upper bound is exclusive, so a text has 1 to 11 code points.
        const int length = random.bounded(1, 12);
        for (int j = 0; j < length; ++j) {
            // About one code point in four comes from the list above, the rest from U+0020 to
            // U+024F. Neither source holds a surrogate, so the texts are valid UTF-16.
            const char32_t codePoint = random.bounded(4) == 0 ? extras.at(random.bounded(extras.size()))
                                                              : char32_t(random.bounded(0x20, 0x250));
            text += QString::fromUcs4(&codePoint, 1);
        }
        texts.append(text);
    }
    return texts;
}

} // namespace

// The slots carry the names of the functions they test. Inside the class an unqualified call would
// find the slot, which is why those calls are written with a leading ::.
class TestPrimitives : public QObject
{
    Q_OBJECT

private slots:
    void cleanJsonText_data();
    void cleanJsonText();
    void normalizeNumericId_data();
    void normalizeNumericId();
    void foldForSearch_data();
    void foldForSearch();
    void foldForSearchIgnoresLocale();
    void foldMatchesReference();
    void smallCapitals();
    void slugify_data();
    void slugify();
    void cachedRegexCompilesOncePerThread();
    void cachedRegexEmptiesPastLimit();
    void cachedRegexOptions();
    void itemKey_data();
    void itemKey();
    void setSearchKey_data();
    void setSearchKey();
    void categoryNameKey_data();
    void categoryNameKey();
    void isAdultName_data();
    void isAdultName();
};

// Values that are not strings give an empty text and are not converted. In strings, white space
// and control characters become single spaces and the ends are trimmed.
void TestPrimitives::cleanJsonText_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expected");

    QTest::newRow("number") << QJsonValue(5) << 10 << QString();
    QTest::newRow("bool") << QJsonValue(true) << 10 << QString();
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 10 << QString();
    // Looking up an absent key yields an undefined value, which is a different JSON type from the
    // null above.
    QTest::newRow("missing key") << QJsonObject().value(QLatin1String("name")) << 10 << QString();
    QTest::newRow("white space") << QJsonValue(QStringLiteral(" a\tb\n  c ")) << 10 << QStringLiteral("a b c");
    QTest::newRow("C0 and C1 controls") << QJsonValue(QStringLiteral(u"a\u0001b\u007fc\u0085d\u009fe")) << 20
                                        << QStringLiteral("a b c d e");
    // The limit applies to the raw text: 3 spaces and 510 letters make 513, over 512, although
    // cleaning would leave only 510.
    QTest::newRow("too long before cleaning") << QJsonValue(QString(3, QLatin1Char(' ')) + QString(510, QLatin1Char('a')))
                                              << 512 << QString();
    QTest::newRow("exactly the limit") << QJsonValue(QString(512, QLatin1Char('a'))) << 512
                                       << QString(512, QLatin1Char('a'));
    QTest::newRow("only spaces") << QJsonValue(QStringLiteral("   ")) << 10 << QString();
    // Half a surrogate pair is not valid text and becomes U+FFFD, while the whole pair in the next
    // row must survive.
    QTest::newRow("lone surrogate") << QJsonValue(QStringLiteral(u"a") + QChar(0xd800) + QStringLiteral(u"b")) << 10
                                    << QStringLiteral(u"a\uFFFDb");
    QTest::newRow("surrogate pair kept") << QJsonValue(QStringLiteral(u"film \U0001F3AC")) << 10
                                         << QStringLiteral(u"film \U0001F3AC");
}

void TestPrimitives::cleanJsonText()
{
    QFETCH(QJsonValue, value);
    QFETCH(int, maxLength);
    QFETCH(QString, expected);
    QCOMPARE(::cleanJsonText(value, maxLength), expected);
}

// An id is accepted as a string or a number from 1 to 999999999999999, without sign, leading zero
// or surrounding space. Everything else here gives an empty text.
void TestPrimitives::normalizeNumericId_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("digits") << QJsonValue(QStringLiteral("123")) << QStringLiteral("123");
    QTest::newRow("leading zero") << QJsonValue(QStringLiteral("0123")) << QString();
    QTest::newRow("leading space") << QJsonValue(QStringLiteral(" 123")) << QString();
    // In a regular expression, $ also matches before a final newline, so a pattern ending in it
    // would let this one through.
    QTest::newRow("trailing newline") << QJsonValue(QStringLiteral("123\n")) << QString();
    QTest::newRow("letters") << QJsonValue(QStringLiteral("12a")) << QString();
    QTest::newRow("zero text") << QJsonValue(QStringLiteral("0")) << QString();
    QTest::newRow("empty") << QJsonValue(QString()) << QString();
    QTest::newRow("16 digits") << QJsonValue(QStringLiteral("1234567890123456")) << QString();
    QTest::newRow("15 digits") << QJsonValue(QStringLiteral("999999999999999")) << QStringLiteral("999999999999999");
    // These count as digits under Unicode rules, but an id may hold only 0 to 9.
    QTest::newRow("arabic-indic digits") << QJsonValue(QStringLiteral(u"\u0661\u0662")) << QString();
    QTest::newRow("number") << QJsonValue(123) << QStringLiteral("123");
    QTest::newRow("fraction") << QJsonValue(123.5) << QString();
    QTest::newRow("zero") << QJsonValue(0) << QString();
    QTest::newRow("negative") << QJsonValue(-5) << QString();
    // One past the largest id below. Both are under 2^53, so a double holds them exactly and the
    // boundary is sharp.
    QTest::newRow("10^15") << QJsonValue(1e15) << QString();
    QTest::newRow("largest") << QJsonValue(999999999999999.0) << QStringLiteral("999999999999999");
    // Far outside the 64-bit integers, so the range has to be checked before the number is
    // converted.
    QTest::newRow("huge") << QJsonValue(1e300) << QString();
    QTest::newRow("bool") << QJsonValue(true) << QString();
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QString();
}

void TestPrimitives::normalizeNumericId()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, expected);
    QCOMPARE(::normalizeNumericId(value), expected);
}

void TestPrimitives::foldForSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("dotted capital I") << QStringLiteral(u"İstanbul") << QStringLiteral("istanbul");
    QTest::newRow("capitals") << QStringLiteral("ISTANBUL") << QStringLiteral("istanbul");
    QTest::newRow("dotless i") << QStringLiteral(u"ıstanbul") << QStringLiteral("istanbul");
    QTest::newRow("cedilla") << QStringLiteral(u"Çocuk") << QStringLiteral("cocuk");
    QTest::newRow("Turkish letters") << QStringLiteral(u"ĞÜŞÖÇğüşöç") << QStringLiteral("gusocgusoc");
    QTest::newRow("ligature") << QStringLiteral(u"\uFB01lm") << QStringLiteral("film");
    QTest::newRow("full width") << QStringLiteral(u"\uFF34\uFF32\uFF34") << QStringLiteral("trt");
    // Folding keeps punctuation and spaces; removing them is left to slugify.
    QTest::newRow("punctuation stays") << QStringLiteral("TR | Aksiyon") << QStringLiteral("tr | aksiyon");
    QTest::newRow("empty") << QString() << QString();
}

void TestPrimitives::foldForSearch()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::foldForSearch(text), expected);
}

void TestPrimitives::foldForSearchIgnoresLocale()
{
    // A default-constructed QLocale is a copy of the current default, kept here so it can be
    // restored.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const QString istanbul = ::foldForSearch(QStringLiteral(u"İstanbul"));
    const QString capitals = ::foldForSearch(QStringLiteral("ISTANBUL"));
    const QString dotless = ::foldForSearch(QStringLiteral(u"ıstanbul"));
    // Restored before the comparisons, because a failing QCOMPARE returns from the function and
    // would leave the Turkish default to later tests.
    QLocale::setDefault(saved);
    QCOMPARE(istanbul, QStringLiteral("istanbul"));
    QCOMPARE(capitals, QStringLiteral("istanbul"));
    QCOMPARE(dotless, QStringLiteral("istanbul"));
}

void TestPrimitives::foldMatchesReference()
{
    QStringList texts;
    // Each code unit below U+0250 as a text of its own, including U+0000 and the control
    // characters.
    for (char16_t unit = 0; unit < 0x0250; ++unit)
        texts.append(QString(QChar(unit)));
    // Picks cases that decompose into several characters. For example, ¨ becomes a space and a
    // mark, so the fold leaves a space that the slug then drops.
    texts.append(QStringLiteral(u"İSTANBUL'da Çiğ Köfte ½ ǅemal ĳssel ¨x"));
    texts += mixedTexts(3000);
    for (const QString &text : std::as_const(texts)) {
        QCOMPARE(::foldForSearch(text), referenceFold(text));
        QCOMPARE(::slugify(text), referenceSlug(text));
    }
}

void TestPrimitives::smallCapitals()
{
    QCOMPARE(::foldSmallCapitals(QStringLiteral(u"ᴛʀᴛ ꜱᴘᴏʀ")), QStringLiteral("TRT SPOR"));
    QCOMPARE(::slugify(QStringLiteral(u"ᴛʀᴛ ꜱᴘᴏʀ")), QStringLiteral("trtspor"));
    QCOMPARE(::foldSmallCapitals(QStringLiteral(u"ꜰʜᴅᴇᴠᴄʀᴀᴡꜱᴘᴛɪɴᴏᴜʟᴋᴍʙɢᴊ")),
             QStringLiteral("FHDEVCRAWSPTINOULKMBGJ"));
    // Only the small capital changes; ordinary letters around it keep their case.
    QCOMPARE(::foldSmallCapitals(QStringLiteral(u"Kanal ᴅ HD")), QStringLiteral("Kanal D HD"));
    QCOMPARE(::foldSmallCapitals(QStringLiteral("plain")), QStringLiteral("plain"));
}

void TestPrimitives::slugify_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("punctuation") << QStringLiteral("Show: Part 2!") << QStringLiteral("showpart2");
    QTest::newRow("Turkish") << QStringLiteral(u"Çocuk Kanalı") << QStringLiteral("cocukkanali");
    QTest::newRow("emoji removed") << QStringLiteral(u"Film \U0001F3AC Gecesi") << QStringLiteral("filmgecesi");
    // U+20000 is a letter stored as a surrogate pair. Testing the two halves separately would drop
    // it, as the emoji above is rightly dropped.
    QTest::newRow("supplementary letter kept") << QStringLiteral(u"a\U00020000b") << QStringLiteral(u"a\U00020000b");
    // A name made only of symbols has an empty slug, so callers cannot count on getting some text
    // back.
    QTest::newRow("only symbols") << QStringLiteral("!!! ---") << QString();
}

void TestPrimitives::slugify()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::slugify(text), expected);
}

void TestPrimitives::cachedRegexCompilesOncePerThread()
{
    const QString pattern = QStringLiteral("^once-per-thread$");
    // Earlier tests in this thread may have filled the cache, so only the change in its size is
    // known here.
    const qsizetype before = cachedRegexCount();
    QVERIFY(cachedRegex(pattern).match(QStringLiteral("once-per-thread")).hasMatch());
    const qsizetype after = cachedRegexCount();
    QVERIFY(cachedRegex(pattern).isValid());
    QCOMPARE(cachedRegexCount(), after);
    // A new pattern adds one entry, unless the cache was past its limit and was emptied first,
    // which leaves this pattern alone with a count of 1.
    QVERIFY(after == before + 1 || after == 1);

    // No count can be -1, so a value the thread failed to set makes the comparison fail.
    qsizetype otherThreadStart = -1;
    qsizetype otherThreadAfter = -1;
    std::thread other([&] {
        otherThreadStart = cachedRegexCount();
        cachedRegex(pattern);
        otherThreadAfter = cachedRegexCount();
    });
    // The results are compared after the join, when the thread has finished writing them and the
    // check can run on the test's own thread.
    other.join();
    // A new thread starts at 0 whatever this one has cached, and then compiles its own copy of the
    // pattern.
    QCOMPARE(otherThreadStart, 0);
    QCOMPARE(otherThreadAfter, 1);
}

void TestPrimitives::cachedRegexEmptiesPastLimit()
{
    // A fresh thread starts with an empty cache, so the counts are exact.
    QList<qsizetype> counts;
    bool earlyPatternStillWorks = false;
    std::thread worker([&] {
        // Held by reference, as a caller may: a result that pointed into the
        // cache would dangle once the cache empties below.
        const QRegularExpression &first = cachedRegex(QStringLiteral("^p0$"));
        // Patterns 1 to 256 join pattern 0, which makes 257 entries. The last is still added
        // without emptying the cache.
        for (int i = 1; i < 257; ++i)
            cachedRegex(QStringLiteral("^p%1$").arg(i));
        counts.append(cachedRegexCount());
        // The next call empties the cache first, even for a pattern it holds.
        cachedRegex(QStringLiteral("^p256$"));
        counts.append(cachedRegexCount());
        // Pattern 0 went when the cache was emptied, so this compiles it again as the second
        // entry.
        cachedRegex(QStringLiteral("^p0$"));
        counts.append(cachedRegexCount());
        // A pattern handed out before the cache was emptied still matches.
        earlyPatternStillWorks = first.match(QStringLiteral("p0")).hasMatch();
    });
    worker.join();
    // 257 before the limit takes effect, 1 after the call that empties the cache, 2 once pattern 0
    // is back.
    QCOMPARE(counts, (QList<qsizetype>{257, 1, 2}));
    QVERIFY(earlyPatternStillWorks);
}

void TestPrimitives::cachedRegexOptions()
{
    const QString arabicIndicDigit = QStringLiteral(u"\u0663");
    // Without an options argument the pattern is compiled with Unicode properties, so \d also
    // matches digits of other scripts.
    const QRegularExpression unicode = cachedRegex(QStringLiteral("^\\d$"));
    QCOMPARE(unicode.patternOptions(), QRegularExpression::UseUnicodePropertiesOption);
    QVERIFY(unicode.match(arabicIndicDigit).hasMatch());
    // The same pattern text with other options must have its own entry. A cache keyed by the text
    // alone would return the Unicode version here.
    const QRegularExpression plain = cachedRegex(QStringLiteral("^\\d$"), QRegularExpression::NoPatternOption);
    QCOMPARE(plain.patternOptions(), QRegularExpression::NoPatternOption);
    QVERIFY(!plain.match(arabicIndicDigit).hasMatch());
    QVERIFY(plain.match(QStringLiteral("3")).hasMatch());
}

// The key joins kind, seriesID and id with colons. A missing part is left empty but its colon
// stays, so the id of a movie cannot move into the place of a series id.
void TestPrimitives::itemKey_data()
{
    QTest::addColumn<QVariantMap>("item");
    QTest::addColumn<QString>("expected");

    QTest::newRow("movie without seriesID")
        << QVariantMap{{QStringLiteral("kind"), QStringLiteral("movie")}, {QStringLiteral("id"), QStringLiteral("42")}}
        << QStringLiteral("movie::42");
    QTest::newRow("episode") << QVariantMap{{QStringLiteral("kind"), QStringLiteral("episode")},
                                            {QStringLiteral("seriesID"), QStringLiteral("7")},
                                            {QStringLiteral("id"), QStringLiteral("99")}}
                             << QStringLiteral("episode:7:99");
    QTest::newRow("empty map") << QVariantMap() << QStringLiteral("::");
}

void TestPrimitives::itemKey()
{
    QFETCH(QVariantMap, item);
    QFETCH(QString, expected);
    QCOMPARE(::itemKey(item), expected);
}

void TestPrimitives::setSearchKey_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sourceTitle");
    QTest::addColumn<QString>("expected");

    QTest::newRow("different source") << QStringLiteral("Kurtlar Vadisi") << QStringLiteral("TR: Kurtlar Vadisi")
                                      << QStringLiteral("kurtlarvadisi trkurtlarvadisi");
    QTest::newRow("equal texts") << QStringLiteral("Kurtlar Vadisi") << QStringLiteral("Kurtlar Vadisi")
                                 << QStringLiteral("kurtlarvadisi");
    // The decision to add the source title compares the texts, not their slugs. A difference in
    // case alone therefore repeats the slug.
    QTest::newRow("equal slugs, different texts") << QStringLiteral("Kurtlar Vadisi") << QStringLiteral("kurtlar vadisi")
                                                  << QStringLiteral("kurtlarvadisi kurtlarvadisi");
    QTest::newRow("no source") << QStringLiteral(u"Çocuk") << QString() << QStringLiteral("cocuk");
}

void TestPrimitives::setSearchKey()
{
    QFETCH(QString, title);
    QFETCH(QString, sourceTitle);
    QFETCH(QString, expected);
    // The old search key must be replaced, not kept or extended.
    QVariantMap item{{QStringLiteral("title"), title}, {QStringLiteral("_search"), QStringLiteral("stale")}};
    // A null source title stands for an item without that key, so the key is left out instead of
    // being stored empty.
    if (!sourceTitle.isNull())
        item.insert(QStringLiteral("sourceTitle"), sourceTitle);
    ::setSearchKey(item);
    QCOMPARE(item.value(QStringLiteral("_search")).toString(), expected);
}

void TestPrimitives::categoryNameKey_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // Yields the same key as the plain name in the next row, so a category matches with or without
    // its prefix.
    QTest::newRow("prefixed") << QStringLiteral(u"TR | Aksiyon (Yabancı)") << QStringLiteral("aksiyon (yabanci)");
    QTest::newRow("plain") << QStringLiteral(u"Aksiyon (Yabancı)") << QStringLiteral("aksiyon (yabanci)");
    QTest::newRow("colon, no spaces") << QStringLiteral("TR:Komedi") << QStringLiteral("komedi");
    // Without a separator the first word is part of the name and stays, even though it starts like
    // a prefix.
    QTest::newRow("no separator") << QStringLiteral("TRT Belgesel") << QStringLiteral("trt belgesel");
    QTest::newRow("outer spaces") << QStringLiteral("  Dram ") << QStringLiteral("dram");
}

void TestPrimitives::categoryNameKey()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(::categoryNameKey(name), expected);
}

// The inputs are already folded, as the function expects: lower case and without marks.
void TestPrimitives::isAdultName_data()
{
    QTest::addColumn<QString>("folded");
    QTest::addColumn<bool>("expected");

    QTest::newRow("yetiskin filmleri") << QStringLiteral("yetiskin filmleri") << true;
    QTest::newRow("+18") << QStringLiteral("+18") << true;
    QTest::newRow("18+ in a name") << QStringLiteral("kanallar 18+") << true;
    QTest::newRow("xxx") << QStringLiteral("xxx filmler") << true;
    QTest::newRow("adults") << QStringLiteral("for adults") << true;
    QTest::newRow("yetiskinler") << QStringLiteral("tr | yetiskinler") << true;
    QTest::newRow("erotik") << QStringLiteral("erotik") << true;
    // The term has to end where the word ends: "adults" counts, but "adultswim" does not.
    QTest::newRow("adultswim") << QStringLiteral("adultswim") << false;
    QTest::newRow("x18") << QStringLiteral("x18") << false;
    // Contains xxx, but in the middle of a word.
    QTest::newRow("sexxx") << QStringLiteral("sexxx") << false;
    // A lone surrogate makes the text invalid UTF-16, which QRegularExpression by default refuses
    // to match at all. The word must be found all the same.
    QTest::newRow("lone surrogate beside the word") << QStringLiteral("xxx ") + QChar(0xd800) << true;
}

void TestPrimitives::isAdultName()
{
    QFETCH(QString, folded);
    QFETCH(bool, expected);
    QCOMPARE(::isAdultName(folded), expected);
}

QTEST_GUILESS_MAIN(TestPrimitives)
#include "tst_primitives.moc"
