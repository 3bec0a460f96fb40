#pragma once
// Layer: one layer of a document of any kind. Paint, mask and stencil layers are plain layers told apart
// by isMask and isStencil; text layers and the temporary layer are marked in the flag word; groups and
// shape layers are the two subclasses. A layer holds its pixels (a colour and a one-channel stencil
// image), its place in a list (next holds a reference, previous and parent do not), its display
// properties, its identity (handle, UUID, name) and the images derived for compositing and thumbnails.
//
// Layers are reference counted Resources; every field that holds an object holds one reference. The
// process-wide name and handle counters and the scratch composite slot are plain variables: layers are
// used by one thread at a time.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Base/Resource.h"
#include "Base/String.h"
#include "Base/UUID.h"
#include "Layers/Layer/LayerLinks.h"
#include "Image/Base/ImageTypes.h"
#include "LayerGeometry/Transform2D.h"
#include "Base/PaintColor.h"

#include <memory>
#include <vector>

class ilImage;
class ilImagePyramid;
class ilPageTileManager;
class ilSmartImage;
struct LayerTransformCache;
struct LayerViewRecord;
class LayerChainImageCache;
class PaintOps;
class LayerTextObj;

// The flag bits a layer keeps for itself and its users.
namespace LayerFlags {
constexpr uint32_t kOrdinary = 0x01;
constexpr uint32_t kLockAnchor = 0x02;  // cannot be unlocked through the stack's lock command
constexpr uint32_t kText = 0x04;
constexpr uint32_t kAboveAnchor = 0x08;
constexpr uint32_t kBelowAnchor = 0x10;
constexpr uint32_t kShape = 0x100;
constexpr uint32_t kTemporary = 0x200;
constexpr uint32_t kPositionable = 0x47;  // the position setters act only with one of these
constexpr uint32_t kStackLayer = 0xA1;    // paint, mask and stencil layers and groups made by the stack
}  // namespace LayerFlags

// Blend-mode numbers the layer code itself tests.
namespace LayerBlend {
constexpr int32_t kNormal = 0;
constexpr int32_t kReplace = 24;
constexpr int32_t kLayerMask = 34;
constexpr int32_t kLayerMaskInverse = 35;
constexpr int32_t kMaskMultiply = 100;
constexpr int32_t kPassThrough = 0xFFFF;  // groups only
}  // namespace LayerBlend

// Layer positions and canvas origins are held to this square about 0 (non-finite ones are refused), so
// that pixel coordinates built from them stay inside the int range.
constexpr float kLargestLayerPosition = 1073741824.0f;  // 2^30

// Opacity thresholds, compared in double precision: at or below kInvisible a layer contributes nothing,
// at or above kOpaque no opacity pass runs.
constexpr double kLayerInvisibleOpacity = 0.002;
constexpr double kLayerOpaqueOpacity = 0.998;

struct LayerPivot {
    float x = 0;
    float y = 0;
    int32_t valid = 0;
};

class Layer : public Resource {
public:
    Layer(ilImage* colorImage, ilImage* stencilImage, bool isMask, bool isStencil, uint32_t flags, int32_t x,
          int32_t y);
    // An exact copy (same handle, UUID and name); ends the source's interactive transform first.
    Layer(const Layer& source);
    ~Layer() override;
    Layer& operator=(const Layer&) = delete;

    void Init(ilImage* colorImage, ilImage* stencilImage, uint32_t flags, bool isMask, bool isStencil);
    // Properties and pixels of source (its own pixels, its handle and UUID); no list or group links.
    void CopyFrom(const Layer& source);

    // ---- virtual operations (slot order) ----------------------------------------------------------------
    virtual void NormalizeOrigin();
    virtual int32_t GetPositionX();
    virtual int32_t GetPositionY();
    virtual void GetPositionF(float& x, float& y);
    virtual int32_t GetPosition(int32_t& x, int32_t& y);
    virtual void SetPosition(float x, float y);
    virtual void SetPositionFor(const Transform2D& t, float x, float y);
    virtual void SetPositionForInt(const Transform2D& t, int32_t x, int32_t y);
    // Local bounds: the colour and stroke data; with blend mode 34 or 35 and not dataOnly, the canvas.
    virtual void GetBounds(ilTile& out, bool ignored, bool dataOnly);
    // Restores the images and position saved when the interactive transform began.
    virtual void EndTransform(bool keepCaches);
    virtual void InvertMask();
    // The display composites hand out a counted reference: the scratch slot that also holds the last
    // one may be replaced by the next composite while the caller still reads this one.
    virtual om::RefPtr<ilImage> GetCompositeImage(const ilTile* region, ilImage* stencilOverride, bool applyOpacity,
                                                  bool effectiveOpacity);
    // The colour image itself, or the scratch composite when opacity, tint or stencils must be applied.
    virtual om::RefPtr<ilImage> GetImageForCompositing(const ilTile* region, bool refreshForce,
                                                       bool refreshCanvasRegion, bool applyOpacity,
                                                       bool effectiveOpacity);
    virtual ilImage* GetImage();
    virtual void SetOpacity(float opacity);
    virtual void SetVisible(bool visible, int32_t visibilityKind);
    virtual bool SetLocked(bool locked, bool force);
    virtual void SetBlendMode(int32_t mode);
    virtual void SetColorLabel(int32_t label);
    // Stores x, y and the valid word unchanged.
    virtual void SetPivot(const LayerPivot& pivot);
    virtual void RefreshImage(bool force, bool useCanvasRegion);
    virtual bool IsGroup() const { return false; }
    virtual om::RefPtr<Layer> Clone() const;
    virtual void Dump();
    virtual om::RefPtr<Layer> Duplicate();
    virtual void ReleaseCachedPages();
    virtual void RebuildCachedImage(bool force);

    // ---- properties -----------------------------------------------------------------------------------
    void SetClippingMask(bool on);
    void SetName(const omString::IString& text);
    void SetFlag(uint32_t bits, bool on);
    void SetFlags(uint32_t word) {
        if (word != flags) {
            autoSaveDirty = true;
            layerlinks::changed();  // the stack's settled flags no longer hold
        }
        flags = word;
    }
    void SetResampleParams(int32_t a, int32_t b) {
        resampleParamA = a;
        resampleParamB = b;
    }
    uint32_t GetFlags() const { return flags; }
    int32_t GetBlendMode() const { return blendMode; }
    int32_t GetColorLabel() const { return colorLabel; }
    // Replaces the owned text (a duplicate; null clears it).
    void SetObjectString(const char* text);

    // ---- navigation -----------------------------------------------------------------------------------
    Layer* NextVisible(bool skipMasks) const;
    // The paint layer that a mask or stencil layer belongs to (the layer itself for a paint layer).
    Layer* OwnerOf();
    // For a mask layer the nearest previous paint layer, or the mask itself; any other layer itself.
    Layer* MaskOwnerOrSelf();
    Layer* OutermostGroup() const;
    bool IsVisible(bool* effective, bool stopAtNonPassThrough) const;
    bool IsEffectivelyVisible() const;
    bool HasOnlyPassThroughParents() const;
    bool IsMaskAllRevealing();
    // The layer when its flag word marks a shape layer.
    static Layer* AsShapeLayer(Layer* layer);

    // Change notification of the enclosing groups.
    void NotifyChanged(bool markAncestorsChanged);
    static void InvalidateGroupComposites(Layer* layer, bool markAncestorsChanged, bool climb, bool siblings,
                                          bool descend);
    // With pages the groups are marked stale in those pages only, else as a whole.
    static void InvalidateGroupComposites(Layer* layer, bool markAncestorsChanged, const ilPageTileManager* pages,
                                          bool climb, bool siblings, bool descend);

    // ---- compositing --------------------------------------------------------------------------------
    // Effectively visible, above the opacity threshold, neither a mask nor a stencil layer.
    bool IsCompositable() const;
    // Draws the clipping masks above this layer into baseImage (this layer's local coordinates) over the
    // local region; shift is the origin handed to CompositeLayer. Every clipping layer is clipped to the
    // base's coverage from before the run. With a cache, the longest stored prefix of the run's ids (up
    // to the stop layer) is taken over and, with storeInCache, the partial results are offered to it.
    void CompositeClippingLayers(ilImage* baseImage, const ilTile& region, const int32_t shift[2],
                                 bool updateThumbnail, int32_t layerFilter, Layer* destination, bool ownOpacity,
                                 LayerChainImageCache* cache, Layer* stopLayer, bool storeInCache,
                                 const std::vector<Layer*>* onlyLayers);

    // ---- the pending stroke ---------------------------------------------------------------------------
    // The stroke collects beside the colour image and is shown by the composites below until committed.
    void SetStrokeTexture(om::RefPtr<ilImage>& image, int32_t x, int32_t y);
    void SetStrokeBlendMode(int32_t mode) { strokeBlendMode = mode; }
    void SetStrokeOpacity(float value) { strokeOpacity = value; }
    void SetStrokeTextureAmount(float value) { strokeTextureAmount = value; }
    // A copy of the layer image with the stroke blended in over the recorded pages (canvas coordinates).
    om::RefPtr<ilImage> CompositeStrokeOver(const ilPageTileManager* tiles);
    // The same over one canvas rectangle, which is moved into layer coordinates in place.
    om::RefPtr<ilImage> CompositeStrokeInRegion(ilTile* region);
    // Blends the stroke into the colour image itself over the recorded pages (layer coordinates).
    void CommitStroke(const ilPageTileManager* tiles);

    // The paint operations bound to the current image (no reference for the caller).
    PaintOps* GetPaintOps();

    // ---- images, masks and composites ------------------------------------------------------------------
    void ShrinkWrap(bool byPages, bool forced);
    void EnsureStencilImage();
    void ResetStencil();
    void SetColorImage(ilImage* image);
    void SetStencilImage(ilImage* image);
    void SetLabelImage(ilImage* image);
    void SetStrokeImage(ilImage* image, int32_t x, int32_t y);
    void SetStrokeMask(ilImage* image, int32_t x, int32_t y);
    void MarkChanged();
    void DropCachedImages(bool stale);
    void DropDerivedImages();
    void ApplyStencil();
    void BakeOpacity();
    float GetEffectiveOpacity() const;
    om::RefPtr<ilImage> BuildDisplayImage(const ilTile* region, bool applyOpacity, bool effectiveOpacity);
    void RenderInto(const ilTile* region, PaintOps* target, bool applyOpacity, bool effectiveOpacity);
    om::RefPtr<ilSmartImage> BuildMaskComposite(const ilTile* region, bool fromSelf);
    void UpdateStencilCache(const ilTile* region);
    // The layer-pane thumbnail: rebuilt for a region and two request values when it is dirty or was made
    // for others; GetThumbnail hands out a copy at a scale (owned by the caller).
    void UpdateThumbnail(const ilTile* region, int32_t a, int32_t b);
    om::RefPtr<ilImage> GetThumbnail(const ilTile* region, int32_t a, int32_t b, float scale);
    bool IsThumbnailCurrent(const ilTile* region, int32_t a, int32_t b) const;

    // Renders source (with the stencil, opacity, tint and display opacity) into the target operations.
    static void ComposeLayerImage(const ilTile* region, PaintOps& target, ilImage* source, ilImage* stencil,
                                  float opacity, bool tintAsMask, bool tintAsStencil, const PaintColor& tint,
                                  float displayOpacity);
    // The last composite any layer built (one reference held by the slot).
    static ilImage* ScratchComposite();
    static void ReleaseScratchComposite();
    // Process-wide counters; the name counter starts at 1, the handle counter at 0.
    static int32_t NameCounter();
    static int64_t HandleCounter();

    // ---- fields ---------------------------------------------------------------------------------------
    uint32_t flags = 0;
    char* objectString = nullptr;
    LayerLink next;
    LayerBackLink previous;
    LayerBackLink parent;
    // The layer's numbers in the stack numbering that carries indexStamp (LayerStack::LayerIndex); 0 in
    // indexTopLevel for a layer inside a group.
    mutable uint64_t indexStamp = 0;
    mutable int32_t indexWithGroups = 0;
    mutable int32_t indexTopLevel = 0;
    om::RefPtr<ilImage> colorImage;
    om::RefPtr<ilImage> stencilImage;
    om::RefPtr<ilImage> stencilCache;
    om::RefPtr<ilImage> labelImage;
    om::RefPtr<ilImage> strokeImage;
    om::RefPtr<ilImage> strokeMaskImage;
    om::RefPtr<ilImage> strokeTextureImage;
    float strokeTextureAmount = 1.0f;
    int32_t strokeTextureOffsetX = 0, strokeTextureOffsetY = 0;
    int32_t strokeOffsetX = 0, strokeOffsetY = 0;
    int32_t strokeMaskOffsetX = 0, strokeMaskOffsetY = 0;
    int32_t strokeBlendMode = 0;
    float strokeOpacity = 1.0f;
    om::RefPtr<ilImage> transformSourceColor, transformSourceStencil;
    om::RefPtr<ilImage> savedColorImage, savedStencilImage;
    bool inTransform = false;
    int32_t transformMode = 0, transformOption = 0;
    om::RefPtr<ilImage> thumbnail;
    int32_t thumbnailWidth = 50, thumbnailHeight = 40;
    bool thumbnailDirty = true;
    ilTile thumbnailRegion{0, 0, 0, 0, 0, 1};
    int32_t thumbnailRequestA = 0, thumbnailRequestB = 0;
    int32_t blendMode = LayerBlend::kNormal;
    int32_t colorLabel = 0;
    float opacity = 1.0f;
    float maskDisplayOpacity = 0.5f;
    float positionX = 0, positionY = 0;
    float transformBaseX = 0, transformBaseY = 0;
    int32_t transformOffsetX = 0, transformOffsetY = 0;
    int32_t resampleParamA = 0, resampleParamB = 0;
    float pivotX = 0, pivotY = 0;
    bool pivotSet = false;
    bool visible = true;
    bool maskEnabled = true;
    bool stencilEnabled = true;
    bool locked = false;
    bool clippingMask = false;
    int32_t visibilityKind = 1;
    bool isMask = false;
    bool isStencil = false;
    PaintColor maskColor{1, 0, 0, 1};
    omString::IString name;
    int64_t handle = 0;
    om::RefPtr<PaintOps> paintOps;
    bool modified = false;
    // Changed since the last auto-save took its snapshot: pixels, properties, name or text.
    bool autoSaveDirty = true;
    int32_t preserveTransparency = 0;
    om::RefPtr<LayerTextObj> textObject;
    bool compositeStale = true;
    omUUID uuid;
    Transform2D transform;
    om::RefPtr<ilImage> cachedComposite;
    uint64_t changeCount = 0;

    // ---- geometry and transforms --------------------------------------------------------------------
    // Saves the images and position for an interactive transform; previews render from the saved copy.
    virtual void BeginTransform(int32_t mode, int32_t option, bool propagate);
    // quad: x0, y0, x1, y1, x2, y2, x3, y3, read as the rectangle (x0, y0, x3 - x0, y1 - y0).
    virtual void ScaleToQuad(const float quad[8], int32_t filter, int32_t ignored, double sampleScaleX,
                             double sampleScaleY);
    // Resamples the pixels for good: scale and rotation about the pivot, then the translation.
    virtual void TransformBy(const Transform2D& t, int32_t filterA, int32_t filterB);
    virtual void PreviewScaleToQuad(const float quad[8], int32_t filter, int32_t ignored, double sampleScaleX,
                                    double sampleScaleY);
    // With displayOnly only the display transform changes; the pixels stay.
    virtual void PreviewTransform(const Transform2D& t, int32_t filterA, int32_t filterB, bool displayOnly);
    // This layer becomes source's pixels transformed about the pivot and moved by offset; false for a
    // null source.
    virtual bool TransformWithPivot(Layer* source, const LayerPivot& pivot, const Transform2D& t,
                                    const int32_t offset[2], bool allowDownsampled);
    // The display transform of this layer and of every enclosing group.
    virtual void SetTransform2D(const Transform2D& t);
    // The layer through its display transform and a view, in zoomed display coordinates; offset receives
    // where the image's (0, 0) lands. Reused while the view and the transform are unchanged.
    virtual om::RefPtr<ilImage> RenderTransformed(const LayerViewRecord& view, float offset[2], ilImage* target);

    LayerPivot GetPivot();
    void ComputeDefaultPivot();
    void RestartTransform();
    void BakePosition();
    om::RefPtr<ilSmartImage> PaddedSnapshot(int32_t pad);
    om::RefPtr<ilSmartImage> RenderTransformedImage(ilSmartImage* source, int32_t pad, const Transform2D& t,
                                                    int32_t filterA, int32_t filterB, ilSmartImage* sourceOverride);
    void ReplacePixels(ilImage* oldSnapshot, ilImage* newPixels);
    void TransformFromImage(const Transform2D& t, ilSmartImage* downsampled, int32_t filterA, int32_t filterB);
    // A transformed copy of the pixels; the layer itself is left as it is. Null without a smart image.
    // position receives where the copy's (0, 0) lies on the canvas when given.
    om::RefPtr<ilSmartImage> TransformedCopy(const Transform2D& t, int32_t filterA, int32_t filterB,
                                             int32_t* position = nullptr);
    // Exact quarter turn of the colour pixels within their page-aligned data box (true: (x, y) to
    // (y, W - 1 - x) of the box), and exact mirror about the centre of the data box.
    void Rotate90(bool direction);
    void Flip(bool mirrorColumns, bool reverseRows);
    // Whether the downsample cache describes image at the current change count.
    bool IsDownsampleCacheCurrent(ilSmartImage* image) const;
    // Whether the downsample cache has been built, current or not: a scaled draw has asked for it.
    bool HasDownsampleLevels() const;
    // Rebuilds the downsample cache for image; true when it changed.
    bool RefreshDownsampleCache(ilSmartImage* image, bool force);

    std::unique_ptr<ilImagePyramid, void (*)(ilImagePyramid*)> downsampleCache{nullptr, nullptr};
    std::unique_ptr<LayerTransformCache, void (*)(LayerTransformCache*)> transformCache{nullptr, nullptr};
    float transformCacheOffset[2] = {0, 0};
    // ---- properties through the stack ----------------------------------------------------------------
    uint8_t paneFlag = 0;  // kept for the layer pane only
    // ---- handle counter reset -------------------------------------------------------------------------
    // The handle the next new layer receives (a new document's first layers then number from it).
    static void SetHandleCounter(int64_t value);

protected:
    // The empty record every constructor starts from.
    struct Empty {};
    explicit Layer(Empty);
};
