// The normaliser's fast paths against the plain forms of the same rules, over
// generated provider lists full of awkward values: the same rows, keys, value
// types, line-up, aliases and failures, for every seed.

#include "catalog/lineup.h"
#include "catalog/plainrules.h"
#include "catalog/rows.h"
#include "support/catalogueinputs.h"

#include <QJsonObject>
#include <QTest>

#include <stdexcept>

namespace {

// Outcome of one build, either rows or the text of the error it threw. A throw leaves rows empty
// because the assignment in attempt is never reached.
struct Built
{
    QList<CatalogItem> rows;
    QString failure;
};

// Turns a std::runtime_error into data, so that two builds can be compared even when both refuse
// the input. An exception of another type passes through and ends the test.
template<typename Build>
Built attempt(Build build)
{
    Built built;
    try {
        built.rows = build();
    } catch (const std::runtime_error &error) {
        built.failure = QString::fromUtf8(error.what());
    }
    return built;
}

// Both builders get this same scope, so a difference between their rows cannot come from it.
const QString scope = QStringLiteral("plain:1");

} // namespace

class PlainRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsMatch_data();
    void rowsMatch();
    void rowsMatchAcrossChunks();
    void valueRulesMatch_data();
    void valueRulesMatch();
    void lineupMatches_data();
    void lineupMatches();
};

void PlainRulesTest::rowsMatch_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("conflicts");
    // Three kinds, each with and without conflicting categories, give six runs of rowsMatch.
    for (const char *kind : {"movie", "series", "live"}) {
        QTest::addRow("%s", kind) << QString::fromLatin1(kind) << false;
        QTest::addRow("%s with conflicting categories", kind) << QString::fromLatin1(kind) << true;
    }
}

void PlainRulesTest::rowsMatch()
{
    QFETCH(QString, kind);
    QFETCH(bool, conflicts);
    int failures = 0;
    for (quint32 seed = 1; seed <= 40; ++seed) {
        const CatalogueInput input = generatedCatalogueInput(kind, seed, 250, conflicts);
        const Built plain = attempt([&] { return PlainRules::buildCatalogRows(kind, input.streams, input.categories, scope); });
        const Built fast = attempt([&] { return buildCatalogRows(kind, input.streams, input.categories, scope); });
        // Messages are compared before rows. If just one side threw, its list is empty, and the
        // message says more than a row difference would.
        QCOMPARE(fast.failure, plain.failure);
        const QString difference = catalogueRowDifference(plain.rows, fast.rows);
        if (!difference.isEmpty())
            QFAIL(qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(difference)));
        // The check above has shown both failures to be equal, so counting the plain side is
        // enough.
        failures += plain.failure.isEmpty() ? 0 : 1;
    }
    // The inputs do reach the failure when they are meant to, and build rows otherwise.
    QCOMPARE(failures > 0, conflicts);
}

void PlainRulesTest::rowsMatchAcrossChunks()
{
    // Enough rows for the fast path to split them among threads; ids repeat
    // across the chunks, where the first in stream order must win.
    for (const QString &kind : {QStringLiteral("movie"), QStringLiteral("live")}) {
        // The 9000 streams of seed 7 are followed by 600 of seed 8, while the categories stay
        // those of seed 7. Both builders see the same joined list, and no conflicts are asked for,
        // so a throw here is a test failure.
        CatalogueInput input = generatedCatalogueInput(kind, 7, 9000);
        const CatalogueInput echo = generatedCatalogueInput(kind, 8, 600);
        for (const QJsonValue row : echo.streams)
            input.streams.append(row);
        const QList<CatalogItem> plain = PlainRules::buildCatalogRows(kind, input.streams, input.categories, scope);
        const QList<CatalogItem> fast = buildCatalogRows(kind, input.streams, input.categories, scope);
        // Two nearly empty lists would agree without proving much, so a minimum size is required
        // first.
        QVERIFY2(plain.size() > 500, qPrintable(QString::number(plain.size())));
        const QString difference = catalogueRowDifference(plain, fast);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

void PlainRulesTest::valueRulesMatch_data()
{
    QTest::addColumn<QString>("field");
    for (const char *field : {"artwork", "year", "date", "rating", "name"})
        QTest::newRow(field) << QString::fromLatin1(field);
}

// Feeds one generated value per seed to the rule that the field names, once in each form.
void PlainRulesTest::valueRulesMatch()
{
    QFETCH(QString, field);
    for (quint32 seed = 1; seed <= 3000; ++seed) {
        const QJsonValue value = awkwardValue(field, seed);
        // A different seed gives a title unrelated to the value. The largest, 3000 * 7 = 21000, is
        // far from overflowing.
        const QString title = awkwardValue(QStringLiteral("name"), seed * 7).toString();
        if (field == QLatin1String("artwork")) {
            QCOMPARE(sanitizeArtworkUrl(value), PlainRules::sanitizeArtworkUrl(value));
        } else if (field == QLatin1String("name")) {
            // With an empty object there is no field to read a year from, so this exercises the
            // text alone.
            QCOMPARE(extractReleaseYear(QJsonObject(), value.toString()),
                     PlainRules::extractReleaseYear(QJsonObject(), value.toString()));
        } else if (field == QLatin1String("rating")) {
            // Each key is tried in a row of its own, so that one rating source cannot hide how
            // another is handled.
            for (const char *key : {"imdb_rating", "rating", "rating_5based"}) {
                const QJsonObject row{{QLatin1String(key), value}};
                // Fresh items for each key, so a rating set in the previous round cannot leak into
                // this one.
                CatalogItem plain, fast;
                PlainRules::normalizeRating(plain, row);
                normalizeRating(fast, row);
                const QString difference = catalogueRowDifference({plain}, {fast});
                QVERIFY2(difference.isEmpty(), qPrintable(QString::number(seed) + QLatin1Char(' ') + difference));
            }
        } else {
            const char *keys[] = {"year", "releaseDate"};
            // The comparison is used as an index: false is 0 and picks "year", true is 1 and picks
            // "releaseDate" for the "date" field.
            const QJsonObject row{{QLatin1String(keys[field == QLatin1String("date")]), value}};
            QCOMPARE(extractReleaseYear(row, title), PlainRules::extractReleaseYear(row, title));
        }
    }
}

void PlainRulesTest::lineupMatches_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("small") << 300;
    QTest::newRow("across chunks") << 9500;
}

void PlainRulesTest::lineupMatches()
{
    QFETCH(int, rows);
    // 300 rows run with seeds 1 to 20, 9500 rows with seed 1 alone, which keeps the large case
    // affordable.
    for (quint32 seed = 1; seed <= (rows > 1000 ? 1u : 20u); ++seed) {
        const CatalogueInput input = generatedCatalogueInput(QStringLiteral("live"), seed, rows);
        // Both line-ups start from the same rows, so a mismatch below points at the line-up code
        // and not at row building.
        const QList<CatalogItem> live = buildCatalogRows(QStringLiteral("live"), input.streams, input.categories, scope);
        QSet<QString> excluded;
        // Excludes the ids at indexes 0, 9, 18 and so on, which mixes kept and dropped channels
        // throughout the list.
        for (qsizetype i = 0; i < live.size(); i += 9)
            excluded.insert(live.at(i).value(QStringLiteral("id")).toString());
        // The fast side starts with a leftover entry and the plain side with none. The final
        // comparison therefore holds only if buildLiveLineup clears what the caller's map held
        // before.
        LiveAliases plainAliases, fastAliases{{QStringLiteral("stale"), QStringLiteral("1")}};
        const QList<CatalogItem> plain = PlainRules::buildLiveLineup(live, excluded, &plainAliases);
        const QList<CatalogItem> fast = buildLiveLineup(live, excluded, &fastAliases);
        QVERIFY(!plain.isEmpty());
        const QString difference = catalogueRowDifference(plain, fast);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(difference)));
        QCOMPARE(fastAliases, plainAliases);
    }
}

QTEST_GUILESS_MAIN(PlainRulesTest)
#include "tst_plainrules.moc"
