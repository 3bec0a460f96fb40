pragma ComponentBehavior: Bound
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

// The five harmonies; pinning one makes it the editor's harmony mode and goes back.
Item {
    id: page
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    signal done()
    readonly property real s: page.editor.scaleFactor
    readonly property var rows: [
        { text: qsTr("Complementary"), property: "complementaryColor", mode: ColorEditor.Complementary,
          tip: qsTr("Displays the complementary color calculated from the current color.") },
        { text: qsTr("Split Complementary"), property: "splitComplementaryColors", mode: ColorEditor.SplitComplementary,
          tip: qsTr("Displays the split complementary color calculated from the current color.") },
        { text: qsTr("Analogous"), property: "analogousColors", mode: ColorEditor.Analogous,
          tip: qsTr("Displays the analogous colors calculated from the current color.") },
        { text: qsTr("Triadic"), property: "triadicColors", mode: ColorEditor.Triadic,
          tip: qsTr("Displays the triadic colors calculated from the current color.") },
        { text: qsTr("Tetradic"), property: "tetradicColors", mode: ColorEditor.Tetradic,
          tip: qsTr("Displays the tetradic colors calculated from the current color.") }
    ]
    readonly property var pinnedRow: {
        for (let i = 0; i < rows.length; ++i)
            if (rows[i].mode === page.editor.harmonyMode)
                return rows[i]
        return rows[0]
    }
    readonly property string pinnedText: pinnedRow.text
    readonly property string pinnedToolTip: pinnedRow.tip
    readonly property var pinnedColors: page.editor[pinnedRow.property]

    // The rows are made when the page is first shown; the pinned row above is all the main page reads.
    property bool shown: false
    onVisibleChanged: if (visible) shown = true

    ButtonGroup { id: group }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12 * page.s
        spacing: 8 * page.s
        FlatIconButton {
            text: qsTr("Back")
            textIsOnRightSide: true
            icon.source: "qrc:/Images/QColorEditor/back.png"
            toolTip: qsTr("Go back to the main page.")
            onClicked: page.done()
        }
        QELText {
            text: qsTr("Color Harmony")
            font: Style.font.large
            color: Style.text.color.strongest
        }
        Repeater {
            model: page.shown ? page.rows : []
            MultiColorRowItem {
                id: harmonyRow
                required property var modelData
                Layout.fillWidth: true
                exclusiveGroup: group
                text: modelData.text
                toolTip: modelData.tip
                colors: page.editor[modelData.property]
                pinned: page.editor.harmonyMode === modelData.mode
                onColorSelected: pinned = true
                onRowPinned: {
                    if (page.editor.harmonyMode !== modelData.mode)
                        page.editor.harmonyMode = modelData.mode
                    page.done()
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
