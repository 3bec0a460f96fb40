#pragma once
// The two built-in presets that guides, handles and the gradient manipulators paint their lines with.
// They live for the whole run, are never stored, and their users only read, clone or copy them.

class BrushPreset;

// Pencil: radius 1.1 to 1.75, flow 0.05 to 0.55.
BrushPreset& guidePencilPreset();
// Pen: radius 1.4, flow 0.35 to 0.4.
BrushPreset& guidePenPreset();
