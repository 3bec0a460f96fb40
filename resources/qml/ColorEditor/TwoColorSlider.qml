import QtQuick 2.15

// A slider over a horizontal gradient between two colours; the handle takes the colour under it.
ColorSlider {
    id: slider
    property color startColor: "black"
    property color endColor: "white"
    property color handleColor: slider.editor.interpolateColorLinear(startColor, endColor, sliderVisualPosition)

    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: slider.startColor }
        GradientStop { position: 1.0; color: slider.endColor }
    }
    sliderHandle: Rectangle {
        anchors.fill: parent
        radius: 15 * slider.editor.scaleFactor
        color: slider.handleColor
        border.color: Qt.darker(slider.handleColor, 1.5)
    }
}
