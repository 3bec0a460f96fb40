import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

// One colour channel: a label over a slider, and a spin box. The owner writes value back from its model.
RowLayout {
    id: row
    // The hosting window, the context property "backend", by its type.
    readonly property QmlWindow host: backend // qmllint disable unqualified
    property alias text: label.text
    property alias from: slider.from
    property alias to: slider.to
    property real value: 0.0
    property alias sliderHandle: slider.handleItem
    property alias sliderBackground: slider.backgroundItem
    readonly property alias sliderVisualPosition: slider.visualPosition
    property alias spinbox: spin
    signal commit()
    signal valueUpdated(real newValue)

    height: 44 * row.host.scaleFactor
    spacing: 6 * row.host.scaleFactor

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        Label {
            id: label
            text: "R"
            font: Style.font.normal
            color: "#333"
        }
        QELSlider {
            id: slider
            Layout.fillWidth: true
            from: 0
            to: 255
            value: row.value
            live: true
            onMoved: row.valueUpdated(value)
            onReleased: row.commit()
        }
    }
    QELSpinbox {
        id: spin
        from: slider.from
        to: slider.to
        value: Math.round(slider.value)
        Layout.preferredWidth: 50 * row.host.scaleFactor
        Layout.preferredHeight: 30 * row.host.scaleFactor
        onValueModified: {
            row.valueUpdated(value)
            row.commit()
        }
    }
}
