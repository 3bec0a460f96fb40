import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt5Compat.GraphicalEffects // qmllint disable import

ToolTip {
    id: tip
    delay: 1000
    font: Style.font.normal
    contentItem: QELText {
        text: tip.text
        font: tip.font
        color: "#575757"
        wrapMode: Text.WordWrap
    }
    background: Item {
        Rectangle {
            anchors.fill: parent
            color: "white"
            border.width: 1
            border.color: "#767676"
        }
        DropShadow {
            // The plate above; no id in a deferred property, so that it stays deferred.
            anchors.fill: parent
            source: parent.children[0]
            horizontalOffset: 3
            verticalOffset: 3
            radius: 8.0
            samples: 17
            color: "#80000000"
            z: -1
        }
    }
}
