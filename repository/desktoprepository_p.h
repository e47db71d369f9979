#pragma once

#include "repository/browsetasks.h"
#include "repository/cataloguetasks.h"
#include "repository/desktoprepository.h"
#include "store/sessionrecord.h"
#include "store/sessionstore.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

class DesktopAnalytics;
class QIODevice;
class QNetworkReply;

// Appends what the device has ready to the buffer; storage that must grow is
// wiped before it is released, so no stale copy of a body stays in freed memory.
void appendReplyBytes(QByteArray &buffer, QIODevice *device);

// All state of the repository. Members are grouped by area, in the order they
// are built; they are destroyed in reverse, so the network access manager and
// the stores outlive everything that uses them.
class DesktopRepository::Private
{
public:
    Private(DesktopRepository *q, RepositoryOptions options);
    ~Private();

    Private(const Private &) = delete;
    Private &operator=(const Private &) = delete;

    // Sets the error text and always notifies, even when it is unchanged.
    void setErrorMessage(const QString &message);
    void notify() { emit q->stateChanged(); }

    bool busy() const { return loading || detailLoading || accountRefreshRunning; }
    // The loading flag once an account refresh ends: a catalogue load still
    // running keeps it, so that busy holds and the periodic refresh waits.
    bool catalogueStillLoading() const { return !catalogWaiters.isEmpty(); }
    bool hasValidSession() const;

    // Timer handlers.
    void checkAccessExpiry();
    void refreshAccountOnTimer();
    void tickTrialCountdown();
    void handleApplicationState(Qt::ApplicationState state);
    void pollDeviceToken();
    void retryAcknowledgement();
    void tickPairingCountdown();
    void rebuildBrowsePage();

    // Request core (requestcore.cpp). The callback gets the HTTP status (0:
    // refused before sending, or a transport failure below 400) and the
    // parsed, bounded JSON body (empty when there is none or it is refused).
    using ApiCallback = std::function<void(int status, QJsonDocument document)>;
    void request(const QUrl &url, const QByteArray &method, const QJsonObject &body, const QString &bearer,
                 ApiCallback callback, const QString &tag = QString());
    // Aborts every in-flight reply sent with that tag; their callers hear nothing.
    void abortTaggedRequests(const QString &tag);
    void requestFinished(QNetworkReply *reply, quint64 generation, const std::shared_ptr<QByteArray> &buffer,
                         const ApiCallback &callback);
    bool acceptsRequestUrl(const QUrl &url) const;
    void abortApiRequests();

    // Authenticated calls and token rotation (authcalls.cpp).
    QUrl apiUrl(const QString &path) const;
    void api(const QString &path, const QByteArray &method, const QJsonObject &body, ApiCallback callback,
             bool retried = false);
    // As above; `dropped` runs when the reply is dropped because the provider
    // source or the scope changed while the session stayed the same.
    void api(const QString &path, const QByteArray &method, const QJsonObject &body, ApiCallback callback,
             bool retried, std::function<void()> dropped);
    void rotate(std::function<void(bool)> done);
    // Reports a pending playback attempt as failed, once.
    void failPlaybackAttempt(quint64 attempt, quint64 epoch, const QString &reason);

    // Device-code pairing (pairing.cpp).
    void beginPairing(bool email);
    void resetPairing(bool force);
    void ackPairing();
    void pairingFailed();
    // A full reset that leaves the given status word on screen.
    void endPairing(const QString &status);
    qint64 pairingElapsed() const;
    QJsonObject pairingBody() const;
    bool pairingPollAllowed() const;
    void cancelPairingOnServer(const QString &requestId, const QString &deviceSecret);
    void deviceAuthRequest(const QString &path, const QJsonObject &body, quint64 generation, ApiCallback done);
    void handleStartReply(int status, const QJsonObject &reply);
    void handleTokenReply(int status, const QJsonObject &reply);
    // What a pairing does when its account load ends.
    std::function<void(bool)> pairingBootstrapDone();

    // Account refresh and viewing access (account.cpp).
    struct RefreshStep
    {
        quint64 refresh = 0;
        quint64 session = 0;
        bool force = false;
        std::function<void(bool)> done;
    };
    void refreshAccount(bool force, std::function<void(bool)> done);
    void revokeAccess();
    bool grantValid(const QString &scope, quint64 sourceGeneration);
    bool refreshCurrent(const RefreshStep &step) const;
    std::function<void()> refreshDropped(const RefreshStep &step);
    void accountReplied(const RefreshStep &step, int status, const QJsonObject &reply);
    void providerSessionReplied(const RefreshStep &step, int status, const QJsonObject &reply);
    void afterProviderSession(const RefreshStep &step, bool ok);
    void welcomeOfferReplied(const RefreshStep &step, int status, const QJsonObject &reply);
    void finishRefresh(const RefreshStep &step);
    void failRefresh(const RefreshStep &step, const QString &message, bool revoke = false);

    // Welcome offer (welcomeoffer.cpp): true when the object is exactly the
    // known campaign; it then replaces the welcome state.
    bool parseWelcomeOffer(const QJsonObject &offer);

    // Welcome choice (welcomechoice.cpp).
    void chooseWelcome(bool monthly, int users);
    void welcomeChoiceReplied(bool monthly, int users, quint64 epoch, int status, const QJsonObject &reply);

    // Service trial countdown (trialcountdown.cpp): takes the account reply's
    // "trialCountdown" value; the seconds left run on the trial clock.
    void applyTrialStatus(const QJsonValue &trialCountdown);
    qint64 trialSecondsLeft() const;

    // Analytics hooks: a screen view, sent once per screen while analytics runs.
    void recordScreenView(const QString &screen);
    // Analytics hooks (analyticshooks.cpp): the configuration request at
    // start, and the first screen view once the configuration turns analytics on.
    void startAnalytics();
    void onAnalyticsStateChanged();
    void deferredScreenView(quint64 epoch);
    // "player" while the player is active, else the current route.
    QString currentScreen() const;
    // Drops the search event the page search has not sent yet.
    void clearPendingSearchEvent();

    // Provider session and requests (providersession.cpp, providerrequest.cpp).
    bool applyProviderSession(const QJsonObject &reply);
    void resetProviderSource();
    static bool isCleanString(const QJsonValue &value, int maximumLength);
    // Removes the live items whose id the live policy excludes, keeping the order of the rest.
    void excludeLivePolicy(QVariantList &items) const;
    void providerRequest(const QString &action, const QString &id, ApiCallback done);

    // Catalogue loading and caching (catalogue.cpp).
    struct CatalogPair; // the two lists of one provider load
    struct CatalogLoad  // what every step of one load carries
    {
        QString kind;
        QString scope;
        quint64 source = 0;
        quint64 liveExclusions = 0; // liveExclusionChanges when the load began
    };
    void ensureCatalog(const QString &kind, bool force, std::function<void(bool)> done);
    void catalogReplyArrived(const std::shared_ptr<CatalogPair> &pair, bool isCategories, const CatalogLoad &load,
                             int status, const QJsonDocument &document);
    void catalogWorkerFinished(const CatalogLoad &load, CatalogLoadResult result);
    void finishCatalogLoad(const CatalogLoad &load, bool ok, CatalogRows rows);
    void catalogCacheLoaded(const CatalogLoad &load, CatalogCacheResult result);
    // Lines live rows up again while the exclusions changed since `load`
    // began, then hands the rows on.
    void relineLiveCatalog(const CatalogLoad &load, QList<CatalogItem> beforeLineup,
                           std::function<void(CatalogRows)> install);
    // Takes the kind's waiters; the loading flag then says whether any kind still waits.
    QList<std::function<void(bool)>> takeCatalogWaiters(const QString &kind);
    // Installs the rows with their aliases and load time and resolves the library against them.
    void installLoadedCatalog(const QString &kind, CatalogRows rows, qint64 loadedAt);
    void installCatalog(const QString &kind, CatalogRows rows);
    QVariantMap catalogItemById(const QString &kind, const QString &id) const;
    QVariantList allCatalogItems() const;
    // Every kind back to absent (a provider-source reset); waiters are dropped uncalled.
    void clearCatalogState();
    // The live exclusions changed: only the live rows go.
    void dropLiveCatalog();
    // Marks the kind as failed and shows the catalogue failure message.
    void failCatalogLoad(const QString &kind);
    // Whether a kind that the current route shows has failed since its last load.
    bool routeCatalogFailed() const;
    // Runs `handler` on the GUI thread with the task's result.
    template<typename Result, typename Handler>
    void watchTask(QFuture<Result> future, Handler handler);

    // Routes, pages and filters (browse.cpp).
    void loadRoute(bool force);
    void rebuild();
    void resetBrowse();
    QVariantList routeItems() const;
    void rebuildFinished(quint64 generation, const QString &requestQuery, BrowsePage page);
    // items, matchCount and hasMore from filteredRows and the visible window.
    void showVisibleRows();
    QString sectionTitle() const;

    // Quick search (quicksearch.cpp).
    void quickSearchFinished(const QString &searchQuery, quint64 generation, quint64 epoch, QVariantList results);

    // True while `counter` keeps the value it has now and the session, the
    // provider source and the scope stay those of now (seriesdetail.cpp).
    std::function<bool()> stepStillCurrent(const quint64 &counter) const;

    // Item resolution and series detail (seriesdetail.cpp).
    using ItemCallback = std::function<void(QVariantMap)>;
    // Calls `done` once with the stored catalogue item of the reference, or
    // with an empty map; synchronously when the reference is refused.
    void canonical(const QVariantMap &item, ItemCallback done);
    // The series' detail from memory, the disk cache or the provider. Stops
    // without calling `done` when `isCurrent` (may be empty) says no, when the
    // detail generation moved on or the grant is gone.
    void getDetail(const QVariantMap &item, ItemCallback done, std::function<bool()> isCurrent, bool force,
                   bool quiet);
    // Stores a loaded detail; at most 24 are kept, the oldest load goes first.
    void storeSeriesDetail(const QString &seriesId, const QVariantMap &detail, qint64 loadedAt);
    // Whether a detail read from disk belongs to that series and scope.
    static bool seriesDetailConsistent(const QString &seriesId, const QString &scope, const QVariantMap &detail);
    // The series-detail state of the provider source, emptied.
    void clearSeriesDetails();

    // Personal library (library.cpp).
    void loadLibrary(bool force);
    void resolveLibrary();
    void libraryArrived(const QString &requestScope, quint64 requestSource, int requestRevision, int status,
                        const QJsonDocument &document);
    QVariantMap makeLibraryReference(const QVariantMap &item) const;
    // The stored favourite references, one map per entry, in the hash's order.
    QVariantList libraryReferences() const;
    struct FavoriteChange;
    void sendFavoriteChange(std::shared_ptr<FavoriteChange> change);
    // The library state of the provider source, emptied.
    void clearLibrary();

    // Progress saving and watched marks (progresssaving.cpp).
    QVariantMap resolvePlayedItem(const QVariantMap &item) const;
    void markWatched(const QVariantMap &episode);

    // Playback grant (playback.cpp). What every step of one attempt carries.
    struct PlaybackStep
    {
        quint32 attempt = 0;
        bool refresh = false;
        bool tracked = false; // the playback tracker was told about this attempt
        QString scope;
        quint64 epoch = 0;
        qint64 startedAt = 0;
        QVariantMap item;
    };
    void playback(const QVariantMap &item, bool refresh);
    void continuePlayback(const PlaybackStep &step, bool accountOk);
    void emitPlaybackReady(const PlaybackStep &step, const QVariantMap &item);
    // The provider's address of the item's stream; invalid when it cannot be built.
    QUrl streamAddress(const QVariantMap &item) const;

    // Opens a web page in the system's browser; true when the opener reports
    // success. Tests put their own in place.
    std::function<bool(const QUrl &)> openUrl;
    // The application's active state; empty when the application object is
    // not a QGuiApplication. Tests put their own in place.
    std::function<Qt::ApplicationState()> applicationState;

    // Frame
    DesktopRepository *q;
    RepositoryOptions options;
    QNetworkAccessManager network;

    // Local store
    QString dataDirectory;
    SessionStore sessionStore{QString(), false}; // set up with the data directory

    // Access
    QTimer accessExpiryTimer;
    QTimer accountRefreshTimer;

    // Service trial
    QTimer trialCountdownTimer;
    int trialStatus = 0; // none
    qint64 trialRemainingAtReceiptMs = 0;
    qint64 trialClockAtReceiptMs = 0;

    // Analytics
    DesktopAnalytics *analytics = nullptr;
    quint64 analyticsEpoch = 1;
    QString lastScreenName;

    // Playback attempt: the attempt the playback tracker was told about and
    // not yet told the outcome of (0: none), with its analytics epoch.
    quint64 playbackAttempt = 0;
    quint64 playbackAttemptEpoch = 0;
    bool playerActive = false;
    // +1 on every playback request and every provider-source reset; each step
    // of a playback stops once it has moved on.
    quint32 playbackAttemptCounter = 0;
    // A resume entry was written since the player last closed.
    bool progressDirty = false;

    // Pairing
    QString pairingRequestId;
    QString pairingDeviceSecret;
    QString pairingUserCode;
    QString pairingQrSource;
    QString pairingStatus;
    quint64 pairingGeneration = 0;
    bool pairingTokenReceived = false;
    bool emailLoginPending = false;
    int pairingSecondsLeft = 180;
    int pairingPollIntervalSeconds = 2;
    int pairingAckAttempts = 0;
    QElapsedTimer pairingElapsedTimer;
    qint64 pairingStartedAt = 0;
    QTimer pairingPollTimer;
    QTimer pairingCountdownTimer;
    QTimer acknowledgementRetryTimer;
    QPointer<QNetworkReply> pendingPairingReply;

    // Session
    SessionRecord session;

    // Provider
    QString providerOrigin;
    QString providerUserName;
    QString providerPassword;
    QString sourceVersion;
    QString livePolicyRevision;
    QSet<QString> excludedLiveIds;
    QString scope;

    // Request core
    quint64 sessionGeneration = 0;
    quint64 sourceGeneration = 0;
    QHash<QNetworkReply *, QPointer<QNetworkReply>> apiReplies;
    QHash<QNetworkReply *, QString> replyTags;

    // Flags
    bool bootstrapping = true;
    bool loading = false;
    bool detailLoading = false;
    bool posterSoundEnabled = true;
    bool rotationInFlight = false;
    bool accountRefreshRunning = false;
    quint64 refreshGeneration = 0;

    // Browsing
    int visibleRows = 96;
    QString errorText;
    QString route = QStringLiteral("home");
    QString query;
    QString category;
    QString country;
    QVariantMap account;
    QVariantMap hero;
    QVariantMap seriesDetail;
    QVariantMap welcome;
    QVariantList shelves;
    QVariantList items;
    QVariantList categories;
    QVariantList countries;
    QVariantList favorites;
    QVariantList programmes;
    QVariantList heroes;
    int libraryRevision = 0;
    int rowCount = 0;
    int matchCount = 0;
    int browseRevision = 0;
    bool hasMore = false;
    bool loadingMore = false;
    QTimer rebuildTimer;

    // Token rotation
    QList<std::function<void(bool)>> rotationWaiters;
    quint64 rotationCounter = 0;

    // Catalogue, detail, library, guide
    QString programmeStatus = QStringLiteral("idle");

    // Access expiry
    qint64 expiresAt = 0;

    // Catalogue, per kind ("movie", "series", "live")
    QHash<QString, QVariantList> catalogRows;
    QHash<QString, CatalogIndex> catalogIndex;
    QHash<QString, qint64> catalogLoadedAt;
    // Present exactly while a cache read or a provider load of the kind runs.
    QHash<QString, QList<std::function<void(bool)>>> catalogWaiters;
    QSet<QString> catalogCacheTried;
    QHash<QString, quint64> catalogLoadEpoch;
    // Kinds whose last load failed; a kind leaves when it is installed again.
    QSet<QString> catalogFailedKinds;
    LiveAliases liveAliases;
    // +1 whenever an accepted provider session changes the live exclusions.
    quint64 liveExclusionChanges = 0;

    // Browse page
    QVariantList filteredRows;
    quint64 pageGeneration = 0;
    quint64 pageTasksStarted = 0; // for tests: page tasks begun
    bool searchEventPending = false;
    quint64 searchEventEpoch = 0;

    // Quick search
    quint64 searchGeneration = 0;
    QVariantList searchResults;

    // Series detail: series id -> detail and its load time (wall clock).
    QHash<QString, QVariantMap> seriesDetails;
    QHash<QString, qint64> seriesLoadedAt;
    QSet<QString> seriesInFlight;
    bool skipDiskCache = false;
    quint64 detailGeneration = 0;
    quint64 seriesViewGeneration = 0;

    // Programme guide
    quint64 epgGeneration = 0;

    // Personal library: favourite references by library key ("kind::id"),
    // watched episodes' keys, marks in flight, and the scope last installed.
    QHash<QString, QVariantMap> favoriteReferences;
    QSet<QString> watchedKeys;
    QSet<QString> watchedPending;
    QString libraryScope;
};

template<typename Result, typename Handler>
void DesktopRepository::Private::watchTask(QFuture<Result> future, Handler handler)
{
    auto *watcher = new QFutureWatcher<Result>(q);
    QObject::connect(watcher, &QFutureWatcherBase::finished, q,
                     [watcher, handler = std::move(handler)]() mutable {
                         // Taken, not copied: the watcher keeps no reference to
                         // free later on this thread.
                         Result result = watcher->future().takeResult();
                         watcher->deleteLater();
                         handler(std::move(result));
                     });
    watcher->setFuture(future);
}
