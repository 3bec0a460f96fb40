#pragma once
// The crop tool's plug-ins of the warp manipulator: the engine holds the crop quadrilateral and, when
// the crop is committed, crops the canvas to its floored bounding box; the creators make the engine and
// the undo steps of the edits (the stepped "Crop" group, gone when the crop ends); the viewer converts
// between the view and the canvas and draws nothing, the canvas view drawing the crop frame from the
// tool's queries.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "Base/CallbackList.h"
#include "PaintOps/Warp/WarpEngine.h"
#include "PaintOps/Warp/WarpManip.h"

namespace omUndo {
class Group;
}

class TpCropCommandCreator;

class TpCropEngine : public WarpEngineBase {
public:
    explicit TpCropEngine(TpCropCommandCreator* steps) : m_steps(steps) {}

    // The rectangle starts as the content's bounds when a selection was lifted, else empty.
    bool beginWarp(ilImage*& floatingImage, ilImage*& cutMask, const std::vector<int32_t>& layers, float opacity,
                   ilTile& bounds) override;
    bool biasPosition(WarpPoint& out) override;
    bool finishWarp(bool commit) override { return (void)commit, true; }
    void cancelWarp() override;
    // Crops the canvas to the floored bounding box of the corners.
    void commitWarp() override;

    // The floored bounding box of the four corners (empty without corners).
    ilTile cropRect() const;

private:
    TpCropCommandCreator* m_steps;
};

class TpCropEngineCreator : public WarpEngineCreator {
public:
    explicit TpCropEngineCreator(TpCropCommandCreator* steps) : m_steps(steps) {}
    WarpEngineBase* createEngine(ilImage* floatingImage, ilImage* cutMask, const std::vector<int32_t>& layers) override;

private:
    TpCropCommandCreator* m_steps;
};

class TpCropCommandCreator : public WarpCommandCreator {
public:
    ~TpCropCommandCreator() override;
    WarpCommandState* createState() override;
    // Opens the stepped "Crop" group on the first step and adds one crop step to it.
    bool recordStep(WarpEngineBase& engine, WarpCommandState& before, WarpCommandState& after) override;
    void warpFinished(bool committed) override { (void)committed, discardSteps(); }
    void discardSteps();
    omUndo::Group* group() const { return m_group; }

    CallbackList trackingCallbacks;

private:
    void groupDeleted(omUndo::Group* group);
    omUndo::Group* m_group = nullptr;
};

// The model's view while cropping: coordinate conversions only.
class CropManipViewer : public ViewerDelegate {
public:
    void toView(float& x, float& y) override;
    void toCanvas(float& x, float& y) override;
    void invalidate(const ilTile& box, bool now) override { (void)box, (void)now; }
    void showFrameHighlight(bool, WarpManipPos, bool) override {}
    void showHandle(int, int, WarpManipPos, bool, bool, bool, ilTile& drawnRect) override {
        drawnRect = ilTile{0, 0, 0, 0, 0, 1};
    }
    void showFrame(int, int, const WarpManipPos[4], WarpManipPos, const int32_t[4], bool, bool, const ilTile&,
                   ilTile& drawnRect) override {
        drawnRect = ilTile{0, 0, 0, 0, 0, 1};
    }
    void removeFrame() override {}
    void removeItem(int, int, int) override {}
};
