/*
 * Prepares the process before QGuiApplication exists, then runs the desktop shell.
 */
#include "app/desktopshell.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    prepareProcess();
    QGuiApplication app(argc, argv);
    setApplicationIdentity();
    return runDesktop(app, defaultRepositoryOptions(), rootQmlUrl());
}
