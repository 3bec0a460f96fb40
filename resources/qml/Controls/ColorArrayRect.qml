pragma ComponentBehavior: Bound
import QtQuick 2.15
import Qt5Compat.GraphicalEffects // qmllint disable import
import Controls 1.0

// A rounded strip of colour tiles; a click (or, with scrubbing, passing over) picks a tile's colour.
Item {
    id: root
    // The hosting window, the context property "backend", by its type.
    readonly property QmlWindow host: backend // qmllint disable unqualified
    property var colors: ["green", "blue", "red"]
    property bool scrubEnabled: false
    signal colorSelected(color selected)
    readonly property real s: root.host.scaleFactor

    Row {
        id: tiles
        anchors.fill: parent
        visible: false
        Repeater {
            model: root.colors
            Rectangle {
                required property var modelData
                width: root.colors.length > 0 ? tiles.width / root.colors.length : 0
                height: tiles.height
                color: modelData
            }
        }
    }
    Rectangle {
        id: mask
        anchors.fill: parent
        radius: 2 * root.s
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        source: tiles
        maskSource: mask
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: "black"
        radius: 2 * root.s
        opacity: 0.25
    }
    Row {
        anchors.fill: parent
        Repeater {
            model: root.colors
            Item {
                required property var modelData
                width: root.colors.length > 0 ? Math.floor(root.width / root.colors.length) : 0
                height: root.height
                MouseArea {
                    anchors.fill: parent
                    enabled: !root.scrubEnabled
                    onClicked: root.colorSelected(parent.modelData)
                }
                HoverHandler {
                    enabled: root.scrubEnabled
                    acceptedButtons: Qt.LeftButton
                    acceptedDevices: PointerDevice.Mouse | PointerDevice.Stylus
                    acceptedPointerTypes: PointerDevice.Generic | PointerDevice.Pen | PointerDevice.Eraser
                    onHoveredChanged: root.colorSelected(parent.modelData)
                }
            }
        }
    }
}
