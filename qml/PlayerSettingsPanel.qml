import QtQuick
import QtQuick.Controls

// The player's settings: the rate and the aspect, or the volume for a live
// channel (whose rate cannot change), and a reminder of the keys.
Popup {
    id: panel

    // The volume slider was moved; the window applies its volume rule.
    signal volumeMoved(real value)

    readonly property var rates: [0.5, 0.75, 1, 1.25, 1.5, 2]
    readonly property var aspects: ["Otomatik", "16:9", "4:3"]

    function rateLabel(rate) {
        return String(rate).replace(".", ",") + "×"
    }

    width: 350
    padding: 20
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        color: "#1c1a1d"
        radius: 12
        border.color: "#1fffffff"
    }

    contentItem: Column {
        spacing: 20

        PlayerText {
            text: "Oynatıcı"
            font.pixelSize: 16
            font.bold: true
        }

        Column {
            visible: !player.live
            width: parent.width
            spacing: 10

            PlayerText {
                text: "Oynatma hızı"
                color: "#b8b1b6"
            }

            Flow {
                width: parent.width
                spacing: 6

                Repeater {
                    model: panel.rates

                    PlayerChoice {
                        objectName: "playerRate-" + modelData
                        text: panel.rateLabel(modelData)
                        selected: player.rate === modelData
                        onClicked: {
                            player.setRate(modelData)
                            player.interact()
                        }
                    }
                }
            }
        }

        Row {
            visible: player.live
            width: parent.width
            spacing: 14

            PlayerText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Ses"
                color: "#b8b1b6"
            }

            PlayerSlider {
                id: liveVolume
                objectName: "playerSettingsVolume"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - x
                from: 0
                to: 100
                stepSize: 1
                Accessible.name: "Ses seviyesi"
                onMoved: panel.volumeMoved(value)

                Binding on value {
                    when: !liveVolume.pressed
                    value: player.volume
                    restoreMode: Binding.RestoreNone
                }
            }
        }

        Column {
            width: parent.width
            spacing: 10

            PlayerText {
                text: "Görüntü oranı"
                color: "#b8b1b6"
            }

            Row {
                spacing: 6

                Repeater {
                    model: panel.aspects

                    PlayerChoice {
                        objectName: "playerAspect-" + modelData
                        text: modelData
                        selected: player.aspect === modelData
                        onClicked: {
                            player.setAspect(modelData)
                            player.interact()
                        }
                    }
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: "#1fffffff"
        }

        Item {
            width: parent.width
            height: keysHint.height

            PlayerText {
                id: keysHint
                text: "Boşluk  Oynat / duraklat"
                color: "#b8b1b6"
                font.pixelSize: 12
            }

            PlayerText {
                objectName: "playerKeysHint"
                anchors.right: parent.right
                text: player.live ? "↑ ↓  Kanal değiştir" : "← →  10 sn sar"
                color: "#b8b1b6"
                font.pixelSize: 12
            }
        }
    }
}
