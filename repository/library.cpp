// The personal library: favourites and watched episodes as the service keeps
// them under /me/personal-library, a copy in the metadata cache, and the
// favourite catalogue rows behind the `favorites` property. Favourites change
// only for what the service confirms.
#include "repository/desktoprepository_p.h"

#include "analytics/analyticsschema.h"
#include "catalog/primitives.h"
#include "catalog/references.h"
#include "repository/libraryentries.h"
#include "store/metadatacache.h"

#include <QJsonArray>

namespace {

// A cached favourites list longer than this is not shown, and a reply that exceeds this limit or
// the next is ignored whole, not cut to size.
constexpr qsizetype favoriteLimit = 500;
constexpr qsizetype watchedLimit = 20000;

const QString &libraryCacheName()
{
    static const QString name = QStringLiteral("library");
    return name;
}

const QString &favoritesPath()
{
    static const QString path = QStringLiteral("/me/personal-library/favorites");
    return path;
}

// A missing key reads as an empty text, so comparing a kind or an id against it simply does not
// match and callers need no separate check.
QString text(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toString();
}

// "kind::id": the key of a favourite reference.
QString favoriteKey(const QVariantMap &reference)
{
    return text(reference, "kind") + QStringLiteral("::") + text(reference, "id");
}

// Episodes are left out because toggleFavorite turns an episode into its series before a reference
// is made.
bool isFavoriteKind(const QString &kind)
{
    return kind == QLatin1String("live") || kind == QLatin1String("movie") || kind == QLatin1String("series");
}

} // namespace

// One favourite toggle: the references still to send, one after another.
struct DesktopRepository::Private::FavoriteChange
{
    QList<QVariantMap> references;
    // Index of the reference to send next. It moves on after a confirmed reply, so it also counts
    // the references already confirmed.
    qsizetype next = 0;
    bool adding = false;
    // Scope and source generation from when the change was built. Each reply is checked against
    // them, so an answer that arrives after a switch of account or source changes nothing.
    QString scope;
    quint64 source = 0;
    quint64 epoch = 0;
    // Built before the first request and sent once, after the last reference is confirmed, however
    // many references the change holds.
    QVariantMap analyticsParams;
};

// Works in two stages: the cached copy fills the state when the held library belongs to another
// scope, then a request asks the service for the current one. libraryArrived replaces the cached
// references and watched keys with the reply.
void DesktopRepository::Private::loadLibrary(bool force)
{
    const QString libraryFor = scope;
    const quint64 source = sourceGeneration;
    if (!grantValid(libraryFor, source))
        return;

    if (libraryScope != libraryFor) {
        // The cached copy first, so a new scope shows its favourites at once.
        const QVariantMap cached =
            readCache(dataDirectory, libraryFor, libraryCacheName(), expiresAt, options.wallClock()).toMap();
        const QVariantList cachedFavorites = cached.value(QStringLiteral("favorites")).toList();
        // The cached rows are taken or refused as a whole. A single invalid reference, an episode
        // or an excluded live channel is enough to ignore the copy, and libraryScope then keeps
        // its old value.
        const bool acceptable = cachedFavorites.size() <= favoriteLimit
            && std::all_of(cachedFavorites.cbegin(), cachedFavorites.cend(), [&](const QVariant &entry) {
                   const QVariantMap item = entry.toMap();
                   const QString kind = text(item, "kind");
                   return isValidItemReference(item, libraryFor) && kind != QLatin1String("episode")
                       && !(kind == QLatin1String("live") && excludedLiveIds.contains(text(item, "id")));
               });
        if (acceptable) {
            favorites = cachedFavorites;
            // References are filtered one by one, unlike the rows above. One of another source
            // version is skipped while the rows stay on show.
            for (const QVariant &entry : cached.value(QStringLiteral("references")).toList()) {
                const QVariantMap reference = entry.toMap();
                if (text(reference, "sourceVersion") == sourceVersion && isFavoriteKind(text(reference, "kind"))
                    && !normalizeNumericId(QJsonValue::fromVariant(reference.value(QStringLiteral("id"))))
                            .isEmpty())
                    favoriteReferences.insert(favoriteKey(reference), reference);
            }
            for (const QVariant &key : cached.value(QStringLiteral("watched")).toList())
                watchedKeys.insert(key.toString());
            libraryScope = libraryFor;
            notify();
        }
    }

    if (!force && libraryScope == libraryFor && favoriteReferences.isEmpty() && !favorites.isEmpty())
        return;
    // The revision is noted before the request leaves. If a toggle is confirmed while the reply is
    // under way, the numbers differ and libraryArrived drops the older snapshot instead of undoing
    // the toggle.
    const int revision = libraryRevision;
    api(QStringLiteral("/me/personal-library"), "GET", QJsonObject(),
        [this, libraryFor, source, revision](int status, QJsonDocument document) {
            libraryArrived(libraryFor, source, revision, status, document);
        });
}

// Replaces the held library with the service's reply, or leaves it untouched: every refusal
// returns before the first assignment. A reply with 501 favourites is refused even when its
// watched list is fine.
void DesktopRepository::Private::libraryArrived(const QString &requestScope, quint64 requestSource,
                                                int requestRevision, int status, const QJsonDocument &document)
{
    if (!grantValid(requestScope, requestSource) || status != 200)
        return;
    const QJsonObject body = document.object();
    const QJsonValue favoritesValue = body.value(QStringLiteral("favorites"));
    const QJsonValue watchedValue = body.value(QStringLiteral("watched"));
    if (!favoritesValue.isArray() || !watchedValue.isArray() || favoritesValue.toArray().size() > favoriteLimit
        || watchedValue.toArray().size() > watchedLimit)
        return;
    // A change the service confirmed after this request was sent wins.
    if (libraryRevision != requestRevision)
        return;

    favoriteReferences = parseLibraryEntries(favoritesValue.toArray(), false, sourceVersion).favorites;
    watchedKeys = parseLibraryEntries(watchedValue.toArray(), true, sourceVersion).watched;
    // The reply has just replaced the whole set, so keys in watchedPending are added back. Without
    // this an episode missing from the reply would lose its watched state.
    watchedKeys.unite(watchedPending);
    libraryScope = requestScope;
    // Counting an accepted load as a change settles overlapping loads. If two were sent at
    // revision 4, the first reply makes it 5 and the second is dropped.
    ++libraryRevision;

    // The kinds are gathered in a set first, so ensureCatalog runs once for each kind and not once
    // for each favourite.
    QSet<QString> kinds;
    for (const QVariantMap &reference : std::as_const(favoriteReferences))
        kinds.insert(text(reference, "kind"));
    for (const QString &kind : std::as_const(kinds))
        ensureCatalog(kind, false, {});
    resolveLibrary();
}

// Turns references into catalogue rows, stores the result in the cache and rebuilds. A reference
// whose row the catalogue does not have is left out of the shown list but stays in
// favoriteReferences, so a later call can still resolve it.
void DesktopRepository::Private::resolveLibrary()
{
    QVariantList kept;
    QSet<QString> keptKeys;
    for (const QVariantMap &reference : std::as_const(favoriteReferences)) {
        const QString kind = text(reference, "kind");
        QString id = text(reference, "id");
        // Several live ids can lead to one channel through liveAliases. If 15 is an alias of 12
        // and both are stored, both find row 12, and keptKeys lets it in once.
        if (kind == QLatin1String("live"))
            id = liveAliases.value(id, id);
        const QVariantMap row = catalogItemById(kind, id);
        if (row.isEmpty() || keptKeys.contains(itemKey(row)))
            continue;
        keptKeys.insert(itemKey(row));
        kept.append(row);
    }
    // Rows are published and cached only when the references belong to the current scope.
    // Otherwise the cache entry of the current scope would be overwritten with another library's
    // content.
    if (libraryScope == scope) {
        favorites = kept;
        QVariantList watched;
        watched.reserve(watchedKeys.size());
        for (const QString &key : std::as_const(watchedKeys))
            watched.append(key);
        const QVariantMap entry{{QStringLiteral("favorites"), favorites},
                                {QStringLiteral("references"), libraryReferences()},
                                {QStringLiteral("watched"), watched}};
        writeCache(dataDirectory, scope, libraryCacheName(), entry, expiresAt, options.wallClock());
    }
    rebuild();
}

// Builds the form the service stores, with the "source" and "sourceVersion" values that
// parseLibraryEntries demands when the reference comes back. Note the spelling: items carry
// "seriesID", references "seriesId".
QVariantMap DesktopRepository::Private::makeLibraryReference(const QVariantMap &item) const
{
    QVariantMap reference{{QStringLiteral("source"), QStringLiteral("personal")},
                          {QStringLiteral("sourceVersion"), sourceVersion},
                          {QStringLiteral("kind"), item.value(QStringLiteral("kind"))},
                          {QStringLiteral("id"), item.value(QStringLiteral("id"))}};
    if (!text(item, "extension").isEmpty())
        reference.insert(QStringLiteral("extension"), item.value(QStringLiteral("extension")));
    // The key is added for episodes alone. parseLibraryEntries refuses a favourite that merely
    // contains "seriesId", even with an empty value.
    if (text(item, "kind") == QLatin1String("episode"))
        reference.insert(QStringLiteral("seriesId"), item.value(QStringLiteral("seriesID")));
    return reference;
}

// The order is that of the hash, so it carries no meaning and can differ between runs.
QVariantList DesktopRepository::Private::libraryReferences() const
{
    QVariantList references;
    references.reserve(favoriteReferences.size());
    for (const QVariantMap &reference : favoriteReferences)
        references.append(reference);
    return references;
}

void DesktopRepository::Private::clearLibrary()
{
    favoriteReferences.clear();
    watchedKeys.clear();
    watchedPending.clear();
    favorites.clear();
    // With no scope held, the next loadLibrary for a valid scope reads the cached copy again. The
    // cache itself is not touched here.
    libraryScope.clear();
}

void DesktopRepository::toggleFavorite(const QVariantMap &item)
{
    // An episode's heart is its series'.
    QVariantMap subject = item;
    if (text(item, "kind") == QLatin1String("episode")) {
        subject.insert(QStringLiteral("kind"), QStringLiteral("series"));
        subject.insert(QStringLiteral("id"), item.value(QStringLiteral("seriesID")));
        // The subject is now the series itself, so it must not name a parent series as well.
        subject.insert(QStringLiteral("seriesID"), QString());
    }
    // The direction is fixed before the item is resolved. A change of the favourites before the
    // callback runs therefore cannot turn a removal into an addition.
    const bool wasFavorite = isFavorite(subject);
    const quint64 epoch = d->analyticsEpoch;

    d->canonical(subject, [this, subject, wasFavorite, epoch](QVariantMap resolved) {
        if (resolved.isEmpty())
            return;
        auto change = std::make_shared<Private::FavoriteChange>();
        change->adding = !wasFavorite;
        change->scope = d->scope;
        change->source = d->sourceGeneration;
        change->epoch = epoch;
        const QString kind = text(resolved, "kind");
        const QString id = text(resolved, "id");
        if (wasFavorite) {
            // Every variant stored for a channel goes with it.
            for (const QVariantMap &reference : std::as_const(d->favoriteReferences)) {
                QString referenceId = text(reference, "id");
                // Stored ids pass through the same alias table as in resolveLibrary. With 12 and
                // 15 both leading to channel 12, removing it collects both references; deleting
                // just one would leave the heart set.
                if (kind == QLatin1String("live"))
                    referenceId = d->liveAliases.value(referenceId, referenceId);
                if (text(reference, "kind") == kind && referenceId == id)
                    change->references.append(reference);
            }
        } else {
            change->references.append(d->makeLibraryReference(resolved));
        }
        change->analyticsParams = analyticsContentParams(resolved, analyticsContentId(subject));
        d->sendFavoriteChange(change);
    });
}

// Sends one reference at a time: each confirmed reply advances the index and calls this method
// again. Past the end it reports the event and resolves the rows. An empty list sends no request
// and no event but still resolves.
void DesktopRepository::Private::sendFavoriteChange(std::shared_ptr<FavoriteChange> change)
{
    if (change->next >= change->references.size()) {
        if (!change->references.isEmpty()) {
            q->forwardAnalyticsEvent(change->adding ? QStringLiteral("add_to_wishlist")
                                                    : QStringLiteral("remove_from_wishlist"),
                                     change->analyticsParams, change->epoch);
        }
        ++libraryRevision;
        resolveLibrary();
        return;
    }
    const QVariantMap reference = change->references.at(change->next);
    api(favoritesPath(), change->adding ? "PUT" : "DELETE",
        QJsonObject{{QStringLiteral("ref"), QJsonObject::fromVariantMap(reference)}},
        [this, change, reference](int status, QJsonDocument document) {
            if (!grantValid(change->scope, change->source))
                return;
            // A success status is not enough: the body must hold "ok" as the JSON value true. A
            // 200 with an empty body, or with the text "true", counts as a failure.
            const bool confirmed = status >= 200 && status <= 299
                && document.object().value(QStringLiteral("ok")) == QJsonValue(true);
            if (!confirmed) {
                // What the service confirmed before stays; nothing is restored.
                setErrorMessage(QStringLiteral("Listen güncellenemedi."));
                return;
            }
            if (change->adding)
                favoriteReferences.insert(favoriteKey(reference), reference);
            else
                favoriteReferences.remove(favoriteKey(reference));
            // Raised for each confirmed reference, not once for the change, so a library request
            // sent between two of them is also recognised as outdated.
            ++libraryRevision;
            ++change->next;
            sendFavoriteChange(change);
        });
}

// Looks in the shown rows, not in favoriteReferences, so a reference without a catalogue row does
// not count. An item of another scope is never a favourite, even with an equal id.
bool DesktopRepository::isFavorite(const QVariantMap &item) const
{
    if (text(item, "scope") != d->scope)
        return false;
    QString kind = text(item, "kind");
    QString id = text(item, "id");
    if (kind == QLatin1String("episode")) {
        kind = QStringLiteral("series");
        id = text(item, "seriesID");
    }
    return std::any_of(d->favorites.cbegin(), d->favorites.cend(), [&](const QVariant &entry) {
        const QVariantMap favorite = entry.toMap();
        return text(favorite, "kind") == kind && text(favorite, "id") == id;
    });
}

bool DesktopRepository::isWatched(const QVariantMap &item) const
{
    // The empty scope is tested on its own because an item without a scope would otherwise match
    // the signed-out state.
    if (d->scope.isEmpty() || text(item, "scope") != d->scope)
        return false;
    return d->watchedKeys.contains(itemKey(item));
}
