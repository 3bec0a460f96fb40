pragma ComponentBehavior: Bound
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

// The user's gradients, one row each; at most one end chip of the whole list is edited at a time.
ColumnLayout {
    id: list
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    property bool pinnable: false
    property ButtonGroup exclusiveGroup: null
    property int editingRow: -1
    property int editingColumn: -1
    signal colorsSelected(int index)

    spacing: 19 * list.editor.scaleFactor

    HoverHandler { id: hover }
    QELToolTip {
        visible: hover.hovered
        text: qsTr("User-defined gradient.")
    }
    Repeater {
        model: list.editor.userGradients.colors
        RowLayout {
            id: entry
            required property var modelData
            required property int index
            Layout.fillWidth: true
            GradientRow {
                Layout.fillWidth: true
                from: entry.modelData[0]
                to: entry.modelData[1]
                editingIndex: list.editingRow === entry.index ? list.editingColumn : -1
                onColorsChanged: list.editor.userGradients.updateColors(entry.index, from, to)
                onEditTrigger: (column) => {
                    list.editingRow = column === -1 ? -1 : entry.index
                    list.editingColumn = column
                }
            }
            PinButton {
                visible: list.pinnable
                exclusiveGroup: list.exclusiveGroup
                toolTip: qsTr("Select this set of colors.")
                onCheckedChanged: if (checked) list.colorsSelected(entry.index)
            }
        }
    }
}
