import QtQuick
import QtTest
import "catalogfixtures.js" as Fixtures

ShellTestCase {
    id: testCase
    name: "Root"

    QtObject {
        id: soundCounter
        property int plays: 0
        property int stops: 0
        function play() { ++plays }
        function stop() { ++stops }
    }

    function visibleScreens(root) {
        var names = ["library", "accessPage", "expiredAccessPage", "splash", "seriesVeil"]
        return names.filter(function (name) { return child(root, name).visible })
    }

    function test_screenTable_data() {
        var open = { canPlay: true }
        return [
            { tag: "starting up", state: { bootstrapping: true }, screens: ["splash"] },
            { tag: "starting up with a session", state: { bootstrapping: true, authenticated: true, account: open },
              screens: ["splash"] },
            { tag: "signed out", state: { bootstrapping: false }, screens: ["accessPage"] },
            { tag: "open account", state: { bootstrapping: false, authenticated: true, account: open },
              screens: ["library"] },
            { tag: "welcome offer", state: { bootstrapping: false, authenticated: true, welcomeVisible: true,
                                             account: { canPlay: false } }, screens: ["accessPage"] },
            { tag: "pairing authorized", state: { bootstrapping: false, authenticated: true, account: open,
                                                  pairingStatus: "authorized" }, screens: ["accessPage"] },
            { tag: "account load failed", state: { bootstrapping: false, authenticated: true,
                                                   account: { canPlay: false }, pairingStatus: "bootstrap_error" },
              screens: ["accessPage"] },
            { tag: "access ended", state: { bootstrapping: false, authenticated: true, account: { canPlay: false } },
              screens: ["expiredAccessPage"] },
            { tag: "account not read yet", state: { bootstrapping: false, authenticated: true, account: {} },
              screens: ["library"] },
            { tag: "pairing complete", state: { bootstrapping: false, authenticated: true, account: open,
                                                pairingStatus: "complete" }, screens: ["library"] },
        ]
    }

    function test_screenTable(data) {
        var root = createRoot(data.state)
        compare(visibleScreens(root), data.screens)
    }

    function test_screensFollowTheRepository() {
        var root = createRoot({ bootstrapping: true })
        compare(visibleScreens(root), ["splash"])
        repository.update({ bootstrapping: false })
        compare(visibleScreens(root), ["accessPage"])
        repository.update(openAccount)
        compare(visibleScreens(root), ["library"])
        repository.update({ account: { canPlay: false } })
        compare(visibleScreens(root), ["expiredAccessPage"])
    }

    // createRoot waits for the window's own activation: nothing else asks for it.
    function test_windowActivatesItselfWhenShown() {
        var root = createRoot({ bootstrapping: false })
        compare(Qt.application.state, Qt.ApplicationActive)
        compare(root.title, "Zenvaro Pro")
    }

    // The QR pairing runs only while the application is active, which
    // without a window manager only the window's own activation makes it.
    function test_signInStartsAPairingOnceActive() {
        createRoot({ bootstrapping: false })
        tryVerify(function () { return repository.callCount("startDeviceLogin") === 1 })
        compare(repository.callCount("cancelDeviceLogin"), 0)
    }

    function test_windowSizeAndFontHere() {
        var root = createRoot()
        compare(root.width, 1280)
        compare(root.height, 800)
        compare(root.minimumWidth, 900)
        compare(root.minimumHeight, 620)
        compare(root.windowSizeFor(1200, 700), Qt.size(1280, 800))
        compare(root.font.family, Qt.application.font.family)
        compare(root.font.pixelSize, 14)
    }

    function test_windowSizeAndFontOnWindows_data() {
        return [
            { tag: "roomy desktop", available: Qt.size(1920, 1040), expected: Qt.size(1280, 800) },
            { tag: "1200 x 700", available: Qt.size(1200, 700), expected: Qt.size(1168, 636) },
            { tag: "900 x 600", available: Qt.size(900, 600), expected: Qt.size(900, 620) },
        ]
    }

    function test_windowSizeAndFontOnWindows(data) {
        testKit.usePlatform(true, "Windows")
        var root = createRoot()
        compare(root.windowSizeFor(data.available.width, data.available.height), data.expected)
        var screen = root.windowSizeFor(root.Screen.desktopAvailableWidth, root.Screen.desktopAvailableHeight)
        compare(Qt.size(root.width, root.height), screen)
        compare(root.font.family, "Segoe UI")
    }

    function test_compactSidebar_data() {
        return [
            { tag: "1059", width: 1059, sidebar: 162, inset: 12 },
            { tag: "1060", width: 1060, sidebar: 196, inset: 16 },
        ]
    }

    function test_compactSidebar(data) {
        var root = createRoot(openAccount)
        root.width = data.width
        tryCompare(root.contentItem, "width", data.width)
        var sidebar = child(root, "navigationSidebar")
        compare(sidebar.width, data.sidebar)
        compare(child(root, "nav-home").mapToItem(sidebar, 0, 0).x, data.inset)
        compare(child(root, "pageArea").x, data.sidebar)
    }

    function test_sidebarEntriesNavigate_data() {
        return [
            { tag: "home", text: "Ana Sayfa" },
            { tag: "live", text: "Canlı TV" },
            { tag: "movies", text: "Filmler" },
            { tag: "series", text: "Diziler" },
            { tag: "favorites", text: "Favoriler" },
            { tag: "account", text: "Hesabım" },
        ]
    }

    function test_sidebarEntriesNavigate(data) {
        var root = createRoot(openAccount)
        var entry = child(root, "nav-" + data.tag)
        compare(entry.text, data.text)
        clickOn(entry)
        compare(lastCall(repository, "navigate"), [data.tag])
        compare(entry.current, data.tag === "home")
        repository.update({ route: data.tag })
        compare(entry.current, true)
        compare(child(entry, "currentMarker").visible, true)
        compare(child(root, "accountPage").visible, data.tag === "account")
        compare(child(root, "browsePage").visible, data.tag !== "account")
    }

    function test_accountEntrySubtitle_data() {
        return [
            { tag: "package", account: { canPlay: true, packageTitle: "Zenvaro Aylık", trial: false },
              subtitle: "Zenvaro Aylık" },
            { tag: "trial package", account: { canPlay: true, packageTitle: "3 Saat Deneme", trial: true },
              subtitle: "3 Saat Deneme" },
            { tag: "trial without title", account: { canPlay: true, trial: true }, subtitle: "Deneme hesabı" },
            { tag: "nothing known", account: { canPlay: true }, subtitle: "" },
        ]
    }

    function test_accountEntrySubtitle(data) {
        var root = createRoot({ bootstrapping: false, authenticated: true, account: data.account })
        var entry = child(root, "nav-account")
        compare(entry.subtitle, data.subtitle)
        compare(child(entry, "entrySubtitle").visible, data.subtitle !== "")
        compare(entry.Accessible.name, data.subtitle !== "" ? "Hesabım, " + data.subtitle : "Hesabım")
        compare(entry.height, 52)
        compare(child(root, "nav-home").height, 39)
    }

    function test_trialBar() {
        var root = createRoot(openAccount)
        var bar = child(root, "trialBar")
        compare(bar.visible, false)
        compare(bar.height, 0)
        repository.update({ trialCountdownStatus: "active", trialCountdownText: "Deneme · 01:02:03" })
        compare(bar.visible, true)
        compare(bar.height, 34)
        compare(child(root, "headerTrialCountdown").text, "Deneme · 01:02:03")
        compare(child(root, "pageArea").y, 34)
        repository.update({ trialCountdownText: "Deneme · 01:02:02" })
        compare(child(root, "headerTrialCountdown").text, "Deneme · 01:02:02")
        clickOn(child(root, "trialPackages"))
        compare(lastCall(repository, "openWebsite"), ["packages"])
        repository.update({ trialCountdownStatus: "none", trialCountdownText: "" })
        compare(bar.visible, false)
        compare(child(root, "pageArea").y, 0)
    }

    function test_searchButtonAndShortcut() {
        var root = createRoot(openAccount)
        var sheet = child(root, "quickSearchDialog")
        var button = child(root, "sidebarSearch")
        compare(button.Accessible.name, "Film, dizi veya kanal ara, Ctrl F")
        clickOn(button)
        tryCompare(sheet, "opened", true)
        sheet.close()
        tryCompare(sheet, "visible", false)
        keyTo(root, Qt.Key_F, Qt.ControlModifier)
        tryCompare(sheet, "opened", true)
    }

    function test_shortcutIsGated_data() {
        return [
            { tag: "series loading", block: function (root) { root.inspect({ kind: "series", id: 4 }) } },
            { tag: "film dialog open", block: function (root) { root.inspect({ kind: "movie", id: 2 }) } },
            { tag: "series dialog open", block: function (root) {
                root.inspect({ kind: "series", id: 4 })
                repository.update({ seriesDetail: { series: { id: 4 }, seasons: [] } })
            } },
            { tag: "player active", block: function () { player.update({ active: true }) } },
            { tag: "signed out", block: function () { repository.update({ authenticated: false }) } },
        ]
    }

    function test_shortcutIsGated(data) {
        var root = createRoot(openAccount)
        data.block(root)
        keyTo(root, Qt.Key_F, Qt.ControlModifier)
        var sheet = child(root, "quickSearchDialog")
        compare(sheet.visible, false)
        // The same key opens the sheet once the gate is gone, so it did arrive.
        repository.update(openAccount)
        repository.update({ busy: false, error: "Bölümler yüklenemedi." })
        player.update({ active: false })
        child(root, "filmPopup").close()
        child(root, "seriesPopup").close()
        tryCompare(child(root, "seriesPopup"), "visible", false)
        tryCompare(child(root, "filmPopup"), "visible", false)
        keyTo(root, Qt.Key_F, Qt.ControlModifier)
        tryCompare(sheet, "opened", true)
    }

    function test_hidingTheLibraryClosesTheSearchSheet() {
        var root = createRoot(openAccount)
        var sheet = child(root, "quickSearchDialog")
        sheet.open()
        tryCompare(sheet, "opened", true)
        repository.update({ account: { canPlay: false } })
        tryCompare(sheet, "visible", false)
    }

    function test_inspectingAMovieOpensTheFilmDialog() {
        var root = createRoot(openAccount)
        var movie = { kind: "movie", id: 12, title: "Film" }
        child(root, "browsePage").inspect(movie)
        var dialog = child(root, "filmPopup")
        tryCompare(dialog, "opened", true)
        compare(dialog.media.id, 12)
        compare(repository.callCount("showSeries"), 0)
        compare(root.seriesPending, false)
    }

    function test_seriesOpensOnceItsDetailArrives() {
        var root = createRoot(openAccount)
        var series = { kind: "series", id: 31, title: "Dizi" }
        child(root, "browsePage").inspect(series)
        compare(lastCall(repository, "showSeries")[0].id, 31)
        compare(root.requestedSeries, "31")
        compare(child(root, "seriesVeil").visible, true)
        compare(child(root, "library").enabled, false)

        repository.update({ busy: true, seriesDetail: {} })
        compare(root.seriesPending, true)
        repository.update({ busy: false, seriesDetail: { series: { id: 31 }, seasons: [{ number: 1, episodes: [] }] } })
        compare(root.seriesPending, false)
        tryCompare(child(root, "seriesPopup"), "opened", true)
        compare(child(root, "library").enabled, true)
    }

    function test_seriesAlreadyShownOpensAtOnce() {
        var root = createRoot(openAccount)
        repository.respond("showSeries", function (item) {
            repository.update({ seriesDetail: { series: { id: item.id }, seasons: [] } })
        })
        root.inspect({ kind: "series", id: "s9" })
        compare(root.seriesPending, false)
        tryCompare(child(root, "seriesPopup"), "opened", true)
    }

    function test_seriesVeilEnds_data() {
        return [
            { tag: "failed load", end: { busy: false, error: "Bölümler yüklenemedi.", seriesDetail: {} } },
            // A series missing from the catalogue ends with no error at all.
            { tag: "series not in the catalogue", end: { busy: false, seriesDetail: {} } },
            { tag: "another series arrived", end: { busy: false, seriesDetail: { series: { id: 8 }, seasons: [] } } },
        ]
    }

    function test_seriesVeilEnds(data) {
        var root = createRoot(openAccount)
        repository.update({ seriesDetail: { series: { id: 8 }, seasons: [] } })
        root.inspect({ kind: "series", id: 31 })
        repository.update({ busy: true, seriesDetail: {} })
        compare(child(root, "seriesVeil").visible, true)
        repository.update(data.end)
        compare(child(root, "seriesVeil").visible, false)
        compare(root.seriesPending, false)
        compare(child(root, "seriesPopup").visible, false)
        compare(child(root, "library").enabled, true)
    }

    function test_seriesVeilStaysWhileTheRepositoryIsBusy() {
        var root = createRoot(openAccount)
        root.inspect({ kind: "series", id: 31 })
        repository.update({ busy: true, seriesDetail: {} })
        repository.update({ scope: "account:2" })
        compare(root.seriesPending, true)
    }

    function test_seriesVeilSwallowsClicks() {
        var root = createRoot(openAccount)
        root.inspect({ kind: "series", id: 31 })
        repository.update({ busy: true })
        var entry = child(root, "nav-live")
        clickOn(entry)
        compare(repository.callCount("navigate"), 0)
    }

    function test_playerWindowAsksForSeries() {
        var root = createRoot(openAccount)
        var playerWindow = child(root, "playerWindow")
        compare(playerWindow.owner, root)
        playerWindow.seriesRequested({ kind: "series", id: 77 })
        compare(lastCall(repository, "showSeries")[0].id, 77)
        compare(root.seriesPending, true)
    }

    function test_sourceChangeAndRevocationCloseEverything_data() {
        return [
            { tag: "source changed", emit: function () { repository.sourceChanged() } },
            { tag: "access revoked", emit: function () { repository.accessRevoked() } },
        ]
    }

    function test_sourceChangeAndRevocationCloseEverything(data) {
        var root = createRoot(openAccount)
        root.posterSound = soundCounter
        child(root, "browsePage").posterFocused("movie:1")
        compare(root.lastPosterKey, "movie:1")
        child(root, "quickSearchDialog").open()
        child(root, "filmPopup").open()
        child(root, "seriesPopup").open()
        root.inspect({ kind: "series", id: 4 })
        data.emit()
        compare(root.seriesPending, false)
        compare(root.lastPosterKey, "")
        tryCompare(child(root, "quickSearchDialog"), "visible", false)
        tryCompare(child(root, "filmPopup"), "visible", false)
        tryCompare(child(root, "seriesPopup"), "visible", false)
    }

    function test_posterSoundIsTheBrandSound() {
        var root = createRoot(openAccount)
        // Its volume is not checked: without an audio device it reports that of the dummy output.
        compare(String(root.posterSound.source), "qrc:/brand/poster_move.wav")
    }

    function test_posterSoundOncePerKey() {
        soundCounter.plays = 0
        soundCounter.stops = 0
        var root = createRoot(openAccount)
        root.posterSound = soundCounter
        var page = child(root, "browsePage")
        page.posterFocused("movie:1")
        page.posterFocused("movie:1")
        compare(soundCounter.plays, 1)
        compare(soundCounter.stops, 1)
        page.posterFocused("movie:2")
        compare(soundCounter.plays, 2)
        page.posterFocused("")
        compare(soundCounter.plays, 2)
        compare(root.lastPosterKey, "movie:2")
    }

    function test_posterSoundSilent_data() {
        return [
            { tag: "sound switched off", state: { posterSoundEnabled: false }, player: {}, key: "movie:1" },
            { tag: "player active", state: {}, player: { active: true }, key: "" },
            { tag: "library hidden", state: { account: { canPlay: false } }, player: {}, key: "" },
        ]
    }

    function test_posterSoundSilent(data) {
        soundCounter.plays = 0
        var root = createRoot(openAccount)
        root.posterSound = soundCounter
        repository.update(data.state)
        player.update(data.player)
        child(root, "browsePage").posterFocused("movie:1")
        compare(soundCounter.plays, 0)
        compare(root.lastPosterKey, data.key)
    }

    function test_playerStartStopsTheSound() {
        soundCounter.plays = 0
        soundCounter.stops = 0
        var root = createRoot(openAccount)
        root.posterSound = soundCounter
        var page = child(root, "browsePage")
        page.posterFocused("movie:1")
        player.update({ active: true })
        compare(soundCounter.stops, 2)
        compare(root.lastPosterKey, "")
        player.update({ active: false })
        page.posterFocused("movie:1")
        compare(soundCounter.plays, 2)
    }

    // The library over a page of the given rows on the movies route.
    function createLibrary(rows) {
        repository.respond("pageItems", Fixtures.pager(rows))
        var state = { scope: Fixtures.scope, route: "movies", rowCount: rows.length, matchCount: rows.length,
                      browseRevision: 1 }
        for (var key in openAccount)
            state[key] = openAccount[key]
        return createRoot(state)
    }

    // A card of the page; delegates of the window's page are found through the item tree.
    function card(root, name) {
        var found = Fixtures.named(root.contentItem, name)
        verify(found.length > 0, "no card " + name)
        return found[0]
    }

    function test_seriesCardLeadsThroughTheVeilToItsDialog() {
        var series = Fixtures.item("series", 31, { title: "Kırık Işıklar" })
        var root = createLibrary([series, Fixtures.item("movie", 2)])
        clickOn(card(root, "inspect-series-31"))
        compare(lastCall(repository, "showSeries")[0].id, "31")
        compare(repository.callCount("playItem"), 0)
        compare(child(root, "seriesVeil").visible, true)
        repository.update({ busy: true, seriesDetail: {} })
        var episodes = [Fixtures.item("episode", 7, { season: 1, episode: 1, seriesID: "31" }),
                        Fixtures.item("episode", 8, { season: 1, episode: 2, seriesID: "31" })]
        repository.update({ busy: false, seriesDetail: { series: series, seasons: [{ number: 1, episodes: episodes }] } })
        var dialog = child(root, "seriesPopup")
        tryCompare(dialog, "opened", true)
        compare(child(root, "seriesVeil").visible, false)
        compare(dialog.media.title, "Kırık Işıklar")
        compare(child(dialog, "detailList").count, 2)
        compare(child(root, "filmPopup").visible, false)
    }

    function test_inspectFromTheCardMenuOpensTheFilmDialog() {
        var root = createLibrary([Fixtures.item("movie", 2, { title: "Gece Yolu" })])
        var movie = card(root, "inspect-movie-2")
        movie.forceActiveFocus()
        keyClick(Qt.Key_Menu)
        var menu = child(root, "catalogActions")
        tryCompare(menu, "opened", true)
        clickOn(child(menu, "catalogInspectAction"))
        var dialog = child(root, "filmPopup")
        tryCompare(dialog, "opened", true)
        compare(dialog.media.title, "Gece Yolu")
        compare(child(root, "seriesVeil").visible, false)
    }

    function test_sourceChangeClosesTheShownDialogs_data() {
        return [
            { tag: "source changed", emit: function () { repository.sourceChanged() } },
            { tag: "access revoked", emit: function () { repository.accessRevoked() } },
        ]
    }

    function test_sourceChangeClosesTheShownDialogs(data) {
        var root = createLibrary([Fixtures.item("live", 9)])
        var film = child(root, "filmPopup")
        root.inspect(Fixtures.item("live", 9, { title: "TRT 1" }))
        tryCompare(film, "opened", true)
        compare(lastCall(repository, "loadEpg")[0].id, "9")
        data.emit()
        tryCompare(film, "visible", false)
        compare(film.media.id, undefined)

        repository.update({ seriesDetail: { series: Fixtures.item("series", 4), seasons: [] } })
        root.inspect(Fixtures.item("series", 4))
        var series = child(root, "seriesPopup")
        tryCompare(series, "opened", true)
        data.emit()
        tryCompare(series, "visible", false)
    }
}
