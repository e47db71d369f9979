// The viewer's answer to the welcome offer: the choice goes to the service,
// whose reply must be the known campaign with the prompt ended; the paid
// choice then opens the packages page, where the purchase itself happens, and
// the account is read again for the access the choice has granted.
#include "repository/desktoprepository_p.h"

#include <QUrl>

namespace {

QString choiceFailedMessage()
{
    return QStringLiteral("Seçimin kaydedilemedi. Yeniden dene.");
}

} // namespace

bool DesktopRepository::welcomeVisible() const
{
    return d->welcome.value(QStringLiteral("showPrompt")).toBool();
}

void DesktopRepository::chooseWelcome(bool monthly)
{
    chooseWelcome(monthly, 1);
}

void DesktopRepository::chooseWelcome(bool monthly, int users)
{
    d->chooseWelcome(monthly, users);
}

void DesktopRepository::Private::chooseWelcome(bool monthly, int users)
{
    if (!q->welcomeVisible() || loading || (users != 1 && users != 2))
        return;
    loading = true;
    notify();

    const quint64 epoch = analyticsEpoch;
    const quint64 generation = sessionGeneration;
    const QJsonObject body{{QStringLiteral("choice"), monthly ? QStringLiteral("monthly") : QStringLiteral("trial")}};
    api(
        QStringLiteral("/me/welcome-offer/choice"), "POST", body,
        [this, monthly, users, epoch](int status, QJsonDocument document) {
            welcomeChoiceReplied(monthly, users, epoch, status, document.object());
        },
        false,
        [this, generation] {
            // The provider source changed under the same session, which
            // drops the reply and has already cleared the loading flag. The
            // viewer must still learn that the choice did not go through.
            // Deferred: this runs inside the abort of the old source.
            QTimer::singleShot(0, q, [this, generation] {
                if (generation == sessionGeneration && !loading)
                    setErrorMessage(choiceFailedMessage());
            });
        });
}

void DesktopRepository::Private::welcomeChoiceReplied(bool monthly, int users, quint64 epoch, int status,
                                                      const QJsonObject &reply)
{
    loading = catalogueStillLoading();
    // An accepted reply replaces the welcome state even when it still shows
    // the prompt; only a prompt the service has ended counts as success.
    if (status != 200 || !parseWelcomeOffer(reply) || q->welcomeVisible()) {
        setErrorMessage(choiceFailedMessage());
        return;
    }

    if (monthly) {
        q->forwardAnalyticsEvent(QStringLiteral("welcome_offer_select"),
                                 {{QStringLiteral("offer_id"), QStringLiteral("welcome-monthly-50-v1")},
                                  {QStringLiteral("package_users"), users}},
                                 epoch);
    } else {
        q->forwardAnalyticsEvent(QStringLiteral("trial_select"), {}, epoch);
    }
    notify();

    if (monthly) {
        const QUrl packages(builtInWebOrigin()
                            + QStringLiteral("/paketler?welcome=1&users=%1&from=windows").arg(users));
        if (openUrl(packages))
            q->forwardAnalyticsEvent(QStringLiteral("package_open"), {{QStringLiteral("package_users"), users}},
                                     epoch);
    }
    refreshAccount(false, {});
}
