#include "playertestdata.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace playertest;

namespace {

const QString kUnverified = QStringLiteral("İzleme erişimi doğrulanamadı.");
const QString kEnded = QStringLiteral("İzleme erişimin sona erdi.");
const QString kPlay = QStringLiteral("libvlc_media_player_play");

QVariantMap withValue(QVariantMap map, const QString &key, const QVariant &value)
{
    map.insert(key, value);
    return map;
}

// Every property of the player as text, for looking for what must not be there.
QString everythingShown(const DesktopPlayer &player)
{
    QString shown;
    const QMetaObject *meta = player.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QVariant value = meta->property(i).read(&player);
        shown += QString::fromUtf8(QJsonDocument::fromVariant(QVariantMap{{QStringLiteral("v"), value}}).toJson());
    }
    return shown;
}

QList<QtMsgType> g_messages;
QStringList g_messageTexts;
void recordMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    g_messages << type;
    g_messageTexts << text;
}

} // namespace

class TestDesktopPlayer : public QObject
{
    Q_OBJECT

private slots:
    void qmlFace()
    {
        Rig rig;
        const QMetaObject *meta = rig.player.metaObject();
        QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 22);
        const QVariantMap initial = {
            {QStringLiteral("active"), false},           {QStringLiteral("playing"), false},
            {QStringLiteral("loading"), false},          {QStringLiteral("live"), false},
            {QStringLiteral("controlsVisible"), true},   {QStringLiteral("muted"), false},
            {QStringLiteral("fullScreen"), true},        {QStringLiteral("hasVideoFrame"), false},
            {QStringLiteral("error"), QString()},        {QStringLiteral("title"), QString()},
            {QStringLiteral("positionMs"), qlonglong(0)}, {QStringLiteral("durationMs"), qlonglong(0)},
            {QStringLiteral("volume"), 85},              {QStringLiteral("rate"), 1.0},
            {QStringLiteral("aspect"), QStringLiteral("Otomatik")}, {QStringLiteral("nextCountdown"), 0},
            {QStringLiteral("item"), QVariantMap()},     {QStringLiteral("nextItem"), QVariantMap()},
            {QStringLiteral("audioTracks"), QVariantList()}, {QStringLiteral("subtitleTracks"), QVariantList()},
            {QStringLiteral("audioTrack"), -1},          {QStringLiteral("subtitleTrack"), -1},
        };
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            QVERIFY2(initial.contains(QString::fromLatin1(property.name())), property.name());
            QCOMPARE(property.read(&rig.player), initial.value(QString::fromLatin1(property.name())));
            QVERIFY(!property.isWritable());
            QCOMPARE(property.notifySignal().name(), QByteArray("stateChanged"));
        }
        for (const char *signature : {"stateChanged()", "progress(QVariantMap,qlonglong,qlonglong,bool)",
                                      "refreshRequested(QVariantMap)", "playRequested(QVariantMap)",
                                      "channelRequested(int)"}) {
            QVERIFY2(meta->indexOfSignal(signature) >= 0, signature);
        }
        for (const char *signature : {"open(QVariantMap)", "close()", "togglePause()", "seekBy(int)",
                                      "seek(qlonglong)", "setVolume(int)", "setMuted(bool)", "setRate(double)",
                                      "setAspect(QString)", "selectAudio(int)", "selectSubtitle(int)", "interact()",
                                      "holdControls(bool)", "setFullScreen(bool)", "cancelNext()", "playNext()",
                                      "setSurface(qulonglong)", "switchChannel(int)"}) {
            QVERIFY2(meta->indexOfMethod(signature) >= 0, signature);
        }
    }

    void invalidMedia_data()
    {
        QTest::addColumn<QVariantMap>("media");
        const QVariantMap good = media(item(), kStartMs + kHourMs);
        auto url = [&](const char *address) {
            return withValue(good, QStringLiteral("url"), QString::fromUtf8(address));
        };
        QTest::newRow("user name in the address") << url("http://alice@127.0.0.1/movie/42.mp4");
        QTest::newRow("user and password") << url("http://alice:pw@127.0.0.1/movie/42.mp4");
        QTest::newRow("fragment") << url("http://127.0.0.1/movie/42.mp4#t=10");
        QTest::newRow("ftp") << url("ftp://127.0.0.1/movie/42.mp4");
        QTest::newRow("local file refused") << url("file:///etc/hostname");
        QTest::newRow("no host") << url("http:///movie/42.mp4");
        QTest::newRow("not strict") << url("http://127.0.0.1/movie/4 2.mp4");
        QTest::newRow("no address") << url("");
        QTest::newRow("no scope") << withValue(good, QStringLiteral("scope"), QString());
        QTest::newRow("item of another scope")
            << withValue(good, QStringLiteral("item"), item(QStringLiteral("movie"), QStringLiteral("42"),
                                                          QStringLiteral("account-7:2")));
        QTest::newRow("expired a millisecond ago") << withValue(good, QStringLiteral("expiresAt"), kStartMs - 1);
        QTest::newRow("expires now") << withValue(good, QStringLiteral("expiresAt"), kStartMs);
        QTest::newRow("a series is not playable")
            << withValue(good, QStringLiteral("item"), item(QStringLiteral("series")));
        QTest::newRow("no kind") << withValue(good, QStringLiteral("item"), item(QString()));
        QTest::newRow("no id") << withValue(good, QStringLiteral("item"), item(QStringLiteral("movie"), QString()));
        QTest::newRow("no item") << withValue(good, QStringLiteral("item"), QVariant());
    }

    void invalidMedia()
    {
        QFETCH(QVariantMap, media);

        Rig idle;
        QSignalSpy idleChanges(&idle.player, &DesktopPlayer::stateChanged);
        idle.player.setSurface(5);
        idle.player.open(media);
        QCOMPARE(idleChanges.count(), 0);
        QVERIFY(!idle.player.active());

        Rig playing;
        QVERIFY(playing.play(playing.movie(5000)));
        QSignalSpy progress(&playing.player, &DesktopPlayer::progress);
        playing.player.open(media);
        QCOMPARE(playing.player.error(), kUnverified);
        QVERIFY(playing.player.active());
        QCOMPARE(playing.player.title(), QStringLiteral("Başlık 42"));
        QCOMPARE(playing.player.positionMs(), 5000);
        QCOMPARE(progress.count(), 0);
        QTRY_VERIFY(playing.vlc.calls().endsWith(QStringLiteral("libvlc_release")));
    }

    void localFilesOnlyWhenAllowed()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("clip.mp4"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString address = QUrl::fromLocalFile(path).toString();

        FakeLibVlc vlc;
        FakeClock clock(kStartMs);
        DesktopPlayer player(nullptr, true, PlayerOptions{vlc.provider(), clock.fn()});
        player.open(media(item(), kStartMs + kHourMs, 0, address + QStringLiteral(".missing")));
        QVERIFY(!player.active());
        player.open(media(item(), kStartMs + kHourMs, 0, address));
        QVERIFY(player.active());
    }

    void openShowsTheResumePoint_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("resumeMs");
        QTest::addColumn<qint64>("positionMs");
        QTest::newRow("movie") << QStringLiteral("movie") << qint64(61000) << qint64(61000);
        QTest::newRow("episode") << QStringLiteral("episode") << qint64(1500) << qint64(1500);
        QTest::newRow("negative resume") << QStringLiteral("movie") << qint64(-40) << qint64(0);
        QTest::newRow("live starts at the edge") << QStringLiteral("live") << qint64(61000) << qint64(0);
    }

    void openShowsTheResumePoint()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, resumeMs);
        QFETCH(qint64, positionMs);
        Rig rig;
        QSignalSpy changes(&rig.player, &DesktopPlayer::stateChanged);
        rig.player.open(media(item(kind), kStartMs + kHourMs, resumeMs));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(rig.player.positionMs(), positionMs);
        QVERIFY(rig.player.active());
        QVERIFY(rig.player.loading());
        QVERIFY(rig.player.wantPlaying());
        QCOMPARE(rig.player.live(), kind == QLatin1String("live"));
        QCOMPARE(rig.player.title(), QStringLiteral("Başlık 42"));
        QCOMPARE(rig.player.item(), item(kind));
    }

    void waitsForASurface()
    {
        Rig rig;
        rig.player.open(rig.movie());
        QVERIFY(rig.player.active());
        QCoreApplication::processEvents();
        QCOMPARE(rig.vlc.calls(), QStringList());  // nothing was started without a window

        rig.player.setSurface(77);
        QTRY_VERIFY(rig.vlc.calls().contains(kPlay));
        QVERIFY(rig.vlc.calls().contains(QStringLiteral("libvlc_media_player_set_xwindow 77")));
        QCOMPARE(rig.vlc.callsTo(QStringLiteral("libvlc_new")).size(), 1);
        rig.player.setSurface(77);  // the same handle again changes nothing
        QCOMPARE(rig.vlc.callsTo(QStringLiteral("libvlc_new")).size(), 1);
    }

    void accessEndsWhileWaitingForASurface()
    {
        Rig rig;
        rig.player.open(rig.movie());
        rig.clock.advance(kHourMs);
        rig.player.setSurface(77);
        QCOMPARE(rig.player.error(), kEnded);
        QVERIFY(rig.player.active());
        QCoreApplication::processEvents();
        QCOMPARE(rig.vlc.calls(), QStringList());
    }

    void surfaceGoneClosesThePlayback()
    {
        Rig rig;
        QVERIFY(rig.play(rig.movie(), 77));
        rig.player.setSurface(0);
        QVERIFY(!rig.player.active());
        QTRY_VERIFY(rig.vlc.calls().endsWith(QStringLiteral("libvlc_release")));
    }

    void surfaceHandBack()
    {
        Rig rig;
        QVERIFY(rig.play(rig.movie()));

        rig.player.surfaceDestroyed(0);
        rig.player.surfaceDestroyed(99);  // not this player's window
        QVERIFY(rig.player.active());

        rig.player.surfaceDestroyed(5);
        // Returns only once the worker has let go of the window.
        QVERIFY(rig.vlc.calls().endsWith(QStringLiteral("libvlc_release")));
        QVERIFY(!rig.player.active());
        QCOMPARE(rig.player.surfaceHandle(), qulonglong(0));
    }

    void handBackOfAWindowStillDrawnInto()
    {
        // The player was given a new window while libVLC still draws into the
        // old one; the old one going must still stop it first.
        Rig rig;
        QVERIFY(rig.play(rig.movie()));
        rig.player.setSurface(6);
        QVERIFY(rig.player.active());

        DesktopPlayer::handBackSurface(5);
        QVERIFY(rig.vlc.calls().endsWith(QStringLiteral("libvlc_release")));
        QVERIFY(!rig.player.active());
        QCOMPARE(rig.player.surfaceHandle(), qulonglong(6));
    }

    void newItemReportsTheOldOneFirst()
    {
        Rig rig;
        rig.player.setSurface(5);
        rig.player.open(rig.movie(30000));
        QSignalSpy progress(&rig.player, &DesktopPlayer::progress);
        QSignalSpy changes(&rig.player, &DesktopPlayer::stateChanged);
        const QVariantMap other = item(QStringLiteral("episode"), QStringLiteral("9"));
        rig.player.open(media(other, kStartMs + kHourMs, 1000));

        QCOMPARE(progress.count(), 1);
        // The position was never confirmed by libVLC, so no duration is claimed.
        QCOMPARE(progress.first(), (QVariantList{item(), qlonglong(30000), qlonglong(0), false}));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(rig.player.item(), other);
        QCOMPARE(rig.player.positionMs(), 1000);
    }

    void closeReportsAndClears()
    {
        Rig rig;
        QVERIFY(rig.play(rig.movie(12000)));
        QSignalSpy progress(&rig.player, &DesktopPlayer::progress);
        QSignalSpy changes(&rig.player, &DesktopPlayer::stateChanged);
        rig.player.close();

        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress.first(), (QVariantList{item(), qlonglong(12000), qlonglong(0), false}));
        QCOMPARE(changes.count(), 1);
        QVERIFY(!rig.player.active());
        QVERIFY(!rig.player.loading());
        QVERIFY(rig.player.item().isEmpty());
        QCOMPARE(rig.player.title(), QString());
        QCOMPARE(rig.player.positionMs(), 12000);  // kept
        QCOMPARE(rig.player.volume(), 85);
        QCOMPARE(rig.player.surfaceHandle(), qulonglong(5));
        QTRY_VERIFY(rig.vlc.calls().endsWith(QStringLiteral("libvlc_release")));
    }

    // What the player runs after a release comes once libVLC has let go of
    // the session, once a session.
    void afterReleaseFollowsTheRelease()
    {
        FakeLibVlc vlc;
        FakeClock clock(kStartMs);
        std::atomic<int> runs{0};
        QStringList callsBefore;
        PlayerOptions options{vlc.provider(), clock.fn(), false};
        options.afterRelease = [&] {
            callsBefore = vlc.calls();
            ++runs;
        };
        DesktopPlayer player(nullptr, false, options);
        player.setSurface(5);
        player.open(media(item(), kStartMs + kHourMs));
        QTRY_VERIFY(vlc.calls().contains(kPlay));
        QCOMPARE(runs.load(), 0);
        player.close();
        QTRY_COMPARE(runs.load(), 1);
        QCOMPARE(callsBefore.last(), QStringLiteral("libvlc_release"));
    }

    void closeWhileIdle()
    {
        Rig rig;
        QSignalSpy progress(&rig.player, &DesktopPlayer::progress);
        QSignalSpy changes(&rig.player, &DesktopPlayer::stateChanged);
        rig.player.close();
        QCOMPARE(changes.count(), 1);
        QCOMPARE(progress.count(), 0);
    }

    void errorKeepsTheItemShown()
    {
        Rig rig;
        rig.vlc.failCall(QStringLiteral("libvlc_media_new_location"));
        rig.player.setSurface(5);
        rig.player.open(rig.movie(8000));
        QSignalSpy progress(&rig.player, &DesktopPlayer::progress);
        QTRY_COMPARE(rig.player.error(), QStringLiteral("İçerik açılamadı."));
        QVERIFY(rig.player.active());
        QVERIFY(!rig.player.wantPlaying());
        QCOMPARE(rig.player.title(), QStringLiteral("Başlık 42"));
        QCOMPARE(rig.player.positionMs(), 8000);
        QCOMPARE(progress.count(), 0);

        rig.player.close();
        QCOMPARE(rig.player.error(), QString());
    }

    void failedPlayAsksForAFreshMedia()
    {
        Rig rig;
        QSignalSpy refresh(&rig.player, &DesktopPlayer::refreshRequested);
        QVERIFY(rig.playUntilRefreshRequested(rig.movie(20000)));
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(refresh.first().first().toMap(), item());
        QVERIFY(rig.player.reconnecting());
        QVERIFY(rig.player.active());
        QVERIFY(!rig.player.playing());
        QTRY_VERIFY(rig.vlc.calls().endsWith(QStringLiteral("libvlc_release")));
    }

    void refreshResumes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("positionAfter");
        // A movie carries on where it broke off, not at the media's resume point.
        QTest::newRow("movie") << QStringLiteral("movie") << qint64(20000);
        QTest::newRow("live") << QStringLiteral("live") << qint64(0);
    }

    void refreshResumes()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, positionAfter);
        Rig rig;
        QVERIFY(rig.playUntilRefreshRequested(media(item(kind), kStartMs + kHourMs, 20000)));

        rig.vlc.setPlayResult(0);
        rig.clock.advance(1000);
        QSignalSpy progress(&rig.player, &DesktopPlayer::progress);
        rig.player.open(media(item(kind), kStartMs + 2 * kHourMs, 99000));
        QCOMPARE(progress.count(), 0);  // the same item goes on: nothing to report
        QVERIFY(!rig.player.reconnecting());
        QCOMPARE(rig.player.positionMs(), positionAfter);
        QTRY_COMPARE(rig.vlc.callsTo(kPlay).size(), 2);
        QCOMPARE(rig.player.error(), QString());
    }

    void openOfAnotherScopeIsNoRefresh()
    {
        Rig rig;
        QVERIFY(rig.playUntilRefreshRequested(rig.movie(20000)));

        const QString otherScope = QStringLiteral("account-7:4");
        QSignalSpy progress(&rig.player, &DesktopPlayer::progress);
        rig.player.open(media(item(QStringLiteral("movie"), QStringLiteral("42"), otherScope), kStartMs + kHourMs,
                              99000, kStreamUrl, otherScope));
        QCOMPARE(progress.count(), 1);
        QCOMPARE(rig.player.positionMs(), 99000);
    }

    void grantAllowsTwoRefreshes()
    {
        Rig rig;
        rig.vlc.setPlayResult(-1);
        rig.player.setSurface(5);
        QSignalSpy refresh(&rig.player, &DesktopPlayer::refreshRequested);
        rig.player.open(rig.movie());
        QTRY_COMPARE(refresh.count(), 1);
        rig.player.open(rig.movie());
        QTRY_COMPARE(refresh.count(), 2);
        rig.player.open(rig.movie());
        QTRY_COMPARE(rig.player.error(), QStringLiteral("Yayın açılamadı. Daha sonra tekrar deneyebilirsin."));
        QCOMPARE(refresh.count(), 2);

        // Another item starts with a fresh budget.
        rig.player.open(media(item(QStringLiteral("movie"), QStringLiteral("43")), kStartMs + kHourMs));
        QTRY_COMPARE(refresh.count(), 3);
    }

    void accessExtension()
    {
        Rig rig;
        rig.player.setSurface(5);
        rig.player.open(rig.movie());
        QSignalSpy changes(&rig.player, &DesktopPlayer::stateChanged);

        rig.player.onAccessExtended(kStartMs + 5 * kHourMs, QStringLiteral("account-7:4"));
        rig.player.onAccessExtended(kStartMs - 1, kScope);
        QCOMPARE(changes.count(), 0);

        rig.player.onAccessExtended(kStartMs + 5 * kHourMs, kScope);
        QCOMPARE(changes.count(), 1);
        rig.clock.advance(2 * kHourMs);
        QVERIFY(rig.player.accessValid());

        // After a stop the grant is spent: an extension changes nothing.
        rig.vlc.failCall(QStringLiteral("libvlc_media_new_location"));
        rig.player.open(media(item(QStringLiteral("movie"), QStringLiteral("43")), rig.clock.now() + kHourMs));
        QTRY_COMPARE(rig.player.error(), QStringLiteral("İçerik açılamadı."));
        changes.clear();
        rig.player.onAccessExtended(rig.clock.now() + 9 * kHourMs, kScope);
        QCOMPARE(changes.count(), 0);
        rig.clock.advance(kHourMs);
        QVERIFY(!rig.player.accessValid());
    }

    void grantRenewal_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("itemKey");
        QTest::addColumn<qint64>("expiresAt");
        QTest::addColumn<bool>("renewed");
        QTest::newRow("same scope and item, later") << kScope << QStringLiteral("movie::42") << qint64(2000) << true;
        QTest::newRow("other scope") << QStringLiteral("x:1") << QStringLiteral("movie::42") << qint64(2000) << false;
        QTest::newRow("other item") << kScope << QStringLiteral("movie::43") << qint64(2000) << false;
        QTest::newRow("not after now") << kScope << QStringLiteral("movie::42") << qint64(1000) << false;
    }

    void grantRenewal()
    {
        QFETCH(QString, scope);
        QFETCH(QString, itemKey);
        QFETCH(qint64, expiresAt);
        QFETCH(bool, renewed);
        PlaybackGrant grant{kScope.toUtf8(), QByteArrayLiteral("movie::42"), 1500, 0, false};
        QCOMPARE(grant.renew(scope, itemKey, expiresAt, 1000), renewed);
        QCOMPARE(grant.invalidated, !renewed);
        QCOMPARE(grant.expiresAt, renewed ? expiresAt : 1500);
        // A failed grant stays failed.
        QCOMPARE(grant.renew(kScope, QStringLiteral("movie::42"), 5000, 1000), renewed);
    }

    void itemKeys()
    {
        QCOMPARE(DesktopPlayer::keyForItem(item(QStringLiteral("episode"), QStringLiteral("e5"))),
                 QStringLiteral("episode:s1:e5"));
        QCOMPARE(DesktopPlayer::keyForItem(QVariantMap{{QStringLiteral("id"), 42}}), QStringLiteral("::42"));
        const EpisodeKey key = DesktopPlayer::episodeKeyFromItem(
            withValue(withValue(item(QStringLiteral("episode"), QStringLiteral("e5")), QStringLiteral("season"), 2),
                      QStringLiteral("episode"), QStringLiteral("7")));
        QCOMPARE(key.scope, kScope);
        QCOMPARE(key.seriesID, QStringLiteral("s1"));
        QCOMPARE(key.id, QStringLiteral("e5"));
        QCOMPARE(key.season, 2);
        QCOMPARE(key.episode, 7);
    }

    void streamAddressStaysPrivate()
    {
        g_messages.clear();
        g_messageTexts.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        {
            Rig rig;
            QVERIFY(rig.play(rig.movie()));
            QVERIFY(!everythingShown(rig.player).contains(QStringLiteral("s3cret")));

            // A media with a bad address is refused without repeating it.
            rig.player.open(withValue(rig.movie(), QStringLiteral("url"),
                                      QStringLiteral("http://alice:s3cret-pass@127.0.0.1/x#frag")));
            QCOMPARE(rig.player.error(), kUnverified);
            QVERIFY(!everythingShown(rig.player).contains(QStringLiteral("s3cret")));

            rig.vlc.failCall(QStringLiteral("libvlc_media_new_location"));
            rig.player.open(rig.movie());
            QTRY_COMPARE(rig.player.error(), QStringLiteral("İçerik açılamadı."));
            QVERIFY(!everythingShown(rig.player).contains(QStringLiteral("s3cret")));
            rig.player.close();
        }
        qInstallMessageHandler(previous);
        QVERIFY2(g_messages.isEmpty(), qPrintable(g_messageTexts.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestDesktopPlayer)
#include "tst_desktopplayer.moc"
