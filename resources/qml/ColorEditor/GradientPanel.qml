import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

ColumnLayout {
    id: root
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    ButtonGroup { id: group }
    UserGradients {
        Layout.fillWidth: true
        spacing: 19 * root.editor.scaleFactor
        pinnable: false
        exclusiveGroup: group
    }
    Item { Layout.fillHeight: true }
}
