import QtQuick 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

// Six hexadecimal digits of the shown colour; Return makes them the active colour, Escape restores.
Rectangle {
    id: field
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    property color shownColor: "white"
    signal requestUpdateColor(color newColor)
    readonly property real s: field.editor.scaleFactor
    property string stashed: ""

    function hexOf(c) {
        const part = (v) => ("0" + Math.round(v * 255).toString(16)).slice(-2)
        return (part(c.r) + part(c.g) + part(c.b)).toUpperCase()
    }

    implicitHeight: 30 * s
    color: "white"
    border.color: "#D9DBDF"
    border.width: 1
    radius: 4 * s

    onShownColorChanged: {
        input.text = hexOf(shownColor)
        input.selectionColor = shownColor
    }
    Component.onCompleted: input.text = hexOf(shownColor)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8 * field.s
        anchors.rightMargin: 4 * field.s
        spacing: 4 * field.s
        QELText {
            text: qsTr("HEX #")
            color: "#959595"
            font: Style.font.normal
        }
        QELTextInput {
            id: input
            objectName: "hexInput"
            Layout.fillWidth: true
            color: "#2C2E31"
            font: Style.font.normalAllCaps
            inputMask: "HHHHHH"
            mouseSelectionMode: TextInput.SelectWords
            horizontalAlignment: TextInput.AlignHCenter
            onActiveFocusChanged: if (activeFocus) field.stashed = text
            Keys.onEscapePressed: {
                text = field.stashed
                focus = false
            }
            Keys.onReturnPressed: (event) => {
                if (!acceptableInput)
                    text = field.stashed
                event.accepted = false
            }
            Keys.onEnterPressed: (event) => {
                if (!acceptableInput)
                    text = field.stashed
                event.accepted = false
            }
            onAccepted: {
                const v = parseInt(text, 16)
                field.requestUpdateColor(Qt.rgba(((v >> 16) & 255) / 255, ((v >> 8) & 255) / 255, (v & 255) / 255, 1))
            }
        }
        FlatIconButton {
            icon.source: "qrc:/Images/QColorEditor/clipboard_copy.png"
            enabled: input.acceptableInput
            onClicked: {
                input.selectAll()
                input.copy()
            }
        }
    }
}
