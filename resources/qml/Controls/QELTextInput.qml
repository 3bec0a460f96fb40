import QtQuick 2.15
import Controls 1.0

TextInput {
    id: input
    // The hosting window, the context property "backend", by its type.
    readonly property QmlWindow host: backend // qmllint disable unqualified
    property string toolTipText: ""
    property bool borderless: true
    property bool selectTextOnFocusGained: false
    property string placeholderText: ""
    readonly property real s: input.host.scaleFactor

    clip: true
    selectByMouse: true
    renderType: Text.QtRendering
    topPadding: borderless ? 0 : 1 * s
    bottomPadding: borderless ? 0 : 1 * s
    leftPadding: borderless ? 0 : 8 * s
    rightPadding: borderless ? 0 : 8 * s
    verticalAlignment: TextInput.AlignVCenter
    height: Style.control.height

    onAccepted: focus = false
    onActiveFocusChanged: {
        if (activeFocus) {
            input.host.setInputCapture(QmlWindow.InputCapture.Full)
            if (selectTextOnFocusGained)
                selectAll()
        } else {
            if (selectTextOnFocusGained)
                deselect()
            input.host.setInputCapture(QmlWindow.InputCapture.None)
        }
    }

    QELText {
        anchors.fill: parent
        anchors.leftMargin: input.leftPadding
        anchors.rightMargin: input.rightPadding
        anchors.topMargin: input.topPadding
        anchors.bottomMargin: input.bottomPadding
        text: input.placeholderText
        color: Style.text.color.placeholder
        font: input.font
        horizontalAlignment: input.horizontalAlignment
        verticalAlignment: Text.AlignVCenter
        visible: !input.activeFocus && input.placeholderText !== "" && input.text === ""
    }
    Rectangle {
        anchors.fill: parent
        visible: !input.borderless
        color: "transparent"
        border.width: 1
        border.color: Style.border.color.light
        radius: 3 * input.s
    }
    MouseArea {
        anchors.fill: parent
        propagateComposedEvents: true
        onPressed: (mouse) => {
            input.host.setInputCapture(QmlWindow.InputCapture.Full)
            mouse.accepted = false
        }
    }
    QELToolTip {
        visible: input.activeFocus && input.toolTipText !== ""
        text: input.toolTipText
    }
}
