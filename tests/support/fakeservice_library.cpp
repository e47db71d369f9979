/*
 * Serves a personal library of favourites and watched items, kept as two JSON arrays in m_data.
 * Reading returns both arrays; a change takes the item from "ref" in the request body. The
 * scripted answer for a change decides both the reply and whether the array is touched, so a
 * refused change is not seen by a later read. Each handler checks the access token before anything
 * else.
 */
#include "support/fakeservice.h"

#include <QJsonDocument>

namespace {

const QString favoritesPath = QStringLiteral("/me/personal-library/favorites");

FakeReply unauthorized()
{
    return FakeReply::json(401, QJsonObject{{QStringLiteral("error"), QStringLiteral("unauthorized")}});
}

QJsonObject sentReference(const RecordedRequest &request)
{
    // A body that does not parse, or has no "ref" object, comes out as an empty object instead of
    // an error.
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("ref")).toObject();
}

bool sameItem(const QJsonObject &a, const QJsonObject &b)
{
    // Ids are compared as text, so the number 101 and the string "101" are the same item. A
    // seriesId missing on both sides gives two empty strings and matches too.
    return a.value(QStringLiteral("kind")) == b.value(QStringLiteral("kind"))
        && a.value(QStringLiteral("id")).toVariant().toString() == b.value(QStringLiteral("id")).toVariant().toString()
        && a.value(QStringLiteral("seriesId")).toVariant().toString()
        == b.value(QStringLiteral("seriesId")).toVariant().toString();
}

void removeItem(QJsonArray &list, const QJsonObject &reference)
{
    // Walks backwards because removeAt shifts the later entries down; going forwards would skip
    // the one after each removal. All matches go, not just the first.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (sameItem(list.at(i).toObject(), reference))
            list.removeAt(i);
    }
}

FakeReply changeAnswer(const FakeService::Data::LibraryChangeAnswer &answer)
{
    return FakeReply::json(answer.status, QJsonObject{{QStringLiteral("ok"), answer.ok}});
}

bool changeConfirmed(const FakeService::Data::LibraryChangeAnswer &answer)
{
    // Both parts must agree: status 200 with ok false, or ok true with status 500, leaves the list
    // alone.
    return answer.ok && answer.status >= 200 && answer.status <= 299;
}

// The sent reference joins the list once the answer confirms it.
FakeReply addReference(QJsonArray &list, const FakeService::Data::LibraryChangeAnswer &answer,
                       const RecordedRequest &request)
{
    if (changeConfirmed(answer)) {
        const QJsonObject reference = sentReference(request);
        // Removing first keeps one entry per item and moves a repeated one to the end: adding A to
        // [A, B] gives [B, A].
        removeItem(list, reference);
        list.append(reference);
    }
    return changeAnswer(answer);
}

} // namespace

void FakeService::installLibrary()
{
    route("GET", QStringLiteral("/me/personal-library"), &FakeService::libraryReply);
    route("PUT", favoritesPath, &FakeService::addFavorite);
    route("DELETE", favoritesPath, &FakeService::removeFavorite);
    route("PUT", QStringLiteral("/me/personal-library/watched"), &FakeService::markWatched);
}

FakeReply FakeService::libraryReply(const RecordedRequest &request)
{
    // Comes before the scripted status, so a request without the token gets 401 even while
    // libraryStatus simulates an outage.
    if (!carriesAccessToken(request))
        return unauthorized();
    if (m_data.libraryStatus != 200)
        return FakeReply::json(m_data.libraryStatus, QJsonObject{{QStringLiteral("error"), QStringLiteral("unavailable")}});
    return FakeReply::json(QJsonObject{{QStringLiteral("favorites"), m_data.libraryFavorites},
                                       {QStringLiteral("watched"), m_data.libraryWatched}});
}

FakeReply FakeService::addFavorite(const RecordedRequest &request)
{
    if (!carriesAccessToken(request))
        return unauthorized();
    return addReference(m_data.libraryFavorites, m_data.favoriteChange, request);
}

FakeReply FakeService::removeFavorite(const RecordedRequest &request)
{
    if (!carriesAccessToken(request))
        return unauthorized();
    // An item that is not in the list changes nothing, and the reply is still the scripted one.
    if (changeConfirmed(m_data.favoriteChange))
        removeItem(m_data.libraryFavorites, sentReference(request));
    return changeAnswer(m_data.favoriteChange);
}

FakeReply FakeService::markWatched(const RecordedRequest &request)
{
    if (!carriesAccessToken(request))
        return unauthorized();
    // Watched marks have their own scripted answer, so they can fail while favourites still work,
    // and the other way round.
    return addReference(m_data.libraryWatched, m_data.watchedMark, request);
}
