import QtQuick

// The cards of one page in a grid: posters, or channel rows when every entry
// is a channel. Arrow keys move between the cards.
Grid {
    id: grid

    property var entries: []
    property Item browser

    readonly property bool channels: entries.length > 0 && entries.every(function (entry) { return entry.kind === "live" })
    readonly property real tile: channels ? 290 : 128
    readonly property real tileWidth: Math.max(1, Math.floor((width + columnSpacing) / columns - columnSpacing))

    function moveFocus(from, step) {
        var target = from + step
        if (target < 0 || target >= cards.count)
            return false
        cards.itemAt(target).takeFocus()
        return true
    }

    columnSpacing: channels ? 28 : 16
    rowSpacing: channels ? 0 : 20
    columns: Math.max(1, Math.floor((width + columnSpacing) / (tile + columnSpacing)))

    Repeater {
        id: cards

        model: grid.entries

        MediaCard {
            id: card

            required property var modelData
            required property int index

            width: grid.tileWidth
            media: modelData
            row: grid.channels
            onInspect: (media) => grid.browser.inspect(media)
            onFocused: grid.browser.notifyFocus(card)
            onOptions: (media, anchor, position) => grid.browser.openOptions(media, anchor, position)

            Keys.onLeftPressed: (event) => event.accepted = grid.moveFocus(index, -1)
            Keys.onRightPressed: (event) => event.accepted = grid.moveFocus(index, 1)
            Keys.onUpPressed: (event) => event.accepted = grid.moveFocus(index, -grid.columns)
            Keys.onDownPressed: (event) => event.accepted = grid.moveFocus(index, grid.columns)
        }
    }
}
