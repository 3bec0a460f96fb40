#pragma once
// TpQuickTransformLayerTool (tool 32, "QuickTransformLayerTool"): select and transform in one tool. It
// draws nothing itself; while current it drives either the selection tool (29), to make a selection, or
// the layer transform tool (4), to move, turn and scale the selected pixels or the whole layer, without
// making either current. A selection and the transform that follows it undo as one step.
//
// Main thread only.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Tools/Framework/CanvasTool.h"

class ilImage;
class TpSelectNew;
class TpTransformLayerToolImpl;

class TpQuickTransformLayerTool : public TpTool {
public:
    explicit TpQuickTransformLayerTool(omToolManager* manager);
    ~TpQuickTransformLayerTool() override;

    bool activate() override;
    bool deactivate() override;
    bool suspend() override;
    bool resume() override;
    void updateCursor() override {}
    int32_t id() const override { return 32; }
    const char* name() const override { return "QuickTransformLayerTool"; }
    void finishOperation(bool commit) override { (void)commit; }

    // 0: the selection tool is the delegate; 1: the layer transform tool is.
    void setDelegateMode(int32_t mode);
    void useLayerMode();
    void useSelectionMode();
    // After an undo while this tool is current: undoing back to where it started leaves it.
    void onUndo();
    void clear();
    void refreshOptions();
    void hideOptions();
    void setSuppressOptions(bool on) { m_suppressOptions = on; }
    void resetMask();
    // The layer transform's floating content, or null.
    om::RefPtr<ilImage> renderLayerPreview();

    int32_t delegateMode() const { return m_delegateMode; }
    int32_t ownShapeMode() const { return m_ownShapeMode; }
    bool layerModeRequested() const { return m_layerModeRequested; }

    static TpQuickTransformLayerTool* instance();
    // Puts the tool into the program's tool table and its hooks into the lower libraries.
    static void install();

private:
    TpSelectNew* selectTool() const;
    TpTransformLayerToolImpl* transformTool() const;
    static int32_t lastGroupId();

    int32_t m_delegateMode = 0;
    int32_t m_ownShapeMode = 2;  // Lasso
    int32_t m_savedShapeMode = 0;
    int32_t m_activationGroupId = -1;
    int32_t m_layerModeGroupId = -1;
    bool m_layerModeRequested = false;
    bool m_suppressOptions = false;
};
