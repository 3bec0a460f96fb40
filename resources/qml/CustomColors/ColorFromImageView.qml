pragma ComponentBehavior: Bound
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs
import QtQuick.Layouts 1.15
import Controls 1.0

// The Images tab: twelve picture slots, the current picture, and the commands that fill the slots.
Item {
    id: view
    objectName: "colorFromImageView"
    readonly property var host: backend // qmllint disable unqualified
    readonly property real s: host.scaleFactor
    readonly property var images: host.colorImages
    signal openExtraction(int slot)

    function confirmReplace() {
        const current = view.images.at(view.images.currentImageIndex)
        if (!current || current.path === "")
            return true
        return view.host.messageBoxYesNo(qsTr("Replace Image"), qsTr("Are you sure you want to replace this image?"))
    }
    // The first entry of a dropped URI list that is neither empty nor a comment.
    function firstUri(text) {
        const lines = text.split(/\r?\n/)
        for (let i = 0; i < lines.length; ++i) {
            const line = lines[i].trim()
            if (line !== "" && !line.startsWith("#"))
                return line
        }
        return ""
    }

    // Made when first opened: the dialog is a window of its own.
    Loader {
        id: loadDialogLoader
        active: false
        sourceComponent: Component {
            FileDialog {
                id: loadDialog
                objectName: "loadImageDialog"
                title: qsTr("Load Image")
                nameFilters: [qsTr("Images (*.png *.jpg *.jpeg *.tiff *.tif)")]
                onAccepted: view.images.loadImage(view.images.currentImageIndex, String(loadDialog.selectedFile))
            }
        }
        onLoaded: (item as FileDialog).open()
    }
    Shortcut {
        sequence: "Ctrl+V"
        enabled: view.visible
        onActivated: if (view.confirmReplace()) view.images.setImageFromClipboard(view.images.currentImageIndex)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        CustomColorsSubToolbar {
            CircularColorIndicator {}
            Item { Layout.fillWidth: true }
            FlatIconButton {
                objectName: "addImageButton"
                toolTip: qsTr("Add image")
                icon.source: "qrc:/Images/QColorEditor/import_image.png"
                enabled: view.images.currentImageIndex !== -1
                onClicked: if (view.confirmReplace()) { if (loadDialogLoader.active) (loadDialogLoader.item as FileDialog).open(); else loadDialogLoader.active = true }
            }
            FlatIconButton {
                toolTip: qsTr("Paste")
                icon.source: "qrc:/Images/QColorEditor/import_clipboard.png"
                enabled: view.images.imageDataOnClipboard
                onClicked: if (view.confirmReplace()) view.images.setImageFromClipboard(view.images.currentImageIndex)
            }
            FlatIconButton {
                toolTip: qsTr("Delete")
                icon.source: "qrc:/Images/QColorEditor/delete_image.png"
                enabled: view.images.currentImageValid
                onClicked: if (view.host.messageBoxYesNo(qsTr("Delete Image"), qsTr("Are you sure you want to delete this image?")))
                               view.images.clearImage(view.images.currentImageIndex)
            }
            FlatIconButton {
                objectName: "extractButton"
                toolTip: qsTr("Extract")
                icon.source: "qrc:/Images/QColorEditor/color_set_extract.png"
                enabled: view.images.currentImageValid
                onClicked: view.openExtraction(view.images.currentImageIndex)
            }
        }
        HorizontalSeparatorLine { Layout.fillWidth: true }
        QELTextInput {
            Layout.fillWidth: true
            Layout.topMargin: 13 * view.s
            Layout.bottomMargin: 13 * view.s
            Layout.leftMargin: 24 * view.s
            Layout.rightMargin: 24 * view.s
            font: Style.font.medium
            color: Style.text.color.strong
            horizontalAlignment: TextInput.AlignHCenter
            clip: true
            selectTextOnFocusGained: true
            text: view.images.currentImageName
            onTextEdited: view.images.currentImageName = text
        }
        ScrollView {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            ScrollBar.vertical.policy: contentHeight > height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            contentWidth: availableWidth
            contentHeight: Math.max(slotColumn.height + 3 * view.s, pictureSide.height) + 6 * view.s
            Item {
                width: scroller.availableWidth
                height: scroller.contentHeight
                Column {
                    id: slotColumn
                    x: 12 * view.s
                    y: 3 * view.s
                    spacing: 6 * view.s
                    Repeater {
                        model: view.images
                        delegate: ImageTile {
                            required property var modelData
                            required property int index
                            source: modelData ? modelData.url : ""
                            slotIndex: index
                            selected: view.images.currentImageIndex === index
                            onSelect: view.images.currentImageIndex = index
                        }
                    }
                }
                MouseArea {
                    anchors.fill: slotColumn
                    function pick(y) {
                        const item = slotColumn.childAt(1, y)
                        const slot = item ? (item as ImageTile) : null
                        if (slot && slot.slotIndex !== view.images.currentImageIndex)
                            view.images.currentImageIndex = slot.slotIndex
                    }
                    onPressed: function(mouse) { pick(mouse.y) }
                    onPositionChanged: function(mouse) { if (pressed) pick(mouse.y) }
                }
                Item {
                    id: pictureSide
                    x: slotColumn.x + slotColumn.width + 6 * view.s
                    width: parent.width - x - 12 * view.s
                    height: view.images.currentImageValid ? imageArea.height : placeholder.height + 40 * view.s
                    Column {
                        id: placeholder
                        anchors.centerIn: parent
                        width: parent.width
                        spacing: 4 * view.s
                        visible: !view.images.currentImageValid
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            font: Style.font.mediumBold
                            text: qsTr("Insert image")
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            font: Style.font.normal
                            text: qsTr("Tap on image to pick a color.")
                        }
                    }
                    ImageArea {
                        id: imageArea
                        width: parent.width
                        visible: view.images.currentImageValid
                        source: view.images.currentImageValid ? view.images.currentImageUrl : ""
                    }
                    DropArea {
                        anchors.fill: parent
                        keys: ["text/uri-list"]
                        onDropped: function(drop) {
                            drop.accept()
                            if (!view.confirmReplace())
                                return
                            const uri = view.firstUri(drop.getDataAsString("text/uri-list"))
                            if (uri !== "")
                                view.images.loadImage(view.images.currentImageIndex, uri)
                        }
                    }
                }
            }
        }
    }
}
