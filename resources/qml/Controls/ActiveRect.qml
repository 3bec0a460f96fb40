import QtQuick 2.15

// The frame around a selected item.
Rectangle {
    property int borderSize: 2
    color: "transparent"
    border.color: Style.color.highlight
    border.width: borderSize * backend.scaleFactor
    radius: 3 * backend.scaleFactor
}
