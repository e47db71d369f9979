import QtQuick
import QtQuick.Controls

// The catalogue screens' small button: a glyph, an optional text and a
// trailing arrow; its label names it and shows as a tooltip where the text
// does not say it all.
Button {
    id: control

    property string glyph
    property real glyphSize: 15
    property color ink: "#f9f6f3"
    property color fill: "transparent"
    property real rounding: 7
    property string label: text
    property bool trailingArrow: false
    property real typeSize: 13
    property int typeWeight: Font.Medium

    readonly property bool textCut: caption.truncated
    property bool toolTipWanted: false

    onHoveredChanged: {
        if (hovered)
            toolTipWanted = true
    }

    implicitHeight: 32
    readonly property real naturalContentWidth: (glyph !== "" ? glyphSize : 0)
        + (text !== "" ? caption.implicitWidth + (glyph !== "" ? 7 : 0) : 0)
        + (trailingArrow ? 11 + 7 : 0)

    implicitWidth: Math.max(implicitHeight, leftPadding + rightPadding + naturalContentWidth)
    leftPadding: text !== "" ? 12 : 0
    rightPadding: text !== "" ? 12 : 0
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.38

    Accessible.role: Accessible.Button
    Accessible.name: label

    contentItem: Item {
        implicitHeight: content.implicitHeight

        Row {
            id: content

            anchors.centerIn: parent
            spacing: 7

            MacIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.glyph !== ""
                name: control.glyph
                size: control.glyphSize
                color: control.ink
            }

            Text {
                id: caption
                anchors.verticalCenter: parent.verticalCenter
                visible: control.text !== ""
                width: Math.min(implicitWidth, Math.max(0, control.availableWidth
                    - (control.glyph !== "" ? control.glyphSize + content.spacing : 0)
                    - (control.trailingArrow ? 11 + content.spacing : 0)))
                text: control.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: control.ink
                font.pixelSize: control.typeSize
                font.weight: control.typeWeight
            }

            MacIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.trailingArrow
                name: "chevron-down"
                size: 11
                color: control.ink
            }
        }
    }

    background: Rectangle {
        radius: control.rounding
        color: control.fill
        border.width: control.visualFocus ? 2 : 0
        border.color: "#f9f6f3"

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.pressed ? "#32ffffff" : control.hovered ? "#16ffffff" : "transparent"
        }
    }

    // Made on the first hover: a screen holds many of these buttons, one in
    // every card, and most are never hovered.
    Loader {
        anchors.fill: parent
        active: control.toolTipWanted
        sourceComponent: ToolTip {
            objectName: "catalogButtonToolTip"
            visible: control.hovered && control.label !== "" && (control.text === "" || control.textCut)
            delay: 550
            contentItem: Text {
                text: control.label
                textFormat: Text.PlainText
                color: "#f9f6f3"
                font.pixelSize: 12
            }
            background: Rectangle {
                color: "#282529"
                radius: 6
                border.color: "#1fffffff"
            }
        }
    }
}
