import QtQuick
import QtQuick.Window
import QtTest
import "qrc:/qml"

// The player's two windows: when they show, how they close, the Escape order,
// the keys and their gating, clicks and the pointer.
PlayerTestCase {
    id: testCase
    name: "PlayerWindow"

    // The main window, as the shell sets it.
    Window {
        id: owner
        x: 40
        y: 30
        width: 1100
        height: 700
        property bool shuttingDown: false
    }

    Component {
        id: otherWindowComponent
        Window {
            width: 200
            height: 200
            visible: true
        }
    }

    // 2024-03-09 21:30 in Istanbul (UTC+3; the tests fix TZ).
    readonly property real evening: Date.UTC(2024, 2, 9, 18, 30)

    function cleanup() {
        owner.shuttingDown = false
    }

    function test_titleAndGeometry() {
        var window = createTemporaryObject(playerComponent, null)
        compare(window.title, "Zenvaro Pro")
        compare(Qt.rect(window.x, window.y, window.width, window.height), Qt.rect(100, 100, 1280, 800))
        compare(window.minimumWidth, 900)
        compare(window.minimumHeight, 620)
        compare(window.color, "#000000")
        player.update({ title: "Gece Yolu" })
        compare(window.title, "Gece Yolu · Zenvaro Pro")

        var owned = createTemporaryObject(playerComponent, null, { owner: owner })
        compare(Qt.rect(owned.x, owned.y, owned.width, owned.height), Qt.rect(40, 30, 1100, 700))
        compare(owned.transientParent, owner)
        var overlay = overlayOf(owned)
        compare(Qt.rect(overlay.x, overlay.y, overlay.width, overlay.height), Qt.rect(40, 30, 1100, 700))
        compare(overlay.transientParent, owned)
        compare(overlay.color, Qt.rgba(0, 0, 0, 1 / 255))
        verify(overlay.flags & Qt.Tool)
        verify(overlay.flags & Qt.FramelessWindowHint)
        verify(overlay.flags & Qt.NoDropShadowWindowHint)
        owner.width = 1000
        compare(overlay.width, 1000)
    }

    // No X window exists before playback, so the media waits for the surface.
    function test_shownWhileThePlayerIsActive() {
        var window = createTemporaryObject(playerComponent, null)
        var overlay = overlayOf(window)
        var surface = child(window, "nativeVideoSurface")
        compare(window.visible, false)
        compare(overlay.visible, false)
        compare(surface.surfaceHandle, 0)
        compare(player.callCount("setSurface"), 0)
        compare(surface.mousePassthrough, false)
        // A fake player is no DesktopPlayer: the surface keeps no controller.
        compare(surface.playbackController, null)

        player.update(playing(movie, { fullScreen: true }))
        tryCompare(window, "visibility", Window.FullScreen)
        tryCompare(overlay, "visible", true)
        tryVerify(function () { return surface.surfaceHandle !== 0 })
        compare(player.calls("setSurface"), [[surface.surfaceHandle]])
        compare(surface.activeFocus, true)

        player.update({ fullScreen: false })
        tryCompare(window, "visibility", Window.Windowed)
        compare(overlay.visible, true)

        player.update({ active: false })
        tryCompare(window, "visible", false)
        compare(overlay.visible, false)
        compare(player.callCount("setSurface"), 1)
    }

    // The shell's player window: over the main window, shown with the player.
    function test_theShellsPlayerWindow() {
        var root = createRoot(openAccount)
        var window = child(root, "playerWindow")
        compare(window.owner, root)
        compare(window.transientParent, root)
        compare(Qt.rect(window.x, window.y, window.width, window.height), Qt.rect(root.x, root.y, root.width, root.height))
        compare(window.visible, false)
        player.update(playing(movie))
        tryCompare(overlayOf(window), "visible", true)
        compare(child(root, "library").enabled, false)
        window.close()
        compare(player.callCount("close"), 1)
        player.update({ active: false })
        tryCompare(window, "visible", false)
        compare(child(root, "library").enabled, true)
    }

    function test_closingOnlyClosesThePlayer_data() {
        return [{ tag: "video window", overlay: false }, { tag: "overlay", overlay: true }]
    }

    function test_closingOnlyClosesThePlayer(data) {
        var window = openPlayer(playing(movie), { owner: owner })
        var overlay = overlayOf(window)
        ;(data.overlay ? overlay : window).close()
        compare(player.callCount("close"), 1)
        compare(window.visible, true)
        // The real player turns inactive on close; the window then hides.
        player.update({ active: false })
        tryCompare(window, "visible", false)
        // It comes back with the next playback.
        player.update(playing(channel))
        tryCompare(window, "visible", true)
        tryCompare(overlay, "visible", true)
    }

    function test_closesWhenTheApplicationShutsDown() {
        var window = openPlayer(playing(movie), { owner: owner })
        owner.shuttingDown = true
        window.close()
        compare(player.callCount("close"), 1)
        tryCompare(window, "visible", false)
    }

    function test_escapeStepsBackOneLevelAtATime() {
        var window = openPlayer(playing(movie, { fullScreen: true }))
        var overlay = overlayOf(window)
        tryCompare(window, "visibility", Window.FullScreen)
        var settings = openPanelOf(window, "playerSettingsAction", "playerSettingsMenu")

        keyClick(Qt.Key_Escape)
        tryCompare(settings, "visible", false)
        compare(overlay.dismissed, false)
        compare(player.callCount("setFullScreen"), 0)

        keyClick(Qt.Key_Escape)
        compare(overlay.dismissed, true)
        compare(overlay.chromeVisible, false)
        compare(player.callCount("setFullScreen"), 0)

        keyClick(Qt.Key_Escape)
        compare(player.calls("setFullScreen"), [[false]])
        compare(player.callCount("close"), 0)

        // As the real player: full screen left, the controls gone idle.
        player.update({ fullScreen: false, controlsVisible: false })
        keyClick(Qt.Key_Escape)
        compare(player.callCount("close"), 1)
    }

    // Leaving full screen brings the controls back, so Escape hides them first.
    function test_escapeAfterLeavingFullScreenHidesTheControlsAgain() {
        var window = openPlayer(playing(movie, { fullScreen: true }))
        var overlay = overlayOf(window)
        overlay.dismissed = true
        player.update({ fullScreen: false })
        compare(overlay.dismissed, false)
        keyClick(Qt.Key_Escape)
        compare(overlay.dismissed, true)
        compare(player.callCount("close"), 0)
    }

    function test_escapeCancelsACountdownFirst() {
        var window = openPlayer(playing(episode, { nextCountdown: 4, nextItem: followingEpisode, fullScreen: true }))
        player.clearCalls()
        keyClick(Qt.Key_Escape)
        compare(player.callNames().filter(function (name) { return name !== "interact" }), ["cancelNext"])
    }

    function test_escapeOnTheVideoSurface() {
        var window = openPlayer(playing(movie))
        window.requestActivate()
        tryCompare(window, "active", true)
        tryCompare(child(window, "nativeVideoSurface"), "activeFocus", true)
        player.update({ playing: false })
        keyClick(Qt.Key_Escape)
        compare(player.callCount("close"), 1)
    }

    function test_escapeWhilePausedLeavesFullScreen() {
        var window = openPlayer(playing(movie, { playing: false, fullScreen: true }))
        keyClick(Qt.Key_Escape)
        compare(player.calls("setFullScreen"), [[false]])
        compare(overlayOf(window).dismissed, false)
    }

    function test_singleClickPausesAfterTheDoubleClickInterval() {
        var window = openPlayer(playing(movie))
        var overlay = overlayOf(window)
        var area = child(window, "videoPointerArea")
        var timer = child(window, "videoSingleClickTimer")
        compare(timer.interval, Qt.styleHints.mouseDoubleClickInterval)
        overlay.dismissed = true
        mouseClick(area, 600, 400)
        compare(overlay.dismissed, false)
        verify(player.callCount("interact") > 0)
        compare(timer.running, true)
        compare(player.callCount("togglePause"), 0)
        tryVerify(function () { return player.callCount("togglePause") === 1 })
        compare(timer.running, false)
    }

    function test_doubleClickOnlyChangesFullScreen() {
        var window = openPlayer(playing(movie))
        var area = child(window, "videoPointerArea")
        var timer = child(window, "videoSingleClickTimer")
        mouseDoubleClickSequence(area, 600, 400)
        compare(timer.running, false)
        compare(player.calls("setFullScreen"), [[true]])
        compare(player.callCount("togglePause"), 0)
    }

    function test_singleClickTimerDoesNothingOnceInactive() {
        var window = openPlayer(playing(movie))
        var timer = child(window, "videoSingleClickTimer")
        mouseClick(child(window, "videoPointerArea"), 600, 400)
        compare(timer.running, true)
        player.update({ active: false })
        compare(timer.running, false)
    }

    function test_pointerJitterIsIgnored() {
        compare(createTemporaryObject(playerComponent, null).lastPointerPosition, Qt.point(-100000, -100000))
        var window = openPlayer(playing(movie))
        var overlay = overlayOf(window)
        window.pointerMoved(300.25, 200.75)
        compare(window.lastPointerPosition, Qt.point(300.25, 200.75))
        player.clearCalls()
        overlay.dismissed = true

        window.pointerMoved(300.6, 201.2)
        compare(player.callCount("interact"), 0)
        compare(overlay.dismissed, true)
        compare(window.lastPointerPosition, Qt.point(300.25, 200.75))

        window.pointerMoved(300.75, 200.75)
        compare(player.callCount("interact"), 1)
        compare(overlay.dismissed, false)

        window.pointerMoved(300.75, 200.2)
        compare(player.callCount("interact"), 2)
    }

    // The native window reports motion over the video in global coordinates.
    function test_pointerOverTheVideoIsInteraction() {
        var window = openPlayer(playing(movie))
        var overlay = overlayOf(window)
        overlay.dismissed = true
        player.clearCalls()
        child(window, "nativeVideoSurface").pointerActivity(Qt.point(812.5, 433.5))
        compare(window.lastPointerPosition, Qt.point(812.5, 433.5))
        compare(overlay.dismissed, false)
        compare(player.callNames(), ["interact"])
    }

    function test_pointerOverTheOverlayIsInteraction() {
        var window = openPlayer(playing(movie))
        var area = child(window, "videoPointerArea")
        mouseMove(area, 500, 300)
        player.clearCalls()
        mouseMove(area, 520, 310)
        tryVerify(function () { return player.callCount("interact") > 0 })
        var global = area.mapToGlobal(520, 310)
        compare(window.lastPointerPosition, Qt.point(global.x, global.y))
    }

    function test_keys_data() {
        return [
            { tag: "space", item: "movie", key: Qt.Key_Space, calls: [["togglePause"]] },
            { tag: "left", item: "movie", key: Qt.Key_Left, calls: [["seekBy", -10]] },
            { tag: "right", item: "movie", key: Qt.Key_Right, calls: [["seekBy", 10]] },
            { tag: "left, live", item: "channel", key: Qt.Key_Left, calls: [] },
            { tag: "up", item: "movie", key: Qt.Key_Up, calls: [["setVolume", 90]] },
            { tag: "down", item: "movie", key: Qt.Key_Down, calls: [["setVolume", 80]] },
            { tag: "up, live", item: "channel", key: Qt.Key_Up, calls: [["interact"], ["switchChannel", -1]] },
            { tag: "down, live", item: "channel", key: Qt.Key_Down, calls: [["interact"], ["switchChannel", 1]] },
            { tag: "f", item: "movie", key: Qt.Key_F, calls: [["setFullScreen", true], ["interact"]] },
            { tag: "f11", item: "channel", key: Qt.Key_F11, calls: [["setFullScreen", true], ["interact"]] },
        ]
    }

    // Every call of the player with its arguments, oldest first.
    function playerCalls() {
        var list = []
        var all = player.callNames()
        var seen = {}
        for (var i = 0; i < all.length; ++i) {
            var name = all[i]
            var index = seen[name] || 0
            seen[name] = index + 1
            list.push([name].concat(player.calls(name)[index]))
        }
        return list
    }

    function test_keys(data) {
        openPlayer(playing(data.item === "movie" ? movie : channel))
        player.clearCalls()
        keyClick(data.key)
        compare(playerCalls(), data.calls)
    }

    function test_keysNeedAnActivePlayerAndAFocusedPlayerWindow() {
        var window = openPlayer(playing(movie))
        verify(window.shortcutsEnabled)
        var other = createTemporaryObject(otherWindowComponent, null)
        other.requestActivate()
        tryVerify(function () { return desktopFocusedWindow === other })
        compare(window.shortcutsEnabled, false)
        player.clearCalls()
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_F)
        compare(player.callNames(), [])

        window.requestActivate()
        tryVerify(function () { return desktopFocusedWindow === window })
        compare(window.ownsActiveWindow, true)
        keyClick(Qt.Key_Space)
        compare(player.callNames(), ["togglePause"])
        player.update({ active: false })
        compare(window.shortcutsEnabled, false)
    }

    function test_keysOffWhileAPanelIsOpen() {
        var window = openPlayer(playing(movie))
        openPanelOf(window, "playerAudioAction", "playerAudioMenu")
        compare(window.shortcutsEnabled, false)
        player.clearCalls()
        keyClick(Qt.Key_F)
        keyClick(Qt.Key_Left)
        compare(player.callCount("setFullScreen"), 0)
        compare(player.callCount("seekBy"), 0)
    }

    // A slider reached with Tab keeps its arrows: the timeline moves by its
    // step and seeks there, instead of the 10 s shortcut.
    function test_focusedTimelineKeepsTheArrowKeys() {
        var window = openPlayer(playing(movie, { positionMs: 60000 }))
        var overlay = overlayOf(window)
        var timeline = child(window, "playerTimeline")
        for (var presses = 0; presses < 10 && !timeline.activeFocus; ++presses)
            keyClick(Qt.Key_Tab)
        compare(timeline.activeFocus, true)
        compare(overlay.controlFocused, true)
        compare(overlay.keyboardFocus, true)
        player.clearCalls()
        keyClick(Qt.Key_Right)
        compare(player.callCount("seekBy"), 0)
        compare(lastCall(player, "seek"), [70000])
        keyClick(Qt.Key_Up)
        compare(player.callCount("setVolume"), 0)
        // F has no condition on the focus.
        keyClick(Qt.Key_F)
        compare(player.calls("setFullScreen"), [[true]])
    }

    function test_focusedButtonKeepsTheSpaceKey() {
        var window = openPlayer(playing(movie, { volume: 40 }))
        var mute = child(window, "playerMuteAction")
        mute.forceActiveFocus(Qt.TabFocusReason)
        compare(overlayOf(window).controlFocused, true)
        player.clearCalls()
        keyClick(Qt.Key_Space)
        compare(player.callCount("togglePause"), 0)
        compare(player.calls("setMuted"), [[true]])
    }

    // A click moves a slider without taking the keys: the viewer who paused
    // with the mouse resumes with Space, and the arrows still seek and set
    // the volume.
    function test_keysAfterAClickOnASlider_data() {
        return [{ tag: "timeline", slider: "playerTimeline" }, { tag: "volume", slider: "playerVolume" }]
    }

    function test_keysAfterAClickOnASlider(data) {
        var window = openPlayer(playing(movie, { volume: 40 }))
        actLikeThePlayer()
        var overlay = overlayOf(window)
        var slider = child(window, data.slider)
        for (var up = slider; up; up = up.parent)
            waitForItemPolished(up)
        mouseClick(slider, slider.width / 4, slider.height / 2)

        keyClick(Qt.Key_Space)
        compare(player.playing, false)
        compare(overlay.chromeVisible, true)
        keyClick(Qt.Key_Space)
        compare(player.playing, true)

        var position = player.positionMs
        keyClick(Qt.Key_Right)
        compare(player.positionMs, position + 10000)
        keyClick(Qt.Key_Left)
        compare(player.positionMs, position)
        var volume = player.volume
        keyClick(Qt.Key_Up)
        compare(player.volume, volume + 5)
        keyClick(Qt.Key_Down)
        compare(player.volume, volume)
    }

    function test_tabBringsTheControlsBack() {
        var window = openPlayer(playing(movie))
        var overlay = overlayOf(window)
        overlay.dismissed = true
        player.clearCalls()
        keyClick(Qt.Key_Tab)
        compare(overlay.dismissed, false)
        verify(player.callCount("interact") > 0)
        tryVerify(function () { return overlay.controlFocused })
    }

    // Keyboard focus on a control keeps the chrome up after the player's
    // idle hide; Escape still puts it away.
    function test_keyboardFocusKeepsTheChrome() {
        var window = openPlayer(playing(movie))
        var overlay = overlayOf(window)
        child(window, "playerSeekAheadAction").forceActiveFocus(Qt.TabFocusReason)
        player.update({ controlsVisible: false })
        compare(overlay.chromeVisible, true)
        keyClick(Qt.Key_Escape)
        compare(overlay.dismissed, true)
        compare(overlay.chromeVisible, false)
    }

    function test_focusMovingToAControlKeepsTheControlsUp() {
        var window = openPlayer(playing(movie))
        player.clearCalls()
        child(window, "playerSettingsAction").forceActiveFocus(Qt.TabFocusReason)
        compare(player.callCount("interact"), 1)
    }

    // The next-episode card keeps its clicks from the video under it, which
    // would cancel the countdown and play the finished episode again.
    function test_clickOnTheNextEpisodeCardKeepsTheCountdown_data() {
        return [
            { tag: "title", target: "playerNextTitle", double: false },
            { tag: "countdown text", target: "playerNextCountdown", double: false },
            { tag: "padding", target: "", double: false },
            { tag: "double click", target: "playerNextTitle", double: true },
        ]
    }

    function test_clickOnTheNextEpisodeCardKeepsTheCountdown(data) {
        var window = openPlayer(playing(episode, { nextItem: followingEpisode }))
        actLikeThePlayer()
        finishEpisode()
        var card = child(window, "playerNextEpisodeCard")
        compare(card.visible, true)
        var requests = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'playRequested' }", testCase)
        requests.target = player

        // Moving over the card is still interaction.
        var target = data.target === "" ? card : child(card, data.target)
        var x = data.target === "" ? 6 : 10
        mouseMove(target, x, 4)
        player.clearCalls()
        mouseMove(target, x + 4, 6)
        tryVerify(function () { return player.callCount("interact") > 0 })

        if (data.double)
            mouseDoubleClickSequence(target, x + 4, 6)
        else
            mouseClick(target, x + 4, 6)
        compare(child(window, "videoSingleClickTimer").running, false)
        compare(player.callNames().filter(function (name) { return name !== "interact" }), [])
        compare(player.nextCountdown, 5)

        // The countdown goes on to the next episode.
        for (var second = 0; second < 5; ++second)
            countdownSecond()
        compare(requests.count, 1)
        compare(requests.signalArguments[0][0], followingEpisode)
        compare(player.active, false)
    }

    function test_nextEpisodeCardButtons_data() {
        return [
            { tag: "Şimdi izle", action: "playerPlayNextAction", requested: 1 },
            { tag: "İptal", action: "playerCancelNextAction", requested: 0 },
        ]
    }

    function test_nextEpisodeCardButtons(data) {
        var window = openPlayer(playing(episode, { nextItem: followingEpisode }))
        actLikeThePlayer()
        finishEpisode()
        var requests = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'playRequested' }", testCase)
        requests.target = player
        clickOn(child(window, data.action))
        compare(requests.count, data.requested)
        compare(child(window, "playerNextEpisodeCard").visible, false)
        for (var second = 0; second < 5; ++second)
            countdownSecond()
        compare(requests.count, data.requested)
        compare(player.active, data.requested === 0)
    }

    function test_chromeFadesOutAndComesBackAtOnce() {
        var window = openPlayer(playing(movie))
        var overlay = overlayOf(window)
        var header = child(window, "playerHeader")
        var footer = child(window, "playerFooter")
        compare(header.opacity, 1)
        compare(header.enabled, true)
        player.update({ controlsVisible: false })
        compare(overlay.chromeVisible, false)
        compare(header.enabled, false)
        compare(footer.enabled, false)
        verify(header.opacity > 0.5, "the fade-out starts from the full chrome")
        tryCompare(header, "opacity", 0)
        compare(header.visible, false)
        compare(footer.opacity, 0)
        player.update({ controlsVisible: true })
        compare(header.opacity, 1)
        compare(footer.opacity, 1)
        compare(header.enabled, true)
    }

    function test_chromeStaysForErrorsCountdownsAndPanels_data() {
        return [
            { tag: "error", state: { error: "Yayın açılamadı. Daha sonra tekrar deneyebilirsin.", playing: false } },
            { tag: "countdown", state: { nextCountdown: 3 } },
        ]
    }

    function test_chromeStaysForErrorsCountdownsAndPanels(data) {
        var window = openPlayer(playing(episode, { nextItem: followingEpisode }))
        var overlay = overlayOf(window)
        overlay.dismissed = true
        player.update({ controlsVisible: false })
        compare(overlay.chromeVisible, false)
        player.update(data.state)
        compare(overlay.chromeVisible, true)
    }

    function test_fullScreenChangeClearsDismissed() {
        var window = openPlayer(playing(movie))
        var overlay = overlayOf(window)
        overlay.dismissed = true
        player.update({ fullScreen: true })
        compare(overlay.dismissed, false)
        tryCompare(window, "visibility", Window.FullScreen)
    }

    function test_stoppingClosesEverything() {
        var window = openPlayer(playing(channel))
        var overlay = overlayOf(window)
        var guide = openPanelOf(window, "playerGuideAction", "playerGuideMenu")
        compare(window.programmeItemID, "3001")
        overlay.dismissed = true
        player.update({ active: false })
        compare(guide.visible, false)
        compare(overlay.dismissed, false)
        compare(window.programmeItemID, "")
    }

    // The texts and button labels the viewer sees under `root`: a popup's
    // contents, or an item's visible descendants.
    function shownTexts(root) {
        var texts = []
        function collect(item) {
            if (!item || !item.visible)
                return
            if (typeof item.text === "string" && item.text !== "")
                texts.push(item.text)
            if (typeof item.accessibleLabel === "string" && item.accessibleLabel !== "")
                texts.push(item.accessibleLabel)
            for (var i = 0; i < item.children.length; ++i)
                collect(item.children[i])
        }
        collect(root.children !== undefined ? root : root.contentItem)
        return texts
    }

    // Where each text shows, and in which state of the window.
    function test_texts_data() {
        var error = { error: "Yayın açılamadı. Daha sonra tekrar deneyebilirsin.", playing: false }
        var settings = ["playerSettingsAction", "playerSettingsMenu"]
        return [
            { tag: "error", item: "movie", state: error, within: "playerErrorPanel", text: "Oynatma durdu" },
            { tag: "programme on air", item: "channel", panel: ["playerGuideAction", "playerGuideMenu"],
              within: "playerGuideMenu", text: "Yayında" },
            { tag: "guide title", item: "channel", panel: ["playerGuideAction", "playerGuideMenu"],
              within: "playerGuideMenu", text: "Yayın akışı" },
            { tag: "aspect", item: "movie", panel: settings, within: "playerSettingsMenu", text: "Görüntü oranı" },
            { tag: "settings title", item: "channel", panel: settings, within: "playerSettingsMenu",
              text: "Oynatıcı" },
            { tag: "rate", item: "movie", panel: settings, within: "playerSettingsMenu", text: "Oynatma hızı" },
            { tag: "keys hint", item: "channel", panel: settings, within: "playerSettingsMenu",
              text: "Boşluk  Oynat / duraklat" },
            { tag: "close", item: "movie", within: "playerHeader", text: "Oynatıcıyı kapat" },
            { tag: "live badge", item: "channel", within: "playerLiveBadge", text: "Canlı" },
            { tag: "previous channel", item: "channel", within: "playerTools", text: "Önceki kanal" },
            { tag: "next channel", item: "channel", within: "playerTools", text: "Sonraki kanal" },
            { tag: "seek back", item: "movie", within: "playerTools", text: "10 saniye geri sar" },
            { tag: "seek ahead", item: "movie", within: "playerTools", text: "10 saniye ileri sar" },
            { tag: "subtitles", item: "channel", within: "playerTools", text: "Altyazılar" },
            { tag: "episodes", item: "episode", within: "playerTools", text: "Sezonlar ve bölümler" },
            { tag: "guide", item: "channel", within: "playerTools", text: "Yayın akışı" },
            { tag: "episodes panel", item: "episode", panel: ["playerEpisodesAction", "playerEpisodeMenu"],
              within: "playerEpisodeMenu", text: "Bölümler" },
        ]
    }

    function test_texts(data) {
        repository.update({ programmes: [
            { title: "Akşam Haberleri", startsAt: evening - 3600000, endsAt: evening - 600000 },
            { title: "Gece Belgeseli", startsAt: evening - 600000, endsAt: evening + 3600000 },
        ] })
        var state = playing(testCase[data.item], data.state)
        var window = openPlayer(state, { clock: function () { return testCase.evening } })
        if (data.panel)
            openPanelOf(window, data.panel[0], data.panel[1])
        var within = child(window, data.within)
        tryVerify(function () { return shownTexts(within).indexOf(data.text) >= 0 }, 5000,
                  "\"" + data.text + "\" is not among " + JSON.stringify(shownTexts(within)))
    }

    // A panel, or a pressed slider, holds the controls up in the player.
    function test_heldControls() {
        var window = openPlayer(playing(movie))
        player.clearCalls()
        var menu = openPanelOf(window, "playerSubtitleAction", "playerSubtitleMenu")
        compare(player.calls("holdControls"), [[true]])
        menu.close()
        tryCompare(menu, "visible", false)
        compare(player.calls("holdControls"), [[true], [false]])

        var volume = child(window, "playerVolume")
        mousePress(volume, volume.width / 2, volume.height / 2)
        compare(lastCall(player, "holdControls"), [true])
        mouseRelease(volume, volume.width / 2, volume.height / 2)
        compare(lastCall(player, "holdControls"), [false])
        compare(player.callCount("holdControls"), 4)
    }
}
