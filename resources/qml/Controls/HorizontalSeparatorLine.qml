import QtQuick 2.15
import QtQuick.Layouts 1.15

Rectangle {
    color: "#E9E9EA"
    implicitHeight: 1
    Layout.fillWidth: true
    Layout.preferredHeight: implicitHeight
}
