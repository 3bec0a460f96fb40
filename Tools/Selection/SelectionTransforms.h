#pragma once
// The drag transformers of the older selection tools: for one drag of a puck part the tool owns one of
// them. It changes the tool's outline while the pen moves, shows the floating pixels through the new
// matrix when the selection floats, keeps the readout text of the drag, and when the drag ends records
// one "XFormSelection..." undo command with the old and new pair of selection matrices.
//
// Drag positions are view pixels; matrices work in layer-stack coordinates (canvas plus the canvas
// origin). Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "Commands/Document/Affine2D.h"
#include "Tools/Selection/SelectionSnapshot.h"

class TpSelectImpl;
namespace omUndo {
class Group;
}

class TpXFormSelection {
public:
    explicit TpXFormSelection(TpSelectImpl* owner);
    virtual ~TpXFormSelection();
    virtual void beginDrag(float x, float y) { (void)x, (void)y; }
    // True when the selection changed.
    virtual bool dragTo(float x, float y) { (void)x, (void)y; return false; }
    virtual void endDrag() {}
    virtual void recordCommand(omUndo::Group* group) { (void)group; }
    virtual int32_t kind() const { return 0; }

    // The shape at the start and the pivot (run by the owner right after construction).
    void prepare();
    // The readout of the drag ("" when it shows none).
    const std::string& readout() const { return m_readout; }
    float pivotX() const { return pivot[0]; }
    float pivotY() const { return pivot[1]; }

protected:
    TpSelectImpl* owner;
    Affine2D startForward, startInverse;
    float startPoint[2] = {0, 0};
    float lastPoint[2] = {0, 0};
    float delta[2] = {0, 0};
    float scaleX = 1, scaleY = 1;
    float boxWidth = 0, boxHeight = 0;
    float pivot[2] = {0, 0};
    int32_t axis = 0;
    std::unique_ptr<TpSelectionSnapshot> startShape;
    float angle = 0;
    float baseAngle = 0;
    std::string m_readout;
};

class TpXFormMoveSelection : public TpXFormSelection {
public:
    using TpXFormSelection::TpXFormSelection;
    void beginDrag(float x, float y) override;
    bool dragTo(float x, float y) override;
    void recordCommand(omUndo::Group* group) override;
    int32_t kind() const override { return 1; }
};

// Side 8 top, 9 bottom, 10 left, 11 right (canvas y grows upwards).
class TpXFormResizeSelection : public TpXFormSelection {
public:
    TpXFormResizeSelection(TpSelectImpl* owner, int32_t side) : TpXFormSelection(owner), m_side(side) {}
    void beginDrag(float x, float y) override;
    bool dragTo(float x, float y) override;
    void endDrag() override { m_readout.clear(); }
    void recordCommand(omUndo::Group* group) override;
    int32_t kind() const override { return m_side; }

private:
    void updateReadout();
    int32_t m_side;
};

class TpXFormRotateSelection : public TpXFormSelection {
public:
    using TpXFormSelection::TpXFormSelection;
    void beginDrag(float x, float y) override;
    bool dragTo(float x, float y) override;
    void endDrag() override;
    void recordCommand(omUndo::Group* group) override;
    int32_t kind() const override { return 2; }
    float dragAngle() const { return angle; }
    // The readout's number for a total rotation.
    static int32_t readoutDegrees(float baseAngle, float angle);

private:
    float angleOf(const float point[2]) const;
};

// Mode 3 uniform, 4 free.
class TpXFormScaleSelection : public TpXFormSelection {
public:
    TpXFormScaleSelection(TpSelectImpl* owner, int32_t mode) : TpXFormSelection(owner), m_mode(mode) {}
    void beginDrag(float x, float y) override;
    bool dragTo(float x, float y) override;
    void endDrag() override;
    void recordCommand(omUndo::Group* group) override;
    int32_t kind() const override { return m_mode; }
    float factorX() const { return scaleX; }
    float factorY() const { return scaleY; }

private:
    Affine2D matrix() const;
    int32_t m_mode;
    Affine2D m_lastShown;
};
