// The repository's side of analytics: the only way into the analytics
// client. Events of work that began before a consent change or a sign-out
// carry an older epoch and are dropped.
#include "repository/desktoprepository_p.h"

#include "analytics/desktopanalytics.h"

void DesktopRepository::forwardAnalyticsEvent(const QString &name, const QVariantMap &properties, quint64 epoch)
{
    // 0 stands for events that belong to no particular epoch.
    if (epoch != 0 && epoch != d->analyticsEpoch)
        return;
    d->analytics->recordEvent(name, properties);
}

void DesktopRepository::setAnalyticsConsent(bool accepted)
{
    const QString choice = accepted ? QStringLiteral("accepted") : QStringLiteral("rejected");
    if (d->analytics->choice() == choice)
        return;
    ++d->analyticsEpoch;
    d->clearPendingSearchEvent();
    d->lastScreenName.clear();
    d->analytics->setConsent(accepted);
    if (!accepted)
        return;
    if (d->playerActive)
        d->recordScreenView(QStringLiteral("player"));
    else
        d->recordScreenView(d->hasValidSession() ? d->route : QStringLiteral("login"));
}

QString DesktopRepository::Private::currentScreen() const
{
    return playerActive ? QStringLiteral("player") : route;
}

void DesktopRepository::Private::recordScreenView(const QString &screen)
{
    if (!hasValidSession() || !analytics->enabled() || analytics->choice() != QLatin1String("accepted")
        || screen == lastScreenName)
        return;
    lastScreenName = screen;
    analytics->recordEvent(QStringLiteral("app_screen_view"), {{QStringLiteral("screen_name"), screen}});
}

void DesktopRepository::Private::startAnalytics()
{
    analytics->reloadConfiguration();
}

void DesktopRepository::Private::onAnalyticsStateChanged()
{
    // The viewer may have navigated before the configuration turned analytics
    // on: the screen shown then is sent once it is on.
    const quint64 epoch = analyticsEpoch;
    QTimer::singleShot(0, q, [this, epoch] { deferredScreenView(epoch); });
    notify();
}

void DesktopRepository::Private::deferredScreenView(quint64 epoch)
{
    if (epoch == analyticsEpoch)
        recordScreenView(currentScreen());
}
