import QtQuick
import QtTest
import "qrc:/qml"
import "catalogfixtures.js" as Fixtures
import "qrc:/config/buildconfig.js" as BuildConfig

// The catalogue page over the fake repository: its composition per route,
// paging, filters, route memory and the identity of its cards.
ShellTestCase {
    id: testCase
    name: "BrowsePage"

    property int revision: 0

    Component {
        id: pageComponent
        BrowsePage {}
    }

    SignalSpy {
        id: inspectSpy
        signalName: "inspect"
    }

    function init() {
        testKit.resetFakes()
        revision = 0
    }

    // The repository's answer for a route: its rows, paged, and a new page result.
    function browse(route, rows, extra) {
        repository.respond("pageItems", Fixtures.pager(rows))
        var state = {
            bootstrapping: false, authenticated: true, scope: Fixtures.scope, route: route,
            rowCount: rows.length, matchCount: rows.length, browseRevision: ++revision
        }
        for (var key in extra)
            state[key] = extra[key]
        repository.update(state)
    }

    // A page result that keeps everything else.
    function newResult(extra) {
        var state = { browseRevision: ++revision }
        for (var key in extra)
            state[key] = extra[key]
        repository.update(state)
    }

    function createPage(route, rows, extra) {
        browse(route, rows, extra)
        var page = createShown(pageComponent, { width: 1084, height: 800 })
        inspectSpy.target = page
        inspectSpy.clear()
        settled(page)
        return page
    }

    function settled(page) {
        tryCompare(page, "pendingReset", false)
    }

    // A delegate of a list, once the list has made it.
    function entry(list, name) {
        tryVerify(function () { return Fixtures.named(list, name).length > 0 }, 5000, "no " + name)
        return Fixtures.named(list, name)[0]
    }

    // Scrolls the page so that the item is on screen.
    function reveal(page, item) {
        page.ensureVisible(item)
        waitForRendering(page)
    }

    function gridCards(page) {
        return Fixtures.named(child(page, "pageGrid"), "inspect-")
    }

    function allCards(page) {
        return Fixtures.named(page, "inspect-").concat(Fixtures.named(page, "shelf-inspect-"))
    }

    function flickable(page) {
        return child(page, "catalogGrid")
    }

    // Answers setQuery as the repository does: the query at once, the page later.
    function answerQueries() {
        repository.respond("setQuery", function (text) { repository.update({ query: text }) })
    }

    function test_pageCount_data() {
        return [
            { tag: "36 matches", matches: 36, pages: 1, pager: false, jump: false },
            { tag: "37 matches", matches: 37, pages: 2, pager: true, jump: false },
            { tag: "80 matches", matches: 80, pages: 3, pager: true, jump: true },
        ]
    }

    function test_pageCount(data) {
        var page = createPage("movies", Fixtures.list("movie", data.matches))
        compare(page.pages, data.pages)
        var pager = child(page, "topPager")
        compare(pager.visible, data.pager)
        compare(child(page, "bottomPager").visible, data.pager)
        if (data.pager)
            compare(child(pager, "pageLabel").text, "Sayfa 1 / " + data.pages)
        var jump = child(pager, "pageJump")
        compare(jump.visible, data.jump)
        compare(jump.maximumLength, 1)
        compare(gridCards(page).length, 36)
    }

    function test_jumpFieldTakesOnePageInRange() {
        var page = createPage("movies", Fixtures.list("movie", 80))
        var jump = child(child(page, "topPager"), "pageJump")
        jump.forceActiveFocus()
        keyClick(Qt.Key_4)
        keyClick(Qt.Key_Return)
        compare(page.number, 1)
        compare(jump.text, "")
        keyClick(Qt.Key_A)
        compare(jump.text, "")
        keyClick(Qt.Key_3)
        keyClick(Qt.Key_9)
        compare(jump.text, "3")
        keyClick(Qt.Key_Return)
        compare(page.number, 3)
        compare(jump.text, "")
        compare(lastCall(repository, "pageItems"), [3])
        compare(gridCards(page).length, 8)
        compare(child(child(page, "topPager"), "pageLabel").text, "Sayfa 3 / 3")
    }

    function test_pageButtons() {
        var page = createPage("movies", Fixtures.list("movie", 80))
        var pager = child(page, "topPager")
        var back = child(pager, "pageBack")
        var next = child(pager, "pageNext")
        compare(back.enabled, false)
        clickOn(next)
        compare(page.number, 2)
        compare(back.enabled, true)
        clickOn(next)
        compare(page.number, 3)
        compare(next.enabled, false)
        clickOn(back)
        compare(page.number, 2)
        compare(child(gridCards(page)[0], "cardHeading").text, "movie 37")
    }

    function test_queryStartsOnPageOneAndClearingReturns() {
        answerQueries()
        var page = createPage("movies", Fixtures.list("movie", 120))
        page.selectPage(3)
        compare(page.number, 3)
        var field = child(page, "catalogSearch")
        field.forceActiveFocus()
        keyClick(Qt.Key_K)
        compare(lastCall(repository, "setQuery"), ["k"])
        compare(page.changingFilter, true)
        compare(child(page, "pageGrid").visible, false)
        compare(child(page, "emptyTitle").text, "Aranıyor…")
        browse("movies", Fixtures.list("movie", 50), { query: "k" })
        compare(page.changingFilter, false)
        compare(page.number, 1)
        compare(child(page, "matchCount").text, "50 sonuç")

        clickOn(child(field, "searchClear"))
        compare(lastCall(repository, "setQuery"), [""])
        browse("movies", Fixtures.list("movie", 120), { query: "" })
        compare(page.number, 3)
        compare(field.text, "")
    }

    function test_escapeClearsTheSearch() {
        answerQueries()
        var page = createPage("movies", Fixtures.list("movie", 40))
        var field = child(page, "catalogSearch")
        field.forceActiveFocus()
        keyClick(Qt.Key_Z)
        keyClick(Qt.Key_Escape)
        compare(field.text, "")
        compare(lastCall(repository, "setQuery"), [""])
        compare(field.activeFocus, false)
    }

    function test_searchFieldFollowsTheRepository() {
        var page = createPage("movies", Fixtures.list("movie", 4))
        repository.update({ query: "Işık" })
        compare(child(page, "catalogSearch").text, "Işık")
        compare(repository.callCount("setQuery"), 0)
    }

    function test_routeMemory() {
        var movies = Fixtures.list("movie", 120)
        var page = createPage("movies", movies)
        page.selectPage(2)
        settled(page)
        var view = flickable(page)
        view.contentY = 400
        compare(page.offsets["movies"].number, 2)
        compare(page.offsets["movies"].y, 400)

        browse("series", Fixtures.list("series", 90))
        settled(page)
        compare(page.number, 1)
        compare(view.contentY, 0)

        browse("movies", movies)
        settled(page)
        compare(page.number, 2)
        compare(view.contentY, 400)
    }

    // `navigate` as the repository answers it: the route with an empty page
    // at once (a new revision), the route's rows in a later page result.
    function navigateEmpty(route) {
        repository.respond("pageItems", Fixtures.pager([]))
        repository.update({ route: route, rowCount: 0, matchCount: 0, heroes: [], shelves: [],
                            browseRevision: ++revision })
    }

    function settleTimerFired(page) {
        tryCompare(child(page, "settleTimer"), "running", false)
    }

    // Rows later than the settle timer: at once after it fired (about 100 ms),
    // or after a catalogue load and other changes, each of which restarts it
    // and lets it fire again (about a second).
    function test_routeMemoryWaitsForLateRows_data() {
        return [
            { tag: "rows after 100 ms", page: 2, y: 400, meanwhile: [] },
            { tag: "rows after 1 s", page: 2, y: 400,
              meanwhile: [{ busy: true }, { busy: false }, { libraryRevision: 3 }] },
            { tag: "first page, rows after 1 s", page: 1, y: 650, meanwhile: [{ busy: true }, { busy: false }] },
        ]
    }

    function test_routeMemoryWaitsForLateRows(data) {
        var movies = Fixtures.list("movie", 120)
        var page = createPage("movies", movies)
        page.selectPage(data.page)
        settled(page)
        var view = flickable(page)
        view.contentY = data.y
        compare(page.offsets["movies"].y, data.y)
        browse("series", Fixtures.list("series", 90))
        settled(page)

        navigateEmpty("movies")
        settleTimerFired(page)
        compare(view.contentY, 0)
        for (var i = 0; i < data.meanwhile.length; ++i) {
            repository.update(data.meanwhile[i])
            settleTimerFired(page)
        }
        compare(view.contentY, 0)
        browse("movies", movies)
        settled(page)
        compare(page.number, data.page)
        compare(view.contentY, data.y)
    }

    // The home page grows as each kind of the catalogue is installed: the
    // offset waits for the content it needs unless the viewer scrolls first.
    function test_routeMemoryFollowsAGrowingPage_data() {
        return [
            { tag: "not scrolled", scroll: -1, expected: 1500 },
            { tag: "scrolled meanwhile", scroll: 120, expected: 120 },
        ]
    }

    function test_routeMemoryFollowsAGrowingPage(data) {
        var movies = Fixtures.list("movie", 60)
        var series = Fixtures.list("series", 60)
        function shelves(kinds) {
            var list = []
            for (var k = 0; k < kinds.length; ++k) {
                for (var s = 0; s < 3; ++s)
                    list.push(Fixtures.shelf(kinds[k].kind + s, "Raf " + s, kinds[k].rows.slice(s * 10, s * 10 + 10)))
            }
            return list
        }
        var all = [{ kind: "movie", rows: movies }, { kind: "series", rows: series }]
        var page = createPage("home", movies.concat(series), { heroes: movies.slice(0, 3), shelves: shelves(all) })
        var view = flickable(page)
        verify(view.contentHeight - view.height > 1500, "the whole home page is tall enough")
        view.contentY = 1500
        browse("movies", movies)
        settled(page)

        navigateEmpty("home")
        settleTimerFired(page)
        browse("home", movies, { heroes: movies.slice(0, 3), shelves: shelves(all.slice(0, 1)) })
        settleTimerFired(page)
        verify(view.contentHeight - view.height < 1500, "the page of movies alone is shorter")
        compare(view.contentY, view.contentHeight - view.height)
        if (data.scroll >= 0)
            view.contentY = data.scroll
        browse("home", movies.concat(series), { heroes: movies.slice(0, 3), shelves: shelves(all) })
        settled(page)
        compare(view.contentY, data.expected)
    }

    // A new route, filter or page before the rows arrive ends the restore.
    function test_routeMemoryEndsWithAnotherChange_data() {
        return [
            { tag: "another route", change: function (page) { browse("series", Fixtures.list("series", 90)) },
              route: "series" },
            { tag: "a search", change: function (page) {
                  page.updateQuery("k")
                  browse("movies", Fixtures.list("movie", 120), { query: "k" })
              }, route: "movies" },
        ]
    }

    function test_routeMemoryEndsWithAnotherChange(data) {
        answerQueries()
        var movies = Fixtures.list("movie", 120)
        var page = createPage("movies", movies)
        flickable(page).contentY = 500
        browse("series", Fixtures.list("series", 90))
        settled(page)
        navigateEmpty("movies")
        settleTimerFired(page)
        data.change(page)
        settled(page)
        compare(page.route, data.route)
        compare(flickable(page).contentY, 0)
    }

    function test_newScopeForgetsEveryRoute() {
        var movies = Fixtures.list("movie", 120)
        var page = createPage("movies", movies)
        page.selectPage(3)
        settled(page)
        flickable(page).contentY = 300
        browse("series", Fixtures.list("series", 10))
        settled(page)
        browse("movies", movies, { scope: "9:v2" })
        settled(page)
        compare(page.number, 1)
        compare(flickable(page).contentY, 0)
    }

    function test_noScrollRestoreWhileBusy() {
        var movies = Fixtures.list("movie", 120)
        var page = createPage("movies", movies)
        flickable(page).contentY = 500
        browse("series", Fixtures.list("series", 10))
        settled(page)
        browse("movies", movies, { busy: true })
        page.settle()
        compare(page.pendingReset, true)
        compare(flickable(page).contentY, 0)
        repository.update({ busy: false })
        settled(page)
        compare(flickable(page).contentY, 500)
    }

    function test_livePagerEvenForOnePage_data() {
        return [
            { tag: "browsing", query: "", pager: true },
            { tag: "searching", query: "trt", pager: false },
        ]
    }

    function test_livePagerEvenForOnePage(data) {
        var page = createPage("live", Fixtures.list("live", 12), { query: data.query, category: "news" })
        compare(page.pages, 1)
        compare(child(page, "topPager").visible, data.pager)
        compare(child(page, "bottomPager").visible, false)
    }

    function test_homeWithoutDiscoveryShowsTheGrid() {
        var page = createPage("home", Fixtures.list("movie", 10))
        compare(page.archive, true)
        compare(child(page, "pageGrid").visible, true)
        compare(gridCards(page).length, 10)
        compare(child(page, "routeCount").visible, false)
    }

    function test_homeShowsDiscoveryOnly() {
        var movies = Fixtures.list("movie", 40)
        var page = createPage("home", movies, {
            heroes: movies.slice(0, 3),
            shelves: [Fixtures.shelf("continue-watching", "İzlemeye devam et", movies.slice(5, 8)),
                      Fixtures.shelf("home-movies", "2026 Filmleri", movies.slice(10, 20))]
        })
        compare(page.archive, false)
        compare(child(page, "pageGrid").visible, false)
        compare(gridCards(page).length, 0)
        compare(child(page, "topPager").visible, false)
        var recent = child(page, "recentShelf")
        var hero = child(page, "catalogHero")
        var shelf = child(page, "shelf-home-movies")
        verify(recent.y < hero.y)
        verify(hero.y < shelf.y)
        compare(child(recent, "shelfTitle").text, "İzlemeye devam et")
        compare(child(shelf, "shelfTitle").text, "2026 Filmleri")
    }

    function test_moviesShowTheGridFirstAndDiscoveryOnPageOne() {
        var movies = Fixtures.list("movie", 80)
        var page = createPage("movies", movies, {
            heroes: movies.slice(0, 2),
            shelves: [Fixtures.shelf("movies-2026", "2026 Filmleri", movies.slice(2, 12))]
        })
        var grid = child(page, "pageGrid")
        var hero = child(page, "catalogHero")
        var shelf = child(page, "shelf-movies-2026")
        compare(hero.visible, true)
        verify(grid.y < child(page, "bottomPager").y)
        verify(child(page, "bottomPager").y < hero.y)
        verify(hero.y < shelf.y)
        page.selectPage(2)
        compare(hero.visible, false)
        compare(Fixtures.named(page, "shelf-movies-2026").length, 0)
    }

    function test_filteredRoutesShowNoDiscovery() {
        var movies = Fixtures.list("movie", 20)
        var page = createPage("movies", movies, {
            category: "7", heroes: movies.slice(0, 2), shelves: [Fixtures.shelf("movies-2026", "2026", movies)]
        })
        compare(child(page, "catalogHero").visible, false)
        compare(Fixtures.named(page, "shelf-movies-2026").length, 0)
        compare(child(page, "catalogSearch").placeholderText, "Bu kategoride ara")
    }

    function test_favouriteGroups_data() {
        return [
            { tag: "only episodes", rows: Fixtures.list("episode", 3), groups: ["Bölümler"] },
            { tag: "every kind", rows: Fixtures.list("episode", 1).concat(Fixtures.list("live", 2), Fixtures.list("movie", 2),
                                                                       Fixtures.list("series", 1)),
              groups: ["Filmler", "Diziler", "Canlı TV", "Bölümler"] },
        ]
    }

    function test_favouriteGroups(data) {
        var page = createPage("favorites", data.rows)
        compare(child(page, "pageGrid").visible, false)
        compare(gridCards(page).length, 0)
        var titles = Fixtures.named(page, "favoriteGroupTitle").map(function (title) { return title.text })
        compare(titles, data.groups)
        compare(Fixtures.named(page, "inspect-").length, data.rows.length)
    }

    function test_emptyStates_data() {
        return [
            { tag: "favourites", route: "favorites", state: {}, title: "Listen henüz boş",
              subtitle: "Film, dizi veya kanaldaki kalbe tıkladığında burada görünür." },
            { tag: "filtered", route: "movies", state: { query: "zzz" }, title: "Sonuç bulunamadı",
              subtitle: "Başka bir arama veya kategori deneyebilirsin." },
            { tag: "nothing", route: "series", state: {}, title: "İçerik bulunamadı",
              subtitle: "Kataloğu yeniden yüklemeyi deneyebilirsin." },
            { tag: "loading", route: "series", state: {}, later: { busy: true }, title: "İçerikler yükleniyor…",
              subtitle: null },
        ]
    }

    function test_emptyStates(data) {
        var page = createPage(data.route, [], data.state)
        if (data.later)
            repository.update(data.later)
        compare(child(page, "emptyState").visible, true)
        compare(child(page, "emptyTitle").text, data.title)
        var subtitle = child(page, "emptySubtitle")
        compare(subtitle.visible ? subtitle.text : null, data.subtitle)
    }

    function test_headerTexts_data() {
        return [
            { tag: "home", route: "home", title: "Ana Sayfa", placeholder: "Katalogda ara", filter: "Kategoriler" },
            { tag: "movies", route: "movies", title: "Filmler", placeholder: "Filmlerde ara", count: "1.234 içerik" },
            { tag: "series", route: "series", title: "Diziler", placeholder: "Dizilerde ara", count: "1.234 içerik" },
            { tag: "favorites", route: "favorites", title: "Favoriler", placeholder: "Favorilerde ara" },
            { tag: "live", route: "live", title: "Canlı TV", placeholder: "Bu kategoride kanal ara", count: "1.234 kanal",
              filter: "Ülkeler" },
            { tag: "search", route: "search", title: "Arama", placeholder: "Katalogda ara" },
        ]
    }

    function test_headerTexts(data) {
        var page = createPage(data.route, [])
        repository.update({ rowCount: 1234 })
        compare(child(page, "routeHeading").text, data.title)
        compare(child(page, "catalogSearch").placeholderText, data.placeholder)
        if (data.count)
            compare(child(page, "routeCount").text, data.count)
        if (data.filter)
            compare(child(page, "categoryAction").text, data.filter)
    }

    function test_filterButtonNamesTheSelection() {
        var page = createPage("live", Fixtures.list("live", 3), {
            country: "de", countries: [{ id: "tr", title: "Türkiye", count: 2 }, { id: "de", title: "Almanya", count: 1 }]
        })
        compare(child(page, "categoryAction").text, "Almanya")
        browse("movies", Fixtures.list("movie", 3), { country: "", category: "12",
                                                       categories: [{ id: "12", title: "Komedi", count: 3 }] })
        compare(child(page, "categoryAction").text, "Komedi")
    }

    function test_refreshAndRetry() {
        var page = createPage("movies", Fixtures.list("movie", 3), { error: "Katalog yüklenemedi." })
        var box = child(page, "catalogError")
        compare(box.visible, true)
        clickOn(child(box, "catalogRetry"))
        clickOn(child(page, "refreshCatalog"))
        compare(repository.callCount("refresh"), 2)
        repository.update({ busy: true })
        compare(child(page, "refreshCatalog").enabled, false)
    }

    function test_cardsPlayAndSeriesOpen() {
        var rows = [Fixtures.item("movie", 1), Fixtures.item("series", 2), Fixtures.item("episode", 3)]
        var page = createPage("favorites", rows, { query: "a" })
        clickOn(child(page, "inspect-movie-1"))
        compare(lastCall(repository, "playItem")[0].id, "1")
        clickOn(child(page, "inspect-series-2"))
        compare(repository.callCount("playItem"), 1)
        compare(inspectSpy.count, 1)
        compare(inspectSpy.signalArguments[0][0].id, "2")
        var episode = child(page, "inspect-episode-3")
        episode.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(lastCall(repository, "playItem")[0].kind, "episode")
    }

    function test_cardOptions() {
        var rows = [Fixtures.item("movie", 1), Fixtures.item("series", 2)]
        repository.respond("isFavorite", function (item) { return item.id === "2" })
        var page = createPage("movies", rows)
        var menu = child(page, "catalogActions")

        var card = child(page, "inspect-movie-1")
        card.forceActiveFocus()
        keyClick(Qt.Key_Menu)
        tryCompare(menu, "opened", true)
        compare(menu.media.id, "1")
        compare(child(menu, "catalogFavoriteAction").text, "Favorilere ekle")
        clickOn(child(menu, "catalogPlayAction"))
        tryCompare(menu, "visible", false)
        compare(lastCall(repository, "playItem")[0].id, "1")

        card.forceActiveFocus()
        keyClick(Qt.Key_F10, Qt.ShiftModifier)
        tryCompare(menu, "opened", true)
        clickOn(child(menu, "catalogInspectAction"))
        tryCompare(menu, "visible", false)
        compare(inspectSpy.signalArguments[0][0].id, "1")

        var seriesCard = child(page, "inspect-series-2")
        mouseClick(seriesCard, 20, 20, Qt.RightButton)
        tryCompare(menu, "opened", true)
        compare(menu.media.id, "2")
        compare(child(menu, "catalogFavoriteAction").text, "Favorilerden çıkar")
        clickOn(child(menu, "catalogFavoriteAction"))
        compare(lastCall(repository, "toggleFavorite")[0].id, "2")
        tryCompare(menu, "visible", false)

        clickOn(child(seriesCard.parent, "cardOptions"))
        tryCompare(menu, "opened", true)
        compare(menu.media.id, "2")
        compare(repository.callCount("playItem"), 1)
    }

    function test_channelRows() {
        repository.respond("isFavorite", function (item) { return item.id === "2" })
        var page = createPage("live", Fixtures.list("live", 3), { category: "news" })
        var card = child(page, "inspect-live-2").parent
        compare(card.row, true)
        compare(card.width, child(page, "pageGrid").tileWidth)
        compare(card.height, 59)
        compare(child(card, "cardFacts").text, "Haber  ·  Türkiye")
        var heart = child(card, "cardFavorite")
        compare(heart.glyph, "heart-fill")
        compare(heart.label, "live 2 Favorilerden çıkar")
        compare(child(card, "favoriteBadge").visible, false)
        clickOn(heart)
        compare(lastCall(repository, "toggleFavorite")[0].id, "2")
        compare(child(page, "inspect-live-1").Accessible.description, "Canlı yayını aç")
    }

    function test_posterCards() {
        var rows = [Fixtures.item("movie", 1, { releaseYear: 1999 }), Fixtures.item("series", 2, { releaseYear: 0, title: "" })]
        var page = createPage("movies", rows)
        var movie = child(page, "inspect-movie-1").parent
        compare(child(movie, "cardFacts").text, "Film  ·  1999")
        compare(child(movie, "cardOptions").label, "movie 1 seçenekleri")
        compare(child(movie, "cardArtwork").height, Math.round(movie.width / 0.7))
        var series = child(page, "inspect-series-2").parent
        compare(series.heading, "İçerik")
        compare(child(series, "cardFacts").text, "Dizi")
        compare(child(page, "inspect-series-2").Accessible.description, "Sezon ve bölümleri aç")
        compare(child(page, "inspect-movie-1").Accessible.description, "İzle")
    }

    // The play overlay is made on a card's first hover or focus, and that one
    // overlay then comes and goes with the highlight.
    function test_cardOverlayOnFirstHighlight() {
        var page = createPage("movies", Fixtures.list("movie", 3))
        var first = child(page, "inspect-movie-1")
        var second = child(page, "inspect-movie-2")
        compare(findChild(first.parent, "cardOverlay"), null)
        compare(findChild(second.parent, "cardOverlay"), null)

        hoverUntil(first, function () { return first.parent.highlighted })
        var overlay = child(first.parent, "cardOverlay")
        tryCompare(overlay, "opacity", 1)
        verify(overlay.visible)
        compare(overlay.width, child(first.parent, "cardArtwork").width)
        compare(overlay.height, child(first.parent, "cardArtwork").height)
        compare(findChild(second.parent, "cardOverlay"), null)

        hoverUntil(second, function () { return !first.parent.highlighted })
        tryCompare(overlay, "visible", false)
        compare(child(first.parent, "cardOverlay"), overlay)
        second.forceActiveFocus(Qt.TabFocusReason)
        tryCompare(child(second.parent, "cardOverlay"), "opacity", 1)
    }

    function test_gridColumns_data() {
        return [
            { tag: "posters", kind: "movie", tile: 128, spacing: 16 },
            { tag: "channels", kind: "live", tile: 290, spacing: 28 },
        ]
    }

    function test_gridColumns(data) {
        var page = createPage(data.kind === "live" ? "live" : "movies", Fixtures.list(data.kind, 20), { category: "x" })
        var grid = child(page, "pageGrid")
        var expected = Math.max(1, Math.floor((grid.width + data.spacing) / (data.tile + data.spacing)))
        compare(grid.columns, expected)
        compare(grid.tileWidth, Math.floor((grid.width + data.spacing) / expected - data.spacing))
    }

    function test_arrowKeysMoveThroughTheGrid() {
        var page = createPage("movies", Fixtures.list("movie", 30))
        var columns = child(page, "pageGrid").columns
        var first = child(page, "inspect-movie-1")
        first.forceActiveFocus()
        keyClick(Qt.Key_Right)
        verify(child(page, "inspect-movie-2").activeFocus)
        keyClick(Qt.Key_Down)
        verify(child(page, "inspect-movie-" + (2 + columns)).activeFocus)
        keyClick(Qt.Key_Left)
        keyClick(Qt.Key_Up)
        verify(first.activeFocus)
        keyClick(Qt.Key_Up)
        verify(first.activeFocus)
    }

    function test_keyboardFocusScrollsTheCardIntoView() {
        var page = createPage("movies", Fixtures.list("movie", 36))
        var last = child(page, "inspect-movie-36")
        last.parent.takeFocus()
        var view = flickable(page)
        var top = last.mapToItem(view.contentItem, 0, 0).y
        verify(view.contentY > 0)
        verify(top + last.height + 8 <= view.contentY + view.height + 0.5)
    }

    function test_focusedPostersAreReported() {
        var page = createPage("movies", Fixtures.list("movie", 3))
        var spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'posterFocused' }", testCase)
        spy.target = page
        child(page, "inspect-movie-2").forceActiveFocus()
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "movie:2")
        hoverUntil(child(page, "inspect-movie-3"), function () { return spy.count === 2 })
        compare(spy.signalArguments[1][0], "movie:3")
    }

    function test_livePillsChooseACategory() {
        var categories = [{ id: "news", title: "Haber", count: 1200 }, { id: "sports", title: "Spor", count: 4 }]
        var page = createPage("live", Fixtures.list("live", 3), { category: "news", categories: categories })
        var pills = child(page, "liveCategories")
        compare(pills.visible, true)
        tryVerify(function () { return Fixtures.named(pills, "categoryPill-").length === 2 })
        var news = entry(pills, "categoryPill-news")
        compare(news.Accessible.name, "Haber, 1.200 kanal")
        compare(news.selected, true)
        clickOn(news)
        compare(repository.callCount("setCategory"), 0)
        clickOn(entry(pills, "categoryPill-sports"))
        compare(lastCall(repository, "setCategory"), ["sports"])
        compare(page.changingFilter, true)
    }

    function test_categoryPickerChooses() {
        var categories = [{ id: "12", title: "Komedi", count: 3 }, { id: "@kind/movie", title: "Filmler", count: 9 }]
        var page = createPage("home", Fixtures.list("movie", 9), { categories: categories })
        clickOn(child(page, "categoryAction"))
        var picker = child(page, "categoryPopup")
        tryCompare(picker, "opened", true)
        compare(picker.modal, true)
        var search = child(picker, "categorySearch")
        verify(search.activeFocus)
        var list = child(picker, "categoryList")
        compare(list.count, 3)
        compare(picker.entries[0].title, "Tümü")
        compare(picker.entries[0].count, 9)
        clickOn(entry(list, "categoryEntry-12"))
        tryCompare(picker, "visible", false)
        compare(lastCall(repository, "setCategory"), ["12"])
        compare(page.changingFilter, true)

        repository.update({ category: "12" })
        clickOn(child(page, "categoryAction"))
        tryCompare(picker, "opened", true)
        compare(search.text, "")
        clickOn(entry(list, "categoryEntry-12"))
        tryCompare(picker, "visible", false)
        compare(repository.callCount("setCategory"), 1)
    }

    function test_categorySearchFoldsTurkish_data() {
        return [
            { tag: "no diacritics", typed: "cizgi", found: ["Çizgi Film"] },
            { tag: "dotted i for a dotless one", typed: "isik", found: ["Işıklı Gece"] },
            { tag: "capital dotted I", typed: "İSTANBUL", found: ["İstanbul Hikâyeleri"] },
            { tag: "circumflex left out", typed: "hikaye", found: ["İstanbul Hikâyeleri"] },
            { tag: "nothing", typed: "western", found: [] },
        ]
    }

    function test_categorySearchFoldsTurkish(data) {
        var categories = [{ id: "1", title: "Çizgi Film", count: 1 }, { id: "2", title: "Işıklı Gece", count: 1 },
                          { id: "3", title: "İstanbul Hikâyeleri", count: 1 }]
        var page = createPage("movies", Fixtures.list("movie", 3), { categories: categories })
        var picker = child(page, "categoryPopup")
        picker.open()
        tryCompare(picker, "opened", true)
        var search = child(picker, "categorySearch")
        search.text = data.typed
        compare(picker.entries.map(function (entry) { return entry.title }), data.found)
        compare(child(picker, "categoryNothing").visible, data.found.length === 0)
        if (data.found.length > 0) {
            search.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(lastCall(repository, "setCategory"), [picker.rows.filter(function (row) {
                return row.title === data.found[0]
            })[0].id])
        }
    }

    function test_categoryListByKeyboard() {
        var categories = [{ id: "1", title: "Aile", count: 1 }, { id: "2", title: "Belgesel", count: 1 }]
        var page = createPage("movies", Fixtures.list("movie", 3), { categories: categories })
        var picker = child(page, "categoryPopup")
        picker.open()
        tryCompare(picker, "opened", true)
        keyClick(Qt.Key_Down)
        var list = child(picker, "categoryList")
        compare(list.currentIndex, 0)
        verify(list.activeFocus)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Space)
        compare(lastCall(repository, "setCategory"), ["1"])
    }

    function test_countryList() {
        var countries = [{ id: "tr", title: "Türkiye", count: 5 }, { id: "de", title: "Almanya", count: 2 }]
        var page = createPage("live", Fixtures.list("live", 7), { countries: countries, category: "news" })
        var trigger = child(page, "categoryAction")
        clickOn(trigger)
        var picker = child(page, "categoryPopup")
        tryCompare(picker, "opened", true)
        compare(picker.modal, false)
        compare(picker.width, 182)
        // Two countries and "Tüm ülkeler", which the 43 px already hold.
        compare(picker.height, 2 * 27 + 43)
        var list = child(picker, "categoryList")
        compare(list.count, 3)
        compare(list.contentHeight, 3 * 27)
        verify(list.height >= list.contentHeight)
        var right = trigger.mapToItem(picker.parent, trigger.width, 0).x
        compare(picker.x + picker.width, right)
        compare(picker.entries[0].title, "Tüm ülkeler")
        verify(child(picker, "categoryList").activeFocus)
        compare(child(picker, "categorySearch").visible, false)
        clickOn(entry(child(picker, "categoryList"), "categoryEntry-de"))
        compare(lastCall(repository, "setCountry"), ["de"])
    }

    function test_posterSizeRewriteOnCards() {
        var rows = [Fixtures.item("movie", 1, { artworkURL: BuildConfig.posterOrigin + "/t/p/w500/abc.jpg" }),
                    Fixtures.item("movie", 2, { artworkURL: BuildConfig.posterOrigin + "/t/p/w500/abc.jpg?x=1" })]
        var page = createPage("movies", rows)
        compare(child(child(page, "inspect-movie-1"), "cardArtwork").imageSource,
                BuildConfig.posterOrigin + "/t/p/w342/abc.jpg")
        compare(child(child(page, "inspect-movie-2"), "cardArtwork").imageSource,
                BuildConfig.posterOrigin + "/t/p/w500/abc.jpg?x=1")
    }

    // Changes that are not a new page result keep every card and image;
    // a library change updates the marks of the same cards.
    function test_cardsSurviveUnrelatedChanges() {
        var base = testKit.startImageServer()
        var rows = []
        for (var i = 1; i <= 36; ++i)
            rows.push(Fixtures.item("movie", i, { artworkURL: base + "/poster-" + i + ".png" }))
        var favourites = []
        repository.respond("isFavorite", function (item) { return favourites.indexOf(item.id) >= 0 })
        var page = createPage("movies", rows.concat(Fixtures.list("movie", 20, 100)), {
            shelves: [Fixtures.shelf("movies-2026", "2026 Filmleri", rows.slice(0, 18))]
        })
        tryVerify(function () { return testKit.requestedImagePaths().length >= 36 })
        var before = allCards(page)
        var shelfCard = child(page, "shelf-inspect-movie-1")
        var requests = testKit.requestedImagePaths().length
        var pageReads = repository.callCount("pageItems")

        repository.update({ busy: true })
        repository.update({ busy: false, error: "" , trialCountdownStatus: "active" })
        repository.update({ account: { canPlay: true } })
        compare(allCards(page), before)
        compare(child(page, "shelf-inspect-movie-1"), shelfCard)
        compare(repository.callCount("pageItems"), pageReads)

        var badge = child(before[0].parent, "favoriteBadge")
        compare(badge.visible, false)
        favourites = ["1"]
        repository.update({ libraryRevision: 1 })
        compare(allCards(page), before)
        compare(badge.visible, true)
        compare(child(shelfCard.parent, "favoriteBadge").visible, true)
        // Once a later image's request has arrived, any reload would have too.
        createTemporaryQmlObject("import QtQuick; Image { source: '" + base + "/probe.png' }", testCase)
        tryVerify(function () { return testKit.requestedImagePaths().indexOf("/probe.png") >= 0 })
        compare(testKit.requestedImagePaths().length, requests + 1)
    }

    function test_aboutAHundredCardsAtOnce() {
        var movies = Fixtures.list("movie", 400)
        var shelves = []
        for (var s = 0; s < 4; ++s)
            shelves.push(Fixtures.shelf("shelf" + s, "Raf " + s, movies.slice(40 + s * 18, 58 + s * 18)))
        var page = createPage("movies", movies, { heroes: movies.slice(0, 5), shelves: shelves })
        var count = allCards(page).length
        verify(count <= 100, count + " cards")
        verify(count >= 36)
    }

    function test_shelfPaging() {
        var movies = Fixtures.list("movie", 30)
        var page = createPage("home", movies, { shelves: [Fixtures.shelf("home-movies", "2026 Filmleri", movies)] })
        var shelf = child(page, "shelf-home-movies")
        var list = child(shelf, "shelfList")
        compare(list.count, 18)
        var back = child(shelf, "shelfBack")
        var next = child(shelf, "shelfNext")
        compare(back.enabled, false)
        compare(back.label, "2026 Filmleri, önceki")
        compare(next.label, "2026 Filmleri, sonraki")
        var step = Math.max(1, Math.floor(list.width / 157) - 1)
        clickOn(next)
        tryCompare(list, "contentX", Math.min(step * 157, list.contentWidth - list.width))
        compare(back.enabled, true)
        clickOn(back)
        tryCompare(list, "contentX", 0)
    }

    function test_heroCarousel() {
        var movies = Fixtures.list("movie", 10)
        movies[0].description = "Bir aile, eski bir evde."
        var page = createPage("movies", movies, { heroes: movies.slice(0, 3) })
        var hero = child(page, "catalogHero")
        reveal(page, hero)
        compare(child(hero, "heroTitle").text, "movie 1")
        compare(child(hero, "heroTitle").maximumLineCount, 2)
        compare(child(hero, "heroFacts").text, "Film  ·  2021  ·  Aksiyon")
        compare(child(hero, "heroPosition").text, "1 / 3")
        var spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'posterFocused' }", testCase)
        spy.target = page
        clickOn(child(hero, "heroPrevious"))
        compare(child(hero, "heroPosition").text, "3 / 3")
        compare(spy.signalArguments[0][0], "movie:3")
        compare(child(hero, "heroTitle").maximumLineCount, 3)
        clickOn(child(hero, "heroNext"))
        clickOn(child(hero, "heroNext"))
        compare(child(hero, "heroPosition").text, "2 / 3")
        clickOn(child(hero, "heroPlay"))
        compare(lastCall(repository, "playItem")[0].id, "2")
        clickOn(child(hero, "heroInspect"))
        compare(inspectSpy.signalArguments[0][0].id, "2")
        var favourite = child(hero, "heroFavorite")
        compare(favourite.label, "Favorilere ekle")
        clickOn(favourite)
        compare(lastCall(repository, "toggleFavorite")[0].id, "2")
        // A new set of heroes starts again at the first.
        newResult({ heroes: movies.slice(4, 6) })
        compare(child(hero, "heroPosition").text, "1 / 2")
    }
}
