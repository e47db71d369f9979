import QtQuick
import QtQuick.Controls
import "CatalogText.js" as CatalogText

// The featured items of a page, one at a time, with play, inspect and
// favourite, and a carousel when there are several.
Rectangle {
    id: hero

    property var items: []
    property int selected: 0
    readonly property var media: items[selected] || items[0] || ({})
    readonly property bool wide: width >= 760
    readonly property int libraryRevision: repository.libraryRevision
    readonly property bool favorite: {
        libraryRevision
        return CatalogText.hasId(media) && repository.isFavorite(media)
    }
    readonly property string keys: items.map(CatalogText.posterKey).join("|")
    readonly property string synopsis: media.description || ""

    signal inspect(var media)
    signal focused()

    function move(step) {
        if (items.length < 2)
            return
        selected = (selected + step + items.length) % items.length
        focused()
    }

    objectName: "catalogHero"
    onKeysChanged: selected = 0
    height: 272
    radius: 14
    clip: true
    color: "#181312"

    Artwork {
        objectName: "heroArtwork"
        anchors.right: parent.right
        width: 0.62 * parent.width
        height: parent.height
        radius: 0
        feature: true
        source: hero.media.artworkURL || ""
        title: hero.media.title || ""
        cornerColor: "#181312"
        fallbackIcon: hero.media.kind === "series" ? "series" : "movie"
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.28; color: "#181312" }
            GradientStop { position: 0.40; color: "#f7181312" }
            GradientStop { position: 0.55; color: "#ab181312" }
            GradientStop { position: 0.82; color: "#05181312" }
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.5; color: "transparent" }
            GradientStop { position: 1; color: "#52000000" }
        }
    }

    CatalogCorners {
        rounding: 14
        cornerColor: "#100f11"
    }

    Column {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: hero.wide ? 32 : 23
        anchors.bottomMargin: hero.wide ? 32 : 23
        width: parent.width * (hero.wide ? 0.52 : 0.61)
        spacing: hero.wide ? 13 : 10

        Text {
            objectName: "heroFacts"
            width: parent.width
            text: CatalogText.facts([hero.media.kind === "series" ? "Dizi" : "Film", CatalogText.year(hero.media),
                                     hero.media.categoryName])
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "#d6f9f6f3"
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }

        Text {
            objectName: "heroTitle"
            width: parent.width
            text: hero.media.title || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: hero.synopsis !== "" ? 2 : 3
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: hero.wide ? 30 : 25
            color: "#f9f6f3"
            font.family: "Georgia"
            font.bold: true
            font.pixelSize: hero.wide ? 46 : 34
            font.letterSpacing: hero.wide ? -1.7 : -0.9
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Text {
            objectName: "heroDescription"
            width: parent.width
            visible: text !== ""
            text: hero.synopsis
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: "#c7f9f6f3"
            font.pixelSize: hero.wide ? 14 : 13
        }

        Row {
            topPadding: 5
            spacing: 14

            CatalogButton {
                objectName: "heroPlay"
                height: 39
                leftPadding: 19
                rightPadding: 19
                text: "İzle"
                glyph: "play"
                typeSize: 14
                typeWeight: Font.DemiBold
                fill: "#bd263c"
                rounding: 9
                enabled: CatalogText.hasId(hero.media)
                onClicked: repository.playItem(hero.media)
            }

            CatalogButton {
                objectName: "heroInspect"
                height: 39
                leftPadding: 0
                rightPadding: 0
                text: "İncele"
                typeWeight: Font.DemiBold
                enabled: CatalogText.hasId(hero.media)
                onClicked: hero.inspect(hero.media)
            }

            CatalogButton {
                objectName: "heroFavorite"
                anchors.verticalCenter: parent.verticalCenter
                width: 34
                height: 34
                glyph: hero.favorite ? "heart-fill" : "heart"
                glyphSize: 16
                label: hero.favorite ? "Favorilerden çıkar" : "Favorilere ekle"
                fill: "#1cf9f6f3"
                rounding: 17
                enabled: CatalogText.hasId(hero.media)
                onClicked: repository.toggleFavorite(hero.media)
            }
        }
    }

    Rectangle {
        objectName: "heroCarousel"
        visible: hero.items.length > 1
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: hero.wide ? 24 : 16
        anchors.bottomMargin: hero.wide ? 24 : 16
        width: carousel.implicitWidth + 8
        height: 32
        radius: 16
        color: "#ad000000"

        Row {
            id: carousel
            anchors.centerIn: parent

            CatalogButton {
                objectName: "heroPrevious"
                anchors.verticalCenter: parent.verticalCenter
                height: 28
                glyph: "prev"
                glyphSize: 13
                label: "Önceki içerik"
                rounding: 14
                onClicked: hero.move(-1)
            }

            Text {
                objectName: "heroPosition"
                anchors.verticalCenter: parent.verticalCenter
                text: (hero.selected + 1) + " / " + hero.items.length
                color: "#f9f6f3"
                font.pixelSize: 11
                font.weight: Font.Medium
            }

            CatalogButton {
                objectName: "heroNext"
                anchors.verticalCenter: parent.verticalCenter
                height: 28
                glyph: "next"
                glyphSize: 13
                label: "Sonraki içerik"
                rounding: 14
                onClicked: hero.move(1)
            }
        }
    }
}
