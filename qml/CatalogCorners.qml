import QtQuick

// Paints the four corners outside a rounded rectangle in the colour behind it,
// so that images look rounded without shader effects (the software renderer
// has none).
//
// Each corner is a small canvas of its own: one canvas over the whole image
// would keep a backing image and a texture the size of every card. Each piece
// is a window onto the pixel grid that such a canvas would have (the item's
// size rounded, stretched over the item), so the pixels are the same.
Item {
    id: corners

    property real rounding: 8
    property color cornerColor: "#100f11"

    readonly property real radius: Math.max(0, Math.min(rounding, width / 2, height / 2))
    readonly property bool shown: radius > 0
    readonly property int columns: Math.round(width)
    readonly property int rows: Math.round(height)
    // Grid lines where the right and bottom pieces begin and where the left
    // and top ones end. Each piece keeps one clear pixel inside its corner,
    // so that the texture is filtered at its inner edges as the whole
    // canvas's would be; pieces never overlap, so no pixel is blended twice.
    readonly property int farColumn: Math.min(columns, Math.max(0, Math.floor(width - radius) - 1))
    readonly property int farRow: Math.min(rows, Math.max(0, Math.floor(height - radius) - 1))
    readonly property int nearColumns: Math.min(Math.ceil(radius) + 1, farColumn)
    readonly property int nearRows: Math.min(Math.ceil(radius) + 1, farRow)

    function repaint() {
        for (var i = 0; i < pieces.count; ++i)
            pieces.itemAt(i).requestPaint()
    }

    anchors.fill: parent
    onRadiusChanged: repaint()
    onCornerColorChanged: repaint()
    onWidthChanged: repaint()
    onHeightChanged: repaint()

    Repeater {
        id: pieces
        model: corners.shown ? 4 : 0

        Canvas {
            readonly property bool atRight: index % 2 === 1
            readonly property bool atBottom: index >= 2
            readonly property int column: atRight ? corners.farColumn : 0
            readonly property int row: atBottom ? corners.farRow : 0
            readonly property int pieceColumns: atRight ? corners.columns - corners.farColumn : corners.nearColumns
            readonly property int pieceRows: atBottom ? corners.rows - corners.farRow : corners.nearRows
            readonly property real unitWidth: corners.columns > 0 ? corners.width / corners.columns : 0
            readonly property real unitHeight: corners.rows > 0 ? corners.height / corners.rows : 0

            objectName: "cornerPiece"
            x: column * unitWidth
            y: row * unitHeight
            width: pieceColumns * unitWidth
            height: pieceRows * unitHeight
            canvasSize: Qt.size(pieceColumns, pieceRows)
            visible: pieceColumns > 0 && pieceRows > 0
            renderStrategy: Canvas.Threaded

            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                var r = corners.radius
                if (r <= 0)
                    return
                ctx.fillStyle = corners.cornerColor
                // The whole outline in this piece's coordinates; what lies
                // outside the piece is clipped away.
                var l = -column
                var t = -row
                var w = corners.width - column
                var h = corners.height - row
                // Each corner: the square of side r minus its quarter circle.
                ctx.beginPath()
                ctx.moveTo(l, t)
                ctx.lineTo(l + r, t)
                ctx.arc(l + r, t + r, r, 1.5 * Math.PI, Math.PI, true)
                ctx.closePath()
                ctx.moveTo(w, t)
                ctx.lineTo(w, t + r)
                ctx.arc(w - r, t + r, r, 0, 1.5 * Math.PI, true)
                ctx.closePath()
                ctx.moveTo(w, h)
                ctx.lineTo(w - r, h)
                ctx.arc(w - r, h - r, r, 0.5 * Math.PI, 0, true)
                ctx.closePath()
                ctx.moveTo(l, h)
                ctx.lineTo(l, h - r)
                ctx.arc(l + r, h - r, r, Math.PI, 0.5 * Math.PI, true)
                ctx.closePath()
                ctx.fill()
            }
        }
    }
}
