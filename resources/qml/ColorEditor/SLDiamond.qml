import QtQuick 2.15
import Controls 1.0

// The saturation/lightness diamond of the current hue: a square of side d turned 45 degrees.
Item {
    id: item
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    objectName: "diamond"
    readonly property real d: Math.sqrt(width * width + height * height)
    readonly property real s: item.editor.scaleFactor

    function rowSize(y) { return y < d / 2 ? 2 * y : 2 * (d - y) }
    function rowEdge(y) { return y < d / 2 ? d / 2 - y : y - d / 2 }
    // The nearest point of segment a-b to p.
    function project(p, a, b) {
        const dx = b.x - a.x, dy = b.y - a.y
        let t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy)
        t = Math.max(0, Math.min(1, t))
        return Qt.point(a.x + t * dx, a.y + t * dy)
    }
    function insideOrOnEdge(x, y) {
        const top = Qt.point(d / 2, 0), right = Qt.point(d, d / 2), bottom = Qt.point(d / 2, d), left = Qt.point(0, d / 2)
        const p = Qt.point(x, y)
        if (Math.abs(x - d / 2) + Math.abs(y - d / 2) <= d / 2)
            return p
        if (x >= d / 2 && y < d / 2) return project(p, top, right)
        if (x >= d / 2) return project(p, right, bottom)
        if (y >= d / 2) return project(p, bottom, left)
        return project(p, left, top)
    }
    function pick(x, y) {
        const p = insideOrOnEdge(x, y)
        const size = rowSize(p.y)
        item.editor.hslSaturation = (size > 0 ? Math.max(0, Math.min(1, (p.x - rowEdge(p.y)) / size)) : 0) * 255
        item.editor.hslLightness = (1 - Math.max(0, Math.min(1, p.y / d))) * 255
    }

    Item {
        id: square
        width: item.d
        height: item.d
        anchors.centerIn: parent
        ShaderEffect {
            anchors.fill: parent
            property real activeHue: item.editor.hslHue / 360
            fragmentShader: "qrc:/shaders/ColorEditor/SLDiamond.frag.qsb"
            vertexShader: "qrc:/shaders/ColorEditor/SLDiamond.vert.qsb"
            layer.enabled: true
            layer.samples: 4
        }
        Item {
            id: ranges
            anchors.fill: parent
            visible: item.editor.editorMode === ColorEditor.Random
            clip: true
            readonly property real sy: (1 - item.editor.hslLightness / 255) * item.d
            readonly property real sx: item.editor.hslSaturation / 255 * item.d
            Rectangle {
                width: item.rowSize(ranges.sy) * item.editor.randomSaturationRange / 255
                height: 4
                color: "#008aff"
                x: indicator.x + indicator.width / 2 - width / 2
                y: indicator.y + indicator.height / 2 - height / 2
            }
            Rectangle {
                width: 4
                height: item.rowSize(ranges.sx) * item.editor.randomLightnessRange / 255
                color: "#008aff"
                x: indicator.x + indicator.width / 2 - width / 2
                y: indicator.y + indicator.height / 2 - height / 2
            }
        }
        Rectangle {
            id: indicator
            readonly property real sy: (1 - item.editor.hslLightness / 255) * item.d
            width: 14 * item.s
            height: 14 * item.s
            radius: width / 2
            x: item.rowEdge(sy) + item.editor.hslSaturation / 255 * item.rowSize(sy) - width / 2
            y: sy - height / 2
            color: Qt.hsla(item.editor.hslHue / 360, item.editor.hslSaturation / 255, item.editor.hslLightness / 255, 1)
            border.color: "white"
            border.width: 2
            Rectangle {
                anchors.fill: parent
                anchors.margins: 1
                radius: width / 2
                color: "transparent"
                border.color: "black"
                border.width: 1
            }
        }
        MouseArea {
            anchors.fill: parent
            property bool tracking: false
            onPressed: (mouse) => { item.pick(mouse.x, mouse.y); tracking = true }
            onPositionChanged: (mouse) => { if (tracking) item.pick(mouse.x, mouse.y) }
            onReleased: {
                if (tracking) {
                    item.editor.activeColor = item.editor.previewColor
                    tracking = false
                }
            }
        }
    }
}
