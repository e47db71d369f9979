/*
 * Tests how the analytics client takes up its configuration, consent choice, client id and owning
 * account. Each test builds its own rig with a fake service, clock and settings file, prepares the
 * file or the replies where needed, and only then creates the client. It then compares three views
 * of the outcome: the client's own state, the keys in analytics.ini and the requests the service
 * received. Most account tests start from ready(), which leaves a client that is configured,
 * enabled and attached to the first account.
 */
#include "analytics/analyticsschema.h"
#include "analytics/desktopanalytics.h"
#include "config/buildconfig.h"

#include "analyticsrig.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

// Lets a FakeReply travel through a test data column, as configuration_data and QFETCH need.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// The tests read and write analytics.ini directly under these names, so they must match the
// client's own keys.
const QString clientIdKey = QStringLiteral("analytics/v1/clientId");
const QString clientOwnerKey = QStringLiteral("analytics/v1/clientOwner");
const QString choiceKey = QStringLiteral("analytics/v1/choice");
const QString revokedKey = QStringLiteral("analytics/v1/revoked");
const QString revokedOwnersKey = QStringLiteral("analytics/v1/revokedOwners");

// Holds hexadecimal letters, so that its upper-case form is a different text in
// storedClientId_data.
const QString storedId = QStringLiteral("0f1e2d3c-4b5a-4968-8776-655443322110");

} // namespace

// The analytics client's configuration, consent choice and identity.
class TestAnalyticsClient : public QObject
{
    Q_OBJECT

private slots:
    void apiBase_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("allowLocalApi");
        QTest::addColumn<bool>("kept");
        const QString origin = QString::fromLatin1(BuildConfig::apiOrigin);
        QTest::newRow("api host") << origin << false << true;
        QTest::newRow("api host with a slash") << origin + QStringLiteral("/") << false << false;
        QTest::newRow("api host with a port") << origin + QStringLiteral(":8443") << false << true;
        QTest::newRow("localhost with the switch") << QStringLiteral("http://localhost:8080") << true << true;
        QTest::newRow("localhost without the switch") << QStringLiteral("http://localhost:8080") << false << false;
        QTest::newRow("ipv4 loopback with the switch") << QStringLiteral("http://127.0.0.1:8080") << true << true;
        QTest::newRow("ipv6 loopback") << QStringLiteral("http://[::1]:8080") << true << false;
        QTest::newRow("https on loopback") << QStringLiteral("https://127.0.0.1:8080") << true << false;
        QTest::newRow("loopback with a path") << QStringLiteral("http://127.0.0.1:8080/api") << true << false;
    }

    void apiBase()
    {
        QFETCH(QString, base);
        QFETCH(bool, allowLocalApi);
        QFETCH(bool, kept);
        AnalyticsRig rig;
        DesktopAnalytics &analytics = rig.create(QUrl(base), allowLocalApi);
        // A refused base is not an error: the client falls back to the build's origin.
        QCOMPARE(analytics.apiBaseUrl(), kept ? QUrl(base) : QUrl(QString::fromLatin1(BuildConfig::apiOrigin)));
    }

    void storedClientId_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("lower case") << storedId << true;
        QTest::newRow("upper case") << storedId.toUpper() << false;
        QTest::newRow("braces") << QStringLiteral("{%1}").arg(storedId) << false;
        QTest::newRow("too short") << storedId.chopped(1) << false;
        // A pattern ending in "$" would accept this one, as "$" also matches before a final
        // newline.
        QTest::newRow("final newline") << storedId + QStringLiteral("\n") << false;
    }

    void storedClientId()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        AnalyticsRig rig;
        // The id has to be in the file before create, because the client takes it up while it is
        // built.
        rig.store(clientIdKey, stored);
        DesktopAnalytics &analytics = rig.create();
        QVERIFY(isLowerUuid(analytics.clientId()));
        QCOMPARE(analytics.clientId() == storedId, kept);
        // Whether the id was kept or replaced, the file must hold the one in use; a replacement
        // that was not written back would change again at the next start.
        QCOMPARE(rig.stored(clientIdKey).toString(), analytics.clientId());
        // The session id is the wall clock in whole seconds: 1 700 000 000 000 ms gives 1 700 000
        // 000.
        QCOMPARE(analytics.sessionId(), rig.wall.now() / 1000);
    }

    // A rejection found in the file does not carry over to a new client: it starts as accepted,
    // writes that back and has a client id.
    void storedRejectionHasNoEffect()
    {
        AnalyticsRig rig;
        rig.store(choiceKey, QStringLiteral("rejected"));
        DesktopAnalytics &analytics = rig.create();
        QCOMPARE(analytics.choice(), QStringLiteral("accepted"));
        QCOMPARE(rig.stored(choiceKey).toString(), QStringLiteral("accepted"));
        QVERIFY(!analytics.clientId().isEmpty());
    }

    void storedRevocationsAreCleaned()
    {
        AnalyticsRig rig;
        const QString owner = analyticsHash(AnalyticsRig::accountA());
        QStringList revoked{uuidNumber(1), uuidNumber(1), QStringLiteral("not-an-id"), uuidNumber(2)};
        QVariantMap owners{{uuidNumber(1), owner}, {uuidNumber(2), owner.toUpper()}};
        // Adds the 150 ids numbered 3 to 152. With number 1 that makes 151 usable ids, and the cap
        // of 100 leaves number 1 and numbers 3 to 101.
        for (int n = 3; n < 153; ++n) {
            revoked.append(uuidNumber(n));
            owners.insert(uuidNumber(n), owner);
        }
        rig.store(revokedKey, revoked);
        rig.store(revokedOwnersKey, owners);
        rig.create();

        // The duplicate and the id whose owner is not lower-case hex are
        // gone; of the rest only the first 100 stay, and the file says so.
        const QStringList kept = rig.probe().revoked();
        QCOMPARE(kept.size(), 100);
        QCOMPARE(kept.first(), uuidNumber(1));
        QCOMPARE(kept.value(1), uuidNumber(3));
        QCOMPARE(kept.last(), uuidNumber(101));
        // The owners shrink together with the ids: of the 152 stored, only those of the 100
        // remaining ids stay.
        QCOMPARE(rig.probe().revokedOwners().size(), 100);
        QCOMPARE(rig.stored(revokedKey).toStringList(), kept);
        QCOMPARE(rig.stored(revokedOwnersKey).toMap().size(), 100);
    }

    void configuration_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << FakeReply::json(FakeService::enabledAnalyticsConfig()) << true;
        for (const auto &[name, config] : FakeService::refusedAnalyticsConfigs())
            QTest::newRow(qPrintable(name)) << FakeReply::json(config) << false;
        QTest::newRow("status 204") << FakeReply::empty(204) << false;
        // The body alone would enable the client, so this row shows that the status is tested as
        // well.
        QTest::newRow("status 500 with a good body")
            << FakeReply::json(500, FakeService::enabledAnalyticsConfig()) << false;
        QTest::newRow("not JSON") << FakeReply::raw(200, "schema=1") << false;
        // One byte above the limit: 16 * 1024 + 1.
        QTest::newRow("over 16 KiB") << FakeReply::oversized(16385) << false;
        QTest::newRow("connection dropped")
            << FakeReply::json(FakeService::enabledAnalyticsConfig()).closingAfter(4) << false;
    }

    // Runs one configuration request per row. A refused or failed answer must still emit
    // stateChanged, because configure waits for that signal and would otherwise time out.
    void configuration()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, enabled);
        AnalyticsRig rig;
        // Queued before the client exists, so that the first request for the configuration meets
        // this reply.
        rig.service.server().enqueue("GET", QStringLiteral("/analytics/config"), reply);
        DesktopAnalytics &analytics = rig.create();
        QSignalSpy changed(&analytics, &DesktopAnalytics::stateChanged);
        QVERIFY(rig.configure());
        QCOMPARE(analytics.enabled(), enabled);
        QCOMPARE(changed.count(), 1);
        const RecordedRequest request = rig.service.server().requests("GET", QStringLiteral("/analytics/config")).value(0);
        // No account is attached at this point, and the request goes out without a bearer.
        QVERIFY(!request.hasHeader("Authorization"));
        QCOMPARE(request.header("User-Agent"), QByteArray("Zenvaro-Windows/1.0.6"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    }

    void configurationIsAskedOnceAtATime()
    {
        AnalyticsRig rig;
        // The held reply keeps the first request open while the second call is made; that call
        // must join it and not send another.
        rig.service.server().enqueue("GET", QStringLiteral("/analytics/config"), FakeReply::hold());
        DesktopAnalytics &analytics = rig.create();
        analytics.reloadConfiguration();
        analytics.reloadConfiguration();
        QTRY_COMPARE(rig.service.server().heldCount(), 1);
        QVERIFY(rig.service.server().respondHeld("GET", QStringLiteral("/analytics/config"),
                                                 FakeReply::json(FakeService::enabledAnalyticsConfig())));
        QTRY_VERIFY(analytics.enabled());
        QCOMPARE(rig.service.server().count("GET", QStringLiteral("/analytics/config")), 1);
    }

    void disablingConfigurationEmptiesTheQueueAndDropsTheUpload()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        rig.recordScreen();
        // The service holds the upload, so it is certainly still in flight when the new
        // configuration arrives.
        QVERIFY(rig.tickHeld());
        QVERIFY(rig.probe().uploadInFlight());

        rig.service.data().analyticsConfig = FakeService::refusedAnalyticsConfigs().value(0).second;
        QVERIFY(rig.configure());
        QVERIFY(!rig.analytics->enabled());
        QCOMPARE(rig.probe().queued(), 0);
        // The held upload was never answered, so only the new configuration can have ended it.
        QVERIFY(!rig.probe().uploadInFlight());
        rig.recordScreen();
        QCOMPARE(rig.probe().queued(), 0);
    }

    // Checks the timer's settings instead of waiting for it; the other tests trigger a tick
    // themselves through the probe.
    void timerTicksEveryTenSeconds()
    {
        AnalyticsRig rig;
        rig.create();
        QVERIFY(rig.probe().uploadTimer().isActive());
        QCOMPARE(rig.probe().uploadTimer().interval(), 10000);
        QVERIFY(!rig.probe().uploadTimer().isSingleShot());
    }

    // Accepting again while already accepted must not be treated as a new choice: no signal, the
    // same client id, and the recorded event still queued.
    void sameConsentChangesNothing()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        rig.recordScreen();
        const QString clientId = rig.analytics->clientId();
        QSignalSpy changed(rig.analytics.get(), &DesktopAnalytics::stateChanged);
        rig.analytics->setConsent(true);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(rig.analytics->clientId(), clientId);
        QCOMPARE(rig.probe().queued(), 1);
    }

    // Follows one id through its whole withdrawal. The checks up to waitIdle run before the event
    // loop does, so they see the revocation still pending; after waitIdle it has been answered.
    // Moving them would change what they find.
    void rejectingQueuesTheRevocationAndAcceptingStartsAfresh()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        rig.recordScreen();
        const QString clientId = rig.analytics->clientId();
        const qint64 session = rig.analytics->sessionId();
        QSignalSpy changed(rig.analytics.get(), &DesktopAnalytics::stateChanged);

        rig.analytics->setConsent(false);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rig.analytics->choice(), QStringLiteral("rejected"));
        QCOMPARE(rig.analytics->clientId(), QString());
        QCOMPARE(rig.analytics->sessionId(), 0);
        QCOMPARE(rig.probe().queued(), 0);
        // The id leaves the client but stays in the list of revocations, in memory and on disk
        // with its owner's hash, until the service has answered.
        QCOMPARE(rig.probe().revoked(), QStringList{clientId});
        QCOMPARE(rig.stored(revokedKey).toStringList(), QStringList{clientId});
        QCOMPARE(rig.stored(revokedOwnersKey).toMap().value(clientId).toString(),
                 analyticsHash(AnalyticsRig::accountA()));
        QVERIFY(!rig.storedHas(clientIdKey));
        QCOMPARE(rig.stored(choiceKey).toString(), QStringLiteral("rejected"));

        // The revocation goes at once, with the account's bearer.
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.consentRequests(), 1);
        const RecordedRequest revocation =
            rig.service.server().requests("POST", QStringLiteral("/me/analytics/consent")).value(0);
        QCOMPARE(revocation.header("Authorization"), "Bearer " + rig.service.data().accessToken.toUtf8());
        QCOMPARE(QJsonDocument::fromJson(revocation.body).object(),
                 (QJsonObject{{QStringLiteral("schema"), 1},
                              {QStringLiteral("consentVersion"), 1},
                              {QStringLiteral("clientId"), clientId},
                              {QStringLiteral("consent"), QStringLiteral("rejected")}}));
        // The answered revocation is struck from memory and from the file, so it is not sent
        // again.
        QCOMPARE(rig.probe().revoked(), QStringList());
        QCOMPARE(rig.stored(revokedKey).toStringList(), QStringList());

        // Nothing is recorded while rejected.
        rig.recordScreen();
        QCOMPARE(rig.probe().queued(), 0);

        // Session ids count seconds, so without this step the new one could equal the old: 1 700
        // 000 000 becomes 1 700 000 005.
        rig.wall.advance(5000);
        rig.analytics->setConsent(true);
        // One signal for each of the two choices; the answer to the revocation adds none.
        QCOMPARE(changed.count(), 2);
        QVERIFY(isLowerUuid(rig.analytics->clientId()));
        QVERIFY(rig.analytics->clientId() != clientId);
        QCOMPARE(rig.analytics->sessionId(), rig.wall.now() / 1000);
        QVERIFY(rig.analytics->sessionId() != session);
        QCOMPARE(rig.stored(clientIdKey).toString(), rig.analytics->clientId());
    }

    // Without an attached account the id is simply dropped: it belongs to nobody on whose behalf a
    // revocation could be sent.
    void rejectingWhileSignedOutRevokesNothing()
    {
        AnalyticsRig rig;
        rig.create();
        QVERIFY(!rig.analytics->clientId().isEmpty());
        rig.analytics->setConsent(false);
        QCOMPARE(rig.analytics->clientId(), QString());
        QCOMPARE(rig.probe().revoked(), QStringList());
    }

    void tokenRotationKeepsQueueClientIdAndSession()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        rig.recordScreen();
        const QString clientId = rig.analytics->clientId();
        const qint64 session = rig.analytics->sessionId();

        // attach reads the token from the service's data, so this one change gives both sides the
        // new token while the account stays the same.
        rig.service.data().accessToken = QStringLiteral("rotated-token");
        rig.attach();
        QCOMPARE(rig.analytics->clientId(), clientId);
        QCOMPARE(rig.analytics->sessionId(), session);
        QCOMPARE(rig.probe().queued(), 1);

        // The event was recorded under the old token and must go out with the new one, under the
        // unchanged client id.
        QVERIFY(rig.tickAndWait());
        QCOMPARE(rig.batches().size(), 1);
        QCOMPARE(rig.batches().value(0).authorization, QByteArray("Bearer rotated-token"));
        QCOMPARE(rig.batches().value(0).status, 202);
        QCOMPARE(rig.batches().value(0).clientId, clientId);
        QCOMPARE(rig.probe().queued(), 0);
    }

    // Attaching a different account throws away the queued event and begins a new client id and
    // session, so that nothing recorded for the first account is uploaded for the second.
    void anotherAccountStartsOver()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        rig.recordScreen();
        const QString clientId = rig.analytics->clientId();
        // Moves the clock by three whole seconds, so that a session id carried over would fail the
        // comparison below.
        rig.wall.advance(3000);
        rig.attach(AnalyticsRig::accountB());
        QCOMPARE(rig.probe().queued(), 0);
        QVERIFY(isLowerUuid(rig.analytics->clientId()));
        QVERIFY(rig.analytics->clientId() != clientId);
        QCOMPARE(rig.analytics->sessionId(), rig.wall.now() / 1000);
        // A change of account does not revoke the old id.
        QCOMPARE(rig.probe().revoked(), QStringList());
        QCOMPARE(rig.stored(clientOwnerKey).toString(), analyticsHash(AnalyticsRig::accountB()));
    }

    void signingInAfterLogoutNeedsNoReset()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        rig.analytics->recordLogoutAndDetach();
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.analytics->clientId(), QString());
        // Attaching an empty account is the signed-out state: it must not create an id or leave a
        // token behind.
        rig.analytics->attachAccount(QString(), QString());
        QCOMPARE(rig.analytics->clientId(), QString());
        QCOMPARE(rig.probe().accessToken(), QString());

        // A real account is enough to get a new id; no call to setConsent is needed in between.
        rig.attach(AnalyticsRig::accountB());
        QVERIFY(isLowerUuid(rig.analytics->clientId()));
        QCOMPARE(rig.stored(clientIdKey).toString(), rig.analytics->clientId());
        QCOMPARE(rig.stored(clientOwnerKey).toString(), analyticsHash(AnalyticsRig::accountB()));
    }

    // The stored client id is tied to the account that first used it, so
    // that after a lost session file another account never takes it over.
    void clientIdOwner_data()
    {
        QTest::addColumn<QString>("storedOwner"); // empty: the key is absent
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("kept");
        const QString ownerA = analyticsHash(AnalyticsRig::accountA());
        QTest::newRow("no owner yet: claimed") << QString() << AnalyticsRig::accountA() << true;
        QTest::newRow("same owner") << ownerA << AnalyticsRig::accountA() << true;
        QTest::newRow("another owner") << ownerA << AnalyticsRig::accountB() << false;
        // An owner that is not a lower-case hash counts as none, so even the other account keeps
        // the stored id and becomes its owner.
        QTest::newRow("malformed owner: claimed") << ownerA.toUpper() << AnalyticsRig::accountB() << true;
        QTest::newRow("raw account id as owner: claimed") << AnalyticsRig::accountA() << AnalyticsRig::accountB() << true;
    }

    void clientIdOwner()
    {
        QFETCH(QString, storedOwner);
        QFETCH(QString, account);
        QFETCH(bool, kept);
        AnalyticsRig rig;
        rig.store(clientIdKey, storedId);
        // An empty column leaves the key out altogether, which is a different case from storing an
        // empty text.
        if (!storedOwner.isEmpty())
            rig.store(clientOwnerKey, storedOwner);
        rig.create();
        // Before an account is attached the stored id is in use whatever its owner; the owner is
        // compared only in attach.
        QCOMPARE(rig.analytics->clientId(), storedId);
        QVERIFY(rig.configure());

        rig.attach(account);
        QCOMPARE(rig.analytics->clientId() == storedId, kept);
        QCOMPARE(rig.stored(clientIdKey).toString(), rig.analytics->clientId());
        // Kept, claimed or replaced, the id ends up with the attached account as its owner.
        QCOMPARE(rig.stored(clientOwnerKey).toString(), analyticsHash(account));

        rig.recordScreen();
        QVERIFY(rig.tickAndWait());
        // The upload must carry the id settled on in attach, not the one read at the start.
        QCOMPARE(rig.batches().value(0).clientId, rig.analytics->clientId());
    }

    void clientIdSurvivesARestartForItsAccount()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        const QString clientId = rig.analytics->clientId();
        // Replaces the client with a new one on the same settings file, which stands for a
        // restart.
        rig.create();
        QCOMPARE(rig.analytics->clientId(), clientId);
        rig.attach();
        QCOMPARE(rig.analytics->clientId(), clientId);
        QCOMPARE(rig.stored(clientOwnerKey).toString(), analyticsHash(AnalyticsRig::accountA()));
    }

    // An owner left without its id, or an id without its owner, would spoil the comparison at the
    // next attach, so both keys must come and go together.
    void ownerGoesWithTheClientId()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        QVERIFY(rig.storedHas(clientOwnerKey));
        rig.analytics->setConsent(false);
        QVERIFY(!rig.storedHas(clientIdKey));
        QVERIFY(!rig.storedHas(clientOwnerKey));
        rig.analytics->setConsent(true);
        // The account is still attached, so accepting again writes the owner without another
        // attach.
        QCOMPARE(rig.stored(clientOwnerKey).toString(), analyticsHash(AnalyticsRig::accountA()));
        rig.analytics->recordLogoutAndDetach();
        QVERIFY(!rig.storedHas(clientIdKey));
        QVERIFY(!rig.storedHas(clientOwnerKey));
    }

    void tokensAndAccountIdsStayOutOfTheSettingsFile()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        // Rejecting and accepting sends the account through the stored revocations too, so the
        // file has been through each way of recording an owner.
        rig.analytics->setConsent(false);
        rig.analytics->setConsent(true);
        rig.recordScreen();
        QVERIFY(rig.tickAndWait());
        // Settings may be written with a delay; destroying the client first lets them reach the
        // file before it is read.
        rig.analytics.reset();
        const QByteArray file = rig.dir.read(QStringLiteral("analytics.ini"));
        // An empty file would pass the two checks below without proving anything.
        QVERIFY(!file.isEmpty());
        QVERIFY(!file.contains(rig.service.data().accessToken.toUtf8()));
        QVERIFY(!file.contains(AnalyticsRig::accountA().toUtf8()));
    }

    void destructionSilencesRequestsInFlight()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        rig.recordScreen();
        // The test gives this held request no answer, so its count can fall only by the connection
        // closing.
        QVERIFY(rig.tickHeld());
        // The request is aborted: the server sees its connection close.
        rig.analytics.reset();
        QTRY_COMPARE(rig.service.server().heldCount(), 0);
    }
};

// The tests need an event loop for the network and timers but no windows, so a main without a GUI
// application is enough.
QTEST_GUILESS_MAIN(TestAnalyticsClient)
#include "tst_analyticsclient.moc"
