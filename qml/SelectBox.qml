import QtQuick
import QtQuick.Controls

// The interface's drop-down; entries are shown as plain text.
ComboBox {
    id: box

    implicitHeight: 34
    implicitWidth: Math.max(120, displayMetrics.advanceWidth + 46)
    leftPadding: 12
    rightPadding: 34
    hoverEnabled: true
    font.pixelSize: 13

    palette.window: "#1c1a1d"
    palette.base: "#1c1a1d"
    palette.button: "#282529"
    palette.buttonText: "#f9f6f3"
    palette.text: "#f9f6f3"
    palette.highlight: "#bd263c"
    palette.highlightedText: "white"

    TextMetrics {
        id: displayMetrics
        font: box.font
        text: box.displayText
    }

    background: Rectangle {
        radius: 7
        color: box.hovered ? "#363237" : "#282529"
        border.color: box.visualFocus ? "#ff5261" : "#1fffffff"
    }

    contentItem: Text {
        text: box.displayText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        font: box.font
        color: box.enabled ? "#f9f6f3" : "#b8b1b6"
    }

    indicator: MacIcon {
        objectName: "selectIndicator"
        x: box.width - width - 12
        y: (box.height - height) / 2
        name: "chevron-down"
        size: 13
        color: box.enabled ? "#b8b1b6" : "#807780"
    }

    // The default delegate renders rich text; entries may be outside text.
    delegate: ItemDelegate {
        id: option

        readonly property string entryText: box.textRole
            ? (Array.isArray(box.model) ? modelData[box.textRole] : model[box.textRole])
            : modelData

        width: ListView.view ? ListView.view.width : implicitWidth
        highlighted: box.highlightedIndex === index
        hoverEnabled: box.hoverEnabled
        font: box.font
        Accessible.name: entryText

        contentItem: Text {
            text: option.entryText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            font: option.font
            color: option.highlighted ? "white" : "#f9f6f3"
        }

        background: Rectangle {
            color: option.highlighted ? "#bd263c" : option.hovered ? "#282529" : "transparent"
        }
    }
}
