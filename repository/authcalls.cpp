// Authenticated service calls: the bearer token, replies of an older session,
// source or scope dropped, and one token rotation with one retry on 401.
#include "repository/desktoprepository_p.h"

#include "analytics/desktopanalytics.h"

// QUrl::resolved follows the relative-reference rules, so a path with a leading slash replaces the
// whole path of the base URL instead of being appended to it.
QUrl DesktopRepository::Private::apiUrl(const QString &path) const
{
    return options.apiBaseUrl.resolved(QUrl(path));
}

// For callers with nothing to end when their reply is dropped: with an empty dropped function,
// drop does nothing.
void DesktopRepository::Private::api(const QString &path, const QByteArray &method, const QJsonObject &body,
                                     ApiCallback callback, bool retried)
{
    api(path, method, body, std::move(callback), retried, {});
}

void DesktopRepository::Private::api(const QString &path, const QByteArray &method, const QJsonObject &body,
                                     ApiCallback callback, bool retried, std::function<void()> dropped)
{
    // This answer comes before api returns, so a caller must have its own state ready before the
    // call.
    if (!isValidSession(session)) {
        callback(401, QJsonDocument());
        return;
    }
    // These values are what the reply is checked against. A rotation replaces session but leaves
    // sessionGeneration alone, so a request sent before it still counts as current.
    const quint64 generation = sessionGeneration;
    const quint64 source = sourceGeneration;
    const QString sentScope = scope;
    const QString token = session.accessToken;
    const auto current = [this, generation, source, sentScope] {
        return generation == sessionGeneration && source == sourceGeneration && sentScope == scope
            && isValidSession(session);
    };
    // A sign-out or a new session silences the caller; a changed source or
    // scope under the same session is reported to callers that must end a step.
    const auto drop = [this, generation, dropped] {
        if (dropped && generation == sessionGeneration)
            dropped();
    };

    request(
        apiUrl(path), method, body, token,
        [this, path, method, body, callback, retried, token, current, drop, dropped](int status,
                                                                                    QJsonDocument document) {
            if (!current()) {
                drop();
                return;
            }
            if (status != 401) {
                // The callback still gets the 403 after access is revoked.
                if (status == 403)
                    revokeAccess();
                callback(status, document);
                return;
            }
            // Say two requests go out with the same token and both get 401. The first rotates it;
            // if the second's 401 arrives after that, the tokens differ here and it is sent again
            // without a second rotation. Status 0 tells the caller that no usable answer came.
            if (session.accessToken != token) {
                // Another rotation renewed the token meanwhile.
                if (retried)
                    callback(0, QJsonDocument());
                else
                    api(path, method, body, callback, true, dropped);
                return;
            }
            // The retry was refused with a token that is still the current one, so another
            // rotation is not tried and the session ends.
            if (retried) {
                failPlaybackAttempt(playbackAttempt, playbackAttemptEpoch, QStringLiteral("access_denied"));
                q->logout();
                return;
            }
            // The rotation takes a round trip of its own, so the request is checked for being
            // current once more before it is repeated.
            rotate([this, path, method, body, callback, current, drop, dropped](bool renewed) {
                if (!current()) {
                    drop();
                    return;
                }
                if (renewed)
                    api(path, method, body, callback, true, dropped);
                else
                    callback(0, QJsonDocument());
            });
        },
        sentScope);
}

// Runs one refresh for however many requests ask: the first caller sends it, later ones only add
// themselves to rotationWaiters.
void DesktopRepository::Private::rotate(std::function<void(bool)> done)
{
    rotationWaiters.append(std::move(done));
    if (rotationInFlight)
        return;
    rotationInFlight = true;
    const quint64 rotation = ++rotationCounter;
    const quint64 generation = sessionGeneration;
    const SessionRecord sent = session;

    request(apiUrl(QStringLiteral("/auth/refresh")), "POST",
            QJsonObject{{QStringLiteral("refreshToken"), sent.refreshToken}}, QString(),
            [this, rotation, generation, sent](int status, QJsonDocument document) {
                // A reply counts only for the latest rotation and for the account and refresh
                // token it was sent with.
                if (rotation != rotationCounter || generation != sessionGeneration || !isValidSession(session)
                    || session.accountID != sent.accountID || session.refreshToken != sent.refreshToken)
                    return;

                const SessionRecord renewed = parseSessionRecord(document.object());
                // Saving comes last in the chain, so only a valid record of the same account
                // reaches the store. If saving fails, the old session stays and the waiters get
                // false.
                const bool success = status == 200 && isValidSession(renewed)
                    && renewed.accountID == sent.accountID && session.refreshToken == sent.refreshToken
                    && sessionStore.save(renewed);
                if (success) {
                    session = renewed;
                    analytics->attachAccount(session.accessToken, session.accountID);
                }

                // The flag and the list are reset before any waiter runs, so a waiter that needs
                // another rotation can start one.
                rotationInFlight = false;
                const QList<std::function<void(bool)>> waiters = std::exchange(rotationWaiters, {});
                // A refused refresh token ends the session; the waiters are let go without a call.
                if (status == 401 || status == 403) {
                    failPlaybackAttempt(playbackAttempt, playbackAttemptEpoch, QStringLiteral("access_denied"));
                    q->logout();
                    return;
                }
                for (const auto &waiter : waiters)
                    waiter(success);
            });
}

void DesktopRepository::Private::failPlaybackAttempt(quint64 attempt, quint64 epoch, const QString &reason)
{
    // 0 means that no attempt is running, and an attempt that is no longer the current one is
    // ignored.
    if (attempt == 0 || attempt != playbackAttempt)
        return;
    // Cleared before the signal, so an attempt is reported once at most. Callers pass these same
    // members, but by value, so the signal still carries the old numbers.
    playbackAttempt = 0;
    playbackAttemptEpoch = 0;
    emit q->analyticsPlaybackFailed(attempt, epoch, reason);
}
