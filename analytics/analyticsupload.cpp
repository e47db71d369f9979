// The working half of the analytics client: the event queue, the batches the
// 10 s timer uploads, the last batch of an account that signs out, and the
// small transport every analytics request goes through.
#include "analytics/desktopanalytics.h"

#include "analytics/analyticsschema.h"
#include "config/buildconfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

#include <algorithm>

namespace {

constexpr int maxQueuedEvents = 100;
constexpr int maxBatchEvents = 20;
constexpr qsizetype maxBatchBytes = 32768;
constexpr qint64 maxEventAgeMs = 3600000;
constexpr qint64 sessionIdleMs = 1800000;
constexpr qint64 replyLimit = 16384;
constexpr int transferTimeoutMs = 5000;

const QString eventsPath = QStringLiteral("/me/analytics/events");

QString appVersion()
{
    return QString::fromLatin1(BuildConfig::applicationVersion);
}

// Uses the same compact form that sendRequest posts, so the size checked is the size of the body
// sent.
qsizetype compactSize(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).size();
}

} // namespace

// Each call returns at once while its own request is still running, so ticks do not pile requests
// up.
void DesktopAnalytics::tick()
{
    revokePending();
    flush();
}

void DesktopAnalytics::recordEvent(const QString &name, QVariantMap params)
{
    // The privacy filter runs first: a name that filters to nothing is left
    // out, and the event may still pass without it.
    for (const auto &[key, limit] : {std::pair{QStringLiteral("content_name"), 100},
                                     std::pair{QStringLiteral("category_name"), 80}}) {
        const auto it = params.find(key);
        if (it == params.end())
            continue;
        // A value of another type becomes empty and is erased; left in, it would fail the whole
        // event.
        const QString filtered = it->metaType().id() == QMetaType::QString
            ? sanitizeAnalyticsText(it->toString(), limit)
            : QString();
        if (filtered.isEmpty())
            params.erase(it);
        else
            *it = filtered;
    }

    // This check comes before any state changes, so an event refused here neither creates a client
    // id nor prolongs the session.
    if (!m_enabled || m_choice != QLatin1String("accepted") || !isValidAnalyticsEvent(name, params))
        return;
    ensureClientId();

    const qint64 now = m_clock();
    // Zero means no event since the last reset. With the previous event at 1000000 ms, one at
    // 2800000 is exactly half an hour later and stays in the session; one at 2800001 starts
    // session 2800.
    if (m_lastEventAt != 0 && now - m_lastEventAt > sessionIdleMs)
        m_sessionId = now / 1000;
    m_lastEventAt = now;

    params.insert(QStringLiteral("client_platform"), QStringLiteral("windows"));
    params.insert(QStringLiteral("app_version"), appVersion());
    // Checked again, because the two added keys count towards the parameter limit and the version
    // must fit its pattern.
    if (!isValidAnalyticsEvent(name, params))
        return;

    // A full queue gives up its oldest event, perhaps one that a running upload has already sent;
    // uploadReplied therefore matches by id, not by position.
    while (m_queue.size() >= maxQueuedEvents)
        m_queue.removeFirst();
    const QJsonObject event{
        {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toLower()},
        {QStringLiteral("name"), name},
        {QStringLiteral("eventTimestampMs"), double(now)},
        {QStringLiteral("params"), QJsonObject::fromVariantMap(params)},
    };
    m_queue.append({event, m_sessionId});
}

QJsonObject DesktopAnalytics::batch(const QString &clientId, qint64 sessionId, const QList<QJsonObject> &events) const
{
    QJsonArray array;
    for (const QJsonObject &event : events)
        array.append(event);
    return {
        {QStringLiteral("schema"), 1},
        {QStringLiteral("consentVersion"), 1},
        {QStringLiteral("clientPlatform"), QStringLiteral("windows")},
        {QStringLiteral("clientId"), clientId},
        {QStringLiteral("sessionId"), double(sessionId)},
        {QStringLiteral("events"), array},
    };
}

void DesktopAnalytics::flush()
{
    // A non-null m_flushReply marks a running upload. Its events stay queued until the reply, so a
    // second upload beside it would send them twice.
    if (m_flushReply || !m_enabled || m_choice != QLatin1String("accepted") || m_accessToken.isEmpty()
        || m_queue.isEmpty())
        return;

    const qint64 now = m_clock();
    // Stops at the first event young enough; an age of exactly 3600000 ms still passes.
    while (!m_queue.isEmpty()
           && now - qint64(m_queue.first().event.value(QLatin1String("eventTimestampMs")).toDouble()) > maxEventAgeMs)
        m_queue.removeFirst();
    if (m_queue.isEmpty())
        return;

    // One batch holds one session: the head's, and the records after it
    // while they share it.
    const qint64 session = m_queue.first().sessionId;
    QList<QJsonObject> events;
    QStringList ids;
    // With sessions A, A, B in the queue this takes the two of A, and B waits for a later tick.
    // Nothing is removed yet, so events of a failed upload go again under the same ids.
    for (const QueuedEvent &record : std::as_const(m_queue)) {
        if (record.sessionId != session || events.size() >= maxBatchEvents)
            break;
        events.append(record.event);
        ids.append(record.event.value(QLatin1String("id")).toString());
    }

    const QJsonObject body = batch(m_clientId, session, events);
    if (compactSize(body) > maxBatchBytes) {
        // Too large to send: the oldest record goes, the next tick tries again.
        m_queue.removeFirst();
        return;
    }
    // cancelFlush raises this counter, so a reply to a cancelled upload no longer matches. Without
    // the comparison it could clear m_flushReply while that belongs to a newer upload.
    const quint64 generation = m_flushGeneration;
    m_flushReply = sendRequest(eventsPath, "POST", body, m_accessToken,
                               [this, generation, ids](int status, const QJsonObject &reply) {
                                   if (generation != m_flushGeneration)
                                       return;
                                   m_flushReply = nullptr;
                                   uploadReplied(status, reply, ids);
                               });
}

void DesktopAnalytics::uploadReplied(int status, const QJsonObject &reply, const QStringList &sentIds)
{
    // These two statuses empty the whole queue, including events recorded since the batch left, so
    // the refused batch is not repeated at every tick.
    if (status == 400 || status == 413) {
        m_queue.clear();
        return;
    }
    // "accepted" is only checked for range; every event sent is taken as delivered.
    const int accepted = reply.value(QLatin1String("accepted")).toInt(-1);
    // A missing or non-numeric "accepted" reads as -1 and fails here; for three sent events 0 to 3
    // is in range. On failure the queue stays as it is for the next tick.
    if (status != 202 || accepted < 0 || accepted > sentIds.size())
        return;
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [&sentIds](const QueuedEvent &record) {
                                     return sentIds.contains(record.event.value(QLatin1String("id")).toString());
                                 }),
                  m_queue.end());
}

// The order matters: the logout event and the batch need the account's queue, session and client
// id, which are wiped next. The request goes last, from local copies.
void DesktopAnalytics::recordLogoutAndDetach()
{
    const QString token = m_accessToken;
    QJsonObject finalBatch;
    if (m_enabled && m_choice == QLatin1String("accepted") && !token.isEmpty()) {
        // After more than half an hour without events this starts a new session, and the final
        // batch then holds just the logout event.
        recordEvent(QStringLiteral("logout"), {});

        // The newest events of the current session, oldest first.
        QList<QJsonObject> events;
        // Events of a running upload are still queued and are picked up here again under the same
        // ids; resetQueue cancels that upload below.
        for (auto it = m_queue.crbegin(); it != m_queue.crend() && events.size() < maxBatchEvents; ++it) {
            if (it->sessionId == m_sessionId)
                events.prepend(it->event);
        }
        if (!events.isEmpty())
            finalBatch = batch(m_clientId, m_sessionId, events);
        // A single event goes whatever its size.
        while (events.size() > 1 && compactSize(finalBatch) > maxBatchBytes) {
            events.removeFirst();
            finalBatch = batch(m_clientId, m_sessionId, events);
        }
    }

    // Stops a final batch still running for an earlier sign-out, without revoking its id. It also
    // raises m_finalGeneration, so it has to come before the new value is captured.
    cancelFinal(false);
    const QString clientId = m_clientId;
    const QString accountId = m_accountId;
    resetQueue();
    m_accessToken.clear();
    m_accountId.clear();
    m_clientId.clear();
    m_clientOwner.clear();
    // Saved with the id cleared, so that a restart does not load it for the next account.
    saveSettings();

    if (finalBatch.isEmpty())
        return;
    // Sent once with the token of the account that signs out, never retried.
    m_finalClientId = clientId;
    // The id, token and account are kept until the reply, so that cancelFinal(true) can still
    // revoke this id with its own token.
    m_finalToken = token;
    m_finalAccountId = accountId;
    const quint64 generation = m_finalGeneration;
    m_finalReply = sendRequest(eventsPath, "POST", finalBatch, token, [this, generation](int, const QJsonObject &) {
        if (generation != m_finalGeneration)
            return;
        m_finalReply = nullptr;
        m_finalClientId.clear();
        m_finalToken.clear();
        m_finalAccountId.clear();
    });
}

QNetworkReply *DesktopAnalytics::sendRequest(const QString &path, const QByteArray &method,
                                             const QJsonObject &body, const QString &token,
                                             Callback callback)
{
    QUrl url = m_apiBaseUrl;
    url.setPath(path);
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    // Redirects are not followed, so the token and body are not passed on to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("User-Agent", "Zenvaro-Windows/" + appVersion().toLatin1());
    request.setRawHeader("Content-Type", "application/json");
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());

    QNetworkReply *reply = method == "GET"
        ? m_network.get(request)
        : m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));

    // Deleted replies leave null pointers behind; removing them here keeps the list from growing
    // with each request.
    m_replies.removeAll(QPointer<QNetworkReply>());
    m_replies.append(reply);
    // One byte beyond the limit is let in so that an excess can be noticed: 16385 buffered bytes
    // cause the abort, 16384 do not.
    reply->setReadBufferSize(replyLimit + 1);
    connect(reply, &QNetworkReply::readyRead, this, [reply] {
        if (reply->bytesAvailable() > replyLimit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, callback = std::move(callback)] { finishRequest(reply, callback); });
    return reply;
}

void DesktopAnalytics::finishRequest(QNetworkReply *reply, const Callback &callback)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    // Deletion is deferred because this runs inside the reply's own finished signal.
    reply->deleteLater();
    // A timeout, or an abort after a 200 has arrived, is reported as status 0, so it cannot pass
    // for a success. From 400 up Qt sets an error too, but the real status goes on, since
    // uploadReplied needs 400 and 413.
    if (body.size() > replyLimit || (reply->error() != QNetworkReply::NoError && status < 400)) {
        callback(0, {});
        return;
    }
    // A body that is not a JSON object becomes an empty object, so callbacks read default values.
    callback(status, QJsonDocument::fromJson(body).object());
}
