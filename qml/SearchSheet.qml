import QtQuick
import QtQuick.Controls
import "CatalogText.js" as CatalogText

// The quick search: the typed title is looked up 120 ms after the last key,
// the results grow as the list is scrolled, and the chosen one plays. Enter
// before the results are in plays the first one once they arrive.
Popup {
    id: sheet

    property var results: []
    property int total: 0
    property bool loading: false
    property bool submitted: false
    // Searching again for a new page result while the last results stay shown.
    property bool refreshing: false
    readonly property int revision: repository.browseRevision
    readonly property bool hasQuery: field.text.trim() !== ""

    function lookup() {
        debounce.stop()
        repository.cancelQuickSearch()
        submitted = false
        refreshing = false
        setResults([])
        total = 0
        loading = true
        // Read the field itself: its textEdited comes before the bindings on its text move.
        if (field.text.trim() !== "")
            debounce.restart()
        else
            repository.quickSearch("")
    }

    // A page result changes the route's rows only now and then (the account
    // refresh rebuilds the page every minute): search again without emptying
    // the sheet, so that the results, the scroll, the current entry and a
    // pending Enter stay when the answer is the same.
    function searchAgain() {
        if (debounce.running)
            return
        refreshing = !loading
        repository.quickSearch(hasQuery ? field.text : "")
    }

    // The answer of a search again holds the same total and, where loaded,
    // the same items.
    function sameAnswer(count) {
        if (count !== total)
            return false
        var fresh = []
        while (fresh.length < results.length) {
            var more = repository.searchItems(fresh.length)
            if (more.length === 0)
                break
            fresh = fresh.concat(more)
        }
        if (fresh.length !== results.length)
            return false
        for (var i = 0; i < fresh.length; ++i) {
            if (fresh[i].kind !== results[i].kind || String(fresh[i].id) !== String(results[i].id))
                return false
        }
        return true
    }

    function setResults(list) {
        results = list
        shown.clear()
        append(list)
        resultList.currentIndex = -1
    }

    function extendAtEnd() {
        if (resultList.contentY > 0 && resultList.contentY + resultList.height >= resultList.contentHeight - 80)
            extend()
    }

    // The list shows plain fields of each result; `results` keeps the items.
    function append(list) {
        for (var i = 0; i < list.length; ++i) {
            var item = list[i]
            shown.append({
                title: String(item.title || ""),
                artwork: String(item.artworkURL || ""),
                channel: item.kind === "live",
                facts: CatalogText.facts([item.kind === "series" ? "Dizi" : item.kind === "live" ? "Canlı TV" : "Film",
                                          CatalogText.year(item), item.categoryName])
            })
        }
    }

    function activate(index) {
        if (loading) {
            submitted = true
            return
        }
        var item = results[Math.max(0, index)]
        if (!item)
            return
        close()
        repository.playItem(item)
    }

    function extend() {
        if (loading || refreshing || results.length >= total)
            return
        var more = repository.searchItems(results.length)
        if (more.length === 0)
            return
        results = results.concat(more)
        append(more)
    }

    function moveCurrent(step) {
        if (step > 0 && resultList.currentIndex >= results.length - 1)
            extend()
        var target = resultList.currentIndex + step
        if (target >= 0 && target < results.length) {
            resultList.currentIndex = target
            resultList.positionViewAtIndex(target, ListView.Contain)
        }
    }

    objectName: "quickSearchDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, parent ? parent.width - 48 : 560)
    height: Math.min(470, parent ? parent.height - 48 : 470)
    padding: 24
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: field.clear()
    onOpened: {
        field.forceActiveFocus()
        lookup()
    }
    onClosed: {
        debounce.stop()
        repository.cancelQuickSearch()
        field.clear()
        setResults([])
        submitted = false
        loading = false
        refreshing = false
    }
    onRevisionChanged: {
        if (opened)
            searchAgain()
    }

    Connections {
        target: repository

        function onSearchResolved(query, count) {
            if (!sheet.opened || query !== (sheet.hasQuery ? field.text : ""))
                return
            if (sheet.refreshing && sheet.sameAnswer(count)) {
                sheet.refreshing = false
                sheet.extendAtEnd()
                return
            }
            sheet.total = count
            sheet.setResults(repository.searchItems(0))
            sheet.loading = false
            resultList.positionViewAtBeginning()
            // Until here the shorter list must not grow at the old scroll position.
            sheet.refreshing = false
            if (sheet.submitted && sheet.hasQuery)
                sheet.activate(0)
        }
    }

    Timer {
        id: debounce
        objectName: "quickSearchDebounce"
        interval: 120
        onTriggered: repository.quickSearch(field.text)
    }

    Overlay.modal: Rectangle {
        color: "#86000000"
    }

    background: Rectangle {
        radius: 17
        color: "#1c1a1d"
        border.color: "#36ffffff"
    }

    contentItem: Item {
        Item {
            id: headingRow
            width: parent.width
            height: 34

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Ara"
                color: "#f9f6f3"
                font.pixelSize: 27
                font.weight: Font.DemiBold
                font.letterSpacing: -0.8
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            ActionButton {
                objectName: "quickSearchClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 30
                height: 30
                quiet: true
                symbol: "×"
                accessibleLabel: "Kapat"
                onClicked: sheet.close()
            }
        }

        TextField {
            id: field

            objectName: "quickSearchInput"
            anchors.top: headingRow.bottom
            anchors.topMargin: 16
            width: parent.width
            height: 48
            leftPadding: 46
            rightPadding: 42
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            maximumLength: 256
            font.pixelSize: 18
            color: "#f9f6f3"
            placeholderText: "Film, dizi veya kanal ara"
            placeholderTextColor: "#a59fa5"
            selectionColor: "#bd263c"
            selectedTextColor: "white"
            selectByMouse: true
            Accessible.name: placeholderText

            onTextEdited: sheet.lookup()
            onAccepted: sheet.activate(resultList.currentIndex)
            Keys.onDownPressed: sheet.moveCurrent(1)
            Keys.onUpPressed: sheet.moveCurrent(-1)
            Keys.onEscapePressed: sheet.close()

            background: Rectangle {
                radius: 8
                color: "#100f11"
                border.width: 1
                border.color: field.activeFocus ? "#6bf9f6f3" : "#29f9f6f3"

                MacIcon {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 20
                    color: "#b8b1b6"
                }
            }

            ActionButton {
                objectName: "quickSearchClear"
                anchors.right: parent.right
                anchors.rightMargin: 5
                anchors.verticalCenter: parent.verticalCenter
                width: 38
                height: 38
                visible: field.text !== ""
                quiet: true
                focusPolicy: Qt.NoFocus
                symbol: "×"
                accessibleLabel: "Aramayı temizle"
                onClicked: {
                    field.clear()
                    field.forceActiveFocus()
                    sheet.lookup()
                }
            }
        }

        Text {
            id: caption
            objectName: "quickSearchCaption"
            anchors.top: field.bottom
            anchors.topMargin: 18
            width: parent.width
            text: (repository.route === "account" ? "Katalog" : repository.sectionTitle)
                + (sheet.hasQuery && !sheet.loading ? "  ·  " + CatalogText.count(sheet.total) + " sonuç" : "")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "#b8b1b6"
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }

        Rectangle {
            id: rule
            anchors.top: caption.bottom
            anchors.topMargin: 8
            width: parent.width
            height: 1
            color: "#1fffffff"
        }

        Column {
            objectName: "quickSearchEmpty"
            anchors.centerIn: resultList
            visible: sheet.results.length === 0
            width: parent.width
            spacing: 10

            MacIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "search"
                size: 26
                color: "#b8b1b6"
            }

            Text {
                objectName: "quickSearchEmptyTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: sheet.loading ? "Aranıyor…" : sheet.hasQuery ? "Sonuç bulunamadı" : "Aramaya başla"
                color: "#f9f6f3"
                font.pixelSize: 20
                font.bold: true
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !sheet.loading
                text: sheet.hasQuery ? "Başka bir içerik adıyla tekrar deneyebilirsin." : "Aramak istediğin içeriğin adını yaz."
                color: "#b8b1b6"
                font.pixelSize: 13
            }
        }

        ListView {
            id: resultList

            objectName: "quickSearchResults"
            anchors.top: rule.bottom
            anchors.topMargin: 5
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            reuseItems: true
            currentIndex: -1
            boundsBehavior: Flickable.StopAtBounds
            model: ListModel { id: shown }
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            onContentYChanged: sheet.extendAtEnd()

            delegate: ItemDelegate {
                id: result

                required property int index
                required property string title
                required property string artwork
                required property bool channel
                required property string facts

                x: 5
                width: ListView.view.width - 10
                height: 56
                padding: 5
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                Accessible.name: title
                onClicked: sheet.activate(index)

                background: Rectangle {
                    radius: 6
                    color: result.ListView.isCurrentItem ? "#44353d" : result.hovered ? "#282529" : "transparent"
                }

                contentItem: Row {
                    spacing: 12

                    Artwork {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 39
                        height: 46
                        radius: 6
                        source: result.artwork
                        landscape: result.channel
                        title: result.title
                        cornerColor: "#1c1a1d"
                    }

                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 39 - 12 - 12 - 2 * parent.spacing
                        spacing: 3

                        Text {
                            width: parent.width
                            text: result.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: "#f9f6f3"
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }

                        Text {
                            width: parent.width
                            text: result.facts
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: "#b8b1b6"
                            font.pixelSize: 11
                        }
                    }

                    MacIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "play"
                        size: 12
                        color: "#b8b1b6"
                    }
                }
            }
        }
    }
}
