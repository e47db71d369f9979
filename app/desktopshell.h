#pragma once

#include "player/desktopplayer.h"
#include "repository/desktoprepository.h"
#include "repository/repositoryoptions.h"

#include <QQmlApplicationEngine>
#include <QUrl>

#include <memory>

class PlaybackAnalytics;
class QObject;
struct PlaybackSample;
class QGuiApplication;
class QQmlContext;

// Process set-up that must happen before the application object exists.
void prepareProcess();

// Organisation and application names and version; the data and cache
// locations derive from them.
void setApplicationIdentity();

// The QML root that `main` loads.
QUrl rootQmlUrl();

// Registers the compiled-in resources (/qml, /brand, /config); safe to repeat.
void registerDesktopResources();

// Prepares the engine (resources, image limit, style, the artwork network,
// the video surface type, context properties, among them `desktopPlatform`)
// and wires repository, player and the playback tracker.
void installDesktop(QQmlApplicationEngine &engine, DesktopRepository &repository, DesktopPlayer &player);

// Sets the context property `desktopFocusedWindow` to the application's focus
// window now and at every change (the player window's shortcuts read it).
void followFocusWindow(QQmlContext *context);

// The attempt the playback tracker follows: the analytics epoch of its start
// and its number (0: none). Shared by the connections of `wirePlayback`.
struct TrackedAttempt
{
    quint64 epoch = 0;
    quint64 attempt = 0;
};

// The connections between repository, player and the playback tracker, with
// `context` as the context object of those that have no receiver of their own.
void wirePlayback(DesktopRepository &repository, DesktopPlayer &player, QObject *context,
                  std::shared_ptr<PlaybackAnalytics> tracker, std::shared_ptr<TrackedAttempt> tracked);

// The player state the playback tracker reads on every player change.
PlaybackSample playbackSampleOf(const DesktopPlayer &player);

// The application's long-lived objects, in the order they are built; they are
// destroyed in reverse: engine, player, repository.
struct DesktopApplication
{
    explicit DesktopApplication(RepositoryOptions options);

    DesktopRepository repository;
    DesktopPlayer player;
    QQmlApplicationEngine engine;
};

// Builds the long-lived objects, installs the shell, sets the window icon,
// closes the player on quit, loads the root and queues the restore of a
// stored session, without entering the event loop. Null when the root could
// not be created; then nothing was queued and the objects are gone.
std::unique_ptr<DesktopApplication> startDesktop(QGuiApplication &app, RepositoryOptions options, const QUrl &root);

// startDesktop, then the event loop. Returns 1 when the root could not be
// created, otherwise the event loop's result.
int runDesktop(QGuiApplication &app, RepositoryOptions options, const QUrl &root);
