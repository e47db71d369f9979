import QtQuick
import QtQuick.Controls

// A titled horizontal row of up to 18 cards, with previous and next buttons
// when it does not fit.
Column {
    id: shelf

    property var dataRow: ({})
    property Item browser

    readonly property var entries: (dataRow.items || []).slice(0, 18)
    readonly property bool channels: entries.length > 0 && entries[0].kind === "live"
    readonly property real step: channels ? 189 : 157
    readonly property bool overflows: list.contentWidth > list.width + 1

    // Moves by a screenful less one card from the leftmost visible card, and
    // puts the card it lands on at the beginning.
    function scrollBy(direction) {
        var first = list.indexAt(list.contentX + 14, 10)
        if (first < 0)
            first = Math.floor(list.contentX / step)
        var count = Math.max(1, Math.floor(list.width / step) - 1)
        var target = Math.max(0, Math.min(entries.length - 1, first + direction * count))
        list.positionViewAtIndex(target, ListView.Beginning)
    }

    spacing: 12

    Item {
        width: shelf.width
        height: Math.max(title.implicitHeight, 24)

        Text {
            id: title
            objectName: "shelfTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 60
            text: shelf.dataRow.title || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "#f9f6f3"
            font.pixelSize: 21
            font.weight: Font.DemiBold
            font.letterSpacing: -0.45
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: shelf.overflows
            spacing: 4

            CatalogButton {
                objectName: "shelfBack"
                height: 24
                glyph: "prev"
                glyphSize: 14
                label: title.text + ", önceki"
                enabled: !list.atXBeginning
                onClicked: shelf.scrollBy(-1)
            }

            CatalogButton {
                objectName: "shelfNext"
                height: 24
                glyph: "next"
                glyphSize: 14
                label: title.text + ", sonraki"
                enabled: !list.atXEnd
                onClicked: shelf.scrollBy(1)
            }
        }
    }

    ListView {
        id: list

        objectName: "shelfList"
        width: shelf.width
        height: shelf.channels ? 167 : 273
        orientation: ListView.Horizontal
        spacing: 15
        clip: true
        reuseItems: true
        cacheBuffer: 160
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        model: shelf.entries

        delegate: MediaCard {
            id: card

            required property var modelData
            required property int index

            media: modelData
            inShelf: true
            onInspect: (media) => shelf.browser.inspect(media)
            onFocused: {
                if (activeFocus)
                    ListView.view.currentIndex = index
                shelf.browser.notifyFocus(card)
            }
            onOptions: (media, anchor, position) => shelf.browser.openOptions(media, anchor, position)
        }
    }
}
