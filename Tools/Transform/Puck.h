#pragma once
// Pucks: circular on-canvas controls that a tool shows near the pen. Concentric rings choose what a drag
// does (the part); a small close button sits at the upper right; a pen moving out past the outermost ring
// pushes the puck along. TpPuck holds the geometry, hit test, following and display; the subclasses give
// the images and the meaning of the parts. A puck reports its part and never changes the document.
//
// Positions are view pixels, y counted from the bottom. Sizes are at UI scale 1 and multiplied by the
// view's UI scale factor whenever used.
//
// Main thread only. One flash fades at a time in the whole program.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/Tile.h"

class ilImage;
class CallbackConnection;

class TpPuck {
public:
    // closeZone: zone low, zone high, close-button centre and radius in box coordinates, or null.
    TpPuck(int32_t ringCount, int32_t outlineRadius, const int32_t* ringRadii, const int32_t* closeZone);
    virtual ~TpPuck();
    TpPuck(const TpPuck&) = delete;
    TpPuck& operator=(const TpPuck&) = delete;

    // Loads the images when needed, shows the part's image and calls updateRegion(true).
    virtual void updateImage(int32_t part) = 0;
    virtual float radius() const;
    // Computes and stores the part under penPoint.
    virtual int32_t hitPart();
    // While true hitPart yields 0.
    virtual bool isSuppressed() const = 0;
    virtual ilImage* flashImageForPart() { return nullptr; }
    virtual void releaseImages() = 0;

    void engage(int32_t x, int32_t y);
    void track(int32_t x, int32_t y);
    void disengage();
    // Shows flashImageForPart centred at the point and fades it out (not while engaged).
    void flash(int32_t x, int32_t y);
    void updateRegion(bool invalidateNow);

    int32_t part() const { return m_part; }
    // Values from -1 to 7; others are ignored.
    void setPart(int32_t part);
    void setRings(int32_t count, const int32_t* radii);
    void centre(int32_t& x, int32_t& y) const { x = m_centre[0], y = m_centre[1]; }
    void penPoint(int32_t& x, int32_t& y) const { x = m_penPoint[0], y = m_penPoint[1]; }
    void offset(int32_t& x, int32_t& y) const { x = m_offset[0], y = m_offset[1]; }
    void setOffset(int32_t x, int32_t y) { m_offset[0] = x, m_offset[1] = y; }
    bool isEngaged() const { return m_engaged; }
    bool closeEnabled() const { return m_closeEnabled; }
    void setCloseEnabled(bool on) { m_closeEnabled = on; }
    float flashOpacity() const { return m_flashOpacity; }
    void setFlashOpacity(float opacity);
    bool isFlashing() const { return m_flashImage.get() != nullptr; }

    int32_t ringRadius(int32_t i) const;
    int32_t zoneLow() const;
    int32_t zoneHigh() const;
    int32_t closeCentre() const;
    int32_t closeRadius() const;

    // The process-wide flash: a 17 ms timer adds step to the opacity of the named puck's flash.
    static void startFade(float step, TpPuck* puck);
    static void fadeTick();
    static void stopFlash();
    // Stops the flash and deletes its timers (tests, before their timer factory goes).
    static void resetFlashState();

    CallbackList trackingCallbacks;

protected:
    // The view's UI scale factor.
    static float scale();
    // Shows no part image and no outline.
    static void clearViewImages();

private:
    void removeFlash();

    int32_t m_centre[2] = {0, 0};
    int32_t m_penPoint[2] = {0, 0};
    int32_t m_offset[2] = {0, 0};
    bool m_engaged = false;
    bool m_closeEnabled = false;
    int32_t m_part = 0;
    std::vector<int32_t> m_ringRadii;
    int32_t m_outlineRadius;
    bool m_hasCloseZone = false;
    int32_t m_closeZone[4] = {0, 0, 0, 0};
    ilTile m_dirtyBox{0, 0, 0, 0, 0, 1};
    om::RefPtr<ilImage> m_flashImage;
    float m_flashOpacity = 1.0f;
    CallbackConnection* m_viewConnection = nullptr;
};

// The pan/zoom tool's puck: 1 zoom (inner disc), 2 pan (outside it), 3 rotate (the lower segment of the
// inner disc, with rotation enabled), -1 close.
class TpPanZoomPuck : public TpPuck {
public:
    explicit TpPanZoomPuck(bool rotationEnabled);
    ~TpPanZoomPuck() override;

    void setRotationEnabled(bool enabled);
    bool rotationEnabled() const { return m_rotationEnabled; }
    void loadImages();

    void updateImage(int32_t part) override;
    int32_t hitPart() override;
    bool isSuppressed() const override;
    void releaseImages() override;

    // The pan/zoom tool's answer whether the pen is over the lagoon; without one, never suppressed.
    using SuppressedQuery = bool (*)(void* context);
    void setSuppressedQuery(SuppressedQuery query, void* context) { m_query = query, m_queryContext = context; }

private:
    int32_t m_imageCount = 0;
    om::RefPtr<ilImage> m_outlineImage, m_zoomImage, m_panImage, m_closeImage, m_rotateImage;
    bool m_rotationEnabled;
    SuppressedQuery m_query = nullptr;
    void* m_queryContext = nullptr;
};

// Whether the pen hovers over the lagoon, as the tools that own pucks answer it.
class TpLagoonHoverTool {
public:
    virtual ~TpLagoonHoverTool() = default;
    virtual bool penOverLagoon() const = 0;
};

// The layer transform tool's puck: 1 proportional scale (inner disc), 2 rotate (middle ring), 4 scale
// along one axis (the upper sector of the rotate ring), 3 move (outside), -1 close.
class TpTransformPuck : public TpPuck {
public:
    TpTransformPuck();
    ~TpTransformPuck() override;

    void loadImages();
    void updateImage(int32_t part) override;
    int32_t hitPart() override;
    // The pen-over-lagoon flag of the active layer transform tool, else of the select or lasso tool.
    bool isSuppressed() const override;
    ilImage* flashImageForPart() override;
    void releaseImages() override;

private:
    om::RefPtr<ilImage> m_closeImage, m_moveImage, m_outlineImage, m_scaleImage, m_rotateImage, m_scaleFreeImage;
};

// The selection tools' puck: 1 scale (inner disc), 4 top, 5 right, 6 bottom, 7 left (the middle ring by
// direction), 3 move (outside), -1 close.
class TpSelectionPuck : public TpPuck {
public:
    TpSelectionPuck();
    ~TpSelectionPuck() override;

    void loadImages();
    void updateImage(int32_t part) override;
    int32_t hitPart() override;
    // The pen-over-lagoon flag of the active layer transform tool, else of the select, lasso or crop tool.
    bool isSuppressed() const override;
    ilImage* flashImageForPart() override;
    void releaseImages() override;

    // The side of the middle ring for a pen offset from the centre (y up): 4 top, 5 right, 6 bottom, 7 left.
    static int32_t sideOf(int32_t dx, int32_t dy);

private:
    om::RefPtr<ilImage> m_closeImage, m_moveImage, m_outlineImage, m_scaleImage, m_resizeLeftImage,
        m_resizeRightImage, m_resizeTopImage, m_resizeBottomImage;
};

// The pen-over-lagoon flag of the first of the ids whose tool is active and answers TpLagoonHoverTool;
// false when none is.
bool puckToolOverLagoon(std::initializer_list<int32_t> ids);
