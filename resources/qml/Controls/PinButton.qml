import QtQuick 2.15
import QtQuick.Controls 2.15

FlatIconButton {
    id: pin
    property ButtonGroup exclusiveGroup: null
    ButtonGroup.group: exclusiveGroup
    checkable: true
    icon.source: checked ? "qrc:/Images/QColorEditor/color_pin_button_active.png"
                         : "qrc:/Images/QColorEditor/color_pin_button.png"
}
