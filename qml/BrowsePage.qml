import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "CatalogText.js" as CatalogText

// The catalogue page of every route but "account": its filters, the paged
// grid of the route's rows and, on the first page of an unfiltered route,
// the continue-watching shelf, the featured items and the shelves. The page
// and scroll position are remembered per route.
Item {
    id: page

    objectName: "browsePage"

    signal inspect(var media)
    signal posterFocused(string key)

    readonly property string route: repository.route
    readonly property bool liveRoute: route === "live"
    readonly property bool searching: repository.query.trim() !== ""
    readonly property bool filtered: searching || repository.category !== "" || repository.country !== ""
    readonly property int revision: repository.browseRevision
    readonly property int total: repository.rowCount
    readonly property int matches: repository.matchCount
    readonly property int pages: Math.ceil(matches / 36)
    readonly property int number: pages > 0 ? Math.max(1, Math.min(requestedPage, pages)) : 1
    readonly property string resetKey: [repository.scope, route, repository.category, repository.country].join("|")
    readonly property bool grouped: route === "favorites" && !filtered
    readonly property bool archive: filtered || route !== "home" || (features.length === 0 && shelves.length === 0)
    readonly property bool pageControls: archive && (pages > 1 || (liveRoute && matches > 0 && !searching))
    readonly property bool showDiscovery: !filtered && !liveRoute && !grouped && number === 1

    // The page's lists, taken from the repository when a page result arrives
    // (they change with `browseRevision` only), so that other changes of the
    // repository leave the cards as they are.
    property var rows: []
    property var pageHeroes: []
    property var pageShelves: []
    property var pageCategories: []
    property var pageCountries: []

    readonly property var features: showDiscovery ? pageHeroes : []
    readonly property var shelves: showDiscovery
        ? pageShelves.filter(function (shelf) { return shelf.id !== "continue-watching" }) : []
    readonly property var recent: showDiscovery
        ? pageShelves.filter(function (shelf) { return shelf.id === "continue-watching" }) : []
    readonly property var favorites: grouped ? groupsOf(rows) : []
    readonly property string routeTitle: ({
        home: "Ana Sayfa", live: "Canlı TV", movies: "Filmler", series: "Diziler", favorites: "Favoriler",
        search: "Arama"
    })[route] || "İçerikler"
    readonly property bool waiting: changingFilter || repository.busy

    property int requestedPage: 1
    property int beforeSearch: 1
    property bool pendingReset: true
    property bool changingFilter: false
    property var offsets: ({})
    property string lastScope
    // Set while the page moves its own view: any other move is the viewer's.
    property bool positioning: false

    readonly property string rowsKey: revision + "/" + number + "/" + archive
    onRowsKeyChanged: readRows()

    function readRows() {
        rows = archive ? repository.pageItems(number) : []
    }

    function takePage() {
        pageHeroes = repository.heroes
        pageShelves = repository.shelves
        pageCategories = repository.categories
        pageCountries = repository.countries
    }

    function groupsOf(list) {
        var groups = [
            { kind: "movie", title: "Filmler" }, { kind: "series", title: "Diziler" },
            { kind: "live", title: "Canlı TV" }, { kind: "episode", title: "Bölümler" }
        ]
        return groups.map(function (group) {
            return { kind: group.kind, title: group.title,
                     rows: list.filter(function (row) { return row.kind === group.kind }) }
        }).filter(function (group) { return group.rows.length > 0 })
    }

    function titleOf(list, id) {
        for (var i = 0; i < list.length; ++i) {
            if (list[i].id === id)
                return list[i].title || ""
        }
        return ""
    }

    function updateQuery(value) {
        if (value === repository.query)
            return
        if (!searching)
            beforeSearch = number
        requestedPage = value.trim() !== "" ? 1 : beforeSearch
        changingFilter = true
        repository.setQuery(value)
        resetPosition()
    }

    function choose(value) {
        picker.close()
        if (value === (liveRoute ? repository.country : repository.category))
            return
        updateQuery("")
        changingFilter = true
        if (liveRoute)
            repository.setCountry(value)
        else
            repository.setCategory(value)
    }

    function choosePill(value) {
        if (value === repository.category)
            return
        updateQuery("")
        changingFilter = true
        repository.setCategory(value)
    }

    function selectPage(value) {
        if (value < 1 || value > pages || value === number)
            return
        requestedPage = value
        resetPosition()
    }

    function scrollTo(y) {
        positioning = true
        scroller.contentY = y
        positioning = false
    }

    function resetPosition() {
        pendingReset = true
        scroller.cancelFlick()
        scrollTo(0)
        settleTimer.restart()
    }

    // A route's rows come in page results after its empty page, and its page
    // may grow with each kind installed, however late: the remembered offset
    // stays owed until it fits, the viewer scrolls or the position is reset.
    function settle() {
        if (!visible || !repository.authenticated || repository.busy || changingFilter)
            return
        var memory = filtered ? undefined : offsets[route]
        if (memory && matches === 0)
            return
        if (memory && memory.number === number) {
            mainGrid.forceLayout()
            content.forceLayout()
            var limit = Math.max(0, scroller.contentHeight - scroller.height)
            scrollTo(Math.min(memory.y, limit))
            if (memory.y > limit)
                return
        }
        pendingReset = false
    }

    function scrolled() {
        if (positioning)
            return
        pendingReset = false
        rememberPosition()
    }

    function rememberPosition() {
        if (pendingReset || filtered || !visible || matches === 0 || changingFilter)
            return
        offsets[route] = { number: number, y: Math.max(0, scroller.contentY) }
    }

    function notifyFocus(card) {
        posterFocused(CatalogText.posterKey(card.media))
        if (card.activeFocus)
            ensureVisible(card)
    }

    function ensureVisible(item) {
        var top = item.mapToItem(scroller.contentItem, 0, 0).y - 8
        var bottom = top + item.height + 16
        if (top < scroller.contentY)
            scroller.contentY = Math.max(0, top)
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(bottom - scroller.height, Math.max(0, scroller.contentHeight - scroller.height))
    }

    function openOptions(media, anchor, position) {
        actions.media = media
        actions.popup(anchor, position.x, position.y)
    }

    onRevisionChanged: {
        takePage()
        changingFilter = false
        if (pendingReset)
            settleTimer.restart()
    }

    onResetKeyChanged: {
        if (repository.scope !== lastScope) {
            offsets = ({})
            lastScope = repository.scope
        }
        var memory = !filtered ? offsets[route] : undefined
        requestedPage = memory ? memory.number : 1
        beforeSearch = requestedPage
        picker.close()
        actions.close()
        resetPosition()
    }

    onVisibleChanged: {
        if (visible)
            resetPosition()
    }

    Component.onCompleted: {
        lastScope = repository.scope
        takePage()
        readRows()
        searchField.text = repository.query
    }

    Connections {
        target: repository

        function onStateChanged() {
            if (page.pendingReset)
                settleTimer.restart()
            if (searchField.text !== repository.query)
                searchField.text = repository.query
        }
    }

    Timer {
        id: settleTimer
        objectName: "settleTimer"
        interval: 45
        onTriggered: page.settle()
    }

    RowLayout {
        id: header

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: 24
        anchors.leftMargin: 26
        anchors.rightMargin: 26
        spacing: 10

        Row {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 12
            clip: true

            Text {
                id: heading
                objectName: "routeHeading"
                text: page.routeTitle
                color: "#f9f6f3"
                font.pixelSize: 30
                font.weight: Font.DemiBold
                font.letterSpacing: -1.1
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Text {
                objectName: "routeCount"
                anchors.baseline: heading.baseline
                visible: page.route !== "home"
                text: CatalogText.count(page.total) + (page.liveRoute ? " kanal" : " içerik")
                color: "#b8b1b6"
                font.pixelSize: 12
            }
        }

        CatalogSearch {
            id: searchField

            objectName: "catalogSearch"
            Layout.minimumWidth: 140
            Layout.preferredWidth: Math.min(280, 0.34 * header.width)
            placeholderText: page.liveRoute ? "Bu kategoride kanal ara"
                : repository.category !== "" ? "Bu kategoride ara"
                : ({ movies: "Filmlerde ara", series: "Dizilerde ara", favorites: "Favorilerde ara" })[page.route]
                    || "Katalogda ara"
            onTextEdited: page.updateQuery(text)
            onAccepted: page.updateQuery(text)
            onCleared: page.updateQuery("")
            Keys.onEscapePressed: {
                clear()
                page.updateQuery("")
                page.forceActiveFocus()
            }
        }

        CatalogButton {
            id: categoryAction

            objectName: "categoryAction"
            Layout.maximumWidth: Math.min(220, 0.25 * header.width)
            text: page.liveRoute ? (page.titleOf(page.pageCountries, repository.country) || "Ülkeler")
                : (page.titleOf(page.pageCategories, repository.category) || "Kategoriler")
            glyph: page.liveRoute ? "globe" : "sliders"
            glyphSize: 14
            trailingArrow: page.liveRoute
            typeSize: page.liveRoute ? 13 : 12
            ink: page.liveRoute ? "#ff5261" : "#f9f6f3"
            fill: page.liveRoute ? "transparent" : "#1c1a1d"
            onClicked: picker.open()
        }

        CatalogButton {
            objectName: "refreshCatalog"
            glyph: "refresh"
            label: "İçerikleri yenile"
            ink: "#b8b1b6"
            enabled: !repository.busy
            onClicked: repository.refresh()
        }
    }

    Flickable {
        id: scroller

        objectName: "catalogGrid"
        anchors.top: header.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        onContentYChanged: page.scrolled()
        onContentHeightChanged: {
            if (page.pendingReset)
                settleTimer.restart()
        }

        Column {
            id: content

            x: 26
            width: scroller.width - 52
            topPadding: 16
            bottomPadding: 40
            spacing: 20

            Rectangle {
                objectName: "catalogError"
                visible: repository.error !== ""
                width: parent.width
                height: errorRow.implicitHeight + 24
                radius: 8
                color: "#1c1a1d"

                RowLayout {
                    id: errorRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12

                    Text {
                        Layout.fillWidth: true
                        text: repository.error
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: "#b8b1b6"
                        font.pixelSize: 13
                    }

                    CatalogButton {
                        objectName: "catalogRetry"
                        text: "Tekrar dene"
                        fill: "#282529"
                        onClicked: repository.refresh()
                    }
                }
            }

            Repeater {
                model: page.recent

                BrowseShelf {
                    required property var modelData
                    objectName: "recentShelf"
                    width: content.width
                    dataRow: modelData
                    browser: page
                }
            }

            BrowseCategories {
                objectName: "liveCategories"
                visible: page.liveRoute && page.pageCategories.length > 0
                width: content.width
                model: page.liveRoute ? page.pageCategories : []
                selection: repository.category
                onChoose: (category) => page.choosePill(category)
            }

            Text {
                objectName: "matchCount"
                visible: page.searching && page.matches > 0 && !page.changingFilter
                text: CatalogText.count(page.matches) + " sonuç"
                color: "#b8b1b6"
                font.pixelSize: 12
            }

            BrowsePager {
                objectName: "topPager"
                visible: page.pageControls && !page.changingFilter
                number: page.number
                pages: page.pages
                onChoose: (value) => page.selectPage(value)
            }

            BrowseGrid {
                id: mainGrid
                objectName: "pageGrid"
                visible: page.archive && !page.grouped && !page.changingFilter
                width: content.width
                entries: page.archive && !page.grouped ? page.rows : []
                browser: page
            }

            Repeater {
                model: page.favorites

                Column {
                    required property var modelData
                    objectName: "favoriteGroup-" + modelData.kind
                    visible: !page.changingFilter
                    width: content.width
                    spacing: 14

                    Text {
                        objectName: "favoriteGroupTitle"
                        text: parent.modelData.title
                        color: "#f9f6f3"
                        font.pixelSize: 21
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }

                    BrowseGrid {
                        width: parent.width
                        entries: parent.modelData.rows
                        browser: page
                    }
                }
            }

            BrowsePager {
                objectName: "bottomPager"
                visible: page.archive && page.pages > 1 && !page.changingFilter
                number: page.number
                pages: page.pages
                onChoose: (value) => page.selectPage(value)
            }

            BrowseHero {
                id: hero
                visible: page.features.length > 0
                width: content.width
                items: page.features
                onInspect: (media) => page.inspect(media)
                onFocused: page.posterFocused(CatalogText.posterKey(hero.media))
            }

            Repeater {
                model: page.shelves

                BrowseShelf {
                    required property var modelData
                    objectName: "shelf-" + modelData.id
                    width: content.width
                    dataRow: modelData
                    browser: page
                }
            }

            Column {
                objectName: "emptyState"
                visible: page.changingFilter || page.matches === 0
                width: content.width
                topPadding: 58
                bottomPadding: 58
                spacing: 12

                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: page.waiting
                    running: visible && page.visible
                    width: 36
                    height: 36
                    palette.dark: "#ff5261"
                }

                MacIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: !page.waiting
                    name: page.route === "favorites" && !page.filtered ? "heart" : page.filtered ? "search" : "movie"
                    size: 28
                    color: "#b8b1b6"
                }

                Text {
                    objectName: "emptyTitle"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: page.waiting ? (page.searching ? "Aranıyor…" : "İçerikler yükleniyor…")
                        : page.route === "favorites" && !page.filtered ? "Listen henüz boş"
                        : page.filtered ? "Sonuç bulunamadı" : "İçerik bulunamadı"
                    color: "#f9f6f3"
                    font.pixelSize: page.waiting ? 15 : 23
                    font.weight: page.waiting ? Font.Normal : Font.DemiBold
                }

                Text {
                    objectName: "emptySubtitle"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: !page.waiting
                    width: Math.min(380, parent.width)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: page.route === "favorites" && !page.filtered
                        ? "Film, dizi veya kanaldaki kalbe tıkladığında burada görünür."
                        : page.filtered ? "Başka bir arama veya kategori deneyebilirsin."
                        : "Kataloğu yeniden yüklemeyi deneyebilirsin."
                    color: "#b8b1b6"
                    font.pixelSize: 13
                }
            }
        }
    }

    CatalogPicker {
        id: picker
        countries: page.liveRoute
        rows: page.liveRoute ? page.pageCountries : page.pageCategories
        total: page.total
        selection: page.liveRoute ? repository.country : repository.category
        trigger: categoryAction
        onChoose: (id) => page.choose(id)
    }

    CatalogActions {
        id: actions
        onInspect: (media) => page.inspect(media)
    }
}
