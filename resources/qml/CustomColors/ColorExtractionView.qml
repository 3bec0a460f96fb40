pragma ComponentBehavior: Bound
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

// The extraction page: up to sixty colours of a picture, by frequency or brightness, merged where they
// are alike, into a palette of an existing set or of a new one. Settings changes within 300 ms lead to
// one extraction.
Item {
    id: page
    objectName: "colorExtractionView"
    readonly property var host: backend // qmllint disable unqualified
    readonly property real s: host.scaleFactor
    readonly property var images: host.colorImages
    readonly property var sets: host.colorSets
    property int imageIndex: -1
    property var extractedColors: []
    property bool extracting: false
    property int requestCount: 0
    signal done()

    // The tolerance handed to the model: 5 % at the slider's lowest position up to 100 % at its highest.
    function toleranceFor(value) {
        return Math.floor(5 + value / (toleranceSlider.to - toleranceSlider.from) * (100 - 5))
    }
    function requestExtraction() { timer.restart() }
    function rebuild() {
        const names = [qsTr("New Set")]
        const list = page.sets ? page.sets.list : []
        for (let i = 0; i < list.length; ++i)
            names.push(list[i].localizedName !== "" ? list[i].localizedName : qsTr("Set %1").arg(i + 1))
        setChoice.model = names
        setChoice.currentIndex = 0
        nameInput.text = ""
        rebuildPalettes()
        requestExtraction()
    }
    function rebuildPalettes() {
        const names = []
        const set = setChoice.currentIndex > 0 ? page.sets.list[setChoice.currentIndex - 1] : null
        for (let i = 0; i < 12; ++i) {
            const palette = set ? set.palettes[i] : null
            names.push(palette && palette.localizedName !== "" ? palette.localizedName : qsTr("Palette %1").arg(i + 1))
        }
        paletteChoice.model = names
        paletteChoice.currentIndex = 0
        if (!set)
            nameInput.forceActiveFocus()
    }
    readonly property string okReason: extracting ? qsTr("Please wait for the extraction to finish.")
        : extractedColors.length === 0 ? qsTr("No extracted colors, please change the settings so that colors are extracted.")
        : (setChoice.currentIndex === 0 && nameInput.text === "") ? qsTr("Please enter a name for the new color set.")
        : ""

    onVisibleChanged: if (visible) rebuild()

    Timer {
        id: timer
        objectName: "extractionTimer"
        interval: 300
        onTriggered: {
            if (!page.visible)
                return
            page.requestCount += 1
            page.images.extractColorsFromImage(page.imageIndex, maxSpin.value, methodChoice.currentValue,
                                               mergeChoice.currentValue, page.toleranceFor(toleranceSlider.value))
        }
    }
    Connections {
        target: page.images
        function onColorsExtracted(colors) { page.extractedColors = colors }
        function onExtractionStateChanged(running) { page.extracting = running }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        contentHeight: column.height + 24 * page.s
        ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
        ColumnLayout {
            id: column
            x: 12 * page.s
            y: 12 * page.s
            width: scroller.width - 24 * page.s
            spacing: 10 * page.s
            FlatIconButton {
                text: qsTr("Back")
                textIsOnRightSide: true
                display: AbstractButton.TextBesideIcon
                icon.source: "qrc:/Images/QColorEditor/back.png"
                onClicked: page.done()
            }
            HorizontalSeparatorLine { Layout.fillWidth: true }
            QELText { text: qsTr("Extract To") }
            QELComboBox {
                id: setChoice
                objectName: "setChoice"
                Layout.fillWidth: true
                toolTipText: qsTr("The color set to extract into.")
                onActivated: { page.rebuildPalettes(); page.requestExtraction() }
            }
            QELTextInput {
                id: nameInput
                objectName: "newSetName"
                Layout.fillWidth: true
                visible: setChoice.currentIndex === 0
                borderless: false
                font: Style.font.medium
                placeholderText: qsTr("Untitled")
                toolTipText: qsTr("The name of the new color set.")
            }
            QELComboBox {
                id: paletteChoice
                Layout.fillWidth: true
                toolTipText: qsTr("Selects the palette of the set to extract the colors into.")
                onActivated: page.requestExtraction()
            }
            HorizontalSeparatorLine { Layout.fillWidth: true }
            QELText { text: qsTr("Maximum Colors") }
            RowLayout {
                Layout.fillWidth: true
                QELSlider {
                    id: maxSlider
                    Layout.fillWidth: true
                    from: 1
                    to: 60
                    stepSize: 1
                    value: 12
                    toolTipText: qsTr("Sets the maximum number of colors to extract.")
                    onMoved: { maxSpin.value = value; page.requestExtraction() }
                }
                QELSpinbox {
                    id: maxSpin
                    from: 1
                    to: 60
                    value: 12
                    toolTipText: qsTr("Sets the maximum number of colors to extract.")
                    onValueModified: { maxSlider.value = value; page.requestExtraction() }
                }
            }
            HorizontalSeparatorLine { Layout.fillWidth: true }
            QELText { text: qsTr("Extraction Method") }
            QELComboBox {
                id: methodChoice
                Layout.fillWidth: true
                textRole: "text"
                valueRole: "value"
                toolTipText: qsTr("Defines how to sort the extracted colors.")
                model: [
                    { text: qsTr("Most Frequent"), value: TpCustomColorImages.Frequency },
                    { text: qsTr("Brightest"), value: TpCustomColorImages.Brightest },
                    { text: qsTr("Darkest"), value: TpCustomColorImages.Darkest }
                ]
                onActivated: page.requestExtraction()
            }
            QELText { text: qsTr("Merge Method") }
            QELComboBox {
                id: mergeChoice
                Layout.fillWidth: true
                textRole: "text"
                valueRole: "value"
                currentIndex: 1
                toolTipText: qsTr("Selects the color attribute which is used to test for equality of colors.")
                model: [
                    { text: qsTr("No Merge"), value: TpCustomColorImages.DontMerge },
                    { text: qsTr("RGB Difference"), value: TpCustomColorImages.RGB },
                    { text: qsTr("Hue Difference"), value: TpCustomColorImages.Hue },
                    { text: qsTr("Lightness Difference"), value: TpCustomColorImages.Lightness },
                    { text: qsTr("Saturation Difference"), value: TpCustomColorImages.Saturation }
                ]
                onActivated: page.requestExtraction()
            }
            RowLayout {
                Layout.fillWidth: true
                QELSlider {
                    id: toleranceSlider
                    objectName: "toleranceSlider"
                    Layout.fillWidth: true
                    from: 1
                    to: 100
                    stepSize: 1
                    value: 5
                    toolTipText: qsTr("Colors are considered to be equal when the difference between them is no more than the percentage specified here.")
                    onValueChanged: { toleranceSpin.value = value; page.requestExtraction() }
                }
                QELSpinbox {
                    id: toleranceSpin
                    from: 1
                    to: 100
                    value: 5
                    toolTipText: qsTr("Colors are considered to be equal when the difference between them is no more than the percentage specified here.")
                    textFromValue: function(value) { return qsTr("%1 %").arg(value) }
                    valueFromText: function(text) { return parseInt(text.replace("%", "")) }
                    onValueModified: toleranceSlider.value = value
                }
            }
            HorizontalSeparatorLine { Layout.fillWidth: true }
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(chips.height, 20 * page.s)
                Flow {
                    id: chips
                    objectName: "extractedChips"
                    width: parent.width
                    spacing: 2 * page.s
                    Repeater {
                        model: page.extractedColors
                        delegate: Rectangle {
                            id: chip
                            required property color modelData
                            width: 17 * page.s
                            height: 17 * page.s
                            radius: 2 * page.s
                            color: modelData
                            border.color: Style.border.color.light
                            border.width: 1
                            MouseArea {
                                id: chipMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: page.host.selectedColor = chip.modelData
                            }
                            QELToolTip {
                                visible: chipMouse.containsMouse
                                text: chip.modelData.toString()
                            }
                        }
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    color: "white"
                    opacity: 0.95
                    visible: page.extracting
                    QELText {
                        anchors.centerIn: parent
                        text: qsTr("Extracting %1 %").arg(page.images.extractionProgress)
                    }
                }
            }
            HorizontalSeparatorLine { Layout.fillWidth: true }
            QEButton {
                objectName: "extractOk"
                Layout.fillWidth: true
                text: qsTr("OK")
                enabled: page.okReason === ""
                toolTipText: page.okReason !== "" ? page.okReason : qsTr("Accept the extracted colors.")
                onClicked: {
                    if (setChoice.currentIndex === 0)
                        page.sets.createColorSetAndPalette(nameInput.text, paletteChoice.currentIndex, page.extractedColors)
                    else
                        page.sets.replaceColorSetPalette(setChoice.currentIndex - 1, paletteChoice.currentIndex, page.extractedColors)
                    page.done()
                }
            }
        }
    }
}
