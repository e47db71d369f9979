import QtQuick
import QtQuick.Controls

// The track menus: an in-window panel with its title on top and a list that
// scrolls only when it is longer than fits.
Menu {
    id: menu

    width: 300
    padding: 18
    topPadding: 52
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: ListView {
        objectName: "menuList"
        implicitHeight: Math.min(contentHeight, 260)
        model: menu.contentModel
        currentIndex: menu.currentIndex
        spacing: 4
        clip: true
        interactive: contentHeight > 260
        boundsBehavior: Flickable.StopAtBounds

        ScrollIndicator.vertical: ScrollIndicator {
            visible: parent.interactive
        }
    }

    background: Rectangle {
        implicitWidth: 300
        color: "#1c1a1d"
        radius: 12
        border.color: "#1fffffff"

        PlayerText {
            objectName: "menuTitle"
            x: 18
            y: 16
            width: parent.width - 36
            text: menu.title
            elide: Text.ElideRight
            font.pixelSize: 16
            font.bold: true
        }
    }
}
