/*
 * Connects repository, player and playback tracker, and prepares the QML engine before its root is
 * loaded. Playback requests and grants travel from the repository to the tracker and player, while
 * player state and progress travel back. The connections share one TrackedAttempt, whose epoch and
 * number tell the attempt being followed from late signals of older ones. Repository and player
 * are captured by plain pointer or reference, so both must outlive the connections.
 */
#include "app/desktopshell.h"

#include "app/artworknetwork.h"
#include "app/desktopplatform.h"
#include "analytics/playbackanalytics.h"
#include "analytics/playbacksample.h"
#include "config/buildconfig.h"
#include "player/desktopplayer.h"
#include "player/nativevideosurface.h"
#include "repository/desktoprepository.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QWindow>

#include <memory>

// Resources live in static libraries, so they are registered by hand.
void registerDesktopResources()
{
    // A linker may leave out resource objects of a static library that nothing refers to; these
    // macros create the reference. They must be used outside any namespace.
    Q_INIT_RESOURCE(qml);
    Q_INIT_RESOURCE(brand);
    Q_INIT_RESOURCE(buildconfig);
}

PlaybackSample playbackSampleOf(const DesktopPlayer &player)
{
    PlaybackSample sample;
    sample.active = player.active();
    // A frame left from an earlier session does not count: frame generation 4 under player
    // generation 5 gives false, so the tracker does not report a start too soon.
    sample.frameShown = player.hasVideoFrame() && player.frameGeneration() == player.generation();
    sample.playing = player.playing();
    sample.loading = player.loading();
    sample.hasError = !player.error().isEmpty();
    sample.positionMs = player.positionMs();
    sample.durationMs = player.live() ? 0 : player.durationMs();
    sample.wantPlaying = player.wantPlaying();
    sample.reconnecting = player.reconnecting();
    sample.buffering = player.buffering();
    return sample;
}

namespace {

void handleFocusWindowChanged(QQmlContext *context, QWindow *window)
{
    // The window is null when no window of the application has focus, and QML then reads null.
    context->setContextProperty(QStringLiteral("desktopFocusedWindow"), QVariant::fromValue<QObject *>(window));
}

bool playbackAnalyticsAllowed(const DesktopRepository &repository)
{
    return repository.authenticated() && repository.analyticsAvailable()
        && repository.analyticsChoice() == QLatin1String("accepted");
}

} // namespace

void followFocusWindow(QQmlContext *context)
{
    // The signal reports changes only, so the present window is set first.
    handleFocusWindowChanged(context, QGuiApplication::focusWindow());
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, context,
                     [context](QWindow *window) { handleFocusWindowChanged(context, window); });
}

void installDesktop(QQmlApplicationEngine &engine, DesktopRepository &repository, DesktopPlayer &player)
{
    registerDesktopResources();
    // The limit is in megabytes per decoded image. At 4 bytes a pixel, 4000 x 3000 needs about 45
    // and loads; 4000 x 4000 needs about 61 and is refused.
    QImageReader::setAllocationLimit(48);
    // The style can only be chosen before the first QML that imports the
    // controls is loaded, so once per process: a second start reuses it.
    static const bool styleChosen = [] {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        return true;
    }();
    Q_UNUSED(styleChosen);
    // The engine does not take ownership of the factory, so it is static to outlive every engine
    // that uses it.
    static ArtworkFactory artworkFactory;
    engine.setNetworkAccessManagerFactory(&artworkFactory);
    registerNativeVideoSurface();

    QQmlContext *context = engine.rootContext();
    context->setContextProperty(QStringLiteral("repository"), &repository);
    context->setContextProperty(QStringLiteral("player"), &player);
    context->setContextProperty(QStringLiteral("appVersion"),
                                QString::fromLatin1(BuildConfig::applicationVersion));
    followFocusWindow(context);
    // Built on the first call and shared by later ones; the application object owns it.
    static DesktopPlatform *const platform = DesktopPlatform::running(qGuiApp);
    context->setContextProperty(QStringLiteral("desktopPlatform"), platform);

    // Shared with the sink below, which stamps events with the epoch of the tracked attempt rather
    // than the repository's current one.
    auto tracked = std::make_shared<TrackedAttempt>();
    tracked->epoch = repository.analyticsEpoch();
    DesktopRepository *repo = &repository;
    auto tracker = std::make_shared<PlaybackAnalytics>(
        [repo, tracked](const QString &name, const QVariantMap &properties) {
            repo->forwardAnalyticsEvent(name, properties, tracked->epoch);
        },
        [repo] { return repo->monotonicClockMs(); });
    wirePlayback(repository, player, context, std::move(tracker), std::move(tracked));
}

void wirePlayback(DesktopRepository &repository, DesktopPlayer &player, QObject *context,
                  std::shared_ptr<PlaybackAnalytics> tracker, std::shared_ptr<TrackedAttempt> tracked)
{
    DesktopRepository *repo = &repository;
    const auto applyConsent = [repo, tracker] { tracker->setEnabled(playbackAnalyticsAllowed(*repo)); };
    // Applied once by hand, since stateChanged only tells of later changes.
    applyConsent();

    QObject::connect(repo, &DesktopRepository::stateChanged, context, applyConsent);

    QObject::connect(repo, &DesktopRepository::analyticsPlaybackRequested, context,
                     [repo, tracker, tracked](const QVariantMap &item, qulonglong attempt, qulonglong epoch,
                                              qlonglong startedAt) {
                         if (epoch != repo->analyticsEpoch() || !playbackAnalyticsAllowed(*repo))
                             return;
                         // Set before request(), which sends its first event at once through the
                         // sink that reads this epoch.
                         tracked->epoch = epoch;
                         tracked->attempt = attempt;
                         tracker->request(item, startedAt, true);
                     });

    QObject::connect(repo, &DesktopRepository::analyticsPlaybackFailed, context,
                     [repo, tracker, tracked](qulonglong attempt, qulonglong epoch, const QString &reason) {
                         // A late failure must not end a newer attempt: if 7 fails after 8 was
                         // tracked, the numbers differ and nothing happens.
                         if (attempt != tracked->attempt || epoch != tracked->epoch
                             || epoch != repo->analyticsEpoch())
                             return;
                         tracker->fail(reason);
                         // Zero means no attempt, so a grant that still arrives for the failed one
                         // is not matched.
                         tracked->attempt = 0;
                     });

    QObject::connect(repo, &DesktopRepository::playbackReady, &player,
                     [repo, tracker, tracked, &player](const QVariantMap &media) {
                         // Missing keys read as 0, which is why the condition below also requires
                         // a tracked attempt other than 0.
                         const quint64 attempt = media.value(QStringLiteral("analyticsAttempt")).toULongLong();
                         const quint64 epoch = media.value(QStringLiteral("analyticsEpoch")).toULongLong();
                         if (!media.value(QStringLiteral("analyticsContinuation")).toBool()
                             && attempt == tracked->attempt && tracked->attempt != 0
                             && epoch == repo->analyticsEpoch() && tracked->epoch == epoch)
                             tracker->ready(media.value(QStringLiteral("item")).toMap());
                         // Runs after ready(), because the tracker ignores player samples while
                         // the grant is pending. The media opens whether or not the analytics
                         // check matched.
                         player.open(media);
                     });

    QObject::connect(&player, &DesktopPlayer::stateChanged, context, [repo, tracker, &player] {
        repo->setPlayerActive(player.active());
        tracker->update(playbackSampleOf(player));
    });

    QObject::connect(&player, &DesktopPlayer::progress, context,
                     [tracker](const QVariantMap &, qlonglong, qlonglong, bool ended) {
                         // Periodic reports are left out here. Completion counts only while the
                         // attempt is active: an inactive sample seen earlier would already have
                         // closed it as "user".
                         if (ended)
                             tracker->complete();
                     });

    // Closed before the source goes, so that its final progress report is
    // saved; the close on sourceChanged then finds the player idle.
    QObject::connect(repo, &DesktopRepository::sourceEnding, &player, &DesktopPlayer::close);
    QObject::connect(repo, &DesktopRepository::sourceChanged, &player, &DesktopPlayer::close);
    QObject::connect(repo, &DesktopRepository::accessRevoked, &player, &DesktopPlayer::close);
    QObject::connect(repo, &DesktopRepository::accessExtended, &player, &DesktopPlayer::onAccessExtended);
    // The same signal also serves the tracker above; here every report is passed on, not just the
    // ended one.
    QObject::connect(&player, &DesktopPlayer::progress, repo,
                     [repo](const QVariantMap &item, qlonglong positionMs, qlonglong durationMs, bool ended) {
                         repo->saveProgress(item, positionMs, durationMs, ended);
                     });
    QObject::connect(&player, &DesktopPlayer::refreshRequested, repo, &DesktopRepository::refreshPlayback);
    QObject::connect(&player, &DesktopPlayer::playRequested, repo, &DesktopRepository::playItem);
    // The player's item is read when the request arrives, so the direction is relative to the
    // channel current at that moment.
    QObject::connect(&player, &DesktopPlayer::channelRequested, repo, [repo, &player](int direction) {
        repo->playAdjacentLive(player.item(), direction);
    });
}
