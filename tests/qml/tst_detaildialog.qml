import QtQuick
import QtTest
import "qrc:/qml"
import "catalogfixtures.js" as Fixtures

// The detail dialog of movies, episodes and channels, with the channel's
// programme guide.
ShellTestCase {
    id: testCase
    name: "DetailDialog"

    Component {
        id: dialogComponent
        DetailDialog {}
    }

    function createDialog() {
        repository.update({ bootstrapping: false, authenticated: true, scope: Fixtures.scope })
        var dialog = createTemporaryObject(dialogComponent, testCase)
        verify(dialog)
        return dialog
    }

    function showItem(dialog, item) {
        dialog.show(item)
        tryCompare(dialog, "opened", true)
        return dialog
    }

    function header(dialog, name) {
        return child(child(dialog, "detailList").headerItem, name)
    }

    function test_rating_data() {
        return [
            { tag: "whole IMDb rating", rating: 7, imdb: true, text: "IMDb 7/10" },
            { tag: "provider rating", rating: 6.5, imdb: false, text: "Sağlayıcı puanı 6,5/10" },
            { tag: "ten", rating: 10, imdb: false, text: "Sağlayıcı puanı 10/10" },
            { tag: "zero", rating: 0, imdb: true, text: null },
            { tag: "above ten", rating: 10.5, imdb: true, text: null },
            { tag: "none", rating: undefined, imdb: false, text: null },
        ]
    }

    function test_rating(data) {
        var dialog = showItem(createDialog(), Fixtures.item("movie", 1, { rating: data.rating, ratingIsIMDb: data.imdb }))
        var rating = header(dialog, "detailRating")
        compare(rating.parent.visible ? rating.text : null, data.text)
    }

    function test_movie() {
        var movie = Fixtures.item("movie", 1, { title: "Kayıp Şehir", releaseYear: 2019, categoryName: "Macera",
                                                description: "Bir harita, bir yolculuk." })
        var dialog = showItem(createDialog(), movie)
        compare(dialog.width, 720)
        compare(dialog.height, 406)
        compare(child(dialog, "detailSection").text, "Film")
        compare(header(dialog, "detailMetadata").text, "2019  ·  Macera")
        compare(header(dialog, "detailTitle").text, "Kayıp Şehir")
        compare(header(dialog, "detailDescription").text, "Bir harita, bir yolculuk.")
        compare(header(dialog, "detailPlay").text, "İzle")
        compare(header(dialog, "detailSectionHeader").visible, false)
        var artwork = header(dialog, "detailArtwork")
        compare(artwork.width, 148)
        compare(artwork.height, 212)
        compare(repository.callCount("loadEpg"), 0)
        verify(child(dialog, "detailClose").activeFocus)
        compare(child(dialog, "detailClose").Accessible.name, "Kapat")
    }

    function test_episodeFacts() {
        var episode = Fixtures.item("episode", 5, { season: 2, episode: 5, releaseYear: 2021, categoryName: "", seriesID: "31" })
        var dialog = showItem(createDialog(), episode)
        compare(child(dialog, "detailSection").text, "Bölüm")
        compare(header(dialog, "detailMetadata").text, "2. sezon · 5. bölüm  ·  2021")
    }

    function test_playCloses() {
        var dialog = showItem(createDialog(), Fixtures.item("movie", 3))
        clickOn(header(dialog, "detailPlay"))
        compare(lastCall(repository, "playItem")[0].id, "3")
        tryCompare(dialog, "visible", false)
        compare(dialog.media.id, undefined)
    }

    function test_itemWithoutIdCannotPlay() {
        var dialog = showItem(createDialog(), { kind: "movie", title: "Boş" })
        compare(header(dialog, "detailPlay").enabled, false)
        compare(header(dialog, "detailFavorite").enabled, false)
        dialog.play(dialog.media)
        compare(repository.callCount("playItem"), 0)
    }

    function test_favouriteButton() {
        var favourite = false
        repository.respond("isFavorite", function () { return favourite })
        var dialog = showItem(createDialog(), Fixtures.item("movie", 3))
        var button = header(dialog, "detailFavorite")
        compare(button.text, "Listeme ekle")
        compare(button.symbol, "＋")
        compare(button.accessibleLabel, "Listeme ekle")
        clickOn(button)
        compare(lastCall(repository, "toggleFavorite")[0].id, "3")
        favourite = true
        repository.update({ libraryRevision: 4 })
        compare(button.text, "Listemde")
        compare(button.symbol, "✓")
        compare(button.accessibleLabel, "Listemden çıkar")
        compare(dialog.opened, true)
    }

    function test_errorLine() {
        var dialog = showItem(createDialog(), Fixtures.item("movie", 3))
        compare(header(dialog, "detailError").visible, false)
        repository.update({ error: "Listen güncellenemedi." })
        compare(header(dialog, "detailError").text, "Listen güncellenemedi.")
    }

    function test_artworkOnlyWhileShown() {
        var dialog = createDialog()
        dialog.media = Fixtures.item("movie", 3, { artworkURL: "qrc:/brand/icon-512.png" })
        compare(String(header(dialog, "detailArtwork").source), "")
        showItem(dialog, dialog.media)
        compare(String(header(dialog, "detailArtwork").source), "qrc:/brand/icon-512.png")
        dialog.close()
        tryCompare(dialog, "visible", false)
        compare(String(header(dialog, "detailArtwork").source), "")
    }

    function test_channelGuideStates_data() {
        return [
            { tag: "loading", status: "loading", text: "Yayın akışı yükleniyor…", retry: false },
            { tag: "failed", status: "failed", text: "Kanalın yayın akışı şu anda yüklenemedi.", retry: true },
            { tag: "empty", status: "ready", text: "Bu kanal için yayın akışı bilgisi bulunmuyor.", retry: false },
        ]
    }

    function test_channelGuideStates(data) {
        var channel = Fixtures.item("live", 9, { title: "TRT 1" })
        var dialog = showItem(createDialog(), channel)
        compare(lastCall(repository, "loadEpg")[0].id, "9")
        compare(dialog.height, 515)
        compare(child(dialog, "detailSection").text, "Canlı TV")
        compare(header(dialog, "detailPlay").text, "Canlı izle")
        compare(header(dialog, "detailArtwork").width, 168)
        compare(header(dialog, "detailArtwork").landscape, true)
        repository.update({ programmeStatus: data.status })
        var section = header(dialog, "detailSectionHeader").item
        compare(child(section, "guideStatus").text, data.text)
        var retry = child(section, "detailRetrySchedule")
        compare(retry.visible, data.retry)
        if (data.retry) {
            clickOn(retry)
            compare(repository.callCount("loadEpg"), 2)
        }
    }

    function test_programmes() {
        var now = Date.now()
        var hour = 3600000
        var yesterday = new Date(now)
        yesterday.setDate(yesterday.getDate() - 1)
        yesterday.setHours(22, 15, 0, 0)
        var channel = Fixtures.item("live", 9)
        var dialog = showItem(createDialog(), channel)
        repository.update({ programmeStatus: "ready", programmes: [
            { title: "Dün akşam", startsAt: yesterday.getTime(), endsAt: yesterday.getTime() + hour },
            { title: "Ana haber", startsAt: now - 10 * 60000, endsAt: now + 20 * 60000 },
            { title: "Sonra", startsAt: now + 20 * 60000, endsAt: now + hour }
        ] })
        var list = child(dialog, "detailList")
        tryCompare(list, "count", 3)
        tryVerify(function () { return list.itemAtIndex(2) !== null })
        var past = list.itemAtIndex(0)
        compare(child(past, "programmeTime").text, "22:15")
        compare(child(past, "programmeDate").visible, true)
        compare(child(past, "programmeDate").text, yesterday.toLocaleDateString(Qt.locale("tr_TR"), "d MMM"))
        compare(child(past, "programmeOnAir").visible, false)
        var current = list.itemAtIndex(1)
        compare(child(current, "programmeOnAir").visible, true)
        compare(child(current, "programmeDate").visible, false)
        compare(child(list.itemAtIndex(2), "programmeOnAir").visible, false)
        compare(header(dialog, "detailSectionHeader").item.children[1].visible, false)
    }

    function test_guideKeepsItsRowsOnOtherChanges() {
        var now = Date.now()
        var dialog = showItem(createDialog(), Fixtures.item("live", 9))
        repository.update({ programmeStatus: "ready", programmes: [{ title: "A", startsAt: now, endsAt: now + 60000 }] })
        var list = child(dialog, "detailList")
        tryVerify(function () { return list.itemAtIndex(0) !== null })
        var row = list.itemAtIndex(0)
        repository.update({ busy: true })
        repository.update({ busy: false })
        compare(list.itemAtIndex(0), row)
    }

    function test_guideClock() {
        var dialog = showItem(createDialog(), Fixtures.item("live", 9))
        var clock = child(dialog, "guideClock")
        compare(clock.interval, 30000)
        compare(clock.running, true)
        dialog.currentTime = 0
        clock.triggered()
        verify(dialog.currentTime > 0)
        dialog.close()
        tryCompare(dialog, "visible", false)
        compare(clock.running, false)
        showItem(dialog, Fixtures.item("movie", 1))
        compare(clock.running, false)
    }
}
