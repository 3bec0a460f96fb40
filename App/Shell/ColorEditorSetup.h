#pragma once
// The colour editor in the program: its window in the Qt window manager's slot, its controller behind
// the "Color Editor" command, the current-colour broadcast, the brush tool's per-stroke colour, the
// eyedropper, the puck, the text editor's colour swatch, and the QML windows' keyboard capture.
void installColorEditor();
