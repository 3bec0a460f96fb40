pragma ComponentBehavior: Bound
import QtQuick 2.15
import Qt5Compat.GraphicalEffects // qmllint disable import
import Controls 1.0

// Nine chips from one colour to another; the end chips can be edited with the preview colour.
Item {
    id: row
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    property color from: "black"
    property color to: "white"
    property bool editable: true
    property int editingIndex: -1
    readonly property int chipCount: 9
    signal editTrigger(int index)
    signal colorsChanged()
    readonly property real s: row.editor.scaleFactor

    function chipColor(i) {
        const t = i / (chipCount - 1)
        return Qt.rgba(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t, 1)
    }
    function chipAt(x) { return Math.max(0, Math.min(chipCount - 1, Math.floor(x / (width / chipCount)))) }

    implicitHeight: 12 * s

    Row {
        id: chips
        anchors.fill: parent
        visible: false
        Repeater {
            model: row.chipCount
            Rectangle {
                required property int index
                width: row.width / row.chipCount
                height: row.height
                color: row.chipColor(index)
            }
        }
    }
    Rectangle {
        id: mask
        anchors.fill: parent
        radius: 2 * row.s
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        source: chips
        maskSource: mask
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        radius: 2 * row.s
        border.color: Style.border.color.strong
        border.width: 1
        opacity: 0.25
    }
    Rectangle {
        visible: row.editingIndex >= 0
        x: row.editingIndex * row.width / row.chipCount
        width: row.width / row.chipCount
        height: row.height
        color: "transparent"
        border.color: Style.color.highlight
        border.width: 2
    }
    Connections {
        target: row.editor
        enabled: row.editingIndex >= 0
        function onPreviewColorChanged() {
            if (row.editingIndex === 0)
                row.from = row.editor.previewColor
            else if (row.editingIndex === row.chipCount - 1)
                row.to = row.editor.previewColor
            row.colorsChanged()
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: row.editable
        property bool moved: false
        onPressed: moved = false
        onPositionChanged: (mouse) => {
            if (!pressed)
                return
            moved = true
            row.editTrigger(-1)
            row.editor.previewColor = row.chipColor(row.chipAt(mouse.x))
        }
        onClicked: (mouse) => {
            if (moved)
                return
            const i = row.chipAt(mouse.x)
            if (i === 0 || i === row.chipCount - 1)
                row.editTrigger(row.editingIndex === i ? -1 : i)
            else
                row.editTrigger(-1)
            row.editor.activeColor = row.chipColor(i)
        }
    }
}
