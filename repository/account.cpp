// The account refresh (GET /me, then the provider session when access is
// open, then the welcome offer when forced), the account map, the viewing
// access revocation and the check that provider-side results still count.
#include "repository/desktoprepository_p.h"

#include "analytics/desktopanalytics.h"
#include "catalog/primitives.h"
#include "repository/jsonbounds.h"

namespace {

constexpr int packageTitleLimit = 256;
constexpr int profileTextLimit = 254;

QString noAccessMessage()
{
    return QStringLiteral("Aktif izleme erişimin bulunmuyor.");
}

QString accountLoadFailedMessage()
{
    return QStringLiteral("Hesap bilgileri yüklenemedi. Yeniden dene.");
}

// The account map of a /me user, with "canPlay" false until a provider
// session is accepted.
QVariantMap buildAccessState(const QJsonObject &user, qint64 now, bool *open)
{
    const QJsonObject package = user.value(QStringLiteral("activePackage")).toObject();
    const QString title = cleanJsonText(package.value(QStringLiteral("title")), packageTitleLimit);
    // The end is exclusive: at now == packageEnd access is already closed.
    const qint64 packageEnd = parseJsonTimestamp(package.value(QStringLiteral("endsAt")));
    const bool blocked = user.value(QStringLiteral("status")).toString() == QLatin1String("blocked");
    const bool linked = user.value(QStringLiteral("hasAssignedLink")).toBool();
    const bool subscribed = user.value(QStringLiteral("hasActiveSubscription")).toBool();
    *open = !blocked && linked && subscribed && now < packageEnd;

    // The first match wins, so a blocked user without a link sees only the support text. The third
    // case covers a linked account whose subscription is missing or whose package has ended.
    QString message;
    if (*open)
        message = QStringLiteral("İzleme erişimin açık.");
    else if (blocked)
        message = QStringLiteral("Hesabın için destek ekibimizle iletişime geç.");
    else if (linked)
        message = noAccessMessage();
    else
        message = QStringLiteral("İçerik bağlantın henüz hazır değil.");

    // The trial flag depends on an exact match with one of two package titles, so a change of
    // those titles has to be made here as well.
    QVariantMap state{
        {QStringLiteral("packageTitle"), title},
        {QStringLiteral("canPlay"), false},
        {QStringLiteral("trial"), title == QLatin1String("3 Saat Deneme") || title == QLatin1String("24 Saat Test")},
        {QStringLiteral("expiresAt"), qlonglong(packageEnd)},
        {QStringLiteral("message"), message},
    };
    for (const QString &key : {QStringLiteral("firstName"), QStringLiteral("lastName"), QStringLiteral("email"),
                              QStringLiteral("phone")}) {
        const QString text = cleanJsonText(user.value(key), profileTextLimit);
        // An empty text leaves the key out, so readers find it missing and not blank.
        if (!text.isEmpty())
            state.insert(key, text);
    }
    return state;
}

} // namespace

// Starts a chain of requests in which each reply handler triggers the next step. A new call
// supersedes a running one, whose later replies are ignored and whose done is not called. Without
// a valid session it ends at once with done(false) and sets no error text.
void DesktopRepository::Private::refreshAccount(bool force, std::function<void(bool)> done)
{
    if (!done)
        done = [](bool) {};
    if (!hasValidSession()) {
        bootstrapping = false;
        loading = catalogueStillLoading();
        notify();
        done(false);
        return;
    }
    // Read before accountRefreshRunning is set, so a refresh that starts while something else is
    // busy sends no extra notification.
    const bool wasBusy = busy();
    accountRefreshRunning = true;
    // The step carries the numbers it started with: if this refresh gets 5 and another call raises
    // the counter to 6, replies for 5 no longer pass refreshCurrent.
    const RefreshStep step{++refreshGeneration, sessionGeneration, force, std::move(done)};
    if (!wasBusy)
        notify();
    api(
        QStringLiteral("/me"), "GET", QJsonObject(),
        [this, step](int status, QJsonDocument document) { accountReplied(step, status, document.object()); },
        false, refreshDropped(step));
}

// Asked first in each reply handler, because a newer refresh or a change of session may have
// happened while the request was out.
bool DesktopRepository::Private::refreshCurrent(const RefreshStep &step) const
{
    return step.refresh == refreshGeneration && step.session == sessionGeneration;
}

std::function<void()> DesktopRepository::Private::refreshDropped(const RefreshStep &step)
{
    // The reply of a step was dropped because the provider source or scope
    // changed under it (a revocation aborts the requests of the old scope).
    // The refresh still ends, or busy would stay set and the periodic refresh
    // would never run again. Deferred, so that nothing runs inside the abort.
    return [this, step] {
        QTimer::singleShot(0, q, [this, step] {
            // Another refresh may have begun before the timer fired; its running flag must not be
            // cleared from here.
            if (!refreshCurrent(step))
                return;
            accountRefreshRunning = false;
            loading = catalogueStillLoading();
            bootstrapping = false;
            notify();
            step.done(false);
        });
    };
}

// The flags drop first because revokeAccess can notify, and listeners should then find the refresh
// ended. done comes last, so the caller may start a new refresh from it.
void DesktopRepository::Private::failRefresh(const RefreshStep &step, const QString &message, bool revoke)
{
    accountRefreshRunning = false;
    loading = catalogueStillLoading();
    bootstrapping = false;
    if (revoke)
        revokeAccess();
    setErrorMessage(message);
    step.done(false);
}

void DesktopRepository::Private::accountReplied(const RefreshStep &step, int status, const QJsonObject &reply)
{
    if (!refreshCurrent(step))
        return;
    const QJsonObject user = reply.value(QStringLiteral("user")).toObject();
    const QString id = user.value(QStringLiteral("id")).toString();

    // An answer for another account ends the session instead of just failing the refresh. Past
    // this check, an id that came with a 200 is the signed-in one.
    if (status == 200 && !id.isEmpty() && id != session.accountID) {
        q->logout();
        setErrorMessage(QStringLiteral("Bağlanan hesap doğrulanamadı. E-posta ile yeniden giriş yap."));
        return;
    }
    // The two flags must be real JSON booleans, since toBool() turns a string into false and would
    // pass it off as missing access. A 500 keeps the access there is, while a 200 with a text in
    // either flag revokes it.
    if (status != 200 || id.isEmpty() || !user.value(QStringLiteral("hasAssignedLink")).isBool()
        || !user.value(QStringLiteral("hasActiveSubscription")).isBool()) {
        // A 200 with a malformed user is an answer: the access it granted ends.
        failRefresh(step, QStringLiteral("Bağlantı tamamlanamadı. Lütfen yeniden dene."), status == 200);
        return;
    }

    // Comes after the id check, so analytics are not attached to an account the reply did not
    // confirm.
    if (pairingStatus == QLatin1String("authorized")) {
        analytics->attachAccount(session.accessToken, session.accountID);
        recordScreenView(route);
    }

    applyTrialStatus(reply.value(QStringLiteral("trialCountdown")));

    bool open = false;
    // Replaces the whole map, so canPlay is false from here until afterProviderSession sets it,
    // even for an account that could play before.
    account = buildAccessState(user, options.wallClock(), &open);
    // Closed access needs no provider session but is no error: the chain goes on, a forced refresh
    // still asks for the offer, and without force it ends in done(true).
    if (!open) {
        revokeAccess();
        afterProviderSession(step, false);
        return;
    }
    api(
        QStringLiteral("/me/provider-session"), "GET", QJsonObject(),
        [this, step](int status, QJsonDocument document) { providerSessionReplied(step, status, document.object()); },
        false, refreshDropped(step));
}

void DesktopRepository::Private::providerSessionReplied(const RefreshStep &step, int status, const QJsonObject &reply)
{
    if (!refreshCurrent(step))
        return;
    // The reply is applied only on a 200; any other status counts as no provider session.
    const bool ok = status == 200 && applyProviderSession(reply);
    if (!ok)
        revokeAccess();
    // A 403 is taken as a plain answer that there is no access. During an authorized pairing a 500
    // fails the refresh; at other times it completes with canPlay false.
    if (pairingStatus == QLatin1String("authorized") && !ok && status != 403) {
        failRefresh(step, accountLoadFailedMessage());
        return;
    }
    afterProviderSession(step, ok);
}

void DesktopRepository::Private::afterProviderSession(const RefreshStep &step, bool ok)
{
    if (!refreshCurrent(step))
        return;
    account.insert(QStringLiteral("canPlay"), ok);
    // The provider session's own expiry replaces the package end that buildAccessState wrote.
    if (ok)
        account.insert(QStringLiteral("expiresAt"), qlonglong(expiresAt));
    if (!step.force) {
        finishRefresh(step);
        return;
    }
    api(
        QStringLiteral("/me/welcome-offer"), "GET", QJsonObject(),
        [this, step](int status, QJsonDocument document) { welcomeOfferReplied(step, status, document.object()); },
        false, refreshDropped(step));
}

void DesktopRepository::Private::welcomeOfferReplied(const RefreshStep &step, int status, const QJsonObject &reply)
{
    if (!refreshCurrent(step))
        return;
    const bool valid = status == 200 && parseWelcomeOffer(reply);
    // Only the refresh of a pairing that is completing needs the offer; a
    // later refresh keeps the welcome state it has.
    if (!valid && pairingTokenReceived && pairingStatus == QLatin1String("authorized")) {
        failRefresh(step, accountLoadFailedMessage());
        return;
    }
    finishRefresh(step);
}

void DesktopRepository::Private::finishRefresh(const RefreshStep &step)
{
    if (!refreshCurrent(step))
        return;
    accountRefreshRunning = false;
    loading = catalogueStillLoading();
    bootstrapping = false;
    errorText.clear();
    notify();
    // grantValid accepts no empty scope, so without provider access neither library nor route is
    // loaded and the refresh still ends as a success.
    if (!scope.isEmpty()) {
        loadLibrary(false);
        loadRoute(false);
    }
    step.done(true);
}

void DesktopRepository::Private::revokeAccess()
{
    // With nothing to revoke there is no signal, so callers need not check first. It also keeps
    // the message buildAccessState has just chosen, such as the support text for a blocked user.
    if (scope.isEmpty() && expiresAt == 0)
        return;
    // Done before accessRevoked is emitted, so listeners meet the state after the change.
    resetProviderSource();
    account.insert(QStringLiteral("canPlay"), false);
    account.insert(QStringLiteral("expiresAt"), qlonglong(0));
    account.insert(QStringLiteral("message"), noAccessMessage());
    emit q->accessRevoked();
    notify();
}

// Takes the scope and source generation a caller noted when its work began; a result counts only
// if both are unchanged. The check can itself revoke: with expiresAt 1000, a call at 999 may pass,
// one at 1000 ends the access.
bool DesktopRepository::Private::grantValid(const QString &grantScope, quint64 grantSourceGeneration)
{
    const qint64 now = options.wallClock();
    if (expiresAt != 0 && now >= expiresAt) {
        revokeAccess();
        return false;
    }
    return hasValidSession() && !grantScope.isEmpty() && grantScope == scope
        && grantSourceGeneration == sourceGeneration && now < expiresAt;
}

void DesktopRepository::Private::checkAccessExpiry()
{
    // Zero stands for no access, so there is nothing to expire.
    if (expiresAt != 0 && options.wallClock() >= expiresAt)
        revokeAccess();
}

// Waits for a later tick while a refresh or a load is running, so it does not supersede one under
// way. Without force the welcome offer is not requested.
void DesktopRepository::Private::refreshAccountOnTimer()
{
    if (hasValidSession() && !accountRefreshRunning && !loading)
        refreshAccount(false, {});
}
