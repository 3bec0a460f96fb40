import QtQuick 2.15
import QtQuick.Controls 2.15

TabButton {
    id: tab
    focusPolicy: Qt.NoFocus
    display: AbstractButton.IconOnly
    background: Item {}
    contentItem: ScaledImage {
        source: "" + tab.icon.source
        fillMode: Image.PreserveAspectFit
    }
}
