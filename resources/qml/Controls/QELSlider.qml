import QtQuick 2.15
import Controls 1.0
import QtQuick.Controls 2.15

Slider {
    id: slider
    // The hosting window, the context property "backend", by its type.
    readonly property QmlWindow host: backend // qmllint disable unqualified
    property string toolTipText: ""
    readonly property real s: slider.host.scaleFactor
    property Item handleItem: Rectangle {
        anchors.fill: parent
        radius: 15 * slider.s
        color: slider.pressed ? "#f0f0f0" : "#ffffff"
        border.color: "#c7c8ca"
    }
    property Item backgroundItem: null
    signal released()

    stepSize: 1
    wheelEnabled: true
    hoverEnabled: toolTipText !== ""
    implicitHeight: Style.control.height

    onPressedChanged: if (!pressed) released()
    onActiveFocusChanged: slider.host.setInputCapture(activeFocus ? QmlWindow.InputCapture.Slider : QmlWindow.InputCapture.None)

    handle: Item {
        width: 12 * slider.s
        height: 12 * slider.s
        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
        y: slider.topPadding + (slider.availableHeight - height) / 2
        data: [slider.handleItem]
    }
    background: Item {
        x: slider.leftPadding
        y: slider.topPadding + (slider.availableHeight - height) / 2
        width: slider.availableWidth
        height: 2 * slider.s
        Rectangle {
            anchors.fill: parent
            color: "#c7c8ca"
        }
        Rectangle {
            width: slider.visualPosition * parent.width
            height: parent.height
            color: Style.color.highlight
        }
        Item {
            anchors.fill: parent
            data: slider.backgroundItem ? [slider.backgroundItem] : []
        }
    }
    QELToolTip {
        visible: slider.hovered && slider.toolTipText !== ""
        text: slider.toolTipText
    }
}
