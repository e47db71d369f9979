import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The viewing access has ended: the package, the linked account and the ways on.
AccessFrame {
    id: expired

    objectName: "expiredAccessPage"
    maxFormWidth: 420

    readonly property var account: repository.account || ({})
    // The account's e-mail masked to its first two letters, or the code suffix.
    readonly property string identity: {
        if (!visible || !repository.authenticated)
            return ""
        var email = account.email || ""
        var at = email.indexOf("@")
        if (at > 0)
            return email.substring(0, Math.min(2, at)) + "•••" + email.substring(at)
        return repository.codeSuffix !== "" ? "•••• " + repository.codeSuffix : ""
    }
    readonly property string packageTitle: account.packageTitle || ""

    form: ColumnLayout {
        spacing: 26

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 9

            Text {
                Layout.fillWidth: true
                text: "İzleme erişimin"
                wrapMode: Text.Wrap
                color: "#f9f6f3"
                font.pixelSize: 39
                font.weight: Font.Bold
                font.letterSpacing: -1.4
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Text {
                objectName: "expiredMessage"
                Layout.fillWidth: true
                text: expired.account.message && expired.account.message !== "İzleme erişimin açık."
                    ? expired.account.message : "Aktif izleme erişimin bulunmuyor."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#b8b1b6"
                font.pixelSize: 15
            }
        }

        Rectangle {
            objectName: "expiredPackageCard"
            Layout.fillWidth: true
            visible: expired.packageTitle !== "" || expired.identity !== ""
            implicitHeight: cardColumn.implicitHeight + 46
            radius: 12
            color: "#1c1a1d"

            ColumnLayout {
                id: cardColumn
                anchors.fill: parent
                anchors.margins: 23
                spacing: 7

                Text {
                    visible: expired.packageTitle !== ""
                    text: "İzleme paketi"
                    color: "#b8b1b6"
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }

                Text {
                    objectName: "expiredPackageTitle"
                    Layout.fillWidth: true
                    visible: expired.packageTitle !== ""
                    text: expired.packageTitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#f9f6f3"
                    font.pixelSize: 24
                    font.weight: Font.DemiBold
                }

                Text {
                    objectName: "expiredIdentity"
                    Layout.fillWidth: true
                    visible: expired.identity !== ""
                    text: "Bağlı hesap  " + expired.identity
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: "#b8b1b6"
                    font.pixelSize: 14
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 12

            ActionButton {
                objectName: "expiredPackages"
                Layout.fillWidth: true
                Layout.preferredHeight: 46
                prominent: true
                text: "Paketleri görüntüle"
                onClicked: repository.openWebsite("packages")
            }

            ActionButton {
                objectName: "expiredRefresh"
                Layout.fillWidth: true
                text: repository.busy ? "Denetleniyor…" : "Paket bilgisini yenile"
                enabled: !repository.busy
                onClicked: repository.refresh()
            }

            Text {
                objectName: "expiredError"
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

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 12

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: "#1fffffff"
            }

            RowLayout {
                Layout.fillWidth: true

                AccessLink {
                    objectName: "expiredSupport"
                    text: "Destek"
                    onClicked: repository.openWebsite("support")
                }

                Item {
                    Layout.fillWidth: true
                }

                AccessLink {
                    objectName: "expiredLogout"
                    text: "Başka hesapla giriş yap"
                    onClicked: repository.logout()
                }
            }
        }
    }
}
