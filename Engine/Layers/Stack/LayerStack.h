#pragma once
// LayerStack: the paint state of one document view. It orders the layers (a doubly linked top-level list
// from firstLayer at the bottom; groups hold their members the same way), keeps one current, keeps the
// selection as a mask layer outside the list, binds the paint operations through which strokes reach the
// current layer, and holds the display plane, the dirty-region bookkeeping and the composite caches.
//
// Addressing: indices are 1-based from the bottom; -2 is the current layer wherever an index or a handle
// is accepted; LayerCount(includeGroups) + 1 is the selection layer. Counting through groups, a group's
// members take their numbers before the group itself (L1, G{A, B}, L2: L1 1, A 2, B 3, G 4, L2 5). Failed
// lookups answer -1, 0 or null. Handles survive stack copies; resource ids do not.
//
// A stack reaches its view only through the platform hook table and the paint manager only through
// PaintManagerServices. Main thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/Resource.h"
#include "Base/String.h"
#include "Image/Base/ImageTypes.h"
#include "Image/Tiled/PageTileManager.h"
#include "LayerGeometry/Transform2D.h"
#include "Layers/Layer/Layer.h"
#include "Base/PaintColor.h"
#include "PaintOps/LayerChainImageCache.h"

class CallbackList;
class ColorAdjustAnalysis;
class ColorAdjustParm;
class FillRegionRecord;
class GradientFillParams;
class ilImage;
class ilPageAccessCache;
class ilSmartImage;
class ImageBlender;
class ImagePaintObj;
class LayerGroup;
class LayerTextObj;
class MaskingPaintOps;
class PaintOps;
class PindleFloodFillOperation;
struct StrokeSettings;
class Shape;  // moving shapes

// Deletes the stack's pending flood fill where its class is complete.
struct FillOperationDeleter {
    void operator()(PindleFloodFillOperation* operation) const;
};

struct LayerViewRecord;

struct LayerProxyParams {
    int32_t mode = 0;
    int32_t enabled = 1;
    CallbackList* commitCallbacks = nullptr;
    CallbackList* acceptCallbacks = nullptr;

    LayerProxyParams();
    ~LayerProxyParams();
    LayerProxyParams(const LayerProxyParams&) = delete;
    LayerProxyParams& operator=(const LayerProxyParams&) = delete;
};

struct LayerInfo {
    bool isGroup = false;
    bool isText = false;
    bool visible = false;
    bool locked = false;
    bool preserveTransparency = false;
    int32_t blendMode = 0;
};

class LayerStack : public Resource {
public:
    // ---- record and lifecycle ----------------------------------------------------------------------------
    LayerStack(void* hostData, int32_t slotIndex);
    // The snapshot copy for undo: clones of every layer (same handles) and of the selection layer, the
    // caches remapped to the clones; the source leaves proxy mode first. The copy has its own paint
    // operations and scratch image, so drawing into it never reaches the source's layers.
    LayerStack(const LayerStack& source);
    ~LayerStack() override;
    LayerStack& operator=(const LayerStack&) = delete;

    void Reset();
    // The host's hook, then every callback of the paint manager's layer-stack-changed list.
    void NotifyLayersChanged(bool structural);
    void* GetHostView() const;
    PaintColor& GetBackgroundColor() { return backgroundColor; }
    void ResetChangeCount() { changeCount = 0; }

    // ---- lookups --------------------------------------------------------------------------------------
    Layer* LayerAt(int32_t index, bool includeGroups, int64_t groupHandle = 0) const;
    int64_t LayerHandleAt(int32_t index, bool includeGroups, int64_t groupHandle = 0) const;
    Layer* FindLayerByHandle(int64_t handle) const;
    int32_t IndexOfLayer(const Layer* layer, bool includeGroups, int64_t groupHandle = 0) const;
    int32_t IndexOfHandle(int64_t handle, bool includeGroups, int64_t groupHandle = 0) const;
    int32_t IndexOfHandleInGroup(int64_t handle, int64_t groupHandle, bool includeGroups) const;
    int32_t LayerCount(bool includeGroups) const;
    int32_t LayerNestingDepth(int32_t index, bool includeGroups) const;
    int32_t GetCurrentLayerIndex() const;
    int64_t ParentGroupHandle(int64_t handle) const;
    int64_t GroupChildHandle(int32_t n, int64_t groupHandle, bool includeGroups) const;
    int32_t GroupChildCount(int64_t groupHandle, bool includeGroups) const;
    int32_t GroupDepth(int32_t index, bool includeGroups) const;
    Layer* FirstPlainVisibleLayer() const;
    int32_t CountStaleThumbnails() const;
    bool IsNameUnusedAtTopLevel(const omString::IString& name) const;
    bool IsNameUsedAnywhere(const omString::IString& name) const;
    void ResolveTopLevelLayers(const std::vector<int32_t>& indices, std::vector<Layer*>& out) const;
    void ResolveTopLevelIndices(const std::vector<int32_t>& indices, std::vector<int32_t>& out) const;
    void CollectIndices(Layer* layer, std::vector<int32_t>& out, bool includeGroups) const;
    void CollectLeaves(Layer* layer, std::vector<Layer*>& out, bool includeGroups) const;
    void ReleaseAllCachedPages();
    // Gives up the composites below and above the current layer and the chain caches, which compositing
    // builds again on demand: a stack that an undo record keeps out of its slot shows nowhere, and would
    // otherwise hold several canvas-sized images for as long as the record lives.
    void ReleaseCompositeCaches();
    // Keeps every top-level layer's thumbnail current for the canvas rectangle and origin.
    void RefreshLayerThumbnails();

    // Refreshes canvasRect from the display plane (and the paint limits) and returns it.
    const ilTile& GetCanvasRect();
    const ilTile* CanvasRectField() const { return &canvasRect; }
    ilTile GetCanvasCorners();

    // Per-layer queries, by index counted through groups.
    omString::IString GetLayerName(int32_t index) const;
    float GetLayerOpacity(int32_t index) const;
    int32_t GetLayerPreserveTransparency(int32_t index) const;
    void GetLayerPosition(int32_t index, int32_t& x, int32_t& y) const;
    void GetLayerPositionF(int32_t index, float& x, float& y) const;
    LayerTextObj* GetLayerTextObject(int32_t index) const;
    bool GetLayerInfo(int32_t index, bool includeGroups, LayerInfo& info) const;
    ilTile GetLayerBounds(int32_t index, bool flag, bool shrinkFirst, bool addPosition) const;
    ilTile GetLayersBounds(const std::vector<int32_t>& indices, bool flag, bool shrinkFirst, bool addPosition) const;
    ilTile GetDisplayBoxInLayer(int64_t handle) const;
    ilImage* GetLayerImage(int64_t handle, int32_t& x, int32_t& y) const;

    void SetCurrentLayer(int32_t index, bool redraw, bool force, bool includeGroups);

    // ---- adding, duplicating and deleting ---------------------------------------------------------------
    int32_t AddLayer(ilImage* colorImage, ilImage* stencilImage, bool asMask, bool asStencil, bool reserved,
                     bool asShape, int32_t shapeKind, int32_t index, bool notifyCaches, int32_t offsetX,
                     int32_t offsetY, bool shrink, int64_t groupHandle, bool inGroups);
    int32_t InsertLayer(om::RefPtr<Layer> layer, int32_t index, bool notifyCaches, int64_t groupHandle,
                        bool inGroups);
    void LinkLayer(om::RefPtr<Layer> layer, bool keepMasksTogether, int32_t index, int64_t groupHandle,
                   bool inGroups);
    int64_t AddLayerGroup(const omString::IString& name, int64_t groupHandle, int32_t index, bool inGroups);
    void DuplicateCurrentLayer();
    void DuplicateLayers(const std::vector<int32_t>& indices, std::vector<int32_t>& newIndices);
    void UnlinkLayer(Layer* layer);
    void RemoveLayer(Layer* layer);
    void DeleteLayer(int64_t handle, bool redraw);
    bool DeleteLayersByHandle(const std::vector<int64_t>& handles, bool checkOnly, bool redraw);
    bool DeleteLayers(const std::vector<int32_t>& indices, bool checkOnly, bool redraw);
    bool DeleteHiddenLayers(bool checkOnly, bool redraw);
    void RemoveAllLayers();

    // ---- layer flags and clipping ---------------------------------------------------------------------
    void UpdateLayerFlags();
    // UpdateLayerFlags's outcome for a layer just linked on top, without the walk, where the flags were
    // settled just before the link (the structure count beforeLink) and nothing changed after it
    // (afterLink); false, nothing done, otherwise.
    bool SettleFlagsOfAddedTopLayer(Layer* layer, uint64_t beforeLink, uint64_t afterLink);
    // Every layer, group members included, counts as changed for the next auto-save: the stack's layer
    // objects came back from an undo record and may differ from what the auto-save folder holds.
    void MarkAllLayersForAutoSave();
    bool CanBeClippingMask(const Layer* layer) const;
    void SetLayerClippingMask(Layer* layer, bool on, bool quiet);
    void ValidateClippingMasks();

    // ---- selection ------------------------------------------------------------------------------------
    // Mask 0 everywhere; makes the selection layer when there is none.
    void ClearSelection();
    bool HasSelection() const;

    // ---- paint binding and proxy mode -------------------------------------------------------------------
    PaintOps* BindPaintOps();
    void UpdatePaintLimits();
    void RefreshPaintMask();
    bool IsInProxyMode() const { return proxyMode != 0; }
    void ExitProxyMode();

    // ---- compositing ----------------------------------------------------------------------------------
    // Composites the dirty pages into the display plane, then tells the host the bitmap changed.
    void CompositeDirtyRegion();
    // Composites every dirty page into the target's image; missing caches are built into the slots first
    // (not during a stroke or a brush preview point).
    void CompositeInto(om::RefPtr<ilImage>& aboveSlot, om::RefPtr<ilImage>& belowSlot, bool showLiveStroke,
                       PaintOps* targetOps);
    // The background and every top-level layer below the base of the current layer (empty when nothing
    // was drawn); the layers above the base when they all blend Normally (with the attached masks and the
    // selection overlay when withCurrentMasks).
    void BuildBelowComposite(om::RefPtr<ilImage>& slot);
    void BuildAboveComposite(om::RefPtr<ilImage>& slot, bool withCurrentMasks);
    void RebuildBelowComposite();
    void RebuildAboveComposite();
    // A new image of the top-level layers whose flag word shares a bit with flagMask (over the
    // background with bit 0x8000).
    om::RefPtr<ilImage> CompositeLayersWithFlags(int32_t flagMask);
    ilImage* GetBelowComposite() const { return belowComposite.get(); }
    ilImage* GetAboveComposite() const { return aboveComposite.get(); }
    bool IsBackgroundVisible() const { return backgroundHidden == 0; }
    // Four bytes, red lowest; 0 when the background is hidden.
    uint32_t BackgroundPixel() const;
    // The current layer's outermost group, or the layer itself; below a clipping mask, its base.
    Layer* BaseLayer() const;

    // ---- dirty regions and refresh ------------------------------------------------------------------
    // Records a canvas rectangle as dirty (empty ones are ignored); nothing repaints by itself.
    void InvalidateRect(const ilTile& rect);
    void InvalidateTiles(const std::vector<ilTile>& tiles);
    // Unites the box (moved by the layer's position when a layer is given) into the pending render
    // region and invalidates that whole region.
    void InvalidateLayerRect(const ilTile& box, Layer* layer);
    void InvalidateLayerImage(Layer* layer);
    void AccumulateDirtyRect(const ilTile& rect);
    void SetPendingRect(const ilTile& rect) { pendingRect = rect; }
    void InvalidatePendingRect();
    ilTile& GetStrokeRectClipped();
    // Invalidates the box and the last preview box, composites, refreshes, and keeps the box.
    void InvalidateBox(const ilTile& box);
    void InvalidateLayerBox(ilTile box, Layer* layer, bool inCanvas);
    // Composites the dirty pages (when the stack draws itself) or asks the host to repaint.
    void RefreshScreen();
    void Refresh(bool rebuildBelow, bool rebuildAbove);
    void BeginUpdate() { ++updateNesting; }
    void EndUpdate();
    void ResetActiveRegion();
    ilTile GetRefreshRectInView() const;
    ilPageTileManager* GetDirtyTiles() { return &dirtyTiles; }
    ilTile* GetDirtyRect() { return &dirtyRect; }
    int32_t GetChangeCount() const { return changeCount; }
    void SetStrokeRect(const ilTile& rect) { strokeRect = rect; }
    void BeginRender() { renderFlag = 1; }
    void EndRender();
    void StartStrokeRefresh(int32_t periodMs);
    void StopStrokeRefresh();
    bool RequestStrokeRefresh();
    // Change marks: the enclosing groups, the layer's derived images and the composite prefix caches.
    void MarkLayerChanged(om::RefPtr<Layer> layer, bool markAncestors);
    void MarkLayerContentChanged(om::RefPtr<Layer> layer);
    void MarkLayerTreeChanged(om::RefPtr<Layer> layer);

    // ---- display plane and display bitmaps ----------------------------------------------------------
    void RebuildDisplayPlane(bool redraw);
    void BindHostBitmap(void* bitmap);
    void BindDisplayBitmap(void* pixels, const int32_t bitmapSize[2], const int32_t offset[2],
                           const int32_t viewSize[2]);
    void SetDisplayBitmap(void* pixels, int32_t width, int32_t height);
    int32_t GetDisplayWidth() const;
    int32_t GetDisplayHeight() const;

    // ---- view image ---------------------------------------------------------------------------------
    // The canvas through the view transform, clipped to the display; offset takes its origin.
    void GetVisibleCanvasRect(ilTile& outRect, float outOffset[2]);
    // Brings the display plane up to date and copies (zoom 1) or resamples the dirty pages into the view
    // image; returns the view image when wantView, else the display plane.
    ilImage* RenderView(bool wantView);
    bool IsProxyActive() const { return !proxyIndices.empty() && proxyMode != 0 && proxyParams.mode == 0; }

    // Clears the pixels of a layer's images outside the canvas, grown by 256 pixels on every side when asked.
    void TrimLayerImages(int32_t index, bool keepMargin);

    // ---- view conversions -----------------------------------------------------------------------------
    void CanvasToView(float& x, float& y) const;
    void ViewToCanvas(float& x, float& y) const;
    Layer* ViewToLayer(float& x, float& y, int32_t index) const;
    void LayerToView(float& x, float& y, int32_t index) const;
    void CanvasToDisplay(float& x, float& y) const;
    void SetViewTransform(const Transform2D& transform);

    // ---- fields ---------------------------------------------------------------------------------------
    int32_t updateNesting = 0;
    void* hostCookie = nullptr;
    Transform2D viewTransform;
    uint8_t viewChanged = 0;
    uint8_t hostDrawsStack = 0;
    uint8_t resetStrokeRegionAfterRender = 1;
    uint8_t paintsStencil = 0;
    om::RefPtr<ilImage> displayImage;
    om::RefPtr<PaintOps> displayOps;
    ilTile canvasRect{0, 0, 0, 0, 0, 1};
    int32_t canvasOriginX = 0, canvasOriginY = 0;
    PaintColor fillColor{0, 0, 0, 0};
    PaintColor backgroundColor{1, 1, 1, 1};
    uint8_t backgroundHidden = 0;
    int32_t topLayerCount = 0;
    LayerLink firstLayer;
    LayerLink lastLayer;
    // The numbering of the layers kept beside the lists, so that lookups by index, by layer and by handle
    // cost no walk: made from the lists when a lookup finds it older than the last change of any list
    // (LayerLinks.h), and kept up to date by an add on top. Each layer it numbers carries its numbers
    // with the numbering's stamp.
    struct LayerIndex {
        uint64_t madeAt = 0;  // the structure count it holds for; 0 none
        uint64_t stamp = 0;   // this numbering's process-wide unique number
        std::vector<Layer*> withGroups;  // [i - 1]: index i counted through groups, members before groups
        std::vector<Layer*> topLevel;    // [i - 1]: index i of the top-level list
        std::vector<int32_t> topLevelIds;  // their resource ids
        std::unordered_map<int64_t, Layer*> byHandle;  // the first layer of a handle, as a walk meets them
    };
    mutable LayerIndex layerIndex;
    // The index, made again first when a list changed since.
    const LayerIndex& Index() const;
    // After the structure changed from count `before` only by linking layer on top of the top-level list:
    // the index, when it held for `before`, numbers it too, with no walk.
    void IndexAddedTopLayer(Layer* layer, uint64_t before);
    // UpdateLayerFlags leaves the flags settled at this structure count, the first top-level lock anchor
    // it met in flagsAnchor; 0 none.
    uint64_t flagsSettledAt = 0;
    Layer* flagsAnchor = nullptr;
    om::RefPtr<Layer> selectionLayer;
    uint8_t selectionActive = 0;
    mutable int32_t currentIndexCache = -1;
    om::RefPtr<Layer> currentLayer;
    om::RefPtr<PaintOps> currentOps;
    om::RefPtr<PaintOps> auxOps;
    om::RefPtr<MaskingPaintOps> maskingOps;
    ilTile pendingRect{0, 0, 0, 0, 0, 1};
    ilTile strokeRect{0, 0, 0, 0, 0, 1};
    ilTile dirtyRect{0, 0, 0, 0, 0, 1};
    ilTile renderRect{0, 0, 0, 0, 0, 1};
    uint8_t renderFlag = 0;
    ilPageTileManager dirtyTiles;
    om::RefPtr<ilImage> viewImage;
    om::RefPtr<PaintOps> viewOps;
    om::RefPtr<ImageBlender> viewBlender;
    void* boundBitmap = nullptr;
    uint8_t bitmapBound = 0;
    int32_t bitmapWidth = 0, bitmapHeight = 0, viewOffsetX = 0, viewOffsetY = 0, viewWidth = 0, viewHeight = 0;
    om::RefPtr<ilImage> belowComposite;
    om::RefPtr<ilImage> aboveComposite;
    uint8_t aboveAllNormal = 1;
    Layer* proxyData = nullptr;
    om::RefPtr<ilImage> proxyImageA;
    float proxyOffsetA[2] = {0, 0};
    om::RefPtr<ilImage> proxyImageB;
    float proxyOffsetB[2] = {0, 0};
    int32_t proxyQuality = 0;
    om::RefPtr<ilImage> proxyViewCache;
    om::RefPtr<ilImage> paintMask;
    uint8_t proxyMode = 0;
    LayerPivot storedPivot;
    LayerProxyParams proxyParams;
    std::vector<int32_t> proxyIndices;
    om::RefPtr<ilImage> scratchImage;
    om::RefPtr<PaintOps> scratchOps;
    float selectionOverlayOpacity = 0.5f;
    float maskOverlayOpacity = 0.5f;
    PaintColor selectionOverlayColor{0.7245f, 0.4274f, 0.396f, 1.0f};
    PaintColor maskOverlayColor{1, 0, 0, 1};
    char* documentTag = nullptr;
    LayerChainImageCache belowCompositeCache;
    LayerChainImageCache groupCompositeCache;
    int64_t groupCompositeCacheKey = 0;
    LayerChainImageCache clipCompositeCache;
    int64_t clipCompositeCacheKey = 0;
    uint8_t updateThumbnails = 0;
    int32_t changeCount = 0;
    uint64_t viewBufferGeneration = 0;  // of the screen buffer the view image wraps

    // ---- selection mask edits -----------------------------------------------------------------------
    // The mask reads how much of a pixel is masked off: 0 free (selected, or no selection), 255 masked.
    // Mask 255 everywhere, stored or not.
    void MaskAll();
    // Frees the mask where the image has coverage, the image's origin placed at the nearest whole pixel
    // of (x, y) (halves away from zero).
    void FreeImageArea(ilImage* image, float x, float y);
    // Frees the area of a polygon of view-space points (x, y pairs) with graded edges; fewer than three
    // points do nothing.
    void AddPolygonToSelection(const float* points, int32_t count);
    // The selection layer's image while the selection is shown, else null.
    ilImage* GetSelectionMaskImage() const;
    void GetSelectionPosition(int32_t& x, int32_t& y) const;
    bool IsSelectionShown() const;
    void ShowSelection(bool shown);
    void SetSelectionOverlayOpacity(float value);
    // ---- pixel edits: clearing, filling, filtering, copying and replacing layer images --------------------
    // The clears end with the change marks and invalidations each one names; a shape layer or a handle that
    // names no layer ends them silently. Wherever the selection restricts an edit, the edit reaches a pixel
    // in proportion to how free the selection leaves it (255 - mask), so masked-off pixels keep every bit.
    void ClearLayer(bool redraw);
    void EraseCurrentLayer();
    void ClearInsideSelection(int64_t handle, bool refresh);
    // Everything of the layer outside the canvas rectangle becomes transparent (commit has no effect).
    void ClearOutsideRect(const ilTile& rect, int64_t handle, bool commit);
    // The whole layer (the canvas and its data), or what the selection frees of it, with fillColor.
    void FillCurrentLayer();
    // The fill tool's flood fill from a view point; the colour is premultiplied first.
    void FloodFill(int32_t x, int32_t y, float tolerance, const PaintColor& color, bool sampleMerged, ilImage* sample,
                   LayerStack* sampleStack, int64_t handle);
    bool ApplyFillRecord(GradientFillParams& record, int64_t handle);
    // The mask of a flood selection (or the shown selection's free area) handed to a fill record; the
    // record's pixel reader over it, or null when nothing was selected.
    ilPageAccessCache* FloodSelect(int32_t x, int32_t y, int32_t tolerance, FillRegionRecord& out, bool sampleMerged,
                                   ilImage* sample, LayerStack* sampleStack, int64_t handle);
    // The flood selection from a layer-local seed into a one-channel mask (layer coordinates).
    void FloodSelectIntoMask(int32_t x, int32_t y, int32_t tolerance, ilSmartImage* mask, bool sampleMerged,
                             ilImage* sample, Layer* layer);
    bool AdjustLayerColors(int64_t handle, const ColorAdjustParm* params, ColorAdjustAnalysis** analysis);
    void BakeAndTrimLayerImages(int64_t handle);
    void InvalidateFillBox(Layer* layer, bool inCanvas);
    void InvalidateRecordBox(const GradientFillParams& record, int64_t handle);
    // A new image of the layer's pixels (through the selection when asked and one is in force) and the
    // canvas position of its pixel (0, 0); null when no layer has the handle.
    om::RefPtr<ilImage> CopyLayerImage(int64_t handle, bool limitToSelection, int32_t& x, int32_t& y);
    void ReplaceLayerImage(ilImage* image, int64_t handle, bool redraw, bool onlyInSelection);
    // The union of the canvas boxes of every visible layer of the group (or the top level) and of the
    // other stack's top level.
    ilTile GetVisibleContentBounds(LayerGroup* group, LayerStack* otherStack);
    // The last flood fill, kept only in proxy mode.
    std::unique_ptr<PindleFloodFillOperation, FillOperationDeleter> fillOperation;
    // ---- geometry, transforms and proxy mode ------------------------------------------------------
    // Strokes target the current layer's stencil image (true) or its colour image; not during a stroke.
    void SetPaintStencil(bool on);
    // The listed layers (indices counted through groups) enter their interactive transforms; the
    // callback lists of params move into the stack. A stack already in proxy mode commits first.
    void EnterProxyMode(LayerProxyParams& params, int32_t count, const int32_t* indices);
    void RestartProxyLayers();
    // The static picture below and above the proxied layers, rendered once through the view.
    void BuildProxyImages();
    // A transformed copy of a layer's pixels (the layer stays as it is); position receives where the
    // copy's (0, 0) lies on the canvas when given.
    om::RefPtr<ilSmartImage> RenderLayerTransformed(int32_t index, bool includeGroups, const Transform2D& t,
                                                    int32_t filterA, int32_t filterB,
                                                    int32_t* position = nullptr) const;
    void FlipLayer(bool horizontal, bool vertical, int64_t handle);
    void MirrorLayerPosition(Layer* layer, bool horizontal, bool vertical);
    void BakeCanvasOrigin();
    void PreviewProxyTransform(const Transform2D& t, int32_t filterA, int32_t filterB);
    void TransformLayers(const Transform2D& t, int32_t count, const int32_t* indices, int32_t filterA,
                         int32_t filterB, bool redraw);
    // The view the proxy rendering draws through, with the visible canvas and its page mask.
    void MakeProxyViewRecord(LayerViewRecord& view, bool quality);
    // The proxy branch of RenderView: the proxied layers through the view between the proxy images.
    ilImage* RenderProxyView();
    // ---- layer properties through the stack ----------------------------------------------------------
    // Setters find the layer (by index counted through groups unless named by handle), let it store the
    // value, then record the change, rebuild the caches the change touches and tell the host; a missing
    // layer or an unchanged value does nothing. Getters answer 0, false or null for a missing layer.
    void SetLayerVisible(int32_t index, bool visible, int32_t kind);
    void SetLayerOpacity(int32_t index, float opacity);
    void SetLayerBlendMode(int32_t mode, int32_t index);
    void SetLayerColorLabel(int32_t label, int32_t index);
    // A protected layer (flag 0x02) can be locked but never unlocked here.
    void SetLayerLocked(int32_t index, bool locked);
    void SetLayerName(const omString::IString& name, int32_t index);
    void SetLayerNameByHandle(const omString::IString& name, int64_t handle);
    void SetLayerFlags(uint32_t flags, int32_t index);
    void SetLayerObjectString(const char* text, int32_t index);
    void SetLayerUUID(const omUUID& uuid, int32_t index);
    void SetLayerTextObj(LayerTextObj* textObject, int32_t index);
    void SetLayerPreserveTransparency(int32_t index, int32_t value);
    void SetLayerClippingMask(int32_t index, bool on, bool quiet);
    void SetLayerMaskEnabled(bool enabled, int32_t index);
    void SetLayerModified(int64_t handle, bool value);
    void SetLayerPaneFlag(uint8_t value, int32_t index);
    void SetGroupCollapsed(int64_t handle, bool value);
    Layer* MarkLayerImageChanged(int32_t index);
    // Holds x and y where the layer's data keeps touching the canvas (NaN stays NaN).
    void ClampLayerPosition(Layer& layer, float& x, float& y) const;
    // Unless noClamp the layer's data keeps touching the canvas; a move that changes the whole-pixel box
    // invalidates the old and new boxes (on the canvas), and with redraw shows them. False when refused:
    // no such layer, a shape layer, or x or y not finite.
    bool SetLayerPosition(const Transform2D& transform, float x, float y, int32_t index, bool redraw, bool noClamp);
    bool SetLayerPosition(const Transform2D& transform, int32_t x, int32_t y, int32_t index, bool redraw,
                          bool noClamp);
    // Stores the pivot relative to the canvas origin, rewrites the caller's record with it and hands it to
    // the layer.
    void SetLayerPivot(LayerPivot& pivot, int32_t index);
    void SetBackgroundColor(const PaintColor& color, bool visible, bool redraw);
    void SetBackgroundVisible(bool visible, bool redraw);
    void SetCanvasOrigin(int32_t x, int32_t y);
    void SetCanvasRect(const ilTile& rect, int32_t flag);
    int32_t GetLayerBlendMode(int32_t index) const;
    int32_t GetLayerColorLabel(int32_t index) const;
    uint32_t GetLayerFlags(int32_t index) const;
    const char* GetLayerObjectString(int32_t index) const;
    omUUID GetLayerUUID(int32_t index) const;
    om::RefPtr<ilImage> GetLayerThumbnail(int32_t index, float scale);
    // With a buffer the effective visibility (the buffer filled as Layer::IsVisible does), else the flag.
    bool IsLayerVisible(int32_t index, bool* buffer) const;
    bool IsLayerLocked(int32_t index) const;
    bool IsLayerLockedByHandle(int64_t handle) const;
    bool IsLayerClippingMask(int32_t index) const;
    bool IsLayerClippingMaskByHandle(int64_t handle) const;
    bool IsLayerModified(int64_t handle) const;
    bool IsMaskLayer(int32_t index) const;
    bool IsLayerMaskEnabled(int32_t index) const;
    uint8_t GetLayerPaneFlag(int32_t index) const;
    bool IsGroupCollapsed(int64_t handle) const;
    bool GroupHasHiddenMember(int32_t index) const;
    bool GroupHasLockedMember(int32_t index) const;
    bool CanBeClippingMask(int32_t index) const;
    bool IsPointOnCanvas(int32_t x, int32_t y, int64_t handle) const;

    // Why the last move, merge or grouping of this stack was refused, as a sentence for the user; null
    // when it was not. Each of those operations sets it, test-only calls included.
    const char* refusal = nullptr;

    // ---- grouping, ungrouping and merging down ---------------------------------------------------------
    // The handle of the new group holding the listed layers in their order, placed where the topmost of
    // them was; -1 when the list names no layer.
    int64_t GroupLayers(const std::vector<int32_t>& indices, bool makeCurrent);
    int64_t GroupLayersByHandle(const std::vector<int64_t>& handles, bool makeCurrent);
    // The refusals decided before an edit changes anything, with their reason in refusal: callers that
    // record the stack first ask these, so a refused edit leaves no undo step.
    bool RefusesGrouping(const std::vector<int32_t>& indices);
    bool RefusesGroupingByHandle(const std::vector<int64_t>& handles);
    bool RefusesMergeDown(int64_t upperHandle, int64_t lowerHandle);
    bool RefusesGroupMerge(int32_t index);
    // The children of each listed group take its place (with an empty twin above them on request).
    bool UngroupLayers(const std::vector<int32_t>& indices, bool makeCurrent, bool keepPlaceholder);
    bool UngroupLayersByHandle(const std::vector<int64_t>& handles, bool makeCurrent, bool keepPlaceholder);
    // Blends the upper layer into the lower one (which keeps its mode, name, place and handle) and removes
    // the upper one; refused pairs change nothing.
    void MergeLayerDown(int64_t upperHandle, int64_t lowerHandle);
    bool CanMergeDown(int64_t upperHandle, int64_t lowerHandle) const;
    // Whether a group holds, at any depth, a layer that is not a group (a visible one).
    static bool GroupHasContent(const Layer* group);
    static bool GroupHasVisibleContent(const Layer* group);
    // Drops the pixels of the layer's colour and stencil images further than 256 pixels outside the canvas.
    void TrimLayerImages(int64_t handle);

    // ---- merging into one layer and flattening ---------------------------------------------------------
    // A new image of the listed layers composited in order over transparency; opacities are the inputs'
    // opacity products (inputs at or below the invisible threshold are skipped).
    om::RefPtr<ilImage> CompositeLayerList(const std::vector<Layer*>& layers, const std::vector<float>& opacities,
                                           bool force);
    bool MergeLayers(const std::vector<int32_t>& indices, bool testOnly, int32_t insertIndex, bool redraw);
    bool MergeVisible(bool testOnly, int32_t insertIndex, bool redraw);
    bool MergeGroup(int32_t index, bool testOnly, int32_t insertIndex, bool redraw);
    // Flattens everything (or, with visibleOnly, the visible layers) into the bottom (lowest visible) layer.
    void MergeAll(bool visibleOnly);

    // ---- moving layers within the stack ----------------------------------------------------------------
    bool MoveLayers(const std::vector<Layer*>& layers, int32_t targetIndex, int64_t groupHandle, bool testOnly,
                    bool makeCurrent, bool inheritGroupState, bool validateClipping);
    bool MoveLayersByIndex(const std::vector<int32_t>& indices, int32_t targetIndex, int64_t groupHandle,
                           bool testOnly, bool makeCurrent, bool inheritGroupState, bool validateClipping);
    bool MoveLayersByHandle(const std::vector<int64_t>& handles, int32_t targetIndex, int64_t groupHandle,
                            bool testOnly, bool makeCurrent, bool inheritGroupState, bool validateClipping);
    // False for an empty list and for a target group that is, or lies inside, one of the layers; the
    // reason, when asked for, is the sentence for the user.
    bool CanMoveLayers(const std::vector<Layer*>& layers, int32_t targetIndex, int64_t groupHandle,
                       const char** reason = nullptr) const;

    // ---- content copy and scaled preview stacks --------------------------------------------------------
    // The stack becomes a copy of the source's content (new layer identities, caches remapped); it keeps
    // its own host and slot.
    void AssignContentFrom(LayerStack& source);
    // Fills this new, empty stack with the source's layers scaled about the canvas centre; false for a
    // null source or a layer that could not be transformed.
    bool BuildScaledPreview(LayerStack* source, float scale, bool allowDownsampled);
    // ---- temporary layer, tool overlays and text objects ----------------------------------------------
    // Whether the layer at the index (counted through groups) carries the temporary flag.
    bool IsTemporaryLayer(int32_t index) const;
    // The first temporary layer from the bottom, depth first through groups, mask layers skipped: its
    // index counted through groups, -1 when there is none.
    int32_t FindTemporaryLayerIndex() const;
    // Copies of the current layer's pixels around a view point, for the tools that pick up the canvas:
    // a size × size square, and a square of twice the radius turned (in steps of 3 degrees) and scaled,
    // as a paint source with reduced copies. Null without a current layer or colour image, for a
    // one-channel layer (masks and stencils), and for a square under one pixel or over 30000.
    om::RefPtr<ilImage> SampleCurrentLayer(float viewX, float viewY, float size);
    om::RefPtr<ImagePaintObj> SampleCurrentLayerAsPaintObj(float viewX, float viewY, float radius, float angle,
                                                           float scale);
    // ---- strokes: stroke settings and the parked stroke buffer ------------------------------------------
    // Hands the settings' stamp blend type (1 for marker strokes) to the current paint operation.
    void SetStrokeSettings(const StrokeSettings& settings);
    // The current paint operation's stroke buffer while proxy mode runs (kept per stack); the exit gives
    // it back.
    om::RefPtr<ilImage> savedStrokeBuffer;

    // ---- paint-manager front end: hit test, stack mode and render option -------------------------------
    // The index (counted through groups) of the top-most paint layer whose pixel under the view point has
    // an alpha above alphaThreshold (0..255); groups, masks, stencils and hidden layers are passed over,
    // shape layers too when asked; -1 when none.
    int32_t HitTestLayer(float viewX, float viewY, bool skipShapeLayers, int32_t alphaThreshold) const;
    void SetStackMode(int32_t value) { stackMode = value; }
    int32_t stackMode = 0;
    // A render option byte kept for the view controller and the layer-transform task.
    uint8_t renderOption = 0;

    // ---- moving the current layer and shapes ------------------------------------------------------------
    // Moves the current layer to the position among the layers of its own group (the top level when it
    // has none); false without a current layer or when the move is not possible.
    bool MoveCurrentLayer(int32_t position);
    // Unlinks the shape from its layer and links it into the target shape layer so that it ends at the
    // 1-based position from the bottom (ShapeLayer::kTopPosition: the top). Both layers are marked for a
    // new render; false when the shape has no layer or the target is not a shape layer.
    bool MoveShape(Shape* shape, Layer* target, int32_t position);

    // ---- telling the stack's view about strokes -----------------------------------------------------------
    // Passes the interaction kind (17: a brush stroke begins) to the view through the host hook.
    void NotifyHost(int32_t kind);
    void NotifyStrokeEnded();

    // ---- stroke pixels still being written --------------------------------------------------------------
    // A stroke may hand dabs to pool workers that write the current layer while it goes on: it sets a
    // hook that waits for them and reports their tiles. The display entries (CompositeDirtyRegion,
    // RenderView) call it before they read any layer; so must any other reader in the middle of a stroke.
    void SetPendingWritesHook(void (*hook)(void*), void* context);
    void FinishPendingWrites();
    void (*pendingWritesHook)(void*) = nullptr;
    void* pendingWritesContext = nullptr;

private:
    void BuildDisplayPlane();
    // Remakes the process-wide screen buffer when the host reports another size, and the view image
    // group when the buffer it wraps was remade.
    void EnsureScreenBuffer();
    void MakeViewImage();
    void PurgeCacheEntries(Layer* layer);
    // The top-level entry that stands for a layer: the layer itself, or its outermost group.
    Layer* TopLevelEntryOf(Layer* layer) const;
    void DropStrokeBuffers(Layer* layer);
    void DropCacheEntriesAbove(Layer* layer);
    // Links the layer into the top-level list above reference (at the bottom without one), past the
    // one-channel layers above reference when keepMasksTogether; the caches are the caller's.
    void LinkAtTopLevel(const om::RefPtr<Layer>& layer, Layer* reference, bool keepMasksTogether);
    omString::IString DuplicateName(const omString::IString& source) const;

    // Room for the lower composite's key and layers, kept between builds.
    std::vector<int32_t> belowKeyScratch;
    std::vector<Layer*> belowLayersScratch;
    // Owned when the host gives no bitmap pixels: the display plane is never a view of null memory.
    std::vector<uint8_t> ownDisplayPixels;
};
