/*
 * Builds the private state behind the repository object and answers the public getters straight
 * from it. The constructor of the private part first settles the options, then creates the
 * analytics client from them, and last connects the timers and the application state to their
 * handlers. Later steps read what earlier ones settled, so their order matters. At the end of its
 * life the repository stops pairing and requests while the private part is still whole, and only
 * then is that part destroyed.
 */
#include "repository/desktoprepository_p.h"

#include "analytics/desktopanalytics.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>

#include <chrono>

namespace {

// Follows the system time and may jump when that is changed, so it suits dates rather than
// durations.
qint64 systemWallClockMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Does not run backwards, but its zero point is arbitrary: only the difference of two readings
// means anything.
qint64 systemSteadyClockMs()
{
    using namespace std::chrono;
    // The cast cuts off fractions, so 1,999,999 nanoseconds become 1 millisecond.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

DesktopRepository::Private::Private(DesktopRepository *owner, RepositoryOptions givenOptions)
    : q(owner), options(std::move(givenOptions)), network(owner)
{
    // Settled first, because the session store and the paths of the preferences and analytics
    // files are built from it.
    dataDirectory = options.dataDirectory.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        : options.dataDirectory;
    sessionStore = SessionStore(dataDirectory, options.allowLocalApi);

    {
        // The block ends the life of the settings object as soon as the value is read. A missing
        // key counts as sound enabled.
        QSettings preferences(dataDirectory + QStringLiteral("/preferences.ini"), QSettings::IniFormat);
        posterSoundEnabled = preferences.value(QStringLiteral("posterSoundEnabled"), true).toBool();
    }

    if (!options.wallClock)
        options.wallClock = systemWallClockMs;
    if (!options.steadyClock)
        options.steadyClock = systemSteadyClockMs;
    // Has to follow the steady clock's own default: taken earlier, it could copy an empty
    // function. A steady clock given by the caller thereby drives the trial as well.
    if (!options.trialClock)
        options.trialClock = options.steadyClock;

    // An address that is not accepted is replaced without an error. This comes before the
    // analytics client, which is given the address.
    if (!acceptsApiBase(options.apiBaseUrl, options.allowLocalApi))
        options.apiBaseUrl = builtInApiBase();

    analytics = new DesktopAnalytics(
        AnalyticsOptions{options.apiBaseUrl, dataDirectory + QStringLiteral("/analytics.ini"),
                         options.allowLocalApi, {}},
        q);
    QObject::connect(analytics, &DesktopAnalytics::stateChanged, q, [this] { onAnalyticsStateChanged(); });
    // Runs from the event loop, after the constructor has returned. With q as context the call is
    // dropped if the repository is gone by then.
    QTimer::singleShot(0, q, [this] { startAnalytics(); });

    // Single shot, so each further poll needs a new start. The precise type avoids the default
    // tolerance of about 5 percent, which on 5 seconds would be 250 ms.
    pairingPollTimer.setSingleShot(true);
    pairingPollTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pairingPollTimer, &QTimer::timeout, q, [this] { pollDeviceToken(); });

    acknowledgementRetryTimer.setSingleShot(true);
    QObject::connect(&acknowledgementRetryTimer, &QTimer::timeout, q, [this] { retryAcknowledgement(); });

    // Ticks four times for each second, so a change of the displayed second shows up about a
    // quarter of a second late at most. It is not started here.
    pairingCountdownTimer.setInterval(250);
    QObject::connect(&pairingCountdownTimer, &QTimer::timeout, q, [this] { tickPairingCountdown(); });

    // Starting a running timer begins its wait again, so a burst of starts leads to one rebuild:
    // starts at 0, 40 and 80 ms rebuild at about 170 ms.
    rebuildTimer.setInterval(90);
    rebuildTimer.setSingleShot(true);
    QObject::connect(&rebuildTimer, &QTimer::timeout, q, [this] { rebuildBrowsePage(); });

    // Runs from construction on, with or without a session, so the handler must cope with there
    // being none.
    accessExpiryTimer.setInterval(250);
    QObject::connect(&accessExpiryTimer, &QTimer::timeout, q, [this] { checkAccessExpiry(); });
    accessExpiryTimer.start();

    // Once a minute, and likewise started before any session is known.
    accountRefreshTimer.setInterval(60000);
    QObject::connect(&accountRefreshTimer, &QTimer::timeout, q, [this] { refreshAccountOnTimer(); });
    accountRefreshTimer.start();

    // Unlike the two timers above, this one is only prepared here and not started.
    trialCountdownTimer.setInterval(1000);
    QObject::connect(&trialCountdownTimer, &QTimer::timeout, q, [this] { tickTrialCountdown(); });

    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    // The cast fails without an application object or with a plain QCoreApplication; then there is
    // no window state to read or follow.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        applicationState = [] { return QGuiApplication::applicationState(); };
        QObject::connect(app, &QGuiApplication::applicationStateChanged, q,
                         [this](Qt::ApplicationState state) { handleApplicationState(state); });
    }
}

DesktopRepository::Private::~Private()
{
    // Deleted here although q is its parent: the private part goes before QObject deletes its
    // children, and the client should not outlive the state its signal handler uses. Deletion also
    // takes it off q's list of children, so it is not deleted twice.
    delete analytics;
    analytics = nullptr;
}

void DesktopRepository::Private::setErrorMessage(const QString &message)
{
    // Stored before notify(), so that whoever reads the error in response gets the new text.
    errorText = message;
    notify();
}

bool DesktopRepository::Private::hasValidSession() const
{
    return isValidSession(session);
}

DesktopRepository::DesktopRepository(QObject *parent)
    : DesktopRepository(defaultRepositoryOptions(), parent)
{
}

// The QObject base is complete when the private part is built, so that can use it as parent and
// context. The pointer d is not set until that constructor returns, so nothing called from there
// may go through it.
DesktopRepository::DesktopRepository(RepositoryOptions options, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(this, std::move(options)))
{
}

DesktopRepository::~DesktopRepository()
{
    d->resetPairing(true);
    // Raised before the abort, so that code run by the abort and comparing generations already
    // sees the new number.
    ++d->sessionGeneration;
    d->abortApiRequests();
}

QString DesktopRepository::dataDirectory() const { return d->dataDirectory; }

bool DesktopRepository::bootstrapping() const { return d->bootstrapping; }
bool DesktopRepository::authenticated() const { return d->hasValidSession(); }
bool DesktopRepository::busy() const { return d->busy(); }
bool DesktopRepository::loadingMore() const { return d->loadingMore; }
bool DesktopRepository::hasMore() const { return d->hasMore; }
bool DesktopRepository::posterSoundEnabled() const { return d->posterSoundEnabled; }
bool DesktopRepository::analyticsAvailable() const { return d->analytics->enabled(); }
bool DesktopRepository::analyticsPromptVisible() const
{
    // Any stored choice other than "unknown" hides the prompt, as does a disabled client.
    return d->analytics->enabled() && d->analytics->choice() == QLatin1String("unknown");
}
QString DesktopRepository::analyticsChoice() const { return d->analytics->choice(); }
QString DesktopRepository::pairingCode() const { return d->pairingUserCode; }
QString DesktopRepository::pairingQrSource() const { return d->pairingQrSource; }
QString DesktopRepository::pairingStatus() const { return d->pairingStatus; }
int DesktopRepository::pairingRemaining() const { return d->pairingSecondsLeft; }
bool DesktopRepository::emailLoginPending() const { return d->emailLoginPending; }
QString DesktopRepository::error() const { return d->errorText; }
QString DesktopRepository::route() const { return d->route; }
QString DesktopRepository::query() const { return d->query; }
QString DesktopRepository::category() const { return d->category; }
QString DesktopRepository::country() const { return d->country; }
QString DesktopRepository::codeSuffix() const { return d->session.codeSuffix; }
QString DesktopRepository::scope() const { return d->scope; }
// Qt's maps and lists are implicitly shared, so returning them by value copies no elements until
// one side changes its copy.
QVariantMap DesktopRepository::account() const { return d->account; }
QVariantMap DesktopRepository::hero() const { return d->hero; }
QVariantMap DesktopRepository::seriesDetail() const { return d->seriesDetail; }
QVariantMap DesktopRepository::welcome() const { return d->welcome; }
QVariantList DesktopRepository::shelves() const { return d->shelves; }
QVariantList DesktopRepository::items() const { return d->items; }
QVariantList DesktopRepository::categories() const { return d->categories; }
QVariantList DesktopRepository::countries() const { return d->countries; }
QVariantList DesktopRepository::favorites() const { return d->favorites; }
QVariantList DesktopRepository::programmes() const { return d->programmes; }
int DesktopRepository::libraryRevision() const { return d->libraryRevision; }
qlonglong DesktopRepository::expiresAt() const { return d->expiresAt; }
int DesktopRepository::rowCount() const { return d->rowCount; }
int DesktopRepository::matchCount() const { return d->matchCount; }
int DesktopRepository::browseRevision() const { return d->browseRevision; }
QVariantList DesktopRepository::heroes() const { return d->heroes; }
QString DesktopRepository::programmeStatus() const { return d->programmeStatus; }

quint64 DesktopRepository::analyticsEpoch() const { return d->analyticsEpoch; }
// Goes through the option, so a clock given by the caller is used here too.
qint64 DesktopRepository::monotonicClockMs() const { return d->options.steadyClock(); }
