#pragma once

#include <QSslConfiguration>
#include <QString>

// The loopback certificate authority that the build makes (tests/support/make-test-ca).
namespace TestTls {

// The authority's certificate, the file the tests and the development host trust.
QString caCertificatePath();

// The server side of a loopback TLS server: the certificate for 127.0.0.1 and
// localhost with its key. A null configuration when the files cannot be read.
QSslConfiguration serverConfiguration();

// Adds the authority to the default TLS configuration of this process, so that
// every request made afterwards trusts the loopback servers; verification
// stays on. False when the file holds no certificate.
bool trustCertificateAuthority(const QString &path = caCertificatePath());

} // namespace TestTls
