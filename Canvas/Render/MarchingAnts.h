#pragma once
// The dash phase of selection outlines drawn into DIBs: the GDI canvas renderer advances it, outline
// drawing into off-screen bitmaps below the canvas reads it.

#include "Platform/MarchingAntsPhase.h"

// Phase + 1, back to 0 past 11.
void advanceMarchingAntsPhase();
