// The one path to the media provider: GET /player_api.php on the installed
// provider origin with the credentials in the query, for a fixed list of
// actions, through the request core. The query is assembled here byte for
// byte; the provider address and the credentials are never logged.
#include "repository/desktoprepository_p.h"

#include "catalog/primitives.h"

#include <QSet>

namespace {

const QSet<QString> &providerActions()
{
    static const QSet<QString> actions{
        QStringLiteral("get_vod_categories"),    QStringLiteral("get_vod_streams"),
        QStringLiteral("get_series_categories"), QStringLiteral("get_series"),
        QStringLiteral("get_live_categories"),   QStringLiteral("get_live_streams"),
        QStringLiteral("get_series_info"),       QStringLiteral("get_short_epg"),
    };
    return actions;
}

// UTF-8, every byte but A-Z, a-z, 0-9, "-", ".", "_" and "~" as "%XX" with
// upper-case digits.
QByteArray providerQueryText(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

} // namespace

void DesktopRepository::Private::providerRequest(const QString &action, const QString &id, ApiCallback done)
{
    const QString sentScope = scope;
    const quint64 source = sourceGeneration;
    if (!grantValid(sentScope, source)) {
        done(403, QJsonDocument());
        return;
    }
    if (!providerActions().contains(action)) {
        done(0, QJsonDocument());
        return;
    }

    QByteArray query = "username=" + providerQueryText(providerUserName) + "&password="
        + providerQueryText(providerPassword) + "&action=" + providerQueryText(action);
    if (!id.isEmpty()) {
        if (normalizeNumericId(QJsonValue(id)).isEmpty()) {
            done(0, QJsonDocument());
            return;
        }
        query += (action == QLatin1String("get_series_info") ? "&series_id=" : "&stream_id=")
            + providerQueryText(id);
    }
    if (action == QLatin1String("get_short_epg"))
        query += "&limit=24";

    QUrl url(providerOrigin + QStringLiteral("/player_api.php"));
    // Already encoded: set as it stands, with no second encoding.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);

    request(
        url, "GET", QJsonObject(), QString(),
        [this, sentScope, source, done = std::move(done)](int status, QJsonDocument document) {
            if (!grantValid(sentScope, source))
                return;
            if (status == 401 || status == 403) {
                revokeAccess();
                done(403, QJsonDocument());
                return;
            }
            done(status, document);
        },
        sentScope);
}
