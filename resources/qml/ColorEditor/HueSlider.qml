import QtQuick 2.15
import Controls 1.0

// The hue slider: its track follows the wheel's hue stops column by column.
LabeledSlider {
    id: slider
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    property bool hsv: false
    readonly property var stops: [0, 23, 34, 47, 60, 78, 117, 180, 208, 235, 277, 323, 360]
    property color handleColor: interpolate(sliderVisualPosition)

    function stopColor(i) {
        return hsv ? Qt.hsva(stops[i] / 360 % 1, 1, 1, 1) : Qt.hsla(stops[i] / 360 % 1, 1, 0.5, 1)
    }
    function interpolate(p) {
        const a = slider.editor.hueToAngle(p * 360)
        const index = a / 360 * 12
        const s0 = Math.max(0, Math.min(12, Math.floor(index)))
        const s1 = Math.min(s0 + 1, 12)
        return slider.editor.interpolateColorLinear(stopColor(s0), stopColor(s1), index - s0)
    }

    text: "H"
    from: 0
    to: 360
    sliderBackground: Canvas {
        id: track
        anchors.fill: parent
        anchors.topMargin: -2 * slider.editor.scaleFactor
        anchors.bottomMargin: -2 * slider.editor.scaleFactor
        onPaint: {
            const ctx = getContext("2d")
            for (let x = 0; x < width; ++x) {
                ctx.fillStyle = slider.interpolate(width > 1 ? x / (width - 1) : 0)
                ctx.fillRect(x, 0, 1, height)
            }
        }
        onWidthChanged: requestPaint()
    }
    sliderHandle: Rectangle {
        anchors.fill: parent
        radius: 15 * slider.editor.scaleFactor
        color: slider.handleColor
        border.color: Qt.darker(slider.handleColor, 1.5)
    }
}
