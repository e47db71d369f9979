import QtQuick
import QtQuick.Window

// The player's screen. For now only the face the shell uses: its owner and the
// series it asks the shell to open.
Window {
    id: playerWindow

    objectName: "playerWindow"

    property var owner: null

    signal seriesRequested(var media)

    title: "Zenvaro Pro"
    color: "black"
    visible: false
    transientParent: owner
}
