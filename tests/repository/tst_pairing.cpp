/*
 * Exercises device pairing from the start request through token polling, acknowledgement and
 * account loading to cancellation, with a real repository talking to a scripted local server. A
 * test queues replies or lets the fake service answer, starts a login through the public
 * interface, then drives timers, clocks and the application state by hand through h.d(), so
 * minutes of pairing time pass in milliseconds. Queued replies and replaced hooks must be in place
 * before the call that uses them. Outcomes are read from the repository's status, error and code
 * and from the requests the server recorded. Harness state is not shared between tests, since each
 * one builds its own.
 */
#include "repository/desktoprepository.h"

#include "config/buildconfig.h"
#include "store/localfiles.h"
#include "support/repositoryharness.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>

// Test data columns hold their values as QVariant, so FakeReply has to be a known metatype for
// addColumn and QFETCH. The macro specialises a Qt template and therefore has to stand at global
// scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(FakeReply)

namespace {

const QString web = QString::fromLatin1(BuildConfig::webOrigin);
// A refused start reply and an unexpected token reply must both end in exactly this text. The
// tests compare the whole string, so a change of wording in the repository has to be repeated
// here.
const QString failureText = QStringLiteral("Giriş bağlantısı kurulamadı. Yeniden dene.");
const QString startPath = QStringLiteral("/auth/device/start");
const QString tokenPath = QStringLiteral("/auth/device/token");
const QString ackPath = QStringLiteral("/auth/device/ack");
const QString cancelPath = QStringLiteral("/auth/device/cancel");

// Makes a uniform greyscale PNG in memory. The constant fill keeps the bytes repeatable and lets
// even 1024 x 1024 pixels, 1 MiB uncompressed, shrink far enough to pass the size limit that
// qrImageChecks tests separately. The buffer writes straight into bytes, which is declared first
// and so outlives it.
QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(200);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QString requestId = QStringLiteral("6f1c8a8e-2b7d-4c53-9a57-0d2f4b1e9c11");
// Exactly 43 characters from the URL-safe base64 alphabet: 26 letters, 10 digits, underscore,
// hyphen and 5 more letters. The rows of startReplyChecks cut or extend it to 42 and 44, so its
// length must not change.
const QString secret = QStringLiteral("AbSaSrHgJxImDdEvYmMrXfUzPh9061599207_-ngnsw");
const QString code = QStringLiteral("KMPT-WXYZ");

// A start reply that passes every check.
QJsonObject validStart()
{
    // Fields depend on one another: verificationUriComplete has to end in the same code as
    // userCode, and both addresses have to begin with web. A test that needs a refusal changes one
    // entry of this object and leaves the rest as it is.
    return {
        {QStringLiteral("requestId"), requestId},
        {QStringLiteral("deviceSecret"), secret},
        {QStringLiteral("userCode"), code},
        {QStringLiteral("verificationUri"), web + QStringLiteral("/cihaz")},
        {QStringLiteral("verificationUriComplete"), web + QStringLiteral("/cihaz?code=") + code},
        {QStringLiteral("qrPngBase64"), QString::fromLatin1(pngOf(1, 1).toBase64())},
        {QStringLiteral("expiresInSeconds"), 180},
        {QStringLiteral("expiresAt"), QStringLiteral("2023-11-14T22:16:20.000Z")},
        {QStringLiteral("intervalSeconds"), 2},
    };
}

QJsonObject tokenStatus(const QString &status)
{
    return {{QStringLiteral("status"), status}};
}

// A body that is not a JSON object yields an empty object instead of an error, so a malformed
// request shows up as a failed comparison of its fields.
QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Starts a QR pairing with a scripted start reply and waits for its outcome.
bool startWith(RepositoryHarness &h, const FakeReply &reply, const QString &expectedStatus)
{
    // The reply has to be queued before the login starts, otherwise the fake service would answer
    // with its own request id and code. Returns false if the expected status does not appear
    // within 5 seconds, so callers wrap it in QVERIFY.
    h.server().enqueue("POST", startPath, reply);
    h.repository->startDeviceLogin();
    return waitFor([&] { return h.repository->pairingStatus() == expectedStatus; }, 5000);
}

// Fires the poll timer by hand and waits until its reply has been handled.
bool poll(RepositoryHarness &h)
{
    // The count is taken before the timer fires, because the wait below looks for exactly one more
    // request than this.
    const int before = h.count("POST", tokenPath);
    if (!fireTimer(h.d().pairingPollTimer, [&] { h.d().pollDeviceToken(); }))
        return false;
    // Both conditions are needed. The count alone becomes true when the server has seen the
    // request, while the repository may not yet have read the answer; an empty pendingPairingReply
    // shows that it has. Tests that expect no token request, or that hold a reply back, must fire
    // the timer themselves, since this wait would run into its 5 second limit.
    return waitFor(
        [&] { return h.count("POST", tokenPath) == before + 1 && !h.d().pendingPairingReply; }, 5000);
}

bool pollWith(RepositoryHarness &h, const FakeReply &reply)
{
    h.server().enqueue("POST", tokenPath, reply);
    return poll(h);
}

// Returns the ids in the order of the recorded requests, duplicates included. Comparing the result
// with a list of one id therefore proves both that the right pairing was cancelled and that it was
// cancelled once.
QStringList cancelledRequests(RepositoryHarness &h)
{
    QStringList ids;
    for (const RecordedRequest &request : h.server().requests("POST", cancelPath))
        ids.append(bodyOf(request).value(QStringLiteral("requestId")).toString());
    return ids;
}

} // namespace

// Slots whose name ends in _data fill the table for the slot of the same name, which then runs
// once per row with a new harness. Most checks that something did not happen are preceded by a
// short qWait, because a wrongly sent request would need the event loop to reach the server.
class TestPairing : public QObject
{
    Q_OBJECT

private slots:
    // Test mode moves the QStandardPaths locations to separate directories, so a run cannot read
    // or overwrite the data of an installed application. It has to be set before the first harness
    // is built.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // No reply is scripted here: the fake service plays the whole exchange, so this is the one
    // test that checks client and service against each other from the first request to the
    // acknowledgement and the loaded account.
    void signsInEndToEndAgainstTheFakeService()
    {
        RepositoryHarness h;
        QStringList events;
        connect(h.repository.get(), &DesktopRepository::sourceChanged, this, [&] { events << QStringLiteral("source"); });
        connect(h.repository.get(), &DesktopRepository::accessExtended, this,
                [&](qlonglong, const QString &scope) { events << QStringLiteral("extended ") + scope; });

        h.repository->startDeviceLogin();
        // A plain comparison works because "starting" is set inside the call itself. "pending"
        // needs the server's answer and therefore the event loop, hence the QTRY form that
        // follows.
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("starting"));
        QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("pending"));
        const FakeService::Data::Pairing started = h.service.data().pairings.value(0);
        QCOMPARE(h.repository->pairingCode(), started.userCode);
        QCOMPARE(h.repository->pairingRemaining(), 180);
        QVERIFY(h.repository->pairingQrSource().startsWith(QStringLiteral("data:image/png;base64,")));
        // 22 is the length of the prefix checked just above, "data:image/png;base64,": 5 for
        // "data:", 9 for "image/png", 1 for the semicolon, 6 for "base64" and 1 for the comma.
        // What follows is the bare base64 text.
        const QByteArray qr = QByteArray::fromBase64(h.repository->pairingQrSource().mid(22).toLatin1());
        QCOMPARE(qr, FakeService::qrPng(web + QStringLiteral("/cihaz?code=") + started.userCode));
        QCOMPARE(h.d().pairingPollTimer.interval(), 2000);
        QVERIFY(h.d().pairingCountdownTimer.isActive());

        QVERIFY(poll(h));
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("pending"));
        QVERIFY(poll(h));
        QVERIFY(poll(h));
        QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("complete"));

        QVERIFY(h.repository->authenticated());
        QCOMPARE(h.d().session, parseSessionRecord(h.service.sessionObject()));
        QCOMPARE(h.repository->codeSuffix(), QStringLiteral("4821"));
        QCOMPARE(h.repository->scope(), QStringLiteral("demo-account:demo-v1"));
        // Twelve hours are 43,200,000 ms. The exact comparison relies on h.wall standing still
        // while the requests run; with the system clock the elapsed milliseconds would break it.
        QCOMPARE(h.repository->expiresAt(), h.wall.now() + 12LL * 3600 * 1000);
        QCOMPARE(h.repository->account().value(QStringLiteral("canPlay")).toBool(), true);
        QCOMPARE(h.repository->bootstrapping(), false);
        QCOMPARE(h.repository->error(), QString());
        QCOMPARE(h.repository->pairingCode(), QString());
        QCOMPARE(h.repository->pairingQrSource(), QString());
        // Comparing the whole list fixes the order and the number of signals: the source changes
        // once, then access is extended once, with the scope already known.
        QCOMPARE(events, (QStringList{QStringLiteral("source"), QStringLiteral("extended demo-account:demo-v1")}));
        // Busy ends once the home route's catalogue loads are in.
        QVERIFY(h.settle());

        // One acknowledgement, answered "complete": nothing is left to cancel.
        QCOMPARE(h.count("POST", ackPath), 1);
        // The acknowledgement is checked on both sides: the service has noted it, and the
        // repository has dropped its request id. That id is what a later cancel would need, so the
        // logout below has nothing to send.
        QVERIFY(h.service.data().pairings.value(0).acknowledged);
        QVERIFY(h.d().pairingRequestId.isEmpty());
        QCOMPARE(h.count("GET", QStringLiteral("/me")), 1);
        QCOMPARE(h.count("GET", QStringLiteral("/me/provider-session")), 1);
        QCOMPARE(h.count("GET", QStringLiteral("/me/welcome-offer")), 1);
        h.repository->logout();
        QCOMPARE(h.count("POST", cancelPath), 0);
    }

    void deviceRequestsCarryOnlyTheirOwnHeadersAndBodies()
    {
        RepositoryHarness h;
        h.repository->startDeviceLogin();
        QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("pending"));
        QVERIFY(poll(h));

        const RecordedRequest start = h.server().requests("POST", startPath).value(0);
        QCOMPARE(start.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(start.header("Accept"), QByteArray("application/json"));
        QVERIFY(!start.hasHeader("Authorization"));
        QVERIFY(start.header("User-Agent") != "Zenvaro-Windows/1");
        const QJsonObject body = bodyOf(start);
        QCOMPARE(body.value(QStringLiteral("platform")).toString(), QStringLiteral("windows"));
        QCOMPARE(body.value(QStringLiteral("deviceName")).toString(), QStringLiteral("Zenvaro Windows"));
        // The id in the request has to equal the one loaded from the data directory afterwards.
        // This shows that it was stored and not merely made up for a single request.
        QCOMPARE(body.value(QStringLiteral("installationId")).toString(), loadInstallationId(h.dir.path()));
        QVERIFY(isExactUuidText(body.value(QStringLiteral("installationId")).toString()));

        const RecordedRequest token = h.server().requests("POST", tokenPath).value(0);
        QVERIFY(!token.hasHeader("Authorization"));
        const FakeService::Data::Pairing pairing = h.service.data().pairings.value(0);
        // QJsonObject comparison ignores key order but not extra keys, so the body must hold these
        // two fields and nothing else. They identify the pairing, which is why no Authorization
        // header is needed.
        QCOMPARE(bodyOf(token), (QJsonObject{{QStringLiteral("requestId"), pairing.requestId},
                                             {QStringLiteral("deviceSecret"), pairing.deviceSecret}}));

        h.repository->cancelDeviceLogin();
        QTRY_COMPARE(h.count("POST", cancelPath), 1);
        const RecordedRequest cancel = h.server().requests("POST", cancelPath).value(0);
        QCOMPARE(cancel.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!cancel.hasHeader("Authorization"));
        // A cancel proves its right to end the pairing with the same id and secret as a poll.
        QCOMPARE(bodyOf(cancel), bodyOf(token));
        QVERIFY(h.service.data().pairings.value(0).cancelled);
    }

    void deviceRequestsCarryTheirLimits()
    {
        RepositoryHarness h;
        // Holding the reply keeps the request open, so pendingPairingReply still points to a live
        // object while its settings are read. After respondHeld the start pointer must not be used
        // again, because the repository may have disposed of the reply.
        h.server().enqueue("POST", startPath, FakeReply::hold());
        h.repository->startDeviceLogin();
        QNetworkReply *start = h.d().pendingPairingReply.data();
        QVERIFY(start);
        QCOMPARE(start->request().transferTimeout(), 15000);
        QCOMPARE(start->request().attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::ManualRedirectPolicy));
        // The read buffer limits how much Qt keeps in memory before the repository reads it; it
        // does not limit the reply. The size limit for the whole body is a separate check, covered
        // by the oversized row in startRefusals.
        QCOMPARE(start->readBufferSize(), qint64(65536));
        QTRY_COMPARE(h.server().heldCount(), 1);
        QVERIFY(h.server().respondHeld("POST", startPath, FakeReply::json(validStart())));
        QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("pending"));

        // The cancel request is sent at once and kept by nobody: find it on the manager.
        h.repository->cancelDeviceLogin();
        QNetworkReply *cancel = nullptr;
        // QNetworkAccessManager is the parent of the replies it creates, so they can be found
        // among its children. The start reply may still be there as well, hence the match on the
        // path. The search has to come before the event loop runs again, because a finished cancel
        // may be gone by then.
        for (QNetworkReply *reply : h.d().network.findChildren<QNetworkReply *>()) {
            if (reply->url().path() == cancelPath)
                cancel = reply;
        }
        QVERIFY(cancel);
        QCOMPARE(cancel->request().transferTimeout(), 5000);
        QCOMPARE(cancel->request().attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::ManualRedirectPolicy));
        QCOMPARE(cancel->readBufferSize(), qint64(1024));
        QTRY_COMPARE(h.count("POST", cancelPath), 1);
    }

    void installationIdIsLeftOutWhenItCannotBeKept()
    {
        RepositoryHarness h;
        // A regular file where the data folder would be: nothing can be written below it.
        QVERIFY(h.dir.write(QStringLiteral("blocked"), "x"));
        // The directory has to be swapped before the login starts, since the id is looked up for
        // the start request. The pairing must go on without the field; failing to store an id is
        // no reason to refuse the login.
        h.d().dataDirectory = h.dir.filePath(QStringLiteral("blocked"));
        h.repository->startDeviceLogin();
        QTRY_COMPARE(h.count("POST", startPath), 1);
        QVERIFY(!bodyOf(h.server().requests("POST", startPath).value(0)).contains(QStringLiteral("installationId")));
    }

    // Each row changes one field of validStart(). The last column mirrors the order of the checks:
    // a bad requestId or deviceSecret leaves nothing to cancel with, so those rows expect false,
    // while every refusal of a later field expects a cancel for the id that was already accepted.
    void startReplyChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("cancelled"); // the request id was kept, so the reset cancels it

        // The empty field name means "change nothing". QJsonValue() is null, not undefined, so
        // this row does not enter the branch that removes a field.
        QTest::newRow("valid") << QString() << QJsonValue() << true << false;
        QTest::newRow("request id with braces") << "requestId" << QJsonValue(QLatin1Char('{') + requestId + QLatin1Char('}')) << true << false;
        QTest::newRow("request id upper case") << "requestId" << QJsonValue(requestId.toUpper()) << true << false;
        QTest::newRow("request id not a uuid") << "requestId" << QJsonValue(QStringLiteral("request-1")) << false << false;
        // The null UUID is well-formed text, so a check of the format alone would accept it. It
        // identifies nothing and has to be refused separately.
        QTest::newRow("request id null uuid") << "requestId" << QJsonValue(QUuid().toString(QUuid::WithoutBraces)) << false << false;
        // In the regular expressions of Qt, a dollar sign also matches just before a final
        // newline. The newline rows for id, secret and code make sure the whole string is matched
        // and not only the part before the line break.
        QTest::newRow("request id with newline") << "requestId" << QJsonValue(requestId + QLatin1Char('\n')) << false << false;
        QTest::newRow("request id a number") << "requestId" << QJsonValue(7) << false << false;
        QTest::newRow("secret of 42") << "deviceSecret" << QJsonValue(secret.left(42)) << false << false;
        QTest::newRow("secret of 44") << "deviceSecret" << QJsonValue(secret + QLatin1Char('x')) << false << false;
        // 42 characters plus a full stop make 43, so the length is right and the alphabet is the
        // only thing wrong.
        QTest::newRow("secret with a full stop") << "deviceSecret" << QJsonValue(secret.left(42) + QLatin1Char('.')) << false << false;
        QTest::newRow("secret with newline") << "deviceSecret" << QJsonValue(secret + QLatin1Char('\n')) << false << false;
        QTest::newRow("code lower case") << "userCode" << QJsonValue(QStringLiteral("kmpt-wxyz")) << false << true;
        QTest::newRow("code with I") << "userCode" << QJsonValue(QStringLiteral("KMPI-WXYZ")) << false << true;
        QTest::newRow("code with O") << "userCode" << QJsonValue(QStringLiteral("KMPT-WOYZ")) << false << true;
        QTest::newRow("code with newline") << "userCode" << QJsonValue(code + QLatin1Char('\n')) << false << true;
        QTest::newRow("code without hyphen") << "userCode" << QJsonValue(QStringLiteral("KMPTWXYZ")) << false << true;
        QTest::newRow("verification with slash") << "verificationUri" << QJsonValue(web + QStringLiteral("/cihaz/")) << false << true;
        QTest::newRow("verification elsewhere") << "verificationUri" << QJsonValue(QStringLiteral("https://evil.example/cihaz")) << false << true;
        // Built by replacing the scheme in web, so the row means something only while the
        // configured origin begins with "https:". With any other scheme the replacement would do
        // nothing and the address would be the valid one.
        QTest::newRow("verification over http") << "verificationUri" << QJsonValue(QString(web).replace(QStringLiteral("https:"), QStringLiteral("http:")) + QStringLiteral("/cihaz")) << false << true;
        QTest::newRow("complete with other code") << "verificationUriComplete" << QJsonValue(web + QStringLiteral("/cihaz?code=KMPT-WXYA")) << false << true;
        // An undefined value tells the test to remove the field, which is how a missing key is
        // expressed in this table.
        QTest::newRow("complete missing") << "verificationUriComplete" << QJsonValue(QJsonValue::Undefined) << false << true;
        // The visible lifetime must be the number 180 and nothing else: one less, one more, a
        // fraction and the same digits in a string are all refused.
        QTest::newRow("expires in 179") << "expiresInSeconds" << QJsonValue(179) << false << true;
        QTest::newRow("expires in 181") << "expiresInSeconds" << QJsonValue(181) << false << true;
        QTest::newRow("expires in \"180\"") << "expiresInSeconds" << QJsonValue(QStringLiteral("180")) << false << true;
        QTest::newRow("expires in 180.5") << "expiresInSeconds" << QJsonValue(180.5) << false << true;
        QTest::newRow("expires at garbage") << "expiresAt" << QJsonValue(QStringLiteral("soon")) << false << true;
        QTest::newRow("expires at missing") << "expiresAt" << QJsonValue(QJsonValue::Undefined) << false << true;
        // The start reply has to bring a whole number from 2 to 60, and anything else ends the
        // pairing. Token replies are treated more leniently: there an interval outside the range
        // is clamped, as pollBacksOffAndFollowsTheServiceInterval shows.
        QTest::newRow("interval 1") << "intervalSeconds" << QJsonValue(1) << false << true;
        QTest::newRow("interval 61") << "intervalSeconds" << QJsonValue(61) << false << true;
        QTest::newRow("interval 60") << "intervalSeconds" << QJsonValue(60) << true << false;
        QTest::newRow("interval 2.5") << "intervalSeconds" << QJsonValue(2.5) << false << true;
        // 350004 is 4 x 87501, so the text has a proper base64 length and lies just beyond the
        // 350000 characters allowed.
        QTest::newRow("qr over 350000 characters") << "qrPngBase64" << QJsonValue(QString(350004, QLatin1Char('A'))) << false << true;
        QTest::newRow("qr not a string") << "qrPngBase64" << QJsonValue(QJsonArray()) << false << true;
    }

    void startReplyChecks()
    {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QFETCH(bool, accepted);
        QFETCH(bool, cancelled);
        RepositoryHarness h;
        QJsonObject reply = validStart();
        // Undefined has to be tested first, because it stands for removal. The empty field name of
        // the "valid" row must then be skipped, or a key without a name would be added to the
        // reply.
        if (value.isUndefined())
            reply.remove(field);
        else if (!field.isEmpty())
            reply.insert(field, value);

        QVERIFY(startWith(h, FakeReply::json(reply), accepted ? QStringLiteral("pending") : QStringLiteral("error")));
        if (accepted) {
            QCOMPARE(h.repository->pairingCode(), code);
            QCOMPARE(h.repository->error(), QString());
            // The interval arrives in seconds and the timer runs in milliseconds: the row with 60
            // expects 60000, the others keep 2 and expect 2000.
            QCOMPARE(h.d().pairingPollTimer.interval(), reply.value(QStringLiteral("intervalSeconds")).toInt() * 1000);
            // Stops polling so that no token request goes out while the harness is being taken
            // down.
            h.d().pairingPollTimer.stop();
            return;
        }
        QCOMPARE(h.repository->error(), failureText);
        QCOMPARE(h.repository->pairingCode(), QString());
        QCOMPARE(h.repository->pairingQrSource(), QString());
        QVERIFY(!h.d().pairingPollTimer.isActive());
        QVERIFY(!h.d().pairingCountdownTimer.isActive());
        if (cancelled)
            QTRY_COMPARE(cancelledRequests(h), QStringList{requestId});
        // For rows without a cancel, this pause is the only chance for an unexpected one to reach
        // the server. For the others it would reveal a second.
        QTest::qWait(20);
        QCOMPARE(h.count("POST", cancelPath), cancelled ? 1 : 0);
    }

    // Here the reply fails as a whole, before any field matters. Several rows carry a valid body
    // under another status, so 200 is the only status accepted; even 201 is refused.
    void startRefusals_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("status 400") << FakeReply::json(400, validStart());
        QTest::newRow("status 201") << FakeReply::json(201, validStart());
        QTest::newRow("server error") << FakeReply::json(503, validStart());
        QTest::newRow("not json") << FakeReply::raw(200, "<html></html>");
        QTest::newRow("duplicate key") << FakeReply::raw(200, R"({"requestId":"a","requestId":"b"})");
        // 512 KiB are 524288 bytes, so this body is one byte too long.
        QTest::newRow("over 512 KiB") << FakeReply::oversized(524289);
        QTest::newRow("cut off") << FakeReply::json(validStart()).closingAfter(40);
        QTest::newRow("redirect") << FakeReply::redirect(302, "/elsewhere");
    }

    void startRefusals()
    {
        QFETCH(FakeReply, reply);
        RepositoryHarness h;
        QVERIFY(startWith(h, reply, QStringLiteral("error")));
        QCOMPARE(h.repository->error(), failureText);
        // Matters for the redirect row: with the manual redirect policy the 302 counts as a
        // refusal, and the target is never asked.
        QCOMPARE(h.count("POST", QStringLiteral("/elsewhere")), 0);
    }

    void qrImageChecks_data()
    {
        QTest::addColumn<QString>("base64");
        QTest::addColumn<bool>("accepted");
        const auto encoded = [](const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); };
        QTest::newRow("1 x 1") << encoded(pngOf(1, 1)) << true;
        // 1024 pixels a side is the largest size accepted; the next row is one pixel larger and
        // fails.
        QTest::newRow("1024 x 1024") << encoded(pngOf(1024, 1024)) << true;
        QTest::newRow("1025 x 1025") << encoded(pngOf(1025, 1025)) << false;
        QTest::newRow("not square") << encoded(pngOf(10, 11)) << false;
        QTest::newRow("gif") << encoded(QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==")) << false;
        // QByteArray::fromBase64 skips illegal characters by default, so a plain decode would drop
        // the asterisk and return the original image intact. The refusal needs a strict check of
        // the text.
        QTest::newRow("illegal character") << encoded(pngOf(1, 1)).insert(8, QLatin1Char('*')) << false;
        // A tiny image may happen to encode without either of the two characters that differ
        // between the alphabets. The appended "-_" makes sure that the row holds both.
        QTest::newRow("url-safe alphabet") << QString::fromLatin1(pngOf(1, 1).toBase64(QByteArray::Base64UrlEncoding)).replace(QLatin1Char('+'), QLatin1Char('-')) + QStringLiteral("-_") << false;
        // The right leading bytes are not enough; the data must also decode to an image.
        QTest::newRow("signature only") << encoded(QByteArrayLiteral("\x89PNG\r\n\x1a\n")) << false;
        // 60 bytes cover the PNG signature and the complete header chunk, 33 bytes together, so
        // the size of 64 x 64 can be read although the pixel data is cut short. Checking the
        // header alone would accept it.
        QTest::newRow("truncated image") << encoded(pngOf(64, 64).left(60)) << false;
        // Filled with zeros up to 262145 bytes, one more than 256 KiB. As base64 this is 87382 x 4
        // = 349528 characters, still under the limit of 350000, so the row reaches the check of
        // the decoded size instead of failing on the text length.
        QByteArray padded = pngOf(1, 1);
        padded.append(262145 - padded.size(), '\0');
        QTest::newRow("over 262144 bytes") << encoded(padded) << false;
        QTest::newRow("empty") << QString() << false;
    }

    void qrImageChecks()
    {
        QFETCH(QString, base64);
        QFETCH(bool, accepted);
        RepositoryHarness h;
        QJsonObject reply = validStart();
        reply.insert(QStringLiteral("qrPngBase64"), base64);
        QVERIFY(startWith(h, FakeReply::json(reply), accepted ? QStringLiteral("pending") : QStringLiteral("error")));
        if (accepted) {
            const QByteArray shown = QByteArray::fromBase64(h.repository->pairingQrSource().mid(22).toLatin1());
            // The image handed to the user interface must be the bytes the service sent, not a
            // re-encoded copy.
            QCOMPARE(shown, QByteArray::fromBase64(base64.toLatin1()));
            QVERIFY(!QImage::fromData(shown, "PNG").isNull());
        }
    }

    void pollBacksOffAndFollowsTheServiceInterval()
    {
        RepositoryHarness h;
        QVERIFY(startWith(h, FakeReply::json(validStart()), QStringLiteral("pending")));
        QCOMPARE(h.d().pairingPollTimer.interval(), 2000);

        // The body says "pending", yet the status code decides: 503 counts as a failure and adds 5
        // seconds, 2000 + 5000 = 7000. The cut-off reply and the 429 below add 5 seconds each in
        // the same way, giving 12000 and 17000.
        QVERIFY(pollWith(h, FakeReply::json(503, tokenStatus(QStringLiteral("pending")))));
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("retrying"));
        QCOMPARE(h.d().pairingPollTimer.interval(), 7000);
        QVERIFY(pollWith(h, FakeReply::json(tokenStatus(QStringLiteral("pending"))).closingAfter(5)));
        QCOMPARE(h.d().pairingPollTimer.interval(), 12000);
        QVERIFY(pollWith(h, FakeReply::json(429, QJsonObject())));
        QCOMPARE(h.d().pairingPollTimer.interval(), 17000);
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("retrying"));

        QJsonObject pending = tokenStatus(QStringLiteral("pending"));
        pending.insert(QStringLiteral("intervalSeconds"), 3);
        // A good answer with an interval replaces the accumulated delay at once, from 17000 to
        // 3000, and the status leaves "retrying".
        QVERIFY(pollWith(h, FakeReply::json(pending)));
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("pending"));
        QCOMPARE(h.d().pairingPollTimer.interval(), 3000);

        // Without an interval of its own, slow_down adds 5 seconds to the current value: 3000 +
        // 5000 = 8000. It is an orderly answer, so the status stays "pending".
        QVERIFY(pollWith(h, FakeReply::json(tokenStatus(QStringLiteral("slow_down")))));
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("pending"));
        QCOMPARE(h.d().pairingPollTimer.interval(), 8000);

        // A given interval wins over slow_down, within 2 to 60 seconds.
        const QList<QPair<QJsonValue, int>> intervals{
            {QJsonValue(1), 2000}, {QJsonValue(100), 60000}, {QJsonValue(QStringLiteral("9")), 2000},
            {QJsonValue(4.5), 2000},
            // Whole numbers beyond any integer type still clamp; a fraction counts as 0.
            {QJsonValue(1e19), 60000}, {QJsonValue(3), 3000}, {QJsonValue(1e300), 60000}, {QJsonValue(-1e19), 2000},
            {QJsonValue(59.5), 2000}, {QJsonValue(60), 60000}};
        // Every entry is sent with slow_down, so an ignored interval would show as 5 extra
        // seconds. The string "9", 4.5 and 59.5 count as 0 and rise to the minimum of 2 seconds.
        // 1e19 and 1e300 exceed the signed 64-bit range, about 9.2e18, so the value has to be
        // limited before it is converted to an integer. The list must end at 60000, because the
        // check after the loop starts from there.
        for (const auto &[given, expected] : intervals) {
            QJsonObject reply = tokenStatus(QStringLiteral("slow_down"));
            reply.insert(QStringLiteral("intervalSeconds"), given);
            QVERIFY(pollWith(h, FakeReply::json(reply)));
            QCOMPARE(h.d().pairingPollTimer.interval(), expected);
        }
        // Failures never take the interval beyond 60 s.
        QVERIFY(pollWith(h, FakeReply::json(500, QJsonObject())));
        // Adding 5 seconds to the 60000 left by the last entry would give 65000; the upper limit
        // keeps it at 60000.
        QCOMPARE(h.d().pairingPollTimer.interval(), 60000);
        QCOMPARE(h.count("POST", cancelPath), 0);
    }

    void countdownShowsTheVisibleSecondsAndExpiresAt240Seconds()
    {
        RepositoryHarness h;
        QVERIFY(startWith(h, FakeReply::json(validStart()), QStringLiteral("pending")));
        auto &d = h.d();
        const qint64 start = h.pairingClock.now();
        // The display shows 180 minus the whole seconds elapsed, never less than 0. At 999 ms no
        // full second has passed and it still shows 180; at 178999 ms it shows 180 - 178 = 2. From
        // 180000 to 239999 ms it stays at 0 while the pairing lives on, which leaves 60 hidden
        // seconds for a late answer.
        const QList<QPair<qint64, int>> readings{{999, 180}, {1000, 179}, {178999, 2}, {179000, 1},
                                                 {179999, 1}, {180000, 0}, {239999, 0}};
        for (const auto &[elapsed, remaining] : readings) {
            h.pairingClock.set(start + elapsed);
            d.tickPairingCountdown();
            QCOMPARE(h.repository->pairingRemaining(), remaining);
            QCOMPARE(h.repository->pairingStatus(), QStringLiteral("pending"));
        }
        // Past the visible countdown, a pending answer shows "delivery".
        QVERIFY(pollWith(h, FakeReply::json(tokenStatus(QStringLiteral("pending")))));
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("delivery"));

        // Created after the poll so that earlier signals are not counted. The expiry changes
        // status, code and timers together and must announce all of it with a single signal.
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);
        h.pairingClock.set(start + 240000);
        d.tickPairingCountdown();
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("expired"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!d.pairingCountdownTimer.isActive());
        QVERIFY(!d.pairingPollTimer.isActive());
        QCOMPARE(h.repository->pairingCode(), QString());
        // When the repository's own clock ends the pairing, the service has not been told, so a
        // cancel follows. When the service itself answers "expired", none is sent.
        QTRY_COMPARE(cancelledRequests(h), QStringList{requestId});
    }

    void pollAt240SecondsExpiresInsteadOfAsking()
    {
        RepositoryHarness h;
        QVERIFY(startWith(h, FakeReply::json(validStart()), QStringLiteral("pending")));
        h.pairingClock.advance(240000);
        // Fired directly and not through poll(), which would wait for a token request that must
        // never be made. The limit is checked before asking.
        QVERIFY(fireTimer(h.d().pairingPollTimer, [&] { h.d().pollDeviceToken(); }));
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("expired"));
        QTRY_COMPARE(cancelledRequests(h), QStringList{requestId});
        QCOMPARE(h.count("POST", tokenPath), 0);
    }

    void authorizationAtTheLimit_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("239 999 ms") << qint64(239999) << true;
        QTest::newRow("240 000 ms") << qint64(240000) << false;
    }

    // The poll leaves at 239000 ms, inside the limit, and its answer is held while the clock moves
    // on. The time that counts is the arrival of the answer: at 239999 ms the session is taken, at
    // 240000 ms it is dropped and the pairing cancelled, although the service had already
    // authorized it.
    void authorizationAtTheLimit()
    {
        QFETCH(qint64, elapsed);
        QFETCH(bool, accepted);
        RepositoryHarness h;
        QVERIFY(startWith(h, FakeReply::json(validStart()), QStringLiteral("pending")));
        const qint64 start = h.pairingClock.now();
        h.pairingClock.set(start + 239000);
        h.server().enqueue("POST", tokenPath, FakeReply::hold());
        QVERIFY(fireTimer(h.d().pairingPollTimer, [&] { h.d().pollDeviceToken(); }));
        // The request must have reached the server before the clock moves; otherwise there would
        // be no held reply to answer.
        QTRY_COMPARE(h.server().heldCount(), 1);
        h.pairingClock.set(start + elapsed);
        QVERIFY(h.server().respondHeld("POST", tokenPath,
                                       FakeReply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("authorized")},
                                                                   {QStringLiteral("session"), h.service.sessionObject()}})));
        if (accepted) {
            QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("complete"));
            QVERIFY(h.repository->authenticated());
        } else {
            QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("expired"));
            QVERIFY(!h.repository->authenticated());
            QTRY_COMPARE(cancelledRequests(h), QStringList{requestId});
        }
    }

    // These words mean that the service has closed the pairing itself, so the repository takes the
    // word as its status, forgets the request id and has nothing left to cancel. "complete"
    // belongs here too: without a session it ends the pairing but signs nobody in.
    void serviceFinalWordsEndThePairingWithoutCancel_data()
    {
        QTest::addColumn<QString>("word");
        QTest::newRow("denied") << QStringLiteral("denied");
        QTest::newRow("cancelled") << QStringLiteral("cancelled");
        QTest::newRow("expired") << QStringLiteral("expired");
        QTest::newRow("complete") << QStringLiteral("complete");
    }

    void serviceFinalWordsEndThePairingWithoutCancel()
    {
        QFETCH(QString, word);
        RepositoryHarness h;
        QVERIFY(startWith(h, FakeReply::json(validStart()), QStringLiteral("pending")));
        const quint64 generation = h.d().pairingGeneration;
        QVERIFY(pollWith(h, FakeReply::json(tokenStatus(word))));
        QCOMPARE(h.repository->pairingStatus(), word);
        QCOMPARE(h.repository->pairingCode(), QString());
        QCOMPARE(h.repository->pairingQrSource(), QString());
        QCOMPARE(h.repository->error(), QString());
        QVERIFY(h.d().pairingRequestId.isEmpty());
        QVERIFY(!h.d().pairingPollTimer.isActive());
        QVERIFY(!h.d().pairingCountdownTimer.isActive());
        // Ending on a word from the service must leave the generation as it was when the poll
        // began.
        QCOMPARE(h.d().pairingGeneration, generation);
        QVERIFY(!h.repository->authenticated());
        // A cancel after the end has to be harmless: with the request id gone, no request may
        // follow.
        h.repository->cancelDeviceLogin();
        QTest::qWait(20);
        QCOMPARE(h.count("POST", cancelPath), 0);
    }

    // Words are compared exactly, including case, and a session is allowed with "authorized"
    // alone, where it is required. Statuses 400 and 404 end the pairing at once, unlike the 429
    // and 5xx answers that are retried with a longer interval.
    void unexpectedTokenRepliesFail_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("unknown word") << FakeReply::json(tokenStatus(QStringLiteral("waiting")));
        QTest::newRow("word in other case") << FakeReply::json(tokenStatus(QStringLiteral("Denied")));
        QTest::newRow("pending with a session")
            << FakeReply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("pending")},
                                           {QStringLiteral("session"), QJsonObject()}});
        QTest::newRow("authorized without a session") << FakeReply::json(tokenStatus(QStringLiteral("authorized")));
        QTest::newRow("status 404") << FakeReply::json(404, tokenStatus(QStringLiteral("pending")));
        QTest::newRow("status 400") << FakeReply::json(400, QJsonObject());
    }

    void unexpectedTokenRepliesFail()
    {
        QFETCH(FakeReply, reply);
        RepositoryHarness h;
        QVERIFY(startWith(h, FakeReply::json(validStart()), QStringLiteral("pending")));
        QVERIFY(pollWith(h, reply));
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("error"));
        QCOMPARE(h.repository->error(), failureText);
        QVERIFY(!h.repository->authenticated());
        // The service still regards this pairing as open, so the failure has to be followed by a
        // cancel.
        QTRY_COMPARE(cancelledRequests(h), QStringList{requestId});
    }

    void authorizedSessionWithAnInvalidUserFails()
    {
        RepositoryHarness h;
        QVERIFY(startWith(h, FakeReply::json(validStart()), QStringLiteral("pending")));
        QJsonObject session = h.service.sessionObject();
        // Only the user is replaced, so nothing else in the session can cause the refusal. The id
        // contains a colon, the character that also separates the two parts of a scope such as
        // "demo-account:demo-v1".
        session.insert(QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QStringLiteral("a:b")}});
        QVERIFY(pollWith(h, FakeReply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("authorized")},
                                                        {QStringLiteral("session"), session}})));
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("error"));
        QVERIFY(!h.repository->authenticated());
        // The session is refused before it is adopted, so no account request may go out with its
        // token.
        QCOMPARE(h.count("GET", QStringLiteral("/me")), 0);
    }

    void acknowledgementIsRetriedFourTimesThenAbandoned()
    {
        RepositoryHarness h;
        // Five answers cover the first attempt and four retries. Even numbers give 200 with
        // "pending", odd ones give 500, so an answer other than "complete" and an outright failure
        // both lead to a retry. They have to be queued before the poll, because the first
        // acknowledgement follows the authorization directly.
        for (int i = 0; i < 5; ++i)
            h.server().enqueue("POST", ackPath, FakeReply::json(i % 2 ? 500 : 200, tokenStatus(QStringLiteral("pending"))));
        QVERIFY(startWith(h, FakeReply::json(validStart()), QStringLiteral("pending")));
        h.server().enqueue("POST", tokenPath,
                           FakeReply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("authorized")},
                                                       {QStringLiteral("session"), h.service.sessionObject()}}));
        QVERIFY(poll(h));
        // The sign-in completes while acknowledgements are still failing; loading the account does
        // not wait for them.
        QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("complete"));
        auto &d = h.d();
        // The delay grows by 2 seconds with each retry. Firing the timer by hand spares the test
        // the 2 + 4 + 6 + 8 = 20 seconds of real waiting, and the interval is read before firing,
        // while it still belongs to this attempt.
        for (int expected : {2000, 4000, 6000, 8000}) {
            QTRY_VERIFY(d.acknowledgementRetryTimer.isActive());
            QCOMPARE(d.acknowledgementRetryTimer.interval(), expected);
            const int sent = h.count("POST", ackPath);
            QVERIFY(fireTimer(d.acknowledgementRetryTimer, [&] { d.retryAcknowledgement(); }));
            QTRY_COMPARE(h.count("POST", ackPath), sent + 1);
        }
        // The fifth answer must have been handled before the timer is checked; until then a
        // further retry could still be scheduled.
        QTRY_VERIFY(!d.pendingPairingReply);
        QTest::qWait(20);
        QVERIFY(!d.acknowledgementRetryTimer.isActive());
        QCOMPARE(h.count("POST", ackPath), 5);
        QVERIFY(h.repository->authenticated());
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("complete"));
        for (const RecordedRequest &ack : h.server().requests("POST", ackPath)) {
            QCOMPARE(bodyOf(ack).value(QStringLiteral("requestId")).toString(), requestId);
            // A session exists by now, but the acknowledgement still identifies itself by the
            // pairing alone.
            QVERIFY(!ack.hasHeader("Authorization"));
        }
    }

    void cancelAfterAuthorizationKeepsTheSessionAndTheAcknowledgement()
    {
        RepositoryHarness h;
        QVERIFY(startWith(h, FakeReply::json(validStart()), QStringLiteral("pending")));
        h.server().enqueue("POST", ackPath, FakeReply::hold());
        h.server().enqueue("GET", QStringLiteral("/me"), FakeReply::hold());
        h.server().enqueue("POST", tokenPath,
                           FakeReply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("authorized")},
                                                       {QStringLiteral("session"), h.service.sessionObject()}}));
        // Fired directly because the acknowledgement is held, so poll() could wait in vain for
        // pendingPairingReply to clear.
        QVERIFY(fireTimer(h.d().pairingPollTimer, [&] { h.d().pollDeviceToken(); }));
        QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("authorized"));
        // Two held requests show that the acknowledgement and the account load run side by side.
        QTRY_COMPARE(h.server().heldCount(), 2);

        // Once the session is received, a cancel no longer has a pairing to undo. Status, session
        // and request id all stay, since the open acknowledgement still belongs to that id.
        h.repository->cancelDeviceLogin();
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("authorized"));
        QVERIFY(h.repository->authenticated());
        QCOMPARE(h.d().pairingRequestId, requestId);
        QVERIFY(h.server().respondHeld("POST", ackPath, FakeReply::json(tokenStatus(QStringLiteral("complete")))));
        QTRY_VERIFY(h.d().pairingRequestId.isEmpty());
        // The token cannot be renewed either, so the account load fails.
        h.server().enqueue("POST", QStringLiteral("/auth/refresh"), FakeReply::json(404, QJsonObject()));
        // The 401 leads to a token renewal, for which a 404 has just been queued. That order
        // matters: without the queued refusal the service could renew the token and the load would
        // succeed.
        QVERIFY(h.server().respondHeld("GET", QStringLiteral("/me"), FakeReply::json(401, QJsonObject())));
        QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("bootstrap_error"));
        QCOMPARE(h.count("POST", cancelPath), 0);
    }

    void startReplyAfterCancelChangesNothing()
    {
        RepositoryHarness h;
        h.server().enqueue("POST", startPath, FakeReply::json(validStart()).withDelay(200));
        h.repository->startDeviceLogin();
        QTRY_COMPARE(h.count("POST", startPath), 1);
        // Held weakly, because the repository owns the reply and may delete it during the cancel.
        QPointer<QNetworkReply> start = h.d().pendingPairingReply.data();
        QVERIFY(start);
        // The spy has to exist before the cancel: abort() emits finished immediately, and a spy
        // created later would miss it. It is also connected after the repository's own handler,
        // and Qt calls direct connections in the order they were made.
        QSignalSpy ended(start.data(), &QNetworkReply::finished);
        h.repository->cancelDeviceLogin();
        QCOMPARE(h.repository->pairingStatus(), QString());
        // Whether aborted at once or answered after its delay, the reply has
        // reached its finish handler before anything is checked.
        QVERIFY(ended.count() == 1 || ended.wait(5000));
        QCoreApplication::processEvents();
        QCOMPARE(h.repository->pairingStatus(), QString());
        QCOMPARE(h.repository->pairingCode(), QString());
        QVERIFY(!h.d().pairingPollTimer.isActive());
        // The id would have come with the start reply, which was discarded, so there is nothing to
        // name in a cancel.
        QCOMPARE(h.count("POST", cancelPath), 0);
    }

    void startIsIgnoredWhileLoadingOrSignedIn()
    {
        RepositoryHarness h;
        // Both login variants are tried while loading, then the QR one again with an adopted
        // session. None may change the status, and the single count at the end covers all three
        // calls.
        h.d().loading = true;
        h.repository->startDeviceLogin();
        h.repository->startEmailLogin();
        QCOMPARE(h.repository->pairingStatus(), QString());
        h.d().loading = false;
        h.adoptServiceSession();
        h.repository->startDeviceLogin();
        QCOMPARE(h.repository->pairingStatus(), QString());
        QTest::qWait(20);
        QCOMPARE(h.count("POST", startPath), 0);
    }

    void emailVariantOpensTheSignInPageOnce()
    {
        RepositoryHarness h;
        // An error left from earlier has to disappear when a new login starts, before any answer
        // has arrived.
        h.d().errorText = QStringLiteral("earlier");
        h.server().enqueue("POST", startPath, FakeReply::json(validStart()));
        h.repository->startEmailLogin();
        QVERIFY(h.repository->emailLoginPending());
        QCOMPARE(h.repository->error(), QString());
        // The second call falls into the time before the start reply. It must not begin another
        // pairing, which the count of one start request and the single opened page confirm.
        h.repository->startEmailLogin();
        QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("pending"));
        QCOMPARE(h.count("POST", startPath), 1);
        QCOMPARE(h.pages.pages, (QList<QUrl>{QUrl(web + QStringLiteral("/giris-yap?device_code=") + code)}));
        QVERIFY(h.repository->emailLoginPending());
        QCOMPARE(h.repository->pairingCode(), code);
    }

    void emailVariantWithoutABrowserGoesOnAsQr()
    {
        RepositoryHarness h;
        QList<QUrl> asked;
        // Returning false stands for a system that could not open the address. The pairing is
        // already valid at that point, so it is not thrown away: polling and the code stay, the
        // login stops counting as an e-mail one, and the message points to the QR code.
        h.d().openUrl = [&](const QUrl &url) {
            asked.append(url);
            return false;
        };
        h.server().enqueue("POST", startPath, FakeReply::json(validStart()));
        h.repository->startEmailLogin();
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("pending"));
        QCOMPARE(h.repository->error(),
                 QStringLiteral("Tarayıcı açılamadı. QR kodu okutabilir veya yeniden deneyebilirsin."));
        QVERIFY(!h.repository->emailLoginPending());
        QVERIFY(h.d().pairingPollTimer.isActive());
        QCOMPARE(h.repository->pairingCode(), code);
    }

    void deactivationCancelsAQrPairingButNotAnEmailOne()
    {
        RepositoryHarness h;
        Qt::ApplicationState state = Qt::ApplicationActive;
        // The hook captures the variable by reference, so assigning to state changes what the
        // repository sees when it asks. Assigning does not notify it, though; the change is
        // reported separately through handleApplicationState.
        h.d().applicationState = [&] { return state; };

        QVERIFY(startWith(h, FakeReply::json(validStart()), QStringLiteral("pending")));
        state = Qt::ApplicationInactive;
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);
        h.d().handleApplicationState(state);
        QCOMPARE(h.repository->pairingStatus(), QString());
        QCOMPARE(h.repository->pairingCode(), QString());
        QVERIFY(changed.count() >= 1);
        QVERIFY(!h.d().pairingPollTimer.isActive());
        QTRY_COMPARE(cancelledRequests(h), QStringList{requestId});

        state = Qt::ApplicationActive;
        h.server().enqueue("POST", startPath, FakeReply::json(validStart()));
        h.repository->startEmailLogin();
        QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("pending"));
        state = Qt::ApplicationInactive;
        h.d().handleApplicationState(state);
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("pending"));
        // The browser variant goes on polling while the window is inactive.
        QVERIFY(pollWith(h, FakeReply::json(tokenStatus(QStringLiteral("pending")))));
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("pending"));
        // The one cancel comes from the QR pairing above; the e-mail pairing added none.
        QCOMPARE(h.count("POST", cancelPath), 1);
    }

    // Three places check the application state: the start, the arrival of the start reply and the
    // poll. Each is tried with a different inactive state, so Inactive, Hidden and Suspended all
    // have to count as not active. After a pause a new start is allowed, which the next step
    // relies on.
    void inactiveApplicationPausesTheQrVariant()
    {
        RepositoryHarness h;
        Qt::ApplicationState state = Qt::ApplicationInactive;
        h.d().applicationState = [&] { return state; };
        h.repository->startDeviceLogin();
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("paused"));
        QTest::qWait(20);
        QCOMPARE(h.count("POST", startPath), 0);

        // A start reply or a poll that finds the window inactive pauses too.
        state = Qt::ApplicationActive;
        h.server().enqueue("POST", startPath, FakeReply::json(validStart()).withDelay(50));
        h.repository->startDeviceLogin();
        // Changed right after the start, before the event loop can deliver the delayed reply, so
        // the reply finds the window hidden.
        state = Qt::ApplicationHidden;
        QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("paused"));
        QCOMPARE(h.repository->pairingCode(), QString());

        state = Qt::ApplicationActive;
        QVERIFY(startWith(h, FakeReply::json(validStart()), QStringLiteral("pending")));
        state = Qt::ApplicationSuspended;
        QVERIFY(fireTimer(h.d().pairingPollTimer, [&] { h.d().pollDeviceToken(); }));
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("paused"));
        // The pause comes before the request: the poll ends without asking for a token.
        QCOMPARE(h.count("POST", tokenPath), 0);
    }

    void activationRefreshesTheAccountOnce()
    {
        RepositoryHarness h;
        QVERIFY(h.signIn());
        const int before = h.count("GET", QStringLiteral("/me"));
        h.d().handleApplicationState(Qt::ApplicationActive);
        h.d().handleApplicationState(Qt::ApplicationActive); // a refresh is running: held back
        QTRY_COMPARE(h.count("GET", QStringLiteral("/me")), before + 1);
        QTRY_VERIFY(!h.repository->busy());
        // The count covers the sign-in and the activation together, so the offer is asked for once
        // and not again for each refresh.
        QCOMPARE(h.count("GET", QStringLiteral("/me/welcome-offer")), 1);

        // Two further states hold a refresh back: a failed bootstrap and a running load. The
        // status is cleared in between, so that the second call can be stopped by loading alone.
        h.d().pairingStatus = QStringLiteral("bootstrap_error");
        h.d().handleApplicationState(Qt::ApplicationActive);
        h.d().pairingStatus.clear();
        h.d().loading = true;
        h.d().handleApplicationState(Qt::ApplicationActive);
        QTest::qWait(50);
        QCOMPARE(h.count("GET", QStringLiteral("/me")), before + 1);
    }

    void logoutDuringAPairingCancelsIt()
    {
        RepositoryHarness h;
        QVERIFY(startWith(h, FakeReply::json(validStart()), QStringLiteral("pending")));
        h.repository->logout();
        QCOMPARE(h.repository->pairingStatus(), QString());
        QCOMPARE(h.repository->pairingCode(), QString());
        QVERIFY(!h.d().pairingPollTimer.isActive());
        QVERIFY(!h.d().pairingCountdownTimer.isActive());
        QTRY_COMPARE(cancelledRequests(h), QStringList{requestId});
    }

    void welcomeOfferRefusedDuringPairingIsABootstrapErrorThatCanBeRetried()
    {
        RepositoryHarness h;
        // With 0 the very first poll is answered with the session, so one poll() is enough.
        h.service.data().pollsBeforeApproval = 0;
        // An offer for another campaign is refused even though the request succeeds, so the
        // bootstrap fails on content and not on transport.
        h.service.data().welcomeOffer.insert(QStringLiteral("campaign"), QStringLiteral("other"));
        h.repository->startDeviceLogin();
        QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("pending"));
        QVERIFY(poll(h));
        QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("bootstrap_error"));
        QCOMPARE(h.repository->error(), QStringLiteral("Hesap bilgileri yüklenemedi. Yeniden dene."));
        QCOMPARE(h.repository->busy(), false);
        // The session survives the failed load. That is what makes a retry possible without a new
        // pairing.
        QVERIFY(h.repository->authenticated());
        QVERIFY(h.repository->welcome().isEmpty());

        h.service.data().welcomeOffer = FakeService::notEligibleWelcomeOffer();
        h.repository->retryDeviceBootstrap();
        // The retry goes back to "authorized" and clears the error within the call itself;
        // "complete" follows once the requests have been answered.
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("authorized"));
        QCOMPARE(h.repository->error(), QString());
        QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("complete"));
        QCOMPARE(h.repository->welcome().value(QStringLiteral("state")).toString(), QStringLiteral("not_eligible"));
        // One request for each attempt: the retry loads the offer again instead of keeping the
        // refused one.
        QCOMPARE(h.count("GET", QStringLiteral("/me/welcome-offer")), 2);
    }

    // The token stays received after the pairing completed, but only the
    // completing pairing needs the offer: a later forced refresh with a
    // refused offer ends well and keeps the welcome state.
    void welcomeOfferRefusedAfterThePairingCompletedKeepsTheRefresh_data()
    {
        QTest::addColumn<FakeReply>("offer");
        // Starts from an offer the repository accepts and changes the campaign alone, so the
        // refusal can have no other cause.
        QJsonObject otherCampaign = FakeService::notEligibleWelcomeOffer();
        otherCampaign.insert(QStringLiteral("campaign"), QStringLiteral("other"));
        QTest::newRow("refused object") << FakeReply::json(otherCampaign);
        QTest::newRow("server error") << FakeReply::json(500, QJsonObject());
    }

    void welcomeOfferRefusedAfterThePairingCompletedKeepsTheRefresh()
    {
        QFETCH(FakeReply, offer);
        RepositoryHarness h;
        h.service.data().pollsBeforeApproval = 0;
        h.repository->startDeviceLogin();
        QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("pending"));
        QVERIFY(poll(h));
        QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("complete"));
        // Confirms the condition under test: the flag is still set after completion, so it cannot
        // by itself decide whether the offer is required.
        QVERIFY(h.d().pairingTokenReceived);
        const QVariantMap welcome = h.repository->welcome();
        QCOMPARE(welcome.value(QStringLiteral("state")).toString(), QStringLiteral("not_eligible"));

        h.server().enqueue("GET", QStringLiteral("/me/welcome-offer"), offer);
        // The optional has to hold true; an empty one would fail this comparison just as false
        // does.
        QCOMPARE(h.refreshAndWait(true), std::optional<bool>(true));
        QCOMPARE(h.count("GET", QStringLiteral("/me/welcome-offer")), 2);
        QCOMPARE(h.repository->error(), QString());
        QCOMPARE(h.repository->welcome(), welcome);
        QCOMPARE(h.repository->pairingStatus(), QStringLiteral("complete"));
        QVERIFY(h.repository->authenticated());
    }

    void providerSessionRefusedDuringPairingIsABootstrapError()
    {
        RepositoryHarness h;
        h.service.data().pollsBeforeApproval = 0;
        h.server().enqueue("GET", QStringLiteral("/me/provider-session"), FakeReply::json(500, QJsonObject()));
        h.repository->startDeviceLogin();
        QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("pending"));
        QVERIFY(poll(h));
        QTRY_COMPARE(h.repository->pairingStatus(), QStringLiteral("bootstrap_error"));
        QCOMPARE(h.repository->error(), QStringLiteral("Hesap bilgileri yüklenemedi. Yeniden dene."));
        QCOMPARE(h.repository->scope(), QString());
        // The provider session is requested before the offer, and its failure stops the sequence
        // there.
        QCOMPARE(h.count("GET", QStringLiteral("/me/welcome-offer")), 0);
    }

    void retryWithoutAReceivedTokenDoesNothing()
    {
        RepositoryHarness h;
        // This sign-in goes through the harness and not through a pairing, so the repository is
        // authenticated but has no received pairing token. The retry must then leave status,
        // signals and network untouched.
        QVERIFY(h.signIn());
        const int before = h.server().requests().size();
        QSignalSpy changed(h.repository.get(), &DesktopRepository::stateChanged);
        h.repository->retryDeviceBootstrap();
        QCOMPARE(h.repository->pairingStatus(), QString());
        QCOMPARE(changed.count(), 0);
        QTest::qWait(20);
        QCOMPARE(h.server().requests().size(), before);
    }

    void destroyingTheRepositoryMidPairingReturnsAtOnce()
    {
        RepositoryHarness h;
        QVERIFY(startWith(h, FakeReply::json(validStart()), QStringLiteral("pending")));
        h.server().enqueue("POST", tokenPath, FakeReply::hold());
        QVERIFY(fireTimer(h.d().pairingPollTimer, [&] { h.d().pollDeviceToken(); }));
        // The held token reply will never be answered, so a destructor that waited for it would
        // hang the test. Events still queued are then run, so that a late callback into the
        // destroyed repository would show up here. From this point h.d() must not be used.
        h.repository.reset();
        QCoreApplication::processEvents();
    }
};

// The guiless main creates a QCoreApplication, which has no application state of its own, so the
// tests supply one through the hook. The class is declared in a .cpp file, so the moc output has
// to be included after it for its meta-object code to be compiled.
QTEST_GUILESS_MAIN(TestPairing)
#include "tst_pairing.moc"
