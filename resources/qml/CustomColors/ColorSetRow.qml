pragma ComponentBehavior: Bound
import QtQuick 2.15
import QtQuick.Controls 2.15
import Controls 1.0

// One set in the library: its name, its twelve palettes, its menu and its move handle.
Rectangle {
    id: row
    readonly property var host: backend // qmllint disable unqualified
    readonly property real s: host.scaleFactor
    property var colorSet: null
    property int itemIndex: -1
    property bool isLast: false
    signal picked()
    signal exportRequested(var colorSet)

    color: "white"
    height: content.height + 10 * s
    Drag.keys: ["colorLibrarySet"]
    Drag.active: handleMouse.drag.active
    Drag.hotSpot.x: width / 2
    Drag.hotSpot.y: height / 2

    MouseArea {
        anchors.fill: parent
        onClicked: row.picked()
    }
    Column {
        id: content
        x: 12 * row.s
        y: 9 * row.s
        width: row.width - 12 * row.s - 6 * row.s - 24 * row.s
        spacing: 3 * row.s
        QELTextInput {
            id: nameInput
            width: parent.width
            font: Style.font.normal
            color: "#4A4D52"
            placeholderText: qsTr("Unnamed")
            selectTextOnFocusGained: true
            text: row.colorSet ? row.colorSet.localizedName : ""
            onTextEdited: if (row.colorSet) row.colorSet.localizedName = text
        }
        Flow {
            width: parent.width
            spacing: 5 * row.s
            bottomPadding: 7 * row.s
            Repeater {
                model: row.colorSet ? row.colorSet.palettes : []
                delegate: ColorPaletteTile {
                    required property var modelData
                    palette: modelData
                    onPicked: row.picked()
                }
            }
        }
    }
    Column {
        anchors.right: parent.right
        anchors.rightMargin: 6 * row.s
        anchors.verticalCenter: parent.verticalCenter
        FlatIconButton {
            icon.source: "qrc:/Images/QColorEditor/burger_menu.png"
            onClicked: menu.popup()
        }
        FlatIconButton {
            icon.source: "qrc:/Images/QColorEditor/color_set_move.png"
            MouseArea {
                id: handleMouse
                anchors.fill: parent
                drag.target: row
                drag.axis: Drag.YAxis
                property real startY: 0
                onPressed: { startY = row.y; row.z = 1000; rowDrop.enabled = false }
                onReleased: {
                    row.Drag.drop()
                    row.y = startY
                    row.z = 0
                    rowDrop.enabled = true
                }
            }
        }
    }
    Menu {
        id: menu
        MenuItem { text: qsTr("Rename"); onTriggered: nameInput.forceActiveFocus() }
        MenuItem { text: qsTr("Duplicate"); onTriggered: row.host.colorSets.duplicateColorSet(row.itemIndex) }
        MenuItem { text: qsTr("Export"); onTriggered: row.exportRequested(row.colorSet) }
        MenuItem {
            text: qsTr("Delete")
            onTriggered: if (row.host.messageBoxYesNo(qsTr("Delete Item"), qsTr("Are you sure that you want to delete this item?")))
                             row.host.colorSets.destroyColorSet(row.itemIndex)
        }
    }
    DropArea {
        id: rowDrop
        anchors.fill: parent
        keys: ["colorLibrarySet"]
        onDropped: function(drop) {
            if (drop.source && drop.source.itemIndex !== undefined)
                row.host.colorSets.swapSets(drop.source.itemIndex, row.itemIndex)
            drop.accept()
        }
    }
    HorizontalSeparatorLine {
        anchors.bottom: parent.bottom
        width: parent.width
        visible: !row.isLast
    }
}
