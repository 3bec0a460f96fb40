import QtQuick 2.15

// An image at the size the window's scale asks for, reloaded when the scale changes.
Item {
    id: root
    property string source: ""
    property alias sourceSize: image.sourceSize
    property alias fillMode: image.fillMode

    implicitWidth: image.sourceSize.width / backend.devicePixelRatio
    implicitHeight: image.sourceSize.height / backend.devicePixelRatio

    Image {
        id: image
        anchors.fill: parent
        smooth: true
        antialiasing: true
        fillMode: Image.PreserveAspectFit
        source: root.source !== "" ? backend.imagePath(root.source) : ""
    }
    Connections {
        target: backend
        function onScaleFactorChanged() {
            if (root.source !== "") {
                // The fragment makes the image cache load the other scale's file.
                image.source = backend.imagePath(root.source) + "#" + Date.now()
                root.implicitWidth = image.sourceSize.width / backend.devicePixelRatio
                root.implicitHeight = image.sourceSize.height / backend.devicePixelRatio
            }
        }
    }
}
