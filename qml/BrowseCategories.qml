import QtQuick
import QtQuick.Controls
import "CatalogText.js" as CatalogText

// The live route's categories as a row of pills.
ListView {
    id: pills

    property string selection

    signal choose(string category)

    readonly property bool overflows: contentWidth > width + 1

    height: 34
    orientation: ListView.Horizontal
    spacing: 8
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.horizontal: ScrollBar {
        height: 4
        policy: ScrollBar.AsNeeded
    }

    // A vertical wheel scrolls the row sideways, when there is anywhere to go.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => {
            var delta = wheel.angleDelta.y !== 0 ? wheel.angleDelta.y : wheel.angleDelta.x
            if (!pills.overflows || delta === 0) {
                wheel.accepted = false
                return
            }
            pills.contentX = Math.max(0, Math.min(pills.contentWidth - pills.width, pills.contentX - delta))
            wheel.accepted = true
        }
    }

    delegate: Button {
        id: pill

        required property var modelData
        required property int index
        readonly property bool selected: modelData.id === pills.selection

        objectName: "categoryPill-" + modelData.id
        height: 30
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        leftPadding: 11
        rightPadding: 11
        topPadding: 0
        bottomPadding: 0
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: (modelData.title || "") + ", " + CatalogText.count(modelData.count) + " kanal"
        onClicked: pills.choose(modelData.id)
        onActiveFocusChanged: {
            if (activeFocus)
                pills.positionViewAtIndex(index, ListView.Contain)
        }

        contentItem: Row {
            spacing: 6

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.modelData.title || ""
                textFormat: Text.PlainText
                color: "#f9f6f3"
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: CatalogText.count(pill.modelData.count)
                textFormat: Text.PlainText
                color: pill.selected ? "#f9f6f3" : "#b8b1b6"
                font.pixelSize: 12
            }
        }

        background: Rectangle {
            radius: 15
            color: pill.selected ? "#ff5261" : pill.hovered ? "#302d31" : "#1c1a1d"
            border.width: pill.visualFocus ? 2 : 0
            border.color: "#f9f6f3"
        }
    }
}
