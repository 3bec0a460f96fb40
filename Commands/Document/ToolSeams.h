#pragma once
// The tools as the document commands reach them: the selection tool, the layer transform tool, the warp and
// crop tools, the gradient tools, the perspective guides and the text layers. The tools come with the tool
// framework; each implements its interface here and installs itself, and until then instance() answers
// null and the commands that need the tool fail (the history is then cleared, as for any failed command).
// The values handed through are the tools' own; the commands only store them and hand them back.

#include <cstdint>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/Tile.h"
#include "Commands/Document/Affine2D.h"

class ilImage;
class LayerTextObj;

// The selection tool's editable state, copied out of the tool and back.
struct TpSelectState {
    std::vector<int64_t> outline;
    ilTile box{0, 0, 0, 0, 0, 1};
    int32_t kind = 0;
    bool flag = false;
};

class TpSelect {
public:
    virtual ~TpSelect() = default;
    virtual TpSelectState saveState() = 0;
    virtual void restoreState(const TpSelectState& state) = 0;
    virtual void setTransforms(const Affine2D& first, const Affine2D& second) = 0;
    // Enters proxy mode when needed and moves the proxy by the transform.
    virtual void applyTransform(const Affine2D& transform) = 0;
    // Referenced by the tool; null clears.
    virtual void setMaskImage(ilImage* image) = 0;
    virtual void setSavedLayerImage(ilImage* image) = 0;
};

// The layer transform tool (tool 4): its transform and its pair of values before or after a step.
class TpTransformLayerTool {
public:
    virtual ~TpTransformLayerTool() = default;
    virtual void redoTransform(const Affine2D& transform, const float pair[2]) = 0;
    virtual void undoTransform(const Affine2D& transform, const float pair[2]) = 0;

    static TpTransformLayerTool* instance() { return s_instance; }
    static void install(TpTransformLayerTool* tool) { s_instance = tool; }

private:
    static inline TpTransformLayerTool* s_instance = nullptr;
};

class WarpCommandState;

// The warp tool (tool 23) and the crop tool (tool 31) apply a stored state; undo sets the restoring flag
// first so that the tool does not record the application as a new step.
class TpStateTool {
public:
    virtual ~TpStateTool() = default;
    virtual bool applyState(WarpCommandState* state) = 0;
    virtual void setRestoring(bool restoring) = 0;
};

class TpWarpTool : public TpStateTool {
public:
    static TpWarpTool* instance() { return s_instance; }
    static void install(TpWarpTool* tool) { s_instance = tool; }

private:
    static inline TpWarpTool* s_instance = nullptr;
};

class TpRectCropNew : public TpStateTool {
public:
    static TpRectCropNew* instance() { return s_instance; }
    static void install(TpRectCropNew* tool) { s_instance = tool; }

private:
    static inline TpRectCropNew* s_instance = nullptr;
};

// The gradient tools' editable state: the tool fills and reads it; the commands read the first two numbers.
class TpGradientFillCommandState : public om::ReferenceCount {
public:
    float numbers[8] = {};
    bool flags[4] = {};
    std::vector<float> values;
    // Filled before a type 2 step: each of the first two numbers before and after the change, in the
    // direction of the walk.
    float walk[4] = {};
};

// The eight operations of a gradient tool that its commands replay, in slot order.
class IGradientFillCommandHandler {
public:
    virtual ~IGradientFillCommandHandler() = default;
    virtual void operation1(TpGradientFillCommandState* state) = 0;
    virtual void operation2(TpGradientFillCommandState* state) = 0;
    virtual void operation3(TpGradientFillCommandState* state) = 0;
    virtual void operation4(TpGradientFillCommandState* state) = 0;
    virtual void operation5(TpGradientFillCommandState* state) = 0;
    virtual void operation6(TpGradientFillCommandState* state) = 0;
    virtual void operation7() = 0;
    virtual void operation8(TpGradientFillCommandState* state) = 0;

    // The linear and radial gradient tools' handlers.
    static IGradientFillCommandHandler* linear() { return s_linear; }
    static IGradientFillCommandHandler* radial() { return s_radial; }
    static void install(IGradientFillCommandHandler* linear, IGradientFillCommandHandler* radial) {
        s_linear = linear;
        s_radial = radial;
    }

private:
    static inline IGradientFillCommandHandler* s_linear = nullptr;
    static inline IGradientFillCommandHandler* s_radial = nullptr;
};

// The perspective guides tool.
class TpPerspectiveGuides {
public:
    virtual ~TpPerspectiveGuides() = default;
    // Sets the mode and redraws.
    virtual void setMode(int32_t mode) = 0;
    virtual void setGuideValue(float value) = 0;
    virtual void setGuidePoint(int32_t index, const float point[2]) = 0;

    static TpPerspectiveGuides* instance() { return s_instance; }
    static void install(TpPerspectiveGuides* tool) { s_instance = tool; }

private:
    static inline TpPerspectiveGuides* s_instance = nullptr;
};

// The text layers' rendering, which comes with the text tool: the layer's text image drawn again from its
// text object, and its transform taken from the object's placement. Both do nothing until installed.
struct TpTextLayerHooks {
    void (*refreshTextLayerImage)(int64_t layerHandle) = nullptr;
    void (*updateTextLayerTransform)(int64_t layerHandle) = nullptr;
};
inline TpTextLayerHooks textLayerHooks;

inline void refreshTextLayerImage(int64_t layerHandle) {
    if (textLayerHooks.refreshTextLayerImage != nullptr) {
        textLayerHooks.refreshTextLayerImage(layerHandle);
    }
}
inline void updateTextLayerTransform(int64_t layerHandle) {
    if (textLayerHooks.updateTextLayerTransform != nullptr) {
        textLayerHooks.updateTextLayerTransform(layerHandle);
    }
}
