#pragma once
// TpSnapGuideTool: a guide that strokes snap to (ruler, curve ruler, ellipse, French curve). The brush
// tool hands it its pen; a pen-down starts the guide's own handling unless the pan/zoom tool holds the
// pen, and moves go to the snapped stroke while it paints, otherwise to the guide's handlers. The guide's
// own pen goes to its handle set, which passes what the handles leave on to the snapped stroke.
//
// TpPictureGuideTool: a snapping guide shown as a picture on the overlay view (ellipse, French curve),
// which shows only its outline while a stroke snaps to it.
//
// Main thread only.

#include "Base/ReferenceCount.h"
#include "Image/Base/Image.h"
#include "Tools/Brush/SnapTool.h"
#include "Tools/Guides/GuideHandles.h"
#include "Tools/Guides/GuidesToolBase.h"

class TpSnapGuideTool : public TpGuidesTool, public TpSnapTool {
public:
    using TpGuidesTool::TpGuidesTool;

    void brushPenDown(const TpPenEvent& pen) override {
        if (!isPanZoomActive()) {
            feedPenDown(pen);
        }
    }
    void brushPenMove(const TpPenEvent& pen) override {
        if (isPaintingStroke()) {
            penMove(pen);
        } else {
            feedPenMove(pen);
        }
    }
    void penDown(const TpPenEvent& event) override { handleSet().penDown(event); }
    void penMove(const TpPenEvent& event) override { handleSet().penMove(event); }
    // The pen-up that completes a double tap belongs to the tap, not to a handle or a stroke.
    void penUp(const TpPenEvent& event) override {
        if (!isDoubleTap()) {
            handleSet().penUp(event);
        }
    }
    bool isOnHandle(const TpPenEvent& pen) override { return handleSet().isUnder(pen); }

protected:
    virtual TpGuideHandles handleSet() = 0;
};

class TpPictureGuideTool : public TpSnapGuideTool {
public:
    using TpSnapGuideTool::TpSnapGuideTool;

    bool isOutlineOnly() const { return m_outlineOnly; }
    ilImage* shownImage() const { return m_shownImage.get(); }

protected:
    // The outline picture of the guide as drawn now.
    virtual om::RefPtr<ilImage> outlinePicture() = 0;
    // Swaps the shown picture on the overlay view for the outline (made at the first call) or back.
    void setOutlineOnly(bool on);
    // Leaves proxy mode, so the canvas shows the layers as they are, and redraws it.
    static void redraw();
    // At the end of a snapped stroke shown over the outline: ends the brush stroke and brings back the
    // whole picture at full opacity with its handles. False when no such stroke was painting.
    bool restoreAfterSnappedStroke();

    om::RefPtr<ilImage> m_guideImage;
    om::RefPtr<ilImage> m_outlineImage;
    om::RefPtr<ilImage> m_shownImage;
    bool m_outlineOnly = false;
};
