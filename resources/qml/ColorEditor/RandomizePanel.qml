import QtQuick 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

ColumnLayout {
    id: panel
    spacing: 8 * backend.scaleFactor
    QELComboBox {
        Layout.fillWidth: true
        model: [qsTr("Randomize HSL"), qsTr("Active Palette"), qsTr("Pinned Gradient")]
        currentIndex: backend.randomMode
        toolTipText: qsTr("Pin a gradient in the Color Editor.")
        onActivated: (index) => backend.randomMode = index
    }
    QELText {
        Layout.fillWidth: true
        visible: backend.randomMode === ColorEditor.RandomActivePalette
        text: qsTr("Select a palette in the custom colors window.")
        wrapMode: Text.WordWrap
        font: Style.font.normal
    }
    QELText {
        Layout.fillWidth: true
        visible: backend.randomMode === ColorEditor.RandomPinnedGradient
        text: qsTr("Pin a gradient in the color editor window.")
        wrapMode: Text.WordWrap
        font: Style.font.normal
    }
    LabeledSlider {
        Layout.fillWidth: true
        visible: backend.randomMode === ColorEditor.RandomHSL
        text: "H"
        from: 0
        to: 180
        value: backend.randomHueRange
        onValueUpdated: (v) => backend.randomHueRange = v
    }
    LabeledSlider {
        Layout.fillWidth: true
        visible: backend.randomMode === ColorEditor.RandomHSL
        text: "S"
        from: 0
        to: 100
        value: Math.round(backend.randomSaturationRange / 255 * 100)
        onValueUpdated: (v) => backend.randomSaturationRange = Math.round(v / 100 * 255)
    }
    LabeledSlider {
        Layout.fillWidth: true
        visible: backend.randomMode === ColorEditor.RandomHSL
        text: "L"
        from: 0
        to: 100
        value: Math.round(backend.randomLightnessRange / 255 * 100)
        onValueUpdated: (v) => backend.randomLightnessRange = Math.round(v / 100 * 255)
    }
    Item { Layout.fillHeight: true }
}
