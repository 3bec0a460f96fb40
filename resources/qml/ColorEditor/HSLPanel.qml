import QtQuick 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

ColumnLayout {
    id: panel
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    spacing: 8 * panel.editor.scaleFactor
    HueSlider {
        objectName: "hslHue"
        Layout.fillWidth: true
        value: Math.round(panel.editor.hslHue)
        onValueUpdated: (v) => panel.editor.hslHue = v
        onCommit: panel.editor.activeColor = panel.editor.previewColor
    }
    TwoColorSlider {
        objectName: "hslSaturation"
        Layout.fillWidth: true
        text: "S"
        from: 0
        to: 100
        value: Math.round(panel.editor.hslSaturation / 255 * 100)
        startColor: Qt.hsla(panel.editor.hslHue / 360 % 1, 0, 0.5, 1)
        endColor: Qt.hsla(panel.editor.hslHue / 360 % 1, 1, 0.5, 1)
        onValueUpdated: (v) => panel.editor.hslSaturation = v / 100 * 255
        onCommit: panel.editor.activeColor = panel.editor.previewColor
    }
    TwoColorSlider {
        objectName: "hslLightness"
        Layout.fillWidth: true
        text: "L"
        from: 0
        to: 100
        value: Math.round(panel.editor.hslLightness / 255 * 100)
        startColor: "black"
        endColor: "white"
        onValueUpdated: (v) => panel.editor.hslLightness = v / 100 * 255
        onCommit: panel.editor.activeColor = panel.editor.previewColor
    }
    Item { Layout.fillHeight: true }
}
