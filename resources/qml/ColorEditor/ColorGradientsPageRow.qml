import QtQuick 2.15
import Controls 1.0

// A fixed gradient row: picking a colour pins it.
MultiColorRowItem {
    id: row
    // The hosting window, the context property "backend", by its type.
    readonly property ColorEditor editor: backend // qmllint disable unqualified
    property int value: 0
    signal pinRequested(int value)
    pinned: row.editor.pinnedGradient === value
    onColorSelected: pinned = true
    onRowPinned: row.pinRequested(row.value)
}
