import QtQuick 2.15

// The current picture: a click picks its colour, a drag picks continuously, press and hold starts the
// screen eyedropper with its magnifier.
Rectangle {
    id: area
    objectName: "imageArea"
    readonly property var host: backend // qmllint disable unqualified
    property url source: ""
    property bool hoverPicking: false
    color: "white"
    height: picture.status === Image.Ready && picture.implicitWidth > 0
            ? width / picture.implicitWidth * picture.implicitHeight : width

    Image {
        id: picture
        anchors.fill: parent
        source: area.source
        smooth: true
        cache: false
        fillMode: Image.PreserveAspectFit
    }

    function pickAt(x, y) {
        const px = Math.floor(x), py = Math.floor(y)
        area.grabToImage(function(result) { area.host.pickColorAt(px, py, result.image) })
    }

    Timer {
        id: eyeDropperDelay
        interval: 0
        onTriggered: area.host.setEyeDropperActive(true, true)
    }
    MouseArea {
        anchors.fill: parent
        enabled: String(area.source) !== ""
        cursorShape: Qt.CrossCursor
        acceptedButtons: Qt.LeftButton
        pressAndHoldInterval: 500
        preventStealing: true
        onClicked: function(mouse) { area.pickAt(mouse.x, mouse.y) }
        onPositionChanged: function(mouse) {
            if (!pressed)
                return
            area.hoverPicking = true
            area.pickAt(mouse.x, mouse.y)
        }
        onPressAndHold: {
            // The screen pick starts once this item has let the pointer go.
            if (!area.hoverPicking)
                eyeDropperDelay.start()
        }
        onReleased: area.hoverPicking = false
    }
}
