#include "support/fakeservice.h"
#include "support/secretscan.h"
#include "player/videofixture.h"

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

// Every form the password could take on its way out, and its longest plain
// stretch, which any other escaping leaves readable.
QList<QByteArray> passwordForms()
{
    return secretForms(kPassword) << QByteArrayLiteral("Xq7-Gizli");
}

QString leakIn(const QByteArray &bytes)
{
    return secretFormIn(bytes, passwordForms());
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

        PrivateFolders folders;
        QVERIFY(folders.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        folders.applyTo(environment);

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
        const QStringList written = folders.files();
        const auto writtenNamed = [&](const QString &ending) {
            return std::any_of(written.cbegin(), written.cend(), [&](const QString &path) { return path.endsWith(ending); });
        };
        QVERIFY2(writtenNamed(QStringLiteral("/progress.json")), qPrintable(written.join(u'\n')));
        QVERIFY(writtenNamed(QStringLiteral("/analytics.ini")));
        QVERIFY(std::count_if(written.cbegin(), written.cend(), [](const QString &path) {
                    return path.contains(QStringLiteral("/metadata/"));
                }) >= 3); // catalogue, series detail and library entries

        const QString leak = folders.firstFileHolding(passwordForms());
        QVERIFY2(leak.isEmpty(), qPrintable(leak));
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
