import QtQuick
import QtQuick.Controls
import "CatalogText.js" as CatalogText

// The dialog frame of one item: its facts, artwork, play and favourite, and
// one list below a section header (programmes or episodes), so that long
// lists are built as they scroll into view.
Popup {
    id: sheet

    property var media: ({})
    property string sectionName
    property string sectionIcon
    property string information
    property bool playable: true
    property Component sectionHeader: null
    property alias rows: list.model
    property alias rowDelegate: list.delegate
    property alias rowSpacing: list.spacing

    readonly property bool live: media.kind === "live"
    readonly property int libraryRevision: repository.libraryRevision
    readonly property bool favorite: {
        libraryRevision
        return CatalogText.hasId(media) && repository.isFavorite(media)
    }
    readonly property string metadata: CatalogText.facts([information, media.categoryName])
    readonly property real rating: {
        var value = Number(media.rating)
        return value > 0 && value <= 10 ? value : 0
    }
    readonly property alias list: list

    function play(item) {
        if (!CatalogText.hasId(item))
            return
        repository.playItem(item)
        close()
    }

    function ratingText(value) {
        var whole = Math.round(value) === value
        return Number(value).toLocaleString(Qt.locale("tr_TR"), "f", whole ? 0 : 1)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: {
        list.holdBeginning = true
        list.positionViewAtBeginning()
        closeButton.forceActiveFocus()
    }

    Overlay.modal: Rectangle {
        color: "#80000000"
    }

    background: Rectangle {
        radius: 16
        color: "#100f11"
        border.color: "#1fffffff"
    }

    contentItem: Item {
        Item {
            id: topBar
            width: parent.width
            height: 54

            Row {
                anchors.left: parent.left
                anchors.leftMargin: 26
                anchors.verticalCenter: parent.verticalCenter
                spacing: 7

                MacIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: sheet.sectionIcon
                    size: 16
                    color: "#b8b1b6"
                }

                Text {
                    objectName: "detailSection"
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheet.sectionName
                    color: "#b8b1b6"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }

            Button {
                id: closeButton

                objectName: "detailClose"
                anchors.right: parent.right
                anchors.rightMargin: 26
                anchors.verticalCenter: parent.verticalCenter
                width: 30
                height: 30
                padding: 8
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: "Kapat"
                onClicked: sheet.close()

                contentItem: MacIcon {
                    name: "close"
                    size: 14
                    color: "#f9f6f3"
                }

                background: Rectangle {
                    radius: 15
                    color: closeButton.hovered ? "#31f9f6f3" : "#14f9f6f3"
                    border.width: closeButton.visualFocus ? 2 : 0
                    border.color: "#f9f6f3"
                }

                ToolTip {
                    visible: closeButton.hovered
                    delay: 500
                    contentItem: Text {
                        text: "Kapat (Esc)"
                        color: "#f9f6f3"
                        font.pixelSize: 12
                    }
                    background: Rectangle {
                        color: "#282529"
                        radius: 6
                        border.color: "#1fffffff"
                    }
                }
            }
        }

        Rectangle {
            id: topRule
            anchors.top: topBar.bottom
            width: parent.width
            height: 1
            color: "#1fffffff"
        }

        ListView {
            id: list

            objectName: "detailList"
            anchors.top: topRule.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 26
            anchors.rightMargin: 26
            anchors.bottomMargin: 3
            clip: true
            reuseItems: true
            keyNavigationEnabled: true
            currentIndex: -1
            boundsBehavior: Flickable.StopAtBounds
            // The header's texts are laid out only after the dialog has opened, and
            // a taller header moves the list's beginning up: until the viewer
            // scrolls, the beginning stays in view.
            property bool holdBeginning: false
            onOriginYChanged: {
                if (holdBeginning)
                    positionViewAtBeginning()
            }
            onContentYChanged: {
                if (contentY > originY + 1)
                    holdBeginning = false
            }
            onMovementStarted: holdBeginning = false
            ScrollBar.vertical: ScrollBar {
                parent: list.parent
                anchors.top: list.top
                anchors.bottom: list.bottom
                anchors.left: list.right
                anchors.leftMargin: 8
                policy: ScrollBar.AsNeeded
            }

            header: Column {
                width: ListView.view ? ListView.view.width : 0

                Item {
                    width: parent.width
                    height: 26
                }

                Row {
                    width: parent.width
                    spacing: 28

                    Column {
                        width: parent.width - artworkFrame.width - parent.spacing
                        spacing: 13

                        Text {
                            objectName: "detailMetadata"
                            width: parent.width
                            visible: text !== ""
                            text: sheet.metadata
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: "#b8b1b6"
                            font.pixelSize: 13
                            font.weight: Font.Medium
                        }

                        Text {
                            objectName: "detailTitle"
                            width: parent.width
                            text: sheet.media.title || ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: "#f9f6f3"
                            font.pixelSize: 35
                            font.bold: true
                            font.letterSpacing: -0.8
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }

                        Row {
                            visible: sheet.rating > 0
                            spacing: 6

                            MacIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "star"
                                size: 14
                                color: "#ff5261"
                            }

                            Text {
                                objectName: "detailRating"
                                anchors.verticalCenter: parent.verticalCenter
                                text: (sheet.media.ratingIsIMDb ? "IMDb " : "Sağlayıcı puanı ")
                                    + sheet.ratingText(sheet.rating) + "/10"
                                color: "#f9f6f3"
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                            }
                        }

                        Text {
                            objectName: "detailDescription"
                            width: parent.width
                            visible: text !== ""
                            text: sheet.media.description || ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            lineHeight: 1.18
                            color: "#b8b1b6"
                            font.pixelSize: 14
                        }

                        Row {
                            spacing: 10

                            ActionButton {
                                objectName: "detailPlay"
                                text: sheet.live ? "Canlı izle" : "İzle"
                                prominent: true
                                symbol: "▶"
                                enabled: CatalogText.hasId(sheet.media) && sheet.playable
                                onClicked: sheet.play(sheet.media)
                            }

                            ActionButton {
                                objectName: "detailFavorite"
                                text: sheet.favorite ? "Listemde" : "Listeme ekle"
                                symbol: sheet.favorite ? "✓" : "＋"
                                accessibleLabel: sheet.favorite ? "Listemden çıkar" : "Listeme ekle"
                                enabled: CatalogText.hasId(sheet.media)
                                onClicked: repository.toggleFavorite(sheet.media)
                            }
                        }

                        Text {
                            objectName: "detailError"
                            width: parent.width
                            visible: text !== ""
                            text: repository.error
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: "#f9f6f3"
                            font.pixelSize: 13
                        }
                    }

                    Rectangle {
                        id: artworkFrame
                        width: (sheet.live ? 168 : 148) + 2
                        height: (sheet.live ? 100 : 212) + 2
                        radius: 9
                        color: "transparent"
                        border.color: "#1af9f6f3"

                        Artwork {
                            objectName: "detailArtwork"
                            anchors.centerIn: parent
                            width: sheet.live ? 168 : 148
                            height: sheet.live ? 100 : 212
                            radius: 8
                            // Only while the dialog is shown.
                            source: sheet.visible ? (sheet.media.artworkURL || "") : ""
                            landscape: sheet.live
                            title: sheet.media.title || ""
                            fallbackIcon: sheet.live ? "live" : sheet.media.kind === "series" ? "series" : "movie"
                        }
                    }
                }

                Item {
                    width: parent.width
                    height: 20
                }

                Rectangle {
                    visible: sheet.sectionHeader !== null
                    width: parent.width
                    height: 1
                    color: "#1fffffff"
                }

                Item {
                    visible: sheet.sectionHeader !== null
                    width: parent.width
                    height: 20
                }

                Loader {
                    objectName: "detailSectionHeader"
                    width: parent.width
                    active: sheet.sectionHeader !== null
                    visible: active
                    sourceComponent: sheet.sectionHeader
                }

                Item {
                    visible: sheet.sectionHeader !== null
                    width: parent.width
                    height: 14
                }
            }

            footer: Item {
                width: ListView.view ? ListView.view.width : 0
                height: 26
            }
        }
    }
}
