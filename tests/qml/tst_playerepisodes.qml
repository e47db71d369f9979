import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/qml"

// The season and episode picker over the video.
ShellTestCase {
    id: testCase
    name: "PlayerEpisodes"

    Component {
        id: episodesComponent
        PlayerEpisodes {
            x: 100
            y: 40
        }
    }

    function episodeOf(season, number, extra) {
        var episode = { id: String(season * 100 + number), kind: "episode", seriesID: "77", season: season,
                        episode: number, title: "Bölüm " + season + "-" + number, scope: "hesap:1" }
        for (var key in extra)
            episode[key] = extra[key]
        return episode
    }

    function seasonOf(number, count) {
        var episodes = []
        for (var i = 1; i <= count; ++i)
            episodes.push(episodeOf(number, i))
        return { number: number, episodes: episodes }
    }

    function detail(seasons) {
        return { series: { id: "77", kind: "series", title: "Kıyı Kasabası", scope: "hesap:1" }, seasons: seasons }
    }

    function playingEpisode(season, number) {
        player.update({ active: true, item: episodeOf(season, number) })
    }

    function openPanel() {
        var panel = createTemporaryObject(episodesComponent, testCase)
        panel.open()
        tryCompare(panel, "opened", true)
        settle() // the deferred placement of the current episode
        return panel
    }

    function list(panel) {
        return child(panel.contentItem, "playerSeasonEpisodes")
    }

    function picker(panel) {
        return child(panel.contentItem, "playerSeasonPicker")
    }

    function status(panel) {
        return child(panel.contentItem, "playerEpisodesStatus")
    }

    function test_geometry() {
        playingEpisode(1, 1)
        var panel = openPanel()
        compare([panel.width, panel.height, panel.padding], [352, 340, 18])
        compare(panel.closePolicy, Popup.CloseOnEscape | Popup.CloseOnPressOutside)
        compare([panel.seriesID, panel.episodeID], ["77", "101"])
        compare(picker(panel).Accessible.name, "Sezon seç")
        compare([picker(panel).width, picker(panel).height], [114, 30])
    }

    // The player window asks for the series before opening; until it is
    // there the panel says it is loading, then shows the current episode.
    function test_anotherSeriesLoadsFirst() {
        playingEpisode(2, 8)
        repository.update({ busy: true, seriesDetail: { series: { id: "12" }, seasons: [seasonOf(1, 3)] } })
        var panel = openPanel()
        compare(panel.seasons, [])
        compare(panel.rows, [])
        compare(status(panel).visible, true)
        compare(status(panel).text, "Bölümler yükleniyor…")
        compare(picker(panel).visible, false)

        repository.update({ busy: false, seriesDetail: detail([seasonOf(1, 4), seasonOf(2, 14)]) })
        compare(panel.seasonIndex, 1)
        compare(panel.rows.length, 14)
        compare(status(panel).visible, false)
        var episodes = list(panel)
        tryCompare(episodes, "currentIndex", 7)
        compare(picker(panel).currentIndex, 1)
        compare(picker(panel).displayText, "2. sezon")
        compare(picker(panel).enabled, true)
        // Centred in the list.
        var current = episodes.itemAtIndex(7)
        verify(current, "the current row is not made")
        var middle = current.y + current.height / 2 - episodes.contentY
        verify(Math.abs(middle - episodes.height / 2) < 2, "row centre at " + middle + " of " + episodes.height)
    }

    function test_singleSeasonPickerDisabled() {
        playingEpisode(1, 2)
        repository.update({ seriesDetail: detail([seasonOf(1, 3)]) })
        var panel = openPanel()
        compare(picker(panel).visible, true)
        compare(picker(panel).enabled, false)
        compare(picker(panel).displayText, "1. sezon")
    }

    function test_withoutRows_data() {
        return [
            { tag: "error", error: "Bölümler yüklenemedi.", text: "Bölümler yüklenemedi." },
            { tag: "nothing", error: "", text: "Kullanılabilir bölüm bulunamadı." },
        ]
    }

    function test_withoutRows(data) {
        playingEpisode(1, 2)
        repository.update({ busy: false, error: data.error, seriesDetail: {} })
        var panel = openPanel()
        compare(status(panel).text, data.text)
        compare(status(panel).textFormat, Text.PlainText)
    }

    function test_seasonOfTheItemOrTheFirst() {
        player.update({ active: true, item: { id: "9", kind: "episode", seriesID: "77", scope: "hesap:1" } })
        repository.update({ seriesDetail: detail([seasonOf(1, 2), seasonOf(2, 2)]) })
        var panel = openPanel()
        compare(panel.selectedSeason, 0)
        compare(panel.seasonIndex, 0)
        compare(panel.rows.length, 2)
        compare(list(panel).currentIndex, -1)
    }

    // Only while shown: a closed panel holds no seasons.
    function test_seasonsOnlyWhileVisible() {
        playingEpisode(1, 1)
        repository.update({ seriesDetail: detail([seasonOf(1, 2)]) })
        var panel = createTemporaryObject(episodesComponent, testCase)
        compare(panel.seasons, [])
        panel.open()
        tryCompare(panel, "opened", true)
        compare(panel.seasons.length, 1)
        panel.close()
        tryCompare(panel, "visible", false)
        compare(panel.seasons, [])
    }

    function test_choosingASeason() {
        playingEpisode(2, 1)
        repository.update({ seriesDetail: detail([seasonOf(1, 3), seasonOf(2, 5)]) })
        var panel = openPanel()
        var box = picker(panel)
        clickOn(box)
        tryCompare(box.popup, "opened", true)
        var options = box.popup.contentItem
        tryVerify(function () { return options.itemAtIndex(0) !== null })
        compare(options.itemAtIndex(0).height, 30)
        verify(box.popup.height <= 232)
        clickOn(options.itemAtIndex(0))
        compare(panel.selectedSeason, 1)
        compare(panel.rows.length, 3)
        tryCompare(list(panel), "currentIndex", -1)
        compare(box.displayText, "1. sezon")
        // Closing the panel closes the drop-down.
        clickOn(box)
        tryCompare(box.popup, "opened", true)
        panel.close()
        tryCompare(box.popup, "visible", false)
    }

    function test_rows() {
        playingEpisode(2, 2)
        var seasons = [{ number: 2, episodes: [episodeOf(2, 1, { artworkURL: "http://127.0.0.1:9/still.jpg" }),
                                               episodeOf(2, 2)] }]
        repository.update({ seriesDetail: detail(seasons) })
        var panel = openPanel()
        var episodes = list(panel)
        tryVerify(function () { return episodes.itemAtIndex(1) !== null })
        var first = episodes.itemAtIndex(0)
        var current = episodes.itemAtIndex(1)
        compare(first.height, 54)
        compare(episodes.spacing, 3)
        compare(first.Accessible.name, "2. sezon, 1. bölüm, Bölüm 2-1")
        compare(child(first, "episodeArtwork").visible, true)
        compare([child(first, "episodeArtwork").width, child(first, "episodeArtwork").height], [62, 40])
        compare(child(current, "episodeArtwork").visible, false)
        var badges = [child(first, "episodeBadge").children[0], child(current, "episodeBadge").children[0]]
        compare(badges.map(function (icon) { return [icon.name, String(icon.ink)] }),
                [["play", "#ffffff"], ["audio", "#ff5261"]])
        compare(child(current, "episodeTitle").text, "Bölüm 2-2")
        compare(child(current, "episodeTitle").textFormat, Text.PlainText)
    }

    function test_clickingAnEpisodePlaysIt() {
        playingEpisode(1, 1)
        repository.update({ seriesDetail: detail([seasonOf(1, 3)]) })
        var panel = openPanel()
        var episodes = list(panel)
        tryVerify(function () { return episodes.itemAtIndex(2) !== null })
        player.clearCalls()
        clickOn(episodes.itemAtIndex(2))
        compare(player.callNames(), ["cancelNext"])
        tryCompare(panel, "visible", false)
        compare(repository.calls("playItem"), [[episodeOf(1, 3)]])
    }

    function test_keysChooseTheCurrentRow_data() {
        return [{ tag: "return", key: Qt.Key_Return }, { tag: "enter", key: Qt.Key_Enter },
                { tag: "space", key: Qt.Key_Space }]
    }

    function test_keysChooseTheCurrentRow(data) {
        playingEpisode(1, 1)
        repository.update({ seriesDetail: detail([seasonOf(1, 3)]) })
        var panel = openPanel()
        var episodes = list(panel)
        tryCompare(episodes, "currentIndex", 0)
        episodes.forceActiveFocus()
        keyTo(testCase.Window.window, Qt.Key_Down)
        compare(episodes.currentIndex, 1)
        keyClick(data.key)
        compare(repository.calls("playItem"), [[episodeOf(1, 2)]])
        compare(player.callCount("cancelNext"), 1)
    }

    // A repository change that leaves the detail as it was keeps the rows.
    function test_rowsSurviveUnrelatedChanges() {
        playingEpisode(1, 1)
        repository.update({ seriesDetail: detail([seasonOf(1, 3)]) })
        var panel = openPanel()
        var episodes = list(panel)
        tryVerify(function () { return episodes.itemAtIndex(0) !== null })
        var first = episodes.itemAtIndex(0)
        repository.update({ libraryRevision: 3, seriesDetail: detail([seasonOf(1, 3)]) })
        player.update({ positionMs: 5000 })
        verify(episodes.itemAtIndex(0) === first)
    }
}
