#pragma once
// The small windows in the program: Edit > "Stylus Responsiveness..." and its window following the
// brush, Support Options from the About box, the paint-core information window from the debug menu, the
// brush library's marking menu on a brush group's menu button, and both tool windows closed at shutdown.
// Part of installProgramParts.

void installSmallWindows();
