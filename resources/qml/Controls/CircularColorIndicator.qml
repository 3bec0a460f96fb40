import QtQuick 2.15
import Controls 1.0

// The round indicator of the selected colour, which the user can drag out as a colour.
Rectangle {
    id: indicator
    // The hosting window, the context property "backend": the window that shows the indicator brings
    // its selectedColor, which a plain QmlWindow lacks, so it is taken untyped.
    readonly property var host: backend // qmllint disable unqualified
    readonly property real s: indicator.host.scaleFactor
    width: 30 * s
    height: 30 * s
    radius: width / 2
    color: indicator.host.selectedColor !== undefined ? indicator.host.selectedColor : "transparent"
    border.color: Style.border.color.dark
    border.width: 1

    function startHighlight() {
        ring.visible = true
        pulse.start()
    }
    function stopHighlight() {
        ring.visible = false
        pulse.stop()
    }

    Rectangle {
        id: ring
        anchors.fill: parent
        anchors.margins: 1 * indicator.s
        radius: width / 2
        color: "transparent"
        border.color: Style.color.highlight
        border.width: 2
        opacity: 0.8
        visible: false
        SequentialAnimation on scale {
            id: pulse
            running: false
            loops: Animation.Infinite
            NumberAnimation { from: 1.0; to: 1.3; duration: 1000 }
            NumberAnimation { from: 1.3; to: 1.0; duration: 1000 }
        }
    }
    // Mouse and pen: an automatic drag with the grabbed indicator as its image.
    Rectangle {
        id: dragItem
        width: indicator.width
        height: indicator.height
        color: "transparent"
        Drag.dragType: Drag.Automatic
        Drag.hotSpot.x: width
        Drag.hotSpot.y: height
        Drag.keys: ["qel/color"]
        Drag.mimeData: { "qel/color": indicator.color }
        Drag.proposedAction: Qt.CopyAction
        Drag.supportedActions: Qt.CopyAction
        DragHandler {
            id: dragHandler
            acceptedDevices: PointerDevice.Mouse | PointerDevice.Stylus
            target: null
            onActiveChanged: {
                if (active) {
                    indicator.grabToImage(function(result) {
                        dragItem.Drag.imageSource = result.url
                        dragItem.Drag.active = true
                    })
                } else {
                    dragItem.Drag.active = false
                }
            }
        }
    }
    // Touch: a drag kept within the window.
    Rectangle {
        id: touchItem
        width: indicator.width
        height: indicator.height
        radius: indicator.radius
        color: "transparent"
        border.color: "transparent"
        border.width: 1
        property Item homeParent: null
        Drag.hotSpot.x: 0
        Drag.hotSpot.y: 0
        Drag.keys: ["qel/color"]
        Drag.mimeData: { "qel/color": indicator.color }
        Drag.proposedAction: Qt.CopyAction
    }
    MouseArea {
        anchors.fill: parent
        drag.target: touchItem
        scrollGestureEnabled: false
        propagateComposedEvents: true
        onPressed: (mouse) => {
            if (mouse.source !== Qt.MouseEventSynthesizedByQt) {
                mouse.accepted = false
                touchItem.Drag.active = false
                return
            }
            let top = indicator
            while (top.parent)
                top = top.parent
            const p = touchItem.mapToItem(top, 0, 0)
            touchItem.homeParent = touchItem.parent
            touchItem.parent = top
            touchItem.x = p.x
            touchItem.y = p.y
            touchItem.color = indicator.color
            touchItem.border.color = indicator.border.color
            touchItem.Drag.start(Qt.CopyAction)
        }
        onReleased: {
            if (touchItem.Drag.active)
                touchItem.Drag.drop()
            if (touchItem.homeParent) {
                touchItem.parent = touchItem.homeParent
                touchItem.homeParent = null
            }
            touchItem.x = 0
            touchItem.y = 0
            touchItem.color = "transparent"
            touchItem.border.color = "transparent"
        }
    }
}
