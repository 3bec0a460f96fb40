import QtQuick 2.15
import Qt5Compat.GraphicalEffects // qmllint disable import
import Controls 1.0

// The last used colour (left quarter) beside the colour under edit; a drag takes the active colour out.
Item {
    id: buffer
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    readonly property real s: buffer.editor.scaleFactor
    readonly property color lastColor: buffer.editor.colorHistory.colors.length > 0 ? buffer.editor.colorHistory.colors[0]
                                                                               : buffer.editor.previewColor

    Item {
        id: content
        anchors.fill: parent
        visible: false
        Rectangle {
            id: left
            width: parent.width * 0.25
            height: parent.height
            color: buffer.lastColor
            Behavior on color { ColorAnimation { duration: 240 } }
        }
        Rectangle {
            x: left.width
            width: parent.width * 0.75
            height: parent.height
            color: buffer.editor.previewColor
        }
    }
    Rectangle {
        id: mask
        anchors.fill: parent
        radius: 3
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        source: content
        maskSource: mask
        visible: buffer.editor.editorMode !== ColorEditor.Transparency
    }
    CheckerBackground {
        anchors.fill: parent
        visible: buffer.editor.editorMode === ColorEditor.Transparency
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        radius: 3
        border.color: Style.border.color.strong
        border.width: 1
        opacity: 0.25
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    QELToolTip {
        visible: hover.hovered
        text: qsTr("Displays currently active color. When changing colors, the left side displays the new color while the right side displays the old color for reference.")
    }
    MouseArea {
        width: parent.width * 0.25
        height: parent.height
        onClicked: buffer.editor.activeColor = buffer.lastColor
    }
    Rectangle {
        id: tile
        width: buffer.width / 2
        height: width
        visible: false
        color: buffer.editor.activeColor
        Drag.dragType: Drag.Automatic
        Drag.hotSpot.x: width
        Drag.hotSpot.y: height
        Drag.proposedAction: Qt.CopyAction
        Drag.supportedActions: Qt.CopyAction
        Drag.keys: ["qel/color"]
        Drag.mimeData: { "qel/color": buffer.editor.activeColor }
    }
    DragHandler {
        target: null
        acceptedDevices: PointerDevice.Mouse | PointerDevice.Stylus
        onActiveChanged: {
            if (active) {
                tile.grabToImage(function(result) {
                    tile.Drag.imageSource = result.url
                    tile.Drag.active = true
                })
            } else {
                tile.Drag.active = false
            }
        }
    }
}
