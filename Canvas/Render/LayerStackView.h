#pragma once
// The host-side view of one layer stack: the paint core reaches it through the platform hooks whenever
// the stack's pixels change, and the canvas window asks it to draw each paint. It owns the renderer and
// the viewer parameters, keeps the overlay images tools put over the canvas, and draws a frame as the
// canvas, then the outlines of the tools at work, then the overlays. View boxes count y up from the bottom
// of the client area; window rectangles count y down from the top. Main thread only; nothing reports
// errors.

#include <cstdint>
#include <utility>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/Resource.h"
#include "Base/Tile.h"
#include "Canvas/Render/ViewerParms.h"

class ilImage;
class LayerStack;
class MaskImage;
class TpRenderer;
struct TpLineStyle;

// One overlay: the image, the image as drawn (opacity baked in, or null), where its origin sits in view
// coordinates, its opacity, its drawing order and a bounds override (used when both extents are >= 1).
struct TpOverlayItem {
    om::RefPtr<ilImage> image;
    om::RefPtr<ilImage> displayImage;
    int32_t position[2] = {0, 0};
    float opacity = 1.0f;
    int32_t zOrder = 0;
    ilTile boundsOverride{0, 0, 0, 0, 0, 1};
};

// The bounds override when both its extents are at least 1, else the image bounds moved by the position.
ilTile overlayBounds(const TpOverlayItem& item);
// The overlay image with its opacity applied: the image itself above 0.996, none below 30/255, else a
// copy with every premultiplied pixel scaled by int(opacity x 225 + 30) / 255.
om::RefPtr<ilImage> makeOverlayDisplayImage(ilImage* image, float opacity);
// The box of a view box rotated about the transform's pivot by its rotation.
ilTile rotatedBounds(const ilTile& box, const Transform2D& transform);

class TpLSVBase : public Resource {
public:
    TpLSVBase() = default;
    ~TpLSVBase() override;

    virtual void refreshFromStack() = 0;
    virtual void drawFrame(const ilTile& paintBox, bool direct, bool rotateOnly, TpDisplayPlacement* snapshot) = 0;
    virtual int32_t refreshScreenRect() = 0;
    virtual void startRefreshTimer(int32_t interval) = 0;
    virtual void stopRefreshTimer() = 0;
    virtual bool isNativeView() = 0;
    virtual void setPlacedImage(ilImage* image, const int32_t position[2]) = 0;
    virtual void setUnderImage(ilImage* image) = 0;
    virtual void setOverImage(ilImage* image) = 0;
    virtual void setSpareImage1(ilImage* image) = 0;
    virtual void setSpareImage2(ilImage* image) = 0;
    virtual void setImagePosition(int32_t x, int32_t y) = 0;
    virtual void setHoldDisplay(bool hold) = 0;
    virtual bool holdDisplay() = 0;
    virtual ilImage* displayImage() = 0;
    virtual ilTile clientBox() = 0;
    virtual void invalidate(const ilTile& box, bool updateNow) = 0;
    virtual void advanceDashes() = 0;
    virtual ilImage* parkDisplayImage() = 0;
    virtual void restoreDisplayImage() = 0;
    virtual void dropDisplayImage() = 0;
    virtual void displaySize(int32_t size[3]) = 0;
    virtual int32_t clientHeight() = 0;
    virtual TpRenderer& renderer() = 0;

    // ---- the overlay list (sorted by ascending z-order; the view owns the items) ----
    TpOverlayItem* addOverlay(ilImage* image, const int32_t position[2], bool updateNow, float opacity,
                              bool invalidate);
    bool hasOverlay(ilImage* image) const;
    TpOverlayItem* findOverlayItem(TpOverlayItem* item) const;
    bool overlayInfo(ilImage* image, int32_t position[2], ilTile* bounds, float* opacity, int32_t* z) const;
    bool overlayItemInfo(TpOverlayItem* item, ilImage** image, int32_t position[2], ilTile* bounds, float* opacity,
                         int32_t* z) const;
    // The display image at opacity 1, or without one the image at its own opacity.
    bool overlayAt(int32_t index, ilImage** image, int32_t position[2], ilTile* bounds, float* opacity,
                   int32_t* z) const;
    int32_t overlayCount() const { return int32_t(m_overlays.size()); }
    bool moveOverlay(ilImage* image, const int32_t position[2], bool force);
    bool moveOverlayItem(TpOverlayItem* item, const int32_t position[2], bool force);
    bool setOverlayOpacity(ilImage* image, float opacity, bool force);
    bool setOverlayItemOpacity(TpOverlayItem* item, float opacity, bool force);
    void setOverlayItemBounds(TpOverlayItem* item, const ilTile& bounds, bool updateNow);
    bool setOverlayZ(ilImage* image, int32_t z, bool updateNow);
    bool setOverlayItemZ(TpOverlayItem* item, int32_t z, bool updateNow);
    void reorderOverlays(std::vector<std::pair<TpOverlayItem*, int32_t>> list);
    bool replaceOverlayImage(ilImage* oldImage, ilImage* newImage, bool updateNow);
    bool replaceOverlayItemImage(TpOverlayItem* item, ilImage* newImage, bool updateNow);
    bool removeOverlay(ilImage* image, bool updateNow, bool invalidate);
    bool removeOverlayItem(TpOverlayItem*& item, bool updateNow, bool invalidate);
    // The image the colour puck's overlay shows, or null; kept for the view's own use.
    void setPuckImage(ilImage* image) { m_puckImage = image; }
    ilImage* puckImage() const { return m_puckImage.get(); }
    void setFullRedraw(bool on);
    bool fullRedraw() const { return m_fullRedraw != 0; }
    bool isPaintingNow() const { return m_paintingNow != 0; }

protected:
    TpOverlayItem* itemShowing(ilImage* image) const;
    void sortOverlays();
    bool moveItem(TpOverlayItem* item, const int32_t position[2], bool force, bool rotated);
    bool setItemOpacity(TpOverlayItem* item, float opacity, bool force);
    bool setItemZ(TpOverlayItem* item, int32_t z, bool updateNow);
    bool replaceItemImage(TpOverlayItem* item, ilImage* newImage, bool updateNow);
    bool removeItem(TpOverlayItem* item, bool updateNow, bool invalidate);

    std::vector<TpOverlayItem*> m_overlays;
    om::RefPtr<ilImage> m_puckImage;
    uint8_t m_fullRedraw = 0;
    uint8_t m_paintingNow = 0;
};

// What the frame asks of the tools and the view controller; the tool framework installs its answers.
// Until then no tool contributes an outline and the view scale factor is 1. Outline points are (x, y)
// pairs in view coordinates unless stated.
// Reads the mask back from the stack's selection layer (255 there is masked off, the mask's inverse) over
// the current canvas; an all-free or missing layer clears the mask.
void reloadMaskFromSelectionLayer(MaskImage& mask, LayerStack* stack);

class TpLayerStackViewTools {
public:
    virtual ~TpLayerStackViewTools() = default;
    virtual float viewScaleFactor() { return 1.0f; }
    // The temporary tool when there is one, else the current tool (-1 for none); 0 without a tool framework.
    virtual int32_t activeToolId() { return 0; }
    virtual bool isToolRegistered(int32_t toolId) { return (void)toolId, false; }
    // The crop tool's rectangle (view coordinates) and whether it is being dragged.
    virtual bool cropRectangle(ilTile& rect, bool& dragging) { return (void)rect, (void)dragging, false; }
    // The four corners of the crop outline.
    virtual std::vector<float> cropOutline() { return {}; }
    // Tools 29 and 30: an outline is being drawn.
    virtual bool outlineInProgress(int32_t toolId) { return (void)toolId, false; }
    // The select tool's current outline, else the crop tool's, counted from the top of the client area.
    virtual std::vector<float> toolOutlineTopDown() { return {}; }
    // The transform tool's outline polylines in canvas coordinates, when shown.
    virtual bool transformOutlineVisible() { return false; }
    virtual std::vector<std::vector<float>> transformOutlines() { return {}; }
    virtual void canvasToView(float& x, float& y);
    struct GuideLine {
        std::vector<float> points;
        uint8_t color[4] = {0, 0, 0, 255};
        bool dashed = false;
        bool closed = false;
    };
    virtual std::vector<GuideLine> perspectiveGuides() { return {}; }
    // The current shape guide's outline when a stroke-modifier tool is active and ready.
    virtual bool shapePreview(std::vector<float>& points, bool& closed) { return (void)points, (void)closed, false; }
    // The symmetry tool: registered, enabled and shown; its display opacity and axis polylines.
    virtual bool symmetryShown(float& opacity) { return (void)opacity, false; }
    virtual std::vector<std::vector<float>> symmetryAxes() { return {}; }
    // The current undo manager is redoing a group.
    virtual bool isRedoingGroup() { return false; }
};
void setLayerStackViewTools(TpLayerStackViewTools* tools);
TpLayerStackViewTools& layerStackViewTools();

class TpLayerStackView : public TpLSVBase {
public:
    TpLayerStackView() = default;
    ~TpLayerStackView() override;

    void drawFrame(const ilTile& paintBox, bool direct, bool rotateOnly, TpDisplayPlacement* snapshot) override;
    void setPlacedImage(ilImage* image, const int32_t position[2]) override;
    void setUnderImage(ilImage* image) override { m_underImage = image; }
    void setOverImage(ilImage* image) override { m_overImage = image; }
    void setSpareImage1(ilImage* image) override { m_spareImage1 = image; }
    void setSpareImage2(ilImage* image) override { m_spareImage2 = image; }
    void setImagePosition(int32_t x, int32_t y) override {
        m_imagePosition[0] = x;
        m_imagePosition[1] = y;
    }
    void setHoldDisplay(bool hold) override { m_holdDisplay = hold ? 1 : 0; }
    bool holdDisplay() override { return m_holdDisplay != 0; }
    void advanceDashes() override;

    // The 60 ms ants tick: advances the dashes and repaints the selection bounds.
    void selectionTick();
    int32_t antsTimer() const { return m_antsTimer; }

protected:
    void drawSelectionOutline(TpRenderer& r);
    void drawToolOutlines(TpRenderer& r, bool rotateOnly);
    void drawOverlays(TpRenderer& r);
    void stopAntsTimer();

    om::RefPtr<ilImage> m_placedImage;
    int32_t m_placedPosition[2] = {0, 0};
    om::RefPtr<ilImage> m_underImage;
    om::RefPtr<ilImage> m_overImage;
    int32_t m_imagePosition[2] = {0, 0};
    om::RefPtr<ilImage> m_spareImage1;
    om::RefPtr<ilImage> m_spareImage2;
    int32_t m_antsTimer = 0;
    uint8_t m_holdDisplay = 0;
};

class TpWinLayerStackView : public TpLayerStackView {
public:
    // Copies the parameters and points their owner at this view; the renderer is made and attached to
    // the stack at once.
    TpWinLayerStackView(int32_t stackIndex, const ViewerParms& parms);
    ~TpWinLayerStackView() override;

    void refreshFromStack() override;
    int32_t refreshScreenRect() override;
    void startRefreshTimer(int32_t interval) override;
    void stopRefreshTimer() override;
    bool isNativeView() override { return true; }
    ilImage* displayImage() override { return m_viewerParms.displayImage.get(); }
    ilTile clientBox() override;
    void invalidate(const ilTile& box, bool updateNow) override;
    ilImage* parkDisplayImage() override;
    void restoreDisplayImage() override;
    void dropDisplayImage() override;
    void displaySize(int32_t size[3]) override;
    int32_t clientHeight() override;
    TpRenderer& renderer() override;
    virtual void invalidateCanvas();

    // Deletes the current renderer and attaches the given one to the old one's stack.
    void setRenderer(TpRenderer* renderer);
    ViewerParms& viewerParms() { return m_viewerParms; }
    int32_t refreshTimer() const { return m_refreshTimer; }
    ilImage* parkedDisplayCopy() const { return m_parkedCopy.get(); }

    // The part of the canvas visible in a client area of that size: the bounding rectangle (x, y, width,
    // height) of the clipped canvas corners in canvas coordinates, its integer box, then those corners
    // offset by the origin and taken through the view's scale and translation.
    static void visibleCanvasArea(const int32_t clientSize[2], int32_t stackIndex, ilTile& canvasBox,
                                  float result[4]);

private:
    TpRenderer* m_renderer = nullptr;
    int32_t m_refreshTimer = 0;
    int32_t m_stackIndex;
    ViewerParms m_viewerParms;
    om::RefPtr<ilImage> m_parkedCopy;
};
