import QtQuick
import QtQuick.Window
import QtTest
import "qrc:/qml"

// The programme guide of a live channel and the settings panel.
PlayerTestCase {
    id: testCase
    name: "PlayerPanels"

    // 2024-03-09 21:30 in Istanbul (UTC+3; the tests fix TZ).
    readonly property real evening: Date.UTC(2024, 2, 9, 18, 30)
    readonly property real minute: 60000

    function programmesAround(now) {
        return [
            { title: "Akşam Haberleri", startsAt: now - 90 * minute, endsAt: now - 30 * minute },
            { title: "Gece Belgeseli", startsAt: now - 30 * minute, endsAt: now + 60 * minute },
            { title: "Sabah Kuşağı", startsAt: now + 11 * 60 * minute, endsAt: now + 13 * 60 * minute },
        ]
    }

    function openChannel(extra) {
        var window = createTemporaryObject(playerComponent, null)
        window.clock = function () { return testCase.evening }
        player.update(playing(channel, extra))
        var overlay = overlayOf(window)
        tryCompare(overlay, "active", true)
        return window
    }

    function test_guideIsLoadedOncePerChannel() {
        var window = openChannel()
        compare(repository.calls("loadEpg"), [[channel]])
        compare(window.programmeItemID, "3001")
        player.update({ positionMs: 250 })
        player.update({ positionMs: 500 })
        compare(repository.callCount("loadEpg"), 1)
        var next = { id: "3002", kind: "live", title: "Spor 1", scope: "hesap:1" }
        player.update({ item: next, title: next.title })
        compare(repository.calls("loadEpg"), [[channel], [next]])
        // The same channel again after the player stopped asks again.
        player.update({ active: false })
        compare(window.programmeItemID, "")
        player.update({ active: true })
        compare(repository.callCount("loadEpg"), 3)
    }

    function test_noGuideForMovies() {
        openPlayer(playing(movie))
        player.update({ positionMs: 1000 })
        compare(repository.callCount("loadEpg"), 0)
    }

    function test_guideTimer() {
        var window = openChannel()
        var timer = child(window, "playerGuideTimer")
        compare([timer.interval, timer.repeat, timer.triggeredOnStart, timer.running], [30000, true, true, true])
        compare(window.guideTime, evening)
        window.clock = function () { return testCase.evening + 30000 }
        timer.triggered()
        compare(window.guideTime, evening + 30000)
        player.update(playing(movie))
        compare(timer.running, false)
    }

    function test_currentProgrammeInTheBadge() {
        var window = openChannel()
        repository.update({ programmes: programmesAround(evening) })
        compare(window.currentProgramme.title, "Gece Belgeseli")
        var badge = child(window, "playerProgrammeTitle")
        compare(badge.visible, true)
        compare(badge.text, "·  Gece Belgeseli")
        // The end is exclusive.
        window.guideTime = evening + 60 * minute
        compare(window.currentProgramme, {})
        compare(badge.visible, false)
        window.guideTime = evening - 30 * minute
        compare(window.currentProgramme.title, "Gece Belgeseli")
    }

    function test_guidePanel() {
        var window = openChannel()
        repository.update({ programmes: programmesAround(evening) })
        var panel = openPanelOf(window, "playerGuideAction", "playerGuideMenu")
        compare([panel.width, panel.height], [352, 330])
        compare(child(panel, "playerGuideEmpty").visible, false)
        var list = child(panel, "playerGuideList")
        tryCompare(list, "count", 3)
        waitForItemPolished(list)

        var rows = [list.itemAtIndex(0), list.itemAtIndex(1), list.itemAtIndex(2)]
        compare(rows.map(function (row) { return child(row, "programmeStart").text }), ["20:00", "21:00", "08:30"])
        compare(rows.map(function (row) { return child(row, "programmeDate").visible }), [false, false, true])
        compare(child(rows[2], "programmeDate").text, "10 Mar")
        compare(rows.map(function (row) { return child(row, "programmeOnAir").visible }), [false, true, false])
        compare(rows[1].color, "#12f9f6f3")
        compare(rows[0].color, "#00000000")
        compare(child(rows[1], "programmeTitle").font.weight, Font.DemiBold)
        compare(child(rows[0], "programmeTitle").font.weight, Font.Normal)
    }

    function test_guidePanelWithoutProgrammes() {
        var window = openChannel()
        var panel = openPanelOf(window, "playerGuideAction", "playerGuideMenu")
        compare(panel.height, 118)
        compare(child(panel, "playerGuideEmpty").visible, true)
        compare(child(panel, "playerGuideEmpty").text, "Bu kanal için yayın akışı bilgisi bulunmuyor.")
    }

    // Filled only while open, and kept while the repository changes other things.
    function test_guideListOnlyWhileOpen() {
        var window = openChannel()
        repository.update({ programmes: programmesAround(evening) })
        var panel = child(window, "playerGuideMenu")
        var list = child(panel, "playerGuideList")
        compare(list.count, 0)
        panel = openPanelOf(window, "playerGuideAction", "playerGuideMenu")
        tryCompare(list, "count", 3)
        var first = list.itemAtIndex(0)
        repository.update({ busy: true, programmes: programmesAround(evening) })
        verify(list.itemAtIndex(0) === first)
        panel.close()
        tryCompare(list, "count", 0)
    }

    function test_rates_data() {
        return [
            { tag: "0.5", rate: 0.5, label: "0,5×" }, { tag: "0.75", rate: 0.75, label: "0,75×" },
            { tag: "1", rate: 1, label: "1×" }, { tag: "1.25", rate: 1.25, label: "1,25×" },
            { tag: "1.5", rate: 1.5, label: "1,5×" }, { tag: "2", rate: 2, label: "2×" },
        ]
    }

    function test_rates(data) {
        var window = openPlayer(playing(movie, { rate: 1.25 }))
        var panel = openPanelOf(window, "playerSettingsAction", "playerSettingsMenu")
        compare(panel.width, 350)
        var choice = child(panel.contentItem, "playerRate-" + data.tag)
        compare(choice.text, data.label)
        compare(choice.selected, data.rate === 1.25)
        player.clearCalls()
        clickOn(choice)
        compare(player.calls("setRate"), [[data.rate]])
        verify(player.callCount("interact") > 0)
    }

    function test_aspects_data() {
        return [{ tag: "Otomatik" }, { tag: "16:9" }, { tag: "4:3" }]
    }

    function test_aspects(data) {
        var window = openPlayer(playing(movie, { aspect: "16:9" }))
        var panel = openPanelOf(window, "playerSettingsAction", "playerSettingsMenu")
        var choice = child(panel.contentItem, "playerAspect-" + data.tag)
        compare(choice.text, data.tag)
        compare(choice.selected, data.tag === "16:9")
        clickOn(choice)
        compare(player.calls("setAspect"), [[data.tag]])
    }

    function test_settingsOfAMovie() {
        var window = openPlayer(playing(movie))
        var panel = openPanelOf(window, "playerSettingsAction", "playerSettingsMenu")
        compare(child(panel.contentItem, "playerRate-1").visible, true)
        compare(child(panel, "playerSettingsVolume").visible, false)
        compare(child(panel, "playerKeysHint").text, "← →  10 sn sar")
    }

    // A live channel has no rate; the panel offers the volume instead.
    function test_settingsOfALiveChannel() {
        var window = openChannel({ volume: 30, muted: true })
        var panel = openPanelOf(window, "playerSettingsAction", "playerSettingsMenu")
        compare(child(panel.contentItem, "playerRate-1").visible, false)
        var volume = child(panel, "playerSettingsVolume")
        compare(volume.visible, true)
        compare(volume.value, 30)
        compare(volume.Accessible.name, "Ses seviyesi")
        compare(child(panel, "playerKeysHint").text, "↑ ↓  Kanal değiştir")
        player.clearCalls()
        mouseClick(volume, volume.width * 0.8, volume.height / 2)
        var set = lastCall(player, "setVolume")[0]
        verify(set >= 75 && set <= 85, "set " + set)
        compare(player.calls("setMuted"), [[false]])
        compare(window.lastVolume, set)
    }

    function test_settingsCloseOnEscapeAndOutside() {
        var window = openPlayer(playing(movie))
        var panel = openPanelOf(window, "playerSettingsAction", "playerSettingsMenu")
        mouseClick(child(window, "videoPointerArea"), 100, 300)
        tryCompare(panel, "visible", false)
        panel = openPanelOf(window, "playerSettingsAction", "playerSettingsMenu")
        keyClick(Qt.Key_Escape)
        tryCompare(panel, "visible", false)
    }
}
