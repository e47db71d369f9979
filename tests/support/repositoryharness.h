#pragma once

#include "repository/desktoprepository.h"
#include "support/fakeclock.h"
#include "support/fakeservice.h"
#include "support/repositoryprobe.h"
#include "support/tempdatadir.h"
#include "support/urlcatcher.h"
#include "support/workerpool.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

// Runs the event loop until the predicate holds or the time is up. Unlike
// QTRY_ and qWaitFor it checks between events instead of sleeping in between,
// so chains of loopback round trips finish at their own pace.
inline bool waitFor(const std::function<bool()> &predicate, int timeoutMs = 5000)
{
    if (predicate())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (predicate())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start();
    limit.start(timeoutMs);
    loop.exec();
    return predicate();
}

// A repository on the local-API switch (session in memory) against its own
// FakeService, whose dates follow the same fake wall clock. The pairing has a
// fake clock of its own. Pages opened in the browser land in `pages.pages`.
struct RepositoryHarness
{
    UrlCatcher pages;
    FakeService service;
    TempDataDir dir;
    FakeClock wall{1'700'000'000'000};
    FakeClock pairingClock{50'000};
    FakeClock trialClock{90'000}; // the service trial's countdown runs on it
    RepositoryOptions options;
    std::unique_ptr<DesktopRepository> repository;

    explicit RepositoryHarness(bool allowLocalApi = true)
    {
        service.listen();
        service.data().wallClock = wall.fn();
        options.apiBaseUrl = service.baseUrl();
        options.dataDirectory = dir.path();
        options.allowLocalApi = allowLocalApi;
        options.wallClock = wall.fn();
        options.pairingClock = pairingClock.fn();
        options.trialClock = trialClock.fn();
        repository = std::make_unique<DesktopRepository>(options);
    }

    DesktopRepository::Private &d() { return RepositoryTestProbe::of(*repository); }

    // A new run of the application: a fresh repository on the same data
    // folder, service and clocks, signed out until a session is adopted.
    void restart()
    {
        repository.reset();
        repository = std::make_unique<DesktopRepository>(options);
    }
    FakeHttpServer &server() { return service.server(); }

    // The session the fake service hands out, adopted without a pairing.
    SessionRecord adoptServiceSession()
    {
        const SessionRecord record = parseSessionRecord(service.sessionObject());
        d().session = record;
        d().sessionStore.save(record);
        return record;
    }

    // Runs one account refresh to its end; empty when its continuation was
    // never called within the time limit.
    std::optional<bool> refreshAndWait(bool force, int timeoutMs = 5000)
    {
        auto result = std::make_shared<std::optional<bool>>();
        d().refreshAccount(force, [result](bool ok) { *result = ok; });
        if (!waitFor([&] { return result->has_value(); }, timeoutMs))
            return std::nullopt;
        return *result;
    }

    // Signs in with the service's session and a forced refresh, so that a
    // provider scope is installed, and lets the catalogue loads that the
    // refresh starts for the current route end.
    bool signIn()
    {
        adoptServiceSession();
        const std::optional<bool> ok = refreshAndWait(true);
        return ok.value_or(false) && !repository->scope().isEmpty() && settle() && libraryHandled();
    }

    // The personal library that a refresh's end asks for has been answered
    // and handled, unless the test holds its request.
    bool libraryHandled(int timeoutMs = 5000)
    {
        const QString path = QStringLiteral("/me/personal-library");
        const bool answered = waitFor(
            [&] {
                if (server().heldCount("GET", path) > 0)
                    return true;
                for (const QPointer<QNetworkReply> &reply : std::as_const(d().apiReplies)) {
                    if (reply && reply->url().path() == path)
                        return false;
                }
                return true;
            },
            timeoutMs);
        drainWorkers();
        return answered;
    }

    // Waits until no account refresh, catalogue load or detail load runs.
    bool settle(int timeoutMs = 5000)
    {
        return waitFor([this] { return !repository->busy(); }, timeoutMs);
    }

    int count(const QByteArray &method, const QString &path) { return service.server().count(method, path); }
};

// Fires a single-shot timer by hand: it must be running; it is stopped and
// its handler runs now.
inline bool fireTimer(QTimer &timer, const std::function<void()> &handler)
{
    if (!timer.isActive())
        return false;
    timer.stop();
    handler();
    return true;
}
