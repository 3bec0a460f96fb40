#pragma once
// The drawing-symmetry settings every brush stroke reads when it begins, and the view-to-layer mapping the
// stroke interpolator asks for guide curves. The paint manager owns one Symmetry for the process; tools,
// documents and commands set it. It only stores values and enforces no rule between them. Header-only,
// in the brush engine, the lowest library that reads it; until the paint manager installs its mapping,
// view and layer coordinates are the same.

#include <cstdint>

#include "Base/ReferenceCount.h"

class Symmetry : public om::ReferenceCount {
public:
    static constexpr int32_t kY = 1 << 0;
    static constexpr int32_t kX = 1 << 1;
    static constexpr int32_t kRadial = 1 << 2;
    static constexpr int32_t kRadialMirror = 1 << 3;
    static constexpr int32_t kFree = 1 << 4;
    static constexpr float kRightAngle = 1.5707964f;  // 90 degrees in radians, single precision

    bool IsSymmetryY() const { return (mode & kY) != 0; }
    bool IsSymmetryX() const { return (mode & kX) != 0; }
    bool IsRadial() const { return (mode & kRadial) != 0; }
    bool IsMirroredRadial() const { return (mode & kRadialMirror) != 0; }
    bool IsFree() const { return (mode & kFree) != 0; }
    // Each setter changes its own bit only; the first three answer the value they were given.
    bool SetSymmetryY(bool on) { return setBit(kY, on); }
    bool SetSymmetryX(bool on) { return setBit(kX, on); }
    bool SetRadial(bool on) { return setBit(kRadial, on); }
    void SetFree(bool on) { setBit(kFree, on); }

    void SetCenter(const float center[2]) {
        centerX = center[0];
        centerY = center[1];
    }
    void GetCenter(float center[2]) const {
        center[0] = centerX;
        center[1] = centerY;
    }
    void SetSectorCount(int32_t count) { copies = count; }
    int32_t GetSectorCount() const { return copies; }
    void SetStopAtCenter(bool on) { lock = on ? 1 : 0; }
    bool GetStopAtCenter() const { return lock != 0; }
    void SetAngle(float radians) { angle = radians; }
    float GetAngle() const { return angle; }
    void SetFreeAngle(float radians) { freeAngle = radians; }
    float GetFreeAngle() const { return freeAngle; }

    int32_t mode = 0;       // the flag bits above
    float centerX = 0.0f;   // view coordinates; layer coordinates subtract the canvas origin and layer offsets
    float centerY = 0.0f;
    int32_t copies = 1;     // radial sectors
    int32_t lock = 0;       // strokes stop at the centre (draw only the first point's sector)
    float angle = kRightAngle;      // radians: start angle of the radial sectors
    float freeAngle = kRightAngle;  // radians: the free mirror axis

private:
    bool setBit(int32_t bit, bool on) {
        mode = on ? (mode | bit) : (mode & ~bit);
        return on;
    }
};

// Maps a view point in place into the local coordinates of a layer of a stack (-2: the current ones).
struct ViewToLayerHook {
    void (*map)(float point[2], int32_t stack, int32_t layer) = nullptr;
};

inline ViewToLayerHook viewToLayerHook;

inline void paintManagerViewToLayer(float point[2], int32_t stack, int32_t layer) {
    if (viewToLayerHook.map != nullptr) {
        viewToLayerHook.map(point, stack, layer);
    }
}
