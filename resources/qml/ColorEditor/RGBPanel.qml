import QtQuick 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

ColumnLayout {
    id: panel
    spacing: 8 * backend.scaleFactor
    Repeater {
        model: [{ name: "R", end: "#ff0000" }, { name: "G", end: "#00ff00" }, { name: "B", end: "#0000ff" }]
        TwoColorSlider {
            required property var modelData
            required property int index
            Layout.fillWidth: true
            text: modelData.name
            from: 0
            to: 255
            value: index === 0 ? backend.red : index === 1 ? backend.green : backend.blue
            startColor: "black"
            endColor: modelData.end
            onValueUpdated: (v) => {
                if (index === 0) backend.red = v
                else if (index === 1) backend.green = v
                else backend.blue = v
            }
            onCommit: backend.activeColor = backend.previewColor
        }
    }
    Item { Layout.fillHeight: true }
}
