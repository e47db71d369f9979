// zenvaro_playback_client API_BASE: the repository, the player and the
// playback tracker wired as the application wires them, with the player
// tests' window as the video surface and the default data locations. It
// signs in by device code, marks a favourite, opens a series, plays a movie
// for a few seconds, closes it and signs out. It prints nothing of its own;
// the exit code says how far it got (0: all the way).

#include "analytics/playbackanalytics.h"
#include "app/desktopshell.h"
#include "player/desktopplayer.h"
#include "player/nativevideosurface.h"
#include "repository/desktoprepository.h"

#include "support/analyticsprobe.h"
#include "support/repositoryharness.h"
#include "player/videofixture.h"

#include <QGuiApplication>

namespace {

constexpr int kStepTimeoutMs = 60000;

int run(const QUrl &apiBase)
{
    RepositoryOptions options = defaultRepositoryOptions();
    options.allowLocalApi = true;
    options.apiBaseUrl = apiBase;
    DesktopRepository repository(options);
    DesktopPlayer player;
    QObject context;
    auto tracked = std::make_shared<TrackedAttempt>();
    tracked->epoch = repository.analyticsEpoch();
    auto tracker = std::make_shared<PlaybackAnalytics>(
        [&repository, tracked](const QString &name, const QVariantMap &properties) {
            repository.forwardAnalyticsEvent(name, properties, tracked->epoch);
        },
        [&repository] { return repository.monotonicClockMs(); });
    wirePlayback(repository, player, &context, tracker, tracked);

    VideoTestWindow view;
    if (!view.ready())
        return 10;
    player.setSurface(view.surface->surfaceHandle());
    // The device code is polled for only while the application is active.
    view.window.requestActivate();
    if (!waitFor([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, kStepTimeoutMs))
        return 10;

    const auto settled = [&] { return !repository.busy(); };
    repository.restore();
    if (!waitFor([&] { return !repository.bootstrapping() && repository.analyticsAvailable(); }, kStepTimeoutMs))
        return 11;
    repository.startDeviceLogin();
    if (!waitFor([&] { return repository.authenticated() && !repository.scope().isEmpty() && settled(); },
                 kStepTimeoutMs))
        return 12;

    repository.navigate(QStringLiteral("series"));
    if (!waitFor([&] { return settled() && !repository.items().isEmpty(); }, kStepTimeoutMs))
        return 13;
    repository.showSeries(repository.items().first().toMap());
    if (!waitFor([&] { return settled() && !repository.seriesDetail().isEmpty(); }, kStepTimeoutMs))
        return 14;

    repository.navigate(QStringLiteral("movies"));
    if (!waitFor([&] { return settled() && !repository.items().isEmpty(); }, kStepTimeoutMs))
        return 15;
    const QVariantMap movie = repository.items().first().toMap();
    repository.toggleFavorite(movie);
    if (!waitFor([&] { return repository.isFavorite(movie); }, kStepTimeoutMs))
        return 16;

    // Past the first progress report, which writes the resume entry.
    repository.playItem(movie);
    if (!waitFor([&] { return player.hasVideoFrame() && player.positionMs() >= 6000; }, kStepTimeoutMs))
        return 17;
    player.close();

    AnalyticsTestProbe analytics(*RepositoryTestProbe::of(repository).analytics);
    repository.logout();
    if (!waitFor([&] { return !analytics.finalInFlight(); }, kStepTimeoutMs))
        return 18;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    prepareProcess();
    QGuiApplication app(argc, argv);
    setApplicationIdentity();
    if (argc != 2)
        return 2;
    return run(QUrl(QString::fromLocal8Bit(argv[1])));
}
