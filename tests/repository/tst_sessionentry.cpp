/*
 * Checks how a session begins and ends in DesktopRepository: restoring it from disk, signing out
 * and refreshing the account, together with the web pages it opens and one stored preference.
 * Tests plant state directly through h.d(), call one public method, and compare the visible state,
 * the signals and the files left in the data directory. Signal order and count matter in several
 * places, because they are what an observer of the repository reacts to. Network results arrive
 * through the event loop, so they are awaited, while effects due at once are checked without
 * waiting.
 */
#include "repository/desktoprepository.h"

#include "config/buildconfig.h"
#include "support/repositoryharness.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// Expected addresses are built from the configured origin, so the tests hold for whichever origin
// the build uses.
const QString web = QString::fromLatin1(BuildConfig::webOrigin);

} // namespace

class TestSessionEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void restoreBringsBackAStoredSession()
    {
        RepositoryHarness h;
        QVERIFY(h.d().sessionStore.save(parseSessionRecord(h.service.sessionObject())));
        // A stored session alone signs nobody in; it takes the call to restore().
        QVERIFY(!h.repository->authenticated());
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);
        h.repository->restore();
        // The stored record is taken over before restore() returns, while the account data is
        // still being fetched. That is why both flags are true here.
        QVERIFY(h.repository->authenticated());
        QVERIFY(h.repository->bootstrapping());
        QVERIFY(changed.count() >= 1);
        QTRY_VERIFY(!h.repository->bootstrapping());
        QCOMPARE(h.repository->scope(), QStringLiteral("demo-account:demo-v1"));
        QCOMPARE(h.repository->welcome().value(QStringLiteral("state")).toString(), QStringLiteral("not_eligible"));
        QCOMPARE(h.repository->error(), QString());
        // Busy ends once the home route's catalogue loads are in.
        QVERIFY(h.settle());
    }

    void restoreWithoutAUsableSessionShowsTheSignIn_data()
    {
        QTest::addColumn<QByteArray>("file"); // session.bin content; empty: none
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("damaged file") << QByteArray("not a protected session");
    }

    void restoreWithoutAUsableSessionShowsTheSignIn()
    {
        QFETCH(QByteArray, file);
        RepositoryHarness h(false);
        if (!file.isEmpty())
            QVERIFY(h.dir.write(QStringLiteral("session.bin"), file));
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);
        h.repository->restore();
        QVERIFY(!h.repository->authenticated());
        QVERIFY(!h.repository->bootstrapping());
        // Exactly two changes, with or without a file: ending the start-up silently would leave
        // observers with the old state.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(h.repository->error(), QString());
        // A file that cannot be read is left where it is and not deleted, and a missing one is not
        // created.
        QCOMPARE(h.dir.exists(QStringLiteral("session.bin")), !file.isEmpty());
    }

    void logoutReturnsToTheSignedOutState()
    {
        RepositoryHarness h;
        QVERIFY(h.signIn());
        auto &d = h.d();
        // Gives the fields a value other than their signed-out one. A field that logout forgot to
        // reset would otherwise pass unnoticed.
        d.errorText = QStringLiteral("earlier");
        d.route = QStringLiteral("movies");
        d.query = QStringLiteral("film");
        d.category = QStringLiteral("1");
        d.country = QStringLiteral("tr");
        d.loading = true;
        d.playerActive = true;
        const quint64 epoch = h.repository->analyticsEpoch();
        const quint64 session = d.sessionGeneration;
        const quint64 refresh = d.refreshGeneration;
        const quint64 rotation = d.rotationCounter;
        // Makes sure that there is a welcome state to lose before logout is checked for clearing
        // it.
        QVERIFY(!h.repository->welcome().isEmpty());

        // One list shared by three signals records their order, which separate spies could not
        // show.
        QStringList events;
        connect(h.repository.get(), &DesktopRepository::accessRevoked, this, [&] { events << QStringLiteral("revoked"); });
        connect(h.repository.get(), &DesktopRepository::stateChanged, this, [&] { events << QStringLiteral("state"); });
        connect(h.repository.get(), &DesktopRepository::sourceChanged, this, [&] { events << QStringLiteral("source"); });
        QSignalSpy trial(h.repository.get(), &DesktopRepository::trialCountdownChanged);
        h.repository->logout();

        // The signed-out state is announced last, after the source change and the revoked access.
        QCOMPARE(events, (QStringList{QStringLiteral("source"), QStringLiteral("revoked"), QStringLiteral("state")}));
        QCOMPARE(trial.count(), 1);
        QVERIFY(!h.repository->authenticated());
        // A default record is what load() gives when nothing is stored, so the session is gone
        // from disk as well as from memory.
        QCOMPARE(d.sessionStore.load(), SessionRecord());
        QCOMPARE(h.repository->scope(), QString());
        QCOMPARE(h.repository->expiresAt(), 0);
        QVERIFY(h.repository->account().isEmpty());
        QVERIFY(h.repository->welcome().isEmpty());
        QCOMPARE(h.repository->error(), QString());
        QCOMPARE(h.repository->route(), QStringLiteral("home"));
        QCOMPARE(h.repository->query(), QString());
        QCOMPARE(h.repository->category(), QString());
        QCOMPARE(h.repository->country(), QString());
        QCOMPARE(h.repository->busy(), false);
        QCOMPARE(h.repository->bootstrapping(), false);
        QCOMPARE(h.repository->codeSuffix(), QString());
        QCOMPARE(d.playerActive, false);
        // This counter and the three below must each advance by exactly one per logout.
        QCOMPARE(h.repository->analyticsEpoch(), epoch + 1);
        QCOMPARE(d.sessionGeneration, session + 1);
        QCOMPARE(d.refreshGeneration, refresh + 1);
        QCOMPARE(d.rotationCounter, rotation + 1);
        QVERIFY(d.providerPassword.isEmpty());

        // A second logout still clears and signals.
        events.clear();
        h.repository->logout();
        QCOMPARE(events, (QStringList{QStringLiteral("source"), QStringLiteral("revoked"), QStringLiteral("state")}));
    }

    void logoutDeletesTheSessionFile()
    {
        RepositoryHarness h(false);
        QVERIFY(h.d().sessionStore.save(parseSessionRecord(h.service.sessionObject())));
        QVERIFY(h.dir.exists(QStringLiteral("session.bin")));
        // The session is set from the stored record without a sign-in, so the removal of the file
        // is tested with no account or catalogue work around it.
        h.d().session = h.d().sessionStore.load();
        QVERIFY(h.repository->authenticated());
        h.repository->logout();
        QVERIFY(!h.dir.exists(QStringLiteral("session.bin")));
        QVERIFY(!h.repository->authenticated());
    }

    void logoutCancelsAPendingPlaybackAttempt()
    {
        RepositoryHarness h;
        QVERIFY(h.signIn());
        // An attempt is made to look pending by setting its number and epoch; no playback is
        // started.
        h.d().playbackAttempt = 4;
        h.d().playbackAttemptEpoch = 1;
        QSignalSpy failed(h.repository.get(), &DesktopRepository::analyticsPlaybackFailed);
        h.repository->logout();
        QCOMPARE(failed.count(), 1);
        // The arguments are the attempt, its epoch and the reason. The casts to qulonglong give
        // the expected variants the type of the signal's 64-bit numbers.
        QCOMPARE(failed.value(0), (QVariantList{qulonglong(4), qulonglong(1), QStringLiteral("canceled")}));
    }

    void refreshRereadsTheAccountWithTheOffer()
    {
        RepositoryHarness h;
        QVERIFY(h.signIn());
        h.d().errorText = QStringLiteral("earlier");
        h.d().detailLoading = true;
        // The sign-in has already read the offer, so the log is emptied to make the count at the
        // end cover the refresh alone.
        h.server().clearLog();
        h.service.data().packageTitle = QStringLiteral("Yeni Paket");
        h.repository->refresh();
        // The old error and the detail's loading flag are cleared before any reply, and busy() is
        // already true for the account request.
        QCOMPARE(h.repository->error(), QString());
        QCOMPARE(h.d().detailLoading, false);
        QVERIFY(h.repository->busy());
        QTRY_VERIFY(!h.repository->busy());
        QCOMPARE(h.repository->account().value(QStringLiteral("packageTitle")).toString(), QStringLiteral("Yeni Paket"));
        QCOMPARE(h.count("GET", QStringLiteral("/me/welcome-offer")), 1);
    }

    // The cleared error must reach the screen at once, also when the
    // repository was already busy and the refresh turns nothing on.
    void refreshWhileBusyShowsTheClearedErrorAtOnce_data()
    {
        QTest::addColumn<bool>("catalogueLoading");
        QTest::addColumn<bool>("accountRefreshRunning");
        QTest::newRow("catalogue loading") << true << false;
        QTest::newRow("account refresh running") << false << true;
    }

    void refreshWhileBusyShowsTheClearedErrorAtOnce()
    {
        QFETCH(bool, catalogueLoading);
        QFETCH(bool, accountRefreshRunning);
        RepositoryHarness h;
        QVERIFY(h.signIn());
        h.d().errorText = QStringLiteral("earlier");
        // The flags are set by hand with no load behind them, which makes busy() true before the
        // refresh begins.
        h.d().loading = catalogueLoading;
        h.d().accountRefreshRunning = accountRefreshRunning;
        QVERIFY(h.repository->busy());
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);
        h.repository->refresh();
        QCOMPARE(h.repository->error(), QString());
        QVERIFY(changed.count() >= 1);
        // One read from the sign-in plus one from the refresh. The log is not emptied here, and
        // the refresh is sent even when another seems to be running.
        QTRY_COMPARE(h.count("GET", QStringLiteral("/me/welcome-offer")), 2);
        QTRY_VERIFY(!h.d().accountRefreshRunning);
    }

    void failedRefreshKeepsTheWelcomeStateOutsideAPairing()
    {
        RepositoryHarness h;
        QVERIFY(h.signIn());
        const QVariantMap welcome = h.repository->welcome();
        // Only the offer request fails; the rest of the account refresh is answered as usual.
        h.server().enqueue("GET", QStringLiteral("/me/welcome-offer"), FakeReply::json(500, QJsonObject()));
        // The refresh as a whole still counts as successful: the optional is set and holds true.
        // The earlier welcome state stays and no error is shown.
        QCOMPARE(h.refreshAndWait(true), std::optional<bool>(true));
        QCOMPARE(h.repository->welcome(), welcome);
        QCOMPARE(h.repository->error(), QString());
    }

    void webPages_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("page"); // empty: nothing opens
        QTest::newRow("account") << "account" << web + QStringLiteral("/ayarlar");
        QTest::newRow("register") << "register" << web + QStringLiteral("/kayit-ol");
        // The one destination whose address carries a query, so the comparison has to cover more
        // than the path.
        QTest::newRow("packages") << "packages" << web + QStringLiteral("/paketler?from=windows");
        QTest::newRow("support") << "support" << web + QStringLiteral("/iletisim");
        QTest::newRow("downloads") << "downloads" << web + QStringLiteral("/indir");
        // Destinations are matched exactly: "packages" opens a page, "Packages" does not.
        QTest::newRow("other letter case") << "Packages" << QString();
        QTest::newRow("unknown") << "login" << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void webPages()
    {
        QFETCH(QString, destination);
        QFETCH(QString, page);
        RepositoryHarness h;
        h.repository->openWebsite(destination);
        if (page.isEmpty()) {
            // A destination that is not known opens nothing, not even a default page.
            QVERIFY(h.pages.pages.isEmpty());
            return;
        }
        QCOMPARE(h.pages.pages.size(), 1);
        QCOMPARE(h.pages.pages.value(0).toString(QUrl::FullyEncoded), page);
    }

    void pageThatCannotOpenIsSilent()
    {
        RepositoryHarness h;
        int asked = 0;
        // Replaces the opener with one that counts the request and reports failure.
        h.d().openUrl = [&](const QUrl &) {
            ++asked;
            return false;
        };
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);
        h.repository->openWebsite(QStringLiteral("support"));
        QCOMPARE(asked, 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(h.repository->error(), QString());
    }

    void posterSoundPreferenceIsKept()
    {
        TempDataDir dir;
        RepositoryOptions options;
        options.dataDirectory = dir.path();
        {
            // The inner block destroys the repository before the file is read, so the check covers
            // what is really on disk.
            DesktopRepository repository(options);
            QCOMPARE(repository.posterSoundEnabled(), true);
            // Reading the default of true must not create the file; only a change writes it.
            QVERIFY(!dir.exists(QStringLiteral("preferences.ini")));
            QSignalSpy changed(&repository, &DesktopRepository::stateChanged);
            repository.setPosterSoundEnabled(false);
            QCOMPARE(repository.posterSoundEnabled(), false);
            QCOMPARE(changed.count(), 1);
        }
        // Read through a separate QSettings object, which pins the file name, the format and the
        // key. Renaming any of them would lose the choice users have stored.
        QSettings written(dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat);
        QCOMPARE(written.value(QStringLiteral("posterSoundEnabled")).toBool(), false);
        {
            DesktopRepository repository(options);
            QCOMPARE(repository.posterSoundEnabled(), false);
            repository.setPosterSoundEnabled(true);
            // Setting the same value again must do no harm; the next instance still reads true.
            repository.setPosterSoundEnabled(true);
        }
        DesktopRepository repository(options);
        QCOMPARE(repository.posterSoundEnabled(), true);
    }

    void unwritablePreferencesKeepTheValueForTheRun()
    {
        TempDataDir dir;
        // An ordinary file takes the place of the data directory, so no preferences file can be
        // created beneath it.
        QVERIFY(dir.write(QStringLiteral("blocked"), "x"));
        RepositoryOptions options;
        options.dataDirectory = dir.filePath(QStringLiteral("blocked"));
        DesktopRepository repository(options);
        repository.setPosterSoundEnabled(false);
        // The value is kept in the running object although it cannot be stored, and the failure is
        // not reported as an error.
        QCOMPARE(repository.posterSoundEnabled(), false);
        QCOMPARE(repository.error(), QString());
    }
};

// Supplies a main() with an event loop but no GUI, which the QTRY checks need to receive the fake
// server's replies.
QTEST_GUILESS_MAIN(TestSessionEntry)
#include "tst_sessionentry.moc"
