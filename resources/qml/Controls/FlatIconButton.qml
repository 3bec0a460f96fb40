import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

AbstractButton {
    id: button
    // The hosting window, the context property "backend", by its type.
    readonly property QmlWindow host: backend // qmllint disable unqualified
    property string toolTip: ""
    property bool textIsOnRightSide: false

    font: Style.font.medium
    implicitWidth: contentItem.implicitWidth
    implicitHeight: contentItem.implicitHeight
    hoverEnabled: true

    contentItem: RowLayout {
        spacing: 4 * button.host.scaleFactor
        QELText {
            text: button.text
            font: button.font
            visible: button.text !== "" && !button.textIsOnRightSide
                     && (button.display === AbstractButton.TextOnly || button.display === AbstractButton.TextBesideIcon)
        }
        ScaledImage {
            source: "" + button.icon.source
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
