// Device-code pairing: the start request and every check of its reply, token
// polling with its back-off, the visible countdown and the hard expiry, the
// acknowledgement with its retries, cancel, and the browser variant. The
// pairing requests have their own small transport: no bearer, no user agent
// of ours, tighter limits than the API core.
#include "repository/desktoprepository_p.h"

#include "repository/jsonbounds.h"
#include "store/dataprotection.h"
#include "store/localfiles.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace {

constexpr int deviceAuthTimeoutMs = 15000;
constexpr int cancelTimeoutMs = 5000;
constexpr qint64 deviceAuthReadBufferBytes = 65536;
constexpr qint64 cancelReadBufferBytes = 1024;
// Checked while the reply arrives and again when it ends. A larger body is aborted and reported to
// the caller as status 0.
constexpr qsizetype deviceAuthMaximumBytes = 524288;

// The hard end of a pairing, a minute after the visible 180 seconds run out. In that last minute
// polling goes on with the status "delivery".
constexpr qint64 pairingLimitMs = 240000;
constexpr int visibleSeconds = 180;
constexpr int minimumIntervalSeconds = 2;
constexpr int maximumIntervalSeconds = 60;
constexpr int backOffSeconds = 5;
constexpr int maximumAckAttempts = 5;

constexpr qsizetype maximumQrBase64Characters = 350000;
constexpr qsizetype maximumQrBytes = 262144;
constexpr int maximumQrPixels = 1024;

QString pairingErrorText()
{
    return QStringLiteral("Giriş bağlantısı kurulamadı. Yeniden dene.");
}

// The pattern is anchored because a plain match would also accept a longer text that merely
// contains 43 fitting characters.
bool isDeviceSecret(const QString &text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{43}")));
    return pattern.match(text).hasMatch();
}

bool isUserCode(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-HJ-NP-Z]{4}-[A-HJ-NP-Z]{4}")));
    return pattern.match(text).hasMatch();
}

// A token reply's "intervalSeconds" clamped to 2..60. Whole numbers are
// clamped as doubles, since 1e19 fits no integer type; anything that is not
// a whole number (a fraction, a text) counts as 0.
int pollIntervalFrom(const QJsonValue &value)
{
    const double number = value.toDouble(0);
    // An interval of 2.5 becomes 0 here and then 2 by the clamp, while 1e19 stays whole and
    // becomes 60. The conversion to int happens after the clamp, when the value surely fits.
    const double whole = std::isfinite(number) && std::trunc(number) == number ? number : 0;
    return int(std::clamp(whole, double(minimumIntervalSeconds), double(maximumIntervalSeconds)));
}

// The PNG bytes of the start reply's QR code, or empty when the text is not
// standard Base64 of a square PNG of 1 to 1024 pixels that decodes.
QByteArray decodeQrImage(const QString &base64)
{
    // Without the abort option Qt skips characters outside the alphabet and decodes the rest.
    // Characters beyond Latin-1 turn into question marks first, so they fail as well.
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    QByteArray png = decoded.decoded;
    static const QByteArray signature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
    if (png.size() > maximumQrBytes || !png.startsWith(signature))
        return {};
    QBuffer device(&png);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, "PNG");
    // The size comes from the PNG header, so an image with too many pixels is refused before its
    // pixels are decoded.
    const QSize size = reader.size();
    if (size.width() < 1 || size.width() > maximumQrPixels || size.height() != size.width())
        return {};
    // The decoded image is thrown away: this only proves that the file is readable. The caller
    // gets the original PNG bytes.
    if (reader.read().isNull())
        return {};
    return png;
}

} // namespace

// The clock from the options wins when there is one; otherwise an elapsed timer is used, which
// changes to the system time do not disturb. Before a start reply was accepted, the unstarted
// timer reads as 0.
qint64 DesktopRepository::Private::pairingElapsed() const
{
    if (options.pairingClock)
        return options.pairingClock() - pairingStartedAt;
    return pairingElapsedTimer.isValid() ? pairingElapsedTimer.elapsed() : 0;
}

QJsonObject DesktopRepository::Private::pairingBody() const
{
    return {{QStringLiteral("requestId"), pairingRequestId}, {QStringLiteral("deviceSecret"), pairingDeviceSecret}};
}

bool DesktopRepository::Private::pairingPollAllowed() const
{
    // The QR code is only shown while the window is active; the browser
    // variant goes on while the viewer is in the browser.
    return emailLoginPending || !applicationState || applicationState() == Qt::ApplicationActive;
}

// Drops the previous pairing and asks for a new one. It does nothing with a valid session, during
// loading, or when the browser form is already pending.
void DesktopRepository::Private::beginPairing(bool email)
{
    if (hasValidSession() || loading || (email && emailLoginPending))
        return;
    // Read before resetPairing, which clears the status.
    const bool hadError = pairingStatus == QStringLiteral("error");
    resetPairing(false);
    // Set after resetPairing, which clears it, and before pairingPollAllowed, which reads it. In
    // the other order the browser form would be paused whenever the window is inactive.
    emailLoginPending = email;
    if (!pairingPollAllowed()) {
        endPairing(QStringLiteral("paused"));
        return;
    }
    if (hadError || email)
        errorText.clear();

    pairingStatus = QStringLiteral("starting");
    QJsonObject body{{QStringLiteral("platform"), QStringLiteral("windows")},
                     {QStringLiteral("deviceName"), QStringLiteral("Zenvaro Windows")}};
    const QString installationId = loadInstallationId(dataDirectory);
    if (!installationId.isEmpty())
        body.insert(QStringLiteral("installationId"), installationId);
    notify();

    // Two generations guard the reply. deviceAuthRequest compares the pairing generation, and this
    // callback compares the session generation, so a sign-out or a session gained another way also
    // discards the answer.
    const quint64 generation = sessionGeneration;
    deviceAuthRequest(QStringLiteral("/auth/device/start"), body, pairingGeneration,
                      [this, generation](int status, QJsonDocument document) {
                          if (generation != sessionGeneration || hasValidSession())
                              return;
                          handleStartReply(status, document.object());
                      });
}

// Checks the whole start reply before anything is shown. The id and the secret come first, since
// the server can cancel a request only with both; the remaining fields are then judged together
// and one wrong field ends the pairing.
void DesktopRepository::Private::handleStartReply(int status, const QJsonObject &reply)
{
    if (!pairingPollAllowed()) {
        endPairing(QStringLiteral("paused"));
        return;
    }
    const QString requestId = reply.value(QStringLiteral("requestId")).toString();
    const QString deviceSecret = reply.value(QStringLiteral("deviceSecret")).toString();
    if (status != 200 || !isExactUuidText(requestId) || !isDeviceSecret(deviceSecret)) {
        pairingFailed();
        return;
    }
    // Kept at once, so that a refusal below cancels this request on the server.
    pairingRequestId = requestId;
    pairingDeviceSecret = deviceSecret;

    const QString web = builtInWebOrigin();
    const QString userCode = reply.value(QStringLiteral("userCode")).toString();
    const QJsonValue qr = reply.value(QStringLiteral("qrPngBase64"));
    // A fraction, a text or a missing value reads as 0 and fails the range check below. A start
    // reply is refused for a bad interval, while a token reply has its interval clamped.
    const qint64 interval = reply.value(QStringLiteral("intervalSeconds")).toInteger(0);
    // The addresses must equal the built-in origin plus a fixed path, character for character, so
    // the reply cannot send the viewer to another host. The lifetime must be exactly 180 seconds
    // because the countdown runs from that constant, not from the reply.
    const bool valid = isUserCode(userCode)
        && reply.value(QStringLiteral("verificationUri")).toString() == web + QStringLiteral("/cihaz")
        && reply.value(QStringLiteral("verificationUriComplete")).toString()
            == web + QStringLiteral("/cihaz?code=") + userCode
        && qr.isString() && qr.toString().size() <= maximumQrBase64Characters
        && reply.value(QStringLiteral("expiresInSeconds")).toInteger(0) == visibleSeconds
        && parseJsonTimestamp(reply.value(QStringLiteral("expiresAt"))) != 0
        && interval >= minimumIntervalSeconds && interval <= maximumIntervalSeconds;
    const QByteArray png = valid ? decodeQrImage(qr.toString()) : QByteArray();
    if (png.isEmpty()) {
        pairingFailed();
        return;
    }

    pairingUserCode = userCode;
    pairingQrSource = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    pairingStatus = QStringLiteral("pending");
    // Both time sources are set at the same moment, so pairingElapsed counts from here whichever
    // one it uses.
    pairingElapsedTimer.start();
    pairingStartedAt = options.pairingClock ? options.pairingClock() : 0;
    pairingSecondsLeft = visibleSeconds;
    pairingPollIntervalSeconds = int(interval);
    pairingCountdownTimer.start();
    // The first poll waits a full interval. Later ones are started by handleTokenReply after a
    // reply, with the interval valid by then.
    pairingPollTimer.start(pairingPollIntervalSeconds * 1000);

    if (emailLoginPending) {
        QUrl page(web + QStringLiteral("/giris-yap"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("device_code"), userCode);
        page.setQuery(query);
        if (!openUrl(page)) {
            // The code stays on screen; the pairing goes on in the QR form.
            emailLoginPending = false;
            setErrorMessage(QStringLiteral("Tarayıcı açılamadı. QR kodu okutabilir veya yeniden deneyebilirsin."));
            return;
        }
    }
    notify();
}

// Asks once whether the viewer has approved the code. The checks are repeated on every call
// because the window, the session and the time may have changed since the timer was started.
void DesktopRepository::Private::pollDeviceToken()
{
    if (!pairingPollAllowed()) {
        endPairing(QStringLiteral("paused"));
        return;
    }
    // One pairing request runs at a time. A poll that falls due while another reply is pending is
    // dropped, not queued.
    if (pairingTokenReceived || pairingRequestId.isEmpty() || pendingPairingReply || hasValidSession())
        return;
    if (pairingElapsed() >= pairingLimitMs) {
        endPairing(QStringLiteral("expired"));
        return;
    }
    const quint64 generation = sessionGeneration;
    deviceAuthRequest(QStringLiteral("/auth/device/token"), pairingBody(), pairingGeneration,
                      [this, generation](int status, QJsonDocument document) {
                          if (generation != sessionGeneration || hasValidSession() || pairingTokenReceived)
                              return;
                          handleTokenReply(status, document.object());
                      });
}

// Moves the pairing on by one token reply: wait longer after a temporary failure, end on a final
// word or a contradiction, poll again while pending, or take the session. A branch that goes on
// waiting must restart the poll timer itself.
void DesktopRepository::Private::handleTokenReply(int status, const QJsonObject &reply)
{
    // Status 0 is how deviceAuthRequest reports a lost connection or an unusable body. The
    // interval grows by 5 seconds each time up to 60: from 2 to 7, then 12, and from 58 to 60. The
    // hard limit still ends the pairing.
    if (status == 0 || status == 429 || status >= 500) {
        pairingPollIntervalSeconds = std::min(pairingPollIntervalSeconds + backOffSeconds, maximumIntervalSeconds);
        pairingStatus = QStringLiteral("retrying");
        pairingPollTimer.start(pairingPollIntervalSeconds * 1000);
        notify();
        return;
    }
    if (status != 200) {
        pairingFailed();
        return;
    }

    const QString word = reply.value(QStringLiteral("status")).toString();
    // An interval named by the service takes precedence over the back-off. A "slow_down" with 10
    // polls every 10 seconds; without a number, an interval of 5 grows to 10.
    if (reply.contains(QStringLiteral("intervalSeconds"))) {
        pairingPollIntervalSeconds = pollIntervalFrom(reply.value(QStringLiteral("intervalSeconds")));
    } else if (word == QStringLiteral("slow_down")) {
        pairingPollIntervalSeconds = std::min(pairingPollIntervalSeconds + backOffSeconds, maximumIntervalSeconds);
    }

    if (word != QStringLiteral("authorized")) {
        // A session under any other word contradicts itself, so the pairing ends in an error and
        // the session is not used.
        if (reply.contains(QStringLiteral("session"))) {
            pairingFailed();
            return;
        }
        if (word == QStringLiteral("denied") || word == QStringLiteral("cancelled") || word == QStringLiteral("expired")
            || word == QStringLiteral("complete")) {
            // The service has ended the request itself: nothing to cancel.
            pairingPollTimer.stop();
            pairingCountdownTimer.stop();
            pairingRequestId.clear();
            pairingDeviceSecret.clear();
            pairingUserCode.clear();
            pairingQrSource.clear();
            emailLoginPending = false;
            pairingStatus = word;
            notify();
            return;
        }
        if (word == QStringLiteral("pending") || word == QStringLiteral("slow_down")) {
            pairingStatus = pairingSecondsLeft > 0 ? QStringLiteral("pending") : QStringLiteral("delivery");
            pairingPollTimer.start(pairingPollIntervalSeconds * 1000);
            notify();
            return;
        }
        pairingFailed();
        return;
    }

    const SessionRecord record = parseSessionRecord(reply.value(QStringLiteral("session")).toObject());
    if (!isValidSession(record)) {
        pairingFailed();
        return;
    }
    // The window and the time are tested again because both can change while the reply is under
    // way. This must come before the save, so that a paused or expired pairing leaves no session
    // on disk.
    if (!pairingPollAllowed()) {
        endPairing(QStringLiteral("paused"));
        return;
    }
    if (pairingElapsed() >= pairingLimitMs) {
        endPairing(QStringLiteral("expired"));
        return;
    }
    // Stored first and taken into memory afterwards. If the save fails, the device stays signed
    // out and pairingFailed cancels the request on the server.
    if (!sessionStore.save(record)) {
        pairingFailed();
        return;
    }

    session = record;
    // Must be set before the calls below: ackPairing returns without it, and so does the bootstrap
    // callback. It also makes an unforced resetPairing keep the request id and secret that the
    // acknowledgement sends.
    pairingTokenReceived = true;
    emailLoginPending = false;
    pairingStatus = QStringLiteral("authorized");
    pairingUserCode.clear();
    pairingQrSource.clear();
    pairingPollTimer.stop();
    pairingCountdownTimer.stop();
    ackPairing();
    refreshAccount(true, pairingBootstrapDone());
    notify();
}

// Makes the callback for the account refresh that follows a pairing. It remembers the pairing
// generation, so a refresh that ends after a forced reset cannot write its result over a newer
// pairing's status.
std::function<void(bool)> DesktopRepository::Private::pairingBootstrapDone()
{
    const quint64 generation = pairingGeneration;
    return [this, generation](bool ok) {
        if (generation != pairingGeneration || !pairingTokenReceived)
            return;
        pairingStatus = ok ? QStringLiteral("complete") : QStringLiteral("bootstrap_error");
        notify();
    };
}

// Tells the server that the session has arrived. The id and secret are kept until it answers
// "complete", and clearing them then makes further calls return at once.
void DesktopRepository::Private::ackPairing()
{
    if (!pairingTokenReceived || !hasValidSession() || pairingRequestId.isEmpty() || pendingPairingReply)
        return;
    ++pairingAckAttempts;
    deviceAuthRequest(QStringLiteral("/auth/device/ack"), pairingBody(), pairingGeneration,
                      [this](int status, QJsonDocument document) {
                          if (!pairingTokenReceived)
                              return;
                          if (status == 200
                              && document.object().value(QStringLiteral("status")).toString()
                                  == QStringLiteral("complete")) {
                              // Finished on the server: nothing is left to cancel.
                              pairingRequestId.clear();
                              pairingDeviceSecret.clear();
                              return;
                          }
                          // The delay grows with the attempts made: 2, 4, 6 and 8 seconds after
                          // the first four failures. The fifth failure starts no timer, and the
                          // session stays valid without the acknowledgement.
                          if (pairingAckAttempts < maximumAckAttempts)
                              acknowledgementRetryTimer.start(std::min(2000 * pairingAckAttempts, 30000));
                      });
}

void DesktopRepository::Private::retryAcknowledgement()
{
    ackPairing();
}

void DesktopRepository::Private::tickPairingCountdown()
{
    if (pairingTokenReceived || pairingRequestId.isEmpty())
        return;
    // A clock from the options may step back, and a negative time would show more than 180
    // seconds.
    const qint64 elapsed = std::max<qint64>(0, pairingElapsed());
    // Rounded up, so a second is shown until it has fully passed: 180 at 1 ms, 179 at 1000 ms, 1
    // at 179999 ms and 0 at 180000 ms.
    pairingSecondsLeft = int(std::max<qint64>(0, (visibleSeconds * 1000 + 999 - elapsed) / 1000));
    if (elapsed >= pairingLimitMs) {
        resetPairing(false);
        pairingStatus = QStringLiteral("expired");
    }
    notify();
}

// The status is set after the reset because the reset clears it.
void DesktopRepository::Private::endPairing(const QString &status)
{
    resetPairing(false);
    pairingStatus = status;
    notify();
}

void DesktopRepository::Private::pairingFailed()
{
    resetPairing(false);
    pairingStatus = QStringLiteral("error");
    setErrorMessage(pairingErrorText());
}

// Returns the pairing to its idle state and cancels it on the server. Once the session has
// arrived, only a forced call, as at sign-out, goes that far; an unforced one just removes the
// code and the image.
void DesktopRepository::Private::resetPairing(bool force)
{
    emailLoginPending = false;
    if (pairingTokenReceived && !force) {
        // The session is stored; the acknowledgement still needs the request.
        pairingUserCode.clear();
        pairingQrSource.clear();
        return;
    }
    // Copied because the members are cleared before the cancel request at the end needs them.
    const QString requestId = pairingRequestId;
    const QString deviceSecret = pairingDeviceSecret;
    // Bumped before the abort below, whose finish step then calls nothing.
    ++pairingGeneration;
    pairingPollTimer.stop();
    pairingCountdownTimer.stop();
    acknowledgementRetryTimer.stop();
    if (QNetworkReply *reply = pendingPairingReply.data()) {
        // Forgotten before the abort, which can run the finish step at once, while this method is
        // still working.
        pendingPairingReply.clear();
        reply->abort();
    }
    pairingRequestId.clear();
    pairingDeviceSecret.clear();
    pairingUserCode.clear();
    pairingQrSource.clear();
    pairingStatus.clear();
    pairingTokenReceived = false;
    pairingSecondsLeft = visibleSeconds;
    pairingAckAttempts = 0;
    // Comes last, when the state is already clean. With no request known both texts are empty and
    // nothing is sent, so a reset is harmless when no pairing runs.
    cancelPairingOnServer(requestId, deviceSecret);
}

void DesktopRepository::Private::cancelPairingOnServer(const QString &requestId, const QString &deviceSecret)
{
    if (requestId.isEmpty() || deviceSecret.isEmpty())
        return;
    // Fire and forget. The reply belongs to the network access manager, so at
    // teardown it goes with it, sent or not.
    QNetworkRequest request(apiUrl(QStringLiteral("/auth/device/cancel")));
    request.setTransferTimeout(cancelTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QJsonObject body{{QStringLiteral("requestId"), requestId}, {QStringLiteral("deviceSecret"), deviceSecret}};
    QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    reply->setReadBufferSize(cancelReadBufferBytes);
    // The content does not matter, but it must be taken out: with a limited read buffer, unread
    // bytes would hold up the transfer.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] { reply->skip(reply->bytesAvailable()); });
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

// Posts one pairing request and calls back with its status and parsed body. The status is 0 when
// no usable answer came. Nothing is called when the pairing generation has moved on, so callers
// need no check of their own for that.
void DesktopRepository::Private::deviceAuthRequest(const QString &path, const QJsonObject &body, quint64 generation,
                                                   ApiCallback done)
{
    QNetworkRequest request(apiUrl(path));
    request.setTransferTimeout(deviceAuthTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // An earlier pending reply is only forgotten: its own generation check decides its fate.
    pendingPairingReply = reply;
    reply->setReadBufferSize(deviceAuthReadBufferBytes);

    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(reply, &QNetworkReply::readyRead, q, [reply, buffer] {
        appendReplyBytes(*buffer, reply);
        if (buffer->size() > deviceAuthMaximumBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, q, [this, reply, buffer, generation, done = std::move(done)] {
        // Takes the bytes that came after the last readyRead. An aborted reply may already be
        // closed, and reading it then would only give a warning.
        if (reply->isOpen())
            appendReplyBytes(*buffer, reply);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Qt also reports HTTP statuses from 400 up as errors. They are let through, so
        // handleTokenReply can tell a 429, which it retries, from a 403, which ends the pairing.
        const bool ok = buffer->size() <= deviceAuthMaximumBytes
            && (reply->error() == QNetworkReply::NoError || status >= 400);
        reply->deleteLater();
        // Compared first, so a late older reply does not clear the pointer to a newer one. It is
        // cleared before the callback because ackPairing, called from there, refuses to start
        // while a reply is pending.
        if (pendingPairingReply == reply)
            pendingPairingReply.clear();
        if (generation != pairingGeneration) {
            wipeBytes(*buffer);
            return;
        }
        QJsonDocument document;
        if (ok)
            document = parseBoundedJson(*buffer);
        // Needed for the case where the body was not parsed; parseBoundedJson wipes what it is
        // given.
        wipeBytes(*buffer);
        done(ok ? status : 0, document);
    });
}

// Coming to the front refreshes the account of a signed-in viewer but starts no pairing. Leaving
// it drops a QR pairing and cancels it on the server, while the browser form and a received
// session are left alone.
void DesktopRepository::Private::handleApplicationState(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive) {
        // After a failed bootstrap the refresh is left to retryDeviceBootstrap, which passes the
        // callback that updates the pairing status. A plain refresh would leave "bootstrap_error"
        // in place.
        if (hasValidSession() && !accountRefreshRunning && !loading
            && pairingStatus != QStringLiteral("bootstrap_error"))
            refreshAccount(false, {});
        return;
    }
    if (!pairingTokenReceived && !emailLoginPending) {
        resetPairing(false);
        notify();
    }
}

void DesktopRepository::startDeviceLogin()
{
    d->beginPairing(false);
}

void DesktopRepository::startEmailLogin()
{
    d->beginPairing(true);
}

void DesktopRepository::cancelDeviceLogin()
{
    // Unforced, so cancelling after the session has arrived neither signs out nor stops the
    // acknowledgement.
    d->resetPairing(false);
    emit stateChanged();
}

void DesktopRepository::retryDeviceBootstrap()
{
    // Only a pairing that received its session has a bootstrap to retry;
    // without one the status would stay "authorized" for good.
    if (!d->hasValidSession() || d->accountRefreshRunning || !d->pairingTokenReceived)
        return;
    d->errorText.clear();
    // Back to the status from before the failure; the callback then sets "complete" or
    // "bootstrap_error". It must be set before the refresh starts, or it could overwrite a result
    // that is reported at once.
    d->pairingStatus = QStringLiteral("authorized");
    d->refreshAccount(true, d->pairingBootstrapDone());
    emit stateChanged();
}
