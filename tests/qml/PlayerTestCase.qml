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

    function openPanelOf(window, action, panel) {
        clickOn(child(window, action))
        var opened = child(window, panel)
        tryCompare(opened, "opened", true)
        return opened
    }
}
