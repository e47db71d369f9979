import QtQuick
import QtQuick.Controls

// The detail dialog of a movie, an episode or a channel. For now only the face
// the shell uses: `show` opens it with an item.
Popup {
    id: dialog

    objectName: "filmPopup"

    property var media: ({})

    function show(item) {
        media = item || ({})
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(720, parent ? parent.width - 60 : 720)
    height: Math.min(406, parent ? parent.height - 60 : 406)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: media = ({})

    background: Rectangle {
        radius: 16
        color: "#100f11"
        border.color: "#1fffffff"
    }
}
