#pragma once
// PaintManager: the painting front end. It keeps every layer stack of the process in a numbered slot,
// the current paint parameters, stroke settings and symmetry settings, the stamp and renderers of the
// strokes, the blur and sharpen overlays and the engine-wide switches and limits. One object for the
// process (PaintManager::Instance); it reaches the host through the platform hook table.
//
// Addressing: a stack index names a slot, -2 the current stack, -1 none; a layer index is 1-based within
// a stack (-2 its current layer, count + 1 its selection layer); a layer handle is fixed for the layer's
// life (-1 none). The stack index is the last ordinary argument. A missing stack or layer gives a neutral
// result (nothing done, 0, -1, -1.0, null or false), never an error. Main thread only; no locks.

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Base/UUID.h"
#include "BrushRendering/PaintParams.h"
#include "Image/Base/ImageTypes.h"
#include "Image/Tiled/PageTileManager.h"
#include "Layers/Geometry/Transform2D.h"
#include "PaintManager/StrokeSettings.h"
#include "PaintManager/StrokeSymmetry.h"

class GenericFunction;
class LayerIterator;
class ilImage;
class Layer;
class LayerStack;
class Smooth2D;
class Stamp;
namespace npc {
class StampRenderer;
class StrokeRenderer;
}  // namespace npc
class PaintManagerServicesImpl;

// The largest frame number a flipbook may use (not a count of frames); start-up sets 1000.
inline int32_t maxAnimationFrames = 1000;

class PaintManager {
public:
    static constexpr int32_t kCurrent = -2;
    static constexpr int32_t kNone = -1;
    static constexpr int32_t kInitialSlotCount = 512;
    static constexpr int32_t kCacheTimerMs = 2030;
    static constexpr int32_t kPostponedCacheTimerMs = 1030;

    PaintManager();
    ~PaintManager();
    PaintManager(const PaintManager&) = delete;
    PaintManager& operator=(const PaintManager&) = delete;

    // The process-wide object, built on first use with its answers installed in the seams of the
    // libraries below (layer stacks, image library, brush engine, commands).
    static PaintManager& Instance();
    // Installs this object's answers in those seams, or takes them out again (tests use both).
    void InstallServices();
    void RemoveServices();

    // ---- slots and stacks ------------------------------------------------------------------------------
    LayerStack* ResolveLayerStack(int32_t& stackIndex) const;
    LayerStack* GetLayerStack(int32_t stackIndex) const;
    int32_t CreateLayerStack(void* hostCookie);
    void DeleteLayerStack(int32_t stackIndex);
    int32_t FindFreeSlot();
    int32_t DuplicateLayerStack(int32_t& stackIndex);
    void ReplaceLayerStack(LayerStack* stack, int32_t slot);
    void SetCurrentLayerStack(int32_t slot);
    int32_t GetCurrentLayerStackIndex() const { return currentStackIndex; }
    LayerStack* GetCurrentLayerStack() const { return currentStack.get(); }
    int32_t IndexOfLayerStack(const LayerStack* stack) const;
    int32_t NextUsedSlot();
    void ResetSlotCursor() { slotCursor = 0; }
    int32_t GetStackCount() const { return stackCount; }
    int32_t GetSlotCount() const { return slotCount; }
    void Release();
    void Dump();

    // ---- proxy mode ------------------------------------------------------------------------------------
    void ExitProxyMode(int32_t stackIndex);
    void RequestProxyExit(int32_t stackIndex);
    void RefreshProxyState(int32_t stackIndex);
    bool IsInProxyMode(int32_t stackIndex) const;

    void RefreshCurrentLayerStack();
    void SetStrokeActive() { strokeInputActive = true; }
    void ClearStrokeActive() { strokeInputActive = false; }
    bool IsStrokeActive() const { return strokeInputActive; }

    // ---- coordinates (x, y changed in place) -----------------------------------------------------------
    void CanvasToView(float& x, float& y, int32_t stackIndex) const;
    void ViewToCanvas(float& x, float& y, int32_t stackIndex) const;
    Layer* ViewToLayer(float& x, float& y, int32_t layerIndex, int32_t stackIndex) const;
    void CanvasToDisplay(int32_t stackIndex, float& x, float& y) const;
    void DisplayToCanvas(float& x, float& y, int32_t stackIndex) const;
    void DisplayToView(float& x, float& y, int32_t stackIndex) const;
    void ViewToDisplay(float& x, float& y, int32_t stackIndex) const;

    const Transform2D* GetViewTransform(int32_t stackIndex) const;
    void SetViewTransform(const Transform2D& transform, int32_t stackIndex);
    int32_t GetCanvasOrigin(int32_t& x, int32_t& y, int32_t stackIndex) const;
    LayerStack* SetCanvasOrigin(int32_t x, int32_t y, int32_t stackIndex);
    void GetCanvasRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t stackIndex) const;
    const ilTile* GetCurrentCanvasTile() const;
    void SetCurrentCanvasTile(const ilTile& tile, int32_t value);
    void GetCanvasCorners(ilTile& out, int32_t stackIndex) const;

    void SetCanvasSizeLimits(int32_t maximumSide, int32_t maximumArea);
    bool IsCanvasSizeAllowed(int32_t width, int32_t height) const;
    bool IsCanvasGrowthAllowed(int32_t x, int32_t y) const;
    static void SetMaxAnimationFrames(int32_t largestFrame) { maxAnimationFrames = largestFrame; }

    // ---- layer look-ups --------------------------------------------------------------------------------
    int32_t FindLayer(int64_t handle, int32_t& layerIndex, int32_t& stackIndex) const;
    LayerStack* FindLayerStackOfLayer(int64_t handle) const;
    int32_t GetCurrentLayerIndex(int32_t stackIndex) const;
    int64_t GetLayerHandle(int32_t layerIndex, int32_t stackIndex, bool includeGroups) const;
    int32_t GetLayerIndex(int64_t handle, int32_t stackIndex, int64_t groupHandle, bool includeGroups) const;
    int32_t GetLayerCount(int32_t stackIndex, bool includeGroups) const;
    int32_t GetLayerDepth(int32_t layerIndex, int32_t stackIndex, bool includeGroups) const;
    int64_t GetLayerParentGroup(int64_t handle, int32_t stackIndex) const;
    int32_t GetGroupChildCount(int64_t groupHandle, int32_t stackIndex, bool includeGroups) const;
    int64_t GetGroupChildHandle(int32_t n, int64_t groupHandle, int32_t stackIndex, bool includeGroups) const;
    int64_t GetSelectionLayerHandle(int32_t stackIndex) const;
    int32_t ExpandGroupsInLayerList(const std::vector<int32_t>& indices, std::vector<int32_t>& out,
                                    int32_t stackIndex) const;
    int32_t CollectLayerIndices(const std::vector<int32_t>& indices, std::vector<int32_t>& out,
                                int32_t stackIndex) const;
    int64_t SelectLayerAbove();
    int32_t GetGroupNestingDepth(int32_t groupIndex, int32_t stackIndex, bool includeGroups) const;
    int32_t FindTemporaryLayer(int32_t stackIndex) const;

    // ---- layer properties ------------------------------------------------------------------------------
    omString::IString GetLayerName(int32_t layerIndex, int32_t stackIndex) const;
    const char* GetLayerTag(int64_t handle, int32_t stackIndex) const;
    float GetLayerOpacity(int32_t layerIndex, int32_t stackIndex) const;
    int32_t GetLayerBlendMode(int64_t handle, int32_t stackIndex) const;
    uint32_t GetLayerFlags(int64_t handle, int32_t stackIndex) const;
    int32_t GetLayerColorLabel(int32_t layerIndex, int32_t stackIndex) const;
    int32_t GetLayerPreserveTransparency(int32_t layerIndex, int32_t stackIndex) const;
    void GetLayerPosition(int32_t& x, int32_t& y, int32_t layerIndex, int32_t stackIndex) const;
    void GetLayerPositionF(float& x, float& y, int32_t layerIndex, int32_t stackIndex) const;
    void GetLayerPositionByHandle(int32_t& x, int32_t& y, int64_t handle, int32_t stackIndex) const;
    ilTile GetLayerBounds(int32_t layerIndex, int32_t stackIndex, bool shrinkFirst, bool addPosition,
                          bool contentKind) const;
    ilTile GetLayerListBounds(const std::vector<int32_t>& indices, int32_t stackIndex, bool shrinkFirst,
                              bool addPosition, bool contentKind) const;
    bool GetLayerSummary(int32_t layerIndex, int32_t stackIndex, bool& isGroup, bool& isText, bool& visible,
                         bool& locked, bool& preserveTransparency, int32_t& blendMode) const;
    ilImage* GetLayerImage(int64_t handle, int32_t& x, int32_t& y, int32_t stackIndex) const;
    ilImage* GetCurrentLayerImage(int32_t stackIndex) const;
    omUUID GetLayerUUID(int64_t handle, int32_t stackIndex) const;
    const char* GetLayerStackName(int32_t stackIndex) const;
    void* GetLayerStackOwner(int32_t stackIndex) const;
    void* GetLayerStackView(int32_t stackIndex) const;
    void* GetCurrentLayerStackView() const { return GetLayerStackView(kCurrent); }
    void GetSelectionLayerPosition(int32_t& x, int32_t& y, int32_t stackIndex) const;

    bool IsLayerVisible(int32_t layerIndex, int32_t stackIndex, bool* allGroupsVisible = nullptr) const;
    bool IsLayerLocked(int32_t layerIndex, int32_t stackIndex) const;
    bool IsLayerLockedByHandle(int64_t handle, int32_t stackIndex) const;
    bool IsLayerClippingMask(int64_t handle, int32_t stackIndex) const;
    bool IsLayerClippingMaskAt(int32_t layerIndex, int32_t stackIndex) const;
    bool IsLayerGroup(int64_t handle, int32_t stackIndex) const;
    bool IsGroupExpanded(int64_t handle, int32_t stackIndex) const;
    bool IsTextLayer(int32_t layerIndex, int32_t stackIndex) const;
    bool IsTemporaryLayer(int32_t layerIndex, int32_t stackIndex) const;
    bool IsMaskLayer(int32_t layerIndex, int32_t stackIndex) const;
    bool IsStencilLayer(int32_t layerIndex, int32_t stackIndex) const;
    bool IsLayerModified(int64_t handle, int32_t stackIndex) const;
    bool IsLayerNameInUse(const omString::IString& name, int32_t stackIndex) const;
    bool IsSelectionShown(int32_t stackIndex) const;
    bool GroupHasHiddenLayer(int32_t groupIndex, int32_t stackIndex, bool includeGroups) const;
    bool GroupHasLockedLayer(int32_t groupIndex, int32_t stackIndex, bool includeGroups) const;
    bool CanClipLayer(int32_t layerIndex, int32_t stackIndex) const;

    void SetCurrentLayer(int32_t layerIndex, int32_t stackIndex, bool redraw, bool force, bool includeGroups);
    void SetLayerName(const omString::IString& name, int32_t layerIndex, int32_t stackIndex);
    void SetLayerNameByHandle(const omString::IString& name, int64_t handle, int32_t stackIndex);
    void SetLayerTag(const char* tag, int64_t handle, int32_t stackIndex);
    void SetLayerOpacity(float opacity, int32_t layerIndex, int32_t stackIndex);
    void SetLayerVisible(bool visible, int32_t layerIndex, int32_t stackIndex, int32_t kind);
    void SetLayerLocked(bool locked, int32_t layerIndex, int32_t stackIndex);
    void SetLayerBlendMode(int32_t mode, int64_t handle, int32_t stackIndex);
    void SetLayerColorLabel(int32_t label, int32_t layerIndex, int32_t stackIndex);
    void SetLayerFlags(uint32_t flags, int64_t handle, int32_t stackIndex);
    void SetLayerPreserveTransparency(int32_t value, int32_t layerIndex, int32_t stackIndex);
    void SetLayerClippingMask(bool on, int32_t layerIndex, int32_t stackIndex, bool noRedraw);
    void SetLayerPosition(const Transform2D& transform, float x, float y, int32_t layerIndex, int32_t stackIndex,
                          bool redrawComposite, bool noClamp);
    void SetLayerPivot(float x, float y, int32_t valid, int32_t layerIndex, int32_t stackIndex);
    void SetLayerUUID(const omUUID& uuid, int64_t handle, int32_t stackIndex);
    void SetLayerStackName(const char* name, int32_t stackIndex);
    void SetLayerModified(bool modified, int64_t handle, int32_t stackIndex);
    void SetGroupExpanded(int64_t handle, bool expanded, int32_t stackIndex);
    void SetSelectionShown(bool shown, int32_t stackIndex);
    void UpdateLayerLockState(int32_t stackIndex);

    // ---- display, overlays and the cached-image timer --------------------------------------------------
    const PaintColor* GetBackgroundColor(int32_t stackIndex) const;
    bool IsBackgroundVisible(int32_t stackIndex) const;
    void SetBackgroundColor(const PaintColor& color, bool visible, int32_t stackIndex, bool redraw);
    void SetBackgroundVisible(bool visible, int32_t stackIndex, bool redraw);
    PaintColor GetMaskTintColor(int32_t stackIndex) const;
    void SetMaskTintColor(const PaintColor& color, int32_t stackIndex);
    float GetMaskTintStrength(int32_t stackIndex) const;
    void SetMaskTintStrength(float strength, int32_t stackIndex);
    PaintColor GetSelectionTintColor(int32_t stackIndex) const;
    void SetSelectionTintColor(const PaintColor& color, int32_t stackIndex);
    float GetSelectionTintStrength(int32_t stackIndex) const;
    void SetSelectionTintStrength(float strength, int32_t stackIndex);
    PaintColor GetLayerTintColor(int32_t layerIndex, int32_t stackIndex) const;
    void SetLayerTintColor(const PaintColor& color, int32_t layerIndex, int32_t stackIndex);
    float GetLayerTintStrength(int32_t layerIndex, int32_t stackIndex) const;
    void SetLayerTintStrength(float strength, int32_t layerIndex, int32_t stackIndex);

    void SetBlurOverlay(bool on, bool redraw);
    void SetSharpenOverlay(bool on, bool redraw);
    void SetBlurRadius(float radius);
    void SetSharpenRadius(float radius);
    void SetSharpenAmount(float amount);
    void RemoveOverlay();
    void BuildOverlay();

    void BeginLayerStackUpdate(int32_t stackIndex);
    void EndLayerStackUpdate(int32_t stackIndex);
    bool IsBatchUpdating(int32_t stackIndex) const;
    void RefreshLayerStack(bool rebuildBelow, bool rebuildAbove, int32_t stackIndex, bool full);
    void InvalidateCanvasRect(const ilTile& rect, int32_t stackIndex);
    ilTile TakeUpdateRect(int32_t stackIndex);
    void SetLayerStackRedrawMode(int32_t stackIndex, bool hostDrawsItself, bool resetStrokeRegionAfterRender);
    bool IsHostDrawingStack(int32_t stackIndex) const;
    void SetHasSelection(bool value, int32_t stackIndex);
    bool HasSelection(int32_t stackIndex) const;
    void UpdateSelectionState(int32_t stackIndex);
    ilImage* GetLayerStackImage(int32_t stackIndex) const;

    void RestartCacheTimer();
    void PostponeCacheTimer();
    void StopCacheTimer();
    void OnCacheTimer();
    bool IsCacheTimerPending() const { return cacheTimer >= 1; }
    void MarkLayerChanged(int64_t handle, int32_t stackIndex);
    ilPageTileManager CopyStrokeTiles() const { return strokeTiles; }

    // ---- paint settings and undo control ---------------------------------------------------------------
    const PaintParams& GetPaintParams() const { return paintParams; }
    void SetPaintParams(const PaintParams& params, bool force);
    void SetPaintColor(PaintColor& color, bool force);
    const StrokeSettings& GetStrokeSettings() const { return strokeSettings; }
    void SetStrokeSettings(const StrokeSettings& settings);
    int32_t ApplyBrushSettings(std::unique_ptr<StrokeSettings> settings, std::unique_ptr<PaintParams> params);
    bool UsesStrokeBuffer() const;
    void SetStampProfileOverride(GenericFunction* profile);
    void SetPaintTarget(int32_t mode) { paintTarget = mode; }
    int32_t GetPaintTarget() const { return paintTarget; }
    void SetGuideSnapActive(bool on);
    void SetStackMode(int32_t value);
    int32_t GetStackMode() const { return stackMode; }
    void ToggleStackMode() { SetStackMode(stackMode != 0 ? 0 : 1); }
    void SetWarpGridParams(const float values[4]);
    void GetWarpGridParams(float values[4]) const;
    void SetWarpGridFloat(float value) { warpGridFloat = value; }
    float GetWarpGridFloat() const { return warpGridFloat; }
    void SetColorJitterOn(bool on) { colorJitterOn = on; }
    bool IsColorJitterOn() const { return colorJitterOn; }
    void SetColorJitter(float hue, float saturation, float value);
    void InitStrokeDefaults();
    void ResetPathSmoother();
    int32_t SmoothPathPoint(const float point[2], std::vector<float>& out);
    bool SetUndoSuspended(bool suspended);
    bool IsUndoEnabled() const;
    void FlushStampRenderer();
    static float LerpClamped(float t, float a, float b);
    Symmetry& GetSymmetry() { return *symmetry; }

    // ---- canvas box of a layer (the shapes' seam) -------------------------------------------------------
    // The canvas rectangle of the stack that holds the layer, in that layer's coordinates (the rectangle
    // already carries the stack's canvas origin; the layer's position is taken off); empty when no stack
    // holds the handle.
    ilTile GetLayerCanvasBox(int64_t layerHandle) const;

    // ---- fields ----------------------------------------------------------------------------------------
    CallbackList layersMovedCallbacks;
    CallbackList layersChangedCallbacks;
    float sharpenAmount = 5.0f;
    float sharpenRadius = 1.5f;
    float blurRadius = 3.0f;
    bool blurOverlayOn = false;
    bool sharpenOverlayOn = false;
    bool blurOverlaySaved = false;
    bool sharpenOverlaySaved = false;
    PaintParams paintParams;
    StrokeSettings strokeSettings;
    int32_t paintTarget = 0;
    om::RefPtr<Stamp> stamp;
    bool strokeInputActive = false;
    bool brushStrokeInProgress = false;
    bool brushPreviewActive = false;
    bool autoRedraw = true;
    std::shared_ptr<npc::StampRenderer> stampRenderer;
    std::shared_ptr<npc::StrokeRenderer> mainStrokeRenderer;
    std::shared_ptr<npc::StrokeRenderer> activeStrokeRenderer;
    om::RefPtr<LayerStack> currentStack;
    int32_t currentStackIndex = -1;
    int32_t stackCount = 0;
    int32_t slotCount = kInitialSlotCount;
    std::unique_ptr<om::RefPtr<LayerStack>[]> slots;
    int32_t slotCursor = 0;
    bool defaultsApplied = false;
    ilPageTileManager strokeTiles;
    int32_t resampleModeX = 0;
    int32_t resampleModeY = 0;
    int32_t stackMode = 0;
    bool guideSnapActive = false;
    bool notifyHostOnStroke = false;
    bool pixelPreview = false;
    bool undoSuspended = false;
    bool undoEnabled = true;
    om::RefPtr<GenericFunction> stampProfileOverride;
    om::RefPtr<Smooth2D> pathSmoother;
    float warpGridParams[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float warpGridFloat = 0.5f;
    bool proxyExitPending = false;
    int32_t proxyExitStackIndex = -2;
    bool layerImagesReplaced = false;
    PaintColor savedBrushColor{0, 0, 0, 0};
    bool colorJitterOn = false;
    float hueJitter = 0.0f, saturationJitter = 0.0f, valueJitter = 0.0f;
    float hueRange[2] = {0.0f, 0.0f};
    float saturationRange[2] = {0.0f, 0.0f};
    float valueRange[2] = {0.0f, 0.0f};
    int32_t maxCanvasSide = 30000;
    int32_t maxCanvasArea = 40960000;
    om::RefPtr<Symmetry> symmetry;
    // The handle of the pending cached-image timer; -1 when none is pending.
    int32_t cacheTimer = -1;
    // The filtered copy of the current layer that the blur or sharpen overlay shows, and its stack. Both
    // overlays may be refused per stack.
    om::RefPtr<ilImage> overlayImage;
    LayerStack* overlayStack = nullptr;
    bool blurAllowed = true;
    bool sharpenAllowed = true;

private:
    // The edit bracket: overlays down before a change to the layers, back up (sharpen, then blur) after.
    struct OverlayState {
        bool blur = false;
        bool sharpen = false;
    };
    OverlayState SuspendOverlays();
    void RestoreOverlays(OverlayState state);
    Layer* LayerAtIndex(int32_t layerIndex, int32_t stackIndex, bool includeGroups = true) const;
    Layer* LayerByHandle(int64_t handle, int32_t stackIndex) const;
    void RedrawWholeCanvas(LayerStack& stack);
    void RedrawLayerArea(LayerStack& stack, Layer& layer);

    std::unique_ptr<PaintManagerServicesImpl> services;
    bool servicesInstalled = false;
};
