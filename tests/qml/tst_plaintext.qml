import QtQuick
import QtTest
import "qrc:/qml"
import "catalogfixtures.js" as Fixtures

// Service and provider text is outside input: every screen shows it as plain
// text. Markup in it must neither crash a control nor make a Text fetch an
// image from the address it names (here a loopback server of the test's own).
ShellTestCase {
    id: testCase
    name: "PlainText"

    property string base
    property int probes: 0

    Component {
        id: probeComponent
        Image {}
    }

    Component {
        id: richComponent
        Text {
            textFormat: Text.AutoText
        }
    }

    Component {
        id: controlsComponent
        Column {
            property alias button: button
            property alias select: select
            ActionButton {
                id: button
                text: testCase.hostile("button")
                accessibleLabel: testCase.hostile("button-label")
            }
            SidebarEntry {
                width: 196
                route: "account"
                text: testCase.hostile("entry")
                subtitle: testCase.hostile("entry-subtitle")
            }
            AccessLink {
                text: testCase.hostile("link")
            }
            SelectBox {
                id: select
                model: [testCase.hostile("season-1"), testCase.hostile("season-2")]
            }
        }
    }

    Component {
        id: playerComponent
        PlayerWindow {}
    }

    function initTestCase() {
        base = testKit.startImageServer()
    }

    function hostile(name) {
        return "X <img src=\"" + base + "/" + name + ".png\" width=\"40\" height=\"40\"> Y"
    }

    // Paths asked for besides the probe: once the probe image's request has
    // arrived, any request made while the screens were laid out has too.
    function leakedRequests() {
        var path = "/probe-" + (++probes) + ".png"
        createTemporaryObject(probeComponent, testCase, { source: base + path })
        tryVerify(function () { return testKit.requestedImagePaths().indexOf(path) >= 0 })
        return testKit.requestedImagePaths().filter(function (requested) {
            return requested.indexOf("/probe-") !== 0
        })
    }

    // Lays out and renders the window now (grabbing it renders a frame).
    function render(root) {
        grabImage(root.contentItem)
    }

    function show(root, state) {
        repository.update(state)
        render(root)
    }

    function test_richTextWouldFetchTheImage() {
        createTemporaryObject(richComponent, testCase, { text: hostile("rich") })
        tryVerify(function () { return testKit.requestedImagePaths().indexOf("/rich.png") >= 0 })
    }

    function test_everyScreenShowsOutsideTextAsPlainText() {
        var account = {
            canPlay: true, trial: true,
            packageTitle: hostile("package"), message: hostile("message"),
            firstName: hostile("first-name"), lastName: hostile("last-name"),
            email: hostile("email") + "@posta.example", phone: hostile("phone")
        }
        var root = createRoot({ bootstrapping: false, error: hostile("error"), codeSuffix: hostile("suffix"),
                                pairingStatus: "pending", pairingCode: hostile("code"), pairingRemaining: 120 })
        // Sign-in: QR form, browser form, the account load after approval.
        show(root, { pairingQrSource: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNgAAAAAgABSK+kcQAAAABJRU5ErkJggg==" })
        show(root, { emailLoginPending: true })
        show(root, { emailLoginPending: false, authenticated: true, pairingStatus: "bootstrap_error",
                     pairingQrSource: "", pairingCode: "" })
        // The welcome offer.
        show(root, { pairingStatus: "", welcomeVisible: true,
                     welcome: { state: "pending", eligible: true, showPrompt: true, singlePriceMinor: 12500 } })
        // Access ended, first with the e-mail, then with the code suffix.
        show(root, { welcomeVisible: false, account: { canPlay: false, packageTitle: hostile("package"),
                                                       message: hostile("message"), email: account.email } })
        show(root, { account: { canPlay: false, message: hostile("message") } })
        // The library with its sidebar and trial bar, then the account page and its sign-out question.
        show(root, { account: account, trialCountdownStatus: "active", trialCountdownText: hostile("trial") })
        show(root, { route: "account" })
        var page = child(root, "accountPage")
        var confirmation = child(page, "logoutConfirmation")
        confirmation.open()
        tryCompare(confirmation, "opened", true)
        render(root)

        compare(child(child(page, "fieldName"), "fieldValue").text, hostile("first-name") + " " + hostile("last-name"))
        compare(leakedRequests(), [])
    }

    function test_sharedControlsShowOutsideTextAsPlainText() {
        var controls = createShown(controlsComponent)
        var tip = child(controls.button, "actionToolTip")
        hoverUntil(controls.button, function () { return tip.visible })
        clickOn(controls.select)
        tryCompare(controls.select.popup, "opened", true)
        var list = controls.select.popup.contentItem
        tryVerify(function () { return list.itemAtIndex(1) !== null })
        grabImage(controls)
        compare(leakedRequests(), [])
    }

    function openPlayerPanel(window, action, panel) {
        clickOn(child(window, action))
        var opened = child(window, panel)
        tryCompare(opened, "opened", true)
        render(child(window, "playerOverlay"))
        opened.close()
        tryCompare(opened, "visible", false)
    }

    // Titles and track names come from the provider and the media file.
    function test_playerShowsOutsideTextAsPlainText() {
        var episode = { id: "9001", kind: "episode", title: hostile("episode"), seriesID: "77", season: 1, episode: 1,
                        scope: "hesap:1", seriesTitle: hostile("series") }
        var following = { id: "9002", kind: "episode", title: hostile("next"), seriesID: "77", season: 1, episode: 2,
                          scope: "hesap:1" }
        repository.update({ seriesDetail: { series: { id: "77", kind: "series", title: hostile("series") },
                                            seasons: [{ number: 1, episodes: [episode, following] }] } })
        var window = createTemporaryObject(playerComponent, null)
        player.update({ active: true, playing: true, fullScreen: false, title: hostile("title"), item: episode,
                        nextItem: following, nextCountdown: 4, durationMs: 600000,
                        audioTracks: [{ id: 1, title: hostile("audio") }, { id: 2, name: hostile("audio-name") }],
                        subtitleTracks: [{ id: -1, title: "Kapalı" }, { id: 3, label: hostile("subtitle") }] })
        var overlay = child(window, "playerOverlay")
        tryCompare(overlay, "active", true)
        render(overlay)
        openPlayerPanel(window, "playerAudioAction", "playerAudioMenu")
        openPlayerPanel(window, "playerSubtitleAction", "playerSubtitleMenu")
        openPlayerPanel(window, "playerEpisodesAction", "playerEpisodeMenu")

        // The error panel, then a live channel with its guide.
        player.update({ nextCountdown: 0, playing: false, error: hostile("player-error") })
        render(overlay)
        var now = Date.now()
        repository.update({ programmes: [{ title: hostile("programme"), startsAt: now - 60000, endsAt: now + 600000 },
                                         { title: hostile("later"), startsAt: now + 600000, endsAt: now + 900000 }] })
        player.update({ error: "", playing: true, live: true, title: hostile("channel"),
                        item: { id: "3001", kind: "live", title: hostile("channel"), scope: "hesap:1" } })
        tryVerify(function () { return window.guideTime > 0 })
        render(overlay)
        openPlayerPanel(window, "playerGuideAction", "playerGuideMenu")

        compare(child(window, "playerTitle").text, hostile("channel"))
        compare(leakedRequests(), [])
    }

    // A catalogue item whose every outside text is markup.
    function hostileItem(kind, id, extra) {
        var name = kind + "-" + id
        var fields = {
            title: hostile(name + "-title"), description: hostile(name + "-description"),
            categoryName: hostile(name + "-category"), liveCategoryTitle: hostile(name + "-live-category"),
            countryTitle: hostile(name + "-country"), releaseYear: 2024
        }
        for (var key in extra)
            fields[key] = extra[key]
        return Fixtures.item(kind, id, fields)
    }

    function test_catalogueScreensShowOutsideTextAsPlainText() {
        var movies = [hostileItem("movie", 1), hostileItem("series", 2), hostileItem("movie", 3)]
        var facets = [{ id: "7", title: hostile("facet"), count: 3 }, { id: "8", title: hostile("facet-2"), count: 1 }]
        repository.respond("pageItems", Fixtures.pager(movies))
        var root = createRoot({ bootstrapping: false, authenticated: true, scope: Fixtures.scope, route: "movies",
                                account: { canPlay: true, packageTitle: "Zenvaro Aylık" },
                                sectionTitle: "Filmler", rowCount: 3, matchCount: 3, browseRevision: 1,
                                heroes: movies, categories: facets, error: hostile("catalog-error"),
                                shelves: [Fixtures.shelf("movies-2026", hostile("shelf"), movies)] })
        render(root)
        var page = child(root, "browsePage")
        var options = child(child(page, "inspect-movie-1").parent, "cardOptions")
        // A change of the focus window ends every hover: wait for it first.
        tryVerify(function () { return desktopFocusedWindow === root })
        // The tooltip is made on the first hover.
        hoverUntil(options, function () {
            var tip = findChild(options, "catalogButtonToolTip")
            return tip !== null && tip.visible
        })
        render(root)
        clickOn(options)
        var actions = child(page, "catalogActions")
        tryCompare(actions, "opened", true)
        render(root)
        actions.close()
        tryCompare(actions, "visible", false)
        var picker = child(page, "categoryPopup")
        picker.open()
        tryCompare(picker, "opened", true)
        render(root)
        picker.close()
        tryCompare(picker, "visible", false)

        // Channels: rows, category pills and the country list.
        var channels = [hostileItem("live", 4), hostileItem("live", 5)]
        repository.respond("pageItems", Fixtures.pager(channels))
        repository.update({ route: "live", category: "news", rowCount: 2, matchCount: 2, browseRevision: 2,
                            heroes: [], shelves: [], countries: [{ id: "tr", title: hostile("country"), count: 2 }],
                            categories: [{ id: "news", title: hostile("pill"), count: 2 }] })
        render(root)
        picker.open()
        tryCompare(picker, "opened", true)
        render(root)
        picker.close()
        tryCompare(picker, "visible", false)

        // The search sheet and its results.
        var sheet = child(root, "quickSearchDialog")
        sheet.open()
        tryCompare(sheet, "opened", true)
        repository.respond("searchItems", Fixtures.slicer(movies.concat(channels)))
        repository.searchResolved("", 5)
        render(root)
        sheet.close()
        tryCompare(sheet, "visible", false)

        // A movie's and a channel's detail, with the guide, and a series with its episodes.
        var film = child(root, "filmPopup")
        film.show(movies[0])
        tryCompare(film, "opened", true)
        render(root)
        film.close()
        tryCompare(film, "visible", false)
        var now = Date.now()
        film.show(channels[0])
        repository.update({ programmeStatus: "ready", programmes: [
            { title: hostile("programme"), startsAt: now - 60000, endsAt: now + 60000 },
            { title: hostile("programme-next"), startsAt: now + 60000, endsAt: now + 120000 }] })
        tryCompare(film, "opened", true)
        render(root)
        film.close()
        tryCompare(film, "visible", false)
        repository.update({ seriesDetail: { series: movies[1], seasons: [
            { number: 1, episodes: [hostileItem("episode", 6, { season: 1, episode: 1, seriesID: "2" })] }] } })
        var series = child(root, "seriesPopup")
        series.open()
        tryCompare(series, "opened", true)
        render(root)

        compare(leakedRequests(), [])
    }
}
