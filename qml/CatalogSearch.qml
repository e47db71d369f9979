import QtQuick
import QtQuick.Controls

// A search field with its icon and a clear button while it has text.
TextField {
    id: field

    property bool dark: false

    signal cleared()

    implicitHeight: dark ? 38 : 32
    implicitWidth: 220
    leftPadding: 34
    rightPadding: text !== "" ? 33 : 10
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    maximumLength: 256
    font.pixelSize: 13
    color: "#f9f6f3"
    placeholderTextColor: "#a59fa5"
    selectionColor: "#bd263c"
    selectedTextColor: "white"
    selectByMouse: true

    background: Rectangle {
        radius: field.dark ? 6 : 7
        color: field.dark ? "#100f11" : "#1c1a1d"
        border.width: 1
        border.color: field.activeFocus ? "#ff5261" : "#1fffffff"

        MacIcon {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 15
            color: "#b8b1b6"
        }
    }

    CatalogButton {
        objectName: "searchClear"
        anchors.right: parent.right
        anchors.rightMargin: 3
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        visible: field.text !== ""
        focusPolicy: Qt.NoFocus
        glyph: "close"
        glyphSize: 12
        ink: "#b8b1b6"
        label: "Aramayı temizle"
        onClicked: {
            field.clear()
            field.forceActiveFocus()
            field.cleared()
        }
    }
}
