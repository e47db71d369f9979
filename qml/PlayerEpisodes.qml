import QtQuick
import QtQuick.Controls
import "CatalogText.js" as CatalogText

// The season and episode picker shown over the video while an episode plays.
// The player window asks the repository for the series detail before it
// opens this panel; until it arrives the panel says it is loading.
Popup {
    id: panel

    property int selectedSeason: 0

    readonly property string seriesID: CatalogText.textOf(player.item.seriesID)
    readonly property string episodeID: CatalogText.textOf(player.item.id)
    // Held as text, so that a repository change that leaves the detail as it
    // was keeps the lists (and the rows the viewer is looking at) in place.
    readonly property string seasonsText: JSON.stringify(visible && seriesID !== "" ? seasonsOf(repository.seriesDetail) : [])
    readonly property var seasons: JSON.parse(seasonsText)
    readonly property int seasonIndex: indexOfSeason(seasons, selectedSeason)
    readonly property var rows: seasons.length > 0 && Array.isArray(seasons[seasonIndex].episodes)
        ? seasons[seasonIndex].episodes : []

    function seasonsOf(detail) {
        if (!detail || !detail.series || CatalogText.textOf(detail.series.id) !== seriesID || !Array.isArray(detail.seasons))
            return []
        return detail.seasons
    }

    function indexOfSeason(list, number) {
        for (var i = 0; i < list.length; ++i) {
            if (Number(list[i].number) === number)
                return i
        }
        return 0
    }

    function indexOfCurrentEpisode() {
        for (var i = 0; i < rows.length; ++i) {
            if (CatalogText.textOf(rows[i].id) === episodeID)
                return i
        }
        return -1
    }

    // The picker shows the chosen season and the list the playing episode.
    function showCurrent() {
        if (!visible)
            return
        seasonPicker.currentIndex = seasons.length > 0 ? seasonIndex : -1
        var current = indexOfCurrentEpisode()
        episodeList.currentIndex = current
        if (current >= 0)
            episodeList.positionViewAtIndex(current, ListView.Center)
    }

    function choose(episode) {
        player.cancelNext()
        close()
        repository.playItem(episode)
    }

    width: 352
    height: 340
    padding: 18
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: selectedSeason = Number(player.item.season) || 0
    onOpened: showCurrent()
    onRowsChanged: Qt.callLater(showCurrent)
    onClosed: seasonPicker.popup.close()

    background: Rectangle {
        color: "#1c1a1d"
        radius: 12
        border.color: "#1fffffff"
    }

    contentItem: Item {
        Item {
            id: header
            width: parent.width
            height: 30

            PlayerText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Bölümler"
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }

            ComboBox {
                id: seasonPicker
                objectName: "playerSeasonPicker"
                anchors.right: parent.right
                width: 114
                height: 30
                visible: panel.seasons.length > 0
                enabled: panel.seasons.length > 1
                model: panel.seasons
                displayText: currentIndex >= 0 && currentIndex < panel.seasons.length
                    ? panel.seasons[currentIndex].number + ". sezon" : ""
                leftPadding: 10
                rightPadding: 28
                hoverEnabled: true
                font.family: "Segoe UI"
                font.pixelSize: 13
                Accessible.name: "Sezon seç"
                onActivated: (index) => panel.selectedSeason = Number(panel.seasons[index].number) || 0

                contentItem: PlayerText {
                    text: seasonPicker.displayText
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }

                indicator: PlayerIcon {
                    x: seasonPicker.width - width - 8
                    y: (seasonPicker.height - height) / 2
                    width: 14
                    height: 14
                    name: "chevronDown"
                    ink: "#b8b1b6"
                }

                background: Rectangle {
                    radius: 7
                    color: seasonPicker.hovered ? "#3bffffff" : "#26ffffff"
                    border.color: seasonPicker.visualFocus ? "#ff5261" : "#1fffffff"
                }

                delegate: ItemDelegate {
                    id: seasonOption
                    width: ListView.view ? ListView.view.width : implicitWidth
                    height: 30
                    highlighted: seasonPicker.highlightedIndex === index
                    hoverEnabled: true
                    Accessible.name: modelData.number + ". sezon"

                    contentItem: PlayerText {
                        text: modelData.number + ". sezon"
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        color: seasonOption.highlighted ? "white" : "#f9f6f3"
                    }

                    background: Rectangle {
                        color: seasonOption.highlighted ? "#bd263c" : seasonOption.hovered ? "#26ffffff" : "transparent"
                    }
                }

                popup: Popup {
                    y: seasonPicker.height + 2
                    width: seasonPicker.width
                    implicitHeight: Math.min(contentItem.implicitHeight + 8, 232)
                    padding: 4

                    contentItem: ListView {
                        clip: true
                        implicitHeight: contentHeight
                        model: seasonPicker.popup.visible ? seasonPicker.delegateModel : null
                        currentIndex: seasonPicker.highlightedIndex
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollIndicator.vertical: ScrollIndicator {}
                    }

                    background: Rectangle {
                        color: "#1c1a1d"
                        radius: 7
                        border.color: "#1fffffff"
                    }
                }
            }
        }

        Rectangle {
            id: rule
            anchors.top: header.bottom
            anchors.topMargin: 12
            width: parent.width
            height: 1
            color: "#1fffffff"
        }

        PlayerText {
            objectName: "playerEpisodesStatus"
            anchors.top: rule.bottom
            anchors.topMargin: 16
            width: parent.width
            visible: panel.rows.length === 0
            text: repository.busy ? "Bölümler yükleniyor…"
                : repository.error !== "" ? repository.error
                : "Kullanılabilir bölüm bulunamadı."
            color: "#b8b1b6"
            wrapMode: Text.Wrap
        }

        ListView {
            id: episodeList
            objectName: "playerSeasonEpisodes"
            anchors.top: rule.bottom
            anchors.topMargin: 8
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            spacing: 3
            focus: true
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            highlightFollowsCurrentItem: false
            model: panel.rows

            Keys.onReturnPressed: panel.chooseCurrent()
            Keys.onEnterPressed: panel.chooseCurrent()
            Keys.onSpacePressed: panel.chooseCurrent()

            ScrollIndicator.vertical: ScrollIndicator {}

            delegate: ItemDelegate {
                id: row

                readonly property var episode: modelData
                readonly property bool current: CatalogText.textOf(modelData.id) === panel.episodeID
                readonly property bool hasArtwork: CatalogText.textOf(modelData.artworkURL) !== ""

                width: ListView.view.width
                height: 54
                padding: 6
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                Accessible.name: CatalogText.textOf(modelData.season) + ". sezon, " + CatalogText.textOf(modelData.episode)
                    + ". bölüm, " + CatalogText.textOf(modelData.title)
                onClicked: panel.choose(modelData)

                contentItem: Item {
                    Artwork {
                        id: still
                        objectName: "episodeArtwork"
                        visible: row.hasArtwork
                        width: row.hasArtwork ? 62 : 0
                        height: 40
                        anchors.verticalCenter: parent.verticalCenter
                        radius: 6
                        source: row.hasArtwork ? String(modelData.artworkURL) : ""
                        title: CatalogText.textOf(modelData.title)
                        cornerColor: row.current || row.hovered ? "#302e31" : "#1c1a1d"
                        fallbackIcon: "series"
                    }

                    Column {
                        anchors.left: still.right
                        anchors.leftMargin: row.hasArtwork ? 10 : 4
                        anchors.right: badge.left
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2

                        PlayerText {
                            text: CatalogText.textOf(modelData.episode) + ". bölüm"
                            color: "#b8b1b6"
                            font.pixelSize: 11
                            font.weight: Font.Medium
                        }

                        PlayerText {
                            objectName: "episodeTitle"
                            width: parent.width
                            text: CatalogText.textOf(modelData.title)
                            elide: Text.ElideRight
                            font.weight: Font.DemiBold
                        }
                    }

                    Rectangle {
                        id: badge
                        objectName: "episodeBadge"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 23
                        height: 23
                        radius: 11.5
                        color: "#17ffffff"

                        PlayerIcon {
                            anchors.centerIn: parent
                            width: 13
                            height: 13
                            name: row.current ? "audio" : "play"
                            ink: row.current ? "#ff5261" : "white"
                        }
                    }
                }

                background: Rectangle {
                    radius: 8
                    color: row.current || row.hovered || row.ListView.isCurrentItem ? "#1affffff" : "transparent"
                }
            }
        }
    }

    function chooseCurrent() {
        if (episodeList.currentIndex >= 0 && episodeList.currentIndex < rows.length)
            choose(rows[episodeList.currentIndex])
    }
}
