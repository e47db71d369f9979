import QtQuick
import QtQuick.Layouts
import "CatalogText.js" as CatalogText

// The top of the player's overlay: close, the title with the live badge or
// the episode's place in its series, and the favourite heart.
Rectangle {
    id: header

    // The title of the programme on air, for a live channel; empty when unknown.
    property string programmeTitle

    readonly property var item: player.item

    height: headerRow.height + 48
    gradient: Gradient {
        GradientStop { position: 0; color: "#d1000000" }
        GradientStop { position: 1; color: "transparent" }
    }

    RowLayout {
        id: headerRow
        x: 26
        y: 20
        width: parent.width - 52
        spacing: 14

        PlayerToolButton {
            objectName: "playerCloseAction"
            Layout.alignment: Qt.AlignTop
            iconName: "previousChannel"
            accessibleLabel: "Oynatıcıyı kapat"
            onClicked: player.close()
        }

        Column {
            Layout.fillWidth: true
            spacing: 4

            PlayerText {
                objectName: "playerTitle"
                width: parent.width
                text: player.title
                color: "white"
                font.pixelSize: 22
                font.weight: Font.DemiBold
                font.letterSpacing: -0.4
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            Row {
                objectName: "playerLiveBadge"
                visible: player.live
                width: parent.width
                spacing: 6

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    radius: 3
                    color: "#ff5261"
                }

                PlayerText {
                    id: liveWord
                    text: "Canlı"
                    color: "#d1ffffff"
                }

                PlayerText {
                    objectName: "playerProgrammeTitle"
                    visible: header.programmeTitle !== ""
                    width: Math.min(implicitWidth, parent.width - liveWord.width - 12)
                    text: "·  " + header.programmeTitle
                    color: "#d1ffffff"
                    elide: Text.ElideRight
                }
            }

            PlayerText {
                objectName: "playerEpisodeLine"
                visible: CatalogText.textOf(header.item.kind) === "episode"
                text: CatalogText.textOf(header.item.season) + ". sezon · " + CatalogText.textOf(header.item.episode) + ". bölüm"
                color: "#bfffffff"
            }
        }

        PlayerToolButton {
            objectName: "playerFavoriteAction"
            // Asked again whenever the library changes.
            readonly property bool favorite: {
                void repository.libraryRevision
                return CatalogText.textOf(header.item.id) !== "" && repository.isFavorite(header.item)
            }
            Layout.alignment: Qt.AlignTop
            iconName: favorite ? "heartFilled" : "heart"
            iconColor: favorite ? "#ff5261" : "white"
            accessibleLabel: favorite ? "Listemden çıkar" : "Listeme ekle"
            onClicked: {
                repository.toggleFavorite(player.item)
                player.interact()
            }
        }
    }
}
