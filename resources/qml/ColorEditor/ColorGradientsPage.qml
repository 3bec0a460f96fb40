pragma ComponentBehavior: Bound
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

// The gradient rows; pinning one makes it the editor's pinned gradient and goes back.
Item {
    id: page
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    signal done()
    readonly property real s: page.editor.scaleFactor
    readonly property var rows: [
        { text: qsTr("Hue"), property: "hueGradientColors", value: ColorEditor.PinnedHue,
          tip: qsTr("Colors calculated from hue values around the current color's hue.") },
        { text: qsTr("Saturation"), property: "saturationGradientColors", value: ColorEditor.PinnedSaturation,
          tip: qsTr("A range of colors with decreasing saturation value calculated from the current color.") },
        { text: qsTr("Lightness"), property: "lightnessGradientColors", value: ColorEditor.PinnedLightness,
          tip: qsTr("A range of colors with decreasing lightness value calculated from the current color.") },
        { text: qsTr("Complementary"), property: "complementaryGradientColors", value: ColorEditor.PinnedComplementary,
          tip: qsTr("A range of complementary colors around the current color.") },
        { text: qsTr("Grayscale"), property: "grayscaleGradientColors", value: ColorEditor.PinnedGrayscale,
          tip: qsTr("A range of grayscale colors derived from the current color.") }
    ]
    readonly property int customIndex: page.editor.pinnedGradient >= ColorEditor.PinnedCustom1
                                       && page.editor.pinnedGradient <= ColorEditor.PinnedCustom4
                                       ? page.editor.pinnedGradient - ColorEditor.PinnedCustom1 : -1
    readonly property bool pinnedIsUserGradient: customIndex >= 0 && customIndex < page.editor.userGradients.colors.length
    readonly property var pinnedRow: {
        for (let i = 0; i < rows.length; ++i)
            if (rows[i].value === page.editor.pinnedGradient)
                return rows[i]
        if (page.editor.pinnedGradient === ColorEditor.PinnedColorHistory)
            return { text: qsTr("Color History"), property: "", value: ColorEditor.PinnedColorHistory,
                     tip: qsTr("A list of previously used colors.") }
        return rows[0]
    }
    readonly property string pinnedText: pinnedIsUserGradient ? qsTr("User Gradient %1").arg(customIndex + 1) : pinnedRow.text
    readonly property string pinnedToolTip: pinnedIsUserGradient ? qsTr("User-defined gradient.") : pinnedRow.tip
    readonly property var pinnedColors: pinnedIsUserGradient ? page.editor.userGradients.colors[customIndex]
                                        : pinnedRow.property === "" ? page.editor.colorHistory.colors
                                        : page.editor[pinnedRow.property]

    function pin(value) {
        if (page.editor.pinnedGradient !== value)
            page.editor.pinnedGradient = value
        page.done()
    }

    // The rows are made when the page is first shown; the pinned row above is all the main page reads.
    property bool shown: false
    onVisibleChanged: if (visible) shown = true

    ButtonGroup { id: group }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12 * page.s
        spacing: 4 * page.s
        FlatIconButton {
            text: qsTr("Back")
            textIsOnRightSide: true
            icon.source: "qrc:/Images/QColorEditor/back.png"
            toolTip: qsTr("Go back to the main page.")
            onClicked: page.done()
        }
        QELText {
            text: qsTr("Color Gradient")
            font: Style.font.large
            color: Style.text.color.strongest
        }
        Repeater {
            model: page.shown ? page.rows : []
            ColorGradientsPageRow {
                required property var modelData
                Layout.fillWidth: true
                exclusiveGroup: group
                text: modelData.text
                toolTip: modelData.tip
                colors: page.editor[modelData.property]
                value: modelData.value
                onPinRequested: (v) => page.pin(v)
            }
        }
        HorizontalSeparatorLine {}
        QELText {
            text: qsTr("Custom Gradients")
            font: Style.font.small
            color: Style.text.color.strong
        }
        UserGradients {
            Layout.fillWidth: true
            spacing: 8 * page.s
            pinnable: true
            exclusiveGroup: group
            onColorsSelected: (index) => {
                console.log("pinned changed in user gradients", ColorEditor.PinnedCustom1 + index, index)
                page.pin(ColorEditor.PinnedCustom1 + index)
            }
        }
        HorizontalSeparatorLine {}
        ColorGradientsPageRow {
            Layout.fillWidth: true
            exclusiveGroup: group
            text: qsTr("Color History")
            toolTip: qsTr("A list of previously used colors.")
            colors: page.editor.colorHistory.colors
            value: ColorEditor.PinnedColorHistory
            onPinRequested: (v) => page.pin(v)
        }
        Item { Layout.fillHeight: true }
    }
}
