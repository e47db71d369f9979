import QtQuick

// The player's icons, drawn on a 24-unit grid scaled to the item. Unknown
// names draw nothing.
Canvas {
    id: icon

    property string name: "close"
    property color ink: "white"

    implicitWidth: 20
    implicitHeight: 20
    Accessible.ignored: true

    onNameChanged: requestPaint()
    onInkChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    function line(ctx, points) {
        ctx.moveTo(points[0], points[1])
        for (var i = 2; i + 1 < points.length; i += 2)
            ctx.lineTo(points[i], points[i + 1])
    }

    function polygon(ctx, points) {
        line(ctx, points)
        ctx.closePath()
    }

    function dot(ctx, x, y, r) {
        ctx.moveTo(x + r, y)
        ctx.arc(x, y, r, 0, 2 * Math.PI, false)
    }

    function arc(ctx, x, y, r, from, to) {
        ctx.moveTo(x + r * Math.cos(from), y + r * Math.sin(from))
        ctx.arc(x, y, r, from, to, false)
    }

    // Strokes or fills the path so far and starts a new one.
    function finish(ctx, solid) {
        if (solid)
            ctx.fill()
        else
            ctx.stroke()
        ctx.beginPath()
    }

    function heart(ctx, solid) {
        ctx.moveTo(12, 20.5)
        ctx.bezierCurveTo(8.2, 17.7, 2.8, 13.6, 2.8, 8.7)
        ctx.bezierCurveTo(2.8, 3.6, 8.6, 2, 12, 6.6)
        ctx.bezierCurveTo(15.4, 2, 21.2, 3.6, 21.2, 8.7)
        ctx.bezierCurveTo(21.2, 13.6, 15.8, 17.7, 12, 20.5)
        ctx.closePath()
        finish(ctx, solid)
    }

    function speaker(ctx) {
        polygon(ctx, [3, 9.2, 7, 9.2, 11.5, 5, 11.5, 19, 7, 14.8, 3, 14.8])
        finish(ctx, true)
    }

    // The circular arrow of the seek icons, turning backwards; `mirrored`
    // turns it forwards. The numerals are drawn by the caller, upright.
    function seekArrow(ctx, mirrored) {
        ctx.save()
        if (mirrored) {
            ctx.translate(24, 0)
            ctx.scale(-1, 1)
        }
        arc(ctx, 12, 12.8, 8.6, -Math.PI / 2, Math.PI * 1.05)
        finish(ctx, false)
        line(ctx, [14.5, 1.8, 12, 4.2, 14.5, 6.6])
        finish(ctx, false)
        ctx.restore()
    }

    function ten(ctx) {
        ctx.save()
        ctx.lineWidth = 1.3
        line(ctx, [8.4, 11, 9.6, 10.1, 9.6, 15.6])
        finish(ctx, false)
        ctx.ellipse(11.9, 10.1, 3.6, 5.5)
        finish(ctx, false)
        ctx.restore()
    }

    function drawGlyph(ctx) {
        switch (name) {
        case "close":
            line(ctx, [5.5, 5.5, 18.5, 18.5])
            line(ctx, [5.5, 18.5, 18.5, 5.5])
            return true
        case "seekBack":
        case "seekAhead":
            seekArrow(ctx, name === "seekAhead")
            ten(ctx)
            return true
        case "play":
            polygon(ctx, [7, 4.5, 19.5, 12, 7, 19.5])
            finish(ctx, true)
            return true
        case "next":
            polygon(ctx, [5, 5, 15.5, 12, 5, 19])
            finish(ctx, true)
            line(ctx, [18.5, 5, 18.5, 19])
            return true
        case "playBlocked":
            polygon(ctx, [7, 4.5, 19.5, 12, 7, 19.5])
            line(ctx, [3.5, 3.5, 20.5, 20.5])
            return true
        case "pause":
            ctx.roundedRect(5.5, 4.5, 4.5, 15, 1.5, 1.5)
            ctx.roundedRect(14, 4.5, 4.5, 15, 1.5, 1.5)
            finish(ctx, true)
            return true
        case "previousChannel":
            line(ctx, [15, 5, 8, 12, 15, 19])
            return true
        case "nextChannel":
            line(ctx, [9, 5, 16, 12, 9, 19])
            return true
        case "heart":
        case "heartFilled":
            heart(ctx, name === "heartFilled")
            return true
        case "volume":
            speaker(ctx)
            arc(ctx, 12, 12, 4.2, -Math.PI / 4, Math.PI / 4)
            arc(ctx, 12, 12, 8, -Math.PI / 3.6, Math.PI / 3.6)
            return true
        case "muted":
            speaker(ctx)
            line(ctx, [15.5, 9, 21, 15])
            line(ctx, [21, 9, 15.5, 15])
            return true
        case "audio":
            ctx.lineWidth = 1.6
            var heights = [7, 14, 20, 11, 18, 12, 6]
            for (var bar = 0; bar < heights.length; ++bar)
                line(ctx, [3 + 3 * bar, 12 - heights[bar] / 2, 3 + 3 * bar, 12 + heights[bar] / 2])
            return true
        case "subtitles":
            line(ctx, [5, 4.5, 19, 4.5])
            ctx.quadraticCurveTo(21.5, 4.5, 21.5, 7)
            ctx.lineTo(21.5, 15)
            ctx.quadraticCurveTo(21.5, 17.5, 19, 17.5)
            ctx.lineTo(11, 17.5)
            ctx.lineTo(6.5, 21)
            ctx.lineTo(6.5, 17.5)
            ctx.lineTo(5, 17.5)
            ctx.quadraticCurveTo(2.5, 17.5, 2.5, 15)
            ctx.lineTo(2.5, 7)
            ctx.quadraticCurveTo(2.5, 4.5, 5, 4.5)
            finish(ctx, false)
            line(ctx, [6.5, 9.5, 11, 9.5])
            line(ctx, [13.5, 9.5, 17.5, 9.5])
            line(ctx, [6.5, 13, 9, 13])
            line(ctx, [11.5, 13, 17.5, 13])
            return true
        case "episodes":
            ctx.roundedRect(3, 10, 18, 11, 2, 2)
            line(ctx, [5, 6.5, 19, 6.5])
            line(ctx, [7.5, 3, 16.5, 3])
            return true
        case "guide":
            ctx.roundedRect(3, 5, 18, 16, 2, 2)
            line(ctx, [3, 10, 21, 10])
            line(ctx, [8, 2.8, 8, 7])
            line(ctx, [16, 2.8, 16, 7])
            finish(ctx, false)
            for (var row = 0; row < 2; ++row) {
                for (var column = 0; column < 3; ++column)
                    dot(ctx, 8 + 4 * column, 13.7 + 3.8 * row, 0.95)
            }
            finish(ctx, true)
            return true
        case "settings":
            var knobs = [[6, 15], [12, 8], [18, 14]]
            for (var k = 0; k < knobs.length; ++k) {
                var y = knobs[k][0]
                var x = knobs[k][1]
                line(ctx, [2.5, y, x - 2.2, y])
                line(ctx, [x + 2.2, y, 21.5, y])
                finish(ctx, false)
                dot(ctx, x, y, 2.2)
                finish(ctx, true)
            }
            return true
        case "fullscreen":
            line(ctx, [4, 9, 4, 4, 9, 4])
            line(ctx, [15, 4, 20, 4, 20, 9])
            line(ctx, [20, 15, 20, 20, 15, 20])
            line(ctx, [9, 20, 4, 20, 4, 15])
            return true
        case "exitFullscreen":
            line(ctx, [4, 9, 9, 9, 9, 4])
            line(ctx, [15, 4, 15, 9, 20, 9])
            line(ctx, [20, 15, 15, 15, 15, 20])
            line(ctx, [9, 20, 9, 15, 4, 15])
            return true
        case "chevronDown":
            line(ctx, [6, 9, 12, 15, 18, 9])
            return true
        case "broadcast":
            dot(ctx, 12, 12, 2.1)
            finish(ctx, true)
            arc(ctx, 12, 12, 5.5, -Math.PI / 4, Math.PI / 4)
            arc(ctx, 12, 12, 9.3, -Math.PI / 4, Math.PI / 4)
            arc(ctx, 12, 12, 5.5, Math.PI * 3 / 4, Math.PI * 5 / 4)
            arc(ctx, 12, 12, 9.3, Math.PI * 3 / 4, Math.PI * 5 / 4)
            return true
        case "check":
            line(ctx, [4.5, 12.5, 9.5, 17.5, 19.5, 6.5])
            return true
        }
        return false
    }

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        if (width <= 0 || height <= 0)
            return
        ctx.save()
        ctx.scale(width / 24, height / 24)
        ctx.strokeStyle = icon.ink
        ctx.fillStyle = icon.ink
        ctx.lineWidth = 1.9
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        ctx.beginPath()
        if (drawGlyph(ctx))
            ctx.stroke()
        ctx.restore()
    }
}
