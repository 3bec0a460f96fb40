import QtQuick 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

ColumnLayout {
    id: panel
    spacing: 8 * backend.scaleFactor
    HueSlider {
        objectName: "hslHue"
        Layout.fillWidth: true
        value: Math.round(backend.hslHue)
        onValueUpdated: (v) => backend.hslHue = v
        onCommit: backend.activeColor = backend.previewColor
    }
    TwoColorSlider {
        objectName: "hslSaturation"
        Layout.fillWidth: true
        text: "S"
        from: 0
        to: 100
        value: Math.round(backend.hslSaturation / 255 * 100)
        startColor: Qt.hsla(backend.hslHue / 360 % 1, 0, 0.5, 1)
        endColor: Qt.hsla(backend.hslHue / 360 % 1, 1, 0.5, 1)
        onValueUpdated: (v) => backend.hslSaturation = v / 100 * 255
        onCommit: backend.activeColor = backend.previewColor
    }
    TwoColorSlider {
        objectName: "hslLightness"
        Layout.fillWidth: true
        text: "L"
        from: 0
        to: 100
        value: Math.round(backend.hslLightness / 255 * 100)
        startColor: "black"
        endColor: "white"
        onValueUpdated: (v) => backend.hslLightness = v / 100 * 255
        onCommit: backend.activeColor = backend.previewColor
    }
    Item { Layout.fillHeight: true }
}
