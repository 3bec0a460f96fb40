pragma ComponentBehavior: Bound
import QtQuick 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

// The main page: the two tabs under their header.
Item {
    id: page
    readonly property var host: backend // qmllint disable unqualified
    readonly property real s: host.scaleFactor
    property int currentTab: 0
    signal openLibrary()
    signal openExtraction(int slot)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Item {
            id: header
            Layout.fillWidth: true
            Layout.preferredHeight: 32 * page.s
            Canvas {
                id: tabCanvas
                anchors.fill: parent
                property int tab: page.currentTab
                onTabChanged: requestPaint()
                onWidthChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    const m = 8 * page.s, top = 0.5, bottom = height - 1.5
                    ctx.reset()
                    ctx.fillStyle = "#FFE1E1E3"
                    ctx.fillRect(0, 0, width, height)
                    ctx.beginPath()
                    if (tab === 0) {
                        ctx.moveTo(0, top); ctx.lineTo(width / 2 - m / 2, top)
                        ctx.lineTo(width / 2 + m / 2, bottom); ctx.lineTo(width - 1, bottom)
                    } else {
                        ctx.moveTo(0, bottom); ctx.lineTo(width / 2 - m / 2, bottom)
                        ctx.lineTo(width / 2 + m / 2, top); ctx.lineTo(width - 1, top)
                    }
                    ctx.lineTo(width - 1, height); ctx.lineTo(0, height); ctx.closePath()
                    ctx.fillStyle = "#FFFFFFFF"
                    ctx.fill()
                    ctx.strokeStyle = "#FFC3C4C8"
                    ctx.lineWidth = 1
                    ctx.stroke()
                }
            }
            Repeater {
                model: [{ tip: qsTr("Palettes"), icon: "color_sets" }, { tip: qsTr("Images"), icon: "color_from_image" }]
                delegate: Item {
                    id: tabHalf
                    required property var modelData
                    required property int index
                    x: index * header.width / 2
                    width: header.width / 2
                    height: header.height
                    FlatIconButton {
                        anchors.centerIn: parent
                        toolTip: tabHalf.modelData.tip
                        opacity: page.currentTab === tabHalf.index ? 1.0 : 0.5
                        icon.source: "qrc:/Images/QColorEditor/" + tabHalf.modelData.icon
                                     + (page.currentTab === tabHalf.index ? "_active.png" : ".png")
                        onClicked: page.currentTab = tabHalf.index
                    }
                    MouseArea {
                        anchors.fill: parent
                        z: -1
                        cursorShape: Qt.PointingHandCursor
                        onClicked: page.currentTab = tabHalf.index
                    }
                }
            }
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: page.currentTab
            ColorSetView {
                onOpenLibrary: page.openLibrary()
            }
            ColorFromImageView {
                onOpenExtraction: function(slot) { page.openExtraction(slot) }
            }
        }
    }
}
