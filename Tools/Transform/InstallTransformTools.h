#pragma once
// Puts the pan/zoom tool (5) and the layer transform tool (4) into the program's tool table, before the
// tool manager is made.
void installTransformTools();
