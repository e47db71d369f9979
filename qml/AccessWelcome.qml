import QtQuick
import QtQuick.Controls

// The welcome offer of a new account: a free test or the first month at half
// price for one or two users.
Rectangle {
    id: welcome

    objectName: "accessWelcome"

    readonly property real side: Math.min(52, Math.max(28, width * 0.032))
    readonly property real panelHeight: Math.min(520, Math.max(300, height * 0.54))
    readonly property real inset: panelHeight < 375 || width < 1024 ? 24 : 35
    readonly property var offer: repository.welcome || ({})
    readonly property int selectedPrice: (dual.checked ? offer.dualPriceMinor : offer.singlePriceMinor) || 0
    readonly property real pageWidth: content.width

    color: "#100f11"

    onVisibleChanged: {
        if (!visible)
            dual.checked = false
    }

    component OfferAction: AbstractButton {
        id: action

        required property bool paid
        property real inset: 24
        property real panelHeight: 300
        property real typeSize: 14

        enabled: !repository.busy
        implicitHeight: Math.min(62, panelHeight * 0.14)
        implicitWidth: offerRow.implicitWidth + 2 * inset
        text: paid ? "Paketleri gör" : "Denemeyi başlat"
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        opacity: !enabled ? 0.5 : pressed ? 0.78 : 1
        Accessible.role: Accessible.Button
        Accessible.name: text

        contentItem: Item {
            Row {
                id: offerRow
                anchors.centerIn: parent
                spacing: 10
                layoutDirection: action.paid ? Qt.RightToLeft : Qt.LeftToRight

                MacIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: action.paid ? "next" : "play"
                    size: 18
                    color: "#f9f6f3"
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: action.text
                    color: "#f9f6f3"
                    font.pixelSize: action.typeSize
                    font.weight: Font.DemiBold
                }
            }
        }

        background: Rectangle {
            radius: 12
            color: action.paid ? (action.hovered ? "#cf3047" : "#bd263c")
                               : (action.hovered ? "#373339" : "#282529")
            border.width: action.visualFocus ? 2 : 1
            border.color: action.visualFocus ? "#f9f6f3" : action.paid ? "transparent" : "#40ffffff"
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth
        contentHeight: Math.max(welcome.height, content.implicitHeight + 52)
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        Item {
            width: scroll.availableWidth
            height: scroll.contentHeight

            Column {
                id: content
                objectName: "welcomeContent"
                width: Math.max(0, Math.min(1440, scroll.availableWidth - 2 * welcome.side))
                x: (scroll.availableWidth - width) / 2
                y: Math.max(26, (scroll.height - implicitHeight) / 2)

                Image {
                    width: Math.min(240, 0.19 * welcome.pageWidth)
                    height: 0.27 * width
                    source: "qrc:/brand/zenvaro-logo.png"
                    sourceSize.width: 330
                    fillMode: Image.PreserveAspectFit
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Zenvaro Pro"
                }

                Text {
                    topPadding: 24
                    text: "Hoş geldin!"
                    color: "#f9f6f3"
                    font.pixelSize: Math.min(72, 0.056 * welcome.pageWidth)
                    font.weight: Font.Bold
                    font.letterSpacing: -2
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                Text {
                    topPadding: 4
                    bottomPadding: 28
                    text: "Nasıl başlamak istersin?"
                    color: "#b8b1b6"
                    font.pixelSize: Math.min(28, 0.024 * welcome.pageWidth)
                }

                Row {
                    spacing: 16

                    Rectangle {
                        id: freeCard
                        objectName: "welcomeFreeCard"
                        width: Math.round((welcome.pageWidth - 16) * 0.365)
                        height: welcome.panelHeight
                        radius: 22
                        color: "#1c1a1d"
                        border.color: "#33ffffff"

                        Column {
                            id: freeColumn
                            anchors.fill: parent
                            anchors.margins: welcome.inset
                            spacing: 5

                            Rectangle {
                                width: welcome.panelHeight * 0.127
                                height: width
                                radius: width / 2
                                color: "transparent"
                                border.width: 2
                                border.color: "#f9f6f3"

                                MacIcon {
                                    anchors.centerIn: parent
                                    name: "play"
                                    size: parent.width * 0.52
                                    color: "#f9f6f3"
                                }
                            }

                            Text {
                                topPadding: 12
                                text: "Ücretsiz"
                                color: "#f9f6f3"
                                font.pixelSize: Math.min(welcome.panelHeight * 0.125, 0.235 * freeColumn.width)
                                font.weight: Font.Bold
                                font.letterSpacing: -2
                            }

                            Text {
                                text: "3 saat test"
                                color: "#b8b1b6"
                                font.pixelSize: welcome.panelHeight * 0.065
                            }
                        }

                        OfferAction {
                            objectName: "welcome-trial"
                            paid: false
                            inset: welcome.inset
                            panelHeight: welcome.panelHeight
                            typeSize: Math.min(23, welcome.panelHeight * 0.048, welcome.width * 0.022)
                            anchors.left: parent.left
                            anchors.bottom: parent.bottom
                            anchors.margins: welcome.inset
                            width: Math.min(implicitWidth, freeCard.width - 2 * welcome.inset)
                            onClicked: repository.chooseWelcome(false, 1)
                        }
                    }

                    Rectangle {
                        id: paidCard
                        objectName: "welcomePaidCard"
                        width: welcome.pageWidth - 16 - freeCard.width
                        height: welcome.panelHeight
                        radius: 22
                        color: "#130b0d"

                        Canvas {
                            id: theater
                            objectName: "welcomeTheater"
                            anchors.fill: parent
                            readonly property string picture: "qrc:/brand/welcome-theater.jpg"

                            Component.onCompleted: loadImage(picture)
                            onImageLoaded: requestPaint()
                            onVisibleChanged: if (visible) requestPaint()
                            onWidthChanged: requestPaint()
                            onHeightChanged: requestPaint()

                            onPaint: {
                                var ctx = getContext("2d")
                                ctx.reset()
                                if (width <= 0 || height <= 0)
                                    return
                                ctx.beginPath()
                                ctx.roundedRect(0, 0, width, height, 22, 22)
                                ctx.clip()
                                if (isImageLoaded(picture)) {
                                    var w = Math.max(0.66 * width, 0.75 * height)
                                    var h = w / 0.75
                                    ctx.drawImage(picture, width - w, (height - h) / 2, w, h)
                                }
                                var shade = ctx.createLinearGradient(0, 0, width, 0)
                                shade.addColorStop(0.34, "#130b0d")
                                shade.addColorStop(0.67, "rgba(19, 11, 13, 0)")
                                ctx.fillStyle = shade
                                ctx.fillRect(0, 0, width, height)
                            }
                        }

                        Rectangle {
                            anchors.fill: parent
                            radius: 22
                            color: "transparent"
                            border.color: "#33ffffff"
                        }

                        Column {
                            anchors.left: parent.left
                            anchors.top: parent.top
                            anchors.margins: welcome.inset
                            spacing: 5

                            Text {
                                text: "Yeni üyelere özel"
                                color: "#f9f6f3"
                                font.pixelSize: welcome.panelHeight * 0.057
                                font.weight: Font.DemiBold
                            }

                            Text {
                                topPadding: 6
                                text: "%50"
                                color: "#ff5261"
                                font.pixelSize: welcome.panelHeight * 0.253
                                font.weight: Font.Black
                                font.letterSpacing: -5
                                lineHeightMode: Text.FixedHeight
                                lineHeight: welcome.panelHeight * 0.257
                            }

                            Text {
                                text: "İndirim"
                                color: "#f9f6f3"
                                font.pixelSize: welcome.panelHeight * 0.123
                                font.weight: Font.Bold
                                font.letterSpacing: -2
                            }

                            Text {
                                objectName: "welcomePrice"
                                visible: welcome.selectedPrice > 0
                                text: "İlk ay " + (welcome.selectedPrice / 100).toLocaleCurrencyString(Qt.locale("tr_TR"), "₺")
                                color: "#ddd7db"
                                font.pixelSize: 14
                            }
                        }

                        Row {
                            anchors.left: parent.left
                            anchors.bottom: parent.bottom
                            anchors.margins: welcome.inset
                            spacing: 16

                            OfferAction {
                                objectName: "welcome-monthly"
                                paid: true
                                inset: welcome.inset
                                panelHeight: welcome.panelHeight
                                typeSize: Math.min(23, welcome.panelHeight * 0.048, welcome.width * 0.022)
                                onClicked: repository.chooseWelcome(true, dual.checked ? 2 : 1)
                            }

                            CheckBox {
                                id: dual
                                objectName: "welcomeDual"
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Çift kullanıcı"
                                enabled: !repository.busy
                                hoverEnabled: true
                                padding: 0

                                indicator: Rectangle {
                                    implicitWidth: 18
                                    implicitHeight: 18
                                    y: (dual.height - height) / 2
                                    radius: 5
                                    color: dual.checked ? "#bd263c" : "#1c1a1d"
                                    border.color: dual.visualFocus || dual.hovered ? "#f9f6f3" : "#80ffffff"

                                    MacIcon {
                                        anchors.centerIn: parent
                                        visible: dual.checked
                                        name: "check"
                                        size: 14
                                        color: "white"
                                    }
                                }

                                contentItem: Text {
                                    leftPadding: 26
                                    text: dual.text
                                    textFormat: Text.PlainText
                                    verticalAlignment: Text.AlignVCenter
                                    color: "#f9f6f3"
                                    font.pixelSize: 14
                                }
                            }
                        }
                    }
                }

                Text {
                    objectName: "welcomeError"
                    width: welcome.pageWidth
                    topPadding: 12
                    visible: text !== ""
                    text: repository.error
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#ff5261"
                    font.pixelSize: 13
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
            }
        }
    }
}
