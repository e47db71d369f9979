import QtQuick
import QtQuick.Controls
import "CatalogText.js" as CatalogText

// The programme guide of the playing channel, the current programme marked.
Popup {
    id: panel

    // The clock the window's guide timer keeps (ms since the epoch).
    property real guideTime: 0

    readonly property bool hasProgrammes: repository.programmes.length > 0
    // The list is filled only while the panel is open. Held as text, so that a
    // repository change that leaves the guide as it was keeps the rows.
    readonly property string shownText: JSON.stringify(visible ? repository.programmes : [])
    readonly property var shown: JSON.parse(shownText)

    function isCurrent(programme) {
        return CatalogText.onAir(programme, guideTime)
    }

    function startTime(programme) {
        return new Date(Number(programme.startsAt)).toLocaleTimeString(CatalogText.turkish, "HH:mm")
    }

    // The date, only for a programme of another day than the guide's clock.
    function startDate(programme) {
        if (CatalogText.startsOnDayOf(programme, guideTime))
            return ""
        return new Date(Number(programme.startsAt)).toLocaleDateString(CatalogText.turkish, "d MMM")
    }

    width: 352
    height: hasProgrammes ? 330 : 118
    padding: 18
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        color: "#1c1a1d"
        radius: 12
        border.color: "#1fffffff"
    }

    contentItem: Item {
        PlayerText {
            id: heading
            text: "Yayın akışı"
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }

        Rectangle {
            id: rule
            anchors.top: heading.bottom
            anchors.topMargin: 12
            width: parent.width
            height: 1
            color: "#1fffffff"
        }

        PlayerText {
            objectName: "playerGuideEmpty"
            anchors.top: rule.bottom
            anchors.topMargin: 14
            width: parent.width
            visible: !panel.hasProgrammes
            text: "Bu kanal için yayın akışı bilgisi bulunmuyor."
            color: "#b8b1b6"
            wrapMode: Text.Wrap
        }

        ListView {
            objectName: "playerGuideList"
            anchors.top: rule.bottom
            anchors.topMargin: 8
            anchors.bottom: parent.bottom
            width: parent.width
            visible: panel.hasProgrammes
            clip: true
            spacing: 2
            boundsBehavior: Flickable.StopAtBounds
            model: panel.shown

            ScrollIndicator.vertical: ScrollIndicator {}

            delegate: Rectangle {
                id: row

                readonly property bool current: panel.isCurrent(modelData)
                readonly property string date: panel.startDate(modelData)

                width: ListView.view.width
                height: Math.max(44, times.height + 16, programmeTitle.height + 16)
                radius: 8
                color: current ? "#12f9f6f3" : "transparent"

                Column {
                    id: times
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 50

                    PlayerText {
                        objectName: "programmeStart"
                        text: panel.startTime(modelData)
                        color: row.current ? "#f9f6f3" : "#b8b1b6"
                        font.weight: Font.DemiBold
                    }

                    PlayerText {
                        objectName: "programmeDate"
                        visible: row.date !== ""
                        text: row.date
                        color: "#b8b1b6"
                        font.pixelSize: 11
                    }
                }

                Column {
                    anchors.left: times.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3

                    PlayerText {
                        id: programmeTitle
                        objectName: "programmeTitle"
                        width: parent.width
                        text: CatalogText.textOf(modelData.title)
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.weight: row.current ? Font.DemiBold : Font.Normal
                    }

                    Row {
                        objectName: "programmeOnAir"
                        visible: row.current
                        spacing: 5

                        PlayerIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 14
                            height: 14
                            name: "broadcast"
                            ink: "#ff5261"
                        }

                        PlayerText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Yayında"
                            color: "#ff5261"
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
    }
}
