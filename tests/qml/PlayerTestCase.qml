import QtQuick
import QtQuick.Window
import QtTest
import "qrc:/qml"

// The shared part of the player window's tests: items to play, and the
// window over an active fake player with its overlay focused.
ShellTestCase {
    id: playerTest

    readonly property var movie: ({ id: "501", kind: "movie", title: "Gece Yolu", scope: "hesap:1",
                                    extension: "mp4" })
    readonly property var episode: ({ id: "9001", kind: "episode", title: "Pilot", seriesID: "77", season: 2,
                                      episode: 3, scope: "hesap:1", seriesTitle: "Kıyı Kasabası" })
    readonly property var followingEpisode: ({ id: "9002", kind: "episode", title: "Fırtına", seriesID: "77",
                                               season: 2, episode: 4, scope: "hesap:1" })
    readonly property var channel: ({ id: "3001", kind: "live", title: "Haber 24", scope: "hesap:1" })

    property Component playerComponent: Component { PlayerWindow {} }

    // The state of a player playing `item`, as the real one shows it.
    function playing(item, extra) {
        var state = { active: true, playing: true, fullScreen: false, item: item, title: item.title,
                      live: item.kind === "live", durationMs: item.kind === "live" ? 0 : 3600000,
                      positionMs: item.kind === "live" ? 0 : 60000 }
        for (var key in extra)
            state[key] = extra[key]
        return state
    }

    function overlayOf(window) {
        return child(window, "playerOverlay")
    }

    // A player window whose player then becomes `state`; it waits for the
    // overlay to be shown and focused, as the window asks for.
    function openPlayer(state, properties) {
        var window = createTemporaryObject(playerComponent, null, properties || {})
        verify(window, "no player window")
        player.update(state)
        var overlay = overlayOf(window)
        tryCompare(overlay, "visible", true)
        tryCompare(overlay, "active", true)
        tryVerify(function () { return desktopFocusedWindow === overlay }, 5000, "the overlay is not focused")
        return window
    }

    // Whether the acting player below has played its media to the end.
    property bool playerEnded: false

    // Makes the fake player change its state when called, as DesktopPlayer
    // does, for tests of what a run of clicks and keys leaves behind: pause
    // and resume, seeking, the volume, the countdown and the next episode.
    function actLikeThePlayer() {
        playerEnded = false
        player.respond("interact", function () { showControls({}) })
        player.respond("holdControls", function () { showControls({}) })
        player.respond("setFullScreen", function (on) { showControls({ fullScreen: on }) })
        player.respond("setMuted", function (muted) { showControls({ muted: muted }) })
        player.respond("setVolume", function (volume) {
            showControls({ volume: Math.max(0, Math.min(100, volume)) })
        })
        player.respond("seek", function (positionMs) { seekTo(positionMs) })
        player.respond("seekBy", function (seconds) { seekTo(player.positionMs + seconds * 1000) })
        player.respond("togglePause", function () {
            // After the end the item plays again from the start.
            if (playerEnded) {
                playerEnded = false
                showControls({ playing: true, positionMs: 0, nextCountdown: 0 })
            } else {
                showControls({ playing: !player.playing })
            }
        })
        player.respond("cancelNext", function () { showControls({ nextCountdown: 0 }) })
        player.respond("playNext", function () {
            if (player.item.kind === "episode" && player.nextItem.kind === "episode")
                closeAndPlay(player.nextItem)
        })
        player.respond("close", function () { closeAndPlay(null) })
    }

    function showControls(changes) {
        changes.controlsVisible = true
        player.update(changes)
    }

    function seekTo(positionMs) {
        if (player.live || player.durationMs < 1)
            return showControls({})
        showControls({ positionMs: Math.max(0, Math.min(player.durationMs, positionMs)) })
    }

    function closeAndPlay(next) {
        player.update({ active: false, playing: false, loading: false, item: {}, nextItem: {}, nextCountdown: 0 })
        if (next)
            player.playRequested(next)
    }

    // The acting player's episode plays to its end, and the countdown to
    // the next one starts.
    function finishEpisode() {
        playerEnded = true
        player.update({ playing: false, positionMs: player.durationMs, nextCountdown: 5 })
    }

    // One second of the countdown; after the last the player closes and
    // asks for the next episode.
    function countdownSecond() {
        if (player.nextCountdown > 1)
            player.update({ nextCountdown: player.nextCountdown - 1 })
        else if (player.nextCountdown === 1)
            closeAndPlay(player.nextItem)
    }

    function openPanelOf(window, action, panel) {
        clickOn(child(window, action))
        var opened = child(window, panel)
        tryCompare(opened, "opened", true)
        return opened
    }
}
