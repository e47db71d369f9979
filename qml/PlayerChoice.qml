import QtQuick
import QtQuick.Controls

// A small toggle of the settings panel (a rate or an aspect).
Button {
    id: control

    property bool selected: false
    // The player window keeps its playback keys off while one of these has focus.
    readonly property bool handlesPlaybackKeys: true

    implicitWidth: Math.max(38, labelMetrics.advanceWidth + 12)
    implicitHeight: 28
    padding: 5
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: selected

    TextMetrics {
        id: labelMetrics
        font: caption.font
        text: control.text
    }

    contentItem: PlayerText {
        id: caption
        text: control.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 12
        color: control.selected ? "#100f11" : "#f9f6f3"
    }

    background: Rectangle {
        radius: 5
        color: control.pressed ? "#4dffffff"
            : control.selected ? "#f9f6f3"
            : control.hovered ? "#2bffffff"
            : "#17ffffff"
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? "#ff5261" : control.selected ? "#66ffffff" : "#29ffffff"
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
