#pragma once
// The canvas-wide steps: crop, canvas size, image size, rotation by 90 degrees, mirror and flip, and the
// pivot flip and rotation of the selected layers. Each performCommand makes one undo step. The pixel
// changes become paint records of the step's group (it is the current undo group while they are made);
// the commands here hold what the records do not: the canvas rectangle, the view transform and the
// document resolution.
//
// Canvas rectangles are (x, y, z, width, height, depth); the canvas origin is the negated corner. The
// canvas size is the size of the display bitmap of the current stack: resizing binds a new 4-channel
// bitmap (an ilImage handed to the host as its bitmap), which the command that made it keeps alive.

#include <cstdint>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/Tile.h"
#include "Commands/Undo/Undo.h"
#include "LayerGeometry/Transform2D.h"

class ilImage;

class TpCropCommand : public omUndo::Command {
public:
    // The new size is cut to at most 10000 in each direction when the paint manager refuses it; without
    // keepOutside the new rectangle is cut to the old one.
    TpCropCommand(omUndo::Group* group, const char* name, const ilTile& oldRect, const ilTile& newRect,
                  bool keepOutside);
    static bool performCommand(const ilTile& oldRect, const ilTile& newRect, bool keepOutside,
                               omUndo::Group* group = nullptr);
    bool doCommand() override { return crop(m_old, m_new); }
    bool undoCommand() override { return crop(m_new, m_old); }

    const ilTile& oldRect() const { return m_old; }
    const ilTile& newRect() const { return m_new; }

protected:
    bool crop(const ilTile& from, const ilTile& to);
    // A new display bitmap of the size for the current stack, kept by this command.
    void resizeCanvas(int32_t width, int32_t height);

    ilTile m_old;
    ilTile m_new;

private:
    std::vector<om::RefPtr<ilImage>> m_bitmaps;
};

class TpGrowCanvasCommand : public TpCropCommand {
public:
    TpGrowCanvasCommand(omUndo::Group* group, const ilTile& oldRect, const ilTile& newRect);
    static bool performCommand(const ilTile& oldRect, const ilTile& newRect);
    bool doCommand() override;
    bool undoCommand() override;

private:
    Transform2D m_savedView;
};

class TpScaleCanvasCommand : public TpCropCommand {
public:
    TpScaleCanvasCommand(omUndo::Group* group, const ilTile& oldRect, float oldResolution, int32_t oldUnit,
                         const ilTile& newRect, float newResolution, int32_t newUnit);
    static bool performCommand(const ilTile& oldRect, float oldResolution, int32_t oldUnit, const ilTile& newRect,
                               float newResolution, int32_t newUnit, omUndo::Group* group = nullptr);
    bool doCommand() override { return apply(true); }
    bool undoCommand() override { return apply(false); }

private:
    bool changed() const;
    bool apply(bool forward);
    float m_oldResolution, m_newResolution;
    int32_t m_oldUnit, m_newUnit;
};

class TpDovezUdodCommand;

// The pixels are the step's records; do and undo bring the view to the canvas size after and before.
class TpRotateCommand : public TpCropCommand {
public:
    TpRotateCommand(omUndo::Group* group, bool clockwise, const ilTile& canvasBefore);
    static bool performCommand(bool clockwise);
    bool doCommand() override;
    bool undoCommand() override { return refreshView(m_old, true); }
    // The canvas after the turn: the rectangle at the origin with width and height swapped.
    void setCanvasAfter(const ilTile& canvas) { m_new = canvas; }
    // The command of the step's turn record (in the same group): its undo and redo run in the rotation's
    // background task, and the redo brings the view up to date after the layers turned, where this
    // command's redo, which runs first, would composite the layers not turned yet.
    void followTurnRecord(TpDovezUdodCommand* record);

private:
    // Without composite the display plane is only made again: the caller composites the canvas next.
    bool refreshView(const ilTile& canvas, bool composite);
    bool m_clockwise;
    bool m_viewFollowsRecord = false;
};

// The step's records hold the flip; the command does nothing either way.
class TpFlipCommand : public omUndo::Command {
public:
    TpFlipCommand(omUndo::Group* group, bool vertical, bool layerOnly);
    bool doCommand() override { return true; }
    bool undoCommand() override { return true; }

private:
    bool m_vertical, m_layerOnly;
};

struct FlipCommand {
    static bool performCommand(bool vertical, bool layerOnly);
};

// A mirror of the selected paint layers across the centre of their common bounds; its own inverse.
class TpFlipPivotCommand : public omUndo::Command {
public:
    TpFlipPivotCommand(omUndo::Group* group, bool horizontal);
    static bool performCommand(bool horizontal);
    bool doCommand() override { return mirror(); }
    bool undoCommand() override { return mirror(); }

private:
    bool mirror();
    bool m_horizontal;
};

// A rotation of the selected layers by 45 degrees about the centre of their common bounds.
class PntUndoOper;

class TpRotatePivotCommand : public omUndo::Command {
public:
    TpRotatePivotCommand(omUndo::Group* group, bool clockwise);
    ~TpRotatePivotCommand() override;
    static bool performCommand(bool clockwise);
    bool doCommand() override;
    bool undoCommand() override;

private:
    bool rotate(bool clockwise);
    bool m_clockwise;
    float m_pivot[2] = {};
    float m_centre[2] = {};
    std::vector<int32_t> m_layers;
    // The paint layers' images before and after the first turn: undo and redo put them back as they were,
    // where turning back by the opposite angle would resample them a second time.
    om::RefPtr<PntUndoOper> m_images;
};

// The selected layers of the layer pane as indices of the current stack, groups expanded to their members.
std::vector<int32_t> selectedLayerIndices();
