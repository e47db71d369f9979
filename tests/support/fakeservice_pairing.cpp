/*
 * Plays the server's side of pairing a device. Starting creates a record in m_data.pairings and
 * returns its id, secret, user code and a QR image of the web address; the device then polls with
 * id and secret until the reply carries a session. Approval comes from counting polls, not from a
 * user entering the code. Acknowledging and cancelling set flags on the same record, and only the
 * cancelled flag changes what later polls return.
 */
#include "support/fakeservice.h"
#include "support/imagebytes.h"

#include "config/buildconfig.h"

#include <QDateTime>
#include <QImage>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUuid>

#include <qrencode.h>

#include <memory>

namespace {

QString randomText(const QString &alphabet, int length)
{
    QString text;
    // The upper bound of bounded() is exclusive, so every index is valid as long as the alphabet
    // is not empty.
    for (int i = 0; i < length; ++i)
        text += alphabet.at(int(QRandomGenerator::global()->bounded(alphabet.size())));
    return text;
}

QJsonObject bodyObject(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

QString FakeService::builtInWebOrigin()
{
    return QString::fromLatin1(BuildConfig::webOrigin);
}

QByteArray FakeService::qrPng(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets libqrencode choose the smallest symbol that fits, and the final 1 keeps upper
    // and lower case apart. The library allocates the symbol, so QRcode_free has to release it on
    // every way out.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return {};
    // The light margin a QR code needs on each side for scanners to find it.
    constexpr int quietModules = 4;
    const int modules = code->width + 2 * quietModules;
    // Whole pixels per module keep the edges sharp. A 33 module code has 41 with its margins, so
    // 512 / 41 = 12 pixels each and an image 492 pixels wide.
    const int scale = qMax(1, 512 / modules);
    QImage image(modules * scale, modules * scale, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit tells dark from light; libqrencode keeps other information about
            // the module in the higher bits.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                // Each row is fetched by scanLine because QImage may pad its rows, so the next one
                // need not start right after the last pixel.
                uchar *line = image.scanLine((y + quietModules) * scale + dy);
                std::fill_n(line + (x + quietModules) * scale, scale, uchar(0));
            }
        }
    }
    return encodedImage(image, "PNG");
}

// The session as an authorized poll delivers it, with tokens and user taken from m_data at that
// moment.
QJsonObject FakeService::sessionObject() const
{
    return {{QStringLiteral("accessToken"), m_data.accessToken},
            {QStringLiteral("refreshToken"), m_data.refreshToken},
            {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), m_data.user.value(QStringLiteral("id"))},
                                                 {QStringLiteral("codeSuffix"), m_data.codeSuffix}}}};
}

void FakeService::installPairing()
{
    route("POST", QStringLiteral("/auth/device/start"), &FakeService::startPairing);
    route("POST", QStringLiteral("/auth/device/token"), &FakeService::pollPairing);
    route("POST", QStringLiteral("/auth/device/ack"), &FakeService::acknowledgePairing);
    route("POST", QStringLiteral("/auth/device/cancel"), &FakeService::cancelPairing);
}

FakeReply FakeService::startPairing(const RecordedRequest &)
{
    Data::Pairing pairing;
    pairing.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The alphabet has 64 characters, 6 bits each, so 43 of them hold 258 bits.
    pairing.deviceSecret = randomText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-"), 43);
    const QString letters = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");
    pairing.userCode = randomText(letters, 4) + QLatin1Char('-') + randomText(letters, 4);
    // Earlier pairings stay in the list, so several can be open side by side.
    m_data.pairings.append(pairing);

    const QString complete = m_data.webOrigin + QStringLiteral("/cihaz?code=") + pairing.userCode;
    // The same 180 seconds as expiresInSeconds below, in milliseconds; the two have to change
    // together.
    const qint64 ends = m_data.wallClock() + 180 * 1000;
    return FakeReply::json(QJsonObject{
        {QStringLiteral("requestId"), pairing.requestId},
        {QStringLiteral("deviceSecret"), pairing.deviceSecret},
        {QStringLiteral("userCode"), pairing.userCode},
        {QStringLiteral("verificationUri"), m_data.webOrigin + QStringLiteral("/cihaz")},
        {QStringLiteral("verificationUriComplete"), complete},
        {QStringLiteral("qrPngBase64"), QString::fromLatin1(qrPng(complete).toBase64())},
        {QStringLiteral("expiresInSeconds"), 180},
        {QStringLiteral("expiresAt"), QDateTime::fromMSecsSinceEpoch(ends, Qt::UTC).toString(Qt::ISODateWithMs)},
        {QStringLiteral("intervalSeconds"), m_data.pairingIntervalSeconds},
    });
}

// Id and secret must both match, and a body without them matches no started pairing. The pointer
// leads into m_data.pairings, so use it before anything is appended there, which may move the
// entries.
FakeService::Data::Pairing *FakeService::findPairing(const RecordedRequest &request)
{
    const QJsonObject body = bodyObject(request);
    for (Data::Pairing &pairing : m_data.pairings) {
        if (pairing.requestId == body.value(QStringLiteral("requestId")).toString()
            && pairing.deviceSecret == body.value(QStringLiteral("deviceSecret")).toString())
            return &pairing;
    }
    return nullptr;
}

FakeReply FakeService::pollPairing(const RecordedRequest &request)
{
    Data::Pairing *pairing = findPairing(request);
    if (!pairing)
        return FakeReply::json(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("unknown_request")}});
    // Checked before counting, so a cancelled pairing never becomes authorized however often it is
    // polled.
    if (pairing->cancelled)
        return FakeReply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("cancelled")}});
    ++pairing->polls;
    // With pollsBeforeApproval at 2, polls one and two are pending and the third is authorized.
    // Zero approves the first poll, a negative value never approves.
    if (m_data.pollsBeforeApproval < 0 || pairing->polls <= m_data.pollsBeforeApproval) {
        return FakeReply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("pending")},
                                           {QStringLiteral("intervalSeconds"), m_data.pairingIntervalSeconds}});
    }
    return FakeReply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("authorized")},
                                       {QStringLiteral("session"), sessionObject()}});
}

FakeReply FakeService::acknowledgePairing(const RecordedRequest &request)
{
    Data::Pairing *pairing = findPairing(request);
    if (!pairing)
        return FakeReply::json(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("unknown_request")}});
    // Only recorded: polling does not look at this flag and answers as before.
    pairing->acknowledged = true;
    return FakeReply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("complete")}});
}

FakeReply FakeService::cancelPairing(const RecordedRequest &request)
{
    // An unknown pairing is no error here, unlike in polling and acknowledging, and cancelling
    // twice gives the same reply.
    if (Data::Pairing *pairing = findPairing(request))
        pairing->cancelled = true;
    return FakeReply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("cancelled")}});
}
