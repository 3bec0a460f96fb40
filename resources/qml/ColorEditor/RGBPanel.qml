pragma ComponentBehavior: Bound
import QtQuick 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

ColumnLayout {
    id: panel
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    spacing: 8 * panel.editor.scaleFactor
    Repeater {
        model: [{ name: "R", end: "#ff0000" }, { name: "G", end: "#00ff00" }, { name: "B", end: "#0000ff" }]
        TwoColorSlider {
            required property var modelData
            required property int index
            Layout.fillWidth: true
            text: modelData.name
            from: 0
            to: 255
            value: index === 0 ? panel.editor.red : index === 1 ? panel.editor.green : panel.editor.blue
            startColor: "black"
            endColor: modelData.end
            onValueUpdated: (v) => {
                if (index === 0) panel.editor.red = v
                else if (index === 1) panel.editor.green = v
                else panel.editor.blue = v
            }
            onCommit: panel.editor.activeColor = panel.editor.previewColor
        }
    }
    Item { Layout.fillHeight: true }
}
