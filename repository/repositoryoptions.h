#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// A clock reading in milliseconds: wall time since the epoch, or monotonic.
using Clock = std::function<qint64()>;

// Construction options of DesktopRepository. `main` uses the defaults; tests
// and the development host point it at a loopback API and their own clocks.
struct RepositoryOptions
{
    QUrl apiBaseUrl;          // empty or unacceptable: the built-in API origin
    QString dataDirectory;    // empty: the application's writable local-data location
    bool allowLocalApi = false;
    Clock wallClock;          // default: the system time
    Clock steadyClock;        // default: a monotonic clock
    Clock pairingClock;       // no default: the pairing then uses its own elapsed timer
    Clock trialClock;         // default: the steady clock
};

RepositoryOptions defaultRepositoryOptions();
QUrl builtInApiBase();
// The service web site's https origin, without a trailing slash.
QString builtInWebOrigin();
bool acceptsApiBase(const QUrl &base, bool allowLocalApi);
