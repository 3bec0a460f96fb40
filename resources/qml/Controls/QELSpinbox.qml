import QtQuick 2.15
import Controls 1.0
import QtQuick.Controls 2.15

SpinBox {
    id: spin
    // The hosting window, the context property "backend", by its type.
    readonly property QmlWindow host: backend // qmllint disable unqualified
    property string toolTipText: ""
    readonly property real s: spin.host.scaleFactor

    clip: true
    editable: true
    padding: 0
    spacing: 0
    value: 155
    from: 0
    to: 255
    focusPolicy: Qt.TabFocus
    wrap: false
    wheelEnabled: true
    font: Style.font.normal
    hoverEnabled: toolTipText !== ""
    implicitHeight: Style.control.height

    onActiveFocusChanged: spin.host.setInputCapture(activeFocus ? QmlWindow.InputCapture.Full : QmlWindow.InputCapture.None)

    background: Rectangle {
        border.width: 1
        border.color: Style.border.color.light
        radius: 3 * spin.s
    }
    contentItem: QELTextInput {
        z: 2
        text: spin.displayText
        font: spin.font
        color: spin.palette.text
        selectionColor: spin.palette.highlight
        selectedTextColor: spin.palette.highlightedText
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        readOnly: !spin.editable
        validator: spin.validator
        inputMethodHints: spin.inputMethodHints
        onEditingFinished: {
            const v = spin.valueFromText(text, spin.locale)
            if (!isNaN(v) && v !== spin.value) {
                spin.value = Math.max(spin.from, Math.min(spin.to, v))
                spin.valueModified()
            }
        }
    }
    up.indicator: Rectangle {
        x: spin.width - width - 1
        y: 1
        height: spin.height / 2 - 1
        implicitWidth: 12 * spin.s
        radius: 1.7 * spin.s
        clip: true
        color: spin.up.pressed ? spin.palette.button : "transparent"
        Image {
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: -2 * spin.s
            source: spin.host.imagePath("qrc:/qt-project.org/imports/QtQuick/Controls/Fusion/images/arrow.png")
            rotation: 180
            opacity: spin.enabled ? 1.0 : 0.5
        }
        MouseArea {
            anchors.fill: parent
            onClicked: { spin.increase(); spin.valueModified() }
        }
    }
    down.indicator: Rectangle {
        x: spin.width - width - 1
        y: spin.height / 2
        height: spin.height / 2 - 1
        implicitWidth: 12 * spin.s
        radius: 1.7 * spin.s
        clip: true
        color: spin.down.pressed ? spin.palette.button : "transparent"
        Image {
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: -2 * spin.s
            source: spin.host.imagePath("qrc:/qt-project.org/imports/QtQuick/Controls/Fusion/images/arrow.png")
            opacity: spin.enabled ? 1.0 : 0.5
        }
        MouseArea {
            anchors.fill: parent
            onClicked: { spin.decrease(); spin.valueModified() }
        }
    }
    QELToolTip {
        visible: spin.hovered && spin.toolTipText !== ""
        text: spin.toolTipText
    }
}
