import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

AbstractButton {
    id: button
    property string toolTip: ""
    property bool textIsOnRightSide: false

    font: Style.font.medium
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    hoverEnabled: true

    contentItem: RowLayout {
        id: row
        spacing: 4 * backend.scaleFactor
        QELText {
            text: button.text
            font: button.font
            visible: button.text !== "" && !button.textIsOnRightSide
                     && (button.display === AbstractButton.TextOnly || button.display === AbstractButton.TextBesideIcon)
        }
        ScaledImage {
            id: image
            source: button.icon.source.toString()
            Layout.preferredWidth: implicitWidth
            Layout.preferredHeight: implicitHeight
            opacity: button.enabled ? 1.0 : 0.5
        }
        QELText {
            text: button.text
            font: button.font
            visible: button.text !== "" && button.textIsOnRightSide
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        acceptedButtons: Qt.NoButton
    }
    QELToolTip {
        visible: button.hovered && button.toolTip !== ""
        text: button.toolTip
    }
}
