#pragma once

#include "support/fakehttpserver.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// In-memory stand-in for the service API on its own FakeHttpServer, used by
// tests and by the zenvaro-fake-service program.
//
// Each area of the API is a few small handlers over the shared `Data`,
// installed by one install… function that lives in its own file
// (fakeservice_<area>.cpp). Adding an endpoint is a handler plus one `route`
// line. Tests shape answers by changing `data()`, or put a scripted reply in
// front of the handlers with `server().enqueue(...)`; paths the service does
// not know answer 404 with an empty JSON object.
class FakeService : public QObject
{
    Q_OBJECT

public:
    // State shared by every handler. Areas add their members here.
    struct Data
    {
        QJsonObject analyticsConfig = enabledAnalyticsConfig(); // body of GET /analytics/config

        // Analytics uploads and revocations (fakeservice_analytics.cpp). With
        // the account's bearer, POST /me/analytics/events answers
        // `analyticsEventsStatus` with {"accepted": n} (202 by default: on 200
        // the client would send the same events again every 10 s), after
        // `analyticsEventsDelayMs`, or with a body over the client's 16 KiB
        // cap; the next `analyticsEventsToHold` uploads wait for
        // FakeHttpServer::respondHeld. POST /me/analytics/consent answers
        // `analyticsConsentStatus`. Both answer 401 without the bearer.
        struct AnalyticsBatch
        {
            int status = 0;           // the answer given; 0 while held
            QByteArray authorization; // the Authorization header as received
            QJsonObject body;
            QString clientId;
            qint64 sessionId = 0;
            QStringList names; // event names, in the order sent
            QStringList ids;   // event ids, in the order sent
        };
        int analyticsEventsStatus = 202;
        int analyticsEventsDelayMs = 0;
        int analyticsEventsToHold = 0;
        bool analyticsEventsOversized = false;
        int analyticsConsentStatus = 204;
        QList<AnalyticsBatch> analyticsBatches; // every upload received, oldest first
        QStringList revokedClientIds;           // client ids of every revocation answered 2xx
        QString demoDir; // the demo data set folder; empty in tests

        // Time of the dates the service hands out (package end, provider
        // session end, pairing end). Tests share their wall clock with it.
        std::function<qint64()> wallClock = systemClock();

        // Device-code pairing (fakeservice_pairing.cpp).
        struct Pairing
        {
            QString requestId;
            QString deviceSecret;
            QString userCode;
            int polls = 0;
            bool acknowledged = false;
            bool cancelled = false;
        };
        QString webOrigin = builtInWebOrigin(); // the verification pages are named on it
        int pollsBeforeApproval = 2;             // "pending" answers before "authorized"; negative: never
        int pairingIntervalSeconds = 2;
        QList<Pairing> pairings;                 // every pairing started, oldest first

        // The signed-in account (fakeservice_account.cpp). GET /me answers
        // `user` with an "activePackage" ending `packageLifetimeMs` from now
        // unless `user` names one itself.
        // POST /auth/refresh with the refresh token hands out a new pair,
        // named after the first one with the rotation's number, and makes
        // the old one unusable.
        QString accessToken = QStringLiteral("demo-access-token");
        QString refreshToken = QStringLiteral("demo-refresh-token");
        int rotations = 0;
        QString codeSuffix = QStringLiteral("4821");
        QJsonObject user = demoUser();
        QString packageTitle = QStringLiteral("Zenvaro Aylık");
        qint64 packageLifetimeMs = 30LL * 24 * 3600 * 1000;
        QJsonObject welcomeOffer = notEligibleWelcomeOffer(); // body of GET /me/welcome-offer

        // The provider session and the fake provider (fakeservice_provider.cpp).
        // An empty origin names this server itself.
        QString providerOrigin;
        QString providerUserName = QStringLiteral("demo-viewer");
        QString providerPassword = QStringLiteral("demo-secret");
        QString sourceVersion = QStringLiteral("demo-v1");
        qint64 providerSessionLifetimeMs = 12LL * 3600 * 1000;
        QJsonObject livePolicy; // "livePolicy" of the provider session; empty: none

        // The provider per action: a list answered in place of the catalogue,
        // a scripted reply, a delay, or a hold until releaseProviderAction.
        // Otherwise the demo data set's "provider/<action>.json" answers;
        // without a data set, a tiny built-in catalogue. In lists and data
        // set files, artwork addresses on demoArtworkPlaceholder() move to
        // `artworkOrigin` when that is set.
        QHash<QString, QJsonArray> providerLists;
        QHash<QString, FakeReply> providerReplies;
        QHash<QString, int> providerDelaysMs;
        QSet<QString> heldProviderActions;
        QString artworkOrigin;
        // GET /me/provider-session answers this status; any other than 200
        // refuses the provider session.
        int providerSessionStatus = 200;
        // A provider that fails now and then: the next so many requests of
        // an action answer 500 (checked after the credentials, before any
        // scripted reply or hold).
        QHash<QString, int> providerFailures;

        // Series information and short guides (fakeservice_details.cpp), by
        // series or stream id. Unlisted ids answer an empty reply, or, with
        // `generatedDetails` (the demo), a few seasons and a day's guide
        // made from the id.
        QHash<QString, QJsonObject> seriesInfo;   // body of get_series_info
        QHash<QString, QJsonArray> epgListings;   // "epg_listings" of get_short_epg
        bool generatedDetails = false;

        // The personal library (fakeservice_library.cpp): GET
        // /me/personal-library answers these references; PUT and DELETE of
        // favourites and PUT of watched answer `status` with {"ok": ok} and,
        // when both say yes, change the lists.
        struct LibraryChangeAnswer
        {
            int status = 200;
            bool ok = true;
        };
        QJsonArray libraryFavorites;
        QJsonArray libraryWatched;
        int libraryStatus = 200;
        LibraryChangeAnswer favoriteChange;
        LibraryChangeAnswer watchedMark;

        // Streams (fakeservice_streams.cpp): /movie/, /series/ and /live/
        // followed by the provider user name, password and "<id>.<ext>"
        // serve these files; movies and episodes with byte ranges, live
        // channels as one endless chunked reply that sends the clip again
        // and again. Other credentials answer 401; no file, 404.
        QString movieClip;
        QString episodeClip;
        QString liveClip;
        // Faults of the streams: the next `streamsToStall` replies stop after
        // `streamStallAfterBytes` bytes and stay silent with the connection
        // open; the stream ids in `missingStreams` answer 404.
        int streamsToStall = 0;
        qint64 streamStallAfterBytes = 64 * 1024;
        QSet<QString> missingStreams;

        // The welcome choice and the service's trial (fakeservice_welcome.cpp).
        // GET /me carries a "trialCountdown" while `trialStatus` is set; an
        // "active" trial whose end has passed reads "expired".
        QStringList welcomeChoices;                // every choice received, oldest first
        qint64 trialLifetimeMs = 3LL * 3600 * 1000; // the trial that the "trial" choice starts
        QString trialStatus;                       // empty: no "trialCountdown"
        qint64 trialEndsAtMs = 0;
    };

    explicit FakeService(QObject *parent = nullptr);

    bool listen(quint16 port = 0) { return m_server.listen(port); }
    QUrl baseUrl() const { return m_server.baseUrl(); }
    QUrl url(const QString &pathAndQuery) const { return m_server.url(pathAndQuery); }
    FakeHttpServer &server() { return m_server; }
    Data &data() { return m_data; }
    const Data &data() const { return m_data; }

    static QJsonObject enabledAnalyticsConfig();
    // Configurations that must leave analytics off, each with a short name.
    static QList<QPair<QString, QJsonObject>> refusedAnalyticsConfigs();
    static QJsonObject demoUser();
    static QJsonObject notEligibleWelcomeOffer();
    // The campaign offered to a new account, with its catalogue counts.
    static QJsonObject eligibleWelcomeOffer();
    static QString builtInWebOrigin();
    static std::function<qint64()> systemClock();

    // The session a pairing hands out for the account in `data()`.
    QJsonObject sessionObject() const;
    // The body of GET /me/provider-session for the account in `data()`.
    QJsonObject providerSessionObject() const;
    // A QR code of the text as PNG bytes.
    static QByteArray qrPng(const QString &text);

    // The origin of the demo data set's artwork addresses, which the service
    // rewrites to `Data::artworkOrigin`.
    static QString demoArtworkPlaceholder();
    // Provider requests of that action received so far (every action when empty).
    int providerCalls(const QString &action = QString()) const;
    // Held provider requests of that action.
    int heldProviderRequests(const QString &action) const;
    // Answers the oldest held request of that action as it would have been
    // answered unheld; false when none is held.
    bool releaseProviderAction(const QString &action);

signals:
    // Every upload of analytics events, with the event names and the status answered.
    void analyticsEventsReceived(const QStringList &names, int status);

private:
    using Endpoint = FakeReply (FakeService::*)(const RecordedRequest &request);
    void route(const QByteArray &method, const QString &path, Endpoint endpoint);

    // Analytics (fakeservice_analytics.cpp).
    void installAnalytics();
    FakeReply analyticsConfig(const RecordedRequest &request);
    FakeReply analyticsEvents(const RecordedRequest &request);
    FakeReply analyticsConsent(const RecordedRequest &request);

    // Device-code pairing (fakeservice_pairing.cpp).
    void installPairing();
    FakeReply startPairing(const RecordedRequest &request);
    FakeReply pollPairing(const RecordedRequest &request);
    FakeReply acknowledgePairing(const RecordedRequest &request);
    FakeReply cancelPairing(const RecordedRequest &request);
    Data::Pairing *findPairing(const RecordedRequest &request);

    // Account (fakeservice_account.cpp).
    void installAccount();
    bool carriesAccessToken(const RecordedRequest &request) const;
    FakeReply me(const RecordedRequest &request);
    FakeReply refreshSession(const RecordedRequest &request);
    FakeReply providerSession(const RecordedRequest &request);
    FakeReply welcomeOfferReply(const RecordedRequest &request);

    // Welcome choice and trial (fakeservice_welcome.cpp).
    void installWelcome();
    FakeReply welcomeChoice(const RecordedRequest &request);
    void addTrialCountdown(QJsonObject &meReply) const;

    // The fake provider (fakeservice_provider.cpp).
    void installProvider();
    FakeReply playerApi(const RecordedRequest &request);
    bool providerCredentialsMatch(const RecordedRequest &request) const;
    FakeReply providerAnswer(const RecordedRequest &request) const;
    FakeReply demoProviderFile(const QString &action) const;
    // The reply with artwork addresses on demoArtworkPlaceholder() moved to
    // Data::artworkOrigin, when that is set.
    FakeReply withArtworkOrigin(FakeReply reply) const;
    // Series information and short guides (fakeservice_details.cpp).
    FakeReply seriesInfoReply(const QString &seriesId) const;
    FakeReply shortEpgReply(const QString &streamId) const;

    // The personal library (fakeservice_library.cpp).
    void installLibrary();
    FakeReply libraryReply(const RecordedRequest &request);
    FakeReply addFavorite(const RecordedRequest &request);
    FakeReply removeFavorite(const RecordedRequest &request);
    FakeReply markWatched(const RecordedRequest &request);

    // Streams (fakeservice_streams.cpp).
    void installStreams();
    FakeReply streamReply(const RecordedRequest &request);

    Data m_data;
    FakeHttpServer m_server; // after m_data: no handler outlives the state it reads
};
