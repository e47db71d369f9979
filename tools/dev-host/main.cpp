// The development host: the real application with the local-API switch on,
// pointed at the API base in ZENVARO_DEV_API_BASE (for example the fake
// service on loopback). With ZENVARO_DEV_CA_FILE it also trusts that
// certificate authority (the fake service's artwork server over TLS);
// verification stays on. Built, never installed.

#include "app/desktopshell.h"
#include "support/testtls.h"

#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

int main(int argc, char **argv)
{
    prepareProcess();
    QGuiApplication app(argc, argv);
    setApplicationIdentity();

    // Before the engine exists: every request it makes takes the default configuration.
    const QString authority = qEnvironmentVariable("ZENVARO_DEV_CA_FILE");
    if (!authority.isEmpty() && !TestTls::trustCertificateAuthority(authority))
        qWarning("zenvaro-pro-dev: no certificate in %s", qPrintable(authority));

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
