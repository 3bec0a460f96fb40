import QtQuick 2.15
import Controls 1.0

// The frame around a selected item.
Rectangle {
    id: root
    // The hosting window, the context property "backend", by its type.
    readonly property QmlWindow host: backend // qmllint disable unqualified
    property int borderSize: 2
    color: "transparent"
    border.color: Style.color.highlight
    border.width: borderSize * root.host.scaleFactor
    radius: 3 * root.host.scaleFactor
}
