import QtQuick
import QtQuick.Controls

// An entry of the track menus; the label is plain text (track names come from
// the media file).
MenuItem {
    id: item

    property string leadingText
    property string selectionIcon: "check"
    property color selectionColor: "white"

    implicitWidth: 260
    implicitHeight: Math.max(40, label.implicitHeight + topPadding + bottomPadding)
    leftPadding: 10
    topPadding: 10
    bottomPadding: 10
    rightPadding: 35
    hoverEnabled: true
    opacity: enabled ? 1 : 0.7

    Accessible.name: text

    arrow: null

    indicator: PlayerIcon {
        objectName: "selectionMark"
        x: item.width - width - 10
        y: (item.height - height) / 2
        width: 17
        height: 17
        visible: item.checkable && item.checked
        name: item.selectionIcon
        ink: item.selectionColor
    }

    contentItem: Row {
        PlayerText {
            objectName: "leadingText"
            visible: item.leadingText !== ""
            width: 40
            anchors.verticalCenter: parent.verticalCenter
            text: item.leadingText
            color: "#b8b1b6"
            elide: Text.ElideRight
        }

        PlayerText {
            id: label
            objectName: "itemLabel"
            width: item.availableWidth - (item.leadingText !== "" ? 40 : 0)
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    background: Rectangle {
        implicitWidth: 260
        radius: 6
        color: item.pressed ? "#38ffffff" : item.highlighted || item.hovered ? "#21ffffff" : "transparent"
        border.width: item.visualFocus ? 1 : 0
        border.color: "white"
    }
}
