#pragma once
// TouchData: one finger sample, as the touch devices feed it to the gesture recognisers; and
// GestureTransform, one step of a two-finger transform of the view.

#include <cstdint>

struct TouchData {
    std::int32_t contactId = 0;  // stable from down to up
    std::int32_t phase = 0;      // kTouchBegan, kTouchMoved, kTouchEnded
    float x = 0.0f;              // canvas-window client pixels, y counted from the bottom
    float y = 0.0f;
    float physX = 0.0f;          // millimetres on the device
    float physY = 0.0f;
    float contactWidth = -1.0f;  // -1 when the device reports no contact area
    float contactHeight = -1.0f;
    std::int32_t confident = 0;  // 1 when the device counts the contact as a real finger
    double time = 0.0;           // seconds on the device's clock
};

inline constexpr std::int32_t kTouchBegan = 0;
inline constexpr std::int32_t kTouchMoved = 1;
inline constexpr std::int32_t kTouchEnded = 2;

// The view's translation, scale, angle (degrees) and rotation centre.
struct GestureTransform {
    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f;
    float angle = 0.0f;
    float centreX = 0.0f;
    float centreY = 0.0f;
};
