import QtQuick 2.15
import Controls 1.0

// The checkerboard behind transparent colours; tile (0, 0) is white.
Canvas {
    id: canvas
    // The hosting window, the context property "backend", by its type.
    readonly property QmlWindow host: backend // qmllint disable unqualified
    property int tileSize: 10 * canvas.host.scaleFactor
    onPaint: {
        const ctx = getContext("2d")
        const columns = Math.ceil(width / tileSize)
        const rows = Math.ceil(height / tileSize)
        for (let i = 0; i < columns; ++i) {
            for (let j = 0; j < rows; ++j) {
                ctx.fillStyle = ((i % 2 === 0) !== (j % 2 === 0)) ? "#ffc2c2c2" : "#ffffffff"
                ctx.fillRect(i * tileSize, j * tileSize, tileSize, tileSize)
            }
        }
    }
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onTileSizeChanged: requestPaint()
}
