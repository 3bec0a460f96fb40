import QtQuick 2.15
import Controls 1.0

// A channel slider whose track shows a gradient.
LabeledSlider {
    id: slider
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    property alias gradient: track.gradient
    sliderBackground: Rectangle {
        id: track
        anchors.fill: parent
        anchors.topMargin: -2 * slider.editor.scaleFactor
        anchors.bottomMargin: -2 * slider.editor.scaleFactor
        radius: height / 2
    }
}
