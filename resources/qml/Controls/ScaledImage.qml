import QtQuick 2.15

// An image at the size the window's scale asks for, reloaded when the scale changes.
Item {
    id: root
    property string source: ""
    property alias sourceSize: image.sourceSize
    property alias fillMode: image.fillMode
    // Changed on a scale change so that the image cache loads the other scale's file.
    property string reloadStamp: ""

    implicitWidth: image.sourceSize.width / backend.devicePixelRatio
    implicitHeight: image.sourceSize.height / backend.devicePixelRatio

    Image {
        id: image
        anchors.fill: parent
        smooth: true
        antialiasing: true
        fillMode: Image.PreserveAspectFit
        source: root.source !== "" ? backend.imagePath(root.source) + root.reloadStamp : ""
    }
    Connections {
        target: backend
        function onScaleFactorChanged() {
            // The implicit size follows the new file's size through its binding.
            if (root.source !== "")
                root.reloadStamp = "#" + Date.now()
        }
    }
}
