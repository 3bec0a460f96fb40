#pragma once
// omUI::Slider: the toolkit's own-drawn slider, an integer value between a minimum and a maximum,
// snapped to a step and shown as a mark on a line. The slider is a box layout whose one child is the
// line, a box layout whose one child is the mark; margins place both. It paints itself, finds the part
// under the pointer itself and reports value changes and the start and end of a drag through its
// callback lists; setters call nothing.
//
// Layout coordinates: y upwards, lengths in logical units. Orientation 0 is horizontal (the minimum at
// the left), any other value vertical (the minimum at the bottom).

#include <cstdint>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Layout/GenericLayoutItemRep.h"
#include "Toolkit/Layout/WindowLayout.h"

class ilImage;

namespace omUI {

class Color;
class Image;
class MouseEvent;
class Slider;
class WindowUpdateContext;

class LineRep : public WindowLayoutItemRep {
public:
    LineRep() : WindowLayoutItemRep("uibase.slider.lineRep") {}
    void setImage(Image* image) {
        setCurrentImage(image);
        markDirty();
    }
};

class LineLayout : public WindowLayout {
public:
    LineLayout(Slider* slider, std::int32_t orientation);
    Slider* slider() const { return m_slider; }

private:
    Slider* m_slider;
};

class MarkRep : public GenericLayoutItemRep {
public:
    MarkRep();
};

class MarkLayoutItem : public WindowLayoutItem {
public:
    explicit MarkLayoutItem(Slider* slider);
    Slider* slider() const { return m_slider; }

private:
    Slider* m_slider;
};

class Slider : public WindowLayout {
public:
    // Range 0..100, step 1, value 100, interactive.
    Slider(const omString::CString& name, std::int32_t orientation);
    ~Slider() override;

    // The line's colour and the mark's four colours, then layoutLine.
    virtual void applyDefaultLook();
    // Margins and size of the line from the slider's size, the mark's size, then updateIfDirty.
    virtual void layoutLine();
    // Places the mark when a setter asked for it.
    virtual void updateIfDirty();
    virtual LineLayout* createLine();
    virtual MarkLayoutItem* createMark();
    // The mark's margins from the value; with no range (maximum = minimum) or a line not longer than
    // the mark the mark sits at the start.
    virtual void positionMark();
    virtual WindowLayoutItem* partAt(const MouseEvent& event);
    // Answers whether the event concerns the slider.
    virtual bool setHotPart(WindowLayoutItem* item, bool buttonsHeld);
    // Only while the mark is not disabled.
    virtual void setMarkState(std::int32_t state);
    // The point less the origin of the last paint; false before the first paint.
    virtual bool toLocal(omLinear::Point2d& point) const;
    virtual void drawItem(WindowUpdateContext& context, WindowLayoutItem* item);
    // The item's origin in the context's pixels; false when it has none.
    virtual bool itemOrigin(WindowUpdateContext& context, WindowLayoutItem* item, omLinear::Point2d& origin);
    // The parts of the item (its own pixel coordinates) inside the context's dirty rectangles; false
    // when there are none.
    virtual bool itemVisibleRects(WindowUpdateContext& context, WindowLayoutItem* item, std::vector<Rectangle>& rects);

    bool preVisitUpdate(WindowUpdateContext& context) override;
    bool onMouseEvent(MouseEvent& event) override;
    bool onEnter() override { return false; }
    bool onLeave() override { return false; }

    // The smaller and the larger of a and b; a step below 1 counts as 1.
    void setRange(std::int32_t a, std::int32_t b, std::int32_t step);
    // Snapped toward zero to the step, clamped to the range; the mark moves at updateIfDirty.
    void setValue(std::int32_t value);
    std::int32_t value() const { return m_value; }
    void range(std::int32_t& minimum, std::int32_t& maximum) const {
        minimum = m_minimum;
        maximum = m_maximum;
    }
    std::int32_t step() const { return m_step; }
    bool isHorizontal() const { return orientation() == 0; }
    std::int32_t markOffset() const { return m_markOffset; }
    void setMarkShift(std::int32_t shift) { m_markShift = shift; }

    // Made on first use (the mark makes the line first).
    LineLayout* line();
    MarkLayoutItem* mark();

    // State 3 for the slider's own rep, the line's and the mark's, or 0.
    void setDisabled(bool disabled);
    bool isEnabled();
    void setLineColor(Color* color);
    // A disabled line shows the image faded to half.
    void setLineImage(Image* image);
    void setMarkColors(Color* normal, Color* over, Color* pressed, Color* disabled);
    void setMarkImages(Image* normal, Image* over, Image* pressed, Image* disabled);
    void setMarkStateImages(ilImage* normal, ilImage* over, ilImage* pressed, ilImage* disabled);

    // The value from a pointer position in the slider's parent's coordinates; false without one.
    bool valueAt(const omLinear::Point2d& localPoint, std::int32_t& value);

    // Slider*, bool: true at the first press, false at the final release.
    CallbackList dragStateChanged;
    // Slider*, std::int32_t: the new value.
    CallbackList valueChanged;

private:
    LineRep* lineRep();
    MarkRep* markRep();
    // Along the slider: the line's and the mark's lengths.
    bool lengths(double& line, double& mark);

    std::int32_t m_minimum = 0;
    std::int32_t m_maximum = 100;
    std::int32_t m_step = 1;
    std::int32_t m_value = 100;
    WindowLayoutItem* m_hotPart = nullptr;
    LineLayout* m_line = nullptr;
    MarkLayoutItem* m_mark = nullptr;
    omLinear::Point2d m_origin;
    bool m_originValid = false;
    bool m_layoutDirty = false;
    std::int32_t m_markOffset = 0;
    std::int32_t m_markShift = 0;
};

}  // namespace omUI
