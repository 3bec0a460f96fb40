import QtQuick 2.15
import Controls 1.0

// One picture slot's thumbnail; a pointer entering it selects it, so a hovering pen scrubs the slots.
Item {
    id: tile
    readonly property var host: backend // qmllint disable unqualified
    property url source: ""
    property bool selected: false
    property int slotIndex: -1
    signal select()

    width: 22 * host.scaleFactor
    height: width
    CheckerBackground {
        anchors.fill: parent
        tileSize: 4 * tile.host.scaleFactor
    }
    Image {
        anchors.fill: parent
        source: tile.source
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: width * 2
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: Style.border.color.light
        border.width: 1
    }
    ActiveRect {
        anchors.fill: parent
        anchors.margins: -2 * tile.host.scaleFactor
        visible: tile.selected
    }
    HoverHandler {
        acceptedDevices: PointerDevice.Mouse | PointerDevice.Stylus | PointerDevice.TouchPad
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: if (hovered) tile.select()
    }
}
