import QtQuick

// An audio or subtitle menu: one entry per track, the selected one checked.
PlayerMenu {
    id: menu

    // {label, id, enabled, checkable} per entry, in order.
    property var entries: []
    property int selectedId: -1

    signal chosen(int id)

    Instantiator {
        model: menu.entries
        delegate: PlayerMenuItem {
            text: modelData.label
            enabled: modelData.enabled
            checkable: modelData.checkable
            checked: modelData.checkable && !!menu && menu.selectedId === modelData.id
            onTriggered: {
                // A click toggles `checked`; the selection is the player's to say.
                checked = Qt.binding(function () { return modelData.checkable && menu.selectedId === modelData.id })
                menu.chosen(modelData.id)
            }
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
