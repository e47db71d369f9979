/*
 * Drives one playback at a time from the GUI thread and hands libVLC work to a single-thread pool.
 * open() checks a media map, resets the view's state and parks the map in m_pendingMedia;
 * startPending() turns it into a session once there is a window and no earlier start is running,
 * and startFinished() takes up the result. Stopping raises m_generation, which makes results still
 * on their way stale, and then queues the session's release behind whatever the worker is doing.
 * Sessions are shared with the worker's tasks, so they can outlive the player's own pointer to
 * them.
 */
#include "player/desktopplayer.h"

#include "player/playermessages.h"
#include "player/playersession.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent>

namespace {


constexpr int kTickIntervalMs = 250;

QString text(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toString();
}

// Every player of the process, so a surface can hand its window back to
// whichever player holds it. GUI thread only.
QList<DesktopPlayer *> &livePlayers()
{
    static QList<DesktopPlayer *> players;
    return players;
}

} // namespace

DesktopPlayer::DesktopPlayer(QObject *parent, bool allowLocalFiles, PlayerOptions options)
    : QObject(parent), m_options(std::move(options)), m_allowLocalFiles(allowLocalFiles)
{
    if (!m_options.wallClock)
        m_options.wallClock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // Tasks run one by one in the order queued, so a release queued after a start finds that start
    // finished.
    m_pool.setMaxThreadCount(1);
    // One thread for the whole run, not a fresh one after each idle spell.
    m_pool.setExpiryTimeout(-1);
    connect(&m_startWatcher, &QFutureWatcherBase::finished, this, &DesktopPlayer::startFinished);
    connect(&m_sampleWatcher, &QFutureWatcherBase::finished, this, &DesktopPlayer::sampleReady);
    connect(&m_tickTimer, &QTimer::timeout, this, &DesktopPlayer::sampleTick);
    m_tickTimer.setInterval(kTickIntervalMs);
    if (m_options.tickTimer)
        m_tickTimer.start();
    livePlayers().append(this);
}

// Leaves the process-wide list first so handBackSurface() no longer finds it, then queues the
// release and blocks until the worker is idle, so that no task is left running when the members
// go.
DesktopPlayer::~DesktopPlayer()
{
    livePlayers().removeAll(this);
    m_tickTimer.stop();
    m_pendingMedia.clear();
    m_active = false;
    ++m_generation;
    releaseCurrent();
    m_pool.waitForDone();
}

qint64 DesktopPlayer::now() const
{
    return m_options.wallClock();
}

bool DesktopPlayer::live() const
{
    return text(m_item, "kind") == QLatin1String("live");
}

QString DesktopPlayer::title() const
{
    return text(m_item, "title");
}

QString DesktopPlayer::keyForItem(const QVariantMap &item)
{
    return text(item, "kind") + QLatin1Char(':') + text(item, "seriesID") + QLatin1Char(':') + text(item, "id");
}

EpisodeKey DesktopPlayer::episodeKeyFromItem(const QVariantMap &item)
{
    EpisodeKey key;
    key.scope = text(item, "scope");
    key.seriesID = text(item, "seriesID");
    key.id = text(item, "id");
    key.season = item.value(QStringLiteral("season")).toInt();
    key.episode = item.value(QStringLiteral("episode")).toInt();
    return key;
}

bool DesktopPlayer::accessValid() const
{
    return m_active && !m_scope.isEmpty() && now() < m_expiresAt;
}

// The length is sent as 0 until the position is confirmed, because right after open() the position
// of a film is only the requested resume point.
void DesktopPlayer::emitProgress()
{
    emit progress(m_item, m_positionMs, m_positionConfirmed ? m_durationMs : 0, false);
}

void DesktopPlayer::open(const QVariantMap &media)
{
    const QVariantMap item = media.value(QStringLiteral("item")).toMap();
    const QString kind = text(item, "kind");
    const QString scope = text(media, "scope");
    const qint64 expiry = media.value(QStringLiteral("expiresAt")).toLongLong();
    const QUrl url(text(media, "url"), QUrl::StrictMode);
    const qint64 t = now();

    const bool localFile = m_allowLocalFiles && url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile();
    const QString scheme = url.scheme();
    const bool webAddress = (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
    // Every test must pass. A missing expiresAt reads as 0 and so fails t < expiry, and an item
    // whose scope differs from the media's is refused.
    const bool valid = url.isValid() && (localFile || webAddress) && url.userInfo().isEmpty()
        && !url.hasFragment() && !scope.isEmpty() && text(item, "scope") == scope && t < expiry
        && (kind == QLatin1String("live") || kind == QLatin1String("movie") || kind == QLatin1String("episode"))
        && !text(item, "id").isEmpty();
    if (!valid) {
        if (m_active)
            stopWithError(kAccessUnverified);
        return;
    }

    const QString itemKey = keyForItem(item);
    // Only the same item in the same scope, arriving during a reconnect, continues the current
    // view. It must renew the existing grant, while anything else starts with a new one.
    const bool refresh = m_reconnecting && m_active && keyForItem(m_item) == itemKey && scope == m_scope;
    if (!refresh) {
        // Reports the outgoing item's last position, so it has to come before the fields below are
        // reset.
        if (m_active)
            emitProgress();
        m_grant = std::make_unique<PlaybackGrant>();
        m_grant->scope = scope.toUtf8();
        m_grant->itemKey = itemKey.toUtf8();
        m_grant->expiresAt = expiry;
        m_hasVideoFrame = false;
        m_positionMs = 0;
        m_durationMs = 0;
        m_holdCount = 0;
    } else if (!m_grant || !m_grant->renew(scope, itemKey, expiry, t)) {
        stopWithError(kAccessEnded);
        return;
    }

    // Raised before the release, so a result of the old session that arrives later no longer
    // matches.
    ++m_generation;
    releaseCurrent();
    m_media = media;
    m_pendingMedia = media;
    m_item = item;
    m_nextItem = media.value(QStringLiteral("next")).toMap();
    m_scope = scope;
    m_expiresAt = expiry;

    const bool isLive = kind == QLatin1String("live");
    // A film that broke off at 600,000 ms restarts there even if the new map says resumeMs 0.
    // Otherwise the map decides, with a negative value taken as 0.
    if (refresh && !isLive)
        m_pendingResumeMs = m_positionMs;  // carry on where the stream broke off
    else
        m_pendingResumeMs = qMax<qint64>(0, media.value(QStringLiteral("resumeMs")).toLongLong());
    if (!isLive)
        m_positionMs = m_pendingResumeMs;

    m_furthestMs = 0;
    m_positionConfirmed = false;
    m_reconnecting = false;
    m_ended = false;
    m_finalSamplePending = false;
    m_buffering = false;
    m_playing = false;
    m_error.clear();
    m_wantPlaying = true;
    m_active = true;
    m_controlsVisible = true;
    m_loading = !m_hasVideoFrame;
    m_nextTimer.reset();
    m_nextCountdown = 0;
    m_audioTracks.clear();
    m_subtitleTracks.clear();
    m_lastProgressAt = t;
    m_openedAt = t;
    m_lastInteractionAt = t;
    m_lastProgressEmitAt = 0;
    m_lastTracksAt = 0;

    emit stateChanged();
    startPending();
}

// Called whenever one of its conditions may have changed: new media, a new window, a finished
// start. If B is opened while A is still starting, m_starting holds B back until startFinished()
// calls again.
void DesktopPlayer::startPending()
{
    if (!m_active || m_pendingMedia.isEmpty() || !m_surfaceHandle || m_starting || m_session)
        return;
    // Media can wait long for a window, so access may have run out since open() checked it.
    if (!accessValid()) {
        stopWithError(kAccessEnded);
        return;
    }

    auto session = std::make_shared<Session>();
    session->player = this;
    session->generation = m_generation;

    StartRequest request;
    request.session = session;
    request.libVlc = m_options.libVlc;
    request.address = QUrl(text(m_pendingMedia, "url"), QUrl::TolerantMode).toEncoded(QUrl::FullyEncoded);
    request.live = live();
    request.window = m_surfaceHandle;
    request.volume = m_volume;
    request.muted = m_muted;
    request.rate = request.live ? 1.0 : m_rate;
    request.aspect = aspectArgument(m_aspect);
    request.videoWithoutOpenGl = m_options.videoWithoutOpenGl;

    m_session = session;
    m_startedSurface = m_surfaceHandle;
    m_pendingMedia.clear();
    m_starting = true;
    m_startWatcher.setFuture(QtConcurrent::run(&m_pool, [request] { return startSession(request); }));
}

void DesktopPlayer::startFinished()
{
    m_starting = false;
    const StartResult result = m_startWatcher.result();
    if (m_active && m_session && result.generation == m_generation) {
        m_lastProgressAt = m_openedAt = now();
        if (!result.error.isEmpty())
            stopWithError(result.error);
        else if (result.playFailed)
            tryReconnect(ReconnectReason::PlaybackError);
        else
            requestSample(false);
    }
    startPending();
}

void DesktopPlayer::close()
{
    if (m_active && !m_item.isEmpty())
        emitProgress();

    haltPlayback();
    m_active = false;
    releaseCurrent();

    m_media.clear();
    m_item.clear();
    m_nextItem.clear();
    m_scope.clear();
    m_error.clear();
    m_audioTracks.clear();
    m_subtitleTracks.clear();
    m_hasVideoFrame = false;
    m_buffering = false;
    m_holdCount = 0;
    emit stateChanged();
}

// Leaves m_active and m_item as they are, so the error and the title stay readable until close()
// or the next accepted open().
void DesktopPlayer::stopWithError(const QString &errorText)
{
    haltPlayback();
    m_buffering = false;
    m_error = errorText;
    releaseCurrent();
    emit stateChanged();
}

void DesktopPlayer::haltPlayback()
{
    // What every stop shares: results of the running session become stale,
    // nothing waits to start, no countdown runs and the grant is spent.
    ++m_generation;
    m_pendingMedia.clear();
    m_playing = false;
    m_loading = false;
    m_wantPlaying = false;
    m_reconnecting = false;
    m_finalSamplePending = false;
    m_controlsVisible = true;
    m_nextTimer.cancel();
    m_nextCountdown = 0;
    if (m_grant)
        m_grant->invalidated = true;
}

void DesktopPlayer::releaseCurrent()
{
    if (!m_session)
        return;
    // The task's copy keeps the session alive until the worker has released it. The stopping flag
    // is set here, ahead of the queue, so it is already up before the release gets its turn.
    std::shared_ptr<Session> session = std::move(m_session);
    m_session.reset();
    session->stopping.exchange(true);
    m_pool.start([session, afterRelease = m_options.afterRelease] {
        releaseSession(session);
        if (afterRelease)
            afterRelease();
    });
}

// Ten volume changes made before the worker gets round to them leave one function in the slot and
// one drain task in the pool. The flag is read and set under the same mutex as the slot, so a
// second caller does not queue a second task.
void DesktopPlayer::queueCommand(Command command, std::function<void(Session &)> function)
{
    if (!m_session)
        return;
    const std::shared_ptr<Session> session = m_session;
    bool startDrain = false;
    {
        QMutexLocker lock(&session->mutex);
        session->commandSlots[command] = std::move(function);
        if (!session->drainScheduled) {
            session->drainScheduled = true;
            startDrain = true;
        }
    }
    if (startDrain)
        m_pool.start([session] { drainCommands(session); });
}

void DesktopPlayer::onAccessExtended(qint64 newExpiresAt, const QString &newScope)
{
    const qint64 t = now();
    if (!m_active || newScope != m_scope || !(t < newExpiresAt))
        return;
    if (m_grant && m_grant->renew(newScope, keyForItem(m_item), newExpiresAt, t)) {
        m_expiresAt = newExpiresAt;
        m_media.insert(QStringLiteral("expiresAt"), newExpiresAt);
        emit stateChanged();
    }
}

void DesktopPlayer::setSurface(qulonglong handle)
{
    if (handle == m_surfaceHandle)
        return;
    m_surfaceHandle = handle;
    // A running session keeps the window it was started with: for another non-zero handle
    // startPending() returns at once. Handle 0 closes a running session; without one, pending
    // media simply goes on waiting.
    if (!m_session || handle != 0)
        startPending();
    else
        close();
}

void DesktopPlayer::surfaceDestroyed(qulonglong handle)
{
    if (handle == 0)
        return;
    const bool held = handle == m_surfaceHandle;
    // The newest session drew into this window even if the player has been
    // given another one since; its release may still be on its way.
    const bool drawnInto = handle == m_startedSurface;
    if (!held && !drawnInto)
        return;
    // Example: started in window 7, then given 9. When 7 goes, the session is closed and its
    // release awaited, but m_surfaceHandle stays 9. If 7 was drawn into but no session is left,
    // only the wait remains, for a release already queued.
    if (held || m_session)
        close();
    m_pool.waitForDone();
    if (held)
        m_surfaceHandle = 0;
    m_startedSurface = 0;
}

void DesktopPlayer::handBackSurface(qulonglong handle)
{
    // close() emits signals whose receivers may delete players, so the walk uses a copy of the
    // list with pointers that turn null on deletion.
    QList<QPointer<DesktopPlayer>> players;
    for (DesktopPlayer *player : std::as_const(livePlayers()))
        players.append(player);
    for (const QPointer<DesktopPlayer> &player : std::as_const(players)) {
        if (player)
            player->surfaceDestroyed(handle);
    }
}

