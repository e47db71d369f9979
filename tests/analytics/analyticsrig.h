#pragma once

#include "analytics/desktopanalytics.h"
#include "support/analyticsprobe.h"
#include "support/fakeclock.h"
#include "support/fakeservice.h"
#include "support/tempdatadir.h"

#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// A client id as the client writes it: a lower-case UUID without braces.
inline bool isLowerUuid(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-f0-9]{8}(-[a-f0-9]{4}){3}-[a-f0-9]{12}")));
    return pattern.match(text).hasMatch();
}

// The n-th of a series of well-formed client ids.
inline QString uuidNumber(int n)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// An analytics client on its own fake service and fake wall clock, built by
// the test when it wants (so that analytics.ini can be prepared first).
struct AnalyticsRig
{
    static QString accountA() { return QStringLiteral("account-a"); }
    static QString accountB() { return QStringLiteral("account-b"); }

    FakeService service;
    TempDataDir dir;
    FakeClock wall{1'700'000'000'000};
    std::unique_ptr<DesktopAnalytics> analytics;

    AnalyticsRig()
    {
        service.listen();
        service.data().wallClock = wall.fn();
    }

    QString settingsPath() const { return dir.filePath(QStringLiteral("analytics.ini")); }
    QVariant stored(const QString &key) const
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        return settings.value(key);
    }
    bool storedHas(const QString &key) const
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        return settings.contains(key);
    }
    void store(const QString &key, const QVariant &value) const
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(key, value);
    }

    DesktopAnalytics &create(const QUrl &base = QUrl(), bool allowLocalApi = true)
    {
        analytics.reset();
        analytics = std::make_unique<DesktopAnalytics>(
            AnalyticsOptions{base.isEmpty() ? service.baseUrl() : base, settingsPath(), allowLocalApi, wall.fn()});
        return *analytics;
    }

    AnalyticsTestProbe probe() { return AnalyticsTestProbe(*analytics); }

    // Asks for the configuration and waits for its answer.
    bool configure()
    {
        QSignalSpy changed(analytics.get(), &DesktopAnalytics::stateChanged);
        analytics->reloadConfiguration();
        return changed.wait(10000);
    }

    // The service's account attached with its current token.
    void attach(const QString &accountId = accountA())
    {
        analytics->attachAccount(service.data().accessToken, accountId);
    }

    // A client that records and uploads: built, configured and attached.
    bool ready()
    {
        create();
        if (!configure() || !analytics->enabled())
            return false;
        attach();
        return true;
    }

    void recordScreen(const QString &screen = QStringLiteral("home"))
    {
        analytics->recordEvent(QStringLiteral("app_screen_view"), {{QStringLiteral("screen_name"), screen}});
    }

    // One timer tick; waits until the requests it sent are answered.
    bool tickAndWait()
    {
        probe().tick();
        return waitIdle();
    }

    // One tick whose upload the service holds until the test answers it
    // with FakeHttpServer::respondHeld.
    bool tickHeld()
    {
        service.data().analyticsEventsToHold = 1;
        probe().tick();
        return QTest::qWaitFor([this] { return service.server().heldCount() == 1; }, 10000);
    }

    bool waitIdle()
    {
        return QTest::qWaitFor(
            [this] {
                const AnalyticsTestProbe p = probe();
                return !p.uploadInFlight() && !p.revocationInFlight() && !p.finalInFlight();
            },
            10000);
    }

    QList<FakeService::Data::AnalyticsBatch> &batches() { return service.data().analyticsBatches; }
    int consentRequests() { return service.server().count("POST", QStringLiteral("/me/analytics/consent")); }
};
