pragma ComponentBehavior: Bound
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs
import QtQuick.Layouts 1.15
import Controls 1.0

// The colour library: every set, created, renamed, duplicated, exported, deleted, reordered, imported
// and picked.
Item {
    id: page
    objectName: "colorLibraryView"
    readonly property var host: backend // qmllint disable unqualified
    readonly property real s: host.scaleFactor
    readonly property var sets: host.colorSets
    // The set the save dialog exports.
    property var exportSet: null
    signal done()

    // Made when first opened: the dialog is a window of its own.
    Loader {
        id: importDialogLoader
        active: false
        sourceComponent: Component {
            FileDialog {
                id: importDialog
                objectName: "importColorsDialog"
                title: qsTr("Import Colors")
                nameFilters: [qsTr("Quillstead Colors (*.qecolors)")]
                onAccepted: page.host.importColors(String(importDialog.selectedFile))
            }
        }
        onLoaded: (item as FileDialog).open()
    }
    // Made when first opened: the dialog is a window of its own.
    Loader {
        id: saveDialogLoader
        active: false
        sourceComponent: Component {
            FileDialog {
                id: saveDialog
                objectName: "saveColorsDialog"
                title: qsTr("Save Colors")
                fileMode: FileDialog.SaveFile
                defaultSuffix: "qecolors"
                nameFilters: [qsTr("Quillstead Colors (*.qecolors)")]
                onAccepted: if (page.exportSet) page.host.exportColors(page.exportSet, String(saveDialog.selectedFile))
            }
        }
        onLoaded: (item as FileDialog).open()
    }
    Connections {
        target: page.sets
        function onItemAdded(index) { list.currentIndex = index }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        CustomColorsMainToolbar {
            Layout.fillWidth: true
            Layout.preferredHeight: 66 * page.s
            RowLayout {
                x: 12 * page.s
                y: 6 * page.s
                width: parent.width - 14 * page.s
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Color Library")
                    font: Style.font.large
                    color: Style.text.color.strong
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 8
                }
                FlatIconButton {
                    icon.source: "qrc:/Images/QColorEditor/color_library_back_to_palette.png"
                    onClicked: page.done()
                }
            }
            RowLayout {
                x: 12 * page.s
                y: 36 * page.s
                spacing: 10 * page.s
                FlatIconButton {
                    objectName: "addSetButton"
                    toolTip: qsTr("Add")
                    icon.source: "qrc:/Images/QColorEditor/color_library_create_set.png"
                    onClicked: page.sets.createColorSet()
                }
                ImportButton {
                    onImportRequested: { if (importDialogLoader.active) (importDialogLoader.item as FileDialog).open(); else importDialogLoader.active = true }
                }
            }
        }
        // Beneath the list, the drop target of its empty end: a set dropped below the last row, or on the
        // margin kept after it, moves to the end. (A list footer would do, but Qt does not make the footer of
        // a view in a document of bound components.)
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            DropArea {
                objectName: "setListEnd"
                anchors.fill: parent
                keys: ["colorLibrarySet"]
                onDropped: function(drop) {
                    if (drop.source && drop.source.itemIndex !== undefined)
                        page.sets.swapSets(drop.source.itemIndex, page.sets.list.length - 1)
                    drop.accept()
                }
            }
            ListView {
                id: list
                objectName: "setList"
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                highlightMoveDuration: 0
                bottomMargin: 40 * page.s
                model: page.sets ? page.sets.list : []
                ScrollBar.vertical: ScrollBar { id: bar; policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
                delegate: ColorSetRow {
                    required property var modelData
                    required property int index
                    width: list.width - (bar.policy === ScrollBar.AlwaysOn ? bar.width : 0)
                    colorSet: modelData
                    itemIndex: index
                    isLast: index === list.count - 1
                    onPicked: { page.sets.currentIndex = index; page.done() }
                    onExportRequested: function(colorSet) { page.exportSet = colorSet; if (saveDialogLoader.active) (saveDialogLoader.item as FileDialog).open(); else saveDialogLoader.active = true }
                }
            }
        }
    }
}
