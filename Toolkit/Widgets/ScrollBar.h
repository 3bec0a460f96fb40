#pragma once
// omUI::ScrollBar: the toolkit's own-drawn scroll bar. It builds its parts as child items at its first
// paint, places and paints them itself from their reps, and turns presses on the step buttons and the
// page areas, thumb drags and wheel turns into a position between 0 and 1, announced through its
// callback lists. The owner gives the view and content lengths and moves what it shows when a
// callback arrives; programmatic setters call nothing.
//
// Layout coordinates: x to the right, y upwards, lengths in logical units. Orientation 1 is vertical,
// any other value horizontal. The thumb offset is measured from the start of the track: its top for a
// vertical bar, its left for a horizontal one.

#include <cstdint>

#include "Base/CallbackList.h"
#include "Toolkit/Layout/WindowLayout.h"

namespace omUI {

class Color;
class GenericLayoutItemRep;
class Image;
class MouseEvent;
class Window;
class WindowUpdateContext;

class ScrollBar : public WindowLayout {
public:
    ScrollBar(Window* window, const omString::CString& name, std::int32_t orientation);
    ~ScrollBar() override;

    // Builds the parts on the first call, then lays them out when a setter asked for it.
    virtual void prepare();
    // The part under the pointer (see the mouse handler), or null.
    virtual WindowLayoutItem* partAt(const MouseEvent& event);
    // Makes the nine parts, configureParts, then gives the bar its own size.
    virtual void buildParts();
    // Empty; subclasses set their looks here.
    virtual void configureParts();

    // Paints the bar and its parts; the generic walk does not visit the parts again.
    bool preVisitUpdate(WindowUpdateContext& context) override;
    bool onMouseEvent(MouseEvent& event) override;
    bool onWheelEvent(WheelEvent& event) override;
    bool onEnter() override { return false; }
    bool onLeave() override;

    // ---- setters (each answers the bar) ----------------------------------------------------------------
    // The bar's own length too.
    ScrollBar& setViewLength(std::int32_t length);
    ScrollBar& setContentLength(std::int32_t length);
    // Stored; they take effect at the next full layout.
    ScrollBar& setLineStep(std::int32_t step);
    ScrollBar& setPageStep(std::int32_t step);
    // Read once, when the parts are built.
    ScrollBar& setShowButtons(bool show);
    ScrollBar& setThickness(std::int32_t thickness);
    ScrollBar& setPartWidth(std::int32_t width);
    ScrollBar& setCapLength(std::int32_t length);
    // The item's placement keeps its name beside the bar's position.
    using WindowLayoutItem::setPosition;
    // Clamped to [0, 1]; the thumb follows. No callback.
    ScrollBar& setPosition(double position);
    // Clamped to the thumb range; the position follows. No callback.
    ScrollBar& setThumbOffset(std::int32_t offset);

    // Looks: four state images or colours for a part, which gets a generic rep named after it with
    // "Rep" appended when it has none. The bar's own rep, the track and the thumb's middle tile their
    // images. Only the bar's own look can be set before the parts exist (the first paint).
    ScrollBar& setBarImages(Image* normal, Image* over, Image* pressed, Image* disabled);
    ScrollBar& setTrackImages(Image* normal, Image* over, Image* pressed, Image* disabled);
    ScrollBar& setHomeImages(Image* normal, Image* over, Image* pressed, Image* disabled);
    ScrollBar& setEndImages(Image* normal, Image* over, Image* pressed, Image* disabled);
    ScrollBar& setThumbBeginImages(Image* normal, Image* over, Image* pressed, Image* disabled);
    ScrollBar& setThumbEndImages(Image* normal, Image* over, Image* pressed, Image* disabled);
    ScrollBar& setThumbMiddleImages(Image* normal, Image* over, Image* pressed, Image* disabled);
    ScrollBar& setBarColors(Color* normal, Color* over, Color* pressed, Color* disabled);
    ScrollBar& setTrackColors(Color* normal, Color* over, Color* pressed, Color* disabled);

    // ---- getters ---------------------------------------------------------------------------------------
    double position() const { return m_position; }
    std::int32_t thumbOffset() const { return m_thumbOffset; }
    void thumbRange(std::int32_t& minimum, std::int32_t& maximum) const {
        minimum = m_thumbMin;
        maximum = m_thumbMax;
    }
    std::int32_t viewLength() const { return m_viewLength; }
    std::int32_t contentLength() const { return m_contentLength; }
    std::int32_t lineStep() const { return m_lineStep; }
    std::int32_t pageStep() const { return m_pageStep; }
    std::int32_t partWidth() const { return m_partWidth; }
    bool isDraggingThumb() const { return m_draggingThumb; }
    bool isVertical() const { return orientation() == 1; }
    Window* window() const { return m_window; }

    // The parts, null before the first paint.
    WindowLayoutItem* home() const { return m_home; }
    WindowLayoutItem* end() const { return m_end; }
    WindowLayout* track() const { return m_track; }
    WindowLayoutItem* pageBefore() const { return m_pageBefore; }
    WindowLayout* thumb() const { return m_thumb; }
    WindowLayoutItem* pageAfter() const { return m_pageAfter; }
    WindowLayoutItem* thumbBegin() const { return m_thumbBegin; }
    WindowLayoutItem* thumbMiddle() const { return m_thumbMiddle; }
    WindowLayoutItem* thumbEnd() const { return m_thumbEnd; }

    // A point of the window's logical coordinates in the bar's; false when the bar is not in the
    // window's layout tree.
    bool mapToLocal(omLinear::Point2d& point) const;

    // ScrollBar*, double (the position after the change).
    CallbackList lineForward;
    CallbackList lineBack;
    CallbackList pageForward;
    CallbackList pageBack;
    CallbackList wheelScrolled;
    // ScrollBar*.
    CallbackList thumbPressed;
    // ScrollBar*, double.
    CallbackList thumbDragged;
    // ScrollBar*.
    CallbackList thumbReleased;

private:
    void layoutParts(bool fullGeometry);
    void applyOwnSize();
    std::int32_t trackLength() const;
    // The content length the arithmetic divides by: at least 1.
    std::int32_t divisor() const { return m_contentLength < 1 ? 1 : m_contentLength; }
    void applyPosition(double position);
    void addPart(WindowLayout* parent, WindowLayoutItem* part);
    bool isPart(const WindowLayoutItem* item) const;
    bool isPressable(WindowLayoutItem* part) const;
    void setPartState(WindowLayoutItem* part, std::int32_t state);
    void pressPart(WindowLayoutItem* part, const MouseEvent& event);
    void dragThumb(const MouseEvent& event);
    void drawPart(WindowUpdateContext& context, WindowLayoutItem* part);
    // The part's generic rep, made (named after the part with "Rep") when it has none.
    GenericLayoutItemRep* genericRep(WindowLayoutItem* part, bool tiled);
    ScrollBar& setPartImages(WindowLayoutItem* part, bool tiled, Image* normal, Image* over, Image* pressed,
                             Image* disabled);
    ScrollBar& setPartColors(WindowLayoutItem* part, Color* normal, Color* over, Color* pressed, Color* disabled);

    Window* m_window;
    bool m_showButtons = false;
    std::int32_t m_thickness = 16;
    std::int32_t m_partWidth = 14;
    std::int32_t m_capLength = 5;
    double m_position = 0;
    std::int32_t m_thumbOffset = 0;
    std::int32_t m_thumbMin = 0;
    std::int32_t m_thumbMax = 0;
    std::int32_t m_viewLength = 14;
    std::int32_t m_contentLength = 14;
    std::int32_t m_lineStep = 1;
    std::int32_t m_pageStep = 0;
    bool m_pageStepSet = false;
    bool m_draggingThumb = false;
    WindowLayoutItem* m_hotPart = nullptr;
    WindowLayoutItem* m_home = nullptr;
    WindowLayoutItem* m_end = nullptr;
    WindowLayout* m_track = nullptr;
    WindowLayoutItem* m_pageBefore = nullptr;
    WindowLayout* m_thumb = nullptr;
    WindowLayoutItem* m_pageAfter = nullptr;
    WindowLayoutItem* m_thumbBegin = nullptr;
    WindowLayoutItem* m_thumbMiddle = nullptr;
    WindowLayoutItem* m_thumbEnd = nullptr;
    bool m_partsBuilt = false;
    bool m_geometryDirty = false;
    bool m_layoutDirty = false;
};

}  // namespace omUI
