/*
 * Stands in for the real player in QML tests without playing anything. Data flows two ways that do
 * not meet by themselves: property values come from the state kept by the base class, which a test
 * changes through update(), while calls from QML are merely written to the base's call log. A test
 * thus sets a state, lets the QML under test react, and then checks which methods were called with
 * which arguments. No property has a WRITE accessor, so QML has to go through the methods to ask
 * for a change.
 */
#pragma once

#include "fakeqmlobject.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// `player` in the Quick Tests: the properties, signals and invokable methods of
// DesktopPlayer (checked against its metaobject by tst_qmlfakes).
class FakePlayer : public FakeQmlObject
{
    Q_OBJECT

    Q_PROPERTY(bool active READ active NOTIFY stateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool live READ live NOTIFY stateChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY stateChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY stateChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY stateChanged)
    Q_PROPERTY(bool hasVideoFrame READ hasVideoFrame NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(qlonglong positionMs READ positionMs NOTIFY stateChanged)
    Q_PROPERTY(qlonglong durationMs READ durationMs NOTIFY stateChanged)
    Q_PROPERTY(int volume READ volume NOTIFY stateChanged)
    Q_PROPERTY(double rate READ rate NOTIFY stateChanged)
    Q_PROPERTY(QString aspect READ aspect NOTIFY stateChanged)
    Q_PROPERTY(int nextCountdown READ nextCountdown NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap item READ item NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap nextItem READ nextItem NOTIFY stateChanged)
    Q_PROPERTY(QVariantList audioTracks READ audioTracks NOTIFY stateChanged)
    Q_PROPERTY(QVariantList subtitleTracks READ subtitleTracks NOTIFY stateChanged)
    Q_PROPERTY(int audioTrack READ audioTrack NOTIFY stateChanged)
    Q_PROPERTY(int subtitleTrack READ subtitleTrack NOTIFY stateChanged)

public:
    // Fills the state before a getter can be read. Properties without a listed default start at
    // their type's empty value, such as false or 0, while volume starts at 85 and the two selected
    // tracks at -1.
    explicit FakePlayer(QObject *parent = nullptr);

    // Each getter looks up its value by name. The string and the template type have to match the
    // Q_PROPERTY line, because the base keys its state by property name and converts values to the
    // declared type; a misspelt string is not caught by the compiler.
    bool active() const { return value<bool>("active"); }
    bool playing() const { return value<bool>("playing"); }
    bool loading() const { return value<bool>("loading"); }
    bool live() const { return value<bool>("live"); }
    bool controlsVisible() const { return value<bool>("controlsVisible"); }
    bool muted() const { return value<bool>("muted"); }
    bool fullScreen() const { return value<bool>("fullScreen"); }
    bool hasVideoFrame() const { return value<bool>("hasVideoFrame"); }
    QString error() const { return value<QString>("error"); }
    QString title() const { return value<QString>("title"); }
    qlonglong positionMs() const { return value<qlonglong>("positionMs"); }
    qlonglong durationMs() const { return value<qlonglong>("durationMs"); }
    int volume() const { return value<int>("volume"); }
    double rate() const { return value<double>("rate"); }
    QString aspect() const { return value<QString>("aspect"); }
    int nextCountdown() const { return value<int>("nextCountdown"); }
    QVariantMap item() const { return value<QVariantMap>("item"); }
    QVariantMap nextItem() const { return value<QVariantMap>("nextItem"); }
    QVariantList audioTracks() const { return value<QVariantList>("audioTracks"); }
    QVariantList subtitleTracks() const { return value<QVariantList>("subtitleTracks"); }
    int audioTrack() const { return value<int>("audioTrack"); }
    int subtitleTrack() const { return value<int>("subtitleTrack"); }

    // None of these methods touches the state: after setVolume(40) the volume still reads 85 until
    // the test updates it. An answer registered with respond() has its result dropped here, since
    // they return nothing, but a function given as the answer still runs and can change the state
    // itself.
    Q_INVOKABLE void open(const QVariantMap &media) { record("open", {media}); }
    Q_INVOKABLE void close() { record("close"); }
    Q_INVOKABLE void togglePause() { record("togglePause"); }
    // The braces build a list with the number as its single element, so the log holds [10] for
    // seekBy(10).
    Q_INVOKABLE void seekBy(int seconds) { record("seekBy", {seconds}); }
    Q_INVOKABLE void seek(qlonglong positionMs) { record("seek", {positionMs}); }
    Q_INVOKABLE void setVolume(int volume) { record("setVolume", {volume}); }
    Q_INVOKABLE void setMuted(bool muted) { record("setMuted", {muted}); }
    Q_INVOKABLE void setRate(double rate) { record("setRate", {rate}); }
    Q_INVOKABLE void setAspect(const QString &aspect) { record("setAspect", {aspect}); }
    Q_INVOKABLE void selectAudio(int id) { record("selectAudio", {id}); }
    Q_INVOKABLE void selectSubtitle(int id) { record("selectSubtitle", {id}); }
    Q_INVOKABLE void interact() { record("interact"); }
    Q_INVOKABLE void holdControls(bool hold) { record("holdControls", {hold}); }
    Q_INVOKABLE void setFullScreen(bool on) { record("setFullScreen", {on}); }
    Q_INVOKABLE void cancelNext() { record("cancelNext"); }
    Q_INVOKABLE void playNext() { record("playNext"); }
    Q_INVOKABLE void setSurface(qulonglong handle) { record("setSurface", {handle}); }
    Q_INVOKABLE void switchChannel(int direction) { record("switchChannel", {direction}); }

public slots:
    // A slot, so that a signal can be connected to it; such a delivery appears in the call log
    // like a direct call.
    void onAccessExtended(qint64 expiresAt, const QString &scope)
    {
        record("onAccessExtended", {expiresAt, scope});
    }

signals:
    // Shared by all properties: an update of positionMs and durationMs together emits it once, and
    // bindings on other properties are evaluated again too.
    void stateChanged();
    // Neither this signal nor the requests below are emitted by the fake itself; a test emits them
    // to play the player's part.
    void progress(QVariantMap item, qlonglong positionMs, qlonglong durationMs, bool ended);
    void refreshRequested(QVariantMap item);
    void playRequested(QVariantMap item);
    void channelRequested(int direction);
};
