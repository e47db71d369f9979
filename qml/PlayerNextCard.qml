import QtQuick

// The countdown to the next episode, with a way to start it now or stay.
Rectangle {
    width: 310
    height: nextColumn.height + 36
    visible: player.nextCountdown > 0
    radius: 12
    color: "#1c1a1d"
    border.color: "#1fffffff"

    // Clicks on the card stay here: the video below would pause and cancel
    // the countdown. Hover still reaches the window.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    Column {
        id: nextColumn
        x: 18
        y: 18
        width: parent.width - 36
        spacing: 12

        Row {
            spacing: 8

            PlayerIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                name: "next"
                ink: "#b8b1b6"
            }

            PlayerText {
                objectName: "playerNextCountdown"
                anchors.verticalCenter: parent.verticalCenter
                text: player.nextCountdown + " sn içinde sonraki bölüm"
                color: "#b8b1b6"
                font.weight: Font.Medium
            }
        }

        PlayerText {
            objectName: "playerNextTitle"
            width: parent.width
            text: player.nextItem.title === undefined || player.nextItem.title === null || player.nextItem.title === ""
                ? "Sonraki bölüm" : String(player.nextItem.title)
            font.pixelSize: 18
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Row {
            spacing: 10

            ActionButton {
                objectName: "playerPlayNextAction"
                text: "Şimdi izle"
                prominent: true
                onClicked: player.playNext()
            }

            ActionButton {
                objectName: "playerCancelNextAction"
                text: "İptal"
                onClicked: player.cancelNext()
            }
        }
    }
}
