// The provider session: the service's reply with the media provider's
// credentials, checked as a whole and installed, and the one reset that drops
// everything belonging to an old provider source. The credentials live in
// memory only; nothing here stores, shows or logs them.
#include "repository/desktoprepository_p.h"

#include "catalog/primitives.h"
#include "repository/jsonbounds.h"
#include "store/localfiles.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

constexpr int accountIdLimit = 256;
constexpr int userNameLimit = 256;
constexpr int passwordLimit = 2048;
constexpr int maximumExcludedIds = 50000;

bool isSourceVersion(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,128}")));
    return pattern.match(text).hasMatch();
}

bool isPolicyRevision(const QString &text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[a-f0-9]{64}")));
    return pattern.match(text).hasMatch();
}

// Scheme, "://", the host in lower case and an explicit port: the only form
// of a provider origin that is taken.
QString rebuiltOrigin(const QUrl &url)
{
    QString origin = url.scheme() + QStringLiteral("://") + url.host(QUrl::FullyDecoded).toLower();
    if (url.port() >= 1)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

} // namespace

bool DesktopRepository::Private::isCleanString(const QJsonValue &value, int maximumLength)
{
    return value.isString() && isCleanText(value.toString(), maximumLength);
}

bool DesktopRepository::Private::applyProviderSession(const QJsonObject &reply)
{
    const QJsonValue accountValue = reply.value(QStringLiteral("accountId"));
    const QJsonValue userNameValue = reply.value(QStringLiteral("username"));
    const QJsonValue passwordValue = reply.value(QStringLiteral("password"));
    const QString accountId = accountValue.toString();
    const QString version = reply.value(QStringLiteral("sourceVersion")).toString();
    const QString originText = reply.value(QStringLiteral("providerOrigin")).toString();
    const QUrl url(originText, QUrl::StrictMode);
    const qint64 ends = parseJsonTimestamp(reply.value(QStringLiteral("expiresAt")));
    const bool schemeAccepted =
        url.scheme() == QLatin1String("https") || (options.allowLocalApi && isLoopbackOrigin(url));

    if (accountId != session.accountID || !isCleanString(accountValue, accountIdLimit)
        || accountId.contains(QLatin1Char(':')) || !isSourceVersion(version)
        || !isCleanString(userNameValue, userNameLimit) || !isCleanString(passwordValue, passwordLimit)
        || !url.isValid() || !schemeAccepted || url.host().isEmpty() || !url.userInfo().isEmpty()
        || !url.path().isEmpty() || url.hasQuery() || url.hasFragment() || originText.contains(QLatin1Char('\\'))
        || originText != rebuiltOrigin(url) || options.wallClock() >= ends
        || reply.value(QStringLiteral("moviePolicy")).toString() != QLatin1String("general-audience-only"))
        return false;

    const QString userName = userNameValue.toString();
    const QString password = passwordValue.toString();

    // The live policy is taken whole or the reply is refused.
    const QJsonObject livePolicy = reply.value(QStringLiteral("livePolicy")).toObject();
    QSet<QString> exclusions;
    QString revision;
    if (!livePolicy.isEmpty()) {
        revision = livePolicy.value(QStringLiteral("revision")).toString();
        const QJsonValue idsValue = livePolicy.value(QStringLiteral("excludedIds"));
        const QJsonArray ids = idsValue.toArray();
        if (!isPolicyRevision(revision) || !idsValue.isArray() || ids.size() > maximumExcludedIds)
            return false;
        for (const QJsonValue &id : ids) {
            const QString normalized = normalizeNumericId(id);
            if (normalized.isEmpty())
                return false;
            exclusions.insert(normalized);
        }
    }

    const QString newScope = accountId + QLatin1Char(':') + version;
    const bool sameSource = newScope == scope && originText == providerOrigin && userName == providerUserName
        && password == providerPassword;
    if (!sameSource) {
        resetProviderSource();
    } else if (livePolicy.isEmpty()) {
        // No policy in the reply keeps the one in force for the same source.
        exclusions = excludedLiveIds;
        revision = livePolicyRevision;
    }
    const bool exclusionsChanged = revision != livePolicyRevision || exclusions != excludedLiveIds;

    providerOrigin = originText;
    providerUserName = userName;
    providerPassword = password;
    sourceVersion = version;
    scope = newScope;
    expiresAt = ends;
    excludedLiveIds = exclusions;
    livePolicyRevision = revision;

    if (exclusionsChanged) {
        dropLiveCatalog();
        excludeLivePolicy(favorites);
    }

    emit q->accessExtended(qlonglong(expiresAt), scope);
    return true;
}

void DesktopRepository::Private::excludeLivePolicy(QVariantList &items) const
{
    if (excludedLiveIds.isEmpty())
        return;
    items.removeIf([this](const QVariant &entry) {
        const QVariantMap item = entry.toMap();
        return item.value(QStringLiteral("kind")).toString() == QLatin1String("live")
            && excludedLiveIds.contains(item.value(QStringLiteral("id")).toString());
    });
}

void DesktopRepository::Private::resetProviderSource()
{
    failPlaybackAttempt(playbackAttempt, playbackAttemptEpoch, QStringLiteral("source_unavailable"));

    // A player closed from here still has its final report saved under this
    // scope. Not once the access has expired: that report is refused, and
    // its grant check would revoke again inside this reset.
    if (!scope.isEmpty() && options.wallClock() < expiresAt) {
        const quint64 generation = sourceGeneration;
        emit q->sourceEnding();
        // A reset inside the final report has already done all of this one.
        if (sourceGeneration != generation)
            return;
    }

    const QString oldScope = scope;
    // Bumped before the aborts below, so that their replies call nothing.
    // The expiry goes too: an aborted reply's grant check would otherwise see
    // it passed and start a second revocation inside this one.
    ++sourceGeneration;
    ++seriesViewGeneration;
    ++epgGeneration;
    detailLoading = false;
    scope.clear();
    loading = false;
    expiresAt = 0;
    abortTaggedRequests(oldScope);

    providerOrigin.clear();
    providerUserName.clear();
    providerPassword.clear();
    sourceVersion.clear();
    livePolicyRevision.clear();
    excludedLiveIds.clear();

    clearCatalogState();
    clearSeriesDetails();
    skipDiskCache = false;
    clearLibrary();
    seriesDetail.clear();
    programmes.clear();
    resetBrowse();
    progressDirty = false;
    ++libraryRevision;
    // Every playback step still on its way is dropped.
    ++playbackAttemptCounter;

    emit q->sourceChanged();
}
