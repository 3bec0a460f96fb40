import QtQuick 2.15
import QtQuick.Controls 2.15

ComboBox {
    id: combo
    property string toolTipText: ""
    readonly property real s: backend.scaleFactor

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
        width: ListView.view ? ListView.view.width : combo.width
        font.weight: combo.currentIndex === index ? Font.DemiBold : Font.Normal
        font.pixelSize: combo.font.pixelSize
        highlighted: combo.highlightedIndex === index
        icon.width: 5 * combo.s
        icon.height: 5 * combo.s
        spacing: 8 * combo.s
        icon.source: combo.currentIndex !== index ? backend.imagePath("qrc:/Images/Menu/menu_selected_blank.png")
                     : highlighted ? backend.imagePath("qrc:/Images/Menu/menu_selected_hover.png")
                     : backend.imagePath("qrc:/Images/Menu/menu_selected_normal.png")
        text: combo.textRole ? (Array.isArray(combo.model) ? modelData[combo.textRole] : model[combo.textRole]) : modelData
    }
    indicator: Image {
        id: arrow
        source: backend.imagePath("qrc:/Images/BrushProperty/BrushProperty_dropdown_arrow.png")
        x: combo.mirrored ? combo.padding : combo.width - width - combo.rightPadding + combo.spacing
        y: combo.topPadding + (combo.availableHeight - height) / 2
    }
    QELToolTip {
        visible: combo.hovered && combo.toolTipText !== ""
        text: combo.toolTipText
    }
}
