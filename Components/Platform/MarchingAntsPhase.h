#pragma once
// The dash offset of selection outlines drawn by the GDI canvas renderer. The renderer advances it by 1
// per animation step and wraps it to 0 past 11; outline drawing into off-screen bitmaps reads it so that
// successive frames move the dashes. Main thread only. Header-only, so that the platform's bitmap code
// below the canvas reads it without linking the renderer.

inline float gdiMarchingAntsPhase = 0.0f;
