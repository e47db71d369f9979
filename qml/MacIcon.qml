import QtQuick

// The interface's line icons, drawn on a 24-unit grid scaled to the item.
Canvas {
    id: icon

    property string name
    property color color: "#f9f6f3"
    property real size: 18
    property bool filled: false

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true
    renderStrategy: Canvas.Threaded

    onNameChanged: requestPaint()
    onColorChanged: requestPaint()
    onFilledChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    function line(ctx, points) {
        ctx.moveTo(points[0], points[1])
        for (var i = 2; i + 1 < points.length; i += 2)
            ctx.lineTo(points[i], points[i + 1])
    }

    function circle(ctx, x, y, r) {
        ctx.moveTo(x + r, y)
        ctx.arc(x, y, r, 0, 2 * Math.PI, false)
    }

    function triangle(ctx, x, y, r) {
        ctx.moveTo(x, y - r)
        ctx.lineTo(x + 1.55 * r, y)
        ctx.lineTo(x, y + r)
        ctx.closePath()
    }

    // Fills or strokes the path so far and starts a new one.
    function fillOrStroke(ctx, solid) {
        if (solid)
            ctx.fill()
        else
            ctx.stroke()
        ctx.beginPath()
    }

    function drawGlyph(ctx) {
        switch (name) {
        case "home":
            line(ctx, [1.5, 11.5, 12, 2.7, 22.5, 11.5])
            fillOrStroke(ctx, false)
            line(ctx, [4.2, 11.8, 12, 5.4, 19.8, 11.8, 19.8, 20.6, 14.6, 20.6, 14.6, 14, 9.4, 14, 9.4, 20.6, 4.2, 20.6])
            ctx.closePath()
            fillOrStroke(ctx, filled)
            return true
        case "favorites":
        case "heart":
        case "heart-fill":
            ctx.moveTo(12, 21)
            ctx.bezierCurveTo(8, 18, 2.2, 13.8, 2.2, 8.4)
            ctx.bezierCurveTo(2.2, 2.9, 8.3, 1, 12, 6.1)
            ctx.bezierCurveTo(15.7, 1, 21.8, 2.9, 21.8, 8.4)
            ctx.bezierCurveTo(21.8, 13.8, 16, 18, 12, 21)
            ctx.closePath()
            fillOrStroke(ctx, filled || name === "heart-fill")
            return true
        case "live":
            ctx.roundedRect(1.5, 4, 21, 13.7, 1.8, 1.8)
            fillOrStroke(ctx, filled)
            line(ctx, [7.5, 21, 16.5, 21])
            return true
        case "movies":
        case "movie":
            ctx.lineWidth = 1.65
            ctx.roundedRect(2, 4, 20, 16, 1.25, 1.25)
            line(ctx, [6, 4, 6, 20])
            line(ctx, [18, 4, 18, 20])
            for (var y = 8; y <= 16; y += 4) {
                line(ctx, [2, y, 6, y])
                line(ctx, [18, y, 22, y])
            }
            if (filled) {
                fillOrStroke(ctx, false)
                ctx.rect(6, 4, 12, 16)
                fillOrStroke(ctx, true)
            } else {
                line(ctx, [6, 12, 18, 12])
            }
            return true
        case "series":
            ctx.roundedRect(6, 8, 16, 12, 2, 2)
            ctx.moveTo(6, 16)
            ctx.lineTo(4, 16)
            ctx.quadraticCurveTo(2, 16, 2, 14)
            ctx.lineTo(2, 6)
            ctx.quadraticCurveTo(2, 4, 4, 4)
            ctx.lineTo(16, 4)
            ctx.quadraticCurveTo(18, 4, 18, 6)
            ctx.lineTo(18, 8)
            fillOrStroke(ctx, false)
            triangle(ctx, 12, 14, 3.2)
            fillOrStroke(ctx, true)
            return true
        case "user":
        case "account":
            circle(ctx, 12, 12, 9.5)
            fillOrStroke(ctx, false)
            circle(ctx, 12, 9, 3.3)
            ctx.moveTo(5.1, 18.5)
            ctx.bezierCurveTo(6.6, 12.2, 17.4, 12.2, 18.9, 18.5)
            ctx.quadraticCurveTo(12, 24.2, 5.1, 18.5)
            fillOrStroke(ctx, true)
            return true
        case "clock":
            circle(ctx, 12, 12, 9.5)
            line(ctx, [12, 6, 12, 12, 16, 14])
            return true
        case "search":
            circle(ctx, 10, 10, 7.4)
            line(ctx, [15.6, 15.6, 21.5, 21.5])
            return true
        case "prev":
        case "back":
        case "chevron-left":
            line(ctx, [15, 4.7, 8, 12, 15, 19.3])
            return true
        case "next":
        case "chevron-right":
            line(ctx, [9, 4.7, 16, 12, 9, 19.3])
            return true
        case "chevron-down":
        case "down":
            line(ctx, [5, 9, 12, 16, 19, 9])
            return true
        case "close":
            line(ctx, [5, 5, 19, 19])
            line(ctx, [5, 19, 19, 5])
            return true
        case "plus":
            line(ctx, [4, 12, 20, 12])
            line(ctx, [12, 4, 12, 20])
            return true
        case "check":
            line(ctx, [3.8, 12.1, 9.8, 18.2, 20.3, 4.4])
            return true
        case "more":
            circle(ctx, 5, 12, 1.9)
            circle(ctx, 12, 12, 1.9)
            circle(ctx, 19, 12, 1.9)
            fillOrStroke(ctx, true)
            return true
        case "play":
            triangle(ctx, 6, 12, 9)
            fillOrStroke(ctx, true)
            return true
        case "pause":
            ctx.rect(5, 4, 5, 16)
            ctx.rect(14, 4, 5, 16)
            fillOrStroke(ctx, true)
            return true
        case "info":
            circle(ctx, 12, 12, 9.5)
            line(ctx, [12, 11, 12, 17])
            line(ctx, [12, 7, 12, 7.2])
            return true
        case "sliders":
            ctx.lineWidth = 1.6
            var knobs = [[6, 15], [12, 8], [18, 14]]
            for (var k = 0; k < knobs.length; ++k) {
                var rowY = knobs[k][0]
                var knob = knobs[k][1]
                line(ctx, [2, rowY, knob - 2, rowY])
                circle(ctx, knob, rowY, 2)
                line(ctx, [knob + 2, rowY, 22, rowY])
            }
            return true
        case "globe":
            ctx.lineWidth = 1.4
            circle(ctx, 12, 12, 10)
            ctx.moveTo(12, 2)
            ctx.bezierCurveTo(5.5, 5, 5.5, 19, 12, 22)
            ctx.bezierCurveTo(18.5, 19, 18.5, 5, 12, 2)
            line(ctx, [2, 12, 22, 12])
            line(ctx, [4, 6.7, 20, 6.7])
            line(ctx, [4, 17.3, 20, 17.3])
            return true
        case "refresh":
            ctx.moveTo(12 + 8.2, 13.5)
            ctx.arc(12, 13.5, 8.2, 0, 1.56 * Math.PI, false)
            line(ctx, [10.6, 1.5, 14.2, 5.3, 10.6, 9])
            return true
        case "logout":
            line(ctx, [11, 3, 4, 3, 4, 21, 11, 21])
            line(ctx, [9, 12, 22, 12])
            line(ctx, [17, 7, 22, 12, 17, 17])
            return true
        case "star":
            ctx.moveTo(12, 1)
            for (var point = 1; point <= 9; ++point) {
                var angle = point * Math.PI / 5 - Math.PI / 2
                var radius = point % 2 === 0 ? 11 : 5.4
                ctx.lineTo(12 + radius * Math.cos(angle), 12 + radius * Math.sin(angle))
            }
            ctx.closePath()
            fillOrStroke(ctx, true)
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
        ctx.strokeStyle = icon.color
        ctx.fillStyle = icon.color
        ctx.lineWidth = 1.95
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        ctx.beginPath()
        if (drawGlyph(ctx))
            ctx.stroke()
        ctx.restore()
    }
}
