#pragma once
// Three own-drawn value widgets of the panes.
//
// TpRegulator: a 24 x 24 field showing an integer. Pressing on it and dragging the pointer out of it
// changes the value by the vertical movement (one per 3 units of one event, the rest of that event is
// dropped); a click without a drag opens the number for typing. It reports every change through
// regulatorChanged (value, first flag, second flag, third flag):
//   press (v, true, false, true); drag step (v, false, false, false); release (v, false, true, false);
//   typed commit (v, true, true, false); setValue (v, flag, false, false).
//
// TpVerticalSlider: an omUI::Slider drawn from a track image, whose fill image shows from the bottom
// up to the mark.
//
// TpProgressBar: a nine-slice background with a begin, middle and end piece of indicator; the parts are
// built at the first update walk.

#include <cstdint>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Widgets/Slider.h"

class TpPane;
class TpPanEditableTextItem;
class ilKVMemoryImg;

namespace omUI {
class Cursor;
class EditBox;
class MouseEvent;
class WindowUpdateContext;
}  // namespace omUI

class TpRegulator : public omUI::WindowLayout {
public:
    static constexpr const char* kCursorName = "CirlceRegulator";

    // editBox may be null (the value is then never typed); owner: not owned, may be null.
    TpRegulator(omUI::EditBox* editBox, TpPane* owner);
    ~TpRegulator() override;

    // Takes no input and greys the number while disabled.
    virtual void setDisabled(bool disabled);
    // The default border; a subclass gives its own look.
    virtual void createBorder();

    // Clamped; calls regulatorChanged (value, flag, false, false).
    void setValue(std::int32_t value, bool flag);
    // Clamped, no callback; the owner paints at once when now is set.
    void setValueQuiet(std::int32_t value, bool now);
    std::int32_t value() const { return m_value; }
    std::int32_t minimum() const { return m_minimum; }
    std::int32_t maximum() const { return m_maximum; }
    // Maximum first; a number edit box gets the same range.
    void setLimits(std::int32_t maximum, std::int32_t minimum);
    void setState(std::int32_t state);

    // A forwarded event searches the regulator; any other hits the owner at the event's position.
    omUI::WindowLayoutItem* findItemAt(const omUI::PositionEvent& event) override;
    bool handleMouse(omUI::MouseEvent& event) override;

    TpPanEditableTextItem* valueItem() const { return m_valueItem.get(); }
    const omString::IString& valueText() const { return m_valueText; }
    omUI::Cursor* dragCursor() const { return m_cursor.get(); }
    bool isPressed() const { return m_pressed; }

    // std::int32_t value, bool, bool, bool (see above).
    CallbackList regulatorChanged;
    // bool: true when typing starts, false when it ends.
    CallbackList editingChanged;
    // omUI::MouseEvent*.
    CallbackList pressEvents;
    CallbackList dragEvents;
    CallbackList releaseEvents;

private:
    std::int32_t clamped(std::int32_t value) const;
    void showValue();
    void redrawValue(bool now);
    void onDrag(omUI::MouseEvent* event);
    void onEditFinished(const TpPanEditableTextItem* item, const omString::IString& text);
    void onEditStarted(const TpPanEditableTextItem* item);
    void showDragCursor();

    om::RefPtr<TpPanEditableTextItem> m_valueItem;
    std::int32_t m_maximum = 100;
    std::int32_t m_minimum = 0;
    omString::IString m_valueText;
    TpPane* m_owner;
    std::int32_t m_value = 100;
    om::RefPtr<omUI::EditBox> m_editBox;
    omLinear::Point2d m_lastPointer;
    omLinear::Point2d m_pressPointer;
    bool m_pressed = false;
    bool m_clickPending = true;
    om::RefPtr<ilKVMemoryImg> m_cursorImage;
    om::RefPtr<ilKVMemoryImg> m_cursorImage1x;
    om::RefPtr<omUI::Cursor> m_cursor;
};

class TpVerticalSlider : public omUI::Slider {
public:
    // owner: redrawn after handled mouse input; not owned, may be null.
    TpVerticalSlider(const omString::CString& name, TpPane* owner);
    ~TpVerticalSlider() override;

    // Loaded at the interface's scale; the line shows the base with the fill up to the mark.
    void setLineImages(const omString::IString& baseName, const omString::IString& fillName, std::int32_t width,
                       std::int32_t height);
    // The mark shows the image in every state, faded to half when disabled.
    void setMarkImage(const omString::IString& name, std::int32_t width, std::int32_t height);

    void layoutLine() override;
    void updateIfDirty() override;
    bool onMouseEvent(omUI::MouseEvent& event) override;

    // The track as last given to the line (for tests); null before the images are set.
    ilKVMemoryImg* filledLine() const { return m_filled.get(); }

private:
    TpPane* m_owner;
    om::RefPtr<ilKVMemoryImg> m_lineImage;
    om::RefPtr<ilKVMemoryImg> m_fillImage;
    om::RefPtr<ilKVMemoryImg> m_filled;
    std::int32_t m_markWidth = 0;
    std::int32_t m_markHeight = 0;
    std::int32_t m_lineWidth = 0;
    std::int32_t m_lineHeight = 0;
};

class TpProgressBar : public omUI::WindowLayout {
public:
    TpProgressBar(const omString::CString& name, TpPane* owner);
    ~TpProgressBar() override;

    // At the start of each update walk: builds the parts once and lays the indicator out when dirty.
    virtual void prepare();
    virtual void buildParts();

    void setMinimum(std::int32_t minimum) { m_minimum = minimum; }
    void setMaximum(std::int32_t maximum) { m_maximum = maximum; }
    void setRange(std::int32_t minimum, std::int32_t maximum) {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    // Clamped; the owner paints the bar at once.
    void setValue(std::int32_t value);
    // Width w, height 8.
    void setLength(std::int32_t width);
    std::int32_t value() const { return m_value; }
    std::int32_t minimum() const { return m_minimum; }
    std::int32_t maximum() const { return m_maximum; }

    bool preVisitUpdate(omUI::WindowUpdateContext& context) override;

    omUI::WindowLayoutItem* indicatorBegin() const { return m_begin.get(); }
    omUI::WindowLayoutItem* indicatorMiddle() const { return m_middle.get(); }
    omUI::WindowLayoutItem* indicatorEnd() const { return m_end.get(); }

private:
    void layoutIndicator();

    TpPane* m_owner;
    om::RefPtr<omUI::WindowLayoutItem> m_begin;
    om::RefPtr<omUI::WindowLayoutItem> m_middle;
    om::RefPtr<omUI::WindowLayoutItem> m_end;
    std::int32_t m_value = 0;
    std::int32_t m_minimum = 0;
    std::int32_t m_maximum = 0;
    bool m_built = false;
    bool m_dirty = false;
};
