pragma ComponentBehavior: Bound
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

// The five tabs and the panel of the current one; the Random tab puts the editor into Random mode.
ColumnLayout {
    id: area
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    spacing: 4 * area.editor.scaleFactor
    readonly property var images: ["hsl", "hsv", "rgb", "random", "gradient"]

    TabBar {
        id: tabs
        objectName: "modeTabs"
        Layout.fillWidth: true
        Layout.preferredHeight: 30 * area.editor.scaleFactor
        background: Item {}
        currentIndex: area.editor.activeTab
        Repeater {
            model: area.images
            QELTabButton {
                required property var modelData
                required property int index
                objectName: "tab_" + modelData
                height: tabs.height
                icon.source: "qrc:/Images/QColorEditor/editor_color_modes_" + modelData + (checked ? "_active" : "") + ".png"
                onClicked: {
                    area.editor.activeTab = index
                    area.editor.editorMode = index === 3 ? ColorEditor.Random : ColorEditor.Normal
                }
            }
        }
    }
    StackLayout {
        id: panels
        Layout.fillWidth: true
        Layout.fillHeight: true
        currentIndex: tabs.currentIndex
        // Opening the editor makes only the current tab's panel; each other is made when its tab is first
        // shown, and kept.
        onCurrentIndexChanged: panels.makeCurrent()
        Component.onCompleted: panels.makeCurrent()
        function makeCurrent() {
            const loader = panels.children[panels.currentIndex] as Loader
            if (loader)
                loader.active = true
        }
        Loader { active: false; width: panels.width; height: panels.height; source: "HSLPanel.qml" }
        Loader { active: false; width: panels.width; height: panels.height; source: "HSVPanel.qml" }
        Loader { active: false; width: panels.width; height: panels.height; source: "RGBPanel.qml" }
        Loader { active: false; width: panels.width; height: panels.height; source: "RandomizePanel.qml" }
        Loader { active: false; width: panels.width; height: panels.height; source: "GradientPanel.qml" }
    }
}
