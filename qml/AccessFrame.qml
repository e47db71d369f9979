import QtQuick
import QtQuick.Controls

// The two panes of the sign-in and access screens: artwork on the left, the
// form on the right.
Rectangle {
    id: frame

    property Component form
    property real maxFormWidth: 374

    color: "#100f11"

    Rectangle {
        id: artwork
        objectName: "accessArtwork"
        width: Math.max(0, Math.min(0.53 * frame.width, frame.width - 450))
        height: frame.height
        color: "#1c1a1d"
        clip: true

        Image {
            anchors.fill: parent
            source: frame.visible ? "qrc:/brand/access-cinema.png" : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.52; color: "transparent" }
                GradientStop { position: 1; color: "#c4000000" }
            }
        }

        Image {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 34
            width: 165
            height: 0.27 * width
            source: "qrc:/brand/zenvaro-logo.png"
            sourceSize.width: 330
            fillMode: Image.PreserveAspectFit
            Accessible.role: Accessible.Graphic
            Accessible.name: "Zenvaro Pro"
        }
    }

    ScrollView {
        id: scroll
        objectName: "accessFormScroll"
        x: artwork.width
        width: frame.width - artwork.width
        height: frame.height
        clip: true
        contentWidth: availableWidth
        contentHeight: Math.max(frame.height, formLoader.height + 64)
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        Item {
            width: scroll.availableWidth
            height: scroll.contentHeight

            Loader {
                id: formLoader
                objectName: "accessForm"
                width: Math.max(0, Math.min(frame.maxFormWidth, scroll.availableWidth - 64))
                x: (scroll.availableWidth - width) / 2
                y: Math.max(32, (scroll.height - height) / 2)
                sourceComponent: frame.form
            }
        }
    }
}
