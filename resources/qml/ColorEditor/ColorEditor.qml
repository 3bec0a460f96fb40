import QtQuick 2.15
import QtQuick.Controls 2.15

// The colour editor: the main page at the bottom of the stack, the harmony and gradient pages pushed
// over it.
Item {
    id: root
    objectName: "colorEditorRoot"

    ColorHarmonyPage {
        id: harmonyPage
        objectName: "harmonyPage"
        visible: false
        onDone: mainStack.pop()
    }
    ColorGradientsPage {
        id: gradientsPage
        objectName: "gradientsPage"
        visible: false
        onDone: mainStack.pop()
    }
    StackView {
        id: mainStack
        objectName: "mainStack"
        anchors.fill: parent
        initialItem: ColorEditorMainPage {
            harmonyPage: harmonyPage
            gradientsPage: gradientsPage
            onOpenHarmonyPage: mainStack.push(harmonyPage)
            onOpenGradientsPage: mainStack.push(gradientsPage)
        }
        pushEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 100 } }
        pushExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 } }
        popEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 100 } }
        popExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 } }
    }
}
