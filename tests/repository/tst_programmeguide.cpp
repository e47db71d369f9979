/*
 * Drives the repository's programme guide against a fake service, from the channel request to the
 * decoded rows and the status that goes with them. Each test signs in on its own harness, calls
 * loadEpg and then waits for programmeStatus to leave "loading", because the answer arrives
 * through the event loop. Provider replies are planted or held back only after sign-in, so that
 * the catalogue is in place first. The later tests hold requests open to prove that an answer
 * which is no longer wanted changes nothing.
 */
#include "repository/desktoprepository.h"

#include "libraryfixtures.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString guideAction = QStringLiteral("get_short_epg");

// `count` half-hour programmes from 2023-11-14 22:00 UTC, titles in Base64
// as providers send them.
QJsonArray listings(int count, const QString &title = QStringLiteral("Ana Haber"))
{
    // Timestamps go out as strings of whole seconds, and each programme starts where the one
    // before it stops. For i = 2 the start is 1'700'003'600 and the stop 1'700'005'400.
    QJsonArray entries;
    for (int i = 0; i < count; ++i) {
        const qint64 start = 1'700'000'000 + i * 1800;
        entries.append(QJsonObject{{QStringLiteral("title"), QString::fromLatin1(title.toUtf8().toBase64())},
                                   {QStringLiteral("start_timestamp"), QString::number(start)},
                                   {QStringLiteral("stop_timestamp"), QString::number(start + 1800)}});
    }
    return entries;
}

QVariantMap channel(RepositoryHarness &h, const QString &id)
{
    return row(h, QStringLiteral("live"), id);
}

} // namespace

class TestProgrammeGuide : public QObject
{
    Q_OBJECT

private slots:
    // Test mode moves the standard paths to separate test locations, so a run does not touch the
    // user's own data. It has to be on before a harness is built.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void aChannelsGuideIsLoadedAndDecoded()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithCatalogue(h));
        // The title has letters outside ASCII, so it survives only if the Base64 bytes are read
        // back as UTF-8.
        h.service.data().epgListings.insert(QStringLiteral("9001"), listings(3, QStringLiteral("Çocuk Kuşağı")));
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);

        h.repository->loadEpg(channel(h, QStringLiteral("9001")));
        // The status has changed and the signal has gone out by the time loadEpg returns, since no
        // event loop has run in between.
        QCOMPARE(h.repository->programmeStatus(), QStringLiteral("loading"));
        QVERIFY(!changed.isEmpty());
        QVERIFY(waitFor([&] { return h.repository->programmeStatus() != QLatin1String("loading"); }));
        QCOMPARE(h.repository->programmeStatus(), QStringLiteral("ready"));
        const QVariantList programmes = h.repository->programmes();
        QCOMPARE(programmes.size(), 3);
        QCOMPARE(programmes.first().toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Çocuk Kuşağı"));
        QCOMPARE(programmes.first().toMap().value(QStringLiteral("startsAt")).toLongLong(), 1'700'000'000'000LL);
        // Seconds become milliseconds on the way in: the third programme ends at 1'700'000'000 + 3
        // * 1800 = 1'700'005'400 s, compared here times 1000.
        QCOMPARE(programmes.last().toMap().value(QStringLiteral("endsAt")).toLongLong(), 1'700'005'400'000LL);
        const RecordedRequest sent = h.server().requests("GET", QStringLiteral("/player_api.php")).last();
        QCOMPARE(sent.queryValue(QStringLiteral("action")), guideAction);
        QCOMPARE(sent.queryValue(QStringLiteral("stream_id")), QStringLiteral("9001"));
        QCOMPARE(sent.queryValue(QStringLiteral("limit")), QStringLiteral("24"));
    }

    void statusesOfTheGuide_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("count");
        QTest::newRow("24 listings") << FakeReply::json(QJsonObject{{QStringLiteral("epg_listings"), listings(24)}})
                                     << "ready" << 24;
        // One listing more than the limit of 24 sent with the request fails the whole reply; the
        // list is not cut to 24, so the count is 0.
        QTest::newRow("25 listings") << FakeReply::json(QJsonObject{{QStringLiteral("epg_listings"), listings(25)}})
                                     << "failed" << 0;
        // An object without the listings key is a valid empty guide, whereas an array at the top
        // level fails two rows below.
        QTest::newRow("no listings") << FakeReply::json(QJsonObject()) << "ready" << 0;
        QTest::newRow("500") << FakeReply::json(500, QJsonObject()) << "failed" << 0;
        QTest::newRow("a list") << FakeReply::json(QJsonArray()) << "failed" << 0;
        QTest::newRow("not JSON") << FakeReply::raw(200, "<html>") << "failed" << 0;
    }

    void statusesOfTheGuide()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, status);
        QFETCH(int, count);
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithCatalogue(h));
        // The reply is keyed by action, so it replaces the guide's answer alone and is planted
        // after the sign-in has finished.
        h.service.data().providerReplies.insert(guideAction, reply);
        h.repository->loadEpg(channel(h, QStringLiteral("9003")));
        QVERIFY(waitFor([&] { return h.repository->programmeStatus() != QLatin1String("loading"); }));
        QCOMPARE(h.repository->programmeStatus(), status);
        QCOMPARE(h.repository->programmes().size(), count);
        // A failed guide shows only in its own status; the repository's general error stays empty.
        QCOMPARE(h.repository->error(), QString());
    }

    void aChannelThatDoesNotResolveFails()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithCatalogue(h));
        // Starts from a valid row and changes nothing but the id, so the failure can only come
        // from looking up the channel.
        QVariantMap missing = channel(h, QStringLiteral("9001"));
        missing.insert(QStringLiteral("id"), QStringLiteral("123456"));
        h.repository->loadEpg(missing);
        // No wait is needed: the failure is set before loadEpg returns, and the provider is not
        // called.
        QCOMPARE(h.repository->programmeStatus(), QStringLiteral("failed"));
        QCOMPARE(h.service.providerCalls(guideAction), 0);
    }

    void onlyLiveItemsHaveAGuide()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithCatalogue(h));
        // Created after sign-in, so the signals of signing in are not counted.
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);
        h.repository->loadEpg(row(h, QStringLiteral("movie"), QStringLiteral("1001")));
        QVERIFY(changed.isEmpty());
        // A movie leaves the status at "idle", not "failed": the call is ignored, which is why no
        // signal is expected either.
        QCOMPARE(h.repository->programmeStatus(), QStringLiteral("idle"));
    }

    void onlyTheLatestRequestIsApplied()
    {
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithCatalogue(h));
        h.service.data().epgListings.insert(QStringLiteral("9001"), listings(2, QStringLiteral("Birinci")));
        h.service.data().epgListings.insert(QStringLiteral("9003"), listings(4, QStringLiteral("İkinci")));
        // Holding the action keeps both requests open together. The second loadEpg does not cancel
        // the first, hence the wait for two held requests.
        h.service.data().heldProviderActions = {guideAction};
        h.repository->loadEpg(channel(h, QStringLiteral("9001")));
        h.repository->loadEpg(channel(h, QStringLiteral("9003")));
        QVERIFY(waitFor([&] { return h.service.heldProviderRequests(guideAction) == 2; }));

        // The counter has to exist before the release, or the first answer could pass uncounted.
        ProviderReplies replies(h, guideAction);
        QVERIFY(h.service.releaseProviderAction(guideAction)); // the first
        QVERIFY(waitFor([&] { return replies.count == 1; }));
        // An arrived reply does not prove that the work it started is over. Draining first makes
        // sure a wrongly applied guide would show in the checks below.
        drainWorkers();
        QCOMPARE(h.repository->programmeStatus(), QStringLiteral("loading"));
        QVERIFY(h.repository->programmes().isEmpty());

        QVERIFY(h.service.releaseProviderAction(guideAction));
        QVERIFY(waitFor([&] { return h.repository->programmeStatus() == QLatin1String("ready"); }));
        // The two guides differ in size and title, 2 against 4 programmes, so the rows prove which
        // request won.
        QCOMPARE(h.repository->programmes().size(), 4);
        QCOMPARE(h.repository->programmes().first().toMap().value(QStringLiteral("title")).toString(),
                 QStringLiteral("İkinci"));
    }

    void aReplyAfterSignOutSourceChangeOrNavigationIsIgnored_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("sign-out") << "sign-out";
        QTest::newRow("source change") << "source";
        QTest::newRow("navigation") << "navigation";
    }

    void aReplyAfterSignOutSourceChangeOrNavigationIsIgnored()
    {
        QFETCH(QString, change);
        RepositoryHarness h;
        serveCatalogue(h.service);
        QVERIFY(signInWithCatalogue(h));
        h.service.data().epgListings.insert(QStringLiteral("9001"), listings(2));
        h.service.data().heldProviderActions = {guideAction};
        h.repository->loadEpg(channel(h, QStringLiteral("9001")));
        QVERIFY(waitFor([&] { return h.service.heldProviderRequests(guideAction) == 1; }));

        // Set up before the change, because a sign-out or a source change ends the request itself
        // and that end has to be counted.
        ProviderReplies replies(h, guideAction);
        if (change == QLatin1String("sign-out")) {
            h.repository->logout();
        } else if (change == QLatin1String("source")) {
            // The refresh finds a new source version, which resets the source while the guide
            // request is still held.
            h.service.data().sourceVersion = QStringLiteral("demo-v2");
            QCOMPARE(h.refreshAndWait(false), std::optional<bool>(true));
        } else {
            h.repository->navigate(QStringLiteral("account"));
        }
        // The guide is cleared by the change itself, before the old request has ended or been
        // answered.
        QCOMPARE(h.repository->programmeStatus(), QStringLiteral("idle"));
        // A reset aborts the request; after a navigation its answer still comes.
        if (change == QLatin1String("navigation"))
            QVERIFY(h.service.releaseProviderAction(guideAction));
        QVERIFY(waitFor([&] { return replies.count == 1; }));
        drainWorkers();
        QCOMPARE(h.repository->programmeStatus(), QStringLiteral("idle"));
        QVERIFY(h.repository->programmes().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestProgrammeGuide)
#include "tst_programmeguide.moc"
