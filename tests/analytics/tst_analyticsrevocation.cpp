/*
 * Drives the analytics client against a fake HTTP server and checks that a withdrawn client id
 * stays queued until the account that owns it can post the withdrawal. Ids enter the queue through
 * seeded settings, setConsent(false) or the probe's queueRevocation, and leave it on a successful
 * post. The tests compare the queue seen by the probe with the stored settings and with the
 * requests the server recorded. Replies arrive through the event loop, so a test waits with
 * waitIdle, tickAndWait or QTRY_COMPARE before it relies on them.
 */
#include "analytics/analyticsschema.h"
#include "analytics/desktopanalytics.h"

#include "analyticsrig.h"

#include <QJsonDocument>
#include <QTest>

namespace {

const QString consentPath = QStringLiteral("/me/analytics/consent");
const QString eventsPath = QStringLiteral("/me/analytics/events");
const QString revokedKey = QStringLiteral("analytics/v1/revoked");
const QString revokedOwnersKey = QStringLiteral("analytics/v1/revokedOwners");

// Keeps the order of the server's request list and any repeats, so a comparison also catches a
// wrong order or a double post. A body without a clientId string adds an empty entry instead of
// being skipped.
QStringList revokedIds(FakeHttpServer &server)
{
    QStringList ids;
    for (const RecordedRequest &request : server.requests("POST", consentPath))
        ids.append(QJsonDocument::fromJson(request.body).object().value(QStringLiteral("clientId")).toString());
    return ids;
}

} // namespace

// Client ids whose consent was withdrawn, revoked per owning account.
class TestAnalyticsRevocation : public QObject
{
    Q_OBJECT

private slots:
    void eachAccountRevokesOnlyItsOwnIds()
    {
        AnalyticsRig rig;
        // Stored before create(), so the client finds the queue when it starts. Owners are kept as
        // analyticsHash of the account: ids 1 and 3 belong to A, id 2 to B.
        rig.store(revokedKey, QStringList{uuidNumber(1), uuidNumber(2), uuidNumber(3)});
        rig.store(revokedOwnersKey, QVariantMap{{uuidNumber(1), analyticsHash(AnalyticsRig::accountA())},
                                                {uuidNumber(2), analyticsHash(AnalyticsRig::accountB())},
                                                {uuidNumber(3), analyticsHash(AnalyticsRig::accountA())}});
        rig.create();
        QVERIFY(rig.tickAndWait());
        QCOMPARE(rig.consentRequests(), 0); // no account attached

        rig.attach(AnalyticsRig::accountA());
        QTRY_COMPARE(rig.service.data().revokedClientIds.size(), 2);
        QVERIFY(rig.waitIdle());
        QCOMPARE(revokedIds(rig.service.server()), (QStringList{uuidNumber(1), uuidNumber(3)}));
        QCOMPARE(rig.probe().revoked(), QStringList{uuidNumber(2)});
        QCOMPARE(rig.stored(revokedKey).toStringList(), QStringList{uuidNumber(2)});
        // Id 2 is still queued here, but its owner is not attached, so this tick must leave the
        // count at A's two posts.
        QVERIFY(rig.tickAndWait());
        QCOMPARE(rig.consentRequests(), 2);

        // The token changes before B is attached, so the header check below shows that B's id went
        // out under B's login and not under A's.
        rig.service.data().accessToken = QStringLiteral("token-of-b");
        rig.attach(AnalyticsRig::accountB());
        QTRY_COMPARE(rig.service.data().revokedClientIds.size(), 3);
        QCOMPARE(rig.service.server().requests("POST", consentPath).last().header("Authorization"),
                 QByteArray("Bearer token-of-b"));
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.probe().revoked(), QStringList());
        // The owner map has to empty together with the id list, or stale owners would pile up in
        // the settings.
        QCOMPARE(rig.stored(revokedOwnersKey).toMap(), QVariantMap());
    }

    void revocationsSurviveARestartUntilTheirAccountReturns()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        const QString clientId = rig.analytics->clientId();
        // This status stays in force until it is set again, so the post fails and the id must
        // remain queued.
        rig.service.data().analyticsConsentStatus = 500;
        rig.analytics->setConsent(false);
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.consentRequests(), 1);
        QCOMPARE(rig.probe().revoked(), QStringList{clientId});

        rig.service.data().analyticsConsentStatus = 204;
        // A second create() plays the restart: the id can now come from the stored settings alone.
        // B is attached first and must not send A's id, so the count stays at 1.
        rig.create();
        QCOMPARE(rig.probe().revoked(), QStringList{clientId});
        rig.attach(AnalyticsRig::accountB());
        QVERIFY(rig.tickAndWait());
        QCOMPARE(rig.consentRequests(), 1);

        rig.create();
        rig.attach(AnalyticsRig::accountA());
        QVERIFY(rig.waitIdle());
        // One failed post before the restart and one successful post after A returns make 2.
        QCOMPARE(rig.consentRequests(), 2);
        QCOMPARE(rig.service.data().revokedClientIds, QStringList{clientId});
        QCOMPARE(rig.probe().revoked(), QStringList());
        QCOMPARE(rig.stored(revokedKey).toStringList(), QStringList());
    }

    void refusedRevocationIsSentAgainAtTheNextTick()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        // An enqueued reply answers a single request, so the post after the next tick gets the
        // server's normal answer and clears the queue.
        rig.service.server().enqueue("POST", consentPath, FakeReply::empty(500));
        rig.analytics->setConsent(false);
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.probe().revoked().size(), 1);
        QVERIFY(rig.tickAndWait());
        QCOMPARE(rig.consentRequests(), 2);
        QCOMPARE(rig.probe().revoked(), QStringList());
    }

    void oneRevocationAtATime()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        rig.probe().queueRevocation(uuidNumber(1), AnalyticsRig::accountA());
        rig.probe().queueRevocation(uuidNumber(2), AnalyticsRig::accountA());
        rig.service.server().enqueue("POST", consentPath, FakeReply::hold());
        rig.probe().tick();
        QTRY_COMPARE(rig.service.server().heldCount(), 1);
        // The first post is still waiting for its held reply. Neither a tick nor a direct
        // revokePending() may start a second one, so the count stays at 1.
        rig.probe().tick();
        rig.probe().revokePending();
        QCOMPARE(rig.consentRequests(), 1);
        QVERIFY(rig.service.server().respondHeld("POST", consentPath, FakeReply::empty(204)));
        // No tick happens here: the success of the first post has to start the next one by itself.
        QTRY_COMPARE(rig.consentRequests(), 2);
        QVERIFY(rig.waitIdle());
        QCOMPARE(revokedIds(rig.service.server()), (QStringList{uuidNumber(1), uuidNumber(2)}));
    }

    void listKeepsTheNewestHundred()
    {
        AnalyticsRig rig;
        rig.create();
        // The 101st entry pushes out the oldest, id 1, so the list starts at id 2. Its owner entry
        // must go as well, which keeps both containers at 100.
        for (int n = 1; n <= 101; ++n)
            rig.probe().queueRevocation(uuidNumber(n), AnalyticsRig::accountA());
        QCOMPARE(rig.probe().revoked().size(), 100);
        QCOMPARE(rig.probe().revoked().first(), uuidNumber(2));
        QVERIFY(!rig.probe().revokedOwners().contains(uuidNumber(1)));
        QCOMPARE(rig.probe().revokedOwners().size(), 100);
        QCOMPARE(rig.stored(revokedKey).toStringList().size(), 100);
    }

    void queuingAgainReplacesTheOwner()
    {
        AnalyticsRig rig;
        rig.create();
        rig.probe().queueRevocation(uuidNumber(1), AnalyticsRig::accountA());
        rig.probe().queueRevocation(uuidNumber(2), AnalyticsRig::accountA());
        // Queuing id 1 again keeps its place in the list and changes just its owner, so the order
        // is still 1, 2.
        rig.probe().queueRevocation(uuidNumber(1), AnalyticsRig::accountB());
        QCOMPARE(rig.probe().revoked(), (QStringList{uuidNumber(1), uuidNumber(2)}));
        QCOMPARE(rig.probe().revokedOwners().value(uuidNumber(1)).toString(), analyticsHash(AnalyticsRig::accountB()));
        // An empty id or an empty account is ignored, since such an entry could not be matched to
        // an owner later.
        rig.probe().queueRevocation(QString(), AnalyticsRig::accountA());
        rig.probe().queueRevocation(uuidNumber(3), QString());
        QCOMPARE(rig.probe().revoked().size(), 2);
    }

    void lateSuccessForAnOldOwnerKeepsTheNewEntry()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        rig.service.server().enqueue("POST", consentPath, FakeReply::hold());
        rig.probe().queueRevocation(uuidNumber(1), AnalyticsRig::accountA());
        rig.probe().revokePending();
        QTRY_COMPARE(rig.service.server().heldCount(), 1);
        // The owner changes from A to B while A's post is held. The 204 that follows settles A's
        // withdrawal, so removing the entry by id alone would lose B's.
        rig.probe().queueRevocation(uuidNumber(1), AnalyticsRig::accountB());
        QVERIFY(rig.service.server().respondHeld("POST", consentPath, FakeReply::empty(204)));
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.probe().revoked(), QStringList{uuidNumber(1)});
        QCOMPARE(rig.probe().revokedOwners().value(uuidNumber(1)).toString(), analyticsHash(AnalyticsRig::accountB()));
    }

    void rejectingRightAfterLogoutRevokesTheLoggedOutId()
    {
        AnalyticsRig rig;
        QVERIFY(rig.ready());
        const QString clientId = rig.analytics->clientId();
        // Copied before the logout, because the revocation must still carry the token of the
        // account that is leaving.
        const QByteArray bearer = "Bearer " + rig.service.data().accessToken.toUtf8();
        rig.service.data().analyticsEventsToHold = 1;
        rig.analytics->recordLogoutAndDetach();
        QTRY_COMPARE(rig.service.server().heldCount(), 1);

        // Rejecting consent must drop the held final upload at once and queue the logged-out id,
        // both before control returns to the event loop.
        rig.analytics->setConsent(false);
        QVERIFY(!rig.probe().finalInFlight());
        // Read before the event loop runs: the revocation's reply may come
        // before the server sees the held upload go.
        QCOMPARE(rig.probe().revoked(), QStringList{clientId});
        QTRY_COMPARE(rig.service.server().heldCount(), 0);
        QTRY_COMPARE(rig.consentRequests(), 1);
        const RecordedRequest revocation = rig.service.server().requests("POST", consentPath).value(0);
        QCOMPARE(revocation.header("Authorization"), bearer);
        QTRY_COMPARE(rig.probe().revoked(), QStringList());
        QCOMPARE(rig.service.data().revokedClientIds, QStringList{clientId});
    }
};

// Runs the slots with a QCoreApplication, which supplies the event loop without a display. The moc
// include must follow the class because Q_OBJECT is used in a source file.
QTEST_GUILESS_MAIN(TestAnalyticsRevocation)
#include "tst_analyticsrevocation.moc"
