import QtQuick
import QtQuick.Controls

// The text link of the sign-in and access screens.
AbstractButton {
    id: link

    implicitHeight: 29
    implicitWidth: label.implicitWidth
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: !enabled ? 0.45 : pressed ? 0.68 : 1

    Accessible.role: Accessible.Button
    Accessible.name: text

    contentItem: Text {
        id: label
        text: link.text
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 13
        font.weight: Font.Medium
        font.underline: link.hovered || link.activeFocus
        color: link.visualFocus ? "#ff5261" : "#f9f6f3"
    }
}
