import QtQuick 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

ColumnLayout {
    id: panel
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    spacing: 8 * panel.editor.scaleFactor
    QELComboBox {
        Layout.fillWidth: true
        model: [qsTr("Randomize HSL"), qsTr("Active Palette"), qsTr("Pinned Gradient")]
        currentIndex: panel.editor.randomMode
        toolTipText: qsTr("Pin a gradient in the Color Editor.")
        onActivated: (index) => panel.editor.randomMode = index
    }
    QELText {
        Layout.fillWidth: true
        visible: panel.editor.randomMode === ColorEditor.RandomActivePalette
        text: qsTr("Select a palette in the custom colors window.")
        wrapMode: Text.WordWrap
        font: Style.font.normal
    }
    QELText {
        Layout.fillWidth: true
        visible: panel.editor.randomMode === ColorEditor.RandomPinnedGradient
        text: qsTr("Pin a gradient in the color editor window.")
        wrapMode: Text.WordWrap
        font: Style.font.normal
    }
    LabeledSlider {
        Layout.fillWidth: true
        visible: panel.editor.randomMode === ColorEditor.RandomHSL
        text: "H"
        from: 0
        to: 180
        value: panel.editor.randomHueRange
        onValueUpdated: (v) => panel.editor.randomHueRange = v
    }
    LabeledSlider {
        Layout.fillWidth: true
        visible: panel.editor.randomMode === ColorEditor.RandomHSL
        text: "S"
        from: 0
        to: 100
        value: Math.round(panel.editor.randomSaturationRange / 255 * 100)
        onValueUpdated: (v) => panel.editor.randomSaturationRange = Math.round(v / 100 * 255)
    }
    LabeledSlider {
        Layout.fillWidth: true
        visible: panel.editor.randomMode === ColorEditor.RandomHSL
        text: "L"
        from: 0
        to: 100
        value: Math.round(panel.editor.randomLightnessRange / 255 * 100)
        onValueUpdated: (v) => panel.editor.randomLightnessRange = Math.round(v / 100 * 255)
    }
    Item { Layout.fillHeight: true }
}
