import QtQuick
import QtQuick.Controls

// Page number, a field to jump to a page, and previous and next.
Row {
    id: pager

    property int number: 1
    property int pages: 1

    signal choose(int page)

    onNumberChanged: jump.clear()

    spacing: 12

    Text {
        objectName: "pageLabel"
        anchors.verticalCenter: parent.verticalCenter
        text: "Sayfa " + pager.number + " / " + pager.pages
        color: "#f9f6f3"
        font.pixelSize: 13
        font.weight: Font.Medium
    }

    TextField {
        id: jump

        objectName: "pageJump"
        anchors.verticalCenter: parent.verticalCenter
        visible: pager.pages > 2
        width: 84
        height: 26
        leftPadding: 8
        rightPadding: 8
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        placeholderText: "Sayfaya git"
        placeholderTextColor: "#a59fa5"
        color: "#f9f6f3"
        font.pixelSize: 12
        maximumLength: String(pager.pages).length
        validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
        Accessible.name: "Sayfa numarası"

        onAccepted: {
            var page = parseInt(text, 10)
            clear()
            if (page >= 1 && page <= pager.pages)
                pager.choose(page)
        }
        Keys.onEscapePressed: clear()

        background: Rectangle {
            radius: 6
            color: "#1c1a1d"
            border.width: 1
            border.color: jump.activeFocus ? "#ff5261" : "#1fffffff"
        }
    }

    CatalogButton {
        objectName: "pageBack"
        anchors.verticalCenter: parent.verticalCenter
        height: 26
        text: "Önceki"
        glyph: "prev"
        ink: "#ff5261"
        fill: "#1b1215"
        enabled: pager.number > 1
        onClicked: pager.choose(pager.number - 1)
    }

    CatalogButton {
        objectName: "pageNext"
        anchors.verticalCenter: parent.verticalCenter
        height: 26
        text: "Sonraki"
        glyph: "next"
        ink: "#ff5261"
        fill: "#1b1215"
        enabled: pager.number < pager.pages
        onClicked: pager.choose(pager.number + 1)
    }
}
