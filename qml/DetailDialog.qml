import QtQuick
import QtQuick.Controls
import "CatalogText.js" as CatalogText

// The detail of a movie, an episode or a channel; a channel shows its
// programme guide below.
DetailSheet {
    id: dialog

    property double currentTime: 0
    // The guide as last read; replaced only when it has changed, so that
    // other repository changes keep the rows.
    property var programmes: []
    property string guideKey

    readonly property bool episode: media.kind === "episode"

    function show(item) {
        media = item || ({})
        if (live) {
            currentTime = Date.now()
            repository.loadEpg(media)
        }
        readGuide()
        open()
    }

    function readGuide() {
        var list = repository.programmes
        var key = JSON.stringify(list)
        if (key !== guideKey) {
            guideKey = key
            programmes = list
        }
    }

    function current(programme) {
        return CatalogText.onAir(programme, currentTime)
    }

    function today(programme) {
        return CatalogText.startsOnDayOf(programme, currentTime)
    }

    objectName: "filmPopup"
    width: Math.min(720, parent ? parent.width - 60 : 720)
    height: Math.min(live ? 515 : 406, parent ? parent.height - 60 : 406)
    sectionName: live ? "Canlı TV" : episode ? "Bölüm" : "Film"
    sectionIcon: live ? "live" : "movie"
    information: CatalogText.facts([
        episode ? media.season + ". sezon · " + media.episode + ". bölüm" : "",
        live ? "" : CatalogText.year(media)
    ])
    sectionHeader: live ? guideHeader : null
    rows: live && visible ? programmes : []
    rowSpacing: 2
    rowDelegate: programmeRow
    onClosed: media = ({})

    Connections {
        target: repository
        enabled: dialog.visible && dialog.live

        function onStateChanged() {
            dialog.readGuide()
        }
    }

    Timer {
        objectName: "guideClock"
        interval: 30000
        repeat: true
        running: dialog.visible && dialog.live
        onTriggered: dialog.currentTime = Date.now()
    }

    Component {
        id: guideHeader

        Column {
            spacing: 12

            Text {
                text: "Yayın akışı"
                color: "#f9f6f3"
                font.pixelSize: 18
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Row {
                visible: dialog.programmes.length === 0
                spacing: 10

                BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: repository.programmeStatus === "loading"
                    running: visible
                    width: 20
                    height: 20
                    palette.dark: "#ff5261"
                }

                Text {
                    objectName: "guideStatus"
                    anchors.verticalCenter: parent.verticalCenter
                    text: repository.programmeStatus === "loading" ? "Yayın akışı yükleniyor…"
                        : repository.programmeStatus === "failed" ? "Kanalın yayın akışı şu anda yüklenemedi."
                        : "Bu kanal için yayın akışı bilgisi bulunmuyor."
                    color: "#b8b1b6"
                    font.pixelSize: 13
                }

                ActionButton {
                    objectName: "detailRetrySchedule"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: repository.programmeStatus === "failed"
                    text: "Tekrar dene"
                    onClicked: repository.loadEpg(dialog.media)
                }
            }
        }
    }

    Component {
        id: programmeRow

        Rectangle {
            id: programme

            required property var modelData
            required property int index
            readonly property bool onAir: dialog.current(modelData)
            readonly property date start: new Date(modelData.startsAt)

            objectName: "programme-" + index
            width: ListView.view ? ListView.view.width : 0
            height: Math.max(timeColumn.implicitHeight, titleText.implicitHeight, onAirMark.implicitHeight) + 20
            radius: 6
            color: onAir ? "#12f9f6f3" : "transparent"

            Row {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 14

                Column {
                    id: timeColumn
                    width: 62
                    anchors.verticalCenter: parent.verticalCenter

                    Text {
                        objectName: "programmeTime"
                        text: programme.start.toLocaleTimeString(CatalogText.turkish, "HH:mm")
                        color: programme.onAir ? "#f9f6f3" : "#b8b1b6"
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }

                    Text {
                        objectName: "programmeDate"
                        visible: !dialog.today(programme.modelData)
                        text: programme.start.toLocaleDateString(CatalogText.turkish, "d MMM")
                        color: programme.onAir ? "#f9f6f3" : "#b8b1b6"
                        font.pixelSize: 11
                    }
                }

                Text {
                    id: titleText
                    objectName: "programmeTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 62 - (onAirMark.visible ? onAirMark.width + parent.spacing : 0) - parent.spacing
                    text: programme.modelData.title || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#f9f6f3"
                    font.pixelSize: 13
                    font.weight: programme.onAir ? Font.DemiBold : Font.Normal
                }

                Row {
                    id: onAirMark
                    objectName: "programmeOnAir"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: programme.onAir
                    spacing: 5

                    MacIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "live"
                        size: 14
                        color: "#ff5261"
                    }

                    Text {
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
