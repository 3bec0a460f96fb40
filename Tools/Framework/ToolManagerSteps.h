#pragma once
// The application's start steps that belong to the tool manager: making it (once the main window, the
// canvas view controller and the lagoon exist) with the brush as the first current tool, and finishing
// pending on-canvas operations before the first new document. Steps already set are left alone. The
// program's shell calls this with its other parts.

void installToolManagerSteps();
