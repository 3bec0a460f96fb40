#include "PaintManager/Settings/StrokePointData.h"

// Out of line, so that the class's virtual table has one home.
StrokePointData::~StrokePointData() = default;
