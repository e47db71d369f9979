// The development host: the real application with the local-API switch on,
// pointed at the API base in ZENVARO_DEV_API_BASE (for example the fake
// service on loopback). Built, never installed.

#include "app/desktopshell.h"

#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

int main(int argc, char **argv)
{
    prepareProcess();
    QGuiApplication app(argc, argv);
    setApplicationIdentity();

    RepositoryOptions options = defaultRepositoryOptions();
    options.allowLocalApi = true;
    options.apiBaseUrl = QUrl(qEnvironmentVariable("ZENVARO_DEV_API_BASE"));
    options.dataDirectory = qEnvironmentVariable("ZENVARO_DEV_DATA_DIR");
    if (options.dataDirectory.isEmpty())
        options.dataDirectory = QStandardPaths::writableLocation(QStandardPaths::TempLocation)
            + QStringLiteral("/zenvaro-pro-dev");
    QDir().mkpath(options.dataDirectory);

    return runDesktop(app, std::move(options), rootQmlUrl());
}
