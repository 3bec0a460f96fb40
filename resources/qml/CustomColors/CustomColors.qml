import QtQuick 2.15
import QtQuick.Controls 2.15

// The custom colours window: the main page at the bottom of the stack, the library and extraction
// pages pushed over it.
Rectangle {
    id: root
    objectName: "customColorsRoot"
    color: "white"

    ColorLibraryView {
        id: libraryPage
        visible: mainStack.currentItem === libraryPage
        onDone: mainStack.pop()
    }
    ColorExtractionView {
        id: extractionPage
        visible: mainStack.currentItem === extractionPage
        onDone: mainStack.pop()
    }
    StackView {
        id: mainStack
        objectName: "mainStack"
        anchors.fill: parent
        initialItem: ColorAndImageView {
            id: mainPage
            visible: mainStack.currentItem === mainPage
            onOpenLibrary: mainStack.push(libraryPage)
            onOpenExtraction: function(slot) {
                extractionPage.imageIndex = slot
                mainStack.push(extractionPage)
            }
        }
        pushEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 } }
        pushExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 } }
        popEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 } }
        popExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 } }
    }
}
