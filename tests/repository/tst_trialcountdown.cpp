/*
 * Checks how a trial reply from the service becomes the countdown the viewer sees: a status, a
 * text, whole seconds and a one-second timer. Replies are built around fixed instants and handed
 * to applyTrialStatus, or served through an account refresh. The tests then move fake clocks and
 * call tickTrialCountdown by hand, so the countdown needs no real waiting. The time left comes
 * from the reply's own two dates and runs on the trial clock, while the wall clock has no say in
 * it. Signals are counted as well, because the countdown reports through trialCountdownChanged and
 * leaves stateChanged silent.
 */
#include "repository/desktoprepository.h"

#include "support/jsonedit.h"
#include "support/repositoryharness.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <limits>

namespace {

// A fixed instant well inside the accepted range. Tests vary the distance from it to endsAt, so
// their results do not depend on the day they run.
constexpr qint64 serverNow = 1'700'000'000'000; // 2023-11-14T22:13:20Z
constexpr qint64 hourMs = 3'600'000;
constexpr qint64 dayMs = 24 * hourMs;

// Keeps the milliseconds, because rows hinge on single ones: 3'723'001 must not arrive as
// 3'723'000.
QString utc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Takes both instants as given and does not check their order, so a row can also describe a
// contradictory or out-of-range reply.
QJsonObject countdown(const QString &status, qint64 now, qint64 endsAt)
{
    return {{QStringLiteral("status"), status},
            {QStringLiteral("serverNow"), utc(now)},
            {QStringLiteral("endsAt"), utc(endsAt)}};
}

// The end lies remainingMs after the reply's own now. Zero or a negative value gives a trial that
// calls itself active although it is over.
QJsonObject active(qint64 remainingMs)
{
    return countdown(QStringLiteral("active"), serverNow, serverNow + remainingMs);
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The tests build their own harness, so clocks and trial state do not carry over.
class TestTrialCountdown : public QObject
{
    Q_OBJECT

private slots:
    // Test mode sends QStandardPaths to separate test directories. It has to be on before a
    // repository is built that may look up a path.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void startsWithoutTrial()
    {
        RepositoryHarness h;
        QCOMPARE(h.repository->trialCountdownStatus(), QStringLiteral("none"));
        QCOMPARE(h.repository->trialCountdownText(), QString());
        QCOMPARE(h.repository->trialRemainingSeconds(), 0);
        QVERIFY(!h.d().trialCountdownTimer.isActive());
        // The repeat matters as much as the interval: a single-shot timer would update the text
        // once and then stand still.
        QCOMPARE(h.d().trialCountdownTimer.interval(), 1000);
        QVERIFY(!h.d().trialCountdownTimer.isSingleShot());
    }

    // Besides a readable trial there are two ways to fail. A known status whose dates do not pass
    // the checks becomes unavailable with the checking text; a value without a known status
    // becomes none with an empty text. Both report 0 seconds.
    void showsTheReceivedTrial_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("seconds");

        const QString unavailable = QStringLiteral("unavailable");
        const QString checking = QStringLiteral("Deneme süresi doğrulanıyor");
        const QString ended = QStringLiteral("Denemen sona erdi");
        const QString none = QStringLiteral("none");

        QTest::newRow("hours, minutes, seconds")
            << QJsonValue(active(3'723'000)) << QStringLiteral("active") << QStringLiteral("Deneme · 01:02:03")
            << qlonglong(3723);
        // Part seconds round up: 3'723'001 ms is 3723.001 s and counts as 3724.
        QTest::newRow("one millisecond more rounds up")
            << QJsonValue(active(3'723'001)) << QStringLiteral("active") << QStringLiteral("Deneme · 01:02:04")
            << qlonglong(3724);
        // Rounding down would report 0 seconds here for a trial that is still active.
        QTest::newRow("one millisecond left")
            << QJsonValue(active(1)) << QStringLiteral("active") << QStringLiteral("Deneme · 00:00:01") << qlonglong(1);
        // Hours are not folded into days, and two digits are only the least width: 360000 / 3600
        // gives 100.
        QTest::newRow("hours beyond two digits")
            << QJsonValue(active(100 * hourMs)) << QStringLiteral("active") << QStringLiteral("Deneme · 100:00:00")
            << qlonglong(360000);
        // The longest span accepted, 31 * 24 = 744 hours. One millisecond more makes the trial
        // unavailable; it is not cut down to the limit.
        QTest::newRow("exactly 31 days")
            << QJsonValue(active(31 * dayMs)) << QStringLiteral("active") << QStringLiteral("Deneme · 744:00:00")
            << qlonglong(31 * 86400);
        QTest::newRow("31 days and a millisecond")
            << QJsonValue(active(31 * dayMs + 1)) << unavailable << checking << qlonglong(0);
        // An active trial needs at least one millisecond left. A status that contradicts its dates
        // counts as unverified, not as expired.
        QTest::newRow("active ending at the server's now")
            << QJsonValue(active(0)) << unavailable << checking << qlonglong(0);
        QTest::newRow("active that ended before the server's now")
            << QJsonValue(active(-1000)) << unavailable << checking << qlonglong(0);
        // The offset has to be applied: 02:13:20 at +03:00 is 23:13:20 UTC, one hour after
        // serverNow. Taking the digits as UTC would give four hours.
        QTest::newRow("end with an offset")
            << QJsonValue(withMember(active(0), QStringLiteral("endsAt"), QStringLiteral("2023-11-15T02:13:20+03:00")))
            << QStringLiteral("active") << QStringLiteral("Deneme · 01:00:00") << qlonglong(3600);

        // For an expired trial the order is reversed: the end must be at or before the server's
        // now, and an end one millisecond later contradicts the status.
        QTest::newRow("expired after its end")
            << QJsonValue(countdown(QStringLiteral("expired"), serverNow, serverNow - 1)) << QStringLiteral("expired")
            << ended << qlonglong(0);
        QTest::newRow("expired at its end")
            << QJsonValue(countdown(QStringLiteral("expired"), serverNow, serverNow)) << QStringLiteral("expired")
            << ended << qlonglong(0);
        QTest::newRow("expired before its end")
            << QJsonValue(countdown(QStringLiteral("expired"), serverNow, serverNow + 1)) << unavailable << checking
            << qlonglong(0);

        // This end breaks the 31-day limit as well as the upper date limit. The rows around the
        // last accepted instant test the date limit alone, with about two seconds left.
        QTest::newRow("active ending in 2101")
            << QJsonValue(withMember(active(0), QStringLiteral("endsAt"), QStringLiteral("2101-01-01T00:00:00Z")))
            << unavailable << checking << qlonglong(0);
        // Now equals the end, which would suit an expired trial, so it is the date range that
        // refuses it.
        QTest::newRow("expired ending in 2101")
            << QJsonValue(countdown(QStringLiteral("expired"), 4'133'980'800'000, 4'133'980'800'000)) << unavailable
            << checking << qlonglong(0);
        QTest::newRow("active without an end")
            << QJsonValue(withoutMember(active(hourMs), QStringLiteral("endsAt"))) << unavailable << checking << qlonglong(0);
        QTest::newRow("expired without an end")
            << QJsonValue(withoutMember(countdown(QStringLiteral("expired"), serverNow, serverNow), QStringLiteral("endsAt")))
            << unavailable << checking << qlonglong(0);
        QTest::newRow("active without the server's now")
            << QJsonValue(withoutMember(active(hourMs), QStringLiteral("serverNow"))) << unavailable << checking
            << qlonglong(0);
        QTest::newRow("active with an unreadable end")
            << QJsonValue(withMember(active(0), QStringLiteral("endsAt"), QStringLiteral("tomorrow"))) << unavailable
            << checking << qlonglong(0);
        // Read as milliseconds, the number would be a good end one hour ahead. It is refused
        // because a date must come as text.
        QTest::newRow("end as a number")
            << QJsonValue(withMember(active(0), QStringLiteral("endsAt"), double(serverNow + hourMs))) << unavailable
            << checking << qlonglong(0);
        QTest::newRow("server's now on the first accepted instant")
            << QJsonValue(countdown(QStringLiteral("active"), 946'684'800'000, 946'684'800'000 + 1000))
            << QStringLiteral("active") << QStringLiteral("Deneme · 00:00:01") << qlonglong(1);
        // The span of 1001 ms is fine by itself; the refusal comes from a now one millisecond
        // below the lower limit.
        QTest::newRow("server's now just before 2000")
            << QJsonValue(countdown(QStringLiteral("active"), 946'684'799'999, 946'684'800'000 + 1000)) << unavailable
            << checking << qlonglong(0);
        // The upper limit is inclusive: an end of 4'102'444'800'000 passes, and the next row's
        // end, one millisecond later, does not.
        QTest::newRow("end on the last accepted instant")
            << QJsonValue(countdown(QStringLiteral("active"), 4'102'444'800'000 - 2000, 4'102'444'800'000))
            << QStringLiteral("active") << QStringLiteral("Deneme · 00:00:02") << qlonglong(2);
        QTest::newRow("end just after 2100 starts")
            << QJsonValue(countdown(QStringLiteral("active"), 4'102'444'800'000 - 2000, 4'102'444'800'001))
            << unavailable << checking << qlonglong(0);

        QTest::newRow("pending")
            << QJsonValue(countdown(QStringLiteral("pending"), serverNow, serverNow)) << QStringLiteral("pending")
            << QStringLiteral("Deneme hazırlanıyor") << qlonglong(0);
        // The missing serverNow and the late end would each make an active trial unavailable.
        QTest::newRow("pending: dates are not checked")
            << QJsonValue(QJsonObject{{QStringLiteral("status"), QStringLiteral("pending")},
                                      {QStringLiteral("endsAt"), QStringLiteral("2101-01-01T00:00:00Z")}})
            << QStringLiteral("pending") << QStringLiteral("Deneme hazırlanıyor") << qlonglong(0);
        QTest::newRow("unavailable")
            << QJsonValue(QJsonObject{{QStringLiteral("status"), QStringLiteral("unavailable")}}) << unavailable
            << checking << qlonglong(0);

        // From here on no known status can be read, so the valid dates do not help and the result
        // is none, not unavailable. The status is matched with its exact case.
        QTest::newRow("status with a capital letter")
            << QJsonValue(withMember(active(hourMs), QStringLiteral("status"), QStringLiteral("Active"))) << none << QString()
            << qlonglong(0);
        QTest::newRow("unknown status") << QJsonValue(withMember(active(hourMs), QStringLiteral("status"), QStringLiteral("running")))
                                        << none << QString() << qlonglong(0);
        QTest::newRow("status missing") << QJsonValue(withoutMember(active(hourMs), QStringLiteral("status"))) << none
                                        << QString() << qlonglong(0);
        QTest::newRow("status as a number") << QJsonValue(withMember(active(hourMs), QStringLiteral("status"), 2)) << none
                                            << QString() << qlonglong(0);
        QTest::newRow("empty object") << QJsonValue(QJsonObject()) << none << QString() << qlonglong(0);
        // The valid trial inside the array is not unwrapped.
        QTest::newRow("an array") << QJsonValue(QJsonArray{active(hourMs)}) << none << QString() << qlonglong(0);
        QTest::newRow("a string") << QJsonValue(QStringLiteral("active")) << none << QString() << qlonglong(0);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << none << QString() << qlonglong(0);
        // QJsonObject::value returns Undefined for an absent key, so this row stands for a reply
        // without the member.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << none << QString() << qlonglong(0);
    }

    void showsTheReceivedTrial()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, status);
        QFETCH(QString, text);
        QFETCH(qlonglong, seconds);

        RepositoryHarness h;
        // A trial in force before, so that every row has to replace it.
        h.d().applyTrialStatus(active(5 * hourMs));
        // Both spies are made after the first trial was applied, so they count just the signals of
        // the row's own reply.
        QSignalSpy changed(h.repository.get(), &DesktopRepository::trialCountdownChanged);
        QSignalSpy state(h.repository.get(), &DesktopRepository::stateChanged);

        h.d().applyTrialStatus(value);

        QCOMPARE(h.repository->trialCountdownStatus(), status);
        QCOMPARE(h.repository->trialCountdownText(), text);
        QCOMPARE(h.repository->trialRemainingSeconds(), seconds);
        // The earlier trial left the timer running, so every status other than active also has to
        // stop it.
        QCOMPARE(h.d().trialCountdownTimer.isActive(), status == QLatin1String("active"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(state.count(), 0);
    }

    // Trace of the 3'500 ms: shown as 4 at first; 2'500 left after the first step shows 3; 1'000
    // left shows 1; 1 ms left still shows 1; then 0 and the trial is expired.
    void countsDownOnTheTrialClockOnly()
    {
        RepositoryHarness h;
        h.d().applyTrialStatus(active(3'500));
        QCOMPARE(h.repository->trialCountdownText(), QStringLiteral("Deneme · 00:00:04"));
        QSignalSpy changed(h.repository.get(), &DesktopRepository::trialCountdownChanged);
        QSignalSpy state(h.repository.get(), &DesktopRepository::stateChanged);

        h.trialClock.advance(1'000);
        h.d().tickTrialCountdown();
        QCOMPARE(h.repository->trialCountdownText(), QStringLiteral("Deneme · 00:00:03"));
        QCOMPARE(changed.count(), 1);

        // Reading between ticks follows the clock too.
        h.trialClock.advance(1'500);
        QCOMPARE(h.repository->trialRemainingSeconds(), 1);
        h.trialClock.advance(999);
        QCOMPARE(h.repository->trialCountdownText(), QStringLiteral("Deneme · 00:00:01"));
        h.d().tickTrialCountdown();
        // One millisecond is left, so this tick must not stop the timer yet.
        QVERIFY(h.d().trialCountdownTimer.isActive());

        h.trialClock.advance(1);
        QCOMPARE(h.repository->trialRemainingSeconds(), 0);
        // The tick that finds no time left stops the timer and still notifies, so a view learns of
        // the end.
        h.d().tickTrialCountdown();
        // The service still says "active"; the viewer sees the end.
        QCOMPARE(h.repository->trialCountdownStatus(), QStringLiteral("expired"));
        QCOMPARE(h.repository->trialCountdownText(), QStringLiteral("Denemen sona erdi"));
        QVERIFY(!h.d().trialCountdownTimer.isActive());
        // Three ticks gave three notifications; the reads between them, though they returned new
        // values, gave none.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(state.count(), 0);
    }

    void aChangedWallClockMovesNothing()
    {
        RepositoryHarness h;
        h.d().applyTrialStatus(active(3'723'000));
        // The wall clock jumps ten days ahead and then to a year before serverNow. With no time
        // passed on the trial clock, both ticks must leave the text alone.
        h.wall.advance(10 * dayMs);
        h.d().tickTrialCountdown();
        QCOMPARE(h.repository->trialCountdownText(), QStringLiteral("Deneme · 01:02:03"));
        h.wall.set(serverNow - 365 * dayMs);
        h.d().tickTrialCountdown();
        QCOMPARE(h.repository->trialCountdownText(), QStringLiteral("Deneme · 01:02:03"));
        QVERIFY(h.d().trialCountdownTimer.isActive());
    }

    void aTrialClockThatGoesBackCountsAsNoTimePassed()
    {
        RepositoryHarness h;
        h.d().applyTrialStatus(active(10'000));
        h.trialClock.advance(-5'000);
        QCOMPARE(h.repository->trialRemainingSeconds(), 10);
        // The lowest value minus a positive start does not fit in a qint64, so elapsed time cannot
        // be a plain subtraction without a check. It has to count as zero, leaving the full 10
        // seconds.
        h.trialClock.set(std::numeric_limits<qint64>::min());
        QCOMPARE(h.repository->trialRemainingSeconds(), 10);
        h.trialClock.set(std::numeric_limits<qint64>::max());
        QCOMPARE(h.repository->trialRemainingSeconds(), 0);
        // No tick was called since the clock moved: the getter works out the end by itself.
        QCOMPARE(h.repository->trialCountdownStatus(), QStringLiteral("expired"));
    }

    void aNegativeTrialClockMakesTheTrialUnavailable_data()
    {
        QTest::addColumn<QJsonObject>("value");
        QTest::addColumn<QString>("status");
        QTest::newRow("active") << active(hourMs) << QStringLiteral("unavailable");
        QTest::newRow("expired") << countdown(QStringLiteral("expired"), serverNow, serverNow)
                                 << QStringLiteral("unavailable");
        // A pending trial uses neither dates nor clock, so a negative clock does not affect it.
        QTest::newRow("pending") << countdown(QStringLiteral("pending"), serverNow, serverNow)
                                 << QStringLiteral("pending");
    }

    void aNegativeTrialClockMakesTheTrialUnavailable()
    {
        QFETCH(QJsonObject, value);
        QFETCH(QString, status);
        RepositoryHarness h;
        // The clock is already negative when the reply arrives, so there is no usable starting
        // point to count from.
        h.trialClock.set(-1);
        h.d().applyTrialStatus(value);
        QCOMPARE(h.repository->trialCountdownStatus(), status);
        QVERIFY(!h.d().trialCountdownTimer.isActive());
    }

    void aNewReplyRestartsFromTheServiceFigures()
    {
        RepositoryHarness h;
        h.d().applyTrialStatus(active(10'000));
        h.trialClock.advance(4'000);
        QCOMPARE(h.repository->trialRemainingSeconds(), 6);
        // The new reply replaces both the span and its starting point. Keeping the old start would
        // give 56 seconds here, not 60.
        h.d().applyTrialStatus(active(60'000));
        QCOMPARE(h.repository->trialRemainingSeconds(), 60);
        h.trialClock.advance(30'000);
        QCOMPARE(h.repository->trialRemainingSeconds(), 30);
    }

    void theTickStopsAfterTheTrialLeftActive()
    {
        RepositoryHarness h;
        h.d().applyTrialStatus(active(hourMs));
        QVERIFY(h.d().trialCountdownTimer.isActive());
        // A state that is no longer active with the timer still running: the
        // next tick stops it and still notifies once.
        h.d().trialStatus = 1;
        QSignalSpy changed(h.repository.get(), &DesktopRepository::trialCountdownChanged);
        h.d().tickTrialCountdown();
        QVERIFY(!h.d().trialCountdownTimer.isActive());
        QCOMPARE(changed.count(), 1);
    }

    void theAccountRefreshHandsOverTheServiceTrial()
    {
        RepositoryHarness h;
        h.service.data().trialStatus = QStringLiteral("active");
        // The fake service dates its reply by the harness's wall clock, so the end is set relative
        // to that and not to serverNow.
        h.service.data().trialEndsAtMs = h.wall.now() + 3'723'000;
        h.adoptServiceSession();
        QSignalSpy changed(h.repository.get(), &DesktopRepository::trialCountdownChanged);

        QCOMPARE(h.refreshAndWait(false), std::optional<bool>(true));
        QCOMPARE(h.repository->trialCountdownText(), QStringLiteral("Deneme · 01:02:03"));
        QVERIFY(h.d().trialCountdownTimer.isActive());
        QCOMPARE(changed.count(), 1);

        // A failed reply leaves the countdown as it was.
        h.server().enqueue("GET", QStringLiteral("/me"), FakeReply::json(500, QJsonObject()));
        // The trial clock runs on while the request fails, so the text drops by three seconds
        // without a new notification.
        h.trialClock.advance(3'000);
        QCOMPARE(h.refreshAndWait(false), std::optional<bool>(false));
        QCOMPARE(h.repository->trialCountdownText(), QStringLiteral("Deneme · 01:02:00"));
        QCOMPARE(changed.count(), 1);

        // So does a malformed user: the trial is applied only for an account that is read.
        QJsonObject malformed{{QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QStringLiteral("demo-account")}}},
                              {QStringLiteral("trialCountdown"), QStringLiteral("none")}};
        // The countdown in this reply would give none if it were applied, so a status that stays
        // active shows it was passed over.
        h.server().enqueue("GET", QStringLiteral("/me"), FakeReply::json(malformed));
        QCOMPARE(h.refreshAndWait(false), std::optional<bool>(false));
        QCOMPARE(h.repository->trialCountdownStatus(), QStringLiteral("active"));

        // A reply without the member ends the trial display.
        h.service.data().trialStatus.clear();
        QCOMPARE(h.refreshAndWait(false), std::optional<bool>(true));
        QCOMPARE(h.repository->trialCountdownStatus(), QStringLiteral("none"));
        QVERIFY(!h.d().trialCountdownTimer.isActive());
    }

    void signingOutReturnsToNoTrial()
    {
        RepositoryHarness h;
        h.adoptServiceSession();
        h.d().applyTrialStatus(active(hourMs));
        QSignalSpy changed(h.repository.get(), &DesktopRepository::trialCountdownChanged);

        // Logging out while a trial is active has to stop the timer as well, or it would go on
        // ticking for an account that is gone.
        h.repository->logout();

        QCOMPARE(changed.count(), 1);
        QCOMPARE(h.repository->trialCountdownStatus(), QStringLiteral("none"));
        QCOMPARE(h.repository->trialCountdownText(), QString());
        QCOMPARE(h.repository->trialRemainingSeconds(), 0);
        QVERIFY(!h.d().trialCountdownTimer.isActive());
    }
};

// Runs the tests on a QCoreApplication, which gives timers and network replies an event loop
// without needing a display. The moc include below is required because the Q_OBJECT class lives in
// a .cpp file.
QTEST_GUILESS_MAIN(TestTrialCountdown)
#include "tst_trialcountdown.moc"
