import QtQuick
import QtQuick.Controls
import "CatalogText.js" as CatalogText

// The category or country filter: a small list under its button for
// countries, a searchable dialog for categories.
Popup {
    id: picker

    property bool countries: false
    property var rows: []
    property int total: 0
    property string selection
    property Item trigger

    signal choose(string id)

    readonly property string searchText: search.text.trim()
    readonly property var entries: {
        if (!countries && searchText !== "") {
            var folded = CatalogText.fold(searchText)
            return rows.filter(function (row) { return CatalogText.fold(row.title).indexOf(folded) >= 0 })
        }
        return [{ id: "", title: countries ? "Tüm ülkeler" : "Tümü", count: total }].concat(rows)
    }

    function chooseAt(index) {
        var entry = entries[index]
        if (entry)
            choose(entry.id)
    }

    // Countries open under the button, right-aligned, inside the window.
    function place() {
        if (!countries) {
            x = (parent.width - width) / 2
            y = (parent.height - height) / 2
            return
        }
        var origin = trigger ? trigger.mapToItem(parent, 0, 0) : Qt.point(parent.width - 12, 0)
        var right = trigger ? origin.x + trigger.width : parent.width - 12
        y = origin.y + (trigger ? trigger.height : 0) + 4
        roomBelow = parent.height - (y - 4)
        x = Math.max(12, Math.min(right, parent.width - 12) - width)
    }

    // The height below the button, measured when the list opens.
    property real roomBelow: parent ? parent.height : 0

    objectName: "categoryPopup"
    parent: Overlay.overlay
    modal: !countries
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: countries ? 7 : 22
    width: countries ? Math.min(182, parent.width - 42) : Math.min(430, parent.width - 42)
    // The 43 holds the padding and the "all countries" entry.
    height: countries ? Math.min(Math.max(44, rows.length * 27 + 43), roomBelow - 14)
        : Math.min(465, parent.height - 42)

    onAboutToShow: {
        search.clear()
        list.currentIndex = -1
        list.positionViewAtBeginning()
        place()
    }
    onOpened: {
        if (countries)
            list.forceActiveFocus()
        else
            search.forceActiveFocus()
    }
    onClosed: search.clear()

    Overlay.modal: Rectangle {
        color: "#8a000000"
    }

    background: Rectangle {
        radius: picker.countries ? 12 : 23
        color: "#1c1a1d"
        border.color: "#40ffffff"
    }

    contentItem: Column {
        spacing: 14

        Item {
            visible: !picker.countries
            width: parent.width
            height: visible ? 34 : 0

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Kategoriler"
                color: "#f9f6f3"
                font.pixelSize: 26
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            CatalogButton {
                objectName: "categoryClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                glyph: "close"
                label: "Kapat"
                onClicked: picker.close()
            }
        }

        CatalogSearch {
            id: search

            objectName: "categorySearch"
            visible: !picker.countries
            width: parent.width
            height: visible ? implicitHeight : 0
            dark: true
            placeholderText: "Kategori ara"
            onAccepted: picker.chooseAt(list.currentIndex >= 0 ? list.currentIndex : 0)
            Keys.onDownPressed: {
                if (picker.entries.length > 0) {
                    list.currentIndex = 0
                    list.forceActiveFocus()
                }
            }
        }

        Item {
            width: parent.width
            height: parent.height - (picker.countries ? 0 : 34 + search.height + 2 * parent.spacing)

            ListView {
                id: list

                objectName: "categoryList"
                anchors.fill: parent
                clip: true
                reuseItems: true
                currentIndex: -1
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                model: picker.entries
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                        picker.chooseAt(currentIndex)
                        event.accepted = true
                    }
                }

                delegate: ItemDelegate {
                    id: entry

                    required property var modelData
                    required property int index
                    readonly property bool chosen: modelData.id === picker.selection
                    readonly property bool marked: hovered || ListView.isCurrentItem

                    objectName: "categoryEntry-" + modelData.id
                    width: ListView.view.width
                    height: picker.countries ? 27 : 40
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 0
                    bottomPadding: 0
                    hoverEnabled: true
                    focusPolicy: Qt.NoFocus
                    Accessible.name: modelData.title || ""
                    onClicked: picker.choose(modelData.id)

                    contentItem: Row {
                        spacing: 8

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - (countLabel.visible ? countLabel.width + parent.spacing : 0)
                                - 14 - parent.spacing
                            text: entry.modelData.title || ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: "#f9f6f3"
                            font.pixelSize: 13
                            font.weight: Font.Medium
                        }

                        Text {
                            id: countLabel
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !picker.countries
                            text: CatalogText.count(entry.modelData.count)
                            color: "#b8b1b6"
                            font.pixelSize: 12
                        }

                        MacIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "check"
                            size: 14
                            color: "#f9f6f3"
                            opacity: entry.chosen ? 1 : 0
                        }
                    }

                    background: Rectangle {
                        radius: picker.countries ? 6 : 7
                        color: entry.marked ? (picker.countries ? "#bd263c" : "#363337") : "transparent"

                        Rectangle {
                            visible: !picker.countries
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: "#1fffffff"
                        }
                    }
                }
            }

            Text {
                objectName: "categoryNothing"
                anchors.centerIn: parent
                visible: picker.entries.length === 0
                text: "Kategori bulunamadı"
                color: "#b8b1b6"
                font.pixelSize: 13
            }
        }
    }
}
