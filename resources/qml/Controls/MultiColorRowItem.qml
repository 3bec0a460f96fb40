import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

// A named strip of colours with a pin.
ColumnLayout {
    id: root
    // The hosting window, the context property "backend", by its type.
    readonly property QmlWindow host: backend // qmllint disable unqualified
    property ButtonGroup exclusiveGroup: null
    property alias text: label.text
    property alias colors: strip.colors
    property alias pinned: pin.checked
    property alias pinnable: pin.visible
    property string toolTip: ""
    property int tileSize: 12 * root.host.scaleFactor
    signal rowPinned()
    signal rowUnpinned()
    signal colorSelected(color selected)

    spacing: 0

    HoverHandler {
        id: hover
    }
    QELToolTip {
        visible: hover.hovered && root.toolTip !== ""
        text: root.toolTip
    }
    QELText {
        id: label
        Layout.fillWidth: true
        font: Style.font.small
        color: Style.text.color.strongest
    }
    RowLayout {
        Layout.fillWidth: true
        ColorArrayRect {
            id: strip
            Layout.fillWidth: true
            Layout.preferredHeight: root.tileSize
            Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
            onColorSelected: (c) => root.colorSelected(c)
        }
        PinButton {
            id: pin
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            exclusiveGroup: root.exclusiveGroup
            toolTip: qsTr("Select this set of colors.")
            onCheckedChanged: checked ? root.rowPinned() : root.rowUnpinned()
        }
    }
}
