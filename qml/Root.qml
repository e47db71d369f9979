import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtMultimedia

// The main window: the splash, the sign-in and access screens or the library,
// and the search sheet, the dialogs, the player window and the poster sound.
ApplicationWindow {
    id: root

    objectName: "mainWindow"

    property bool shuttingDown: false
    property string requestedSeries
    property var seriesData: repository.seriesDetail
    property bool seriesPending: false
    readonly property bool deviceLoginCompleting: repository.pairingStatus === "authorized"
        || repository.pairingStatus === "bootstrap_error"
    // Only an explicit false counts: an account not read yet is not an ended access.
    readonly property bool accessExpired: repository.authenticated && !repository.welcomeVisible
        && !deviceLoginCompleting && repository.account.canPlay === false
    property string lastPosterKey

    readonly property bool libraryVisible: !repository.bootstrapping && repository.authenticated
        && !repository.welcomeVisible && !accessExpired && !deviceLoginCompleting
    readonly property bool libraryEnabled: !player.active && !seriesPending
    readonly property bool compact: width < 1060
    // The sound the poster focus plays; tests put a counting stand-in here.
    property var posterSound: posterMove

    function windowSizeFor(availableWidth, availableHeight) {
        if (!desktopPlatform.windows)
            return Qt.size(1280, 800)
        return Qt.size(Math.max(900, Math.min(1280, availableWidth - 32)),
                       Math.max(620, Math.min(800, availableHeight - 64)))
    }

    function seriesIdOf(detail) {
        return detail && detail.series && detail.series.id !== undefined ? String(detail.series.id) : ""
    }

    function openRequestedSeries() {
        seriesPending = false
        seriesDialog.open()
    }

    function inspect(media) {
        if (media && media.kind === "series") {
            requestedSeries = String(media.id)
            seriesPending = true
            repository.showSeries(media)
            if (seriesPending && seriesIdOf(repository.seriesDetail) === requestedSeries)
                openRequestedSeries()
        } else {
            detailDialog.show(media)
        }
    }

    function posterFocused(key) {
        if (!key || key === lastPosterKey || !libraryVisible || player.active)
            return
        lastPosterKey = key
        if (repository.posterSoundEnabled) {
            posterSound.stop()
            posterSound.play()
        }
    }

    function closeOverlays() {
        searchSheet.close()
        seriesDialog.close()
        detailDialog.close()
    }

    title: "Zenvaro Pro"
    width: windowSizeFor(Screen.desktopAvailableWidth, Screen.desktopAvailableHeight).width
    height: windowSizeFor(Screen.desktopAvailableWidth, Screen.desktopAvailableHeight).height
    minimumWidth: 900
    minimumHeight: 620
    visible: true
    color: "#100f11"
    font.family: desktopPlatform.windows ? "Segoe UI" : Qt.application.font.family
    font.pixelSize: 14

    palette.window: "#100f11"
    palette.windowText: "#f9f6f3"
    palette.text: "#f9f6f3"
    palette.buttonText: "#f9f6f3"
    palette.highlightedText: "#f9f6f3"
    palette.base: "#1c1a1d"
    palette.button: "#282529"
    palette.highlight: "#ff5261"

    // Without a window manager nothing activates the window, and the QR
    // pairing only runs while the application is active.
    onVisibleChanged: {
        if (visible)
            requestActivate()
    }
    Component.onCompleted: {
        if (visible)
            requestActivate()
    }

    onClosing: {
        shuttingDown = true
        player.close()
        Qt.quit()
    }

    onLibraryVisibleChanged: {
        if (!libraryVisible)
            searchSheet.close()
    }

    onSeriesDataChanged: {
        if (seriesPending && seriesIdOf(seriesData) === requestedSeries)
            openRequestedSeries()
    }

    Connections {
        target: repository

        function onStateChanged() {
            if (!root.seriesPending || repository.busy)
                return
            // Read the repository now: a series missing from the catalogue
            // ends without an error, and the bound copy may not have moved.
            if (root.seriesIdOf(repository.seriesDetail) === root.requestedSeries && repository.error === "")
                root.openRequestedSeries()
            else
                root.seriesPending = false
        }

        function onSourceChanged() {
            root.seriesPending = false
            root.lastPosterKey = ""
            root.closeOverlays()
        }

        function onAccessRevoked() {
            root.seriesPending = false
            root.lastPosterKey = ""
            root.closeOverlays()
        }
    }

    Connections {
        target: player

        function onStateChanged() {
            if (player.active && root.lastPosterKey !== "") {
                root.posterSound.stop()
                root.lastPosterKey = ""
            }
        }
    }

    Shortcut {
        objectName: "searchShortcut"
        sequence: "Ctrl+F"
        enabled: root.libraryVisible && root.libraryEnabled && !root.seriesPending
            && !detailDialog.visible && !seriesDialog.visible
        onActivated: searchSheet.open()
    }

    SoundEffect {
        id: posterMove
        source: "qrc:/brand/poster_move.wav"
        volume: 0.6
    }

    Item {
        id: library
        objectName: "library"
        anchors.fill: parent
        visible: root.libraryVisible
        enabled: root.libraryEnabled

        Rectangle {
            id: sidebar
            objectName: "navigationSidebar"

            readonly property real inset: root.compact ? 12 : 16
            readonly property real innerWidth: width - 2 * inset

            width: root.compact ? 162 : 196
            height: parent.height
            color: "#151316"

            Rectangle {
                anchors.right: parent.right
                width: 1
                height: parent.height
                color: "#1fffffff"
            }

            Image {
                id: sidebarLogo
                x: sidebar.inset + 7
                y: root.compact ? 24 : 30
                width: root.compact ? 118 : 141
                height: 0.27 * width
                source: "qrc:/brand/zenvaro-logo.png"
                sourceSize.width: 330
                fillMode: Image.PreserveAspectFit
                Accessible.role: Accessible.Graphic
                Accessible.name: "Zenvaro Pro"
            }

            Button {
                id: sidebarSearch
                objectName: "sidebarSearch"
                x: sidebar.inset
                y: sidebarLogo.y + sidebarLogo.height + 26
                width: sidebar.innerWidth
                height: 36
                leftPadding: 12
                rightPadding: 12
                topPadding: 0
                bottomPadding: 0
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.name: "Film, dizi veya kanal ara, Ctrl F"
                onClicked: searchSheet.open()

                contentItem: Row {
                    spacing: 9

                    MacIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "search"
                        size: 17
                        color: "#f9f6f3"
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 17 - hint.width - 2 * parent.spacing
                        text: "Ara"
                        color: "#f9f6f3"
                        font.pixelSize: 14
                        font.weight: Font.Medium
                    }

                    Text {
                        id: hint
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Ctrl+F"
                        color: "#b8b1b6"
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }

                background: Rectangle {
                    radius: 8
                    color: sidebarSearch.hovered ? "#282529" : "#1c1a1d"
                    border.color: sidebarSearch.visualFocus ? "#f9f6f3" : "#1fffffff"
                }

                ToolTip {
                    visible: sidebarSearch.hovered
                    delay: 650
                    contentItem: Text {
                        text: "Film, dizi veya kanal ara (Ctrl+F)"
                        textFormat: Text.PlainText
                        color: "#f9f6f3"
                        font.pixelSize: 12
                    }
                    background: Rectangle {
                        color: "#282529"
                        radius: 6
                        border.color: "#1fffffff"
                    }
                }
            }

            Column {
                id: mainRoutes
                x: sidebar.inset
                y: sidebarSearch.y + sidebarSearch.height + 22
                width: sidebar.innerWidth
                spacing: 3

                SidebarEntry {
                    width: parent.width
                    route: "home"
                    text: "Ana Sayfa"
                }
                SidebarEntry {
                    width: parent.width
                    route: "live"
                    text: "Canlı TV"
                }
                SidebarEntry {
                    width: parent.width
                    route: "movies"
                    text: "Filmler"
                }
                SidebarEntry {
                    width: parent.width
                    route: "series"
                    text: "Diziler"
                }
            }

            Rectangle {
                id: libraryRule
                x: sidebar.inset + 6
                y: mainRoutes.y + mainRoutes.height + 14
                width: sidebar.innerWidth - 12
                height: 1
                color: "#1fffffff"
            }

            SidebarEntry {
                x: sidebar.inset
                y: libraryRule.y + 1 + 14
                width: sidebar.innerWidth
                route: "favorites"
                text: "Favoriler"
            }

            Rectangle {
                x: sidebar.inset + 6
                anchors.bottom: accountEntry.top
                anchors.bottomMargin: 10
                width: sidebar.innerWidth - 12
                height: 1
                color: "#1fffffff"
            }

            SidebarEntry {
                id: accountEntry
                x: sidebar.inset
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
                width: sidebar.innerWidth
                route: "account"
                text: "Hesabım"
                subtitle: repository.account.packageTitle
                    || (repository.account.trial === true ? "Deneme hesabı" : "")
            }
        }

        Rectangle {
            id: trialBar
            objectName: "trialBar"
            anchors.left: sidebar.right
            anchors.right: parent.right
            visible: repository.trialCountdownStatus !== "none"
            height: visible ? 34 : 0
            color: "#1c1a1d"

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: "#1fffffff"
            }

            Row {
                anchors.fill: parent
                anchors.leftMargin: 26
                anchors.rightMargin: 26
                spacing: 9

                MacIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "clock"
                    size: 15
                    color: "#f9f6f3"
                }

                Text {
                    objectName: "headerTrialCountdown"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 15 - trialPackages.width - 2 * parent.spacing
                    text: repository.trialCountdownText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "#f9f6f3"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }

                Button {
                    id: trialPackages
                    objectName: "trialPackages"
                    anchors.verticalCenter: parent.verticalCenter
                    height: 26
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 0
                    bottomPadding: 0
                    hoverEnabled: true
                    text: "Paketleri gör"
                    Accessible.name: text
                    onClicked: repository.openWebsite("packages")

                    contentItem: Row {
                        spacing: 6

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: trialPackages.text
                            color: "#f9f6f3"
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }

                        MacIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "next"
                            size: 12
                            color: "#f9f6f3"
                        }
                    }

                    background: Rectangle {
                        radius: 6
                        color: trialPackages.hovered ? "#282529" : "transparent"
                        border.width: trialPackages.visualFocus ? 1 : 0
                        border.color: "#f9f6f3"
                    }
                }
            }
        }

        Item {
            id: pageArea
            objectName: "pageArea"
            anchors.left: sidebar.right
            anchors.right: parent.right
            anchors.top: trialBar.bottom
            anchors.bottom: parent.bottom

            BrowsePage {
                id: browsePage
                anchors.fill: parent
                visible: repository.route !== "account"
                onInspect: (media) => root.inspect(media)
                onPosterFocused: (key) => root.posterFocused(key)
            }

            AccountPage {
                id: accountPage
                anchors.fill: parent
                visible: repository.route === "account"
            }
        }
    }

    AccessPage {
        anchors.fill: parent
        visible: !repository.bootstrapping
            && (!repository.authenticated || repository.welcomeVisible || root.deviceLoginCompleting)
    }

    AccessExpired {
        anchors.fill: parent
        visible: !repository.bootstrapping && root.accessExpired
    }

    Rectangle {
        id: splash
        objectName: "splash"
        anchors.fill: parent
        color: "#100f11"
        visible: repository.bootstrapping

        Column {
            anchors.centerIn: parent
            spacing: 27

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 220
                height: 75
                source: "qrc:/brand/zenvaro-logo.png"
                sourceSize.width: 330
                fillMode: Image.PreserveAspectFit
                Accessible.role: Accessible.Graphic
                Accessible.name: "Zenvaro Pro"
            }

            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: splash.visible
                palette.dark: "#ff5261"
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "İçeriklerin hazırlanıyor…"
                color: "#b8b1b6"
                font.pixelSize: 14
            }
        }
    }

    Rectangle {
        id: seriesVeil
        objectName: "seriesVeil"
        anchors.fill: parent
        color: "#80000000"
        visible: root.seriesPending

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
        }

        Rectangle {
            anchors.centerIn: parent
            width: 250
            height: 142
            radius: 16
            color: "#1c1a1d"

            Column {
                anchors.centerIn: parent
                spacing: 12

                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: seriesVeil.visible
                    palette.dark: "#ff5261"
                }

                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Bölümler yükleniyor…"
                    color: "#f9f6f3"
                    font.pixelSize: 14
                }
            }
        }
    }

    SearchSheet {
        id: searchSheet
    }

    DetailDialog {
        id: detailDialog
    }

    SeriesDialog {
        id: seriesDialog
    }

    PlayerWindow {
        owner: root
        onSeriesRequested: (media) => root.inspect(media)
    }
}
