import QtQuick
import QtQuick.Controls

// The centre of the overlay while the picture is coming, or after playback
// stopped with an error: what happened, a retry and a way back.
Column {
    id: status

    property real textWidth: 410

    spacing: 14
    visible: player.loading || player.error !== ""

    BusyIndicator {
        objectName: "playerBusy"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: running
        running: player.loading && player.error === ""
        palette.dark: "white"
        Accessible.name: "Yayın açılıyor"
    }

    Column {
        objectName: "playerErrorPanel"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: player.error !== ""
        spacing: 14

        PlayerIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 34
            height: 34
            name: "playBlocked"
            ink: "#b8b1b6"
        }

        PlayerText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Oynatma durdu"
            font.pixelSize: 19
            font.weight: Font.DemiBold
        }

        PlayerText {
            objectName: "playerErrorText"
            anchors.horizontalCenter: parent.horizontalCenter
            width: status.textWidth
            text: player.error
            color: "#b8b1b6"
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10

            ActionButton {
                objectName: "playerRetryAction"
                text: "Tekrar dene"
                prominent: true
                onClicked: repository.refreshPlayback(player.item)
            }

            ActionButton {
                objectName: "playerBackAction"
                text: "Geri dön"
                onClicked: player.close()
            }
        }
    }
}
