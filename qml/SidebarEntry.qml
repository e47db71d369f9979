import QtQuick
import QtQuick.Controls

// One page of the sidebar; the current route is marked.
Button {
    id: entry

    required property string route
    property string subtitle
    readonly property bool current: repository.route === route

    objectName: "nav-" + route
    implicitHeight: route === "account" ? 52 : 39
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    leftPadding: 12
    rightPadding: 8
    topPadding: 0
    bottomPadding: 0

    Accessible.role: Accessible.PageTab
    Accessible.checkable: true
    Accessible.checked: current
    Accessible.name: subtitle !== "" ? text + ", " + subtitle : text

    onClicked: repository.navigate(route)

    background: Rectangle {
        radius: 8
        color: entry.current ? "#282529" : entry.hovered || entry.pressed ? "#1c1a1d" : "transparent"
        border.width: entry.visualFocus ? 1 : 0
        border.color: "#f9f6f3"

        Rectangle {
            objectName: "currentMarker"
            visible: entry.current
            width: 3
            height: 16
            radius: 1.5
            anchors.verticalCenter: parent.verticalCenter
            color: "#ff5261"
        }
    }

    contentItem: Row {
        spacing: 11

        MacIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: entry.route
            size: 21
            filled: entry.current
            color: entry.current ? "#ff5261" : "#b8b1b6"
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 21 - parent.spacing
            spacing: 3

            Text {
                width: parent.width
                text: entry.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 14
                font.weight: entry.current ? Font.Bold : Font.Medium
                color: entry.current ? "#f9f6f3" : "#b8b1b6"
            }

            Text {
                objectName: "entrySubtitle"
                width: parent.width
                visible: entry.subtitle !== ""
                text: entry.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 11
                color: "#b8b1b6"
            }
        }
    }
}
