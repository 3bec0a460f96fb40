import QtQuick 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

ColumnLayout {
    id: page
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    property ColorHarmonyPage harmonyPage: null
    property ColorGradientsPage gradientsPage: null
    signal openHarmonyPage()
    signal openGradientsPage()
    readonly property real s: page.editor.scaleFactor

    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 72 * page.s - 2 * 12 * page.s
        Layout.margins: 12 * page.s
        spacing: 7 * page.s
        ActiveColorBuffer {
            Layout.preferredWidth: 50 * page.s
            Layout.preferredHeight: 50 * page.s
            Layout.alignment: Qt.AlignTop | Qt.AlignLeft
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4 * page.s
            RowLayout {
                Layout.fillWidth: true
                MultiColorRowItem {
                    Layout.fillWidth: true
                    pinnable: false
                    text: page.harmonyPage ? page.harmonyPage.pinnedText : qsTr("Complementary")
                    toolTip: page.harmonyPage ? page.harmonyPage.pinnedToolTip : ""
                    colors: page.harmonyPage ? page.harmonyPage.pinnedColors : []
                    onColorSelected: (c) => page.editor.activeColor = c
                }
                FlatIconButton {
                    icon.source: "qrc:/Images/QColorEditor/harmony_page_button.png"
                    toolTip: qsTr("Click to select a color harmony mode.")
                    onClicked: page.openHarmonyPage()
                }
            }
            RowLayout {
                Layout.fillWidth: true
                readonly property bool userGradient: page.gradientsPage !== null && page.gradientsPage.pinnedIsUserGradient
                ColumnLayout {
                    Layout.fillWidth: true
                    visible: parent.userGradient
                    spacing: 0
                    QELText {
                        text: page.gradientsPage ? page.gradientsPage.pinnedText : ""
                        font: Style.font.small
                        color: Style.text.color.strongest
                    }
                    GradientRow {
                        Layout.fillWidth: true
                        editable: false
                        from: page.gradientsPage && page.gradientsPage.pinnedColors.length > 1 ? page.gradientsPage.pinnedColors[0] : "black"
                        to: page.gradientsPage && page.gradientsPage.pinnedColors.length > 1 ? page.gradientsPage.pinnedColors[1] : "white"
                    }
                }
                MultiColorRowItem {
                    Layout.fillWidth: true
                    visible: !parent.userGradient
                    pinnable: false
                    text: page.gradientsPage ? page.gradientsPage.pinnedText : ""
                    toolTip: page.gradientsPage ? page.gradientsPage.pinnedToolTip : ""
                    colors: page.gradientsPage ? page.gradientsPage.pinnedColors : []
                    onColorSelected: (c) => page.editor.activeColor = c
                }
                FlatIconButton {
                    icon.source: "qrc:/Images/QColorEditor/gradient_page_button.png"
                    toolTip: qsTr("Click to select a color gradient.")
                    onClicked: page.openGradientsPage()
                }
            }
        }
    }
    HorizontalSeparatorLine {}
    Item {
        id: wheelSquare
        Layout.fillWidth: true
        Layout.preferredHeight: width
        Layout.margins: 10 * page.s
        SLDiamond {
            anchors.fill: parent
            anchors.margins: 0.3 * wheelSquare.width
        }
        Item {
            id: overlay
            anchors.centerIn: parent
            width: parent.width + 2 * 10 * page.s
            height: parent.height + 2 * 10 * page.s
            z: 10
            FlatIconButton {
                objectName: "eyeDropperButton"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 2 * page.s
                visible: page.editor.eyeDropperButtonVisible
                icon.source: hovered || page.editor.eyeDropperPressed ? "qrc:/Images/QColorEditor/color_wheel_color_picker_on.png"
                                                                   : "qrc:/Images/QColorEditor/color_wheel_color_picker_off.png"
                toolTip: page.editor.colorPickerToolTip
                onClicked: page.editor.activateEyeDropper()
            }
            FlatIconButton {
                objectName: "transparencyButton"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.margins: 2 * page.s
                checkable: true
                checked: page.editor.editorMode === ColorEditor.Transparency
                visible: page.editor.eraserButtonVisible
                icon.source: page.editor.editorMode === ColorEditor.Transparency || hovered
                             ? "qrc:/Images/QColorEditor/color_wheel_use_transparent_color_on.png"
                             : "qrc:/Images/QColorEditor/color_wheel_use_transparent_color_off.png"
                toolTip: page.editor.toggleTransparentColorToolTip
                onClicked: page.editor.editorMode = page.editor.editorMode === ColorEditor.Transparency ? ColorEditor.Normal
                                                                                               : ColorEditor.Transparency
            }
            FlatIconButton {
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.margins: 2 * page.s
                checkable: true
                checked: wheel.visualizeHarmony
                onToggled: wheel.visualizeHarmony = checked
                icon.source: checked ? "qrc:/Images/QColorEditor/color_wheel_harmony_view_toggle_on.png"
                                     : "qrc:/Images/QColorEditor/color_wheel_harmony_view_toggle_off.png"
                toolTip: checked ? qsTr("Turn off visualization of the pinned color harmony mode.")
                                 : qsTr("Turn on visualization of the pinned color harmony mode.")
            }
            PrimaryColorRing {
                anchors.fill: parent
                ringRadius: overlay.width / 2 - 5 * page.s
            }
        }
        WheelItem {
            id: wheel
            anchors.fill: parent
        }
    }
    HexInputField {
        Layout.fillWidth: true
        Layout.margins: 12 * page.s
        shownColor: page.editor.previewColor
        onRequestUpdateColor: (c) => page.editor.activeColor = c
    }
    HorizontalSeparatorLine {}
    SliderControlTabArea {
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.leftMargin: 12 * page.s
        Layout.rightMargin: 12 * page.s
    }
    Item { Layout.fillHeight: true }
}
