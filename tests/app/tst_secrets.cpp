#include "support/fakeservice.h"
#include "support/tempdatadir.h"
#include "player/videofixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The provider password reaches the stream address and nothing else: a
// client signs in with a distinctive one, browses, plays and signs out as a
// child process with its own home and XDG folders (libVLC writes there too,
// and to descriptor 2 directly), and then the password is looked for in
// every file there, in everything the child wrote to its standard output and
// error, and in the analytics the service received.
namespace {

// A "/" for the path split, a space, "&" and "=" for the query form, and a
// Turkish letter for UTF-8.
const QString kPassword = QStringLiteral("Xq7-Gizli/Ş if&re=9");

// Every form the password could take on its way out: as typed, as the stream
// address and the provider query carry it (upper- and lower-case escapes),
// and its longest plain stretch, which any other escaping leaves readable.
QList<QByteArray> passwordForms()
{
    const QByteArray encoded = QUrl::toPercentEncoding(kPassword);
    return {kPassword.toUtf8(), encoded, encoded.toLower(), "password=" + encoded, QByteArrayLiteral("Xq7-Gizli")};
}

QString leakIn(const QByteArray &bytes)
{
    for (const QByteArray &form : passwordForms()) {
        if (bytes.contains(form))
            return QString::fromUtf8(form);
    }
    return {};
}

} // namespace

class TestSecrets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("ZENVARO_PLAYBACK_CLIENT"), "ZENVARO_PLAYBACK_CLIENT is not set");
        QVERIFY(m_clips.isValid());
        QString error;
        QVERIFY2(makeSolidClip(m_clips.filePath(QStringLiteral("movie.mp4")), QStringLiteral("green"), 20, &error),
                 qPrintable(error));
    }

    void theProviderPasswordIsWrittenNowhere()
    {
        FakeService service;
        QVERIFY(service.listen());
        auto &data = service.data();
        data.providerPassword = kPassword;
        data.pollsBeforeApproval = 0;
        data.movieClip = m_clips.filePath(QStringLiteral("movie.mp4"));
        data.generatedDetails = true;

        QTemporaryDir root;
        QVERIFY(root.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QStringList folders{QStringLiteral("HOME"), QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME"),
                                  QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("XDG_STATE_HOME"),
                                  QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("TMPDIR")};
        for (const QString &name : folders) {
            const QString folder = root.filePath(name.toLower());
            QVERIFY(QDir().mkpath(folder));
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            environment.insert(name, folder);
        }

        QProcess client;
        client.setProcessEnvironment(environment);
        client.setProcessChannelMode(QProcess::SeparateChannels);
        QByteArray output;
        QByteArray errors;
        connect(&client, &QProcess::readyReadStandardOutput, this, [&] { output += client.readAllStandardOutput(); });
        connect(&client, &QProcess::readyReadStandardError, this, [&] { errors += client.readAllStandardError(); });
        QSignalSpy finished(&client, &QProcess::finished);
        client.start(qEnvironmentVariable("ZENVARO_PLAYBACK_CLIENT"), {service.baseUrl().toString()});
        QVERIFY(client.waitForStarted(15000));
        // The service answers on this thread while the child runs.
        QVERIFY(finished.wait(240000));
        output += client.readAllStandardOutput();
        errors += client.readAllStandardError();
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QVERIFY2(client.exitCode() == 0,
                 qPrintable(QStringLiteral("exit code %1: %2").arg(client.exitCode()).arg(QString::fromLocal8Bit(errors))));

        // It really played with that password, and really wrote its files.
        bool streamed = false;
        for (const RecordedRequest &request : service.server().requests())
            streamed = streamed || request.target.startsWith("/movie/demo-viewer/" + QUrl::toPercentEncoding(kPassword) + '/');
        QVERIFY(streamed);
        QStringList written;
        QDirIterator files(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext())
            written.append(files.next());
        const auto writtenNamed = [&](const QString &ending) {
            return std::any_of(written.cbegin(), written.cend(), [&](const QString &path) { return path.endsWith(ending); });
        };
        QVERIFY2(writtenNamed(QStringLiteral("/progress.json")), qPrintable(written.join(u'\n')));
        QVERIFY(writtenNamed(QStringLiteral("/analytics.ini")));
        QVERIFY(std::count_if(written.cbegin(), written.cend(), [](const QString &path) {
                    return path.contains(QStringLiteral("/metadata/"));
                }) >= 3); // catalogue, series detail and library entries

        for (const QString &path : std::as_const(written)) {
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QString leak = leakIn(file.readAll());
            QVERIFY2(leak.isEmpty(), qPrintable(path + QStringLiteral(" holds ") + leak));
        }
        QVERIFY2(leakIn(output).isEmpty(), "standard output");
        QVERIFY2(leakIn(errors).isEmpty(), "standard error");

        QVERIFY(!data.analyticsBatches.isEmpty());
        QStringList names;
        for (const FakeService::Data::AnalyticsBatch &batch : std::as_const(data.analyticsBatches)) {
            names += batch.names;
            QVERIFY(leakIn(QJsonDocument(batch.body).toJson()).isEmpty());
        }
        QVERIFY2(names.contains(QStringLiteral("select_content")), qPrintable(names.join(u' ')));
    }

private:
    QTemporaryDir m_clips;
};

QTEST_GUILESS_MAIN(TestSecrets)
#include "tst_secrets.moc"
