import QtQuick
import "qrc:/config/buildconfig.js" as BuildConfig

// A poster, channel logo or hero image with a drawn fallback icon until it has
// loaded, and rounded corners painted in the colour behind it.
Rectangle {
    id: artwork

    property url source
    property bool landscape: false
    property string title
    property color cornerColor: "#100f11"
    property bool feature: false
    property string fallbackIcon: landscape ? "live" : "movie"

    // The address actually loaded: posters of the outside image host are
    // asked for at the size they are shown at.
    readonly property string imageSource: landscape || feature ? String(source) : posterAddress(String(source))
    readonly property alias status: image.status
    readonly property bool ready: image.status === Image.Ready
    readonly property bool whiteBackground: landscape && String(source) !== ""

    function posterAddress(address) {
        var prefix = BuildConfig.posterOrigin + "/t/p/"
        if (address.indexOf(prefix) !== 0)
            return address
        var match = /^(original|w400|w500|w600_and_h900_bestv2|w780|w1280)\/([^\/?#]+)$/.exec(address.substring(prefix.length))
        return match ? prefix + "w342/" + match[2] : address
    }

    radius: 8
    clip: true
    color: whiteBackground ? "white" : "#1c1a1d"
    Accessible.role: Accessible.Graphic
    Accessible.name: title

    Image {
        id: image

        // A feature image is cropped here rather than by the fill mode: with
        // a crop (or fit) fill the decoder scales the image to cover
        // sourceSize, above its own size too (a 342 x 513 poster became
        // 1400 x 2100); stretched, it only scales it down to fit inside. The
        // item then takes the image's aspect, scaled to cover the area and
        // centred, and the clip of the artwork crops it.
        readonly property real coverScale: artwork.feature && implicitWidth > 0 && implicitHeight > 0
            ? Math.max(artwork.width / implicitWidth, artwork.height / implicitHeight) : 0

        objectName: "artworkImage"
        x: coverScale > 0 ? (artwork.width - width) / 2 : 0
        y: coverScale > 0 ? (artwork.height - height) / 2 : 0
        width: coverScale > 0 ? implicitWidth * coverScale : artwork.width
        height: coverScale > 0 ? implicitHeight * coverScale : artwork.height
        source: artwork.imageSource
        asynchronous: true
        cache: true
        fillMode: artwork.landscape ? Image.PreserveAspectFit
            : artwork.feature ? Image.Stretch
            : Image.PreserveAspectCrop
        sourceSize: artwork.landscape ? Qt.size(192, 192)
            : artwork.feature ? Qt.size(1400, 1400)
            : Qt.size(342, 512)
    }

    MacIcon {
        objectName: "artworkFallback"
        anchors.centerIn: parent
        visible: !artwork.ready
        name: artwork.fallbackIcon
        size: Math.max(1, Math.min(32, artwork.width / 2, 0.52 * artwork.height))
        color: artwork.whiteBackground ? "#817980" : "#b8b1b6"
    }

    CatalogCorners {
        objectName: "artworkCorners"
        visible: artwork.ready
        rounding: artwork.radius
        cornerColor: artwork.cornerColor
    }
}
