/*
 * Declares the adapter through which the file readers and writers reach layer stacks without
 * touching the paint manager's own types. A stack is named by an int32_t number and a layer by an
 * access handle, so a method that takes or returns a layer has to pass it through the two static
 * converters. A reader empties a stack, adds layers or groups and then sets properties through the
 * handles it got back; a writer walks the same stack with the getters. The free function at the
 * end puts one such object in place, which has to happen before a format asks for access.
 */
#pragma once
// The paint manager's answers to what the document formats read of a stack and build in one, over
// PaintManager::Instance() and its layer stacks. An access handle is the layer's handle plus one: the
// formats take 0 for none, and the first layer of the process has handle 0.

#include "FileFormats/Framework/PaintManagerAccess.h"

// Holds no fields of its own: each call names its stack, and the state lives behind the paint
// manager. Pass on access handles and layer handles only after conversion, since a mix-up is off
// by one and would quietly hit a neighbouring layer.
class PaintManagerAccessImpl : public omPaintManagerAccess {
public:
    // Negative layer handles, meaning no layer, become 0. Layer handle 0 becomes 1 and 5 becomes
    // 6, so a real layer is not mistaken for none.
    static Handle toAccessHandle(int64_t layerHandle) { return layerHandle < 0 ? 0 : Handle(layerHandle) + 1; }
    // Undoes toAccessHandle: 1 gives 0, 6 gives 5. Both 0 and values above INT64_MAX give -1; the
    // range test comes first because the subtraction and cast are meant only for values that fit
    // int64_t.
    static int64_t toLayerHandle(Handle handle) {
        return handle == 0 || handle > Handle(INT64_MAX) ? -1 : int64_t(handle - 1);
    }

    void iterateLayers(int32_t stack, omLayerList& out) override;
    int32_t backgroundFrameLayerStack(AnimFrameList* frames) override;
    int32_t frameLayerStack(AnimFrameList* frames, int32_t frameNumber) override;
    om::RefPtr<ilImage> frameExportImage(AnimFrameList* frames, int32_t frameNumber) override;

    int32_t GetCurrentLayerStackIndex() override;
    void SetCurrentLayerStack(int32_t stack) override;
    int32_t GetLayerCount(int32_t stack) override;
    int32_t GetCurrentLayerIndex(int32_t stack) override;
    void SetCurrentLayer(int32_t stack, int32_t index) override;
    PaintColor GetBackgroundColor(int32_t stack) override;
    bool IsBackgroundVisible(int32_t stack) override;
    void SetBackgroundColor(int32_t stack, const PaintColor& color, bool visible) override;
    void GetCanvasOrigin(int32_t stack, int32_t& x, int32_t& y) override;
    bool GetStackXMLMetadata(int32_t stack, omString::CString& text) override;
    void SetStackXMLMetadata(int32_t stack, const char* text) override;
    void RemoveAllLayers(int32_t stack) override;
    void FinishLayers(int32_t stack) override;

    om::RefPtr<ilSmartImage> GetLayerImage(int32_t stack, Handle layer, int32_t& x, int32_t& y) override;
    bool IsLayerGroup(int32_t stack, Handle layer) override;
    bool IsLayerMask(int32_t stack, Handle layer) override;
    int32_t GetLayerFlags(int32_t stack, Handle layer) override;
    int32_t GetLayerBlendMode(int32_t stack, Handle layer) override;
    float GetLayerOpacity(int32_t stack, Handle layer) override;
    bool IsLayerVisible(int32_t stack, Handle layer) override;
    bool IsLayerLocked(int32_t stack, Handle layer) override;
    bool IsLayerGroupCollapsed(int32_t stack, Handle layer) override;
    bool GetLayerPreserveTransparency(int32_t stack, Handle layer) override;
    // Here 0 can only mean no group, because a group whose layer handle is 0 is reported as 1.
    Handle GetLayerParentGroup(int32_t stack, Handle layer) override;
    int32_t GetLayerIndex(int32_t stack, Handle layer) override;
    bool IsLayerClippingMask(int32_t stack, Handle layer) override;
    omString::IString GetLayerName(int32_t stack, Handle layer) override;
    int32_t GetLayerColorLabel(int32_t stack, Handle layer) override;
    bool GetLayerXMLMetadata(int32_t stack, Handle layer, omString::CString& text) override;
    bool GetLayerTextObj(int32_t stack, Handle layer, omTextLayerRecord& text) override;
    om::RefPtr<ilImage> GetLayerLabelImage(int32_t stack, Handle layer) override;
    omUUID GetLayerUuid(int32_t stack, Handle layer) override;

    // omWinImageFileManager::read goes on working with the smart image after this call, realizing
    // its pages and dropping its source, and counts on the stack's layer showing the result.
    Handle AddLayer(int32_t stack, ilSmartImage* image) override;
    Handle AddLayerGroup(int32_t stack, const omString::IString& name) override;
    void SetLayerGroupCollapsed(int32_t stack, Handle layer, bool collapsed) override;
    void SetLayerVisible(int32_t stack, Handle layer, bool visible) override;
    void SetLayerLocked(int32_t stack, Handle layer, bool locked) override;
    void SetLayerOpacity(int32_t stack, Handle layer, float opacity) override;
    void SetLayerName(int32_t stack, Handle layer, const omString::IString& name) override;
    void SetLayerColorLabel(int32_t stack, Handle layer, int32_t label) override;
    void SetLayerPreserveTransparency(int32_t stack, Handle layer, bool preserve) override;
    void SetLayerXMLMetadata(int32_t stack, Handle layer, const char* text) override;
    void SetLayerClippingMask(int32_t stack, Handle layer, bool clipping) override;
    void SetLayerFlags(int32_t stack, Handle layer, int32_t flags) override;
    void SetLayerBlendMode(int32_t stack, Handle layer, int32_t mode) override;
    void SetLayerUuid(int32_t stack, Handle layer, const omUUID& uuid) override;
    void SetLayerPosition(int32_t stack, Handle layer, int32_t x, int32_t y) override;
    void SetLayerTextObj(int32_t stack, Handle layer, const omTextLayerRecord& text) override;
    void SetLayerLabelImage(int32_t stack, Handle layer, ilImage* image) override;
    // The parents are int32_t values, not access handles, so the plus-one numbering of the layers
    // beside them does not carry over.
    void AssignLayerParents(int32_t stack, const std::vector<Handle>& layers,
                            const std::vector<int32_t>& parents) override;
    int32_t GetGroupChildCount(int32_t stack, Handle group) override;
    Handle GetGroupChildHandle(int32_t stack, Handle group, int32_t index) override;
    void UngroupLayers(int32_t stack, Handle group) override;
};

// Makes the process's one implementation the formats' paint-manager access (the application shell
// calls it at start-up; tests around their own use, with setPaintManagerAccess(nullptr) after).
void installPaintManagerAccess();
