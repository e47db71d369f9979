import QtQuick
import QtQuick.Controls

// The quick-search sheet. For now only the face the shell uses: a modal popup
// that opens and closes.
Popup {
    id: sheet

    objectName: "quickSearchDialog"

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, parent ? parent.width - 48 : 560)
    height: Math.min(470, parent ? parent.height - 48 : 470)
    padding: 24
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: 17
        color: "#1c1a1d"
        border.color: "#36ffffff"
    }
}
