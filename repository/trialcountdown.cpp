// The service's trial countdown: the status word and the dates of the account
// reply, turned into seconds left that run down on the monotonic trial clock.
// The service's clock only gives the span between its "now" and the trial's
// end, so a changed wall clock on this computer moves nothing. Its three
// properties notify through trialCountdownChanged alone, so the one-second
// tick does not wake every binding on stateChanged.
#include "repository/desktoprepository_p.h"

#include "repository/jsonbounds.h"

namespace {

enum TrialStatus { TrialNone = 0, TrialPending = 1, TrialActive = 2, TrialExpired = 3, TrialUnavailable = 4 };

// Dates outside 2000-01-01 to 2100-01-01 UTC (both included) are not believed.
constexpr qint64 earliestTrialDateMs = 946684800000;
constexpr qint64 latestTrialDateMs = 4102444800000;
constexpr qint64 longestTrialMs = 2678400000; // 31 days

int trialStatusCode(const QJsonValue &word)
{
    const QString text = word.toString();
    if (text == QLatin1String("pending"))
        return TrialPending;
    if (text == QLatin1String("active"))
        return TrialActive;
    if (text == QLatin1String("expired"))
        return TrialExpired;
    if (text == QLatin1String("unavailable"))
        return TrialUnavailable;
    return TrialNone;
}

bool isBelievableDate(qint64 ms)
{
    return ms >= earliestTrialDateMs && ms <= latestTrialDateMs;
}

QString twoDigits(qint64 number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

void DesktopRepository::Private::applyTrialStatus(const QJsonValue &trialCountdown)
{
    trialRemainingAtReceiptMs = 0;
    trialClockAtReceiptMs = 0;
    if (!trialCountdown.isObject()) {
        trialCountdownTimer.stop();
        trialStatus = TrialNone;
        emit q->trialCountdownChanged();
        return;
    }

    const QJsonObject countdown = trialCountdown.toObject();
    const int code = trialStatusCode(countdown.value(QStringLiteral("status")));
    const qint64 now = options.trialClock();
    const qint64 endsAt = parseJsonTimestamp(countdown.value(QStringLiteral("endsAt")));
    const qint64 serverNow = parseJsonTimestamp(countdown.value(QStringLiteral("serverNow")));

    trialStatus = code;
    if (code == TrialActive || code == TrialExpired) {
        if (!isBelievableDate(serverNow) || !isBelievableDate(endsAt) || now < 0) {
            trialStatus = TrialUnavailable;
        } else if (code == TrialActive) {
            if (serverNow < endsAt && endsAt - serverNow <= longestTrialMs) {
                trialClockAtReceiptMs = now;
                trialRemainingAtReceiptMs = endsAt - serverNow;
            } else {
                trialStatus = TrialUnavailable;
            }
        } else if (serverNow >= endsAt) {
            trialClockAtReceiptMs = now;
        } else {
            trialStatus = TrialUnavailable;
        }
    }

    if (trialStatus == TrialActive && trialSecondsLeft() > 0)
        trialCountdownTimer.start();
    else
        trialCountdownTimer.stop();
    emit q->trialCountdownChanged();
}

qint64 DesktopRepository::Private::trialSecondsLeft() const
{
    if (trialStatus != TrialActive)
        return 0;
    // A trial clock that went back counts as no time passed; comparing first
    // also keeps the subtraction from overflowing.
    const qint64 now = options.trialClock();
    const qint64 elapsed = now > trialClockAtReceiptMs ? now - trialClockAtReceiptMs : 0;
    if (elapsed >= trialRemainingAtReceiptMs)
        return 0;
    return (trialRemainingAtReceiptMs - elapsed + 999) / 1000;
}

void DesktopRepository::Private::tickTrialCountdown()
{
    if (trialStatus != TrialActive || trialSecondsLeft() == 0)
        trialCountdownTimer.stop();
    // Also on the last tick, so that the end shows.
    emit q->trialCountdownChanged();
}

QString DesktopRepository::trialCountdownStatus() const
{
    switch (d->trialStatus) {
    case TrialPending:
        return QStringLiteral("pending");
    case TrialActive:
        return d->trialSecondsLeft() > 0 ? QStringLiteral("active") : QStringLiteral("expired");
    case TrialExpired:
        return QStringLiteral("expired");
    case TrialUnavailable:
        return QStringLiteral("unavailable");
    default:
        return QStringLiteral("none");
    }
}

QString DesktopRepository::trialCountdownText() const
{
    switch (d->trialStatus) {
    case TrialPending:
        return QStringLiteral("Deneme hazırlanıyor");
    case TrialActive:
        if (const qint64 seconds = d->trialSecondsLeft(); seconds > 0) {
            const qint64 hours = seconds / 3600;
            return QStringLiteral("Deneme · %1:%2:%3")
                .arg(twoDigits(hours), twoDigits(seconds / 60 - hours * 60), twoDigits(seconds % 60));
        }
        return QStringLiteral("Denemen sona erdi");
    case TrialExpired:
        return QStringLiteral("Denemen sona erdi");
    case TrialUnavailable:
        return QStringLiteral("Deneme süresi doğrulanıyor");
    default:
        return QString();
    }
}

qlonglong DesktopRepository::trialRemainingSeconds() const
{
    return d->trialSecondsLeft();
}
