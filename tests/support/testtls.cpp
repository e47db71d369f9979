/*
 * Loads the test certificates from the folder compiled in as ZENVARO_TEST_CA_DIR and sets up both
 * ends of loopback TLS. The server side gets a configuration to use itself, while trust in the
 * authority changes the default of the whole process.
 */
#include "support/testtls.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

namespace TestTls {

namespace {

QString caFile(const char *name)
{
    return QStringLiteral(ZENVARO_TEST_CA_DIR "/") + QLatin1String(name);
}

} // namespace

QString caCertificatePath()
{
    return caFile("ca.pem");
}

QSslConfiguration serverConfiguration()
{
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(caFile("server.pem"));
    QFile keyFile(caFile("server.key"));
    if (chain.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
        return QSslConfiguration();
    // Only an RSA key in PEM form is accepted; anything else leaves the key null.
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        return QSslConfiguration();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
    return configuration;
}

bool trustCertificateAuthority(const QString &path)
{
    const QList<QSslCertificate> authority = QSslCertificate::fromPath(path);
    if (authority.isEmpty())
        return false;
    // The default is copied, extended and put back, so the authorities it already trusts are kept.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(authority);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

} // namespace TestTls
