import QtQuick 2.15
import QtQuick.Shapes 1.15
import Controls 1.0

// The hue ring with its hue indicator, the harmony markers and the random hue range; a press on the
// ring sets the hue, the release makes the preview colour active.
Rectangle {
    id: wheel
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    objectName: "wheel"
    property bool visualizeHarmony: false
    readonly property real s: wheel.editor.scaleFactor
    readonly property real w: width
    color: "transparent"

    function pointForAngle(a, r) {
        a = ((a + 360) % 360) * Math.PI / 180
        return Qt.point(w / 2 + r * Math.cos(a), w / 2 - r * Math.sin(a))
    }
    function harmonyColors() {
        switch (wheel.editor.harmonyMode) {
        case ColorEditor.Analogous: return wheel.editor.analogousColors
        case ColorEditor.SplitComplementary: return wheel.editor.splitComplementaryColors
        case ColorEditor.Triadic: return wheel.editor.triadicColors
        case ColorEditor.Tetradic: return wheel.editor.tetradicColors
        default: return wheel.editor.complementaryColor
        }
    }

    Canvas {
        id: ringMask
        anchors.fill: parent
        visible: false
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = "white"
            ctx.beginPath()
            ctx.ellipse(0, 0, width, height)
            ctx.fill()
            ctx.globalCompositeOperation = "destination-out"
            ctx.beginPath()
            ctx.ellipse(0.15 * width, 0.15 * height, 0.7 * width, 0.7 * height)
            ctx.fill()
        }
        onWidthChanged: requestPaint()
    }
    ShaderEffectSource {
        id: maskTexture
        sourceItem: ringMask
        hideSource: true
        visible: false
    }
    ShaderEffect {
        id: ring
        anchors.fill: parent
        property variant maskSource: maskTexture
        fragmentShader: "qrc:/shaders/ColorEditor/WheelRing.frag.qsb"
        vertexShader: "qrc:/shaders/ColorEditor/WheelRing.vert.qsb"
    }
    Canvas {
        id: markers
        anchors.fill: parent
        visible: wheel.visualizeHarmony
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = 1
            const list = wheel.harmonyColors()
            for (let i = 0; i < list.length; ++i) {
                const c = list[i]
                const p = wheel.pointForAngle(wheel.editor.hueToAngle(c.hslHue * 360), 0.85 * wheel.w / 2)
                const disc = (r, fill, stroke) => {
                    ctx.beginPath()
                    ctx.arc(p.x, p.y, r, 0, 2 * Math.PI)
                    if (fill) { ctx.fillStyle = fill; ctx.fill() }
                    if (stroke) { ctx.strokeStyle = stroke; ctx.stroke() }
                }
                disc(7, null, "black")
                disc(6, null, "white")
                disc(5, Qt.hsla(Math.max(0, c.hslHue), 1, 0.5, 1), null)
                disc(2.5, "black", null)
            }
        }
        Connections {
            target: wheel.editor
            function onHarmonyModeChanged() { markers.requestPaint() }
            function onHslHueChanged() { markers.requestPaint() }
        }
        onVisibleChanged: requestPaint()
    }
    Shape {
        anchors.fill: parent
        anchors.margins: -5
        visible: wheel.editor.editorMode === ColorEditor.Random
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: "#188dfb"
            strokeWidth: 2
            fillColor: "transparent"
            PathAngleArc {
                centerX: wheel.w / 2 + 5
                centerY: wheel.w / 2 + 5
                radiusX: wheel.w / 2 + 2.5
                radiusY: wheel.w / 2 + 2.5
                sweepAngle: 2 * wheel.editor.randomHueRange
                startAngle: 360 - wheel.editor.hueToAngle(wheel.editor.hslHue) - sweepAngle / 2
            }
        }
    }
    Rectangle {
        id: hueIndicator
        readonly property point centre: wheel.pointForAngle(wheel.editor.hueToAngle(wheel.editor.hslHue), 0.85 * wheel.w / 2)
        width: 36 * wheel.s
        height: width
        radius: width / 2
        x: centre.x - width / 2
        y: centre.y - height / 2
        color: "white"
        border.color: "#282828"
        border.width: 1
        Rectangle {
            anchors.fill: parent
            anchors.margins: 1
            radius: width / 2
            color: Qt.hsla(wheel.editor.hslHue / 360, 1, 0.5, 1)
            border.color: "#FFFFFF"
            border.width: 2
        }
    }
    MouseArea {
        id: picker
        anchors.fill: parent
        function angleAt(mx, my) {
            const vx = 0.5 - mx / wheel.w, vy = 0.5 - my / wheel.w
            return (Math.atan2(vy, -vx) * 180 / Math.PI + 360) % 360
        }
        onPressed: (mouse) => {
            const vx = 0.5 - mouse.x / wheel.w, vy = 0.5 - mouse.y / wheel.w
            const distance = Math.sqrt(vx * vx + vy * vy) * wheel.w
            if (distance < 0.7 * wheel.w / 2 || distance > wheel.w / 2) {
                mouse.accepted = false
                return
            }
            wheel.editor.hslHue = wheel.editor.angleToHue(angleAt(mouse.x, mouse.y))
        }
        onPositionChanged: (mouse) => {
            if (pressed)
                wheel.editor.hslHue = wheel.editor.angleToHue(angleAt(mouse.x, mouse.y))
        }
        onReleased: wheel.editor.activeColor = wheel.editor.previewColor
    }
}
