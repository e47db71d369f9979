#pragma once

#include "repository/desktoprepository.h"

#include <QElapsedTimer>
#include <QHash>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>
#include <QTimer>

class DesktopAnalytics;
class QNetworkReply;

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

    // Frame
    DesktopRepository *q;
    RepositoryOptions options;
    QNetworkAccessManager network;

    // Local store
    QString dataDirectory;

    // Access
    QTimer accessExpiryTimer;
    QTimer accountRefreshTimer;

    // Service trial
    QTimer trialTimer;
    int trialStatus = 0; // none
    qint64 trialRemainingAtReceiptMs = 0;
    qint64 trialClockAtReceiptMs = 0;

    // Analytics
    DesktopAnalytics *analytics = nullptr;
    quint64 analyticsEpoch = 1;
    QString lastScreenName;

    // Playback attempt
    quint64 playbackAttempt = 0;
    quint64 playbackAttemptEpoch = 0;
    bool playerActive = false;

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
    QElapsedTimer pairingElapsed;
    qint64 pairingStartedAt = 0;
    QTimer pairingPollTimer;
    QTimer pairingCountdownTimer;
    QTimer acknowledgementRetryTimer;
    QPointer<QNetworkReply> pendingPairingReply;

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

    // Catalogue, detail, library, guide
    QString programmeStatus = QStringLiteral("idle");

    // Access expiry
    qint64 expiresAt = 0;
};
