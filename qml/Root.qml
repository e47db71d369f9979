import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: root
    objectName: "mainWindow"

    property bool shuttingDown: false

    title: "Zenvaro Pro"
    width: 1280
    height: 800
    minimumWidth: 900
    minimumHeight: 620
    visible: true
    color: "#100f11"
    font.pixelSize: 14

    palette.window: "#100f11"
    palette.windowText: "#f9f6f3"
    palette.text: "#f9f6f3"
    palette.buttonText: "#f9f6f3"
    palette.highlightedText: "#f9f6f3"
    palette.base: "#1c1a1d"
    palette.button: "#282529"
    palette.highlight: "#ff5261"

    onClosing: {
        shuttingDown = true
        if (player)
            player.close()
        Qt.quit()
    }

    Rectangle {
        id: splash
        objectName: "splash"
        anchors.fill: parent
        color: "#100f11"
        visible: repository.bootstrapping
        z: 100

        Column {
            anchors.centerIn: parent
            spacing: 27

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 220
                height: 75
                source: "qrc:/brand/zenvaro-logo.png"
                sourceSize.width: 330
                fillMode: Image.PreserveAspectFit
                Accessible.name: "Zenvaro Pro"
            }

            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: splash.visible
                palette.dark: "#ff5261"
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "İçeriklerin hazırlanıyor…"
                color: "#b8b1b6"
                font.pixelSize: 14
            }
        }
    }
}
