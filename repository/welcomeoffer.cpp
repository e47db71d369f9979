// The welcome offer: a reply is taken only when it is exactly the campaign
// this client knows, every amount included; anything else leaves the state.
#include "repository/desktoprepository_p.h"

#include <QJsonArray>

#include <optional>

namespace {

QString campaignId()
{
    return QStringLiteral("welcome-monthly-50-v1");
}

// The amounts are in minor units, and each price is half the regular amount checked beside it
// below: 12500 of 25000, and 19950 of 39900. A reply with any other amount is refused, so these
// must match what the service sends.
constexpr int singlePriceMinor = 12500;
constexpr int dualPriceMinor = 19950;
constexpr qint64 maximumCatalogueCount = 1000000;

// A JSON number with an integral value; a fraction or another type is none.
std::optional<qint64> integerValue(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // toInteger gives the fallback 0 when the number has no exact integer form, so 1.5 becomes 0,
    // differs from 1.5 and is refused, while 12500.0 compares equal and passes.
    const qint64 integer = value.toInteger(0);
    if (double(integer) != number)
        return std::nullopt;
    return integer;
}

// What one package size must cost. The slug is a borrowed pointer, so it has to point at text that
// outlives the struct, as the string literals used here do.
struct OfferTerms
{
    qint64 amountMinor;
    qint64 regularAmountMinor;
    const char *packageSlug;
};

// integerValue gives an empty optional for a missing or fractional member, and an empty optional
// never equals a number, so such an offer fails here without a separate check.
bool offerMatches(const QJsonObject &offer, const OfferTerms &terms)
{
    return offer.value(QStringLiteral("id")).toString() == campaignId()
        && offer.value(QStringLiteral("currency")).toString() == QLatin1String("try")
        && integerValue(offer.value(QStringLiteral("durationMonths"))) == qint64(1)
        && integerValue(offer.value(QStringLiteral("amountMinor"))) == terms.amountMinor
        && integerValue(offer.value(QStringLiteral("regularAmountMinor"))) == terms.regularAmountMinor
        && offer.value(QStringLiteral("packageSlug")).toString() == QLatin1String(terms.packageSlug);
}

} // namespace

// Checks everything first and assigns the state last, so a false return at any point leaves the
// previous welcome state in force.
bool DesktopRepository::Private::parseWelcomeOffer(const QJsonObject &offer)
{
    const QString state = offer.value(QStringLiteral("state")).toString();
    const QJsonValue eligibleValue = offer.value(QStringLiteral("eligible"));
    if (offer.value(QStringLiteral("campaign")).toString() != campaignId() || !eligibleValue.isBool()
        || (state != QLatin1String("pending") && state != QLatin1String("dismissed")
            && state != QLatin1String("not_eligible") && state != QLatin1String("redeemed")))
        return false;

    const bool eligible = eligibleValue.toBool();
    // The two fields must agree: pending and dismissed go with eligible, not_eligible and redeemed
    // with not eligible.
    if (eligible != (state == QLatin1String("pending") || state == QLatin1String("dismissed")))
        return false;

    const QJsonValue offersValue = offer.value(QStringLiteral("offers"));
    const QJsonArray offers = offersValue.toArray();
    if (!offersValue.isArray() || offers.size() != (eligible ? 2 : 0))
        return false;

    // Indexed by the user count, so slot 0 stays unused. The range test must come before the
    // lookup. With exactly two entries and no repeat, both sizes are known to be present.
    bool seen[3] = {false, false, false};
    for (const QJsonValue &entry : offers) {
        const QJsonObject terms = entry.toObject();
        const std::optional<qint64> users = integerValue(terms.value(QStringLiteral("users")));
        if (!users || (*users != 1 && *users != 2) || seen[*users])
            return false;
        seen[*users] = true;
        const OfferTerms expected = *users == 1 ? OfferTerms{singlePriceMinor, 25000, "1-ay"}
                                                : OfferTerms{dualPriceMinor, 39900, "1-ay-2-kullanici"};
        if (!offerMatches(terms, expected))
            return false;
    }

    const QJsonObject catalogue = offer.value(QStringLiteral("catalogue")).toObject();
    if (eligible && catalogue.isEmpty())
        return false;

    // Only pending shows the prompt; a dismissed offer stays eligible but hidden. The prices come
    // from the constants, which the offers of an eligible reply have just been matched against.
    QVariantMap welcomeState{
        {QStringLiteral("state"), state},
        {QStringLiteral("eligible"), eligible},
        {QStringLiteral("showPrompt"), eligible && state == QLatin1String("pending")},
        {QStringLiteral("singlePriceMinor"), singlePriceMinor},
        {QStringLiteral("dualPriceMinor"), dualPriceMinor},
    };
    for (const QString &key : {QStringLiteral("movies"), QStringLiteral("live"), QStringLiteral("series")}) {
        const QJsonValue count = catalogue.value(key);
        // Without eligibility the counts are not checked, and a missing one becomes 0.
        if (!eligible) {
            welcomeState.insert(key, count.toInt());
            continue;
        }
        const std::optional<qint64> number = integerValue(count);
        // The upper bound also keeps the narrowing to int below lossless.
        if (!number || *number < 0 || *number > maximumCatalogueCount)
            return false;
        welcomeState.insert(key, int(*number));
    }

    welcome = welcomeState;
    return true;
}
