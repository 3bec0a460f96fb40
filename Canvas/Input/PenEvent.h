#pragma once
// TpPenEvent: one sample of anything a user points with, as the windows, the view controller and the
// tools see it. Positions are client pixels of the receiving window with a sub-pixel fraction, y
// counted upward from the bottom of the client area.

namespace TpPenDevice {
inline constexpr int kNone = 0;   // not built from a device (defaults, replayed actions)
inline constexpr int kMouse = 1;
inline constexpr int kPen = 2;    // any tablet interface
inline constexpr int kTouch = 3;
}  // namespace TpPenDevice

namespace TpPenModifier {
inline constexpr int kShift = 1;
inline constexpr int kCtrl = 2;
}  // namespace TpPenModifier

class TpPenEvent {
public:
    // Position, pressure, rotation, azimuth, modifiers and kind 0; altitude 90 (upright); scale 1.
    TpPenEvent() = default;
    TpPenEvent(float x, float y, float pressure, float rotation, float altitude, float azimuth, int modifiers,
               int deviceKind, float pixelScale)
        : x(x), y(y), pressure(pressure), rotation(rotation), altitude(altitude), azimuth(azimuth),
          modifiers(modifiers), deviceKind(deviceKind), pixelScale(pixelScale) {}
    TpPenEvent(int x, int y, float pressure, float rotation, float altitude, float azimuth, int modifiers,
               int deviceKind, float pixelScale)
        : TpPenEvent(static_cast<float>(x), static_cast<float>(y), pressure, rotation, altitude, azimuth, modifiers,
                     deviceKind, pixelScale) {}

    // Tools that move a synthetic event give positions in scaled pixels.
    void setX(float v) { x = v / pixelScale; }
    void setY(float v) { y = v / pixelScale; }

    float x = 0.0f;
    float y = 0.0f;
    float pressure = 0.0f;  // 0..1
    float rotation = 0.0f;  // barrel twist, degrees
    float altitude = 90.0f; // tilt altitude, degrees; 90 perpendicular
    float azimuth = 0.0f;   // tilt azimuth, degrees
    int modifiers = 0;      // TpPenModifier bits
    int deviceKind = TpPenDevice::kNone;
    float pixelScale = 1.0f;
};

static_assert(sizeof(TpPenEvent) == 36, "nine 32-bit fields");

// Shift and Ctrl as of the message being handled.
int makeModifierBits();
