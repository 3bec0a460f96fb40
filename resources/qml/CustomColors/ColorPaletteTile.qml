pragma ComponentBehavior: Bound
import QtQuick 2.15
import Controls 1.0

// One palette as a three-by-three grid of its tile colours.
Item {
    id: tile
    readonly property var host: backend // qmllint disable unqualified
    property var palette: null
    property real squareSize: 6 * host.scaleFactor
    property bool selected: false
    property int paletteIndex: -1
    property bool hovered: area.containsMouse
    signal picked()

    width: grid.width + 2
    height: grid.height + 2
    Rectangle {
        anchors.fill: parent
        color: "#BFBFBF"
    }
    Grid {
        id: grid
        x: 1
        y: 1
        columns: 3
        spacing: 1
        Repeater {
            model: 9
            delegate: Rectangle {
                required property int index
                width: tile.squareSize
                height: tile.squareSize
                color: tile.palette && tile.palette.tileColors.length > index ? tile.palette.tileColors[index] : "white"
            }
        }
    }
    ActiveRect {
        anchors.fill: parent
        anchors.margins: -3 * tile.host.scaleFactor
        visible: tile.selected || tile.hovered
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: tile.picked()
    }
}
