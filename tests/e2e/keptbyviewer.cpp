/*
 * Compares what was noted during an end-to-end run with what is stored now: library marks through
 * the service, resume positions through the data directory. addResume has to run while the
 * position is stored, because lost later measures against that value.
 */
#include "keptbyviewer.h"

#include "store/progress.h"
#include "support/servicethread.h"

#include <QJsonArray>

#include <algorithm>

namespace {

QString titleOf(const QVariantMap &item)
{
    return item.value(QStringLiteral("title")).toString();
}

} // namespace

bool libraryHolds(FakeServiceThread &service, const QString &list, const QVariantMap &item)
{
    // Any list name other than "favorites" selects the watched marks.
    const QJsonArray references = service.call([&](FakeService &fake) {
        return list == QLatin1String("favorites") ? fake.data().libraryFavorites : fake.data().libraryWatched;
    });
    // Both id and kind must match, so a movie and a series with the same id stay distinct.
    return std::any_of(references.begin(), references.end(), [&](const QJsonValue &reference) {
        return reference[QStringLiteral("id")].toString() == item.value(QStringLiteral("id")).toString()
            && reference[QStringLiteral("kind")].toString() == item.value(QStringLiteral("kind")).toString();
    });
}

bool KeptByTheViewer::addResume(const QString &dataDirectory, const QVariantMap &item)
{
    const qint64 position = resumePosition(dataDirectory, item);
    if (position <= 0)
        return false;
    // Adding the same item again replaces the earlier position, so lost compares with the latest
    // one.
    m_resumes.insert(progressKey(item), {item, position});
    return true;
}

QString KeptByTheViewer::lost(FakeServiceThread &service, const QString &dataDirectory) const
{
    QStringList gone;
    for (const QVariantMap &favourite : m_favourites) {
        if (!libraryHolds(service, QStringLiteral("favorites"), favourite))
            gone.append(QStringLiteral("the favourite ") + titleOf(favourite));
    }
    for (const QVariantMap &watched : m_watched) {
        if (!libraryHolds(service, QStringLiteral("watched"), watched))
            gone.append(QStringLiteral("the watched mark of ") + titleOf(watched));
    }
    for (const Resume &resume : m_resumes) {
        const qint64 stored = resumePosition(dataDirectory, resume.item);
        // With 90000 ms noted, 95000 counts as kept and 80000 is reported.
        if (stored < resume.position) {
            gone.append(QStringLiteral("the resume position of %1: %2 ms, was %3 ms")
                            .arg(titleOf(resume.item))
                            .arg(stored)
                            .arg(resume.position));
        }
    }
    return gone.join(u'\n');
}
