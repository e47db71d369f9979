import QtQuick
import QtQuick.Controls
import "CatalogText.js" as CatalogText

// A series with its seasons and episodes, one season at a time.
DetailSheet {
    id: dialog

    // The series as last read; replaced only when it has changed, so that
    // other repository changes keep the episode rows and their scroll.
    property var detail: ({})
    property string detailKey
    readonly property var series: detail && detail.series ? detail.series : ({})
    readonly property var seasons: detail && detail.seasons ? detail.seasons : []
    readonly property int totalEpisodes: seasons.reduce(function (sum, season) {
        return sum + (season.episodes ? season.episodes.length : 0)
    }, 0)
    property int seasonIndex: 0
    readonly property var episodes: {
        var season = seasons[seasonIndex]
        return season && season.episodes ? season.episodes : []
    }

    function readDetail() {
        var next = repository.seriesDetail
        var parts = [next.series ? next.series.id + "/" + next.series.scope + "/" + (next.series.title || "") : ""]
        var list = next.seasons || []
        for (var i = 0; i < list.length; ++i) {
            var episodes = list[i].episodes || []
            parts.push(list[i].number + ":" + episodes.length + ":"
                       + (episodes.length > 0 ? episodes[0].id + "-" + episodes[episodes.length - 1].id : ""))
        }
        var key = parts.join("|")
        if (key !== detailKey) {
            detailKey = key
            detail = next
        }
    }

    objectName: "seriesPopup"
    width: Math.min(760, parent ? parent.width - 60 : 760)
    height: Math.min(540, parent ? parent.height - 60 : 540)
    media: series
    sectionName: "Dizi"
    sectionIcon: "series"
    information: seasons.length + " sezon  ·  " + totalEpisodes + " bölüm"
    playable: totalEpisodes > 0
    sectionHeader: episodesHeader
    rows: visible ? episodes : []
    rowSpacing: 3
    rowDelegate: episodeRow
    onAboutToShow: {
        seasonIndex = 0
        readDetail()
    }

    Connections {
        target: repository
        enabled: dialog.visible

        function onStateChanged() {
            dialog.readDetail()
        }
    }

    Component {
        id: episodesHeader

        Column {
            spacing: 12

            Item {
                width: parent.width
                height: 32

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Bölümler"
                    color: "#f9f6f3"
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                SelectBox {
                    id: seasonBox

                    objectName: "seriesSeason"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: dialog.seasons.length > 0
                    width: Math.max(106, implicitContentWidth + 46)
                    height: 32
                    model: dialog.seasons.map(function (season) { return season.number + ". sezon" })
                    currentIndex: dialog.seasonIndex
                    Accessible.name: "Sezon seç"
                    onActivated: (index) => dialog.seasonIndex = index

                    Connections {
                        target: dialog

                        function onSeasonIndexChanged() {
                            seasonBox.currentIndex = dialog.seasonIndex
                        }
                    }
                }
            }

            Text {
                objectName: "seasonEmpty"
                visible: dialog.episodes.length === 0
                text: repository.busy ? "Bölümler yükleniyor…" : "Bu sezon için bölüm bulunamadı."
                color: "#b8b1b6"
                font.pixelSize: 14
            }
        }
    }

    Component {
        id: episodeRow

        Button {
            id: episode

            required property var modelData
            required property int index
            readonly property int libraryRevision: repository.libraryRevision
            readonly property bool watched: {
                libraryRevision
                return repository.isWatched(modelData)
            }

            objectName: "episode-" + modelData.season + "-" + modelData.episode
            width: ListView.view ? ListView.view.width : 0
            height: 70
            padding: 9
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.name: modelData.season + ". sezon, " + modelData.episode + ". bölüm, " + (modelData.title || "")
                + (watched ? ", izlendi" : "")
            onClicked: dialog.play(modelData)
            Keys.onReturnPressed: dialog.play(modelData)
            Keys.onEnterPressed: dialog.play(modelData)
            onActiveFocusChanged: {
                if (activeFocus)
                    ListView.view.currentIndex = index
            }

            background: Rectangle {
                radius: 8
                color: episode.pressed ? "#24f9f6f3" : episode.hovered || episode.activeFocus ? "#17f9f6f3" : "#06f9f6f3"
                border.width: episode.visualFocus ? 2 : 0
                border.color: "#f9f6f3"
            }

            contentItem: Row {
                spacing: 15

                Artwork {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: (episode.modelData.artworkURL || "") !== ""
                    width: 86
                    height: 52
                    radius: 5
                    source: visible ? episode.modelData.artworkURL : ""
                    title: episode.modelData.title || ""
                    fallbackIcon: "series"
                }

                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (parent.children[0].visible ? 86 + parent.spacing : 0)
                        - (episode.watched ? 17 + parent.spacing : 0) - 30 - parent.spacing
                    spacing: 3

                    Text {
                        text: episode.modelData.episode + ". bölüm"
                        color: "#b8b1b6"
                        font.pixelSize: 12
                        font.weight: Font.Medium
                    }

                    Text {
                        objectName: "episodeTitle"
                        width: parent.width
                        text: episode.modelData.title || ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: "#f9f6f3"
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                }

                Rectangle {
                    objectName: "episodeWatched"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: episode.watched
                    width: 17
                    height: 17
                    radius: 8.5
                    color: "#ff5261"

                    MacIcon {
                        anchors.centerIn: parent
                        name: "check"
                        size: 11
                        color: "white"
                    }
                }

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 30
                    height: 30
                    radius: 15
                    color: "#12f9f6f3"

                    MacIcon {
                        anchors.centerIn: parent
                        anchors.horizontalCenterOffset: 1
                        name: "play"
                        size: 12
                        color: "#f9f6f3"
                    }
                }
            }
        }
    }
}
