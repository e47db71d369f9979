// The short programme guide of one live channel, for the detail dialog and
// the player window. A newer request, a navigation, a sign-out or a source
// change makes an older one's reply void.
#include "repository/desktoprepository_p.h"

#include "catalog/epg.h"

#include <stdexcept>

void DesktopRepository::loadEpg(const QVariantMap &item)
{
    // Leaving before the generation is raised keeps a guide already shown, or still loading,
    // untouched.
    if (item.value(QStringLiteral("kind")).toString() != QLatin1String("live"))
        return;
    // Raised before the check is created, so that the check belongs to this request and earlier
    // ones go stale. resetProviderSource raises the same counter.
    ++d->epgGeneration;
    const std::function<bool()> current = d->stepStillCurrent(d->epgGeneration);
    d->programmes.clear();
    d->programmeStatus = QStringLiteral("loading");
    emit stateChanged();

    const auto failed = [this] {
        d->programmeStatus = QStringLiteral("failed");
        emit stateChanged();
    };
    d->canonical(item, [this, current, failed](QVariantMap channel) {
        if (!current())
            return;
        if (channel.isEmpty()) {
            failed();
            return;
        }
        d->providerRequest(QStringLiteral("get_short_epg"), channel.value(QStringLiteral("id")).toString(),
                           [this, current, failed](int status, QJsonDocument document) {
                               // Tested again because the provider request is a second wait,
                               // during which the guide may have moved on.
                               if (!current())
                                   return;
                               // This also covers the replies providerRequest makes itself: 0 for
                               // a request it refuses to send and 403 for denied access.
                               if (status != 200 || !document.isObject()) {
                                   failed();
                                   return;
                               }
                               try {
                                   // If parsing throws, the assignment does not happen and the
                                   // list stays empty, as cleared at the start.
                                   d->programmes = parseEpg(document.object());
                               } catch (const std::runtime_error &) {
                                   failed();
                                   return;
                               }
                               d->programmeStatus = QStringLiteral("ready");
                               emit stateChanged();
                           });
    });
}
