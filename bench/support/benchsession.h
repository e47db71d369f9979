#pragma once

#include "repository/desktoprepository.h"
#include "store/sessionrecord.h"

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>

// The fake service's account signed in, without a pairing, for the
// benchmarks that measure the catalogue rather than the sign-in.

// Live channels the provider session's live policy excludes: every 20th
// provider id from the first live id of the generated catalogues.
constexpr int benchExcludedChannels = 1000;
QSet<QString> benchExcludedLiveIds();

struct BenchSession
{
    SessionRecord record;
    QJsonObject providerSession; // with the live policy above
};

// The account's session and its provider session, for a provider at `providerBase`.
BenchSession benchSession(const QUrl &providerBase);

// A repository on `dataDir` with the local-API switch on, pointed at
// `apiBase` and signed in with `session`, its account refresh stopped so that
// none falls into a figure. Null when the provider session is refused.
std::unique_ptr<DesktopRepository> signedInRepository(const QUrl &apiBase, const QString &dataDir,
                                                      const BenchSession &session);

// All three kinds installed, nothing loading and the page built from every
// row: on the home page, the whole catalogue is in it.
bool homeComplete(DesktopRepository &repository);
