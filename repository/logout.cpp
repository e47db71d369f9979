// Signing out: every reply, rotation and continuation of the old session is
// dropped by its generation, and the repository returns to its signed-out
// state.
#include "repository/desktoprepository_p.h"

#include "analytics/desktopanalytics.h"

void DesktopRepository::logout()
{
    // A pending pairing is dropped and cancelled on the server.
    d->resetPairing(true);

    // A pending playback attempt ends as canceled.
    d->failPlaybackAttempt(d->playbackAttempt, d->playbackAttemptEpoch, QStringLiteral("canceled"));
    d->playerActive = false;

    // The last batch goes with the old token, after the playback attempt was
    // reported and before the epoch grows, so that its final event is in it.
    if (d->hasValidSession())
        d->analytics->recordLogoutAndDetach();

    ++d->analyticsEpoch;
    ++d->sessionGeneration;
    ++d->refreshGeneration;
    ++d->rotationCounter;
    d->rotationInFlight = false;
    d->rotationWaiters.clear();

    d->abortApiRequests();
    d->resetProviderSource();

    d->sessionStore.clear();
    d->session = SessionRecord();
    d->analytics->attachAccount(QString(), QString());
    d->clearPendingSearchEvent();
    d->lastScreenName.clear();

    d->trialCountdownTimer.stop();
    d->trialStatus = 0;
    d->trialRemainingAtReceiptMs = 0;
    d->trialClockAtReceiptMs = 0;
    emit trialCountdownChanged();

    d->account.clear();
    d->welcome.clear();
    d->loading = false;
    d->accountRefreshRunning = false;
    d->rotationInFlight = false;
    d->rotationWaiters.clear();
    d->bootstrapping = false;

    d->errorText.clear();
    d->route = QStringLiteral("home");
    d->query.clear();
    d->category.clear();
    d->country.clear();

    emit accessRevoked();
    emit stateChanged();
}
