import QtQuick
import QtQuick.Controls

// The interface's text button: a drawn glyph for the known symbols, any other
// symbol written in front of the text.
Button {
    id: control

    property bool prominent: false
    property bool light: false
    property bool selected: false
    property bool quiet: false
    property string symbol
    property string accessibleLabel: text
    // The player window keeps its playback keys off while one of these has focus.
    readonly property bool handlesPlaybackKeys: true

    readonly property string glyph: ({
        "×": "close", "▶": "play", "♡": "heart", "♥": "heart-fill",
        "‹": "prev", "›": "next", "✓": "check", "＋": "plus"
    })[symbol] || ""
    readonly property string label: glyph !== "" || symbol === ""
        ? text
        : symbol + (text !== "" ? "  " + text : "")
    readonly property color ink: !enabled ? "#b8b1b6"
        : light ? "#100f11"
        : prominent ? "white"
        : "#f9f6f3"

    implicitHeight: 38
    implicitWidth: Math.max(38, labelMetrics.advanceWidth
        + (glyph !== "" ? (label !== "" ? 23 : 15) : 0)
        + (label !== "" ? (quiet ? 22 : 38) : 8))
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    Accessible.role: Accessible.Button
    Accessible.name: accessibleLabel

    TextMetrics {
        id: labelMetrics
        font: caption.font
        text: control.label
    }

    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 8

            MacIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.glyph !== ""
                name: control.glyph
                size: 15
                color: control.ink
            }

            Text {
                id: caption
                anchors.verticalCenter: parent.verticalCenter
                visible: text !== ""
                width: Math.min(implicitWidth, Math.max(0, control.width - (control.glyph !== "" ? 31 : 8)))
                text: control.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: control.ink
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
    }

    background: Rectangle {
        radius: 9
        color: !control.enabled ? "#282529"
            : control.light ? (control.hovered ? "#dddade" : "#f9f6f3")
            : control.prominent ? (control.pressed ? "#9e1c31" : control.hovered ? "#d73046" : "#bd263c")
            : control.pressed || control.selected ? "#443b42"
            : control.hovered ? "#373238"
            : control.quiet ? "transparent"
            : "#282529"
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? "#f9f6f3"
            : control.selected ? "#ff5261"
            : control.quiet ? "transparent"
            : "#1fffffff"
    }

    ToolTip {
        objectName: "actionToolTip"
        visible: control.hovered && control.accessibleLabel !== control.text
        delay: 650
        contentItem: Text {
            text: control.accessibleLabel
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
