import QtQuick 2.15
import QtQuick.Controls 2.15

CheckBox {
    id: box
    font: Style.font.normal
    height: Style.control.height
    contentItem: QELText {
        text: box.text
        font: box.font
        opacity: box.enabled ? 1.0 : 0.3
        verticalAlignment: Text.AlignVCenter
        leftPadding: box.indicator.width + box.spacing
    }
}
