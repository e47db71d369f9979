import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Zenvaro.Native 1.0
import "CatalogText.js" as CatalogText

// The player's screen: the video window, which holds the native surface
// libVLC draws into, and over it the frameless overlay window with every
// control (the native child window would cover anything drawn in the video
// window itself). It shows itself while the player is active.
Window {
    id: playerWindow

    objectName: "playerWindow"

    property var owner: null

    // Declared for the shell, which opens the series it names.
    signal seriesRequested(var media)

    readonly property bool playbackActive: player.active
    readonly property bool playbackFullScreen: player.fullScreen
    readonly property bool ownsActiveWindow: !!desktopFocusedWindow
        && (desktopFocusedWindow === playerWindow || desktopFocusedWindow === overlay)
    property point lastPointerPosition: Qt.point(-100000, -100000)
    property string programmeItemID
    property real guideTime: 0
    readonly property var currentProgramme: programmeAt(player.live ? repository.programmes : [], guideTime)
    property int lastVolume: 85
    // The clock of the guide timer, ms since the epoch; tests put their own here.
    property var clock: function () { return Date.now() }

    readonly property bool shortcutsEnabled: player.active && ownsActiveWindow && !overlay.menuOpen
    readonly property bool playbackKeysEnabled: shortcutsEnabled && !overlay.controlFocused
    readonly property bool playingEpisode: CatalogText.textOf(player.item.kind) === "episode"

    // Held as text, so that the menus keep their items while the player's
    // state ticks on with the same tracks.
    readonly property string audioEntriesText: JSON.stringify(trackEntries(player.audioTracks, false))
    readonly property var audioEntries: JSON.parse(audioEntriesText)
    readonly property string subtitleEntriesText: JSON.stringify(trackEntries(player.subtitleTracks, true))
    readonly property var subtitleEntries: JSON.parse(subtitleEntriesText)

    function programmeAt(programmes, time) {
        for (var i = 0; i < programmes.length; ++i) {
            var programme = programmes[i]
            if (CatalogText.onAir(programme, time))
                return programme
        }
        return ({})
    }

    function clockText(ms) {
        var total = Math.max(0, Math.floor(Number(ms) / 1000)) || 0
        var hours = Math.floor(total / 3600)
        var minutes = Math.floor(total % 3600 / 60)
        var seconds = total % 60
        var secondsText = (seconds < 10 ? "0" : "") + seconds
        if (hours > 0)
            return hours + ":" + (minutes < 10 ? "0" : "") + minutes + ":" + secondsText
        return minutes + ":" + secondsText
    }

    function trackName(track, index) {
        if (typeof track === "string")
            return track
        if (track && typeof track === "object") {
            var names = [track.title, track.name, track.label]
            for (var i = 0; i < names.length; ++i) {
                if (CatalogText.textOf(names[i]) !== "")
                    return String(names[i])
            }
        }
        return "Parça " + (index + 1)
    }

    function trackId(track, index) {
        if (track && typeof track === "object" && track.id !== undefined && track.id !== null)
            return Number(track.id)
        return index
    }

    function trackEntries(tracks, subtitles) {
        var entries = []
        if (subtitles)
            entries.push({ label: "Kapalı", id: -1, enabled: true, checkable: true })
        var list = tracks || []
        for (var i = 0; i < list.length; ++i) {
            var id = trackId(list[i], i)
            if (subtitles && id === -1)
                continue
            entries.push({ label: trackName(list[i], i), id: id, enabled: true, checkable: true })
        }
        if (!subtitles && entries.length === 0)
            entries.push({ label: "Kullanılabilir parça bulunamadı.", id: -1, enabled: false, checkable: false })
        return entries
    }

    function adjustVolume(value) {
        var volume = Math.max(0, Math.min(100, Math.round(value)))
        if (volume > 0)
            lastVolume = volume
        player.setVolume(volume)
        if (volume > 0 && player.muted)
            player.setMuted(false)
        overlay.dismissed = false
    }

    function toggleMute() {
        if (player.volume === 0)
            adjustVolume(lastVolume)
        else
            player.setMuted(!player.muted)
    }

    function togglePlayback() {
        overlay.dismissed = false
        if (player.nextCountdown > 0)
            player.cancelNext()
        player.togglePause()
    }

    function seekBy(seconds) {
        overlay.dismissed = false
        if (player.nextCountdown > 0)
            player.cancelNext()
        player.seekBy(seconds)
    }

    function changeChannel(offset) {
        overlay.dismissed = false
        player.interact()
        player.switchChannel(offset)
    }

    function toggleFullScreen() {
        player.setFullScreen(!player.fullScreen)
    }

    // Escape steps back one level at a time.
    function escapePressed() {
        if (overlay.menuOpen)
            return // the panel closes itself
        if (player.nextCountdown > 0)
            player.cancelNext()
        else if (player.playing && overlay.chromeVisible)
            overlay.dismissed = true
        else if (player.fullScreen)
            player.setFullScreen(false)
        else
            player.close()
    }

    // Global coordinates; a move of less than half a pixel both ways is
    // pointer jitter, not the viewer.
    function pointerMoved(x, y) {
        if (Math.abs(x - lastPointerPosition.x) < 0.5 && Math.abs(y - lastPointerPosition.y) < 0.5)
            return
        lastPointerPosition = Qt.point(x, y)
        overlay.dismissed = false
        player.interact()
    }

    // The overlay is shown while the video window is, unless minimised. It is
    // set rather than bound, and hidden before the video window: Qt ignores
    // hiding a window whose transient parent is already hidden.
    function syncOverlay() {
        overlay.visible = visible && visibility !== Window.Minimized
    }

    function applyVisibility() {
        if (!player.active) {
            overlay.visible = false
            hide()
        }
        else if (player.fullScreen)
            showFullScreen()
        else
            showNormal()
    }

    function closePanels() {
        audioMenu.close()
        subtitleMenu.close()
        episodesPanel.close()
        settingsPanel.close()
        guidePanel.close()
    }

    function openPanel(panel, trigger) {
        panel.trigger = trigger
        panel.open()
        player.interact()
    }

    function openEpisodes(trigger) {
        var item = player.item
        var detail = repository.seriesDetail
        var shown = detail && detail.series ? CatalogText.textOf(detail.series.id) : ""
        if (shown !== CatalogText.textOf(item.seriesID)) {
            repository.showSeries({ id: item.seriesID, kind: "series",
                                    title: CatalogText.textOf(item.seriesTitle) || player.title, scope: item.scope })
        }
        openPanel(episodesPanel, trigger)
    }

    // The player closes; the window itself goes only when the application does.
    function closeRequested(close) {
        player.close()
        close.accepted = !!owner && owner.shuttingDown === true
        if (close.accepted)
            overlay.visible = false
    }

    title: player.title !== "" ? player.title + " · Zenvaro Pro" : "Zenvaro Pro"
    x: owner ? owner.x : 100
    y: owner ? owner.y : 100
    width: owner ? owner.width : 1280
    height: owner ? owner.height : 800
    minimumWidth: 900
    minimumHeight: 620
    color: "black"
    transientParent: owner
    visible: false

    onVisibleChanged: {
        syncOverlay()
        if (visible)
            requestActivate()
    }
    onVisibilityChanged: syncOverlay()
    onClosing: (close) => closeRequested(close)
    onPlaybackActiveChanged: {
        if (!playbackActive) {
            singleClickTimer.stop()
            overlay.dismissed = false
            closePanels()
            programmeItemID = ""
        }
        Qt.callLater(applyVisibility)
    }
    onPlaybackFullScreenChanged: {
        overlay.dismissed = false
        Qt.callLater(applyVisibility)
    }
    Component.onCompleted: applyVisibility()

    Connections {
        target: player

        function onStateChanged() {
            if (!player.active || !player.live)
                return
            var id = CatalogText.textOf(player.item.id)
            if (id !== playerWindow.programmeItemID) {
                playerWindow.programmeItemID = id
                repository.loadEpg(player.item)
            }
        }
    }

    Timer {
        id: guideTimer
        objectName: "playerGuideTimer"
        interval: 30000
        repeat: true
        triggeredOnStart: true
        running: player.active && player.live
        onTriggered: playerWindow.guideTime = playerWindow.clock()
    }

    Timer {
        id: singleClickTimer
        objectName: "videoSingleClickTimer"
        interval: Qt.styleHints.mouseDoubleClickInterval
        onTriggered: {
            if (player.active)
                playerWindow.togglePlayback()
        }
    }

    Shortcut {
        objectName: "playerPauseShortcut"
        context: Qt.ApplicationShortcut
        sequence: "Space"
        enabled: playerWindow.playbackKeysEnabled
        onActivated: playerWindow.togglePlayback()
    }

    Shortcut {
        context: Qt.ApplicationShortcut
        sequence: "Left"
        enabled: playerWindow.playbackKeysEnabled && !player.live
        onActivated: playerWindow.seekBy(-10)
    }

    Shortcut {
        context: Qt.ApplicationShortcut
        sequence: "Right"
        enabled: playerWindow.playbackKeysEnabled && !player.live
        onActivated: playerWindow.seekBy(10)
    }

    Shortcut {
        context: Qt.ApplicationShortcut
        sequences: ["F", "F11"]
        enabled: playerWindow.shortcutsEnabled
        onActivated: {
            playerWindow.toggleFullScreen()
            player.interact()
        }
    }

    Shortcut {
        context: Qt.ApplicationShortcut
        sequence: "Up"
        enabled: playerWindow.playbackKeysEnabled
        onActivated: {
            if (player.live)
                playerWindow.changeChannel(-1)
            else
                playerWindow.adjustVolume(player.volume + 5)
        }
    }

    Shortcut {
        context: Qt.ApplicationShortcut
        sequence: "Down"
        enabled: playerWindow.playbackKeysEnabled
        onActivated: {
            if (player.live)
                playerWindow.changeChannel(1)
            else
                playerWindow.adjustVolume(player.volume - 5)
        }
    }

    NativeVideoSurface {
        id: surface
        objectName: "nativeVideoSurface"
        anchors.fill: parent
        playbackController: player
        mousePassthrough: false
        focus: true
        onSurfaceHandleChanged: player.setSurface(surfaceHandle)
        onPointerActivity: (position) => playerWindow.pointerMoved(position.x, position.y)
        Keys.onEscapePressed: playerWindow.escapePressed()
    }

    Window {
        id: overlay

        objectName: "playerOverlay"

        property bool dismissed: false
        readonly property bool menuOpen: audioMenu.visible || subtitleMenu.visible || episodesPanel.visible
            || settingsPanel.visible || guidePanel.visible
        readonly property bool controlFocused: isPlayerControl(activeFocusItem)
        readonly property bool keyboardFocus: controlFocused && !!activeFocusItem && activeFocusItem.visualFocus === true
        readonly property bool chromeVisible: menuOpen || player.nextCountdown > 0 || player.error !== ""
            || (!dismissed && (player.controlsVisible || keyboardFocus))
        readonly property bool held: menuOpen || timeline.pressed || volumeSlider.pressed
        property real chromeOpacity: 1

        // A control that keeps its own keys: one that says so, or one inside it.
        function isPlayerControl(focused) {
            for (var item = focused; item && item !== contentItem; item = item.parent) {
                if (item.handlesPlaybackKeys === true || item === timeline || item === volumeSlider)
                    return true
            }
            return false
        }

        // Below the trigger, kept 12 px inside the overlay.
        function panelX(panel) {
            var trigger = panel.trigger
            if (!trigger)
                return 12
            void (trigger.x + tools.x + tools.width + footerContents.x)
            var left = trigger.mapToItem(overlayContent, 0, 0).x
            return Math.max(12, Math.min(overlayContent.width - 12 - panel.width, left))
        }

        // 10 px above the timeline, or above the trigger without one.
        function panelY(panel) {
            var trigger = panel.trigger
            if (!trigger)
                return 12
            void (footer.y + footer.height + timelineRow.y + tools.y + trigger.y)
            var top = timelineRow.visible ? timelineRow.mapToItem(overlayContent, 0, 0).y
                                          : trigger.mapToItem(overlayContent, 0, 0).y
            return Math.max(12, Math.min(overlayContent.height - 12 - panel.height, top - 10 - panel.height))
        }

        transientParent: playerWindow
        flags: Qt.Tool | Qt.FramelessWindowHint | Qt.NoDropShadowWindowHint
        // Alpha 1, not 0: the whole overlay takes the mouse instead of letting
        // clicks through to the video.
        color: "#01000000"
        title: playerWindow.title
        x: playerWindow.x
        y: playerWindow.y
        width: playerWindow.width
        height: playerWindow.height

        onVisibleChanged: {
            if (visible) {
                raise()
                requestActivate()
            }
        }
        onClosing: (close) => playerWindow.closeRequested(close)
        onHeldChanged: player.holdControls(held)
        // A closed panel leaves the keys to the overlay (Escape, Tab), not to
        // the window's bare content item.
        onMenuOpenChanged: {
            if (!menuOpen)
                overlayContent.forceActiveFocus()
        }
        onActiveFocusItemChanged: {
            var item = activeFocusItem
            if (!isPlayerControl(item))
                return
            if (item.focusReason === Qt.TabFocusReason || item.focusReason === Qt.BacktabFocusReason)
                dismissed = false
            if (chromeVisible)
                player.interact()
        }
        // The chrome fades out and comes back at once.
        onChromeVisibleChanged: {
            if (chromeVisible) {
                chromeFade.stop()
                chromeOpacity = 1
            } else {
                chromeFade.start()
            }
        }
        Component.onCompleted: chromeOpacity = chromeVisible ? 1 : 0

        NumberAnimation {
            id: chromeFade
            target: overlay
            property: "chromeOpacity"
            to: 0
            duration: 160
            easing.type: Easing.OutQuad
        }

        FocusScope {
            id: overlayContent
            anchors.fill: parent
            focus: true

            Keys.onEscapePressed: playerWindow.escapePressed()
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                    overlay.dismissed = false
                    player.interact()
                }
                event.accepted = false
            }

            HoverHandler {
                id: videoHover
                objectName: "videoHover"
                onPointChanged: {
                    // The hover also ends while the window is torn down.
                    if (!hovered || !playerWindow)
                        return
                    var global = overlayContent.mapToGlobal(point.position.x, point.position.y)
                    playerWindow.pointerMoved(global.x, global.y)
                }
            }

            MouseArea {
                id: pointerArea
                objectName: "videoPointerArea"
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton
                onPositionChanged: (mouse) => {
                    var global = mapToGlobal(mouse.x, mouse.y)
                    playerWindow.pointerMoved(global.x, global.y)
                }
                onClicked: {
                    overlay.dismissed = false
                    player.interact()
                    singleClickTimer.restart()
                }
                onDoubleClicked: {
                    singleClickTimer.stop()
                    playerWindow.toggleFullScreen()
                }
            }

            PlayerHeader {
                objectName: "playerHeader"
                width: parent.width
                programmeTitle: CatalogText.textOf(playerWindow.currentProgramme.title)
                enabled: overlay.chromeVisible
                opacity: overlay.chromeOpacity
                visible: opacity > 0
            }

            PlayerStatus {
                objectName: "playerStatus"
                anchors.centerIn: parent
                textWidth: Math.min(410, overlay.width - 80)
            }

            PlayerNextCard {
                objectName: "playerNextEpisodeCard"
                anchors.right: parent.right
                anchors.rightMargin: 28
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 150
            }

            Rectangle {
                id: footer
                objectName: "playerFooter"
                anchors.bottom: parent.bottom
                width: parent.width
                height: footerContents.height + 51
                enabled: overlay.chromeVisible
                opacity: overlay.chromeOpacity
                visible: opacity > 0
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: "#e0000000" }
                }

                Column {
                    id: footerContents
                    x: 26
                    width: parent.width - 52
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 17
                    spacing: 9

                    RowLayout {
                        id: timelineRow
                        visible: !player.live
                        width: parent.width
                        spacing: 12

                        PlayerText {
                            objectName: "playerElapsed"
                            text: playerWindow.clockText(timeline.pressed ? timeline.value : player.positionMs)
                            color: "white"
                        }

                        PlayerSlider {
                            id: timeline
                            objectName: "playerTimeline"

                            property real pendingSeek: 0

                            Layout.fillWidth: true
                            from: 0
                            to: Math.max(1, player.durationMs)
                            stepSize: 10000
                            tint: "#ff5261"
                            enabled: player.durationMs > 0
                            Accessible.name: "Oynatma konumu"

                            Binding on value {
                                when: !timeline.pressed
                                value: player.positionMs
                                restoreMode: Binding.RestoreNone
                            }

                            onMoved: {
                                pendingSeek = value
                                if (player.nextCountdown > 0)
                                    player.cancelNext()
                                player.interact()
                                if (!pressed)
                                    player.seek(Math.round(value))
                            }
                            onPressedChanged: {
                                if (pressed)
                                    pendingSeek = value
                                else
                                    player.seek(Math.round(pendingSeek))
                                player.interact()
                            }
                        }

                        PlayerText {
                            objectName: "playerDuration"
                            text: playerWindow.clockText(player.durationMs)
                            color: "#b8ffffff"
                        }
                    }

                    RowLayout {
                        id: tools
                        objectName: "playerTools"
                        width: parent.width
                        spacing: 8

                        PlayerToolButton {
                            objectName: "playerPlaybackAction"
                            prominent: true
                            iconName: player.playing ? "pause" : "play"
                            accessibleLabel: player.playing ? "Duraklat" : "Oynat"
                            onClicked: playerWindow.togglePlayback()
                        }

                        PlayerToolButton {
                            objectName: "playerPreviousChannelAction"
                            visible: player.live
                            iconName: "previousChannel"
                            accessibleLabel: "Önceki kanal"
                            onClicked: playerWindow.changeChannel(-1)
                        }

                        PlayerToolButton {
                            objectName: "playerNextChannelAction"
                            visible: player.live
                            iconName: "nextChannel"
                            accessibleLabel: "Sonraki kanal"
                            onClicked: playerWindow.changeChannel(1)
                        }

                        PlayerToolButton {
                            objectName: "playerSeekBackAction"
                            visible: !player.live
                            enabled: player.durationMs > 0
                            iconName: "seekBack"
                            accessibleLabel: "10 saniye geri sar"
                            onClicked: playerWindow.seekBy(-10)
                        }

                        PlayerToolButton {
                            objectName: "playerSeekAheadAction"
                            visible: !player.live
                            enabled: player.durationMs > 0
                            iconName: "seekAhead"
                            accessibleLabel: "10 saniye ileri sar"
                            onClicked: playerWindow.seekBy(10)
                        }

                        PlayerToolButton {
                            objectName: "playerNextEpisodeAction"
                            visible: playerWindow.playingEpisode && CatalogText.textOf(player.nextItem.id) !== ""
                            iconName: "next"
                            accessibleLabel: "Sonraki bölüm"
                            onClicked: player.playNext()
                        }

                        PlayerToolButton {
                            objectName: "playerMuteAction"
                            readonly property bool silent: player.muted || player.volume === 0
                            iconName: silent ? "muted" : "volume"
                            accessibleLabel: silent ? "Sesi aç" : "Sesi kapat"
                            onClicked: playerWindow.toggleMute()
                        }

                        PlayerSlider {
                            id: volumeSlider
                            objectName: "playerVolume"
                            Layout.preferredWidth: 64
                            from: 0
                            to: 100
                            stepSize: 1
                            Accessible.name: "Ses seviyesi"
                            onMoved: playerWindow.adjustVolume(value)

                            Binding on value {
                                when: !volumeSlider.pressed
                                value: player.volume
                                restoreMode: Binding.RestoreNone
                            }
                        }

                        Item {
                            Layout.fillWidth: true
                            Layout.minimumWidth: 4
                        }

                        PlayerToolButton {
                            id: audioButton
                            objectName: "playerAudioAction"
                            iconName: "audio"
                            accessibleLabel: "Ses parçaları"
                            onClicked: playerWindow.openPanel(audioMenu, audioButton)
                        }

                        PlayerToolButton {
                            id: subtitleButton
                            objectName: "playerSubtitleAction"
                            iconName: "subtitles"
                            accessibleLabel: "Altyazılar"
                            onClicked: playerWindow.openPanel(subtitleMenu, subtitleButton)
                        }

                        PlayerToolButton {
                            id: episodesButton
                            objectName: "playerEpisodesAction"
                            visible: playerWindow.playingEpisode
                            iconName: "episodes"
                            accessibleLabel: "Sezonlar ve bölümler"
                            onClicked: playerWindow.openEpisodes(episodesButton)
                        }

                        PlayerToolButton {
                            id: guideButton
                            objectName: "playerGuideAction"
                            visible: player.live
                            iconName: "guide"
                            accessibleLabel: "Yayın akışı"
                            onClicked: playerWindow.openPanel(guidePanel, guideButton)
                        }

                        PlayerToolButton {
                            id: settingsButton
                            objectName: "playerSettingsAction"
                            iconName: "settings"
                            accessibleLabel: "Oynatıcı ayarları"
                            onClicked: playerWindow.openPanel(settingsPanel, settingsButton)
                        }

                        PlayerToolButton {
                            objectName: "playerFullscreenAction"
                            iconName: player.fullScreen ? "exitFullscreen" : "fullscreen"
                            accessibleLabel: player.fullScreen ? "Tam ekrandan çık" : "Tam ekran"
                            onClicked: playerWindow.toggleFullScreen()
                        }
                    }
                }
            }

            PlayerTrackMenu {
                id: audioMenu
                objectName: "playerAudioMenu"
                property Item trigger: null
                title: "Ses"
                entries: playerWindow.audioEntries
                selectedId: player.audioTrack
                x: overlay.panelX(audioMenu)
                y: overlay.panelY(audioMenu)
                onChosen: (id) => {
                    player.selectAudio(id)
                    player.interact()
                }
            }

            PlayerTrackMenu {
                id: subtitleMenu
                objectName: "playerSubtitleMenu"
                property Item trigger: null
                title: "Altyazı"
                entries: playerWindow.subtitleEntries
                selectedId: player.subtitleTrack
                x: overlay.panelX(subtitleMenu)
                y: overlay.panelY(subtitleMenu)
                onChosen: (id) => {
                    player.selectSubtitle(id)
                    player.interact()
                }
            }

            PlayerEpisodes {
                id: episodesPanel
                objectName: "playerEpisodeMenu"
                property Item trigger: null
                x: overlay.panelX(episodesPanel)
                y: overlay.panelY(episodesPanel)
            }

            PlayerSettingsPanel {
                id: settingsPanel
                objectName: "playerSettingsMenu"
                property Item trigger: null
                x: overlay.panelX(settingsPanel)
                y: overlay.panelY(settingsPanel)
                onVolumeMoved: (value) => playerWindow.adjustVolume(value)
            }

            PlayerGuidePanel {
                id: guidePanel
                objectName: "playerGuideMenu"
                property Item trigger: null
                guideTime: playerWindow.guideTime
                x: overlay.panelX(guidePanel)
                y: overlay.panelY(guidePanel)
            }
        }
    }
}
