pragma ComponentBehavior: Bound
import QtQuick 2.15
import QtQuick.Controls 2.15
import Controls 1.0

ComboBox {
    id: combo
    // The hosting window, the context property "backend", by its type.
    readonly property QmlWindow host: backend // qmllint disable unqualified
    property string toolTipText: ""
    readonly property real s: combo.host.scaleFactor

    font: Style.font.normal
    popup.font: Style.font.normal
    hoverEnabled: true
    implicitHeight: Style.control.height
    leftPadding: 5 * s
    rightPadding: 5 * s

    background: Rectangle {
        color: "#f6f6f6"
        border.width: 1
        border.color: Style.border.color.light
        radius: 3 * combo.s
    }
    contentItem: QELText {
        text: combo.displayText
        font: combo.font
        color: Style.text.color.strongest
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        leftPadding: combo.leftPadding
        rightPadding: combo.rightPadding
    }
    delegate: MenuItem {
        id: row
        required property int index
        required property var modelData
        required property var model
        width: ListView.view ? ListView.view.width : combo.width
        font.weight: combo.currentIndex === index ? Font.DemiBold : Font.Normal
        font.pixelSize: combo.font.pixelSize
        highlighted: combo.highlightedIndex === index
        icon.width: 5 * combo.s
        icon.height: 5 * combo.s
        spacing: 8 * combo.s
        icon.source: combo.currentIndex !== index ? combo.host.imagePath("qrc:/Images/Menu/menu_selected_blank.png")
                     : highlighted ? combo.host.imagePath("qrc:/Images/Menu/menu_selected_hover.png")
                     : combo.host.imagePath("qrc:/Images/Menu/menu_selected_normal.png")
        text: combo.textRole ? (Array.isArray(combo.model) ? modelData[combo.textRole] : model[combo.textRole]) : modelData
    }
    indicator: Image {
        source: combo.host.imagePath("qrc:/Images/BrushProperty/BrushProperty_dropdown_arrow.png")
        x: combo.mirrored ? combo.padding : combo.width - width - combo.rightPadding + combo.spacing
        y: combo.topPadding + (combo.availableHeight - height) / 2
    }
    QELToolTip {
        visible: combo.hovered && combo.toolTipText !== ""
        text: combo.toolTipText
    }
}
