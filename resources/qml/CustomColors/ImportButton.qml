import QtQuick 2.15
import QtQuick.Controls 2.15
import Controls 1.0

// The library's import button: a menu of "Download ..." (the product's palette page) and "Import ...".
FlatIconButton {
    id: button
    signal importRequested()
    // The custom colours window, which knows the palette page's address.
    readonly property var downloadHost: backend // qmllint disable unqualified
    toolTip: qsTr("Import")
    icon.source: "qrc:/Images/QColorEditor/color_library_open_set.png"
    onClicked: menu.popup(button, 0, button.height)
    Menu {
        id: menu
        MenuItem {
            text: qsTr("Download ...")
            onTriggered: button.downloadHost.openPaletteDownload()
        }
        MenuItem {
            text: qsTr("Import ...")
            onTriggered: button.importRequested()
        }
    }
}
