/*
 * Implements three pane controls: a number that is dragged or typed, a vertical slider whose track
 * is filled up to the mark, and a progress bar assembled from two end caps and a stretched middle.
 * In the regulator, handleMouse sorts a press into drag or click: a drag goes through dragEvents
 * to onDrag, a click starts the edit timer, and the edit callbacks bring the typed number back.
 * Value changes are announced through regulatorChanged, except those made by setValueQuiet. The
 * slider and the bar rebuild their picture during update passes. The owner pane may be null, in
 * which case redraws are skipped.
 */
#include "Toolkit/Panes/PaneRegulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Base/RTBFunction.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Toolkit/Controls/EditBox.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/Pane.h"
#include "Toolkit/Panes/PaneEditBox.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Platform/Cursor.h"
#include "Toolkit/Platform/Timer.h"
#include "Toolkit/Windows/Window.h"

namespace {

const char16_t* const kRegulatorFont = u"Microsoft Sans Serif";
const char16_t* const kDragCursorImage = u"fill_dragCursor.png";

omString::IString formatInt(std::int32_t value) {
    // The longest 32-bit value, -2147483648, needs 11 characters and a terminator, so 16 is
    // enough.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    return omString::IString(digits, omString::kUTF8Encoding);
}

}  // namespace

// ---- TpRegulator ---------------------------------------------------------------------------------------------

TpRegulator::TpRegulator(omUI::EditBox* editBox, TpPane* owner)
    : omUI::WindowLayout("TpRegulator", kHorizontal), m_owner(owner), m_editBox(editBox) {
    setInteractive(true);
    setSize(24, 24);
    m_valueText = formatInt(m_value);

    m_valueItem = new TpPanEditableTextItem("OpacityValue", editBox, owner);
    m_valueItem->setPosition(0, 5);
    m_valueItem->setSize(23, 14);
    m_valueItem->setEditFontSize(12.0f);
    m_valueItem->setFont(kRegulatorFont);
    m_valueItem->setTextSize(8.0f);
    m_valueItem->setEditBorderColor(new omUI::Color(0, 0, 0, 0));
    m_valueItem->setAlignment(1);
    m_valueItem->setText(u"100");
    // Keeps the number from taking the hit itself: handleMouse acts on a press only when
    // findItemAt returns the regulator, not its child.
    m_valueItem->setInteractive(false);
    m_valueItem->setEditMargin(4);
    createBorder();
    addItem(m_valueItem.get());

    // Both sizes are loaded up front; showDragCursor picks one each time by the current UI
    // resolution.
    m_cursorImage = loadPaneImageAtScale(kDragCursorImage, owner != nullptr ? owner->scaleFactor() : 1.0f);
    m_cursorImage1x = loadPaneImageAtScale(kDragCursorImage, 1.0f);

    // The control listens to its own dragEvents: handleMouse only emits the event, and onDrag is
    // what changes the value.
    omRTB::connect(dragEvents, this, &TpRegulator::onDrag);
    omRTB::connect(m_valueItem->editFinishedCallbacks, this, &TpRegulator::onEditFinished);
    omRTB::connect(m_valueItem->editStartedCallbacks, this, &TpRegulator::onEditStarted);
}

TpRegulator::~TpRegulator() = default;

void TpRegulator::createBorder() {
    setRep(new TpPaneGenericItemRep("RegulatorBorderRep", u"Regulator_opacity_bkg_normal.png",
                                    u"Regulator_opacity_bkg_active.png", u"Regulator_opacity_bkg_normal.png",
                                    omString::IString()));
}

std::int32_t TpRegulator::clamped(std::int32_t value) const {
    if (value > m_maximum) {
        return m_maximum;
    }
    if (value < m_minimum) {
        return m_minimum;
    }
    return value;
}

void TpRegulator::showValue() {
    m_valueText = formatInt(m_value);
    m_valueItem->setText(m_valueText);
}

void TpRegulator::redrawValue(bool now) {
    if (m_owner != nullptr) {
        m_owner->redrawItem(m_valueItem.get(), now, false);
    }
}

// Emits even if the clamped value equals the old one, and before the redraw, so listeners already
// see the new number. Of the three flags after the value, the second is true only when a press or
// a typed edit ends, the third only when a press begins; both are false here.
void TpRegulator::setValue(std::int32_t value, bool flag) {
    m_value = clamped(value);
    showValue();
    regulatorChanged.emitArgs<std::int32_t, bool, bool, bool>(m_value, flag, false, false);
    redrawValue(true);
}

void TpRegulator::setValueQuiet(std::int32_t value, bool now) {
    m_value = clamped(value);
    showValue();
    redrawValue(now);
}

// The maximum comes first, and both limits are inclusive. The current value is not clamped here
// but at the next set, drag or finished edit. An edit box that is not a NumEditBox, or is null,
// simply gets no range.
void TpRegulator::setLimits(std::int32_t maximum, std::int32_t minimum) {
    m_maximum = maximum;
    m_minimum = minimum;
    if (auto* number = dynamic_cast<omUI::NumEditBox*>(m_editBox.get())) {
        number->setRange(maximum, minimum);
    }
}

// Also takes the control out of mouse handling. The number stays readable, at alpha 100 of 255. No
// redraw is requested here, unlike in setState.
void TpRegulator::setDisabled(bool disabled) {
    setInteractive(!disabled);
    if (rep() != nullptr) {
        rep()->setState(disabled ? 3 : 0);
    }
    m_valueItem->setTextColor(new omUI::Color(0, 0, 0, disabled ? 100 : 255));
}

void TpRegulator::setState(std::int32_t state) {
    if (rep() != nullptr) {
        rep()->setState(state);
    }
    if (m_owner != nullptr) {
        m_owner->redrawItem(this, true, false);
    }
}

// Forwarded mouse events use the layout's own hit test. Others are looked up from the owner pane,
// at the position rounded to whole units, halves upward: 10.5 becomes 11. Without an owner nothing
// is hit, so such an event cannot start a press.
omUI::WindowLayoutItem* TpRegulator::findItemAt(const omUI::PositionEvent& event) {
    if (event.isMouseEvent() && static_cast<const omUI::MouseEvent&>(event).isForwarded()) {
        return omUI::WindowLayout::findItemAt(event);
    }
    if (m_owner == nullptr) {
        return nullptr;
    }
    const omLinear::Point2d& p = event.localPosition();
    return omUI::findItemAt(m_owner, omLinear::Point2d(std::floor(p.x + 0.5), std::floor(p.y + 0.5)));
}

// Returns true for a press, a drag step or the final release of a press that began here. Plain
// hovering sets the cursor but returns false.
bool TpRegulator::handleMouse(omUI::MouseEvent& event) {
    bool handled = false;
    const bool over = findItemAt(event) == this;
    if (over) {
        const bool firstPress = event.isInitialPress();
        if (firstPress && event.buttons() != 0) {
            // Two points are kept: the press point stays fixed for the click test, while the last
            // pointer moves on with each drag step. The first step therefore covers the whole
            // distance since the press.
            m_pressPointer = m_lastPointer = event.localPosition();
            m_clickPending = true;
            regulatorChanged.emitArgs<std::int32_t, bool, bool, bool>(m_value, true, false, true);
            m_pressed = true;
            pressEvents.emitArgs<omUI::MouseEvent*>(&event);
            handled = true;
        }
        if (firstPress || event.buttons() == 0) {
            showDragCursor();
        }
    } else if (m_pressed) {
        const omLinear::Point2d& p = event.localPosition();
        // Up to and including 3 units on either axis still counts as a click. Once exceeded, the
        // flag stays cleared until the next press, so returning to the start does not turn a drag
        // back into a click.
        if (std::fabs(p.x - m_pressPointer.x) > 3.0 || std::fabs(p.y - m_pressPointer.y) > 3.0) {
            m_clickPending = false;
        }
        if (!m_clickPending) {
            dragEvents.emitArgs<omUI::MouseEvent*>(&event);
            handled = true;
            showDragCursor();
        }
    }
    if (m_pressed && event.isFinalRelease()) {
        m_pressed = false;
        releaseEvents.emitArgs<omUI::MouseEvent*>(&event);
        // No drag took place, so the click opens the number for typing once the timer fires. State
        // 1 shows the active border until onEditFinished sets it back to 0.
        if (m_clickPending) {
            if (omUI::Timer* timer = m_valueItem->beginEditTimer()) {
                timer->start();
            }
            m_valueItem->setInteractive(false);
            setState(1);
        }
        regulatorChanged.emitArgs<std::int32_t, bool, bool, bool>(m_value, false, true, false);
        handled = true;
    }
    return handled;
}

void TpRegulator::onDrag(omUI::MouseEvent* event) {
    const float moved = float(std::trunc(event->localPosition().y - m_lastPointer.y));
    // One step per 3 units moved since the previous drag event, truncated toward zero: 10 units
    // give 3, -5 give -1, 2 give 0. Growing y raises the value.
    const std::int32_t delta = std::int32_t(std::trunc(moved / 3.0f));
    m_lastPointer = event->localPosition();
    // Widened so that a huge delta cannot overflow before the clamp.
    const std::int64_t next = std::int64_t(m_value) + delta;
    // The narrowing cast is reached only when the sum lies within the limits, so it loses nothing.
    // With limits 0 to 100, 98 plus 3 gives 100.
    m_value = next > m_maximum ? m_maximum : next < m_minimum ? m_minimum : std::int32_t(next);
    showValue();
    regulatorChanged.emitArgs<std::int32_t, bool, bool, bool>(m_value, false, false, false);
    redrawValue(true);
}

void TpRegulator::onEditFinished(const TpPanEditableTextItem* item, const omString::IString& text) {
    if (item != m_valueItem.get()) {
        return;
    }
    std::int32_t typed = 0;
    // Text without a leading number leaves the old value, and showValue then puts it back on
    // display. With limits 0 to 100, a typed 250 becomes 100.
    if (omUI::readLeadingInt(text, typed)) {
        m_value = typed;
    }
    m_value = clamped(m_value);
    showValue();
    regulatorChanged.emitArgs<std::int32_t, bool, bool, bool>(m_value, true, true, false);
    if (rep() != nullptr) {
        rep()->setState(0);
    }
    redrawValue(false);
    // Sent last, so listeners find the final value, already announced, and the border back to
    // normal.
    editingChanged.emitBool(false);
}

void TpRegulator::onEditStarted(const TpPanEditableTextItem* item) {
    if (item != m_valueItem.get()) {
        return;
    }
    showValue();
    // The edit box is supplied from outside, so it is loaded with this control's value and limits
    // at the start of each edit.
    if (auto* number = dynamic_cast<omUI::NumEditBox*>(m_editBox.get())) {
        number->setValue(m_value);
        setLimits(m_maximum, m_minimum);
    }
    editingChanged.emitBool(true);
}

void TpRegulator::showDragCursor() {
    ilKVMemoryImg* image = isHighResolutionUI() ? m_cursorImage.get() : m_cursorImage1x.get();
    // If the image could not be loaded, a cursor made earlier is used again, or none is set.
    if (image != nullptr) {
        // The pixmap keeps the pane's scale, so the cursor shows at its design size.
        const float scale = isHighResolutionUI() && m_owner != nullptr ? m_owner->scaleFactor() : 1.0f;
        om::RefPtr<omUI::Image> wrapped(new omUI::Image(image, scale));
        m_cursor = new omUI::Cursor(omString::IString(kCursorName, omString::kUTF8Encoding), wrapped.get(),
                                    omLinear::Point2d(4, 4));
    }
    if (m_owner != nullptr && m_cursor) {
        m_owner->setCursor(m_cursor.get());
    }
}

// ---- TpVerticalSlider ----------------------------------------------------------------------------------------

TpVerticalSlider::TpVerticalSlider(const omString::CString& name, TpPane* owner)
    : omUI::Slider(name, 1), m_owner(owner) {}

TpVerticalSlider::~TpVerticalSlider() = default;

void TpVerticalSlider::setLineImages(const omString::IString& baseName, const omString::IString& fillName,
                                     std::int32_t width, std::int32_t height) {
    const float scale = uiScaleFactor();
    m_lineImage = loadPaneImageAtScale(baseName, scale);
    m_fillImage = loadPaneImageAtScale(fillName, scale);
    // Until the first updateIfDirty the filled picture is just the bare track. m_lineImage itself
    // is kept unfilled as the source for later copies.
    m_filled = m_lineImage;
    if (m_lineImage) {
        om::RefPtr<omUI::Image> wrapped(new omUI::Image(m_lineImage.get(), 1.0f));
        setLineImage(wrapped.get());
    }
    m_lineWidth = width;
    m_lineHeight = height;
    line()->setSize(width, height);
}

void TpVerticalSlider::setMarkImage(const omString::IString& name, std::int32_t width, std::int32_t height) {
    om::RefPtr<ilKVMemoryImg> image = loadPaneImageAtScale(name, uiScaleFactor());
    if (image) {
        // The fourth state gets a half-opacity copy; the first three share one image. If loading
        // fails, the previous images stay but the new size still applies.
        om::RefPtr<ilKVMemoryImg> faded = imageWithOpacity(image.get(), 0.5f);
        setMarkStateImages(image.get(), image.get(), image.get(), faded.get());
    }
    m_markWidth = width;
    m_markHeight = height;
    mark()->setSize(width, height);
}

void TpVerticalSlider::layoutLine() {
    line()->setMargins(0, 0, 0, 0);
    line()->setSize(m_lineWidth, m_lineHeight);
    mark()->setSize(m_markWidth, m_markHeight);
    updateIfDirty();
}

// Composes the track again on each call once a line image exists. The base update runs first, so
// the mark offset is read after it.
void TpVerticalSlider::updateIfDirty() {
    omUI::Slider::updateIfDirty();
    if (!m_lineImage) {
        return;
    }
    // Painting on a fresh copy lets the fill shrink when the mark moves down; drawn onto
    // m_lineImage, earlier fill rows would remain.
    om::RefPtr<ilKVMemoryImg> copy(new ilKVMemoryImg(m_lineImage.get()));
    if (m_fillImage) {
        // Converts the logical offset to image rows, rounding to nearest: offset 41 at scale 1.5
        // gives 61.5, so 62 rows. The minimums below keep the copy inside both images, and an
        // offset of 0 copies nothing.
        const int rows = int(float(markOffset()) * uiScaleFactor() + 0.5f);
        const int width = std::min(m_fillImage->size.x, copy->size.x);
        const int height = std::min({rows, m_fillImage->size.y, copy->size.y});
        if (width > 0 && height > 0) {
            // Bottom row first: the fill's lowest rows land on the track's lowest rows.
            copy->copyTile(0, 0, 0, width, height, 1, m_fillImage.get(), 0, 0, 0, nullptr, 1);
        }
    }
    m_filled = copy;
    om::RefPtr<omUI::Image> wrapped(new omUI::Image(copy.get(), 1.0f));
    setLineImage(wrapped.get());
}

bool TpVerticalSlider::onMouseEvent(omUI::MouseEvent& event) {
    const bool handled = omUI::Slider::onMouseEvent(event);
    if (handled && m_owner != nullptr) {
        m_owner->redrawItem(this, true, false);
    }
    return handled;
}

// ---- TpProgressBar -------------------------------------------------------------------------------------------

TpProgressBar::TpProgressBar(const omString::CString& name, TpPane* owner)
    : omUI::WindowLayout(name, kHorizontal), m_owner(owner) {}

TpProgressBar::~TpProgressBar() = default;

// Only records the clamped value and asks for a redraw; the parts are moved by prepare on the next
// update visit.
void TpProgressBar::setValue(std::int32_t value) {
    if (value == m_value) {
        return;
    }
    m_value = value > m_maximum ? m_maximum : value < m_minimum ? m_minimum : value;
    m_dirty = true;
    if (m_owner != nullptr) {
        m_owner->redrawItem(this, true, false);
    }
}

// Lays the parts out at once rather than waiting for an update visit. The height is fixed at 8.
void TpProgressBar::setLength(std::int32_t width) {
    setSize(width, 8);
    m_dirty = true;
    prepare();
}

bool TpProgressBar::preVisitUpdate(omUI::WindowUpdateContext& context) {
    prepare();
    return omUI::WindowLayout::preVisitUpdate(context);
}

// Builds the parts on first use, then lays them out only when something changed.
void TpProgressBar::prepare() {
    if (!m_built) {
        buildParts();
        m_built = true;
        m_dirty = true;
    }
    if (m_dirty) {
        // Cleared before the owner's relayout, so that if this leads back into prepare it does not
        // lay out again and recurse.
        m_dirty = false;
        layoutIndicator();
        if (m_owner != nullptr) {
            m_owner->relayout();
        }
    }
}

void TpProgressBar::buildParts() {
    auto* background = new TpPaneNineSliceRep(paneRepName(name()), u"progressbar_bg.png", omString::IString(),
                                              omString::IString(), omString::IString());
    background->setBorders(4, 4, 3, 4);
    setRep(background);

    m_begin = new omUI::WindowLayoutItem("TpProgressBar.IndicatorBegin");
    m_begin->setMargins(1, 1, 0, 1);
    m_begin->setSize(3, 6);
    m_begin->setPosition(1, 1);
    setItemImages(m_begin.get(), u"progressbar_left.png", {}, {}, {}, false);

    m_middle = new omUI::WindowLayoutItem("TpProgressBar.IndicatorMiddle");
    m_middle->setMargins(0, 1, 0, 1);
    PaintColor blue;
    blue.fromRGBA8(0xFFu << 24 | 239u << 16 | 156u << 8 | 72u);
    m_middle->setRep(new TpPaneItemColorRep(paneRepName(m_middle->name()), blue));

    m_end = new omUI::WindowLayoutItem("TpProgressBar.IndicatorEnd");
    m_end->setMargins(0, 1, 1, 1);
    m_end->setSize(3, 6);
    setItemImages(m_end.get(), u"progressbar_right.png", {}, {}, {}, false);

    for (omUI::WindowLayoutItem* item : {m_begin.get(), m_middle.get(), m_end.get()}) {
        // Hidden from the start, because layoutIndicator returns without touching them while the
        // range is empty.
        item->setVisible(false);
        addItem(item);
    }
}

void TpProgressBar::layoutIndicator() {
    // Also guards the division below: past this point the range is greater than zero.
    if (!m_begin || m_minimum >= m_maximum) {
        return;
    }
    if (m_value == m_minimum) {
        m_begin->setVisible(false);
        m_middle->setVisible(false);
        m_end->setVisible(false);
        return;
    }
    m_begin->setVisible(true);
    m_end->setVisible(true);
    // Everything from here is in device pixels, margins included, so the three parts meet without
    // rounding gaps.
    const int barWidth = toPixels(frame().width());
    auto span = [](omUI::WindowLayoutItem* item) {
        const omUI::Margins m = item->pixelMargins();
        return item->toPixels(item->frame().width()) + m.left + m.right;
    };
    const int d = span(m_begin.get());
    const int c = span(m_end.get());
    const double share = double(m_value - m_minimum) / (double(m_maximum) - double(m_minimum));
    // The middle takes its share of what the caps leave. For a 100-pixel bar with spans of 4 each,
    // half the range gives 46 of 92, and the end cap starts at 50. A tiny share rounds to 0 and
    // shows only the caps.
    const int e = int(std::lround(share * double(barWidth - c - d)));
    const int top = m_middle->toPixels(1.0);
    m_middle->setVisible(e > 0);
    if (e > 0) {
        m_middle->setPixelSize(e, m_middle->toPixels(6.0));
    }
    m_middle->setPixelPosition(d, top);
    // On a bar too narrow for both caps, the end cap is held to the right edge and overlaps the
    // first: width 6 with spans of 4 puts it at 2.
    if (barWidth < d + e + c) {
        m_end->setPixelPosition(barWidth - c, top);
    } else {
        m_end->setPixelPosition(d + e, top);
    }
}
