import QtQuick
import QtTest
import "qrc:/qml"
import "catalogfixtures.js" as Fixtures

// The series dialog: seasons, episodes, watched marks and play.
ShellTestCase {
    id: testCase
    name: "SeriesDialog"

    Component {
        id: dialogComponent
        SeriesDialog {}
    }

    function episodes(season, count) {
        var list = []
        for (var e = 1; e <= count; ++e)
            list.push(Fixtures.item("episode", season * 1000 + e, { season: season, episode: e, seriesID: "31",
                                                                   title: "Bölüm adı " + e }))
        return list
    }

    function detail(seasons) {
        return { series: Fixtures.item("series", 31, { title: "Kırık Işıklar", releaseYear: 2020 }), seasons: seasons }
    }

    function openDialog(seasons, state) {
        var initial = { bootstrapping: false, authenticated: true, scope: Fixtures.scope, seriesDetail: detail(seasons) }
        for (var key in state)
            initial[key] = state[key]
        repository.update(initial)
        var dialog = createTemporaryObject(dialogComponent, testCase)
        verify(dialog)
        dialog.open()
        tryCompare(dialog, "opened", true)
        return dialog
    }

    function header(dialog, name) {
        return child(child(dialog, "detailList").headerItem, name)
    }

    function section(dialog) {
        return header(dialog, "detailSectionHeader").item
    }

    function test_seriesFacts() {
        var dialog = openDialog([{ number: 1, episodes: episodes(1, 8) }, { number: 2, episodes: episodes(2, 4) }])
        compare(dialog.width, 760)
        compare(dialog.height, 540)
        compare(child(dialog, "detailSection").text, "Dizi")
        compare(header(dialog, "detailTitle").text, "Kırık Işıklar")
        compare(header(dialog, "detailMetadata").text, "2 sezon  ·  12 bölüm  ·  Aksiyon")
        compare(header(dialog, "detailPlay").enabled, true)
        clickOn(header(dialog, "detailPlay"))
        compare(lastCall(repository, "playItem")[0].kind, "series")
        tryCompare(dialog, "visible", false)
    }

    function test_seriesWithoutEpisodes() {
        var dialog = openDialog([{ number: 1, episodes: [] }], { busy: true })
        compare(header(dialog, "detailMetadata").text, "1 sezon  ·  0 bölüm  ·  Aksiyon")
        compare(header(dialog, "detailPlay").enabled, false)
        compare(child(section(dialog), "seasonEmpty").text, "Bölümler yükleniyor…")
        repository.update({ busy: false })
        compare(child(section(dialog), "seasonEmpty").text, "Bu sezon için bölüm bulunamadı.")
    }

    // The header's texts are laid out after the dialog opens; a rating and a
    // synopsis longer than the poster is tall must not leave it scrolled.
    function test_firstOpeningShowsTheBeginning() {
        var series = Fixtures.item("series", 31, {
            title: "Kırık Işıklar", rating: 7.5, ratingIsIMDb: true,
            description: "Bir aile, kasabanın kıyısındaki eski bir evde yaşar; her gece kapılar kendiliğinden açılır. "
                + "Kasabanın yaşlıları bir sır saklar ve yeni gelen genç öğretmen gerçeği aramaya başlar. "
                + "Her bölümde bir kapı daha açılır, bir sır daha ortaya çıkar ve geçmiş bugüne karışır. "
                + "Komşular konuşmaz, deniz her sabah başka bir şey getirir."
        })
        var dialog = createTemporaryObject(dialogComponent, testCase)
        waitForRendering(dialog.parent)
        repository.update({ bootstrapping: false, authenticated: true, scope: Fixtures.scope,
                            seriesDetail: { series: series, seasons: [{ number: 1, episodes: episodes(1, 6) }] } })
        dialog.open()
        tryCompare(dialog, "opened", true)
        var list = child(dialog, "detailList")
        waitForRendering(list)
        var facts = header(dialog, "detailMetadata")
        verify(facts.parent.height > 212, "the synopsis is taller than the poster")
        verify(header(dialog, "detailRating").visible)
        compare(list.contentY, list.originY)
        fuzzyCompare(facts.mapToItem(list, 0, 0).y, 26, 0.5)
    }

    function test_noSeasons() {
        var dialog = openDialog([])
        compare(child(section(dialog), "seriesSeason").visible, false)
        compare(child(section(dialog), "seasonEmpty").visible, true)
    }

    function test_seasonsAndReopening() {
        var dialog = openDialog([{ number: 1, episodes: episodes(1, 3) }, { number: 2, episodes: episodes(2, 2) }])
        var box = child(section(dialog), "seriesSeason")
        compare(box.visible, true)
        compare(box.model, ["1. sezon", "2. sezon"])
        compare(box.Accessible.name, "Sezon seç")
        var list = child(dialog, "detailList")
        compare(list.count, 3)
        box.activated(1)
        compare(dialog.seasonIndex, 1)
        compare(list.count, 2)
        tryVerify(function () { return list.itemAtIndex(0) !== null })
        compare(list.itemAtIndex(0).objectName, "episode-2-1")
        dialog.close()
        tryCompare(dialog, "visible", false)
        dialog.open()
        tryCompare(dialog, "opened", true)
        compare(dialog.seasonIndex, 0)
        compare(child(section(dialog), "seriesSeason").currentIndex, 0)
        compare(list.count, 3)
    }

    function test_episodeRows() {
        repository.respond("isWatched", function (item) { return item.episode === 2 })
        var dialog = openDialog([{ number: 1, episodes: episodes(1, 3) }])
        var list = child(dialog, "detailList")
        tryVerify(function () { return list.itemAtIndex(2) !== null })
        var first = list.itemAtIndex(0)
        var second = list.itemAtIndex(1)
        compare(first.objectName, "episode-1-1")
        compare(first.Accessible.name, "1. sezon, 1. bölüm, Bölüm adı 1")
        compare(second.Accessible.name, "1. sezon, 2. bölüm, Bölüm adı 2, izlendi")
        compare(child(second, "episodeWatched").visible, true)
        compare(child(first, "episodeWatched").visible, false)
        compare(first.height, 70)
        second.forceActiveFocus()
        compare(list.currentIndex, 1)
        keyClick(Qt.Key_Return)
        compare(lastCall(repository, "playItem")[0].id, "1002")
        tryCompare(dialog, "visible", false)
    }

    function test_watchedMarksFollowTheLibrary() {
        var watched = []
        repository.respond("isWatched", function (item) { return watched.indexOf(item.episode) >= 0 })
        var dialog = openDialog([{ number: 1, episodes: episodes(1, 2) }])
        var list = child(dialog, "detailList")
        tryVerify(function () { return list.itemAtIndex(0) !== null })
        var row = list.itemAtIndex(0)
        compare(child(row, "episodeWatched").visible, false)
        watched = [1]
        repository.update({ libraryRevision: 2 })
        compare(list.itemAtIndex(0), row)
        compare(child(row, "episodeWatched").visible, true)
    }

    function test_clickPlaysAnEpisode() {
        var dialog = openDialog([{ number: 1, episodes: episodes(1, 2) }])
        var list = child(dialog, "detailList")
        tryVerify(function () { return list.itemAtIndex(1) !== null })
        clickOn(list.itemAtIndex(1))
        compare(lastCall(repository, "playItem")[0].episode, 2)
        tryCompare(dialog, "visible", false)
    }

    // Up to 5 000 episodes: rows are made as they scroll into view, and other
    // repository changes keep them and the scroll.
    function test_longSeasonsAreLazy() {
        var dialog = openDialog([{ number: 1, episodes: episodes(1, 5000) }])
        var list = child(dialog, "detailList")
        compare(list.count, 5000)
        verify(list.contentItem.children.length < 40, list.contentItem.children.length + " rows")
        list.positionViewAtIndex(2500, ListView.Beginning)
        var y = list.contentY
        verify(y > 0)
        repository.update({ busy: true })
        repository.update({ busy: false, libraryRevision: 5 })
        compare(list.contentY, y)
    }
}
