#pragma once

#include "repository/repositoryoptions.h"

#include <QUrl>

class DesktopRepository;
class QGuiApplication;
class QQmlApplicationEngine;

// Process set-up that must happen before the application object exists.
void prepareProcess();

// Organisation and application names and version; the data and cache
// locations derive from them.
void setApplicationIdentity();

// The QML root that `main` loads.
QUrl rootQmlUrl();

// Prepares the engine (resources, image limit, style, context properties) and
// wires the repository to the rest of the shell.
void installDesktop(QQmlApplicationEngine &engine, DesktopRepository &repository);

// Builds the long-lived objects, loads the root and runs the event loop. Returns
// 1 when the root could not be created, otherwise the event loop's result.
int runDesktop(QGuiApplication &app, RepositoryOptions options, const QUrl &root);
