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
#include "BrushRendering/DrawStampParams.h"
#include "BrushRendering/PaintParams.h"
#include "BrushRendering/StrokeSettings.h"
#include "BrushRendering/StrokeSymmetry.h"
#include "Image/Base/ImageTypes.h"
#include "Image/Tiled/PageTileManager.h"
#include "LayerGeometry/Transform2D.h"

class GenericFunction;
class LayerIterator;
class ilImage;
class Layer;
class PaintOps;
class LayerStack;
class Smooth2D;
class Stamp;
namespace npc {
class StampRenderer;
class StrokeRenderer;
}  // namespace npc
class PaintManagerServicesImpl;
class ConvolutionKernel;
class LayerTextObj;
class Shape;
class ShapeLayer;
class TextureGenerator;
struct LayerProxyParams;
class PntUndoLayerStack;
class PntUndoStroke;
class PntUndoCombo;
class ColorAdjustParm;
class ColorAdjustAnalysis;
class GradientFillParams;
class FillRegionRecord;
class ilPageAccessCache;
class ilSmartImage;
struct FillOperation;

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
    // Whether the current stroke paints with 16-bit precision (a low-byte plane beside the layer image):
    // not for smears, clones from a layer or a shown blur or sharpen overlay; for the stamp blend types
    // 0-4, 6 and 9, and for the eraser when soft (effective hardness below 0.75) or at a low flow.
    bool usesLowBytePlane() const;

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
    // Whether the layer changed (pixels, properties, name or text) since the auto-save last took it.
    bool IsLayerAutoSaveDirty(int64_t handle, int32_t stackIndex) const;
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
    // False when refused: no such layer, or x or y not finite.
    bool SetLayerPosition(const Transform2D& transform, float x, float y, int32_t layerIndex, int32_t stackIndex,
                          bool redrawComposite, bool noClamp);
    void SetLayerPivot(float x, float y, int32_t valid, int32_t layerIndex, int32_t stackIndex);
    void SetLayerUUID(const omUUID& uuid, int64_t handle, int32_t stackIndex);
    void SetLayerStackName(const char* name, int32_t stackIndex);
    void SetLayerModified(bool modified, int64_t handle, int32_t stackIndex);
    void SetLayerAutoSaveDirty(bool dirty, int64_t handle, int32_t stackIndex);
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
    bool IsUndoSuspended() const { return undoSuspended; }
    bool IsUndoEnabled() const;
    void FlushStampRenderer();
    static float LerpClamped(float t, float a, float b);
    Symmetry& GetSymmetry() { return *symmetry; }

    // ---- stack operations, display bitmaps, layer objects and the remaining settings -------------------
    // Each resolves the stack (the stack index last) and calls the stack's operation; a missing stack or
    // layer gives the neutral answer. Proxy mode: the callback lists of params move into the stack.
    void* EnterProxyMode(LayerProxyParams& params, int32_t count, const int32_t* indices, int32_t stackIndex);
    // A new stack (not made current) built from the source at scale for image-adjustment previews; its
    // slot, or -1 (no slot, no source, or the source could not be scaled).
    int32_t CreateDerivedLayerStack(void* hostCookie, float scale, int32_t sourceStackIndex, bool allowDownsampled);
    // The destination's layers become clones of the source's (animation frames).
    void CopyLayerStackContents(int32_t destinationStackIndex, int32_t sourceStackIndex);
    void BindDisplayBitmap(void* hostBitmap, int32_t stackIndex);
    void SetDisplayBitmap(void* pixels, int32_t width, int32_t height, int32_t stackIndex);
    // True when the stack already shows those pixels at that size, offset and view size; otherwise it is
    // bound to them now and the answer is false.
    bool IsDisplayBitmapBound(void* pixels, const int32_t size[2], const int32_t offset[2],
                              const int32_t viewSize[2], int32_t stackIndex);
    void RecreateDisplayImage(int32_t stackIndex, bool redraw);
    // The stack rendered into its view image (wantView) or its display plane; null without a stack.
    ilImage* RenderLayerStackDisplay(int32_t stackIndex, bool wantView);
    ilTile GetUpdateRect(int32_t stackIndex) const;
    ilPageTileManager* GetDirtyPages(int32_t stackIndex) const;
    void SetStackRenderOption(uint8_t value, int32_t stackIndex);
    // Makes the top-most layer showing a pixel (alpha above the threshold) under the view point current.
    bool SelectLayerAtPoint(float x, float y, bool skipShapeLayers, int32_t alphaThreshold, int32_t stackIndex);
    void TransformProxyLayersWithPivot(const Transform2D& transform, int32_t filterA, int32_t filterB,
                                       int32_t stackIndex);
    // The proxied layers' previews scaled onto a quadrilateral (x0, y0 .. x3, y3).
    void TransformProxyLayers(const float quad[8], int32_t filter, int32_t option, double sampleScaleX,
                              double sampleScaleY, int32_t stackIndex);
    void RebindProxyLayers(int32_t stackIndex);
    // The transform applied for good to the listed layers (indices counted through groups).
    void SetLayerTransform(const Transform2D& transform, int32_t count, const int32_t* indices, int32_t filterA,
                           int32_t stackIndex, int32_t filterB, bool redraw);
    LayerTextObj* GetLayerTextObj(int64_t handle, int32_t stackIndex) const;
    void SetLayerTextObj(LayerTextObj* textObject, int64_t handle, int32_t stackIndex);
    ilImage* GetLayerLabelImage(int64_t handle, int32_t stackIndex) const;
    void SetLayerLabelImage(ilImage* image, int64_t handle, int32_t stackIndex);
    // The shape layer that holds the list, its first (bottom) shape and its last (top) shape.
    ShapeLayer* GetShapeList(int32_t layerIndex, int32_t stackIndex) const;
    Shape* GetLayerShape(int32_t layerIndex, int32_t stackIndex) const;
    Shape* GetShapeLayerHead(int32_t layerIndex, int32_t stackIndex) const;
    bool LayerHasShapes(int32_t layerIndex, int32_t stackIndex) const;
    bool IsWarpShapeLayer(int32_t layerIndex, int32_t stackIndex) const;
    bool AreLayerTogglesInitialized(int32_t layerIndex, int32_t stackIndex) const;
    void SetLayerTogglesInitialized(bool value, int32_t layerIndex, int32_t stackIndex);
    int32_t CountStaleLayerImages(void* view, float scale, int32_t option, int32_t stackIndex) const;
    // The layer's second display flag (the selection layer's shown state).
    void SetLayerShown(bool shown, int32_t layerIndex, int32_t stackIndex);
    static void ResetLayerHandles();
    // The texture of the paint parameters generated from their texture parameters; image is released.
    void UpdatePaintTexture(om::RefPtr<ilImage>& image);
    // An owned copy of the last layer convolution's kernel (null clears it).
    void SetConvolutionKernel(const ConvolutionKernel* kernel);
    const ConvolutionKernel* GetConvolutionKernel() const { return convolutionKernel.get(); }
    // Without an image the stamp renderer's target is cleared; the given reference is released.
    void ClearStrokeTarget(om::RefPtr<ilImage>& image);

    om::RefPtr<TextureGenerator> textureGenerator;
    std::unique_ptr<ConvolutionKernel, void (*)(ConvolutionKernel*)> convolutionKernel{nullptr, nullptr};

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
    std::unique_ptr<om::RefPtr<LayerStack>[]> stackSlots;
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

    // ---- brush strokes -----------------------------------------------------------------------------------
    // Begin, points and end (or cancel) paint the current layer of the current stack through the stroke
    // renderer; between them brushStrokeInProgress is set. A refused begin changes nothing; points outside
    // a stroke are ignored. The stroke leaves one undo record when undo is enabled; a cancelled stroke
    // leaves neither a record nor a trace in the layer. A point with a value that is not finite is
    // refused: the adders answer false when they refused a point (or there is no stroke); the other points
    // of a list are painted.
    void BeginBrushStroke();
    bool AddBrushStrokePoint(const npc::DrawStampParams& point);
    bool AddBrushStrokePointValues(float x, float y, float radius, float p1, float p2, float p3, float p4, float p5,
                                   float p6, float p7, float p8);
    bool AddBrushStrokePoints(const npc::DrawStampParams* points, int32_t count);
    bool AddBrushStrokePolyline(const float* xy, int32_t count, float radius, float flow, float brushA, float brushB,
                                float furtherA, float furtherB);
    void EndBrushStroke();
    void CancelBrushStroke();
    bool IsBrushStrokeInProgress() const { return brushStrokeInProgress; }
    // The refresh threshold of a point of the given radius (pixels of dirty width or height).
    int32_t StrokeRefreshThreshold(float radius) const;
    // The finished-tile callback of a stroke: the stack's dirty area and the stroke's page map grow.
    void OnStrokeTile(const ilTile& tile);
    // One stamp (view coordinates) into a throw-away image shown over the current layer, without undo;
    // with clear the layer's stroke images are detached again afterwards. Only between strokes.
    void BrushPreviewPoint(const npc::DrawStampParams& stampPoint, bool clear);

    // The layer's images before the stroke when no undo record holds them (undo off), so that a cancel
    // can put them back; the stroke is folded into them at its end.
    om::RefPtr<ilImage> strokeBeforeColor;
    om::RefPtr<ilImage> strokeBeforeStencil;
    bool strokeCaptured = false;
    // The layer the stroke paints and whether it paints through a separate stroke image.
    om::RefPtr<Layer> strokeLayer;
    bool strokeUsesImage = false;
    // Counts points down to the next deferred refresh; shared by all strokes.
    static inline int32_t strokeRefreshCountdown = 5;

    // ---- stroke dab runs ---------------------------------------------------------------------------------
    // A stroke draws its dabs in runs on the painting workers (StampRenderer::setRunsEnabled); off, dab
    // by dab. Tiles reach the dirty area as their run is drawn: before an immediate refresh (the pending
    // dabs count toward its threshold), at the end of a stroke, of a batch of points and of a resting dab,
    // and, with a platform timer, at most kStrokeRunDelayMs after a dab started to wait. Dabs that pool
    // workers draw while the stroke goes on are waited for before the stack's display reads the layers
    // (its pending-writes hook, set for the stroke).
    static constexpr int32_t kStrokeRunDelayMs = 8;
    bool strokeRunsEnabled = true;
    int32_t strokeRunTimer = -1;
    void DrawPendingStrokeDabs();

    // ---- structural layer edits with undo ---------------------------------------------------------------
    // The bracket of a structural edit: the overlays go down and the stack is recorded for undo (the
    // edit then changes the copy in the slot); the end puts the overlays back (sharpen, then blur).
    void BeginLayerStackEdit(int32_t stackIndex);
    void EndLayerStackEdit(bool restartTimer);
    // Merges record the receiving layer's stroke record with the stack snapshot in one "KvdCombo".
    void MergeLayerDown(int64_t handle);
    void MergeAllLayers(int32_t stackIndex);
    void MergeVisibleLayers(int32_t stackIndex);
    bool MergeLayers(const std::vector<int32_t>& indices, bool checkOnly, int32_t position, int32_t stackIndex,
                     bool option);
    bool MergeGroup(int32_t groupIndex, bool checkOnly, int32_t position, int32_t stackIndex, bool option);
    bool CombineVisibleLayers(bool checkOnly, int32_t position, int32_t stackIndex, bool option);
    int64_t GroupLayers(const std::vector<int32_t>& indices, int32_t stackIndex, bool makeCurrent);
    int64_t GroupLayersByHandle(const std::vector<int64_t>& handles, int32_t stackIndex, bool makeCurrent);
    bool UngroupLayersByIndex(const std::vector<int32_t>& indices, int32_t stackIndex, bool makeCurrent,
                              bool keepPlaceholder);
    bool UngroupLayers(const std::vector<int64_t>& handles, int32_t stackIndex, bool makeCurrent,
                       bool keepPlaceholder);
    // groupHandle -1: the top level. A stack of one layer answers true and records nothing.
    bool MoveLayers(const std::vector<int32_t>& indices, int32_t position, int32_t stackIndex, int64_t groupHandle,
                    bool checkOnly, bool makeCurrent, bool inheritGroupState, bool validateClipping);
    bool MoveLayersByHandle(const std::vector<int64_t>& handles, int32_t position, int32_t stackIndex,
                            int64_t groupHandle, bool checkOnly, bool makeCurrent, bool inheritGroupState,
                            bool validateClipping);
    void RecordLayerStackSnapshots(int32_t count);
    // The layer a merge-down merges into (-2: the current layer's), -1 when none.
    int64_t FindLayerBelow(int64_t handle, int64_t* out) const;
    // Shapes by identifier, in every stack in slot order; all three -1 (and null) when not found.
    Shape* FindShape(int32_t shapeId) const;
    Shape* FindShapeLocation(int32_t shapeId, int32_t& position, int32_t& layerIndex, int32_t& stackIndex) const;
    // A shape layer left empty is deleted too, its stack snapshot combined with the shape record.
    bool DeleteShapes(const int32_t* ids, int32_t count, bool rebuild, bool recordUndo);
    bool DeleteShape(Shape* shape, int32_t layerIndex, int32_t stackIndex, bool rebuild, bool recordUndo);

    // ---- layer edits, fills and selection edits ---------------------------------------------------------
    // The values between the stack index and the position are the layer stack's own (AddLayer); parent
    // group -1 is the top level. The new layer's handle, -1 without a stack.
    int64_t AddLayer(ilImage* colorImage, ilImage* stencilImage, bool asMask, int32_t shapeKind, bool recordUndo,
                     int32_t stackIndex, int32_t offsetX, int32_t offsetY, bool asShape, bool shrink,
                     int32_t position, bool asStencil, int64_t parentGroup, bool notifyCaches);
    int64_t AddLayerGroup(const omString::IString& name, bool recordUndo, int32_t stackIndex, int64_t parentGroup,
                          int32_t position, bool inGroups);
    // A stack of one layer has that layer cleared instead (a stroke record, no snapshot).
    void DeleteCurrentLayer(int32_t stackIndex);
    void RemoveAllLayers(int32_t stackIndex);
    int64_t SelectLayerBelow();
    void DuplicateCurrentLayer(int32_t stackIndex);
    bool DeleteHiddenLayers(bool query, int32_t stackIndex, bool redraw);
    bool DeleteLayerList(const std::vector<int32_t>& indices, int32_t stackIndex, bool query, bool redraw);
    void DuplicateLayers(const std::vector<int32_t>& indices, std::vector<int32_t>& out, int32_t stackIndex);
    void ClearLayer(int32_t stackIndex);
    // False, recording nothing, when the selection holds nothing.
    bool ClearSelection(int32_t stackIndex);
    void FlipLayer(bool horizontal, bool vertical, int64_t handle);
    // Without a stack or layer the user is told so through the message hook.
    void FloodFill(int32_t x, int32_t y, float tolerance, const PaintColor& color, bool sampleMerged,
                   ilImage* sample, int32_t sampleStackIndex, int32_t stackIndex);
    void CopyImageIntoLayer(ilImage* image);
    // The swap form: the current stack after the change, the stack of stackIndex before it.
    bool RecordCurrentLayerStackUndo(int32_t stackIndex);
    void InvalidateRect(const ilTile& tile, int32_t stackIndex);
    void AddDirtyRect(const ilTile& tile, int32_t stackIndex);
    void ResetChangeCount(int32_t stackIndex);
    void EraseCurrentLayer(int32_t stackIndex);

    // ---- paint undo: records, undo control and layer pixel operations ------------------------------------
    // A snapshot record of the stack (its current layer, id "KvdLayerStack"): the copy it installs in the
    // slot takes the change. Added to the database when add is set and undo is enabled; null without a
    // stack.
    om::RefPtr<PntUndoLayerStack> RecordLayerStackUndo(int32_t stackIndex, bool add);
    // The stroke record of one layer ("KvdStroke"; -2 the current layer): its capture installs the images
    // the change paints into. Added when add is set. Null when undo is off or there is no such layer.
    om::RefPtr<PntUndoStroke> RecordStrokeUndo(int32_t layerIndex, int32_t stackIndex, bool add);
    // Clears the paint undo database, then flushes the stamp renderer.
    void ClearUndo();
    // The host's answer whether an undo record may swap the stack in the slot (true without a host).
    bool IsStackChangeAllowed(int32_t stackIndex) const;
    // Empties a slot with no undo record and no notification (a record that nothing can bring back any
    // more drops its stack this way, also while the database is flushing).
    void DeleteLayerStackQuietly(int32_t slot);
    // The layer's images were put back by undo or redo; the next stroke rebuilds its paint state.
    void SetLayerImagesReplaced() { layerImagesReplaced = true; }

    // Pixel operations that record the stroke record of the layer they change.
    int32_t ReplaceLayerImage(ilImage* image, int64_t handle, int32_t ignored, bool recordUndo, bool onlyInSelection);
    void AddPolygonToSelection(const float* points, int32_t count, int32_t stackIndex);
    void TransformLayers(const Transform2D& transform, int32_t count, const int32_t* layerIndices, int32_t filterA,
                         int32_t filterB, int32_t stackIndex, bool redraw);
    // Progress receives fractions up to 0.98 of the layers turned; may be null.
    using RotateProgress = void (*)(void* context, float fraction);
    void RotateCanvas90(bool direction, int32_t stackIndex, RotateProgress progress, void* progressContext);
    bool CanFillAt(int32_t x, int32_t y, int64_t handle, int32_t stackIndex);
    om::RefPtr<ilImage> SampleLayerPatch(float x, float y, float size, int32_t stackIndex);
    // The square of side 2 * radius around the view point, turned and scaled, as the paint source (and
    // the stamp's colour source) or as the secondary paint source; true when one was made.
    bool PickUpPaintSource(float x, float y, float radius, float angle, float scale, int32_t stackIndex);
    bool PickUpSecondaryPaintSource(float x, float y, float radius, float angle, float scale, int32_t stackIndex);

    // The record opened by a change in progress (a stroke, a transform), added at its end; the record of
    // the last fill, kept until the next one.
    om::RefPtr<PntUndoStroke> pendingStrokeUndo;
    om::RefPtr<PntUndoStroke> lastFillUndo;

    // ---- more layer edits and stack services --------------------------------------------------------------
    // Where and how AddLayerAt adds a layer: position -1 places it after the last layer of the parent
    // group (nested layers counted) or of the stack; with a text object the layer becomes a text layer.
    struct LayerAddDesc {
        int32_t stackIndex = kCurrent;
        int32_t position = -1;
        bool asMask = false;
        int32_t shapeKind = 0;
        int32_t offsetX = 0;
        int32_t offsetY = 0;
        bool asShape = false;
        bool shrink = false;
        bool asStencil = false;
        bool notifyCaches = true;
        LayerTextObj* textObject = nullptr;
    };
    // -1 when the parent is not a group of the stack or there is no stack.
    int64_t AddLayerAt(int64_t parentGroup, ilImage* colorImage, bool recordUndo, const LayerAddDesc& desc);
    int64_t AddTextLayer(LayerTextObj* textObject, float x, float y);
    void ClearLayerByHandle(int64_t handle, bool insideSelection);
    void SelectAll(int32_t stackIndex);
    // The canvas tile, moved into the layer's coordinates, becomes transparent.
    void ClearLayerRect(const ilTile& canvasTile, int64_t handle, bool recordUndo);
    void FlipCanvas(bool horizontal, bool vertical, int32_t stackIndex);
    // The stack's layers composited over its canvas rectangle (over the background with flag 0x8000);
    // null without the stack.
    om::RefPtr<ilImage> FlattenLayerStack(int32_t stackIndex, int32_t flags);
    void MarkCompositeDirty(int32_t stackIndex);
    void LayerToView(float& x, float& y, int32_t layerIndex, int32_t stackIndex) const;
    void DetachStampTarget();
    // parentPositions are 1-based into handles; an entry whose parent is a group of the list moves into it.
    void PutLayersIntoGroups(const std::vector<int64_t>& handles, const std::vector<int32_t>& parentPositions,
                             int32_t stackIndex);
    void SyncCurrentLayer(bool redraw, bool detach);
    bool AdjustLayerColors(int64_t handle, int32_t stackIndex, const ColorAdjustParm* params,
                           ColorAdjustAnalysis** analysis);
    // An empty current layer is filled with the stack's fill colour; recorded in lastFillUndo.
    void ApplyPendingFill(int32_t stackIndex);
    // The image's pixels adjusted in place (previews); false for a null or empty image.
    bool ColorAdjustImage(ilImage* image, const ColorAdjustParm* params, ColorAdjustAnalysis** analysis);

    // ---- fills ------------------------------------------------------------------------------------------
    // Each tells the user through the message hook when the stack to fill is missing.
    // The prepared record rendered into the layer; false when nothing changed or it is not prepared.
    bool RunFill(GradientFillParams& record, int64_t handle, int32_t stackIndex);
    // The flood selection from the view point handed to the record; its mask reader, or null.
    ilPageAccessCache* GradientFillRegion(int32_t x, int32_t y, int32_t tolerance, FillRegionRecord& out,
                                          bool sampleMerged, ilImage* sample, int32_t stackIndex,
                                          int32_t sampleStackIndex);
    // Records lastFillUndo (not in proxy mode), fills, releases the state; an unprepared fill gives false
    // and stays as it is.
    bool RunFillOperation(FillOperation& operation, int64_t handle, int32_t stackIndex);
    void FinishFillOperation(FillOperation& operation, int64_t handle, int32_t stackIndex);
    // The record's fill drawn into the layer as a preview: the pixels under the region are kept and put
    // back before each further preview and by DiscardFillPreview, so committing after it fills the layer
    // as it was. Each preview dithers from the generator's start. False (nothing drawn) without a region or
    // a paintable layer.
    bool RenderFillPreview(FillRegionRecord& record, int32_t stackIndex, int32_t layerIndex);
    // Puts back the pixels under a shown preview and forgets them; nothing without one.
    void DiscardFillPreview(FillRegionRecord& record);
    // The magic wand: the flood selection from the view point into mask, sampling the other stack.
    void FloodFillSelection(float x, float y, int32_t tolerance, ilSmartImage* mask, bool sampleMerged,
                            ilImage* sample, int32_t sampleStackIndex, int32_t stackIndex);

    // ---- moving the current layer and shapes; shape display flag -----------------------------------------
    // Records a snapshot of the current stack (undo enabled), then moves its current layer to the position
    // within its group. No overlay handling, no timer.
    void MoveCurrentLayer(int32_t position);
    // Moves the shape to the place of the target shape; both must lie in the current stack. The stack is
    // recorded first; with redraw the old and new areas of both shape layers are marked dirty.
    bool MoveShape(int32_t shapeId, int32_t targetShapeId, bool redraw);
    // Moves the shape to the top of the shape layer of the handle, in the same stack.
    bool MoveShapeToLayer(int32_t shapeId, int64_t layerHandle);
    // The shape's display flag; a change marks the shape layer's old and new bounds dirty. The option is
    // kept for callers and not read. No undo record.
    bool SetShapeShown(int32_t shapeId, bool shown, int32_t option);
    bool IsShapeShown(int32_t shapeId) const;

    // ---- rendering layers for the layer pane -------------------------------------------------------------
    // The layer's image over the canvas rectangle at the scale (thumbnails); null for mask layers and
    // missing layers.
    void RenderLayerAtScale(om::RefPtr<ilImage>& out, int64_t handle, float scale, int32_t stackIndex);
    // The layer's pixels over the canvas region as the display shows them (with its opacity, or the
    // effective one through its groups, when asked); null for missing layers.
    void RenderLayerRegion(om::RefPtr<ilImage>& out, int32_t layerIndex, const ilTile& region, bool applyOpacity,
                           bool effectiveOpacity, int32_t stackIndex);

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

    // ---- brush strokes ----------------------------------------------------------------------------------
    void ApplyColorJitter();
    // The capture of the current layer's images at a stroke's begin; its end keeps the stroke (folded
    // into the layer, or handed to undo) or puts the images from before back.
    void BeginStrokeCapture(int32_t layerIndex);
    void EndStrokeCapture(bool keep);
    void FinishStrokePaint(PaintOps* ops);
    void DetachStrokeImages(Layer* layer);
    // The brush texture handed to the layer when the texture is laid over the layer rather than each tip
    // (offsets from the texture parameters, or 0 with atOrigin); true when the layer took one.
    bool ApplyLayerTexture(Layer* layer, bool atOrigin);
    // The separate image a stroke (or the preview) draws into, and the blend mode it is shown with: a copy
    // of the target for the copying stamp types, smearing or a shown overlay (Replace), else an empty image
    // and the stroke settings' mode.
    om::RefPtr<ilImage> NewStrokeImage(PaintOps* ops, bool overlayShown, int32_t& mode) const;

    // ---- stroke dab runs ---------------------------------------------------------------------------------
    void ArmStrokeRunTimer();
    void StopStrokeRunTimer();
    static void StrokeRunTimerElapsed(void* context);
    static void FinishStrokeWrites(void* context);

    // ---- structural layer edits with undo ---------------------------------------------------------------
    om::RefPtr<PntUndoCombo> RecordMergeUndo(int32_t layerIndex, int32_t stackIndex, bool selectionShown);
    void MergeIntoFirst(int32_t stackIndex, bool visibleOnly);
};
