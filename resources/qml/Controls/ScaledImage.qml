import QtQuick 2.15
import Controls 1.0

// An image at the size the window's scale asks for, reloaded when the scale changes.
Item {
    id: root
    // The hosting window, the context property "backend", by its type.
    readonly property QmlWindow host: backend // qmllint disable unqualified
    property string source: ""
    property alias sourceSize: image.sourceSize
    property alias fillMode: image.fillMode
    // Changed on a scale change so that the image cache loads the other scale's file.
    property string reloadStamp: ""

    implicitWidth: image.sourceSize.width / root.host.devicePixelRatio
    implicitHeight: image.sourceSize.height / root.host.devicePixelRatio

    Image {
        id: image
        anchors.fill: parent
        smooth: true
        antialiasing: true
        fillMode: Image.PreserveAspectFit
        source: root.source !== "" ? root.host.imagePath(root.source) + root.reloadStamp : ""
    }
    Connections {
        target: root.host
        function onScaleFactorChanged() {
            // The implicit size follows the new file's size through its binding.
            if (root.source !== "")
                root.reloadStamp = "#" + Date.now()
        }
    }
}
