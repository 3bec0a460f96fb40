#pragma once
// The commands of the interactive tools: each holds the tool's state before and after one change of a
// selection, a layer transform, a warp mesh, a crop frame or a gradient, and undo and redo hand the stored
// state back to the tool. Most are only registered in the tool's own group, the tool having made the change
// already; the selection-image commands and TpXFormSelectionCommand run their do when they are made. The
// states are shared with the tools by reference count. Main thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Commands/Document/ToolSeams.h"
#include "Commands/Undo/Undo.h"
#include "Commands/Warp/WarpCommand.h"
#include "Layers/Text/LayerTextObj.h"
#include "PaintOps/Warp/WarpEngine.h"

class TpSelectCommand : public omUndo::Command {
public:
    // The new state is taken from the tool now; the old one comes from the tool.
    TpSelectCommand(omUndo::Group* group, TpSelectState oldState, TpSelect* tool);
    bool doCommand() override { return restore(m_new); }
    bool undoCommand() override { return restore(m_old); }

private:
    bool restore(const TpSelectState& state);
    TpSelectState m_old, m_new;
    TpSelect* m_tool;
};

class TpXFormSelectionCommand : public omUndo::Command {
public:
    static constexpr const char* kMove = "XFormSelectionMove";
    static constexpr const char* kResize = "XFormSelectionResize";
    static constexpr const char* kRotate = "XFormSelectionRotate";
    static constexpr const char* kScale = "XFormSelectionScale";

    // name: one of the four above.
    TpXFormSelectionCommand(omUndo::Group* group, const char* name, const Affine2D& oldFirst, const Affine2D& oldSecond,
                            const Affine2D& newFirst, const Affine2D& newSecond, TpSelect* tool, int32_t apply);
    // Constructs the command into the group and runs it (the handlers apply the new transforms this way).
    static bool performCommand(omUndo::Group* group, const char* name, const Affine2D& oldFirst,
                               const Affine2D& oldSecond, const Affine2D& newFirst, const Affine2D& newSecond,
                               TpSelect* tool, int32_t apply);
    bool doCommand() override { return take(m_newFirst, m_newSecond); }
    bool undoCommand() override { return take(m_oldFirst, m_oldSecond); }

private:
    bool take(const Affine2D& first, const Affine2D& second);
    Affine2D m_oldFirst, m_oldSecond, m_newFirst, m_newSecond;
    TpSelect* m_tool;
    int32_t m_apply;
};

// The selection tool's mask image (SetSelectMaskImg) or saved layer image (SetSelectOrigImg): do sets the
// image when set is true and clears it when false; undo the opposite.
class TpSelectImageCommand : public omUndo::Command {
public:
    bool doCommand() override { return take(m_set); }
    bool undoCommand() override { return take(!m_set); }

protected:
    TpSelectImageCommand(omUndo::Group* group, const char* name, bool set, ilImage* image, TpSelect* tool);
    ~TpSelectImageCommand() override;
    virtual void store(TpSelect& tool, ilImage* image) = 0;

private:
    bool take(bool set);
    bool m_set;
    ilImage* m_image;
    TpSelect* m_tool;
};

class TpSetSelectMaskImgCommand : public TpSelectImageCommand {
public:
    TpSetSelectMaskImgCommand(omUndo::Group* group, bool set, ilImage* image, TpSelect* tool);
    static bool performCommand(omUndo::Group* group, bool set, ilImage* image, TpSelect* tool);

private:
    void store(TpSelect& tool, ilImage* image) override { tool.setMaskImage(image); }
};

class TpSetSelectOrigLayerImgCommand : public TpSelectImageCommand {
public:
    TpSetSelectOrigLayerImgCommand(omUndo::Group* group, bool set, ilImage* image, TpSelect* tool);
    static bool performCommand(omUndo::Group* group, bool set, ilImage* image, TpSelect* tool);

private:
    void store(TpSelect& tool, ilImage* image) override { tool.setSavedLayerImage(image); }
};

class TpTransformLayerCommand : public omUndo::Command {
public:
    TpTransformLayerCommand(omUndo::Group* group, const Affine2D& before, const float beforePair[2],
                            const Affine2D& after, const float afterPair[2]);
    // One state for both directions.
    TpTransformLayerCommand(omUndo::Group* group, const Affine2D& state, const float pair[2], float furtherA,
                            float furtherB);
    bool doCommand() override;
    bool undoCommand() override;

private:
    Affine2D m_before, m_after;
    float m_beforePair[2], m_afterPair[2];
    bool m_singleState;
    float m_further[2];
};

class TpTransformTextCommand : public omUndo::Command {
public:
    TpTransformTextCommand(omUndo::Group* group, LayerTextObj* oldText, LayerTextObj* newText);
    bool doCommand() override { return attach(m_new.get()); }
    bool undoCommand() override { return attach(m_old.get()); }
    LayerTextObj* oldText() const { return m_old.get(); }
    LayerTextObj* newText() const { return m_new.get(); }

private:
    bool attach(LayerTextObj* text);
    om::RefPtr<LayerTextObj> m_old;
    om::RefPtr<LayerTextObj> m_new;
};

// The warp tool's state: the corners (four-corner mode only), the boundary mesh, the bounds and copies of
// the per-layer pixels.
class TpWarpCommandState : public WarpCommandState {
public:
    bool capture(WarpEngineBase& engine) override;
    bool apply(WarpEngineBase& engine) override;

    float corners[4][2] = {};
    std::vector<WarpSegment> mesh;
    ilTile bounds{0, 0, 0, 0, 0, 1};
    std::map<int32_t, om::RefPtr<WarpLayerInfo>> layers;
};

// The crop frame: its corners and the frame rectangle; nothing is captured outside four-corner mode.
class TpCropCommandState : public WarpCommandState {
public:
    bool capture(WarpEngineBase& engine) override;
    bool apply(WarpEngineBase& engine) override;

    float corners[4][2] = {};
    ilTile frame{0, 0, 0, 0, 0, 0};
    bool captured = false;
};

// Undo sets the tool's restoring flag and applies the before state; redo applies the after state.
class TpWarpCommand : public WarpCommand {
public:
    TpWarpCommand(omUndo::Group* group, const char* name, WarpEngineBase& engine, WarpCommandState* before,
                  WarpCommandState* after);
    bool doCommand() override;
    bool undoCommand() override;
};

class TpCropCommandNew : public WarpCommand {
public:
    TpCropCommandNew(omUndo::Group* group, const char* name, WarpEngineBase& engine, WarpCommandState* before,
                     WarpCommandState* after);
    bool doCommand() override;
    bool undoCommand() override;
};

class TpGradientFillCommand : public omUndo::Command {
public:
    TpGradientFillCommand(omUndo::Group* group, TpGradientFillCommandState* before, TpGradientFillCommandState* after,
                          int32_t type);
    bool doCommand() override;
    bool undoCommand() override;
    // The gradient tool whose operations the command replays; null when it has none.
    virtual IGradientFillCommandHandler* handler() const = 0;

protected:
    bool dispatch(int32_t type, TpGradientFillCommandState* state);
    om::RefPtr<TpGradientFillCommandState> m_before, m_after;
    int32_t m_type;
};

class TpLinearFillCommand : public TpGradientFillCommand {
public:
    using TpGradientFillCommand::TpGradientFillCommand;
    IGradientFillCommandHandler* handler() const override { return IGradientFillCommandHandler::linear(); }
};

class TpRadialFillCommand : public TpGradientFillCommand {
public:
    using TpGradientFillCommand::TpGradientFillCommand;
    IGradientFillCommandHandler* handler() const override { return IGradientFillCommandHandler::radial(); }
};
