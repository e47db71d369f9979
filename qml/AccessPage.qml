import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Sign-in by QR code or by e-mail in the browser, the account load after the
// approval, and the welcome offer in its place while the service shows it.
Item {
    id: page

    objectName: "accessPage"

    // Whether this application is the one in front; tests set it.
    property bool applicationActive: Qt.application.state === Qt.ApplicationActive
    property bool qrSurfaceVisible: (applicationActive || repository.emailLoginPending)
        && visible && !repository.bootstrapping && !repository.authenticated && !repository.welcomeVisible
    // Whether this page last started (true) or cancelled (false) a pairing.
    property bool qrLifecycleReady: false
    property bool qrLifecycleActive: false

    readonly property bool browser: repository.emailLoginPending
    readonly property bool linked: repository.authenticated
    readonly property bool reloadAccount: repository.pairingStatus === "bootstrap_error"
    readonly property bool hasQr: repository.pairingQrSource !== "" && repository.pairingCode !== ""
    readonly property string message: pairingMessage(repository.pairingStatus)

    function reconcileQrSurface() {
        if (!qrLifecycleReady || qrLifecycleActive === qrSurfaceVisible)
            return
        qrLifecycleActive = qrSurfaceVisible
        if (qrSurfaceVisible)
            repository.startDeviceLogin()
        else
            repository.cancelDeviceLogin()
    }

    function startPairing() {
        qrLifecycleActive = qrSurfaceVisible
        repository.startDeviceLogin()
    }

    function cancelPairing() {
        qrLifecycleActive = qrSurfaceVisible
        repository.cancelDeviceLogin()
    }

    function pairingMessage(status) {
        switch (status) {
        case "starting": return "QR kodu hazırlanıyor…"
        case "retrying": return "Bağlantı yeniden deneniyor…"
        case "delivery": return "Onayın sonucu kontrol ediliyor…"
        case "denied": return "Telefonundan girişe izin verilmedi."
        case "expired": return "Giriş isteğinin süresi doldu."
        case "cancelled": return "Giriş isteği iptal edildi."
        case "complete": return "Bu giriş isteği tamamlandı."
        }
        return ""
    }

    // Several changes within one pass of the event loop start or cancel at most once.
    onQrSurfaceVisibleChanged: Qt.callLater(reconcileQrSurface)
    Component.onCompleted: {
        qrLifecycleReady = true
        Qt.callLater(reconcileQrSurface)
    }
    Component.onDestruction: {
        qrLifecycleReady = false
        repository.cancelDeviceLogin()
    }

    AccessFrame {
        anchors.fill: parent
        visible: !repository.welcomeVisible
        form: signInForm
    }

    AccessWelcome {
        anchors.fill: parent
        visible: repository.welcomeVisible
    }

    Component {
        id: signInForm

        ColumnLayout {
            spacing: 26

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 9

                Text {
                    objectName: "accessHeading"
                    Layout.fillWidth: true
                    text: page.linked ? (page.reloadAccount ? "Hesabını yükle" : "Giriş onaylandı")
                        : page.browser ? "Girişi onayla" : "Giriş yap"
                    wrapMode: Text.Wrap
                    color: "#f9f6f3"
                    font.pixelSize: 39
                    font.weight: Font.Bold
                    font.letterSpacing: -1.4
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                Text {
                    objectName: "accessSubtitle"
                    Layout.fillWidth: true
                    text: page.linked
                        ? (page.reloadAccount ? "Oturumun açık. Hesap bilgilerini yeniden yükleyebilirsin."
                                              : "Hesabın yükleniyor…")
                        : page.browser
                        ? "Tarayıcıda e-posta adresini doğrula. Hesabını kontrol edip bu bilgisayarda girişe izin ver."
                        : "Zenvaro hesabına bağlı e-posta adresinle tarayıcıda devam et."
                    wrapMode: Text.Wrap
                    color: "#b8b1b6"
                    font.pixelSize: 15
                }
            }

            ColumnLayout {
                objectName: "linkedActions"
                Layout.fillWidth: true
                visible: page.linked
                spacing: 18

                BusyIndicator {
                    objectName: "accountLoading"
                    visible: !page.reloadAccount
                    running: visible && page.visible
                    palette.dark: "#ff5261"
                }

                ActionButton {
                    objectName: "pairingBootstrapRetry"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 46
                    visible: page.reloadAccount
                    prominent: true
                    text: "Hesabımı yükle"
                    enabled: !repository.busy
                    onClicked: repository.retryDeviceBootstrap()
                }

                AccessLink {
                    objectName: "pairingOtherAccount"
                    visible: page.reloadAccount
                    text: "Başka hesapla giriş yap"
                    enabled: !repository.busy
                    onClicked: repository.logout()
                }
            }

            ColumnLayout {
                objectName: "signInActions"
                Layout.fillWidth: true
                visible: !page.linked
                spacing: 18

                ActionButton {
                    id: emailLogin
                    objectName: "emailLoginAction"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 46
                    prominent: true
                    text: page.browser ? "Tarayıcıda giriş bekleniyor…" : "E-posta ile giriş yap"
                    enabled: !page.linked && !repository.busy && !page.browser
                    onClicked: repository.startEmailLogin()
                }

                RowLayout {
                    objectName: "browserLoginRow"
                    Layout.fillWidth: true
                    visible: page.browser
                    spacing: 12

                    Text {
                        objectName: "browserLoginStatus"
                        Layout.fillWidth: true
                        text: page.message !== "" ? page.message
                            : repository.pairingRemaining > 0 ? "Kalan süre " + repository.pairingRemaining + " sn"
                            : "Onay bekleniyor…"
                        wrapMode: Text.Wrap
                        color: "#b8b1b6"
                        font.pixelSize: 13
                    }

                    AccessLink {
                        objectName: "browserLoginCancel"
                        text: "İptal"
                        onClicked: {
                            page.cancelPairing()
                            emailLogin.forceActiveFocus(Qt.TabFocusReason)
                        }
                    }
                }

                ColumnLayout {
                    objectName: "qrSection"
                    Layout.fillWidth: true
                    visible: !page.browser
                    spacing: 18

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: "#1fffffff"
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 18

                        Rectangle {
                            objectName: "pairingQrBox"
                            visible: page.hasQr
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: 164
                            implicitHeight: 164
                            radius: 8
                            color: "white"

                            Image {
                                objectName: "pairingQrImage"
                                anchors.fill: parent
                                anchors.margins: 10
                                source: page.browser ? "" : repository.pairingQrSource
                                fillMode: Image.PreserveAspectFit
                                smooth: false
                                cache: false
                                Accessible.role: Accessible.Graphic
                                Accessible.name: "Telefonunla okutabileceğin Zenvaro giriş QR kodu"
                            }
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            spacing: 6

                            Text {
                                Layout.fillWidth: true
                                text: "Telefonla giriş"
                                color: "#f9f6f3"
                                font.pixelSize: 16
                                font.weight: Font.DemiBold
                            }

                            Text {
                                Layout.fillWidth: true
                                visible: page.hasQr
                                text: "QR kodu tara. Hesabını kontrol edip girişi onayla."
                                wrapMode: Text.Wrap
                                color: "#b8b1b6"
                                font.pixelSize: 13
                            }

                            Text {
                                objectName: "pairingCode"
                                Layout.fillWidth: true
                                visible: page.hasQr
                                text: repository.pairingCode
                                textFormat: Text.PlainText
                                color: "#f9f6f3"
                                font.family: "Consolas"
                                font.pixelSize: 21
                                font.weight: Font.DemiBold
                                font.letterSpacing: 1
                                Accessible.name: "Eşleştirme kodu " + repository.pairingCode
                            }

                            Text {
                                objectName: "pairingStatusLine"
                                Layout.fillWidth: true
                                text: page.message !== "" ? page.message
                                    : page.hasQr && repository.pairingRemaining > 0
                                    ? "Kalan süre " + repository.pairingRemaining + " sn" : ""
                                visible: text !== ""
                                wrapMode: Text.Wrap
                                color: "#b8b1b6"
                                font.pixelSize: 13
                            }

                            Row {
                                spacing: 16

                                AccessLink {
                                    objectName: "pairingRenew"
                                    text: page.hasQr ? "QR’ı yenile" : "QR ile giriş yap"
                                    enabled: repository.pairingStatus !== "starting" && !repository.busy
                                    onClicked: page.startPairing()
                                }

                                AccessLink {
                                    objectName: "pairingCancel"
                                    visible: page.hasQr
                                    text: "İptal"
                                    onClicked: {
                                        page.cancelPairing()
                                        emailLogin.forceActiveFocus(Qt.TabFocusReason)
                                    }
                                }
                            }
                        }
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: "#1fffffff"
                    }
                }

                Row {
                    visible: !page.browser
                    spacing: 6

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Hesabın yok mu?"
                        color: "#b8b1b6"
                        font.pixelSize: 14
                    }

                    AccessLink {
                        objectName: "registerAction"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Hesap oluştur"
                        onClicked: repository.openWebsite("register")
                    }
                }
            }

            Text {
                objectName: "accessError"
                Layout.fillWidth: true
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
