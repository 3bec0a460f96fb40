pragma ComponentBehavior: Bound
import QtQuick 2.15
import Controls 1.0

// Dots at the primary and secondary hues just outside the ring; a click picks that hue.
Item {
    id: ring
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    property real ringRadius: width / 2
    readonly property real s: ring.editor.scaleFactor

    Repeater {
        model: [0, 34, 60, 117, 208, 277]
        Rectangle {
            required property var modelData
            readonly property real angle: ring.editor.hueToAngle(modelData) * Math.PI / 180
            width: 3 * ring.s
            height: 3 * ring.s
            color: "#5A5A5A"
            z: 1000
            x: ring.width / 2 + ring.ringRadius * Math.cos(angle) - width / 2
            y: ring.height / 2 - ring.ringRadius * Math.sin(angle) - height / 2
            MouseArea {
                anchors.centerIn: parent
                width: parent.width * 5
                height: parent.height * 5
                onClicked: {
                    ring.editor.hslHue = parent.modelData
                    ring.editor.activeColor = ring.editor.previewColor
                }
            }
        }
    }
}
