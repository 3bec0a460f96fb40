#pragma once
// The document's undoable commands for layer attributes, the background, the current layer, text layers,
// proxy mode, the layer-pane and redraw blocks and the perspective guides. Each command keeps the old and
// the new value so that do and undo mirror each other; layers are addressed by index in the current stack
// (counted through groups), and pixels are reached only through the paint manager.
//
// performCommand makes one undo step ("ChangeBackgroundLayer", ...) and answers the command's do; false
// without an undo manager. A change that would be refused (an empty layer list, a collapse of something
// that is not one group) makes no step at all, so that a refused change never costs the history. Commands
// without performCommand join a group that their caller opened. Main thread only.

#include <cstdint>
#include <vector>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Commands/Undo/Undo.h"
#include "Layers/Text/LayerTextObj.h"

class ilImage;

using TpLayerList = std::vector<int32_t>;

class TpChangeBackgroundCommand : public omUndo::Command {
public:
    TpChangeBackgroundCommand(omUndo::Group* group, bool newVisible, bool oldVisible, const PaintColor& newColor,
                              const PaintColor& oldColor);
    // The old values are read from the current stack.
    static bool performCommand(bool visible, const PaintColor& color);
    bool doCommand() override { return apply(m_newVisible, m_newColor); }
    bool undoCommand() override { return apply(m_oldVisible, m_oldColor); }

private:
    bool apply(bool visible, const PaintColor& color);
    bool m_newVisible, m_oldVisible;
    PaintColor m_newColor, m_oldColor;
};

class TpChangeLayerCommand : public omUndo::Command {
public:
    TpChangeLayerCommand(omUndo::Group* group, int32_t oldStack, int32_t newStack, int32_t oldLayer, int32_t newLayer);
    // The old stack and layer are the current ones.
    static bool performCommand(int32_t newStack, int32_t newLayer, omUndo::Group* group = nullptr);
    bool doCommand() override;
    bool undoCommand() override;

private:
    bool select(int32_t stack, int32_t layer);
    int32_t m_oldStack, m_newStack, m_oldLayer, m_newLayer;
};

// The visibility, lock, preserve-transparency and clipping-mask commands: one flag set over a list of
// layers. Do notes each layer's flag before it sets them all, and undo gives every layer its own flag back:
// a layer of the list that already had the new value keeps it.
class TpLayerFlagCommand : public omUndo::Command {
public:
    bool doCommand() override;
    bool undoCommand() override;

protected:
    TpLayerFlagCommand(omUndo::Group* group, bool on, TpLayerList layers);
    virtual bool get(int32_t layer) = 0;
    virtual void set(bool on, int32_t layer) = 0;
    virtual void changed();

private:
    bool m_on;
    TpLayerList m_layers;
    std::vector<bool> m_before;
};

class TpHideLayerCommand : public TpLayerFlagCommand {
public:
    TpHideLayerCommand(omUndo::Group* group, bool hide, int32_t stackIndex, TpLayerList layers);
    static bool performCommand(bool hide, int32_t stackIndex, const TpLayerList& layers);

private:
    bool get(int32_t layer) override;
    void set(bool hide, int32_t layer) override;
    void changed() override;
    int32_t m_stack;
};

class TpLockLayerCommand : public TpLayerFlagCommand {
public:
    TpLockLayerCommand(omUndo::Group* group, bool lock, TpLayerList layers);
    static bool performCommand(bool lock, const TpLayerList& layers);

private:
    bool get(int32_t layer) override;
    void set(bool on, int32_t layer) override;
};

class TpPreserveTransparencyCommand : public TpLayerFlagCommand {
public:
    TpPreserveTransparencyCommand(omUndo::Group* group, bool preserve, TpLayerList layers);
    static bool performCommand(bool preserve, const TpLayerList& layers);

private:
    bool get(int32_t layer) override;
    void set(bool on, int32_t layer) override;
};

class TpSetLayerClippingMaskCommand : public TpLayerFlagCommand {
public:
    TpSetLayerClippingMaskCommand(omUndo::Group* group, bool clipping, TpLayerList layers);
    static bool performCommand(bool clipping, const TpLayerList& layers);

private:
    bool get(int32_t layer) override;
    void set(bool on, int32_t layer) override;
};

class TpLayerTransparencyCommand : public omUndo::Command {
public:
    TpLayerTransparencyCommand(omUndo::Group* group, float newOpacity, std::vector<float> oldOpacities,
                               TpLayerList layers);
    // The old opacities are read from the layers.
    static bool performCommand(float opacity, const TpLayerList& layers, omUndo::Group* group = nullptr);
    bool doCommand() override;
    bool undoCommand() override;

private:
    float m_newOpacity;
    std::vector<float> m_oldOpacities;
    TpLayerList m_layers;
};

class TpSetLayerBlendModeCommand : public omUndo::Command {
public:
    // The blend mode of layer groups: only the listed groups take it.
    static constexpr int32_t kGroupMode = 0xFFFF;

    TpSetLayerBlendModeCommand(omUndo::Group* group, int32_t newMode, TpLayerList oldModes, TpLayerList layers);
    static bool performCommand(int32_t mode, const TpLayerList& layers);
    bool doCommand() override;
    bool undoCommand() override;

private:
    void refresh();
    int32_t m_newMode;
    TpLayerList m_oldModes;
    TpLayerList m_layers;
};

class TpSetLayerColorLableCommand : public omUndo::Command {
public:
    TpSetLayerColorLableCommand(omUndo::Group* group, int32_t newLabel, TpLayerList oldLabels, TpLayerList layers);
    static bool performCommand(int32_t label, const TpLayerList& layers);
    bool doCommand() override;
    bool undoCommand() override;

private:
    int32_t m_newLabel;
    TpLayerList m_oldLabels;
    TpLayerList m_layers;
};

class TpGroupCollapsedCommand : public omUndo::Command {
public:
    TpGroupCollapsedCommand(omUndo::Group* group, bool collapsed, TpLayerList layers, int32_t stackIndex);
    static bool performCommand(bool collapsed, const TpLayerList& layers, int32_t stackIndex);
    bool doCommand() override { return apply(m_collapsed); }
    bool undoCommand() override { return apply(!m_collapsed); }

private:
    bool apply(bool collapsed);
    bool m_collapsed;
    TpLayerList m_layers;
    int32_t m_stack;
};

// Joins a group: the current layer at construction moves by (dx, dy).
class TpMoveLayerCommand : public omUndo::Command {
public:
    TpMoveLayerCommand(omUndo::Group* group, float dx, float dy);
    bool doCommand() override { return move(m_dx, m_dy); }
    bool undoCommand() override { return move(-m_dx, -m_dy); }

private:
    bool move(float dx, float dy);
    float m_dx, m_dy;
    int32_t m_layer;
};

class TpRenameLayerCommand : public omUndo::Command {
public:
    struct State {
        bool toggleA = false;  // layer flag 0x80
        bool toggleB = false;  // layer flag 0x20
        omString::IString name;
        om::RefPtr<ilImage> labelImage;
    };
    TpRenameLayerCommand(omUndo::Group* group, State newState, State oldState, int32_t layerIndex);
    // The old state is read from the layer.
    static bool performCommand(const State& state, int32_t layerIndex);
    static State stateOf(int32_t layerIndex);
    bool doCommand() override { return apply(m_new); }
    bool undoCommand() override { return apply(m_old); }

private:
    bool apply(const State& state);
    State m_new, m_old;
    int32_t m_layer;
};

class TpEditTextLayerCommand : public omUndo::Command {
public:
    TpEditTextLayerCommand(omUndo::Group* group, LayerTextObj* oldText, LayerTextObj* newText);
    static bool performCommand(LayerTextObj* oldText, LayerTextObj* newText);
    bool doCommand() override { return apply(m_new.get()); }
    bool undoCommand() override { return apply(m_old.get()); }

private:
    bool apply(LayerTextObj* text);
    om::RefPtr<LayerTextObj> m_old;
    om::RefPtr<LayerTextObj> m_new;
};

// Joins a group ("BeginProxy", "EndProxy"): the current layer enters or leaves proxy mode; a repeated enter
// or leave does nothing.
class TpEnterProxyCommand : public omUndo::Command {
public:
    TpEnterProxyCommand(omUndo::Group* group, bool enter);
    bool doCommand() override { return apply(m_enter); }
    bool undoCommand() override { return apply(!m_enter); }

private:
    static bool apply(bool enter);
    bool m_enter;
};

// Joins a group ("BlockUpdate", "UnBlockUpdate").
class TpBlockLayerEditorUpdateCommand : public omUndo::Command {
public:
    TpBlockLayerEditorUpdateCommand(omUndo::Group* group, bool block);
    bool doCommand() override { return apply(m_block); }
    bool undoCommand() override { return apply(!m_block); }

private:
    static bool apply(bool block);
    bool m_block;
};

// Joins a group: the view's redraw block.
class TpBlockRedrawCommand : public omUndo::Command {
public:
    TpBlockRedrawCommand(omUndo::Group* group, bool block, bool redrawOnUnblock);
    bool doCommand() override { return setBlocked(m_block); }
    bool undoCommand() override { return setBlocked(!m_block); }

    // Set by a tool that drew the result itself: the next unblock skips its redraw once.
    static inline bool skipNextRedraw = false;

private:
    bool setBlocked(bool block);
    bool m_block, m_redrawOnUnblock;
};

// Joins a group ("OperateMaskImg"); not run at creation. Both directions tell the mask manager to update.
class TpOperateMaskImgCommand : public omUndo::Command {
public:
    explicit TpOperateMaskImgCommand(omUndo::Group* group);
    bool doCommand() override { return apply(); }
    bool undoCommand() override { return apply(); }

private:
    static bool apply();
};

// The step of an image colour adjustment: its pixels are the paint record of the group; the command
// itself does nothing.
class TpAdjustColorCommand : public omUndo::Command {
public:
    enum Type : int32_t { kBrightnessContrast = 0, kHueSaturation = 1, kColorBalance = 2, kGrayscale = 3, kInvert = 4 };
    explicit TpAdjustColorCommand(omUndo::Group* group);
    // values: three floats and, fourth, an int (preserve luminosity for the colour balance).
    static bool performCommand(int32_t type, const float values[3], int32_t fourth);
    bool doCommand() override { return true; }
    bool undoCommand() override { return true; }
};

// Join the perspective guides' group; recorded without being run.
class TpChangePerspectiveGuidesModeCommand : public omUndo::Command {
public:
    TpChangePerspectiveGuidesModeCommand(omUndo::Group* group, int32_t oldMode, int32_t newMode);
    bool doCommand() override { return apply(m_new); }
    bool undoCommand() override { return apply(m_old); }

private:
    static bool apply(int32_t mode);
    int32_t m_old, m_new;
};

class TpMovePerspectiveGuidesPointCommand : public omUndo::Command {
public:
    TpMovePerspectiveGuidesPointCommand(omUndo::Group* group, int32_t index, const float oldPoint[2],
                                        const float newPoint[2]);
    TpMovePerspectiveGuidesPointCommand(omUndo::Group* group, float oldValue, float newValue);
    bool doCommand() override { return apply(m_newPoint, m_newValue); }
    bool undoCommand() override { return apply(m_oldPoint, m_oldValue); }

private:
    bool apply(const float point[2], float value);
    int32_t m_index = 0;
    float m_oldPoint[2] = {}, m_newPoint[2] = {};
    float m_oldValue = 0, m_newValue = 0;
    bool m_singleValue = false;
};
