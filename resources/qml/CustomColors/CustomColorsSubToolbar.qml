import QtQuick 2.15
import QtQuick.Layouts 1.15

// A row of tools under a page's header.
RowLayout {
    readonly property var host: backend // qmllint disable unqualified
    Layout.fillWidth: true
    Layout.preferredHeight: 40 * host.scaleFactor
    Layout.leftMargin: 12 * host.scaleFactor
    Layout.rightMargin: 12 * host.scaleFactor
    spacing: 0
}
