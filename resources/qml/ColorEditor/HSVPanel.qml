import QtQuick 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

ColumnLayout {
    id: panel
    spacing: 8 * backend.scaleFactor
    HueSlider {
        id: hue
        objectName: "hsvHue"
        Layout.fillWidth: true
        hsv: true
        value: Math.round(backend.hsvHue)
        onValueUpdated: (v) => backend.hsvHue = v
        onCommit: backend.activeColor = backend.previewColor
    }
    TwoColorSlider {
        id: saturation
        objectName: "hsvSaturation"
        Layout.fillWidth: true
        text: "S"
        from: 0
        to: 100
        value: Math.round(backend.hsvSaturation / 255 * 100)
        startColor: Qt.hsva(hue.value / 360 % 1, 0, value_.value / 100, 1)
        endColor: Qt.hsva(hue.value / 360 % 1, 1, value_.value / 100, 1)
        onValueUpdated: (v) => backend.hsvSaturation = v / 100 * 255
        onCommit: backend.activeColor = backend.previewColor
    }
    TwoColorSlider {
        id: value_
        objectName: "hsvValue"
        Layout.fillWidth: true
        text: "V"
        from: 0
        to: 100
        value: Math.round(backend.hsvValue / 255 * 100)
        startColor: Qt.hsva(hue.value / 360 % 1, saturation.value / 100, 0, 1)
        endColor: Qt.hsva(hue.value / 360 % 1, saturation.value / 100, 1, 1)
        onValueUpdated: (v) => backend.hsvValue = v / 100 * 255
        onCommit: backend.activeColor = backend.previewColor
    }
    Item { Layout.fillHeight: true }
}
