/*
 * Gives QML its view of the application: properties to read, invokable methods to act, and signals
 * for events. No property can be written, so QML changes state by calling a method and then reads
 * the outcome again when a notify signal arrives. The trial countdown has a signal of its own,
 * which keeps its ticks from making QML evaluate all the other bindings again. Handle sourceEnding
 * in a directly connected slot, since a queued one would run after the source has been dropped.
 */
#pragma once

#include "repository/repositoryoptions.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

// The central object of the client, exposed to QML as `repository`. It holds
// only its private part, which owns the state of the session, account and
// content sides and the analytics client.
class DesktopRepository : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool bootstrapping READ bootstrapping NOTIFY stateChanged)
    Q_PROPERTY(bool authenticated READ authenticated NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY stateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY stateChanged)
    Q_PROPERTY(bool welcomeVisible READ welcomeVisible NOTIFY stateChanged)
    Q_PROPERTY(bool posterSoundEnabled READ posterSoundEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool analyticsAvailable READ analyticsAvailable NOTIFY stateChanged)
    Q_PROPERTY(bool analyticsPromptVisible READ analyticsPromptVisible NOTIFY stateChanged)
    Q_PROPERTY(QString analyticsChoice READ analyticsChoice NOTIFY stateChanged)
    Q_PROPERTY(QString pairingCode READ pairingCode NOTIFY stateChanged)
    Q_PROPERTY(QString pairingQrSource READ pairingQrSource NOTIFY stateChanged)
    Q_PROPERTY(QString pairingStatus READ pairingStatus NOTIFY stateChanged)
    Q_PROPERTY(int pairingRemaining READ pairingRemaining NOTIFY stateChanged)
    Q_PROPERTY(bool emailLoginPending READ emailLoginPending NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString route READ route NOTIFY stateChanged)
    Q_PROPERTY(QString query READ query NOTIFY stateChanged)
    Q_PROPERTY(QString category READ category NOTIFY stateChanged)
    Q_PROPERTY(QString country READ country NOTIFY stateChanged)
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY stateChanged)
    Q_PROPERTY(QString codeSuffix READ codeSuffix NOTIFY stateChanged)
    Q_PROPERTY(QString scope READ scope NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap account READ account NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap hero READ hero NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap seriesDetail READ seriesDetail NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap welcome READ welcome NOTIFY stateChanged)
    Q_PROPERTY(QVariantList shelves READ shelves NOTIFY stateChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY stateChanged)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY stateChanged)
    Q_PROPERTY(QVariantList countries READ countries NOTIFY stateChanged)
    Q_PROPERTY(QVariantList favorites READ favorites NOTIFY stateChanged)
    Q_PROPERTY(QVariantList programmes READ programmes NOTIFY stateChanged)
    Q_PROPERTY(int libraryRevision READ libraryRevision NOTIFY stateChanged)
    Q_PROPERTY(qlonglong expiresAt READ expiresAt NOTIFY stateChanged)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY stateChanged)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY stateChanged)
    Q_PROPERTY(int browseRevision READ browseRevision NOTIFY stateChanged)
    Q_PROPERTY(QVariantList heroes READ heroes NOTIFY stateChanged)
    Q_PROPERTY(QString programmeStatus READ programmeStatus NOTIFY stateChanged)
    Q_PROPERTY(QString trialCountdownStatus READ trialCountdownStatus NOTIFY trialCountdownChanged)
    Q_PROPERTY(QString trialCountdownText READ trialCountdownText NOTIFY trialCountdownChanged)
    Q_PROPERTY(qlonglong trialRemainingSeconds READ trialRemainingSeconds NOTIFY trialCountdownChanged)

public:
    // Hands over to the other constructor with the default options.
    explicit DesktopRepository(QObject *parent = nullptr);
    // Options may be left partly unset: an empty data directory, a missing clock or an API address
    // that is not accepted is replaced by a default.
    explicit DesktopRepository(RepositoryOptions options, QObject *parent = nullptr);
    // Defined in the source file because the unique_ptr below needs the complete private type to
    // delete it.
    ~DesktopRepository() override;

    // The getters are not invokable themselves; QML reaches them through the properties above.
    // Those that share stateChanged are all read again by their bindings on each emission, so they
    // should stay cheap.
    bool bootstrapping() const;
    bool authenticated() const;
    bool busy() const;
    bool loadingMore() const;
    bool hasMore() const;
    bool welcomeVisible() const;
    bool posterSoundEnabled() const;
    bool analyticsAvailable() const;
    // True only while analytics is enabled and no choice has been recorded yet, that is, while the
    // choice reads "unknown".
    bool analyticsPromptVisible() const;
    QString analyticsChoice() const;
    QString pairingCode() const;
    QString pairingQrSource() const;
    QString pairingStatus() const;
    int pairingRemaining() const;
    bool emailLoginPending() const;
    QString error() const;
    QString route() const;
    QString query() const;
    QString category() const;
    QString country() const;
    QString sectionTitle() const;
    // Read from the session itself, so it changes together with it and needs no update of its own.
    QString codeSuffix() const;
    QString scope() const;
    QVariantMap account() const;
    QVariantMap hero() const;
    QVariantMap seriesDetail() const;
    QVariantMap welcome() const;
    QVariantList shelves() const;
    QVariantList items() const;
    QVariantList categories() const;
    QVariantList countries() const;
    QVariantList favorites() const;
    QVariantList programmes() const;
    int libraryRevision() const;
    qlonglong expiresAt() const;
    int rowCount() const;
    int matchCount() const;
    int browseRevision() const;
    QVariantList heroes() const;
    QString programmeStatus() const;
    QString trialCountdownStatus() const;
    QString trialCountdownText() const;
    qlonglong trialRemainingSeconds() const;

    Q_INVOKABLE void startDeviceLogin();
    Q_INVOKABLE void startEmailLogin();
    Q_INVOKABLE void cancelDeviceLogin();
    Q_INVOKABLE void retryDeviceBootstrap();
    Q_INVOKABLE void restore();
    Q_INVOKABLE void logout();
    Q_INVOKABLE void navigate(const QString &route);
    // A method rather than a property setter: assigning to repository.query in QML fails, because
    // that property is read-only. The same goes for the category and the country.
    Q_INVOKABLE void setQuery(const QString &query);
    Q_INVOKABLE void setCategory(const QString &category);
    Q_INVOKABLE void setCountry(const QString &country);
    Q_INVOKABLE void loadMore();
    // Hands its rows back directly instead of through a property. It is not const, so a call may
    // change the repository's state.
    Q_INVOKABLE QVariantList pageItems(int page);
    Q_INVOKABLE void quickSearch(const QString &query);
    Q_INVOKABLE void cancelQuickSearch();
    Q_INVOKABLE QVariantList searchItems(int offset);
    // QML does not track what a call like this reads. A binding that uses it is evaluated again
    // only when some property it also reads, such as libraryRevision, notifies. This holds for
    // isFavorite and nextEpisode as well.
    Q_INVOKABLE bool isWatched(const QVariantMap &item) const;
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void playItem(const QVariantMap &item);
    Q_INVOKABLE void showSeries(const QVariantMap &item);
    Q_INVOKABLE void playAdjacentLive(const QVariantMap &current, int direction);
    Q_INVOKABLE void toggleFavorite(const QVariantMap &item);
    Q_INVOKABLE bool isFavorite(const QVariantMap &item) const;
    Q_INVOKABLE QVariantMap nextEpisode(const QVariantMap &item) const;
    // Times are in milliseconds and 64 bits wide; a 32-bit int would end at 2,147,483,647 ms, a
    // little under 25 days.
    Q_INVOKABLE void saveProgress(const QVariantMap &item, qlonglong positionMs, qlonglong durationMs,
                                  bool ended);
    // The form for callers that have no end-of-playback flag to give.
    Q_INVOKABLE void saveProgress(const QVariantMap &item, qlonglong positionMs, qlonglong durationMs);
    Q_INVOKABLE void refreshPlayback(const QVariantMap &item);
    Q_INVOKABLE void loadEpg(const QVariantMap &item);
    Q_INVOKABLE void chooseWelcome(bool monthly, int users);
    // The form for callers that do not name a number of users.
    Q_INVOKABLE void chooseWelcome(bool monthly);
    Q_INVOKABLE void openWebsite(const QString &destination);
    Q_INVOKABLE void setPosterSoundEnabled(bool enabled);
    Q_INVOKABLE void setAnalyticsConsent(bool accepted);

    // Called by the shell and the playback tracker, not by QML.
    void setPlayerActive(bool active);
    // Callers keep this number with the work they begin and give it back to forwardAnalyticsEvent,
    // so that an event can be matched to the epoch it began in.
    quint64 analyticsEpoch() const;
    // Milliseconds of the steady clock in the options. Subtract two readings to get a duration; a
    // single one is not a date.
    qint64 monotonicClockMs() const;
    void forwardAnalyticsEvent(const QString &name, const QVariantMap &properties, quint64 epoch);

    // The data directory in use (the option, or the writable local-data location).
    QString dataDirectory() const;

signals:
    // Carries no hint of what changed, so a receiver has to read whatever it depends on.
    void stateChanged();
    // Announces only the three trial properties; a change of any other property needs
    // stateChanged.
    void trialCountdownChanged();
    // The query comes along so that a receiver can tell an answer to an earlier text from the one
    // it waits for.
    void searchResolved(const QString &query, int total);
    void playbackReady(const QVariantMap &media);
    // The attempt and epoch numbers identify one playback request; the failure signal below
    // repeats both, so that a receiver can pair the two.
    void analyticsPlaybackRequested(const QVariantMap &item, qulonglong attempt, qulonglong epoch,
                                    qlonglong startedAt);
    void analyticsPlaybackFailed(qulonglong attempt, qulonglong epoch, const QString &reason);
    void accessRevoked();
    // The provider source is about to be dropped, while its scope and items
    // still hold: the last moment a closing player's final position is saved.
    void sourceEnding();
    void sourceChanged();
    // Brings the new expiry together with the scope it belongs to, so a receiver can check that it
    // still plays from that scope before it uses the time.
    void accessExtended(qlonglong expiresAt, const QString &scope);

public:
    // The name is public so that code outside the class can refer to the type; the pointer to the
    // instance stays private.
    class Private;

private:
    friend class Private;
    // Tests reach the private part through a probe of their own.
    friend class RepositoryTestProbe;
    // The sole owner of the state. As a member it is destroyed before the QObject base, so objects
    // parented to the repository are still alive at that moment unless the private part deletes
    // them itself.
    std::unique_ptr<Private> d;
};
