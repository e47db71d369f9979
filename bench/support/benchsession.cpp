/*
 * Gives benchmarks a signed-in repository without a sign-in. A fake service object that serves
 * nothing supplies the session texts, the test probe writes them into the repository's private
 * state, and a last check tells when the catalogue has settled. The policy's ids and the expected
 * set share one formula, so the two agree.
 */
#include "bench/support/benchsession.h"

#include "support/fakeservice.h"
#include "support/repositoryprobe.h"

#include "tools/demo/democatalogue.h"

#include <QJsonArray>

namespace {

// Every 20th live row of the generated catalogues (both number theirs from
// demoFirstLiveId) is excluded by the bench's live policy.
int excludedLiveId(int index)
{
    // Index 0 is demoFirstLiveId itself, index 3 is demoFirstLiveId + 60.
    return demoFirstLiveId + 20 * index;
}

} // namespace

QSet<QString> benchExcludedLiveIds()
{
    QSet<QString> ids;
    for (int i = 0; i < benchExcludedChannels; ++i)
        ids.insert(QString::number(excludedLiveId(i)));
    return ids;
}

BenchSession benchSession(const QUrl &providerBase)
{
    FakeService service; // not listening: only its account and session texts
    service.data().providerOrigin = providerBase.toString();
    QJsonArray excluded;
    for (int i = 0; i < benchExcludedChannels; ++i)
        excluded.append(excludedLiveId(i));
    service.data().livePolicy = {{QStringLiteral("revision"), QString(64, QLatin1Char('c'))},
                                 {QStringLiteral("excludedIds"), excluded}};
    return {parseSessionRecord(service.sessionObject()), service.providerSessionObject()};
}

std::unique_ptr<DesktopRepository> signedInRepository(const QUrl &apiBase, const QString &dataDir,
                                                      const BenchSession &session)
{
    RepositoryOptions options;
    options.apiBaseUrl = apiBase;
    options.allowLocalApi = true;
    options.dataDirectory = dataDir;
    auto repository = std::make_unique<DesktopRepository>(options);
    auto &d = RepositoryTestProbe::of(*repository);
    d.accountRefreshTimer.stop();
    d.session = session.record;
    // On refusal the half-built repository is destroyed here, so a caller must test for null.
    if (!d.applyProviderSession(session.providerSession))
        return nullptr;
    return repository;
}

bool homeComplete(DesktopRepository &repository)
{
    auto &d = RepositoryTestProbe::of(repository);
    qsizetype rows = 0;
    for (const QString &kind : {QStringLiteral("movie"), QStringLiteral("series"), QStringLiteral("live")}) {
        // A kind that is absent ends the check; one installed with no rows just adds zero.
        if (!d.catalogRows.contains(kind))
            return false;
        rows += d.catalogRows.value(kind).size();
    }
    // Without rows > 0 an empty catalogue would pass, as 0 == 0.
    return !repository.busy() && repository.rowCount() == rows && rows > 0;
}
