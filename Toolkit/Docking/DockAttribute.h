#pragma once
// omUI::DockAttribute: one docking relation between a window and a target window. In a window's dock
// style it says which edges and corners of the target the window may dock to and in which mode; in a
// dock-target set it names the one place where the window is docked, and remembers the window's
// offset from the target's reference corner for that place, so the window can follow the target.
//
// Places (bits of a mask, and the reference corner used for following): 1 top edge (top-left),
// 2 bottom edge (bottom-left), 4 left edge (top-left), 8 right edge (top-right), 16 top-left corner,
// 32 bottom-left, 64 top-right, 128 bottom-right, each the corner it names. Modes: 0 aligned with
// the same edge or corner of the target (inside the main window's dock area), 1 stacked on the
// target's top or bottom edge, 2 either. Frames are toolkit rectangles, origin bottom-left, y up.

#include <cstdint>

#include "Base/Linear/Vector2.h"
#include "Base/ReferenceCount.h"

namespace omUI {

class Rectangle;
class Window;

enum DockEdge : std::int32_t {
    kDockTop = 1,
    kDockBottom = 2,
    kDockLeft = 4,
    kDockRight = 8,
    kDockTopLeft = 16,
    kDockBottomLeft = 32,
    kDockTopRight = 64,
    kDockBottomRight = 128,
};

enum DockMode : std::int32_t { kDockAligned = 0, kDockStacked = 1, kDockEither = 2 };

enum DockTargetKind : std::int32_t { kMainWindowTarget = 0, kSecondWindowTarget = 1, kOtherWindowTarget = 2 };

class DockAttribute : public om::ReferenceCount {
public:
    // The kind is decided here, by comparing the target with the factory's main and second windows.
    DockAttribute(Window* target, std::int32_t mode, std::int32_t edges);

    // The kind of a target window: the factory's main window, its second window, or any other.
    static std::int32_t targetKindOf(const Window* target);

    Window* target() const { return m_target; }
    void setTarget(Window* target) { m_target = target; }
    std::int32_t mode() const { return m_mode; }
    void setMode(std::int32_t mode) { m_mode = mode; }
    std::int32_t edges() const { return m_edges; }
    void setEdges(std::int32_t edges) { m_edges = edges; }
    std::int32_t targetKind() const { return m_targetKind; }
    void setTargetKind(std::int32_t kind) { m_targetKind = kind; }
    bool isMainWindowTarget() const { return m_targetKind == kMainWindowTarget; }
    bool isSecondWindowTarget() const { return m_targetKind == kSecondWindowTarget; }
    const omLinear::Vector2d& offset() const { return m_offset; }
    void setOffset(const omLinear::Vector2d& offset) { m_offset = offset; }

    // Gives the window frame the origin that keeps the stored offset from the target's reference
    // corner of the edges value; the size stays. An edges value outside the table leaves the origin.
    void followTarget(const Rectangle& targetFrame, Rectangle& windowFrame) const;
    // The inverse: stores the window's offset from the target's reference corner of the edges value.
    // An edges value outside the table leaves the offset.
    void rememberOffset(const Rectangle& windowFrame, const Rectangle& targetFrame);

private:
    Window* m_target;
    std::int32_t m_mode;
    std::int32_t m_edges;
    std::int32_t m_targetKind;
    omLinear::Vector2d m_offset{0, 0};
};

}  // namespace omUI
