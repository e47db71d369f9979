/*
 * Presents a scriptable object to QML whose readable state lives in the base class's map and whose
 * methods have no logic of their own. A getter looks up its property name in that map, `update`
 * changes the entries and emits the notify signals, and bindings then read again through the
 * getters. An invokable method passes its name and arguments to `record`, which stores the call
 * and gives back what the test set with `respond`. The strings passed to `value` and `record` are
 * therefore keys that must match the declared names exactly.
 */
#pragma once

#include "fakeqmlobject.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// `repository` in the Quick Tests: the properties, signals and invokable methods
// of DesktopRepository (checked against its metaobject by tst_qmlfakes).
class FakeRepository : public FakeQmlObject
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
    // Fills the state before the first getter can run. A parent, where given, owns the fake; the
    // unit tests pass none and keep it on the stack.
    explicit FakeRepository(QObject *parent = nullptr);

    // A misspelt key compiles and gives the type's default, here false, because the map lookup
    // yields an invalid QVariant. So a getter, its key and its Q_PROPERTY have to be renamed
    // together.
    bool bootstrapping() const { return value<bool>("bootstrapping"); }
    bool authenticated() const { return value<bool>("authenticated"); }
    bool busy() const { return value<bool>("busy"); }
    bool loadingMore() const { return value<bool>("loadingMore"); }
    bool hasMore() const { return value<bool>("hasMore"); }
    bool welcomeVisible() const { return value<bool>("welcomeVisible"); }
    bool posterSoundEnabled() const { return value<bool>("posterSoundEnabled"); }
    bool analyticsAvailable() const { return value<bool>("analyticsAvailable"); }
    bool analyticsPromptVisible() const { return value<bool>("analyticsPromptVisible"); }
    QString analyticsChoice() const { return value<QString>("analyticsChoice"); }
    QString pairingCode() const { return value<QString>("pairingCode"); }
    QString pairingQrSource() const { return value<QString>("pairingQrSource"); }
    QString pairingStatus() const { return value<QString>("pairingStatus"); }
    // Starts at 180 from the constructor's defaults, and nothing here counts it down: a test that
    // needs 179 sets it with `update`.
    int pairingRemaining() const { return value<int>("pairingRemaining"); }
    bool emailLoginPending() const { return value<bool>("emailLoginPending"); }
    QString error() const { return value<QString>("error"); }
    QString route() const { return value<QString>("route"); }
    QString query() const { return value<QString>("query"); }
    QString category() const { return value<QString>("category"); }
    QString country() const { return value<QString>("country"); }
    QString sectionTitle() const { return value<QString>("sectionTitle"); }
    QString codeSuffix() const { return value<QString>("codeSuffix"); }
    QString scope() const { return value<QString>("scope"); }
    QVariantMap account() const { return value<QVariantMap>("account"); }
    QVariantMap hero() const { return value<QVariantMap>("hero"); }
    QVariantMap seriesDetail() const { return value<QVariantMap>("seriesDetail"); }
    QVariantMap welcome() const { return value<QVariantMap>("welcome"); }
    QVariantList shelves() const { return value<QVariantList>("shelves"); }
    QVariantList items() const { return value<QVariantList>("items"); }
    QVariantList categories() const { return value<QVariantList>("categories"); }
    QVariantList countries() const { return value<QVariantList>("countries"); }
    QVariantList favorites() const { return value<QVariantList>("favorites"); }
    QVariantList programmes() const { return value<QVariantList>("programmes"); }
    int libraryRevision() const { return value<int>("libraryRevision"); }
    // The width is part of the contract: the property's type name is compared with the real class,
    // so int in place of qlonglong fails the test even for small values.
    qlonglong expiresAt() const { return value<qlonglong>("expiresAt"); }
    int rowCount() const { return value<int>("rowCount"); }
    int matchCount() const { return value<int>("matchCount"); }
    int browseRevision() const { return value<int>("browseRevision"); }
    QVariantList heroes() const { return value<QVariantList>("heroes"); }
    QString programmeStatus() const { return value<QString>("programmeStatus"); }
    QString trialCountdownStatus() const { return value<QString>("trialCountdownStatus"); }
    QString trialCountdownText() const { return value<QString>("trialCountdownText"); }
    qlonglong trialRemainingSeconds() const { return value<qlonglong>("trialRemainingSeconds"); }

    // The void methods drop what `record` returns, yet an answer still matters: a function given
    // to `respond` runs during the call and can change the state, for example set
    // `emailLoginPending` to false from cancelDeviceLogin.
    Q_INVOKABLE void startDeviceLogin() { record("startDeviceLogin"); }
    Q_INVOKABLE void startEmailLogin() { record("startEmailLogin"); }
    Q_INVOKABLE void cancelDeviceLogin() { record("cancelDeviceLogin"); }
    Q_INVOKABLE void retryDeviceBootstrap() { record("retryDeviceBootstrap"); }
    Q_INVOKABLE void restore() { record("restore"); }
    Q_INVOKABLE void logout() { record("logout"); }
    // Records the request without moving `route`: after navigate("account") on a fresh fake,
    // `route` is still "home" until the test or its answer calls `update`. The same goes for the
    // setters below.
    Q_INVOKABLE void navigate(const QString &route) { record("navigate", {route}); }
    Q_INVOKABLE void setQuery(const QString &query) { record("setQuery", {query}); }
    Q_INVOKABLE void setCategory(const QString &category) { record("setCategory", {category}); }
    Q_INVOKABLE void setCountry(const QString &country) { record("setCountry", {country}); }
    Q_INVOKABLE void loadMore() { record("loadMore"); }
    // The braces make a list holding the one number, not a list of that length, as the
    // initializer-list constructor wins. Without an answer the invalid QVariant turns into an
    // empty list; with a function as answer, pageItems(3) passes 3 to it.
    Q_INVOKABLE QVariantList pageItems(int page) { return record("pageItems", {page}).toList(); }
    Q_INVOKABLE void quickSearch(const QString &query) { record("quickSearch", {query}); }
    Q_INVOKABLE void cancelQuickSearch() { record("cancelQuickSearch"); }
    Q_INVOKABLE QVariantList searchItems(int offset) { return record("searchItems", {offset}).toList(); }
    Q_INVOKABLE bool isWatched(const QVariantMap &item) { return record("isWatched", {item}).toBool(); }
    Q_INVOKABLE void refresh() { record("refresh"); }
    Q_INVOKABLE void playItem(const QVariantMap &item) { record("playItem", {item}); }
    Q_INVOKABLE void showSeries(const QVariantMap &item) { record("showSeries", {item}); }
    Q_INVOKABLE void playAdjacentLive(const QVariantMap &current, int direction)
    {
        record("playAdjacentLive", {current, direction});
    }
    Q_INVOKABLE void toggleFavorite(const QVariantMap &item) { record("toggleFavorite", {item}); }
    // Doesn't look in `favorites`: a test that lists a favourite there must also answer this
    // method, which otherwise gives false.
    Q_INVOKABLE bool isFavorite(const QVariantMap &item) { return record("isFavorite", {item}).toBool(); }
    Q_INVOKABLE QVariantMap nextEpisode(const QVariantMap &item) { return record("nextEpisode", {item}).toMap(); }
    // Two overloads rather than a default argument keep apart what the caller passed: this one
    // records four arguments, the other three. Both are stored under one name, so
    // callCount("saveProgress") adds them up. moc lists a method with one defaulted argument as
    // the same two signatures, so the metaobject check can't tell the two forms apart.
    Q_INVOKABLE void saveProgress(const QVariantMap &item, qlonglong positionMs, qlonglong durationMs, bool ended)
    {
        record("saveProgress", {item, positionMs, durationMs, ended});
    }
    Q_INVOKABLE void saveProgress(const QVariantMap &item, qlonglong positionMs, qlonglong durationMs)
    {
        record("saveProgress", {item, positionMs, durationMs});
    }
    Q_INVOKABLE void refreshPlayback(const QVariantMap &item) { record("refreshPlayback", {item}); }
    Q_INVOKABLE void loadEpg(const QVariantMap &item) { record("loadEpg", {item}); }
    // Overloaded like saveProgress: chooseWelcome(true, 2) is recorded as [true, 2] and
    // chooseWelcome(true) as [true], so no number of users is made up for the caller.
    Q_INVOKABLE void chooseWelcome(bool monthly, int users) { record("chooseWelcome", {monthly, users}); }
    Q_INVOKABLE void chooseWelcome(bool monthly) { record("chooseWelcome", {monthly}); }
    Q_INVOKABLE void openWebsite(const QString &destination) { record("openWebsite", {destination}); }
    Q_INVOKABLE void setPosterSoundEnabled(bool enabled) { record("setPosterSoundEnabled", {enabled}); }
    Q_INVOKABLE void setAnalyticsConsent(bool accepted) { record("setAnalyticsConsent", {accepted}); }

signals:
    // Notify signal of all properties but the three trial countdown ones, so a change of `route`
    // also makes bindings on `busy` read again. `update` emits it once for a batch of changes.
    void stateChanged();
    void trialCountdownChanged();
    // From here on no property names these as its notify signal, so `update` doesn't emit them. A
    // QML test can raise one by calling it like a method on the object, with the arguments its
    // handlers should see.
    void searchResolved(const QString &query, int total);
    void playbackReady(const QVariantMap &media);
    // Parameter types are part of the signature the test compares, parameter names are not: a
    // renamed parameter passes the test, though QML handlers can refer to it by name.
    void analyticsPlaybackRequested(const QVariantMap &item, qulonglong attempt, qulonglong epoch,
                                    qlonglong startedAt);
    void analyticsPlaybackFailed(qulonglong attempt, qulonglong epoch, const QString &reason);
    void accessRevoked();
    void sourceEnding();
    void sourceChanged();
    void accessExtended(qlonglong expiresAt, const QString &scope);
};
