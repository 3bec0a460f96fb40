import QtQuick 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

ColumnLayout {
    id: panel
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    spacing: 8 * panel.editor.scaleFactor
    HueSlider {
        id: hue
        objectName: "hsvHue"
        Layout.fillWidth: true
        hsv: true
        value: Math.round(panel.editor.hsvHue)
        onValueUpdated: (v) => panel.editor.hsvHue = v
        onCommit: panel.editor.activeColor = panel.editor.previewColor
    }
    TwoColorSlider {
        id: saturation
        objectName: "hsvSaturation"
        Layout.fillWidth: true
        text: "S"
        from: 0
        to: 100
        value: Math.round(panel.editor.hsvSaturation / 255 * 100)
        startColor: Qt.hsva(hue.value / 360 % 1, 0, value_.value / 100, 1)
        endColor: Qt.hsva(hue.value / 360 % 1, 1, value_.value / 100, 1)
        onValueUpdated: (v) => panel.editor.hsvSaturation = v / 100 * 255
        onCommit: panel.editor.activeColor = panel.editor.previewColor
    }
    TwoColorSlider {
        id: value_
        objectName: "hsvValue"
        Layout.fillWidth: true
        text: "V"
        from: 0
        to: 100
        value: Math.round(panel.editor.hsvValue / 255 * 100)
        startColor: Qt.hsva(hue.value / 360 % 1, saturation.value / 100, 0, 1)
        endColor: Qt.hsva(hue.value / 360 % 1, saturation.value / 100, 1, 1)
        onValueUpdated: (v) => panel.editor.hsvValue = v / 100 * 255
        onCommit: panel.editor.activeColor = panel.editor.previewColor
    }
    Item { Layout.fillHeight: true }
}
