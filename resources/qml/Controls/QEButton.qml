import QtQuick 2.15
import QtQuick.Controls 2.15

// A button whose tooltip still shows while it is disabled.
Item {
    id: root
    property alias text: button.text
    property alias enabled: button.enabled
    property string toolTipText: ""
    signal clicked()

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight
    height: button.height

    Button {
        id: button
        anchors.left: parent.left
        anchors.right: parent.right
        height: Style.control.height
        font: Style.font.normal
        onClicked: root.clicked()
    }
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: root.toolTipText !== ""
        acceptedButtons: Qt.NoButton
    }
    QELToolTip {
        visible: hover.containsMouse && root.toolTipText !== ""
        text: root.toolTipText
    }
}
