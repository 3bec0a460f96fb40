#pragma once
// The warp tool's view of the warp manipulator: converts between canvas and view and keeps one overlay of
// the canvas view per handle (four corners and the bias handle, the pivot marker), switching each between
// its normal, highlighted and pressed image. The frame through the corners is stroked with the brush
// engine into a view-sized image on a layer stack of its own, shown as the frame's overlay.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <map>

#include "Base/ReferenceCount.h"
#include "Image/Base/Image.h"
#include "PaintOps/Warp/WarpManip.h"

// One handle's overlay: the images of its kind, the one on show and where it is.
class TpManipInfo : public om::ReferenceCount {
public:
    om::RefPtr<ilImage> images[3];  // normal, highlighted, pressed; none for the frame
    om::RefPtr<ilImage> current;
    bool hasItem = false;
    int32_t x = 0, y = 0;
    float opacity = 0.0f;
};

class TpWarpManipView : public ViewerDelegate {
public:
    static constexpr int kOutlineKey = 15;
    static constexpr int kPivotKey = 16;

    ~TpWarpManipView() override;

    void toView(float& x, float& y) override;
    void toCanvas(float& x, float& y) override;
    void invalidate(const ilTile& box, bool now) override;
    void showFrameHighlight(bool highlighted, WarpManipPos centre, bool force) override;
    void showHandle(int itemId, int state, WarpManipPos position, bool visible, bool moved, bool force,
                    ilTile& drawnRect) override;
    void showFrame(int itemId, int handleSize, const WarpManipPos corners[4], WarpManipPos centre,
                   const int32_t edgeStates[4], bool visible, bool force, const ilTile& frameBounds,
                   ilTile& drawnRect) override;
    void removeFrame() override;
    void removeItem(int itemId, int a, int b) override;

    // The image names of a handle kind (0 corners, 1 pivot marker, 2 and 3 none); empty where none.
    static const char16_t* imageName(int kind, int state);
    // Fresh records for the corners and bias (0 to 4), the frame (15) and the pivot marker (16).
    void setupHandles();
    // Places the pivot marker centred on the view point.
    void showPivot(bool visible, WarpManipPos point);
    void removeAll();
    // Strokes the quadrilateral c0-c1-c2-c3 (view pixels) into image, made view-sized when null. The
    // document's current stack, paint settings and symmetry are as before afterwards.
    void drawOutline(WarpManipPos c0, WarpManipPos c1, WarpManipPos c2, WarpManipPos c3,
                     const int32_t edgeStates[4], om::RefPtr<ilImage>& image);
    // Deletes the outline's layer stack.
    void releaseOutline();
    int32_t outlineStackIndex() const { return m_outlineStack; }

    const TpManipInfo* record(int key) const;
    // The frame as last shown: view corners left-top, left-bottom, right-bottom, right-top.
    const std::array<WarpManipPos, 4>& frameCorners() const { return m_frame; }
    const std::array<int32_t, 4>& frameEdgeStates() const { return m_edges; }
    bool frameVisible() const { return m_frameVisible; }

private:
    void setOpacity(TpManipInfo& info, bool visible);
    ilTile bounds(const TpManipInfo& info) const;

    // Each record loads its own triple: the view keys overlays by image, so two corners may not share one.
    std::map<int, om::RefPtr<TpManipInfo>> m_records;
    std::array<WarpManipPos, 4> m_frame{};
    std::array<int32_t, 4> m_edges{};
    bool m_frameVisible = false;
    int32_t m_outlineStack = -1;
};
