import QtQuick

// Paints the four corners outside a rounded rectangle in the colour behind it,
// so that images look rounded without shader effects (the software renderer
// has none).
Canvas {
    id: corners

    property real rounding: 8
    property color cornerColor: "#100f11"

    anchors.fill: parent
    renderStrategy: Canvas.Threaded

    onRoundingChanged: requestPaint()
    onCornerColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        var r = Math.max(0, Math.min(rounding, width / 2, height / 2))
        if (r <= 0)
            return
        ctx.fillStyle = cornerColor
        var w = width
        var h = height
        // Each corner: the square of side r minus its quarter circle.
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
