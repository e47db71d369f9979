import QtQuick
import QtQuick.Controls

// The player's thin slider: the timeline and the volume.
Slider {
    id: control

    property color tint: "white"
    // The player window keeps its playback keys off while one of these has focus.
    readonly property bool handlesPlaybackKeys: true

    implicitWidth: 200
    implicitHeight: 22
    padding: 0
    // Tab only: a click must not take Space and the arrows from the window.
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : 0.35

    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        width: control.availableWidth
        height: 3
        radius: 1.5
        color: "#66ffffff"

        Rectangle {
            objectName: "sliderFill"
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 1.5
            color: control.tint
        }
    }

    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + (control.availableHeight - height) / 2
        width: 13
        height: 13
        radius: 6.5
        color: control.pressed ? "#d9d9d9" : "white"

        Rectangle {
            objectName: "sliderFocusRing"
            anchors.centerIn: parent
            width: parent.width + 8
            height: parent.height + 8
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: "white"
            visible: control.visualFocus
        }
    }

    HoverHandler {
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ForbiddenCursor
    }
}
