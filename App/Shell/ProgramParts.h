#pragma once
// Fills the steps of start-up and shutdown with the parts of the program that exist: the owners below the
// shell reach the application object only through these steps. Called once by start-up before the
// application object is made.

void installProgramParts();

// The clipboard, the copied-image positions, the import preference and the information box for the layer
// transform tool's paste; part of installProgramParts.
void installPasteSources();

class TpApplication;

// Reads the colour history of the last run and has it written at shutdown. Until the colour editor
// window takes this over, start-up calls it once the preferences are loaded.
void startColorHistory(TpApplication& app);
// The brush editor writes a change still waiting for its save when the application shuts down.
void startBrushEditor(TpApplication& app);
