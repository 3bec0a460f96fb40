#pragma once
// The pen pressure conditioners: one process-wide conditioner per tablet interface, rebuilt by that
// interface's input handler when its raw range or the "Pen Pressure Multiplier" preference changes.
// Main thread only.

#include <cstdint>

class PressureConditioner;

enum class TpTabletInterface { Ink, Wintab, PointerInput };

// The live "Pen Pressure Multiplier" (float, default 1). A value that is not a positive finite
// number counts as 1: it divides the raw maximum.
float penPressureMultiplier();

// The raw maximum divided by the multiplier, truncated, held to the 16-bit range.
std::uint16_t dividedPressureMaximum(double maximum, float multiplier);

// The interface's conditioner; made over 0..1024 until its handler first rebuilds it.
PressureConditioner& pressureConditioner(TpTabletInterface which);
// Replaces the interface's conditioner by one over [minimum, maximum] (16-bit bounds).
void rebuildPressureConditioner(TpTabletInterface which, std::uint16_t minimum, std::uint16_t maximum);
// Remembers the interface's raw device range and rebuilds its conditioner over [minimum, maximum divided
// by the live multiplier]: what every input handler does when it takes a device.
void setRawPressureRange(TpTabletInterface which, std::uint16_t minimum, double maximum);
// The pen settings reload after the multiplier changed: each interface whose raw range is known rebuilds
// its conditioner with the live multiplier; the others keep theirs.
void reloadPressureRanges();
