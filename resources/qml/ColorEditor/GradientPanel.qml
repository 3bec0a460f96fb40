import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Controls 1.0

ColumnLayout {
    ButtonGroup { id: group }
    UserGradients {
        Layout.fillWidth: true
        spacing: 19 * backend.scaleFactor
        pinnable: false
        exclusiveGroup: group
    }
    Item { Layout.fillHeight: true }
}
