// Input: a JSON object {"streams": [...], "categories": [...]} as the provider
// would send the two lists of one kind. The normaliser's fast paths must give
// what the plain forms of its rules give: the same failure or the same rows
// (keys, value types and values), for live rows the same line-up and
// aliases, and the same cache envelope bytes as the JSON library writes.

#include "catalog/lineup.h"
#include "catalog/plainrules.h"
#include "catalog/rows.h"
#include "repository/cataloguetasks.h"
#include "support/catalogueinputs.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <stdexcept>

namespace {

template<typename Build>
QString attempt(Build build, QList<CatalogItem> &rows)
{
    try {
        rows = build();
    } catch (const std::runtime_error &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

void check(bool holds, const QString &what)
{
    if (!holds) {
        std::fprintf(stderr, "fast path differs: %s\n", qPrintable(what));
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonObject input
        = QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)))
              .object();
    const QString kind = QStringLiteral(FUZZ_CATALOG_KIND);
    const QString scope = QStringLiteral("fuzz:1");
    const QJsonArray streams = input.value(QLatin1String("streams")).toArray();
    const QJsonArray categories = input.value(QLatin1String("categories")).toArray();

    QList<CatalogItem> plain, fast;
    const QString plainFailure = attempt([&] { return PlainRules::buildCatalogRows(kind, streams, categories, scope); }, plain);
    const QString fastFailure = attempt([&] { return buildCatalogRows(kind, streams, categories, scope); }, fast);
    check(plainFailure == fastFailure, QStringLiteral("failure ") + fastFailure + QStringLiteral(" for ") + plainFailure);
    const QString difference = catalogueRowDifference(plain, fast);
    check(difference.isEmpty(), difference);

    if (kind == QLatin1String("live")) {
        QSet<QString> excluded;
        for (qsizetype i = 0; i < fast.size(); i += 5)
            excluded.insert(fast.at(i).value(QStringLiteral("id")).toString());
        LiveAliases plainAliases, fastAliases;
        const QList<CatalogItem> plainLineup = PlainRules::buildLiveLineup(fast, excluded, &plainAliases);
        const QList<CatalogItem> fastLineup = buildLiveLineup(fast, excluded, &fastAliases);
        const QString lineupDifference = catalogueRowDifference(plainLineup, fastLineup);
        check(lineupDifference.isEmpty(), QStringLiteral("line-up: ") + lineupDifference);
        check(plainAliases == fastAliases, QStringLiteral("aliases"));
        fast += fastLineup;
    }
    check(catalogCacheEnvelope(scope, fast, 2000, 1000) == catalogCacheEnvelopeThroughJson(scope, fast, 2000, 1000),
          QStringLiteral("cache envelope"));
    return 0;
}
