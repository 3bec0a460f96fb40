#pragma once
// What the document formats read of the paint manager when they write a document and what they
// create in it when they read one: the layer iterator, the stack's and each layer's attributes, and
// the operations that build a stack. Layers are named by the stack index and the layer handle.
//
// The paint manager installs its implementation at start-up; until then (and in tests that install a
// document of their own) the formats find none, and layered reads and writes fail.

#include <cstdint>
#include <vector>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Base/UUID.h"
#include "FileFormats/Framework/FileIO.h"
#include "FileFormats/Framework/TextLayerRecord.h"

class ilImage;
class ilSmartImage;
class AnimFrameList;

class omPaintManagerAccess {
public:
    using Handle = uint64_t;  // 0: none

    virtual ~omPaintManagerAccess() = default;

    // ---- walking ---------------------------------------------------------------------------------
    // Appends the stack's layers from the bottom: a group as a begin marker at its depth, its members
    // one level deeper, then the group itself.
    virtual void iterateLayers(int32_t stack, omLayerList& out) = 0;
    // The background frame's stack, and the stack of the frame shown at a frame number; -1 for none.
    virtual int32_t backgroundFrameLayerStack(AnimFrameList* frames) = 0;
    virtual int32_t frameLayerStack(AnimFrameList* frames, int32_t frameNumber) = 0;
    // The composite to save for the frame shown at a frame number (the background frame's when none is
    // shown there); null when there is nothing to show.
    virtual om::RefPtr<ilImage> frameExportImage(AnimFrameList*, int32_t) { return {}; }

    // ---- the stack -------------------------------------------------------------------------------
    virtual int32_t GetCurrentLayerStackIndex() = 0;
    virtual void SetCurrentLayerStack(int32_t stack) = 0;
    // Layers, groups and the layers inside groups.
    virtual int32_t GetLayerCount(int32_t stack) = 0;
    virtual int32_t GetCurrentLayerIndex(int32_t stack) = 0;
    virtual void SetCurrentLayer(int32_t stack, int32_t index) = 0;
    virtual PaintColor GetBackgroundColor(int32_t stack) = 0;
    virtual bool IsBackgroundVisible(int32_t stack) = 0;
    virtual void SetBackgroundColor(int32_t stack, const PaintColor& color, bool visible) = 0;
    virtual void GetCanvasOrigin(int32_t stack, int32_t& x, int32_t& y) = 0;
    // False when the stack has no metadata.
    virtual bool GetStackXMLMetadata(int32_t stack, omString::CString& text) = 0;
    // Null clears it.
    virtual void SetStackXMLMetadata(int32_t stack, const char* text) = 0;
    // Empties the stack and starts building it: the layers added and the attributes set until
    // FinishLayers take no redraw or notice of their own.
    virtual void RemoveAllLayers(int32_t stack) = 0;
    // Ends the build with one refresh of the stack: flags, clipping, composites, display and notices.
    virtual void FinishLayers(int32_t stack) = 0;

    // ---- reading a layer -------------------------------------------------------------------------
    // The layer's image (null for a group) and its position on the canvas.
    virtual om::RefPtr<ilSmartImage> GetLayerImage(int32_t stack, Handle layer, int32_t& x, int32_t& y) = 0;
    virtual bool IsLayerGroup(int32_t stack, Handle layer) = 0;
    // A mask layer: its image has one channel.
    virtual bool IsLayerMask(int32_t stack, Handle layer) = 0;
    virtual int32_t GetLayerFlags(int32_t stack, Handle layer) = 0;
    virtual int32_t GetLayerBlendMode(int32_t stack, Handle layer) = 0;
    virtual float GetLayerOpacity(int32_t stack, Handle layer) = 0;
    virtual bool IsLayerVisible(int32_t stack, Handle layer) = 0;
    virtual bool IsLayerLocked(int32_t stack, Handle layer) = 0;
    virtual bool IsLayerGroupCollapsed(int32_t stack, Handle layer) = 0;
    virtual bool GetLayerPreserveTransparency(int32_t stack, Handle layer) = 0;
    virtual Handle GetLayerParentGroup(int32_t stack, Handle layer) = 0;
    // The 1-based position among the iterated layers of the whole stack (markers not counted).
    virtual int32_t GetLayerIndex(int32_t stack, Handle layer) = 0;
    virtual bool IsLayerClippingMask(int32_t stack, Handle layer) = 0;
    virtual omString::IString GetLayerName(int32_t stack, Handle layer) = 0;
    virtual int32_t GetLayerColorLabel(int32_t stack, Handle layer) = 0;
    virtual bool GetLayerXMLMetadata(int32_t stack, Handle layer, omString::CString& text) = 0;
    // False when the layer has no text object.
    virtual bool GetLayerTextObj(int32_t stack, Handle layer, omTextLayerRecord& text) = 0;
    virtual om::RefPtr<ilImage> GetLayerLabelImage(int32_t stack, Handle layer) = 0;
    virtual omUUID GetLayerUuid(int32_t stack, Handle layer) = 0;

    // ---- building a stack ------------------------------------------------------------------------
    // A new layer on top of the stack with the image (null: an empty one); a one-channel image makes a
    // mask layer. 0 on failure.
    virtual Handle AddLayer(int32_t stack, ilSmartImage* image) = 0;
    virtual Handle AddLayerGroup(int32_t stack, const omString::IString& name) = 0;
    virtual void SetLayerGroupCollapsed(int32_t stack, Handle layer, bool collapsed) = 0;
    virtual void SetLayerVisible(int32_t stack, Handle layer, bool visible) = 0;
    virtual void SetLayerLocked(int32_t stack, Handle layer, bool locked) = 0;
    virtual void SetLayerOpacity(int32_t stack, Handle layer, float opacity) = 0;
    virtual void SetLayerName(int32_t stack, Handle layer, const omString::IString& name) = 0;
    virtual void SetLayerColorLabel(int32_t stack, Handle layer, int32_t label) = 0;
    virtual void SetLayerPreserveTransparency(int32_t stack, Handle layer, bool preserve) = 0;
    // Null clears it.
    virtual void SetLayerXMLMetadata(int32_t stack, Handle layer, const char* text) = 0;
    virtual void SetLayerClippingMask(int32_t stack, Handle layer, bool clipping) = 0;
    virtual void SetLayerFlags(int32_t stack, Handle layer, int32_t flags) = 0;
    virtual void SetLayerBlendMode(int32_t stack, Handle layer, int32_t mode) = 0;
    virtual void SetLayerUuid(int32_t stack, Handle layer, const omUUID& uuid) = 0;
    // Moves the layer to the position without clamping to the canvas (identity transform).
    virtual void SetLayerPosition(int32_t stack, Handle layer, int32_t x, int32_t y) = 0;
    virtual void SetLayerTextObj(int32_t stack, Handle layer, const omTextLayerRecord& text) = 0;
    virtual void SetLayerLabelImage(int32_t stack, Handle layer, ilImage* image) = 0;
    // Moves each layer whose parent position p (1-based within layers) names a group into that group;
    // 0 leaves it at the top level.
    virtual void AssignLayerParents(int32_t stack, const std::vector<Handle>& layers,
                                    const std::vector<int32_t>& parents) = 0;
    // The children of a group, bottom first; group 0 is the stack's top level.
    virtual int32_t GetGroupChildCount(int32_t stack, Handle group) = 0;
    virtual Handle GetGroupChildHandle(int32_t stack, Handle group, int32_t index) = 0;
    // Dissolves the group: its children take its place.
    virtual void UngroupLayers(int32_t stack, Handle group) = 0;
};

inline omPaintManagerAccess* g_paintManagerAccess = nullptr;

inline omPaintManagerAccess* paintManagerAccess() {
    return g_paintManagerAccess;
}
// Installed by the paint manager at start-up (null removes it).
inline void setPaintManagerAccess(omPaintManagerAccess* access) {
    g_paintManagerAccess = access;
}
