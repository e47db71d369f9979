import QtQuick
import QtQuick.Controls

// The player's round icon button; the prominent one is larger and light.
Button {
    id: control

    property string iconName: "close"
    property bool prominent: false
    property color iconColor: prominent ? "black" : "white"
    property string accessibleLabel
    // The player window keeps its playback keys off while one of these has focus.
    readonly property bool handlesPlaybackKeys: true

    implicitWidth: prominent ? 40 : 34
    implicitHeight: prominent ? 40 : 34
    padding: prominent ? 9 : 7
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: !enabled ? 0.35 : pressed ? 0.8 : 1

    // The pointer on a player control counts as the viewer's interaction.
    onHoveredChanged: {
        if (hovered)
            player.interact()
    }

    Accessible.role: Accessible.Button
    Accessible.name: accessibleLabel

    contentItem: PlayerIcon {
        objectName: "toolIcon"
        name: control.iconName
        ink: control.iconColor
    }

    background: Rectangle {
        radius: width / 2
        color: control.prominent ? "#f9f6f3"
            : control.pressed ? "#3bffffff"
            : control.hovered ? "#26ffffff"
            : "#09ffffff"
        border.width: control.visualFocus ? 2 : 0
        border.color: control.prominent ? "#ff5261" : "white"
    }

    HoverHandler {
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ForbiddenCursor
    }

    ToolTip {
        objectName: "toolToolTip"
        visible: control.hovered && control.accessibleLabel !== ""
        delay: 650
        contentItem: PlayerText {
            text: control.accessibleLabel
            font.pixelSize: 12
        }
        background: Rectangle {
            color: "#1c1a1d"
            radius: 6
            border.color: "#1fffffff"
        }
    }
}
