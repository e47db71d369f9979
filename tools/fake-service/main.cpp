// zenvaro-fake-service: the in-memory fake of the service API on loopback,
// for the demo, with its artwork served over TLS (the loopback test authority
// signs the certificate; the development host trusts it by its path). Runs
// until SIGTERM or SIGINT.

#include "support/fakeartwork.h"
#include "support/fakeservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Turns SIGTERM and SIGINT into a readable descriptor, so that quitting runs
// on the event loop instead of inside a signal handler. Called before any
// thread exists, so every later thread inherits the blocked mask.
int quitSignalsDescriptor()
{
    sigset_t quitSet;
    sigemptyset(&quitSet);
    sigaddset(&quitSet, SIGTERM);
    sigaddset(&quitSet, SIGINT);
    if (sigprocmask(SIG_BLOCK, &quitSet, nullptr) != 0)
        return -1;
    return signalfd(-1, &quitSet, SFD_CLOEXEC | SFD_NONBLOCK);
}

} // namespace

int main(int argc, char *argv[])
{
    const int quitFd = quitSignalsDescriptor();

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zenvaro-fake-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fake Zenvaro service API on 127.0.0.1 for the demo."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on; 0 picks a free one."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption printBaseOption(QStringLiteral("print-base"),
                                             QStringLiteral("Print the base URL on one line once listening."));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Demo data set folder."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QStringLiteral("Log every request on standard error."));
    const QCommandLineOption neverApproveOption(QStringLiteral("never-approve"),
                                                QStringLiteral("Keep every pairing pending; no sign-in is approved."));
    const QCommandLineOption noWelcomeOption(QStringLiteral("no-welcome-offer"),
                                             QStringLiteral("The account is not offered the welcome offer."));
    const QCommandLineOption accessEndedOption(QStringLiteral("access-ended"),
                                               QStringLiteral("The account's package has ended; it has no viewing access."));
    parser.addOptions({portOption, printBaseOption, dataOption, verboseOption, neverApproveOption, noWelcomeOption,
                       accessEndedOption});
    const QCommandLineOption mediaOption(
        QStringLiteral("media"),
        QStringLiteral("Folder of the stream clips movie.mp4, episode.mp4 and live.ts (default: DIR/media of --data)."),
        QStringLiteral("DIR"));
    parser.addOption(mediaOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "zenvaro-fake-service: invalid port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    if (quitFd < 0) {
        std::perror("zenvaro-fake-service: signalfd");
        return 1;
    }

    FakeService service;
    // The demo account is new: the service offers it the welcome offer once.
    service.data().welcomeOffer = FakeService::eligibleWelcomeOffer();
    if (parser.isSet(neverApproveOption))
        service.data().pollsBeforeApproval = -1;
    if (parser.isSet(noWelcomeOption))
        service.data().welcomeOffer = FakeService::notEligibleWelcomeOffer();
    if (parser.isSet(accessEndedOption)) {
        // The package ended yesterday and was not renewed.
        service.data().packageLifetimeMs = -24LL * 3600 * 1000;
        service.data().user.insert(QStringLiteral("hasActiveSubscription"), false);
    }
    if (parser.isSet(dataOption)) {
        const QFileInfo dir(parser.value(dataOption));
        if (!dir.isDir()) {
            std::fprintf(stderr, "zenvaro-fake-service: not a folder: %s\n", qPrintable(dir.filePath()));
            return 2;
        }
        service.data().demoDir = dir.absoluteFilePath();
    }
    // Every series has episodes and every channel a guide; the clips play as
    // movies, episodes and live channels.
    service.data().generatedDetails = true;
    const QString mediaDir = parser.isSet(mediaOption) ? parser.value(mediaOption)
        : service.data().demoDir.isEmpty()               ? QString()
                                                         : service.data().demoDir + QStringLiteral("/media");
    if (!mediaDir.isEmpty()) {
        const QDir media(mediaDir);
        service.data().movieClip = media.absoluteFilePath(QStringLiteral("movie.mp4"));
        service.data().episodeClip = media.absoluteFilePath(QStringLiteral("episode.mp4"));
        service.data().liveClip = media.absoluteFilePath(QStringLiteral("live.ts"));
    }
    // The names of the events of every analytics upload, for the demo's
    // operator and the tests that drive the program.
    QObject::connect(&service, &FakeService::analyticsEventsReceived, [](const QStringList &names, int status) {
        std::fprintf(stderr, "analytics events %d: %s\n", status, qPrintable(names.join(u' ')));
    });
    if (parser.isSet(verboseOption)) {
        QObject::connect(&service.server(), &FakeHttpServer::requestReceived, [](const RecordedRequest &request) {
            std::fprintf(stderr, "%s %s\n", request.method.constData(), request.target.constData());
        });
    }
    if (!service.listen(quint16(port))) {
        std::fprintf(stderr, "zenvaro-fake-service: cannot listen on 127.0.0.1:%u: %s\n", port,
                     qPrintable(service.server().errorString()));
        return 1;
    }
    FakeArtworkServer artwork;
    if (!service.data().demoDir.isEmpty())
        artwork.setImageFolder(service.data().demoDir + QStringLiteral("/artwork"));
    if (!artwork.listen()) {
        std::fprintf(stderr, "zenvaro-fake-service: cannot serve artwork over TLS: %s\n",
                     qPrintable(artwork.server().errorString()));
        return 1;
    }
    // The provider's artwork addresses name the artwork server from now on.
    service.data().artworkOrigin = artwork.baseUrl().toString();
    if (parser.isSet(verboseOption)) {
        QObject::connect(&artwork.server(), &FakeHttpServer::requestReceived, [](const RecordedRequest &request) {
            std::fprintf(stderr, "artwork %s %s\n", request.method.constData(), request.target.constData());
        });
    }

    QSocketNotifier quitNotifier(quitFd, QSocketNotifier::Read);
    QObject::connect(&quitNotifier, &QSocketNotifier::activated, &app, [quitFd] {
        signalfd_siginfo info;
        while (read(quitFd, &info, sizeof info) == sizeof info) {
        }
        QCoreApplication::quit();
    });

    if (parser.isSet(printBaseOption)) {
        std::printf("%s\n", service.baseUrl().toString().toUtf8().constData());
        std::fflush(stdout);
    }
    const int code = app.exec();
    close(quitFd);
    return code;
}
