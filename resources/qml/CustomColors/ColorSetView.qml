pragma ComponentBehavior: Bound
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

// The Palettes tab: the current set's palettes on the left, the current palette's colours on the right.
// Swatches are rearranged, copied between palettes and deleted by dragging.
Item {
    id: view
    objectName: "colorSetView"
    readonly property var host: backend // qmllint disable unqualified
    readonly property real s: host.scaleFactor
    readonly property var sets: host.colorSets
    readonly property var currentSet: sets ? sets.currentSet : null
    readonly property var currentPalette: currentSet ? currentSet.currentPalette : null
    property bool swatchDragging: false
    signal openLibrary()

    // What a drop carries: the colour and, from a swatch of this page, its indices (NaN otherwise).
    function extractDropData(drop) {
        const source = drop.source
        let color = drop.hasText ? drop.getDataAsString("qel/color") : ""
        if (color === "" && source && source.color !== undefined)
            color = source.color
        let colorIndex = parseInt(drop.getDataAsString("qel/colorIndex"))
        if (isNaN(colorIndex) && source && source.colorIndex !== undefined)
            colorIndex = source.colorIndex
        let paletteIndex = parseInt(drop.getDataAsString("qel/paletteIndex"))
        if (isNaN(paletteIndex) && source && source.paletteIndex !== undefined)
            paletteIndex = source.paletteIndex
        return { color: color, colorIndex: colorIndex, paletteIndex: paletteIndex }
    }

    // A drop before the swatch at target: a move within the palette takes the source out first, so a
    // full palette stays within its limit.
    function insertBefore(palette, target, color, sourceIndex, isMove) {
        if (!palette || !(isMove || palette.canAddColor))
            return
        if (isMove && !isNaN(sourceIndex)) {
            if (sourceIndex < target)
                target -= 1
            palette.removeColorAt(sourceIndex)
        }
        palette.insertColorAt(target, color)
    }

    // A drop on a swatch: a move exchanges the two colours, a copy overwrites the target.
    function dropOnSwatch(palette, target, color, sourceIndex, isMove) {
        if (!palette)
            return
        if (isMove && !isNaN(sourceIndex)) {
            const old = palette.colorAt(target)
            palette.setColorAt(target, color)
            palette.setColorAt(sourceIndex, old)
        } else {
            palette.setColorAt(target, color)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        CustomColorsSubToolbar {
            CircularColorIndicator { id: indicator }
            Item { Layout.fillWidth: true }
            FlatIconButton {
                id: deleteButton
                visible: view.swatchDragging
                icon.source: "qrc:/Images/QColorEditor/" + (deleteDrop.containsDrag ? "delete_color_active.png" : "delete_color.png")
                DropArea {
                    id: deleteDrop
                    anchors.fill: parent
                    keys: ["qel/color"]
                    onDropped: function(drop) {
                        view.swatchDragging = false
                        const data = view.extractDropData(drop)
                        if (!isNaN(data.colorIndex) && view.currentPalette)
                            view.currentPalette.removeColorAt(data.colorIndex)
                        drop.accept()
                    }
                }
            }
            Item { Layout.fillWidth: true }
            FlatIconButton {
                objectName: "libraryButton"
                toolTip: qsTr("Library")
                icon.source: "qrc:/Images/QColorEditor/palette_library_toggle.png"
                onClicked: view.openLibrary()
            }
        }
        HorizontalSeparatorLine { Layout.fillWidth: true }
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 46 * view.s
            Layout.leftMargin: 10 * view.s
            Layout.rightMargin: 10 * view.s
            spacing: 11 * view.s
            FlatIconButton {
                icon.source: "qrc:/Images/QColorEditor/back.png"
                enabled: view.sets && !view.sets.isCurrentFirst
                opacity: enabled ? 1 : 0
                onClicked: view.sets.currentIndex = view.sets.currentIndex - 1
            }
            QELTextInput {
                Layout.fillWidth: true
                font: Style.font.large
                color: Style.text.color.strong
                horizontalAlignment: TextInput.AlignHCenter
                clip: true
                selectTextOnFocusGained: true
                text: view.currentSet ? (view.currentSet.localizedName !== "" ? view.currentSet.localizedName : qsTr("Unnamed")) : ""
                onTextEdited: if (view.currentSet) view.currentSet.localizedName = text
            }
            FlatIconButton {
                icon.source: "qrc:/Images/QColorEditor/forward.png"
                enabled: view.sets && !view.sets.isCurrentLast
                opacity: enabled ? 1 : 0
                onClicked: view.sets.currentIndex = view.sets.currentIndex + 1
            }
        }
        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 8 * view.s
            Layout.rightMargin: 8 * view.s
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentHeight: Math.max(paletteColumn.height, colorArea.height)
            ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
            Row {
                width: scroller.width
                spacing: 8 * view.s
                Item {
                    id: paletteColumn
                    width: paletteTiles.width + 5 * view.s
                    height: paletteTiles.height + 15 * view.s
                    Column {
                        id: paletteTiles
                        x: 5 * view.s
                        y: 5 * view.s
                        spacing: 6 * view.s
                        Repeater {
                            model: view.currentSet ? view.currentSet.palettes : []
                            delegate: ColorPaletteTile {
                                id: paletteTile
                                required property var modelData
                                required property int index
                                palette: modelData
                                paletteIndex: index
                                selected: view.currentSet && view.currentSet.currentIndex === index
                                hovered: tileDrop.containsDrag
                                onPicked: view.currentSet.currentIndex = index
                                DropArea {
                                    id: tileDrop
                                    anchors.fill: parent
                                    keys: ["qel/color"]
                                    onDropped: function(drop) {
                                        view.swatchDragging = false
                                        const data = view.extractDropData(drop)
                                        if (!paletteTile.palette.canAddColor)
                                            return
                                        if (!isNaN(data.colorIndex) && !isNaN(data.paletteIndex))
                                            view.currentSet.palettes[data.paletteIndex].removeColorAt(data.colorIndex)
                                        paletteTile.palette.addColor(data.color)
                                        drop.accept()
                                    }
                                }
                            }
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        z: -1
                        function pick(y) {
                            const item = paletteTiles.childAt(5 * view.s, y - paletteTiles.y)
                            const tile = item ? (item as ColorPaletteTile) : null
                            if (tile && tile.paletteIndex >= 0)
                                view.currentSet.currentIndex = tile.paletteIndex
                        }
                        onPressed: function(mouse) { pick(mouse.y) }
                        onPositionChanged: function(mouse) { if (pressed) pick(mouse.y) }
                    }
                }
                Item {
                    id: colorArea
                    width: scroller.width - paletteColumn.width - 8 * view.s
                    height: areaColumn.height + 10 * view.s
                    DropArea {
                        id: areaDrop
                        anchors.fill: parent
                        keys: ["qel/color"]
                        onDropped: function(drop) {
                            view.swatchDragging = false
                            const data = view.extractDropData(drop)
                            if (!view.currentPalette || !view.currentPalette.canAddColor)
                                return
                            view.currentPalette.addColor(data.color)
                            if (drop.proposedAction === Qt.MoveAction && !isNaN(data.colorIndex))
                                view.currentPalette.removeColorAt(data.colorIndex)
                            drop.accept()
                        }
                    }
                    Column {
                        id: areaColumn
                        width: parent.width
                        spacing: 4 * view.s
                        QELTextInput {
                            width: parent.width
                            font: Style.font.normal
                            color: Style.text.color.light
                            placeholderText: qsTr("Unnamed")
                            selectTextOnFocusGained: true
                            text: view.currentPalette ? view.currentPalette.localizedName : ""
                            onTextEdited: if (view.currentPalette) view.currentPalette.localizedName = text
                        }
                        Flow {
                            id: swatches
                            objectName: "swatches"
                            width: parent.width
                            spacing: 2 * view.s
                            Repeater {
                                model: view.currentPalette ? view.currentPalette.colors : null
                                delegate: Item {
                                    id: swatch
                                    required property color color
                                    required property int index
                                    width: 30 * view.s
                                    height: 30 * view.s
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 2 * view.s
                                        color: swatch.color
                                        border.color: Style.color.highlight
                                        border.width: (Qt.colorEqual(swatch.color, view.host.selectedColor) || swatchDrop.containsDrag) ? 2 * view.s : 0
                                    }
                                    Rectangle {
                                        id: dragCopy
                                        property int colorIndex: swatch.index
                                        property int paletteIndex: view.currentSet ? view.currentSet.currentIndex : -1
                                        width: parent.width
                                        height: parent.height
                                        radius: 2 * view.s
                                        color: swatch.color
                                        opacity: swatchMouse.drag.active ? 1 : 0
                                        Drag.active: swatchMouse.drag.active
                                        Drag.keys: ["qel/color", "qel/colorIndex", "qel/paletteIndex"]
                                        Drag.proposedAction: Qt.MoveAction
                                        Drag.supportedActions: Qt.MoveAction | Qt.CopyAction
                                        Drag.hotSpot.x: width
                                        Drag.hotSpot.y: height
                                    }
                                    MouseArea {
                                        id: swatchMouse
                                        anchors.fill: parent
                                        drag.target: dragCopy
                                        onPressed: {
                                            view.host.selectedColor = swatch.color
                                            dragCopy.x = mouseX - dragCopy.width
                                            dragCopy.y = mouseY - dragCopy.height
                                            view.swatchDragging = true
                                        }
                                        onReleased: {
                                            if (drag.active)
                                                dragCopy.Drag.drop()
                                            dragCopy.x = 0
                                            dragCopy.y = 0
                                            view.swatchDragging = false
                                        }
                                    }
                                    DropArea {
                                        id: swatchDrop
                                        anchors.fill: parent
                                        anchors.leftMargin: 4 * view.s
                                        keys: ["qel/color"]
                                        onDropped: function(drop) {
                                            view.swatchDragging = false
                                            const data = view.extractDropData(drop)
                                            if (drop.source === dragCopy)
                                                return
                                            view.dropOnSwatch(view.currentPalette, swatch.index, data.color, data.colorIndex,
                                                              drop.proposedAction === Qt.MoveAction)
                                            drop.accept()
                                        }
                                    }
                                    DropArea {
                                        id: insertDrop
                                        x: -4 * view.s
                                        width: 8 * view.s
                                        height: parent.height
                                        keys: ["qel/color"]
                                        Rectangle {
                                            anchors.centerIn: parent
                                            width: 2 * view.s
                                            height: parent.height
                                            color: Style.color.highlight
                                            visible: insertDrop.containsDrag
                                        }
                                        onDropped: function(drop) {
                                            view.swatchDragging = false
                                            const data = view.extractDropData(drop)
                                            view.insertBefore(view.currentPalette, swatch.index, data.color, data.colorIndex,
                                                              drop.proposedAction === Qt.MoveAction)
                                            drop.accept()
                                        }
                                    }
                                }
                            }
                            Item {
                                width: 30 * view.s
                                height: 30 * view.s
                                visible: view.currentPalette && view.currentPalette.canAddColor
                                ScaledImage {
                                    anchors.fill: parent
                                    source: "qrc:/Images/QColorEditor/colorswatch_add.png"
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    color: "transparent"
                                    border.color: Style.color.highlight
                                    border.width: 1
                                    visible: areaDrop.containsDrag
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    onEntered: indicator.startHighlight()
                                    onExited: indicator.stopHighlight()
                                    onClicked: view.currentPalette.addColor(view.host.selectedColor)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
