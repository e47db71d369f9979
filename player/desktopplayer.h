#pragma once

#include "player/playbackgrant.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

struct LibVlcApi;

// What the player is built with besides its parent. Tests put a fake libVLC
// table and a fake wall clock here; the application leaves both empty.
struct PlayerOptions
{
    // Returns the libVLC table; called on the worker thread by each start.
    // Empty: the process-wide table loaded from the application folder.
    std::function<const LibVlcApi &()> libVlc;
    // Milliseconds since the epoch. Empty: the system clock.
    std::function<qint64()> wallClock;
    // Run the 250 ms tick from a timer. Off, the owner calls sampleTick.
    bool tickTimer = true;
    // Runs on the worker after each session's libVLC objects are released.
    std::function<void()> afterRelease = {};
    // Keep libVLC's video output off OpenGL (it then draws with X11 shared
    // memory or XVideo): where the display's OpenGL is a software rasteriser,
    // drawing through it maps that rasteriser into the process while playing.
    bool videoWithoutOpenGl = false;
};

// Plays one playback media map at a time through libVLC. All state lives on
// the GUI thread; every libVLC call runs on a pool of exactly one thread, so
// libVLC is never entered from two threads and never blocks the interface.
class DesktopPlayer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY stateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool live READ live NOTIFY stateChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY stateChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY stateChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY stateChanged)
    Q_PROPERTY(bool hasVideoFrame READ hasVideoFrame NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(qlonglong positionMs READ positionMs NOTIFY stateChanged)
    Q_PROPERTY(qlonglong durationMs READ durationMs NOTIFY stateChanged)
    Q_PROPERTY(int volume READ volume NOTIFY stateChanged)
    Q_PROPERTY(double rate READ rate NOTIFY stateChanged)
    Q_PROPERTY(QString aspect READ aspect NOTIFY stateChanged)
    Q_PROPERTY(int nextCountdown READ nextCountdown NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap item READ item NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap nextItem READ nextItem NOTIFY stateChanged)
    Q_PROPERTY(QVariantList audioTracks READ audioTracks NOTIFY stateChanged)
    Q_PROPERTY(QVariantList subtitleTracks READ subtitleTracks NOTIFY stateChanged)
    Q_PROPERTY(int audioTrack READ audioTrack NOTIFY stateChanged)
    Q_PROPERTY(int subtitleTrack READ subtitleTrack NOTIFY stateChanged)

public:
    // One coalescing slot per kind of control, drained in this order.
    enum Command { Pause, Seek, Volume, Mute, AudioTrack, Subtitle, Rate, Aspect, CommandCount };

    struct Session;

    struct StartResult
    {
        qint64 generation = 0;
        QString error;
        bool playFailed = false;
    };

    // One reading of libVLC's state, taken on the worker.
    struct Snapshot
    {
        qint64 generation = 0;
        qint64 seekGeneration = 0;
        qint64 audioGeneration = 0;
        qint64 subtitleGeneration = 0;
        qint64 timeMs = 0;
        qint64 lengthMs = 0;
        QVariantList audioTracks;
        QVariantList subtitleTracks;
        int audioTrack = -1;
        int subtitleTrack = -1;
        bool valid = false;
        bool hasVideo = false;
        bool isPlaying = false;
        bool tracksIncluded = false;
        bool final = false;
    };

    enum class ReconnectReason { PlaybackError, LiveStreamEnded, NoPicture, Stalled };

    // `allowLocalFiles` is false in the application: local files never play.
    explicit DesktopPlayer(QObject *parent = nullptr, bool allowLocalFiles = false,
                           PlayerOptions options = {});
    ~DesktopPlayer() override;

    // As PlayerOptions::videoWithoutOpenGl, from the next start on.
    void setVideoWithoutOpenGl(bool on) { m_options.videoWithoutOpenGl = on; }

    bool active() const { return m_active; }
    bool playing() const { return m_playing; }
    bool loading() const { return m_loading; }
    bool live() const;
    bool controlsVisible() const { return m_controlsVisible; }
    bool muted() const { return m_muted; }
    bool fullScreen() const { return m_fullScreen; }
    bool hasVideoFrame() const { return m_hasVideoFrame; }
    QString error() const { return m_error; }
    QString title() const;
    qlonglong positionMs() const { return m_positionMs; }
    qlonglong durationMs() const { return m_durationMs; }
    int volume() const { return m_volume; }
    double rate() const { return m_rate; }
    QString aspect() const { return m_aspect; }
    int nextCountdown() const { return m_nextCountdown; }
    QVariantMap item() const { return m_item; }
    QVariantMap nextItem() const { return m_nextItem; }
    QVariantList audioTracks() const { return m_audioTracks; }
    QVariantList subtitleTracks() const { return m_subtitleTracks; }
    int audioTrack() const { return m_audioTrack; }
    int subtitleTrack() const { return m_subtitleTrack; }

    // State beyond the QML face, read by the playback tracker.
    bool wantPlaying() const { return m_wantPlaying; }
    bool reconnecting() const { return m_reconnecting; }
    bool buffering() const { return m_buffering; }
    qint64 generation() const { return m_generation; }
    qint64 frameGeneration() const { return m_frameGeneration; }
    qulonglong surfaceHandle() const { return m_surfaceHandle; }
    // A sample task is on its way through the worker.
    bool sampling() const { return m_sampling; }

    Q_INVOKABLE void open(const QVariantMap &media);
    Q_INVOKABLE void close();

    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void seekBy(int seconds);
    Q_INVOKABLE void seek(qlonglong positionMs);
    Q_INVOKABLE void setVolume(int volume);
    Q_INVOKABLE void setMuted(bool muted);
    Q_INVOKABLE void setRate(double rate);
    Q_INVOKABLE void setAspect(const QString &aspect);
    Q_INVOKABLE void selectAudio(int id);
    Q_INVOKABLE void selectSubtitle(int id);
    Q_INVOKABLE void interact();
    Q_INVOKABLE void holdControls(bool hold);
    Q_INVOKABLE void setFullScreen(bool value);
    Q_INVOKABLE void cancelNext();
    Q_INVOKABLE void playNext();
    Q_INVOKABLE void setSurface(qulonglong handle);
    Q_INVOKABLE void switchChannel(int direction);

    static QString keyForItem(const QVariantMap &item);
    static EpisodeKey episodeKeyFromItem(const QVariantMap &item);
    bool accessValid() const;

    // Stores a control for the current session and makes sure a drain task
    // runs; the latest call of each kind wins. Dropped without a session.
    void queueCommand(Command command, std::function<void(Session &)> function);

    // Called by the video surface before its window goes: when this player
    // draws, or may still draw, into that window it closes and waits for its
    // worker, so libVLC has let go of the window when this returns.
    void surfaceDestroyed(qulonglong handle);
    // The same for every player of the process, whoever holds the handle.
    static void handBackSurface(qulonglong handle);

    // GUI thread: a libVLC event posted by the event callback.
    void handlePlayerEvent(qint64 generation, int type, float percentage);

    // The 250 ms tick: access, stall and reconnect watches, a new sample,
    // progress, the next-episode countdown and the controls' idle hide.
    void sampleTick();
    // Folds one sample from the worker into the player's state.
    void applySample(const Snapshot &sample);

public slots:
    void onAccessExtended(qint64 expiresAt, const QString &scope);

signals:
    void stateChanged();
    void progress(QVariantMap item, qlonglong positionMs, qlonglong durationMs, bool ended);
    void refreshRequested(QVariantMap item);
    void playRequested(QVariantMap item);
    void channelRequested(int direction);

private:
    qint64 now() const;
    void startPending();
    void startFinished();
    void stopWithError(const QString &text);
    void haltPlayback();
    void releaseCurrent();
    void tryReconnect(ReconnectReason reason);
    bool stallWatch(qint64 now);
    void requestSample(bool final);
    void sampleReady();
    void finishView(qint64 now);
    void emitProgress();
    void showControls();
    void selectTrack(Command command, int id);
    // The current item and the media's next item are both episodes.
    bool episodeFollows() const;

    PlayerOptions m_options;

    std::shared_ptr<Session> m_session;
    QThreadPool m_pool;
    QFutureWatcher<StartResult> m_startWatcher;
    QFutureWatcher<Snapshot> m_sampleWatcher;
    QTimer m_tickTimer;
    std::unique_ptr<PlaybackGrant> m_grant;
    NextEpisodeTimer m_nextTimer;

    QVariantMap m_media;
    QVariantMap m_pendingMedia;
    QString m_scope;
    qint64 m_expiresAt = 0;
    qint64 m_pendingResumeMs = 0;
    qint64 m_furthestMs = 0;

    qint64 m_lastInteractionAt = 0;
    qint64 m_openedAt = 0;
    qint64 m_lastProgressAt = 0;
    qint64 m_lastProgressEmitAt = 0;
    qint64 m_lastTracksAt = 0;

    qint64 m_generation = 0;
    qint64 m_seekGeneration = 0;
    qint64 m_audioGeneration = 0;
    qint64 m_subtitleGeneration = 0;
    qint64 m_frameGeneration = 0;

    qulonglong m_surfaceHandle = 0;
    // The window the newest session was given; it may still be drawn into
    // until that session's release has run.
    qulonglong m_startedSurface = 0;
    int m_holdCount = 0;

    bool m_wantPlaying = false;
    bool m_ended = false;
    bool m_reconnecting = false;
    bool m_allowLocalFiles = false;
    bool m_starting = false;
    bool m_sampling = false;
    bool m_finalSamplePending = false;
    bool m_positionConfirmed = false;
    bool m_buffering = false;

    bool m_active = false;
    bool m_playing = false;
    bool m_loading = false;
    bool m_controlsVisible = true;
    bool m_muted = false;
    bool m_fullScreen = true;
    bool m_hasVideoFrame = false;
    QString m_error;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
    int m_volume = 85;
    double m_rate = 1.0;
    QString m_aspect = QStringLiteral("Otomatik");
    int m_nextCountdown = 0;
    QVariantMap m_item;
    QVariantMap m_nextItem;
    QVariantList m_audioTracks;
    QVariantList m_subtitleTracks;
    int m_audioTrack = -1;
    int m_subtitleTrack = -1;
};
