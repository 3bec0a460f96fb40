#pragma once
// LayerGroup: a layer whose content is its children. The children are linked through their own next and
// previous from firstChild (bottom) to lastChild (top), each with the group as parent; the group's
// reference to firstChild keeps the chain alive. A new group is pass-through.
//
// Positions inside a group are 1-based from the bottom; counting recursively, a sub-group's members come
// before the sub-group itself (A, G{g1, g2}, B: A 1, g1 2, g2 3, G 4, B 5).

#include <vector>

#include "Image/Tiled/PageTileManager.h"
#include "Layers/Layer/Layer.h"

struct CompositeParams;

class LayerGroup : public Layer {
public:
    explicit LayerGroup(const omString::IString& name);
    // An exact copy with clones of the children (same handles).
    LayerGroup(const LayerGroup& source);
    ~LayerGroup() override;

    static LayerGroup* AsGroup(Layer* layer);

    void Reset(const omString::IString& name);

    // Links the layer above the anchor: -2 the given anchor, 0 the bottom, n the child at n; a missing
    // anchor, or one that is not a direct child, means the top. Takes its own reference.
    void InsertChild(Layer* layer, int32_t position, Layer* anchor, bool recurse);
    // Removes a direct child; releases the caller's reference and clears the pointer either way.
    bool RemoveChild(Layer*& layer);
    int32_t CountChildren(bool recurse) const;
    Layer* ChildAt(int32_t position, bool recurse) const;
    int32_t PositionOfHandle(int64_t handle, bool recurse) const;
    int32_t PositionOfLayer(const Layer* layer, bool recurse) const;
    Layer* FindByHandle(int64_t handle) const;
    void CollectResourceIds(std::vector<int32_t>& ids) const;
    void MarkPassThroughMembersStale();

    void onLastRelease() override;
    void GetPositionF(float& x, float& y) override;
    int32_t GetPosition(int32_t& x, int32_t& y) override;
    void SetPosition(float, float) override {}
    void SetPositionFor(const Transform2D&, float, float) override {}
    void SetPositionForInt(const Transform2D&, int32_t, int32_t) override {}
    void SetOpacity(float opacity) override;
    void SetVisible(bool visible, int32_t visibilityKind) override;
    bool SetLocked(bool locked, bool force) override;
    void SetBlendMode(int32_t mode) override;
    void SetColorLabel(int32_t label) override;
    // The group's pivot is every child's.
    void SetPivot(const LayerPivot& pivot) override;
    bool IsGroup() const override { return true; }
    om::RefPtr<Layer> Clone() const override;
    om::RefPtr<Layer> Duplicate() override;

    // ---- compositing ----------------------------------------------------------------------------------
    // Pass-through: the children go straight into the request's target, which is returned (null without
    // one). Otherwise the group's composite image (canvas coordinates) is brought up to date over its
    // stale pages and returned; the caller blends it with the group's mode and opacity.
    om::RefPtr<ilImage> Composite(const CompositeParams& params);
    // Blends one child (and the children clipped to it) into outputImage over the group's stale pages.
    void CompositeChild(Layer* child, CompositeParams& params, PaintOps* output, ilImage* outputImage,
                        int32_t originX, int32_t originY, ilImage* clipAlpha);
    ilImage* GetImage() override;
    void ReleaseCachedPages() override;
    void RebuildCachedImage(bool force) override;
    // Brings the group's own composite up to date over its stale pages; nothing for pass-through.
    void UpdateComposite();
    // The members of a multi-layer transform: a group whose members all take part moves as one.
    void MarkTransformSet(const std::vector<int64_t>& handles);
    void ClearTransformSet();

    LayerLink firstChild;
    LayerLink lastChild;
    bool collapsed = false;
    int32_t compositeFilter = 0;
    ilPageTileManager dirtyPages;
    bool needsFullComposite = true;
    om::RefPtr<ilImage> transformedComposite;
    bool transformAsUnit = false;
    int32_t childrenInTransformSet = 0;
    int32_t childrenOutsideTransformSet = 0;

    // ---- geometry and transforms --------------------------------------------------------------------
    // A group's pixels are its children's: it is never resampled itself.
    void TransformBy(const Transform2D&, int32_t, int32_t) override {}
    // Rebuilds the children from source's (a group) transformed; false when source is not a group.
    bool TransformWithPivot(Layer* source, const LayerPivot& pivot, const Transform2D& t, const int32_t offset[2],
                            bool allowDownsampled) override;
    om::RefPtr<ilImage> RenderTransformed(const LayerViewRecord& view, float offset[2], ilImage* target) override;
    // Duplicates of the chain from source up, each transformed from its original, linked from first to
    // last with the given parent. False when a transform failed (what was linked stays).
    static bool DuplicateTransformedChain(Layer* source, const LayerPivot& pivot, const Transform2D& t,
                                          const int32_t offset[2], bool allowDownsampled, LayerLink& first,
                                          LayerLink& last, LayerGroup* parent);

private:
    void DropChildren();
};
