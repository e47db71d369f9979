import QtQuick
import QtQuick.Controls
import "CatalogText.js" as CatalogText

// One catalogue item as a poster card, a channel card or, for channels in a
// grid, a list row. It plays movies, episodes and channels and opens series;
// its options offer play, inspect and favourite.
FocusScope {
    id: card

    property var media: ({})
    property bool row: false
    property bool inShelf: false
    readonly property bool channel: media.kind === "live"
    // Re-read on library changes only, not on every repository change.
    readonly property int libraryRevision: repository.libraryRevision
    readonly property bool favorite: {
        libraryRevision
        return CatalogText.hasId(media) && repository.isFavorite(media)
    }
    readonly property string heading: media.title || "İçerik"
    readonly property bool highlighted: main.hovered || main.visualFocus || trailing.hovered
    readonly property real artworkHeight: row ? 39 : Math.round(width / (channel ? 1.8 : 0.7))
    property bool overlayWanted: false

    onHighlightedChanged: {
        if (highlighted)
            overlayWanted = true
    }

    signal inspect(var media)
    signal focused()
    signal options(var media, Item anchor, point position)

    function activate() {
        if (media.kind === "series")
            inspect(media)
        else
            repository.playItem(media)
    }

    function openOptions(x, y) {
        options(media, card, Qt.point(x, y))
    }

    // Keyboard focus for the card, as a Tab would give it.
    function takeFocus() {
        main.forceActiveFocus(Qt.TabFocusReason)
    }

    Component {
        id: overlay

        Rectangle {
            // Set once made, so that the first highlight fades in as every later one.
            property bool made: false

            objectName: "cardOverlay"
            radius: artwork.radius
            color: card.row ? "#99000000" : "#33000000"
            opacity: made && card.highlighted ? 1 : 0
            visible: opacity > 0

            Component.onCompleted: made = true

            Behavior on opacity {
                NumberAnimation { duration: 110 }
            }

            Rectangle {
                anchors.centerIn: parent
                width: 44
                height: 44
                radius: 22
                color: card.row ? "transparent" : "#a6000000"

                MacIcon {
                    anchors.centerIn: parent
                    anchors.horizontalCenterOffset: 1
                    name: "play"
                    size: card.row ? 14 : 20
                    color: "white"
                }
            }
        }
    }

    implicitWidth: row ? 290 : channel ? 174 : 142
    implicitHeight: row ? Math.max(59, captions.implicitHeight + 20) : artworkHeight + 9 + captions.implicitHeight

    Button {
        id: main

        objectName: (card.inShelf ? "shelf-" : "") + "inspect-" + card.media.kind + "-" + card.media.id
        anchors.fill: parent
        focus: true
        padding: 0
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: card.heading
        Accessible.description: card.media.kind === "series" ? "Sezon ve bölümleri aç"
            : card.channel ? "Canlı yayını aç" : "İzle"

        onClicked: card.activate()
        onHoveredChanged: {
            if (hovered)
                card.focused()
        }
        onActiveFocusChanged: {
            if (activeFocus)
                card.focused()
        }

        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
                card.openOptions(card.width - 22, card.height - 8)
                event.accepted = true
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                card.activate()
                event.accepted = true
            }
        }

        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: (point) => card.openOptions(point.position.x, point.position.y)
        }

        background: Item {}

        contentItem: Item {
            Artwork {
                id: artwork
                objectName: "cardArtwork"
                x: 0
                y: card.row ? (card.height - height) / 2 : 0
                width: card.row ? 55 : card.width
                height: card.artworkHeight
                radius: card.row ? 6 : 8
                source: card.media.artworkURL || ""
                landscape: card.channel
                title: card.heading
                fallbackIcon: card.channel ? "live" : card.media.kind === "series" ? "series" : "movie"

                // Made on the first hover or focus: most cards never show it,
                // and a page makes dozens of cards at once.
                Loader {
                    anchors.fill: parent
                    active: card.overlayWanted
                    sourceComponent: overlay
                }

                Rectangle {
                    objectName: "favoriteBadge"
                    visible: card.favorite && !card.row
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 7
                    width: 25
                    height: 25
                    radius: 12.5
                    color: "#c2000000"

                    MacIcon {
                        anchors.centerIn: parent
                        name: "heart-fill"
                        size: 12
                        color: "#ff5261"
                    }
                }

                Rectangle {
                    objectName: "focusFrame"
                    visible: main.visualFocus
                    anchors.fill: parent
                    anchors.margins: -3
                    radius: parent.radius + 3
                    color: "transparent"
                    border.width: 2
                    border.color: "#f9f6f3"
                }
            }

            Column {
                id: captions

                x: card.row ? artwork.width + 12 : 0
                y: card.row ? (card.height - height) / 2 : artwork.height + 9
                width: card.width - x - (card.row ? 30 + 8 : 22 + 2)
                spacing: 3

                Text {
                    objectName: "cardHeading"
                    width: parent.width
                    text: card.heading
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: "#f9f6f3"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }

                Text {
                    objectName: "cardFacts"
                    width: parent.width
                    text: card.row
                        ? CatalogText.facts([card.media.liveCategoryTitle || card.media.categoryName || "Canlı TV",
                                             card.media.countryTitle])
                        : CatalogText.facts([CatalogText.kindWord(card.media.kind), CatalogText.year(card.media)])
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "#b8b1b6"
                    font.pixelSize: 11
                }
            }

            Rectangle {
                visible: card.row
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: "#17f9f6f3"
            }
        }
    }

    CatalogButton {
        id: trailing

        objectName: card.row ? "cardFavorite" : "cardOptions"
        x: card.width - width
        y: card.row ? (card.height - height) / 2 : card.artworkHeight + 6
        width: card.row ? 30 : 22
        height: card.row ? 32 : 25
        glyph: card.row ? (card.favorite ? "heart-fill" : "heart") : "more"
        glyphSize: card.row ? 15 : 16
        ink: !card.row || card.favorite || hovered ? "#ff5261" : "#b8b1b6"
        label: card.row ? card.heading + " " + (card.favorite ? "Favorilerden çıkar" : "Favorilere ekle")
            : card.heading + " seçenekleri"
        onClicked: {
            if (card.row)
                repository.toggleFavorite(card.media)
            else
                card.openOptions(x + width / 2, y + height)
        }
    }
}
