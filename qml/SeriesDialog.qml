import QtQuick
import QtQuick.Controls

// The series dialog with its seasons and episodes. For now only the face the
// shell uses: it opens once the repository holds the series.
Popup {
    id: dialog

    objectName: "seriesPopup"

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(760, parent ? parent.width - 60 : 760)
    height: Math.min(540, parent ? parent.height - 60 : 540)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: 16
        color: "#100f11"
        border.color: "#1fffffff"
    }
}
