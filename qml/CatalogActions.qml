import QtQuick
import QtQuick.Controls
import "CatalogText.js" as CatalogText

// A card's options: play, inspect, and add or remove the favourite.
Menu {
    id: menu

    property var media: ({})
    readonly property int libraryRevision: repository.libraryRevision
    readonly property bool favorite: {
        libraryRevision
        return CatalogText.hasId(media) && repository.isFavorite(media)
    }

    signal inspect(var media)

    objectName: "catalogActions"
    width: 196
    padding: 6
    margins: 8

    component Entry: MenuItem {
        id: entry

        property string glyph

        implicitHeight: 34
        leftPadding: 10
        rightPadding: 10
        Accessible.name: text

        contentItem: Row {
            spacing: 10

            MacIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: entry.glyph
                size: 15
                color: "#f9f6f3"
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                textFormat: Text.PlainText
                color: "#f9f6f3"
                font.pixelSize: 13
            }
        }

        background: Rectangle {
            radius: 6
            color: entry.highlighted ? "#bd263c" : "transparent"
        }
    }

    background: Rectangle {
        implicitWidth: 196
        radius: 10
        color: "#211f22"
        border.color: "#36ffffff"
    }

    Entry {
        objectName: "catalogPlayAction"
        text: "İzle"
        glyph: "play"
        onTriggered: repository.playItem(menu.media)
    }

    Entry {
        objectName: "catalogInspectAction"
        text: "İncele"
        glyph: "info"
        onTriggered: menu.inspect(menu.media)
    }

    Entry {
        objectName: "catalogFavoriteAction"
        text: menu.favorite ? "Favorilerden çıkar" : "Favorilere ekle"
        glyph: menu.favorite ? "heart-fill" : "heart"
        onTriggered: repository.toggleFavorite(menu.media)
    }
}
