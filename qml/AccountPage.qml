import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The viewer's profile, package, trial and app settings, and the sign-out.
Item {
    id: page

    objectName: "accountPage"

    // Contact details leave the item tree while the page is not shown.
    readonly property var account: visible && repository.authenticated ? repository.account : ({})
    readonly property string fullName: [account.firstName || "", account.lastName || ""]
        .filter(function (part) { return part !== "" }).join(" ")
    readonly property string connected: visible && repository.authenticated && repository.codeSuffix !== ""
        ? "•••• " + repository.codeSuffix : ""
    readonly property string email: account.email || ""
    readonly property string deviceLine: desktopPlatform.windows
        ? "Bu bilgisayar · Windows" : "Bu bilgisayar · " + desktopPlatform.systemName

    onVisibleChanged: {
        if (!visible) {
            logoutConfirmation.close()
            scroll.contentItem.contentY = 0
        }
    }

    component Caption: Text {
        textFormat: Text.PlainText
        color: "#f9f6f3"
        font.pixelSize: 14
    }

    component Heading: Caption {
        font.pixelSize: 16
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: "#1fffffff"
    }

    component AccountField: RowLayout {
        id: field

        required property string label
        required property string value
        property bool alignedRight: false

        Layout.fillWidth: true
        visible: value !== ""
        spacing: alignedRight ? 14 : 24

        Caption {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: field.alignedRight ? implicitWidth : 142
            text: field.label
            color: "#b8b1b6"
        }

        Caption {
            objectName: "fieldValue"
            Layout.fillWidth: true
            text: field.value
            wrapMode: Text.Wrap
            horizontalAlignment: field.alignedRight ? Text.AlignRight : Text.AlignLeft
        }
    }

    component AccountLink: Button {
        id: link

        property string glyph

        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        leftPadding: 0
        rightPadding: 0
        topPadding: 5
        bottomPadding: 5
        opacity: !enabled ? 0.45 : pressed ? 0.68 : 1
        Accessible.name: text

        background: Rectangle {
            radius: 5
            color: "transparent"
            border.width: link.visualFocus ? 1 : 0
            border.color: "#f9f6f3"
        }

        contentItem: Row {
            spacing: 7

            MacIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: link.glyph !== ""
                name: link.glyph
                size: 15
                color: "#f9f6f3"
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: link.text
                textFormat: Text.PlainText
                color: "#f9f6f3"
                font.pixelSize: 13
                font.weight: Font.Medium
                font.underline: link.hovered
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "#100f11"
    }

    ScrollView {
        id: scroll
        objectName: "accountScroll"
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth
        contentHeight: sections.implicitHeight + 64
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        Item {
            width: scroll.availableWidth
            height: scroll.contentHeight

            ColumnLayout {
                id: sections
                x: 32
                y: 32
                width: Math.max(0, Math.min(850, scroll.availableWidth - 64))
                spacing: 28

                Caption {
                    text: "Hesabım"
                    font.pixelSize: 35
                    font.weight: Font.Bold
                    font.letterSpacing: -1.1
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                Rectangle {
                    objectName: "identityCard"
                    Layout.fillWidth: true
                    implicitHeight: identityColumn.implicitHeight + 44
                    radius: 12
                    color: "#1c1a1d"

                    ColumnLayout {
                        id: identityColumn
                        anchors.fill: parent
                        anchors.margins: 22
                        spacing: 17

                        RowLayout {
                            Layout.fillWidth: true

                            Heading {
                                Layout.fillWidth: true
                                text: "Hesap bilgileri"
                            }

                            AccountLink {
                                objectName: "openAccount"
                                text: "Web’de aç"
                                Accessible.name: "Hesap ayarlarını tarayıcıda aç"
                                onClicked: repository.openWebsite("account")
                            }
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 10

                            AccountField {
                                objectName: "fieldName"
                                label: "Ad soyad"
                                value: page.fullName
                            }
                            AccountField {
                                objectName: "fieldEmail"
                                label: "Giriş e-postası"
                                value: page.email
                            }
                            AccountField {
                                objectName: "fieldPhone"
                                label: "İletişim telefonu"
                                value: page.account.phone || ""
                            }
                            AccountField {
                                objectName: "fieldConnected"
                                label: "Bağlı hesap"
                                value: page.email === "" ? page.connected : ""
                            }
                            AccountField {
                                objectName: "fieldDevice"
                                label: "Cihaz"
                                value: page.email === "" && page.connected === "" ? page.deviceLine : ""
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "packageCard"
                    Layout.fillWidth: true
                    implicitHeight: packageColumn.implicitHeight + 46
                    radius: 12
                    color: "#1c1a1d"

                    ColumnLayout {
                        id: packageColumn
                        anchors.fill: parent
                        anchors.margins: 23
                        spacing: 17

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 6

                            Caption {
                                text: "İzleme paketi"
                                color: "#b8b1b6"
                                font.pixelSize: 13
                                font.weight: Font.Medium
                            }

                            Heading {
                                objectName: "packageHeading"
                                Layout.fillWidth: true
                                text: page.account.packageTitle
                                    || (page.account.canPlay === true ? "Aktif paket" : "İzleme erişimi")
                                wrapMode: Text.Wrap
                                font.pixelSize: 26
                            }
                        }

                        Divider {}

                        AccountField {
                            objectName: "fieldAccess"
                            alignedRight: true
                            label: "Erişim"
                            value: page.account.canPlay === true
                                ? (page.account.trial === true ? "Deneme süren aktif" : "Paketin aktif")
                                : "İzleme erişimin kapalı"
                        }

                        AccountField {
                            objectName: "fieldAccessEnd"
                            alignedRight: true
                            label: "İzleme erişiminin sonu"
                            value: repository.expiresAt > 0
                                ? new Date(repository.expiresAt).toLocaleString(Qt.locale("tr_TR"), "d MMMM yyyy HH:mm")
                                : ""
                        }

                        Caption {
                            objectName: "accountTrialCountdown"
                            Layout.fillWidth: true
                            visible: repository.trialCountdownStatus !== "none"
                            text: repository.trialCountdownText
                            wrapMode: Text.Wrap
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                        }

                        Caption {
                            objectName: "accountMessage"
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: page.account.message || ""
                            wrapMode: Text.Wrap
                            color: "#b8b1b6"
                            font.pixelSize: 13
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 18

                            ActionButton {
                                objectName: "accountPackages"
                                prominent: true
                                text: "Paketleri görüntüle"
                                onClicked: repository.openWebsite("packages")
                            }

                            AccountLink {
                                objectName: "accountRefresh"
                                glyph: "refresh"
                                text: repository.busy ? "Yenileniyor…" : "Paket bilgisini yenile"
                                enabled: !repository.busy
                                onClicked: repository.refresh()
                            }

                            Item {
                                Layout.fillWidth: true
                            }
                        }

                        Caption {
                            objectName: "accountError"
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: repository.error
                            wrapMode: Text.Wrap
                            color: "#ff5261"
                            font.pixelSize: 13
                            Accessible.role: Accessible.AlertMessage
                            Accessible.name: text
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 13

                    Heading {
                        text: "Uygulama"
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 18

                        Caption {
                            objectName: "appVersionLine"
                            text: "Zenvaro Pro " + appVersion
                        }

                        AccountLink {
                            objectName: "checkUpdates"
                            text: "Güncellemeleri denetle"
                            onClicked: repository.openWebsite("downloads")
                        }

                        Item {
                            Layout.fillWidth: true
                        }
                    }

                    Caption {
                        Layout.fillWidth: true
                        text: "Katalog ve favoriler bu bilgisayarda önbelleğe alınır. Video dosyaları akış sırasında oynatılır."
                        wrapMode: Text.Wrap
                        color: "#b8b1b6"
                        font.pixelSize: 13
                    }

                    Switch {
                        id: posterSound
                        objectName: "posterSoundSwitch"
                        Layout.fillWidth: true
                        padding: 0
                        spacing: 10
                        text: "Afiş geçişlerinde ses çal"
                        checked: repository.posterSoundEnabled
                        onToggled: {
                            repository.setPosterSoundEnabled(checked)
                            // Toggling broke the binding; the repository has the last word.
                            checked = Qt.binding(function () { return repository.posterSoundEnabled })
                        }

                        indicator: Rectangle {
                            implicitWidth: 35
                            implicitHeight: 21
                            x: posterSound.width - width
                            y: (posterSound.height - height) / 2
                            radius: 11
                            color: posterSound.checked ? "#bd263c" : "#4a474b"
                            border.color: posterSound.visualFocus ? "#f9f6f3" : "#1fffffff"

                            Rectangle {
                                width: 15
                                height: 15
                                radius: 8
                                x: posterSound.checked ? parent.width - width - 3 : 3
                                anchors.verticalCenter: parent.verticalCenter
                                color: "#f9f6f3"
                            }
                        }

                        contentItem: Text {
                            rightPadding: posterSound.indicator.width + posterSound.spacing
                            text: posterSound.text
                            textFormat: Text.PlainText
                            verticalAlignment: Text.AlignVCenter
                            color: "#f9f6f3"
                            font.pixelSize: 14
                        }
                    }

                    Caption {
                        objectName: "keyboardHints"
                        Layout.fillWidth: true
                        text: "Oynat veya duraklat   Boşluk     ·     10 saniye sar   ←  →     ·     Oynatıcıdan çık   Esc"
                        wrapMode: Text.Wrap
                        color: "#b8b1b6"
                        font.pixelSize: 13
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    Divider {}

                    RowLayout {
                        Layout.fillWidth: true

                        AccountLink {
                            objectName: "accountSupport"
                            glyph: "info"
                            text: "Destek"
                            onClicked: repository.openWebsite("support")
                        }

                        Item {
                            Layout.fillWidth: true
                        }

                        AccountLink {
                            objectName: "accountLogout"
                            glyph: "logout"
                            text: "Çıkış yap"
                            onClicked: logoutConfirmation.open()
                        }
                    }
                }
            }
        }
    }

    Popup {
        id: logoutConfirmation
        objectName: "logoutConfirmation"

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 420
        padding: 26
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onOpened: keepSession.forceActiveFocus(Qt.TabFocusReason)

        Overlay.modal: Rectangle {
            color: "#80000000"
        }

        background: Rectangle {
            radius: 14
            color: "#1c1a1d"
            border.color: "#1fffffff"
        }

        contentItem: ColumnLayout {
            spacing: 22

            Heading {
                Layout.fillWidth: true
                text: "Bu bilgisayarda oturumu kapatmak istiyor musun?"
                wrapMode: Text.Wrap
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 12

                ActionButton {
                    id: keepSession
                    objectName: "cancelLogout"
                    text: "Vazgeç"
                    onClicked: logoutConfirmation.close()
                }

                ActionButton {
                    objectName: "confirmLogout"
                    prominent: true
                    text: "Çıkış yap"
                    onClicked: {
                        logoutConfirmation.close()
                        repository.logout()
                    }
                }
            }
        }
    }
}
