import QtQuick 2.15
import Controls 1.0

// A fixed gradient row: picking a colour pins it.
MultiColorRowItem {
    id: row
    property int value: 0
    signal pinRequested(int value)
    pinned: backend.pinnedGradient === value
    onColorSelected: pinned = true
    onRowPinned: row.pinRequested(row.value)
}
