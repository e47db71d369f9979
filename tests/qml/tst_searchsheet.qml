import QtQuick
import QtTest
import "qrc:/qml"
import "catalogfixtures.js" as Fixtures

// The quick-search sheet over the fake repository: the debounce, stale and
// early answers, Enter before the results, and the list growing by 36.
ShellTestCase {
    id: testCase
    name: "SearchSheet"

    Component {
        id: sheetComponent
        SearchSheet {}
    }

    function createSheet(state) {
        var initial = { bootstrapping: false, authenticated: true, scope: Fixtures.scope, route: "movies",
                        sectionTitle: "Filmler" }
        for (var key in state)
            initial[key] = state[key]
        repository.update(initial)
        var sheet = createTemporaryObject(sheetComponent, testCase)
        verify(sheet)
        return sheet
    }

    function openSheet(sheet) {
        sheet.open()
        tryCompare(sheet, "opened", true)
        tryVerify(function () { return child(sheet, "quickSearchInput").activeFocus })
    }

    function type(text) {
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
    }

    // The repository's answer to a search: the results and their announcement.
    function resolve(query, rows) {
        repository.respond("searchItems", Fixtures.slicer(rows))
        repository.searchResolved(query, rows.length)
    }

    // Holds the debounce until `pause` ends it, however slowly the keys arrive.
    function holdDebounce(sheet) {
        var debounce = child(sheet, "quickSearchDebounce")
        compare(debounce.interval, 120)
        debounce.interval = 3600000
        return debounce
    }

    function pause(debounce) {
        debounce.interval = 1
    }

    function rows(sheet) {
        return child(sheet, "quickSearchResults")
    }

    function test_openingShowsTheRouteAtOnce() {
        var sheet = createSheet()
        openSheet(sheet)
        compare(repository.callNames().filter(function (name) { return name !== "searchItems" }),
                ["cancelQuickSearch", "quickSearch"])
        compare(lastCall(repository, "quickSearch"), [""])
        compare(child(sheet, "quickSearchCaption").text, "Filmler")
        compare(child(sheet, "quickSearchEmptyTitle").text, "Aranıyor…")
        resolve("", Fixtures.list("movie", 5))
        compare(sheet.results.length, 5)
        compare(rows(sheet).count, 5)
        compare(sheet.loading, false)
        compare(child(sheet, "quickSearchCaption").text, "Filmler")
    }

    function test_accountRouteSearchesTheCatalogue() {
        var sheet = createSheet({ route: "account", sectionTitle: "Hesabım" })
        openSheet(sheet)
        compare(child(sheet, "quickSearchCaption").text, "Katalog")
    }

    function test_typingWaitsForAPause() {
        var sheet = createSheet()
        openSheet(sheet)
        var debounce = holdDebounce(sheet)
        repository.clearCalls()
        type("kar")
        compare(repository.callCount("quickSearch"), 0)
        compare(repository.callCount("cancelQuickSearch"), 3)
        compare(debounce.running, true)
        pause(debounce)
        tryVerify(function () { return repository.callCount("quickSearch") === 1 })
        compare(lastCall(repository, "quickSearch"), ["kar"])
        resolve("kar", Fixtures.list("movie", 1234))
        compare(child(sheet, "quickSearchCaption").text, "Filmler  ·  1.234 sonuç")
    }

    function test_enterBeforeTheResultsPlaysTheFirst() {
        var sheet = createSheet()
        openSheet(sheet)
        var debounce = holdDebounce(sheet)
        type("kara")
        keyClick(Qt.Key_Return)
        compare(sheet.submitted, true)
        compare(repository.callCount("quickSearch"), 1)
        compare(repository.callCount("playItem"), 0)
        pause(debounce)
        tryVerify(function () { return repository.callCount("quickSearch") === 2 })
        resolve("kara", [Fixtures.item("movie", 8), Fixtures.item("movie", 9)])
        compare(lastCall(repository, "playItem")[0].id, "8")
        tryCompare(sheet, "visible", false)
    }

    // Enter with an empty field waits for nothing: the route's first items
    // are a list to choose from, not a search to play.
    function test_enterWithAnEmptyFieldBeforeTheResultsPlaysNothing() {
        var sheet = createSheet()
        openSheet(sheet)
        compare(sheet.loading, true)
        keyClick(Qt.Key_Return)
        compare(sheet.submitted, true)
        resolve("", Fixtures.list("movie", 5))
        compare(sheet.results.length, 5)
        compare(repository.callCount("playItem"), 0)
        compare(sheet.opened, true)
    }

    function test_enterWithNoResultPlaysNothing() {
        var sheet = createSheet()
        openSheet(sheet)
        type("yok")
        keyClick(Qt.Key_Enter)
        resolve("yok", [])
        compare(repository.callCount("playItem"), 0)
        compare(sheet.opened, true)
        compare(child(sheet, "quickSearchEmptyTitle").text, "Sonuç bulunamadı")
        keyClick(Qt.Key_Return)
        compare(repository.callCount("playItem"), 0)
    }

    function test_olderAnswersAreIgnored() {
        var sheet = createSheet()
        openSheet(sheet)
        type("ka")
        resolve("k", Fixtures.list("movie", 3))
        compare(sheet.results.length, 0)
        compare(sheet.loading, true)
        resolve("", Fixtures.list("movie", 3))
        compare(sheet.results.length, 0)
        resolve("ka", Fixtures.list("movie", 2))
        compare(sheet.results.length, 2)
    }

    function test_answersWhileClosedAreIgnored() {
        var sheet = createSheet()
        resolve("", Fixtures.list("movie", 3))
        compare(sheet.results.length, 0)
    }

    function test_listGrowsBy36_data() {
        return [{ tag: "scrolling" }, { tag: "keys" }]
    }

    function test_listGrowsBy36(data) {
        var all = Fixtures.list("movie", 100)
        var sheet = createSheet()
        openSheet(sheet)
        type("a")
        tryVerify(function () { return repository.callCount("quickSearch") === 2 })
        resolve("a", all)
        compare(sheet.results.length, 36)
        var list = rows(sheet)
        if (data.tag === "scrolling") {
            list.contentY = 0
            list.positionViewAtEnd()
            tryVerify(function () { return sheet.results.length === 72 })
            list.positionViewAtEnd()
            tryVerify(function () { return sheet.results.length === 100 })
            list.positionViewAtEnd()
            compare(sheet.results.length, 100)
        } else {
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 0)
            list.currentIndex = 35
            keyClick(Qt.Key_Down)
            compare(sheet.results.length, 72)
            compare(list.currentIndex, 36)
            list.currentIndex = 71
            keyClick(Qt.Key_Down)
            compare(sheet.results.length, 100)
            list.currentIndex = 99
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 99)
            compare(repository.calls("searchItems"), [[0], [36], [72]])
        }
        compare(list.count, 100)
        // Rows are made as they scroll into view.
        verify(list.contentItem.children.length < 40, list.contentItem.children.length + " rows")
    }

    function test_keysMoveAndEnterPlaysTheCurrent() {
        var sheet = createSheet()
        openSheet(sheet)
        resolve("", Fixtures.list("movie", 5))
        var list = rows(sheet)
        keyClick(Qt.Key_Up)
        compare(list.currentIndex, -1)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Up)
        compare(list.currentIndex, 0)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        compare(lastCall(repository, "playItem")[0].id, "2")
        tryCompare(sheet, "visible", false)
    }

    function test_clickPlays() {
        var sheet = createSheet()
        openSheet(sheet)
        resolve("", [Fixtures.item("live", 4), Fixtures.item("series", 5, { releaseYear: 2019, categoryName: "Dram" })])
        var list = rows(sheet)
        tryVerify(function () { return list.itemAtIndex(1) !== null })
        compare(list.model.get(1).facts, "Dizi  ·  2019  ·  Dram")
        compare(list.model.get(0).facts, "Canlı TV  ·  Aksiyon")
        clickOn(list.itemAtIndex(1))
        compare(lastCall(repository, "playItem")[0].id, "5")
    }

    function test_closingCancelsAndReopeningStartsEmpty() {
        var sheet = createSheet()
        openSheet(sheet)
        type("deniz")
        repository.clearCalls()
        keyClick(Qt.Key_Escape)
        tryCompare(sheet, "visible", false)
        compare(repository.callCount("cancelQuickSearch"), 1)
        compare(child(sheet, "quickSearchDebounce").running, false)
        compare(child(sheet, "quickSearchInput").text, "")
        compare(sheet.loading, false)
        compare(repository.callCount("quickSearch"), 0)
        resolve("deniz", Fixtures.list("movie", 2))
        compare(sheet.results.length, 0)
        openSheet(sheet)
        compare(child(sheet, "quickSearchInput").text, "")
        compare(lastCall(repository, "quickSearch"), [""])
    }

    function test_clearButtonLooksUpAgain() {
        var sheet = createSheet()
        openSheet(sheet)
        type("x")
        var clear = child(sheet, "quickSearchClear")
        compare(clear.visible, true)
        compare(clear.accessibleLabel, "Aramayı temizle")
        repository.clearCalls()
        clickOn(clear)
        compare(child(sheet, "quickSearchInput").text, "")
        verify(child(sheet, "quickSearchInput").activeFocus)
        compare(lastCall(repository, "quickSearch"), [""])
        compare(child(sheet, "quickSearchEmptyTitle").text, "Aranıyor…")
    }

    function test_newPageResultLooksUpAgain() {
        var sheet = createSheet({ browseRevision: 3 })
        openSheet(sheet)
        resolve("", Fixtures.list("movie", 5))
        repository.clearCalls()
        repository.update({ busy: true })
        compare(repository.callCount("quickSearch"), 0)
        repository.update({ browseRevision: 4 })
        compare(lastCall(repository, "quickSearch"), [""])
        compare(sheet.results.length, 5)
        compare(sheet.loading, false)
    }

    // A new page result (the account refresh brings one every minute) that
    // leaves the answer as it was keeps the sheet as the viewer left it; a
    // changed answer replaces it.
    function test_newPageResultKeepsTheSameAnswer_data() {
        var all = Fixtures.list("movie", 100)
        return [
            { tag: "same answer", answer: all, kept: true },
            { tag: "another item loaded", answer: all.slice(0, 50).concat([Fixtures.item("series", 51)], all.slice(51)),
              kept: false },
            { tag: "another total", answer: all.concat([Fixtures.item("movie", 101)]), kept: false },
            { tag: "an item past the loaded ones", answer: all.slice(0, 90).concat([Fixtures.item("live", 91)], all.slice(91)),
              kept: true },
        ]
    }

    function test_newPageResultKeepsTheSameAnswer(data) {
        var all = Fixtures.list("movie", 100)
        var sheet = createSheet({ browseRevision: 3 })
        openSheet(sheet)
        type("a")
        tryVerify(function () { return repository.callCount("quickSearch") === 2 })
        resolve("a", all)
        var list = rows(sheet)
        list.positionViewAtEnd()
        tryVerify(function () { return sheet.results.length === 72 })
        list.currentIndex = 60
        list.positionViewAtIndex(60, ListView.Center)
        var y = list.contentY
        verify(y > 0)
        var current = list.currentItem
        repository.clearCalls()

        repository.update({ browseRevision: 4 })
        compare(repository.calls("quickSearch"), [["a"]])
        compare(sheet.loading, false)
        compare(sheet.results.length, 72)
        compare(child(sheet, "quickSearchCaption").text, "Filmler  ·  100 sonuç")
        compare(child(sheet, "quickSearchEmpty").visible, false)
        resolve("a", data.answer)
        if (data.kept) {
            compare(sheet.results.length, 72)
            compare(sheet.total, 100)
            compare(list.currentIndex, 60)
            compare(list.currentItem, current)
            compare(list.contentY, y)
        } else {
            compare(sheet.results.length, 36)
            compare(sheet.total, data.answer.length)
            compare(list.currentIndex, -1)
            compare(list.contentY, list.originY)
        }
    }

    function test_pendingEnterOutlivesANewPageResult() {
        var sheet = createSheet({ browseRevision: 3 })
        openSheet(sheet)
        var debounce = holdDebounce(sheet)
        type("kara")
        keyClick(Qt.Key_Return)
        pause(debounce)
        tryVerify(function () { return repository.callCount("quickSearch") === 2 })
        repository.update({ browseRevision: 4 })
        compare(repository.calls("quickSearch").slice(-1), [["kara"]])
        compare(repository.callCount("quickSearch"), 3)
        compare(sheet.submitted, true)
        compare(sheet.loading, true)
        resolve("kara", [Fixtures.item("movie", 8), Fixtures.item("movie", 9)])
        compare(lastCall(repository, "playItem")[0].id, "8")
        tryCompare(sheet, "visible", false)
    }

    function test_emptyStateTexts() {
        var sheet = createSheet()
        openSheet(sheet)
        resolve("", [])
        compare(child(sheet, "quickSearchEmptyTitle").text, "Aramaya başla")
        verify(child(sheet, "quickSearchEmpty").visible)
    }
}
