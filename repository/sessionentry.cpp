// The session's way in at start-up, the refresh button, the service's web
// pages and the poster-sound preference.
#include "repository/desktoprepository_p.h"

#include "analytics/desktopanalytics.h"

#include <QHash>
#include <QSettings>

void DesktopRepository::restore()
{
    d->session = d->sessionStore.load();
    d->analytics->attachAccount(d->session.accessToken, d->session.accountID);
    d->bootstrapping = true;
    emit stateChanged();
    if (d->hasValidSession()) {
        d->recordScreenView(d->route);
        // Bootstrapping ends when this refresh ends.
        d->refreshAccount(true, {});
        return;
    }
    d->recordScreenView(QStringLiteral("login"));
    d->bootstrapping = false;
    emit stateChanged();
}

void DesktopRepository::refresh()
{
    // Series detail comes from the provider again, not from the disk cache.
    ++d->seriesViewGeneration;
    d->clearSeriesDetails();
    d->skipDiskCache = true;
    // The account refresh notifies only when busy turns on, so a cleared
    // error or series flag is announced here.
    const bool visibleChange = d->detailLoading || !d->errorText.isEmpty();
    d->detailLoading = false;
    d->errorText.clear();
    if (visibleChange)
        emit stateChanged();
    d->refreshAccount(true, [this](bool ok) {
        if (ok) {
            d->skipDiskCache = true;
            d->loadRoute(true);
        }
    });
}

void DesktopRepository::openWebsite(const QString &destination)
{
    static const QHash<QString, QString> pages{
        {QStringLiteral("account"), QStringLiteral("/ayarlar")},
        {QStringLiteral("register"), QStringLiteral("/kayit-ol")},
        {QStringLiteral("packages"), QStringLiteral("/paketler?from=windows")},
        {QStringLiteral("support"), QStringLiteral("/iletisim")},
        {QStringLiteral("downloads"), QStringLiteral("/indir")},
    };
    const auto page = pages.constFind(destination);
    if (page == pages.constEnd())
        return;
    if (d->openUrl(QUrl(builtInWebOrigin() + *page)) && destination == QLatin1String("packages"))
        d->analytics->recordEvent(QStringLiteral("package_open"), {});
}

void DesktopRepository::setPosterSoundEnabled(bool enabled)
{
    d->posterSoundEnabled = enabled;
    {
        QSettings preferences(d->dataDirectory + QStringLiteral("/preferences.ini"), QSettings::IniFormat);
        preferences.setValue(QStringLiteral("posterSoundEnabled"), enabled);
    }
    emit stateChanged();
}
