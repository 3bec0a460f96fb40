import QtQuick 2.15
import Controls 1.0

// A channel slider whose track shows a gradient.
LabeledSlider {
    id: slider
    property alias gradient: track.gradient
    sliderBackground: Rectangle {
        id: track
        anchors.fill: parent
        anchors.topMargin: -2 * backend.scaleFactor
        anchors.bottomMargin: -2 * backend.scaleFactor
        radius: height / 2
    }
}
