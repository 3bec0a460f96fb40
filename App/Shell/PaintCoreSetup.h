#pragma once
// The paint core's settings of start-up, after the platform hook table: the stroke defaults, the canvas
// limits (30000 pixels a side, 100 million pixels), at most 1000 animation frames, the paint undo list
// that hands its records to the document's undo history, and the painting workers lent to the image
// library.

void setUpPaintCore();
