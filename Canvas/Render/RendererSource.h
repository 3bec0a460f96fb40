#pragma once
// What a canvas renderer draws: a layer stack of the paint manager named by its slot, or an open
// document, which answers with the stack it shows. Every answer of the paint manager's for a missing
// stack is the neutral one (null image, empty boxes, identity transform).

#include <cstdint>

#include "Base/PaintColor.h"
#include "Base/Tile.h"
#include "Image/Tiled/PageTileManager.h"
#include "LayerGeometry/Transform2D.h"

class ilImage;
class ilMemoryImg;

class TpRendererSource {
public:
    virtual ~TpRendererSource() = default;
    // The composite display image: flag 1 the view image (window pixels), 0 the display plane (canvas
    // pixels offset by the canvas origin). Null unless an in-memory image.
    virtual ilMemoryImg* compositeImage(int32_t flag) = 0;
    virtual const Transform2D& viewTransform() = 0;
    virtual void canvasOrigin(int32_t& x, int32_t& y) = 0;
    // The accumulated update rectangle clipped to the canvas.
    virtual ilTile updateRect() = 0;
    // View rectangles invalidated without an immediate redraw, accumulated in canvas coordinates.
    virtual ilTile pendingViewRect() = 0;
    // The canvas rectangle in view coordinates (bounding box of its mapped corners).
    virtual ilTile canvasViewRect() = 0;
    // The dirty-tile manager; its bounds are the dirty box.
    virtual const ilPageTileManager& tileManager() = 0;
    virtual void canvasToDisplay(float& x, float& y) = 0;
    virtual void setDisplayBitmap(void* pixels, int32_t width, int32_t height) = 0;
    virtual void invalidateViewRect(const ilTile& rect) = 0;
    virtual ilTile mapRectOriginToView(const ilTile& rect) = 0;
    virtual ilTile rectToViewBounds(const ilTile& rect) = 0;
    virtual void beginUpdate() = 0;
    virtual void endUpdate() = 0;
    virtual int32_t stackIndex() = 0;
    virtual bool isBackgroundVisible() = 0;
    virtual PaintColor backgroundColor() = 0;
    virtual bool isDocument() = 0;
};

class TpRendererSourceLayerStack : public TpRendererSource {
public:
    explicit TpRendererSourceLayerStack(int32_t stackIndex) : m_stackIndex(stackIndex) {}

    ilMemoryImg* compositeImage(int32_t flag) override;
    const Transform2D& viewTransform() override;
    void canvasOrigin(int32_t& x, int32_t& y) override;
    ilTile updateRect() override;
    ilTile pendingViewRect() override;
    ilTile canvasViewRect() override;
    const ilPageTileManager& tileManager() override;
    void canvasToDisplay(float& x, float& y) override;
    void setDisplayBitmap(void* pixels, int32_t width, int32_t height) override;
    void invalidateViewRect(const ilTile& rect) override;
    ilTile mapRectOriginToView(const ilTile& rect) override;
    ilTile rectToViewBounds(const ilTile& rect) override;
    void beginUpdate() override;
    void endUpdate() override;
    int32_t stackIndex() override { return m_stackIndex; }
    bool isBackgroundVisible() override;
    PaintColor backgroundColor() override;
    bool isDocument() override { return false; }

private:
    int32_t m_stackIndex;
};

// The document as a renderer reaches it; the still and flipbook documents implement it (a flipbook
// answers with the current frame's stack and hands display bitmaps to its frame list).
class TpRendererDocument {
public:
    virtual ~TpRendererDocument() = default;
    virtual int32_t layerStackIndex() const = 0;
    virtual void setDisplayBitmap(void* pixels, int32_t width, int32_t height) = 0;
    // A stack of the same canvas drawn over the document's own (a flipbook's key frame over its
    // background frame), whose changes the canvas shows too; -1 for none.
    virtual int32_t overlayStackIndex() const { return -1; }
    // The display-plane picture the document composes itself, or null to show its stack's.
    virtual ilImage* composedDisplayImage() { return nullptr; }
};

class TpRendererSourceDoc : public TpRendererSource {
public:
    explicit TpRendererSourceDoc(TpRendererDocument* document) : m_document(document) {}

    ilMemoryImg* compositeImage(int32_t flag) override;
    const Transform2D& viewTransform() override;
    void canvasOrigin(int32_t& x, int32_t& y) override;
    ilTile updateRect() override;
    ilTile pendingViewRect() override;
    ilTile canvasViewRect() override;
    const ilPageTileManager& tileManager() override;
    void canvasToDisplay(float& x, float& y) override;
    void setDisplayBitmap(void* pixels, int32_t width, int32_t height) override;
    void invalidateViewRect(const ilTile& rect) override;
    ilTile mapRectOriginToView(const ilTile& rect) override;
    ilTile rectToViewBounds(const ilTile& rect) override;
    void beginUpdate() override;
    void endUpdate() override;
    int32_t stackIndex() override;
    bool isBackgroundVisible() override;
    PaintColor backgroundColor() override;
    bool isDocument() override { return true; }

    TpRendererDocument* document() const { return m_document; }

private:
    // The stack source of the document's current stack; null without a document.
    TpRendererSourceLayerStack* stack();
    // The overlay stack's source when there is one apart from the document's stack, else null.
    TpRendererSourceLayerStack* overlay();

    TpRendererDocument* m_document;
    TpRendererSourceLayerStack m_stack{-1};
    TpRendererSourceLayerStack m_overlay{-1};
};
