#pragma once
// The colour puck and the colour palette pane in the program: the pane's window and controller with
// their answers from the canvas view, the brush, the colour editor and the eyedropper; the puck's pad,
// toggles and start step; the current colour reaching the puck and the lagoon's swatch; the colours
// the eyedropper previews and picks for the pane. Runs after the colour editor is installed, whose
// colour follow-up it extends.
void installColorPuckAndPalette();
