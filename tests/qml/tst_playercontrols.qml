import QtQuick
import QtQuick.Window
import QtTest
import "qrc:/qml"

// The overlay's controls: the tools of each kind, volume and mute, the
// timeline, the track menus, the status and countdown, favourites and the
// helpers behind the labels.
PlayerTestCase {
    id: testCase
    name: "PlayerControls"

    FontMetrics {
        id: clockFont
        font.family: "Segoe UI"
        font.pixelSize: 13
    }

    function shownTools(window) {
        var tools = child(window, "playerTools")
        var names = []
        for (var i = 0; i < tools.children.length; ++i) {
            var item = tools.children[i]
            if (item.visible && item.objectName !== "")
                names.push(item.objectName)
        }
        return names
    }

    function test_toolsOfEachKind_data() {
        var common = ["playerPlaybackAction"]
        return [
            { tag: "movie", item: "movie", next: false,
              tools: ["playerPlaybackAction", "playerSeekBackAction", "playerSeekAheadAction", "playerMuteAction",
                      "playerVolume", "playerAudioAction", "playerSubtitleAction", "playerSettingsAction",
                      "playerFullscreenAction"] },
            { tag: "episode with a next one", item: "episode", next: true,
              tools: ["playerPlaybackAction", "playerSeekBackAction", "playerSeekAheadAction",
                      "playerNextEpisodeAction", "playerMuteAction", "playerVolume", "playerAudioAction",
                      "playerSubtitleAction", "playerEpisodesAction", "playerSettingsAction",
                      "playerFullscreenAction"] },
            { tag: "last episode", item: "episode", next: false,
              tools: ["playerPlaybackAction", "playerSeekBackAction", "playerSeekAheadAction", "playerMuteAction",
                      "playerVolume", "playerAudioAction", "playerSubtitleAction", "playerEpisodesAction",
                      "playerSettingsAction", "playerFullscreenAction"] },
            { tag: "live", item: "channel", next: false,
              tools: ["playerPlaybackAction", "playerPreviousChannelAction", "playerNextChannelAction",
                      "playerMuteAction", "playerVolume", "playerAudioAction", "playerSubtitleAction",
                      "playerGuideAction", "playerSettingsAction", "playerFullscreenAction"] },
        ]
    }

    function test_toolsOfEachKind(data) {
        var item = testCase[data.item]
        var window = openPlayer(playing(item, { nextItem: data.next ? followingEpisode : {} }))
        compare(shownTools(window), data.tools)
        compare(child(window, "playerTimeline").visible, data.item !== "channel")
        compare(child(window, "playerLiveBadge").visible, data.item === "channel")
        compare(child(window, "playerEpisodeLine").visible, data.item === "episode")
    }

    function test_toolClicks_data() {
        return [
            { tag: "play", item: "movie", action: "playerPlaybackAction", calls: ["togglePause"] },
            { tag: "seek back", item: "movie", action: "playerSeekBackAction", calls: ["seekBy"], args: [-10] },
            { tag: "seek ahead", item: "movie", action: "playerSeekAheadAction", calls: ["seekBy"], args: [10] },
            { tag: "previous channel", item: "channel", action: "playerPreviousChannelAction",
              calls: ["switchChannel"], args: [-1] },
            { tag: "next channel", item: "channel", action: "playerNextChannelAction", calls: ["switchChannel"],
              args: [1] },
            { tag: "next episode", item: "episode", action: "playerNextEpisodeAction", calls: ["playNext"] },
            { tag: "full screen", item: "movie", action: "playerFullscreenAction", calls: ["setFullScreen"],
              args: [true] },
            { tag: "close", item: "movie", action: "playerCloseAction", calls: ["close"] },
        ]
    }

    function test_toolClicks(data) {
        var window = openPlayer(playing(testCase[data.item], { nextItem: followingEpisode }))
        var button = child(window, data.action)
        mouseMove(button)
        tryVerify(function () { return button.hovered })
        player.clearCalls()
        clickOn(button)
        var names = player.callNames().filter(function (name) { return name !== "interact" })
        compare(names, data.calls)
        if (data.args)
            compare(lastCall(player, data.calls[0]), data.args)
    }

    function test_hoveringAToolIsInteraction() {
        var window = openPlayer(playing(movie))
        var button = child(window, "playerSettingsAction")
        player.clearCalls()
        mouseMove(button)
        tryVerify(function () { return button.hovered })
        verify(player.callCount("interact") > 0)
    }

    function test_labelsFollowThePlayer() {
        var window = openPlayer(playing(movie, { playing: true, fullScreen: true }))
        var playback = child(window, "playerPlaybackAction")
        var fullScreen = child(window, "playerFullscreenAction")
        var mute = child(window, "playerMuteAction")
        compare([playback.iconName, playback.accessibleLabel, playback.prominent], ["pause", "Duraklat", true])
        compare([fullScreen.iconName, fullScreen.accessibleLabel], ["exitFullscreen", "Tam ekrandan çık"])
        compare([mute.iconName, mute.accessibleLabel], ["volume", "Sesi kapat"])
        player.update({ playing: false, fullScreen: false, muted: true })
        compare([playback.iconName, playback.accessibleLabel], ["play", "Oynat"])
        compare([fullScreen.iconName, fullScreen.accessibleLabel], ["fullscreen", "Tam ekran"])
        compare([mute.iconName, mute.accessibleLabel], ["muted", "Sesi aç"])
        player.update({ muted: false, volume: 0 })
        compare(mute.iconName, "muted")
    }

    function test_seekToolsNeedADuration() {
        var window = openPlayer(playing(movie, { durationMs: 0 }))
        compare(child(window, "playerSeekBackAction").enabled, false)
        compare(child(window, "playerSeekAheadAction").enabled, false)
        compare(child(window, "playerTimeline").enabled, false)
        compare(child(window, "playerTimeline").to, 1)
        player.update({ durationMs: 90000 })
        compare(child(window, "playerSeekAheadAction").enabled, true)
        compare(child(window, "playerTimeline").to, 90000)
    }

    function test_adjustVolume_data() {
        return [
            { tag: "rounds", value: 42.6, muted: false, volume: 43, unmutes: false, last: 43 },
            { tag: "clamps above", value: 150, muted: false, volume: 100, unmutes: false, last: 100 },
            { tag: "clamps below", value: -5, muted: false, volume: 0, unmutes: false, last: 85 },
            { tag: "unmutes", value: 30, muted: true, volume: 30, unmutes: true, last: 30 },
            { tag: "zero stays muted", value: 0, muted: true, volume: 0, unmutes: false, last: 85 },
        ]
    }

    function test_adjustVolume(data) {
        var window = openPlayer(playing(movie, { muted: data.muted }))
        overlayOf(window).dismissed = true
        player.clearCalls()
        window.adjustVolume(data.value)
        compare(player.calls("setVolume"), [[data.volume]])
        compare(player.calls("setMuted"), data.unmutes ? [[false]] : [])
        compare(window.lastVolume, data.last)
        compare(overlayOf(window).dismissed, false)
    }

    function test_muteButton_data() {
        return [
            { tag: "no volume set yet", adjusted: null, muted: true, restored: 85 },
            { tag: "after a volume of 40", adjusted: 40, muted: false, restored: 40 },
        ]
    }

    // With the volume at 0 the button brings back the last volume heard.
    function test_muteButton(data) {
        var window = openPlayer(playing(movie))
        if (data.adjusted !== null)
            window.adjustVolume(data.adjusted)
        player.update({ volume: 0, muted: data.muted })
        player.clearCalls()
        clickOn(child(window, "playerMuteAction"))
        compare(player.calls("setVolume"), [[data.restored]])
        compare(player.calls("setMuted"), data.muted ? [[false]] : [])
    }

    function test_muteButtonWithAVolumeToggles() {
        var window = openPlayer(playing(movie, { volume: 60 }))
        var mute = child(window, "playerMuteAction")
        player.clearCalls()
        clickOn(mute)
        compare(player.calls("setMuted"), [[true]])
        player.update({ muted: true })
        clickOn(mute)
        compare(player.calls("setMuted"), [[true], [false]])
        compare(player.callCount("setVolume"), 0)
    }

    function test_volumeSlider() {
        var window = openPlayer(playing(movie, { volume: 85, muted: true }))
        var volume = child(window, "playerVolume")
        compare([volume.from, volume.to, volume.stepSize, volume.width], [0, 100, 1, 64])
        compare(volume.Accessible.name, "Ses seviyesi")
        compare(volume.value, 85)
        player.update({ volume: 20 })
        compare(volume.value, 20)
        player.clearCalls()
        mouseClick(volume, volume.width - 2, volume.height / 2)
        var set = lastCall(player, "setVolume")[0]
        verify(set > 90, "set " + set)
        compare(player.calls("setMuted"), [[false]])
    }

    function test_timelineFollowsThePosition() {
        var window = openPlayer(playing(movie, { positionMs: 120000, durationMs: 600000 }))
        var timeline = child(window, "playerTimeline")
        compare([timeline.from, timeline.to, timeline.stepSize], [0, 600000, 10000])
        compare(timeline.value, 120000)
        compare(timeline.Accessible.name, "Oynatma konumu")
        compare(timeline.tint, "#ff5261")
        player.update({ positionMs: 130000 })
        compare(timeline.value, 130000)
        compare(child(window, "playerElapsed").text, "2:10")
        compare(child(window, "playerDuration").text, "10:00")
    }

    // A drag seeks once, on release, and stops a running countdown.
    function test_timelineDragSeeksOnRelease() {
        var window = openPlayer(playing(episode, { positionMs: 0, durationMs: 600000, nextCountdown: 5,
                                                   nextItem: followingEpisode }))
        var timeline = child(window, "playerTimeline")
        var y = timeline.height / 2
        mousePress(timeline, 3, y)
        compare(player.callCount("seek"), 0)
        mouseMove(timeline, timeline.width / 2, y)
        compare(player.callCount("seek"), 0)
        verify(player.callCount("cancelNext") > 0)
        // The player still reports the old position; the slider keeps the drag.
        player.update({ positionMs: 1000 })
        var dragged = timeline.value
        verify(Math.abs(dragged - 300000) < 10000, "dragged to " + dragged)
        compare(child(window, "playerElapsed").text, window.clockText(dragged))
        mouseRelease(timeline, timeline.width / 2, y)
        compare(player.calls("seek"), [[Math.round(dragged)]])
        player.update({ positionMs: 2000 })
        compare(timeline.value, 2000)
    }

    function test_clockText_data() {
        return [
            { tag: "zero", ms: 0, text: "0:00" },
            { tag: "negative", ms: -4000, text: "0:00" },
            { tag: "floored", ms: 59999, text: "0:59" },
            { tag: "minutes unpadded", ms: 605000, text: "10:05" },
            { tag: "just under an hour", ms: 3599999, text: "59:59" },
            { tag: "an hour", ms: 3600000, text: "1:00:00" },
            { tag: "hours", ms: 5425000, text: "1:30:25" },
            { tag: "many hours", ms: 36061000, text: "10:01:01" },
        ]
    }

    function test_clockText(data) {
        var window = createTemporaryObject(playerComponent, null)
        compare(window.clockText(data.ms), data.text)
    }

    // No tabular figures in this Qt: the clock relies on equal-width digits.
    function test_clockDigitsHaveEqualWidth() {
        var window = openPlayer(playing(movie))
        compare(child(window, "playerElapsed").font.family, "Segoe UI")
        var width = clockFont.advanceWidth("0")
        verify(width > 0)
        for (var digit = 1; digit <= 9; ++digit)
            compare(clockFont.advanceWidth(String(digit)), width)
    }

    function test_trackNamesAndIds_data() {
        return [
            { tag: "text", track: "Türkçe", index: 0, name: "Türkçe", id: 0 },
            { tag: "title", track: { id: 7, title: "English", name: "eng" }, index: 1, name: "English", id: 7 },
            { tag: "name", track: { id: 2, name: "Deutsch", label: "de" }, index: 2, name: "Deutsch", id: 2 },
            { tag: "label", track: { label: "Commentary" }, index: 3, name: "Commentary", id: 3 },
            { tag: "nothing", track: { id: 9 }, index: 4, name: "Parça 5", id: 9 },
            { tag: "empty title", track: { id: 1, title: "", name: "Yedek" }, index: 0, name: "Yedek", id: 1 },
        ]
    }

    function test_trackNamesAndIds(data) {
        var window = createTemporaryObject(playerComponent, null)
        compare(window.trackName(data.track, data.index), data.name)
        compare(window.trackId(data.track, data.index), data.id)
    }

    function menuLabels(menu) {
        var labels = []
        for (var i = 0; i < menu.count; ++i)
            labels.push([menu.itemAt(i).text, menu.itemAt(i).enabled, menu.itemAt(i).checkable && menu.itemAt(i).checked])
        return labels
    }

    function test_audioMenu() {
        var window = openPlayer(playing(movie, { audioTracks: [], audioTrack: -1 }))
        var menu = openPanelOf(window, "playerAudioAction", "playerAudioMenu")
        compare(menu.title, "Ses")
        compare(menuLabels(menu), [["Kullanılabilir parça bulunamadı.", false, false]])
        player.update({ audioTracks: [{ id: -1, title: "Kapalı" }, { id: 1, title: "Türkçe" }, { id: 2, title: "English" }],
                        audioTrack: 1 })
        tryCompare(menu, "count", 3)
        compare(menuLabels(menu), [["Kapalı", true, false], ["Türkçe", true, true], ["English", true, false]])

        player.clearCalls()
        clickOn(menu.itemAt(2))
        compare(player.calls("selectAudio"), [[2]])
        verify(player.callCount("interact") > 0)
        tryCompare(menu, "visible", false)
        // The player has not confirmed the choice: the mark stays where it says.
        compare(menu.itemAt(2).checked, false)
        player.update({ audioTrack: 2 })
        compare(menu.itemAt(2).checked, true)
        compare(menu.itemAt(1).checked, false)
    }

    function test_subtitleMenu() {
        var window = openPlayer(playing(movie, { subtitleTracks: [{ id: -1, title: "Kapalı" }, { id: 4, title: "Türkçe" }],
                                                 subtitleTrack: -1 }))
        var menu = openPanelOf(window, "playerSubtitleAction", "playerSubtitleMenu")
        compare(menu.title, "Altyazı")
        compare(menuLabels(menu), [["Kapalı", true, true], ["Türkçe", true, false]])
        clickOn(menu.itemAt(1))
        compare(player.calls("selectSubtitle"), [[4]])
        player.update({ subtitleTrack: 4 })
        menu = openPanelOf(window, "playerSubtitleAction", "playerSubtitleMenu")
        compare(menuLabels(menu), [["Kapalı", true, false], ["Türkçe", true, true]])
        clickOn(menu.itemAt(0))
        compare(player.calls("selectSubtitle"), [[4], [-1]])
    }

    // The player ticks four times a second: the entries stay the same objects.
    function test_trackMenuKeepsItsItemsWhileTheStateTicks() {
        var tracks = [{ id: 1, title: "Türkçe" }, { id: 2, title: "English" }]
        var window = openPlayer(playing(movie, { audioTracks: tracks, audioTrack: 1 }))
        var menu = openPanelOf(window, "playerAudioAction", "playerAudioMenu")
        var first = menu.itemAt(0)
        player.update({ positionMs: 61000, audioTracks: [{ id: 1, title: "Türkçe" }, { id: 2, title: "English" }] })
        player.update({ positionMs: 61250 })
        verify(menu.itemAt(0) === first)
        player.update({ audioTracks: [{ id: 1, title: "Türkçe" }, { id: 3, title: "Français" }] })
        tryVerify(function () { return menu.count === 2 && menu.itemAt(1).text === "Français" })
    }

    function test_panelsOpenAboveTheTimeline_data() {
        return [
            { tag: "audio", action: "playerAudioAction", panel: "playerAudioMenu" },
            { tag: "settings", action: "playerSettingsAction", panel: "playerSettingsMenu" },
            { tag: "episodes", action: "playerEpisodesAction", panel: "playerEpisodeMenu" },
        ]
    }

    function test_panelsOpenAboveTheTimeline(data) {
        var window = openPlayer(playing(episode))
        var overlay = overlayOf(window)
        var content = overlay.contentItem
        var button = child(window, data.action)
        player.clearCalls()
        var panel = openPanelOf(window, data.action, data.panel)
        verify(player.callCount("interact") > 0)
        var timelineTop = child(window, "playerTimeline").parent.mapToItem(content, 0, 0).y
        compare(panel.y + panel.height, timelineTop - 10)
        var left = button.mapToItem(content, 0, 0).x
        compare(panel.x, Math.max(12, Math.min(content.width - 12 - panel.width, left)))
        verify(panel.x + panel.width <= content.width - 12)
    }

    // Without a timeline (live) the panel sits above its button; the
    // placement follows the window while open.
    function test_panelPlacementWithoutTimeline() {
        var window = openPlayer(playing(channel))
        var content = overlayOf(window).contentItem
        var button = child(window, "playerGuideAction")
        var panel = openPanelOf(window, "playerGuideAction", "playerGuideMenu")
        compare(panel.y + panel.height, button.mapToItem(content, 0, 0).y - 10)
        compare(panel.x, Math.min(content.width - 12 - panel.width, button.mapToItem(content, 0, 0).x))
        window.width = 1000
        tryCompare(content, "width", 1000)
        tryCompare(panel, "x", Math.min(1000 - 12 - panel.width, button.mapToItem(content, 0, 0).x))
        verify(panel.x + panel.width <= 988)
    }

    function test_errorPanel() {
        var window = openPlayer(playing(movie, { playing: false, loading: false, controlsVisible: false,
                                                 error: "Yayın açılamadı. Daha sonra tekrar deneyebilirsin." }))
        compare(overlayOf(window).chromeVisible, true)
        compare(child(window, "playerErrorPanel").visible, true)
        compare(child(window, "playerBusy").visible, false)
        compare(child(window, "playerErrorText").text, "Yayın açılamadı. Daha sonra tekrar deneyebilirsin.")
        compare(child(window, "playerErrorText").width, 410)
        clickOn(child(window, "playerRetryAction"))
        compare(repository.calls("refreshPlayback"), [[movie]])
        clickOn(child(window, "playerBackAction"))
        compare(player.callCount("close"), 1)
    }

    function test_loadingShowsTheBusyIndicator() {
        var window = openPlayer(playing(movie, { loading: true }))
        var busy = child(window, "playerBusy")
        compare(busy.running, true)
        compare(busy.Accessible.name, "Yayın açılıyor")
        compare(child(window, "playerErrorPanel").visible, false)
        player.update({ loading: false })
        compare(child(window, "playerStatus").visible, false)
    }

    function test_nextEpisodeCard() {
        var window = openPlayer(playing(episode, { nextItem: followingEpisode, nextCountdown: 0 }))
        var card = child(window, "playerNextEpisodeCard")
        var content = overlayOf(window).contentItem
        compare(card.visible, false)
        player.update({ nextCountdown: 5 })
        compare(card.visible, true)
        compare(child(card, "playerNextCountdown").text, "5 sn içinde sonraki bölüm")
        compare(child(card, "playerNextTitle").text, "Fırtına")
        compare(card.width, 310)
        compare(card.x + card.width, content.width - 28)
        compare(card.y + card.height, content.height - 150)
        player.update({ nextCountdown: 1, nextItem: { id: "9002", kind: "episode" } })
        compare(child(card, "playerNextCountdown").text, "1 sn içinde sonraki bölüm")
        compare(child(card, "playerNextTitle").text, "Sonraki bölüm")
        clickOn(child(card, "playerPlayNextAction"))
        compare(player.callCount("playNext"), 1)
        clickOn(child(card, "playerCancelNextAction"))
        compare(player.callCount("cancelNext"), 1)
    }

    // Pausing or seeking during a countdown stops it first.
    function test_countdownCancelledByPlaybackControls_data() {
        return [
            { tag: "pause", run: function (window) { window.togglePlayback() }, call: "togglePause" },
            { tag: "seek", run: function (window) { window.seekBy(-10) }, call: "seekBy" },
        ]
    }

    function test_countdownCancelledByPlaybackControls(data) {
        var window = openPlayer(playing(episode, { nextItem: followingEpisode, nextCountdown: 3 }))
        player.clearCalls()
        data.run(window)
        compare(player.callNames(), ["cancelNext", data.call])
    }

    function test_titleAndBadges() {
        var window = openPlayer(playing(episode))
        compare(child(window, "playerTitle").text, "Pilot")
        compare(child(window, "playerTitle").textFormat, Text.PlainText)
        compare(child(window, "playerTitle").maximumLineCount, 2)
        compare(child(window, "playerEpisodeLine").text, "2. sezon · 3. bölüm")
        player.update(playing(channel))
        compare(child(window, "playerProgrammeTitle").visible, false)
    }

    function test_favourite() {
        var window = openPlayer(playing(movie))
        var heart = child(window, "playerFavoriteAction")
        var favourite = false
        repository.respond("isFavorite", function () { return favourite })
        repository.update({ libraryRevision: 1 })
        compare([heart.iconName, heart.accessibleLabel, heart.iconColor], ["heart", "Listeme ekle", "#ffffff"])
        compare(lastCall(repository, "isFavorite"), [movie])
        favourite = true
        repository.update({ libraryRevision: 2 })
        compare([heart.iconName, heart.accessibleLabel, heart.iconColor], ["heartFilled", "Listemden çıkar", "#ff5261"])
        player.clearCalls()
        clickOn(heart)
        compare(repository.calls("toggleFavorite"), [[movie]])
        verify(player.callCount("interact") > 0)
    }

    function test_noFavouriteWithoutAnItem() {
        repository.respond("isFavorite", true)
        var window = openPlayer(playing({ kind: "movie", title: "Adsız" }))
        compare(child(window, "playerFavoriteAction").iconName, "heart")
    }

    function test_episodesActionAsksForTheSeries_data() {
        return [
            { tag: "another series shown", detail: { series: { id: "12" }, seasons: [] }, asks: true },
            { tag: "nothing shown", detail: {}, asks: true },
            { tag: "this series shown", detail: { series: { id: "77" }, seasons: [] }, asks: false },
        ]
    }

    function test_episodesActionAsksForTheSeries(data) {
        repository.update({ seriesDetail: data.detail })
        var window = openPlayer(playing(episode))
        openPanelOf(window, "playerEpisodesAction", "playerEpisodeMenu")
        compare(repository.calls("showSeries"),
                data.asks ? [[{ id: "77", kind: "series", title: "Kıyı Kasabası", scope: "hesap:1" }]] : [])
    }

    function test_episodesActionFallsBackToThePlayerTitle() {
        var item = { id: "9001", kind: "episode", title: "Pilot", seriesID: "77", season: 1, episode: 1,
                     scope: "hesap:1" }
        var window = openPlayer(playing(item, { title: "Kıyı — Pilot" }))
        openPanelOf(window, "playerEpisodesAction", "playerEpisodeMenu")
        compare(lastCall(repository, "showSeries"), [{ id: "77", kind: "series", title: "Kıyı — Pilot",
                                                       scope: "hesap:1" }])
    }
}
