// Memory made equal to the files again after a caller's rolled-back transaction.

#include "Brushes/Database/Library/BrushPresetDatabase.h"

bool BrushPresetDatabase::reloadAfterRollback() {
    const bool reloaded = deepestLibrary()->reloadFromFile();
    m_currentSet.reset();
    composeSets();
    return reloaded;
}
