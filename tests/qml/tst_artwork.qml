import QtQuick
import QtTest
import "qrc:/qml"
import "qrc:/config/buildconfig.js" as BuildConfig

ShellTestCase {
    id: testCase
    name: "Artwork"

    readonly property string posters: BuildConfig.posterOrigin + "/t/p/"

    Component {
        id: artworkComponent
        Artwork {}
    }

    Component {
        id: cornerStage
        Rectangle {
            property alias corners: corners
            color: "white"
            CatalogCorners {
                id: corners
                cornerColor: "red"
                rounding: 20
            }
        }
    }

    // The corners as one canvas over the whole area paints them: the pixels
    // the pieces must reproduce.
    Component {
        id: wholeCanvasStage
        Rectangle {
            property alias corners: canvas
            color: "white"
            Canvas {
                id: canvas
                property real rounding: 20
                property color cornerColor: "red"
                anchors.fill: parent
                renderStrategy: Canvas.Threaded
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    var r = Math.max(0, Math.min(rounding, width / 2, height / 2))
                    var w = width
                    var h = height
                    ctx.fillStyle = cornerColor
                    ctx.beginPath()
                    ctx.moveTo(0, 0)
                    ctx.lineTo(r, 0)
                    ctx.arc(r, r, r, 1.5 * Math.PI, Math.PI, true)
                    ctx.closePath()
                    ctx.moveTo(w, 0)
                    ctx.lineTo(w, r)
                    ctx.arc(w - r, r, r, 0, 1.5 * Math.PI, true)
                    ctx.closePath()
                    ctx.moveTo(w, h)
                    ctx.lineTo(w - r, h)
                    ctx.arc(w - r, h - r, r, 0.5 * Math.PI, 0, true)
                    ctx.closePath()
                    ctx.moveTo(0, h)
                    ctx.lineTo(0, h - r)
                    ctx.arc(r, h - r, r, Math.PI, 0.5 * Math.PI, true)
                    ctx.closePath()
                    ctx.fill()
                }
            }
        }
    }

    function createArtwork(properties) {
        var initial = { width: 142, height: 203 }
        for (var key in properties)
            initial[key] = properties[key]
        var artwork = createTemporaryObject(artworkComponent, testCase, initial)
        verify(artwork)
        return artwork
    }

    function test_posterAddressesAskForTheShownSize_data() {
        var rows = ["original", "w400", "w500", "w600_and_h900_bestv2", "w780", "w1280"].map(function (size) {
            return { tag: size, address: posters + size + "/abc123.jpg", loaded: posters + "w342/abc123.jpg" }
        })
        var unchanged = [
            { tag: "already w342", address: posters + "w342/abc123.jpg" },
            { tag: "other size", address: posters + "w185/abc123.jpg" },
            { tag: "query string", address: posters + "w500/abc123.jpg?v=2" },
            { tag: "fragment", address: posters + "w500/abc123.jpg#x" },
            { tag: "nested path", address: posters + "w500/a/abc123.jpg" },
            { tag: "no file name", address: posters + "w500/" },
            { tag: "plain http", address: "http://" + BuildConfig.posterHost + "/t/p/w500/abc123.jpg" },
            { tag: "with a port", address: BuildConfig.posterOrigin + ":8443/t/p/w500/abc123.jpg" },
            { tag: "longer host", address: BuildConfig.posterOrigin + ".evil/t/p/w500/abc123.jpg" },
            { tag: "other host", address: "https://cdn.provider.example/t/p/w500/abc123.jpg" },
            { tag: "other path", address: BuildConfig.posterOrigin + "/images/w500/abc123.jpg" },
            { tag: "empty", address: "" },
        ]
        unchanged.forEach(function (row) { row.loaded = row.address; rows.push(row) })
        return rows
    }

    function test_posterAddressesAskForTheShownSize(data) {
        var artwork = createArtwork({ source: data.address })
        compare(artwork.imageSource, data.loaded)
        compare(String(child(artwork, "artworkImage").source), data.loaded)
    }

    function test_logosAndHeroesAreNotRewritten_data() {
        return [{ tag: "landscape", landscape: true }, { tag: "feature", feature: true }]
    }

    function test_logosAndHeroesAreNotRewritten(data) {
        var address = posters + "w500/abc123.jpg"
        var artwork = createArtwork({ source: address, landscape: !!data.landscape, feature: !!data.feature })
        compare(artwork.imageSource, address)
    }

    function test_decodeSizesAndFill_data() {
        return [
            { tag: "poster", properties: {}, size: Qt.size(342, 512), fill: Image.PreserveAspectCrop },
            { tag: "logo", properties: { landscape: true }, size: Qt.size(192, 192), fill: Image.PreserveAspectFit },
            { tag: "hero", properties: { feature: true }, size: Qt.size(1400, 1400), fill: Image.Stretch },
        ]
    }

    function test_decodeSizesAndFill(data) {
        var image = child(createArtwork(data.properties), "artworkImage")
        compare(image.sourceSize, data.size)
        compare(image.fillMode, data.fill)
        compare(image.asynchronous, true)
        compare(image.cache, true)
    }

    function test_featureIsNeverDecodedAboveItsOwnSizeOr1400_data() {
        return [
            { tag: "square", source: "qrc:/brand/icon-512.png", decoded: Qt.size(512, 512) },
            { tag: "portrait", source: "qrc:/brand/welcome-theater.jpg", decoded: Qt.size(414, 552) },
            { tag: "wider than 1400", source: "qrc:/brand/access-cinema.png", decoded: Qt.size(1400, 933) },
        ]
    }

    function test_featureIsNeverDecodedAboveItsOwnSizeOr1400(data) {
        var artwork = createArtwork({ feature: true, radius: 0, width: 640, height: 272, source: data.source })
        tryCompare(artwork, "ready", true)
        var image = child(artwork, "artworkImage")
        compare(Qt.size(image.implicitWidth, image.implicitHeight), data.decoded)
        // Scaled to cover the area, centred.
        var scale = Math.max(640 / data.decoded.width, 272 / data.decoded.height)
        fuzzyCompare(image.width, data.decoded.width * scale, 1e-9)
        fuzzyCompare(image.height, data.decoded.height * scale, 1e-9)
        fuzzyCompare(image.x, (640 - image.width) / 2, 1e-9)
        fuzzyCompare(image.y, (272 - image.height) / 2, 1e-9)
    }

    function test_background_data() {
        return [
            { tag: "logo with a source", properties: { landscape: true, source: "qrc:/brand/icon-512.png" },
              color: "#ffffff", icon: "#817980", name: "live" },
            { tag: "logo without a source", properties: { landscape: true }, color: "#1c1a1d", icon: "#b8b1b6",
              name: "live" },
            { tag: "poster", properties: { source: posters + "w500/x.jpg" }, color: "#1c1a1d", icon: "#b8b1b6",
              name: "movie" },
            { tag: "series poster", properties: { fallbackIcon: "series" }, color: "#1c1a1d", icon: "#b8b1b6",
              name: "series" },
        ]
    }

    function test_background(data) {
        var artwork = createArtwork(data.properties)
        compare(artwork.color, data.color)
        var fallback = child(artwork, "artworkFallback")
        compare(fallback.name, data.name)
        compare(fallback.color, data.icon)
    }

    function test_fallbackIconSize_data() {
        return [
            { tag: "card", width: 142, height: 203, size: 32 },
            { tag: "row", width: 55, height: 39, size: 0.52 * 39 },
            { tag: "narrow", width: 40, height: 200, size: 20 },
            { tag: "tiny", width: 1, height: 1, size: 1 },
        ]
    }

    function test_fallbackIconSize(data) {
        var artwork = createArtwork({ width: data.width, height: data.height })
        compare(child(artwork, "artworkFallback").size, data.size)
    }

    function test_loadedImageShowsItsCorners() {
        var artwork = createArtwork({ source: "qrc:/brand/icon-512.png", title: "Kanal", cornerColor: "#1c1a1d",
                                      radius: 6 })
        compare(artwork.Accessible.name, "Kanal")
        var fallback = child(artwork, "artworkFallback")
        var corners = child(artwork, "artworkCorners")
        tryCompare(artwork, "ready", true)
        compare(fallback.visible, false)
        compare(corners.visible, true)
        compare(corners.cornerColor, "#1c1a1d")
        compare(corners.rounding, 6)
        tryVerify(function () {
            var image = grabImage(artwork)
            return image.red(0, 0) === 0x1c && image.green(0, 0) === 0x1a && image.blue(0, 0) === 0x1d
        }, 5000, "the corners are not painted once the image shows")
    }

    function test_fallbackReturnsWhenTheImageFails() {
        var base = testKit.startImageServer()
        var artwork = createArtwork({ source: base + "/missing.png" })
        tryVerify(function () { return testKit.requestedImagePaths().indexOf("/missing.png") >= 0 })
        var image = child(artwork, "artworkImage")
        tryVerify(function () { return image.status !== Image.Loading })
        // The server answers every path with a small PNG, so this one is ready.
        compare(artwork.ready, true)
        artwork.source = "qrc:/brand/no-such-file.png"
        tryCompare(image, "status", Image.Error)
        compare(child(artwork, "artworkFallback").visible, true)
        compare(child(artwork, "artworkCorners").visible, false)
    }

    // The canvases an item paints with: itself or its descendants.
    function canvases(item) {
        var found = item.canvasSize !== undefined ? [item] : []
        for (var i = 0; i < item.children.length; ++i)
            found = found.concat(canvases(item.children[i]))
        return found
    }

    // Creates the stage at the given place and size, applies the properties
    // to its corners and returns the grab once every canvas has painted.
    function cornerImage(properties, stage, geometry) {
        var initial = geometry || { width: 100, height: 60 }
        var created = createTemporaryObject(stage || cornerStage, testCase, initial)
        for (var key in properties)
            created.corners[key] = properties[key]
        var spies = canvases(created.corners).filter(function (canvas) { return canvas.visible }).map(function (canvas) {
            var spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'painted' }", testCase)
            spy.target = canvas
            return spy
        })
        spies.forEach(function (spy) { if (spy.count === 0) spy.wait() })
        return grabImage(created)
    }

    function isRed(image, x, y) {
        return image.red(x, y) > 200 && image.green(x, y) < 60
    }

    function test_cornersArePaintedOutsideTheRounding() {
        var image = cornerImage({ rounding: 20 })
        verify(isRed(image, 1, 1))
        verify(isRed(image, 98, 1))
        verify(isRed(image, 1, 58))
        verify(isRed(image, 98, 58))
        verify(!isRed(image, 50, 30))
        verify(!isRed(image, 50, 1))
        verify(!isRed(image, 1, 30))
        // Inside the quarter circle of the top-left corner.
        verify(!isRed(image, 12, 12))
    }

    function test_roundingIsLimitedByTheSize() {
        var image = cornerImage({ rounding: 100 })
        verify(isRed(image, 2, 2))
        verify(!isRed(image, 50, 1))
        verify(!isRed(image, 22, 12))
    }

    function test_cornersRepaintInTheirNewColour() {
        var image = cornerImage({ cornerColor: "blue" })
        compare(image.blue(1, 1) > 200 && image.red(1, 1) < 60, true)
    }

    function test_noRoundingPaintsNothing() {
        var image = cornerImage({ rounding: 0 })
        verify(!isRed(image, 0, 0))
    }

    // The shapes the interface shows (cards, rows, logos, the hero) and
    // sizes between whole pixels.
    function test_cornersMatchOneCanvasOverTheArea_data() {
        return [
            { tag: "poster card", width: 142, height: 142 / 0.7, rounding: 8 },
            { tag: "wide poster card", width: 157, height: 157 / 0.7, rounding: 8 },
            { tag: "channel card", width: 174, height: 174 / 1.8, rounding: 8 },
            { tag: "row logo", width: 55, height: 39, rounding: 6 },
            { tag: "hero", width: 1032, height: 272, rounding: 14 },
            { tag: "half pixels", x: 3.5, y: 7.25, width: 60.5, height: 41.5, rounding: 7.5 },
            { tag: "small", x: 0.5, width: 23.3, height: 17.6, rounding: 6 },
        ]
    }

    function test_cornersMatchOneCanvasOverTheArea(data) {
        var geometry = { x: data.x || 0, y: data.y || 0, width: data.width, height: data.height }
        var expected = cornerImage({ rounding: data.rounding }, wholeCanvasStage, geometry)
        var actual = cornerImage({ rounding: data.rounding }, cornerStage, geometry)
        verify(isRed(actual, 0, 0))
        verify(actual.equals(expected), "the corners differ from one canvas over the area")
    }

    // What the corners keep in memory follows the rounding, not the card.
    function test_cornerCanvasesAreTheSizeOfTheRounding_data() {
        return [
            { tag: "card", width: 142, height: 142 / 0.7, rounding: 8 },
            { tag: "row logo", width: 55, height: 39, rounding: 6 },
            { tag: "hero", width: 1032, height: 272, rounding: 14 },
        ]
    }

    function test_cornerCanvasesAreTheSizeOfTheRounding(data) {
        var stage = createTemporaryObject(cornerStage, testCase, { width: data.width, height: data.height })
        stage.corners.rounding = data.rounding
        var pieces = canvases(stage.corners)
        compare(pieces.length, 4)
        pieces.forEach(function (piece) {
            verify(piece.canvasSize.width <= data.rounding + 2, "a corner canvas " + piece.canvasSize.width + " wide")
            verify(piece.canvasSize.height <= data.rounding + 2, "a corner canvas " + piece.canvasSize.height + " high")
        })
    }

    function test_noRoundingKeepsNoCanvas() {
        var stage = createTemporaryObject(cornerStage, testCase, { width: 142, height: 203 })
        stage.corners.rounding = 0
        compare(canvases(stage.corners).length, 0)
    }
}
