/*
 * Draws a text in a pane and puts a real edit box over it while the user types. A press on the
 * text item starts a timer whose callback opens the edit; Enter merely drops the focus, and the
 * loss of focus is what closes the edit and emits the typed text. TpEditBox wraps the item with a
 * stretched background and makes it a bounded integer with a suffix: it listens to the item's
 * start and finish signals, switches the background state and reports the clamped number. The edit
 * box may be shared, so connections and style are set afresh at each edit.
 */
#include "Toolkit/Panes/PaneEditBox.h"

#include <cstdio>

#include "Image/Memory/KVMemoryImg.h"
#include "Toolkit/Controls/EditBox.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/Pane.h"
#include "Toolkit/Panes/PaneScrolling.h"
#include "Toolkit/Platform/Timer.h"

namespace {

const char16_t* const kEditFont = u"Microsoft Sans Serif";

}  // namespace

// ---- TpPanEditableTextItem -----------------------------------------------------------------------------------

TpPanEditableTextItem::TpPanEditableTextItem(const omString::CString& name, omUI::EditBox* editBox, TpPane* owner)
    : TpPanTextItem(name),
      m_owner(owner),
      m_editBox(editBox),
      m_textColor(new omUI::Color(0, 0, 0, 255)),
      m_editBackground(new omUI::Color(255, 255, 255, 255)),
      m_editBorder(new omUI::Color(146, 175, 207, 255)),
      m_fontName(kEditFont),
      m_timer(new omUI::Timer(0)) {
    omRTB::connect(m_timer->fired, this, &TpPanEditableTextItem::onTimer);
}

// Stopped here so that a pending timer can't start an edit on an item that is going away.
TpPanEditableTextItem::~TpPanEditableTextItem() {
    if (m_timer) {
        m_timer->stop();
    }
}

// The text is also kept in m_text, from which beginEdit() measures the height and applyEditStyle()
// fills the edit box.
void TpPanEditableTextItem::setText(const omString::IString& text) {
    m_text = text;
    TpPanTextItem::setText(text, m_textSize, m_fontName, m_textColor.get(), m_alignment);
}

// Merely stores the colour; it reaches the drawn text at the next setText() and the edit box at
// the next applyEditStyle().
void TpPanEditableTextItem::setTextColor(omUI::Color* colour) {
    m_textColor = colour;
}

void TpPanEditableTextItem::setEditBackgroundColor(omUI::Color* colour) {
    m_editBackground = colour;
}

void TpPanEditableTextItem::setEditBorderColor(omUI::Color* colour) {
    m_editBorder = colour;
}

void TpPanEditableTextItem::applyEditStyle() {
    if (!m_editBox) {
        return;
    }
    m_editBox->setTextColor(m_textColor.get());
    m_editBox->setBackgroundColor(m_editBackground.get());
    m_editBox->setBorderColor(m_editBorder.get());
    m_editBox->setText(m_text);
    m_editBox->setFontName(m_fontName);
    m_editBox->setFontSize(m_editFontSize);
}

void TpPanEditableTextItem::redrawWhole() {
    if (m_owner != nullptr) {
        m_owner->redrawItem(this, true, true);
    }
}

void TpPanEditableTextItem::onTimer(omUI::Timer*) {
    beginEdit();
}

void TpPanEditableTextItem::beginEdit() {
    if (!m_editBox) {
        return;
    }
    m_editing = true;
    // The drawn text is hidden and the pane redrawn before the edit box appears, so the two don't
    // show on top of each other.
    setVisible(false);
    redrawWhole();

    // A shared edit box may still carry an earlier edit's connections of this item.
    m_editBox->focusChangedCallbacks.disconnect(m_focusConnection);
    m_editBox->editingFinishedCallbacks.disconnect(m_keyConnection);
    m_focusConnection = omRTB::connect(m_editBox->focusChangedCallbacks, this, &TpPanEditableTextItem::onEditFocusChanged);
    m_keyConnection = omRTB::connect(m_editBox->editingFinishedCallbacks, this, &TpPanEditableTextItem::onEditKey);

    // The frame stays empty when there is no owner to look the item up in.
    omUI::Rectangle frame(0, 0, 0, 0);
    if (m_owner != nullptr) {
        findLayoutItemFrame(m_owner, this, frame);
    }
    const double th = textHeight(m_text, m_textSize, m_fontName);
    // Insets the sides by the margin and takes half the spare height off the far y edge. A 100 x
    // 30 item at (10, 20) with margin 2 and a text height of 14 gives x 12, y 20, width 95 and
    // height 22.
    const omUI::Rectangle editFrame(frame.x() + m_editMargin, frame.y(), frame.width() - 2.0 * m_editMargin - 1,
                                    frame.height() - (frame.height() - th) * 0.5);

    applyEditStyle();
    m_editBox->setFrame(editFrame);
    m_editBox->setFocus(true);
    m_editBox->setVisible(true);
    m_editBox->updateContents();
    // Emitted after applyEditStyle() has filled in the shown text, so that a listener can replace
    // the contents, as TpEditBox::onEditStarted() does.
    editStartedCallbacks.emitArgs<const TpPanEditableTextItem*>(this);
}

// Ends the edit indirectly: giving up the focus leads to onEditFocusChanged(), which does the
// closing and reporting. A finish without Enter is ignored here.
void TpPanEditableTextItem::onEditKey(bool enter) {
    if (!enter || !m_editBox) {
        return;
    }
    // Disconnected before the focus goes, so that the change of focus can't bring a second finish
    // signal here.
    m_editBox->editingFinishedCallbacks.disconnect(m_keyConnection);
    m_keyConnection = nullptr;
    m_editBox->setFocus(false);
}

void TpPanEditableTextItem::onEditFocusChanged(omUI::EditBox* editBox, bool focused) {
    if (focused || !m_editBox) {
        return;
    }
    (void)editBox;
    // Both connections go first, so hiding the box or a listener's work on it can't re-enter this
    // method, and a shared box stops reporting to this item.
    m_editBox->focusChangedCallbacks.disconnect(m_focusConnection);
    m_focusConnection = nullptr;
    m_editBox->editingFinishedCallbacks.disconnect(m_keyConnection);
    m_keyConnection = nullptr;
    m_editing = false;
    setVisible(true);
    m_editBox->setVisible(false);
    // The listeners may replace the item's edit box.
    om::RefPtr<omUI::EditBox> box = m_editBox;
    editFinishedCallbacks.emitArgs<const TpPanEditableTextItem*, const omString::IString&>(this, box->text());
    // Redrawn after the listeners, which may have set a new text, as TpEditBox::onTextCommitted()
    // does.
    redrawWhole();
}

// Claims any event that isn't a forwarded mouse event without testing its position; forwarded ones
// go through the base's search.
omUI::WindowLayoutItem* TpPanEditableTextItem::findItemAt(const omUI::PositionEvent& event) {
    if (event.isMouseEvent() && static_cast<const omUI::MouseEvent&>(event).isForwarded()) {
        return TpPanTextItem::findItemAt(event);
    }
    return this;
}

bool TpPanEditableTextItem::handleMouse(omUI::MouseEvent& event) {
    if (!event.isInitialPress() || findItemAt(event) != this) {
        return false;
    }
    // Listeners hear of the click before the edit opens, which waits for the timer's callback.
    clickedCallbacks.emitArgs<const TpPanEditableTextItem*>(this);
    m_timer->start();
    return true;
}

// ---- TpEditBoxBGRep ------------------------------------------------------------------------------------------

const char16_t* const TpEditBoxBGRep::kNormalImage = u"InputBox_normal.png";
const char16_t* const TpEditBoxBGRep::kActiveImage = u"InputBox_active.png";

TpEditBoxBGRep::TpEditBoxBGRep(TpPane* owner) : TpPaneGenericItemRep("EditBox.TextBackground.Rep"), m_owner(owner) {}

TpEditBoxBGRep::~TpEditBoxBGRep() = default;

// Drops the cached source bitmaps too, so the next buildImage() loads them again.
void TpEditBoxBGRep::resetImages() {
    TpPaneGenericItemRep::resetImages();
    m_normalSource = nullptr;
    m_activeSource = nullptr;
    m_built = false;
}

// source is the caller's cache, filled on the first call and reused until resetImages(). Answers
// null when the bitmap can't be loaded or the size leaves no room inside the insets.
om::RefPtr<ilKVMemoryImg> TpEditBoxBGRep::buildImage(om::RefPtr<ilKVMemoryImg>& source, const char16_t* name,
                                                     int width, int height, float scale) {
    if (!source) {
        source = loadPaneImage(name, false);
    }
    // Rounds scaled lengths to whole pixels. At scale 1.5 the corner is 8, insetX 3 and insetY 2,
    // so a 90 x 30 image has an inner part of 84 x 26.
    auto px = [scale](int v) { return int(float(v) * scale + 0.5f); };
    const int corner = px(5);
    const int insetX = px(2);
    const int insetY = px(1);
    const int innerWidth = width - 2 * insetX;
    const int innerHeight = height - 2 * insetY;
    if (!source || innerWidth <= 0 || innerHeight <= 0) {
        return nullptr;
    }
    // The height is passed before the width here, unlike in the calls around it.
    om::RefPtr<ilKVMemoryImg> sliced =
        stretchNineSlice(source.get(), corner, corner, corner, corner, innerHeight, innerWidth);
    if (!sliced) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> result(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    // Fills the whole image before the copy, as the sliced pixels don't cover the inset margin.
    result->fillTile(0, 0, 0, width, height, 1, nullptr, nullptr, nullptr);
    // Direction 1: the result receives the sliced pixels at the inset.
    result->copyTile(insetX, insetY, 0, innerWidth, innerHeight, 1, sliced.get(), 0, 0, 0, nullptr, 1);
    return result;
}

void TpEditBoxBGRep::update(omUI::WindowLayoutItem* item) {
    // Bitmaps are built here just when no names were given through setBackgroundImages() and no
    // image is current. While an image stands, a changed size or scale isn't picked up.
    const bool explicitImages = !imageNames()[0].isEmpty();
    if (!m_noBackground && !explicitImages && currentImage() == nullptr && item != nullptr) {
        const float scale = m_owner != nullptr ? m_owner->scaleFactor() : 1.0f;
        double w = 0;
        double h = 0;
        item->getSize(w, h);
        const int width = int(w * scale + 0.5);
        const int height = int(h * scale + 0.5);
        om::RefPtr<ilKVMemoryImg> normal = buildImage(m_normalSource, kNormalImage, width, height, scale);
        om::RefPtr<ilKVMemoryImg> active = buildImage(m_activeSource, kActiveImage, width, height, scale);
        if (normal || active) {
            // States 0 and 1 share the normal image and state 2 is the active one, matching the
            // states TpEditBox sets when an edit ends and starts.
            setStateImages(normal.get(), normal.get(), active.get(), static_cast<ilImage*>(nullptr));
            m_built = true;
        }
    }
    // The base runs last, so it already works with the images built above.
    TpPaneGenericItemRep::update(item);
}

// ---- TpEditBox -----------------------------------------------------------------------------------------------

TpEditBox::TpEditBox(const omString::CString& name, omUI::EditBox* editBox, TpPane* owner)
    : omUI::WindowLayout(name, kHorizontal),
      m_owner(owner),
      m_background(new TpEditBoxBGRep(owner)),
      m_text(new TpPanEditableTextItem("EditBox", editBox, owner)),
      m_editBox(editBox) {
    // Without an edit box the item is plain text: beginEdit() returns at once, and no background
    // is drawn.
    if (!editBox) {
        m_background->setNoBackground(true);
    }
    setRep(m_background.get());
    addItem(m_text.get());
    m_text->setEditFontSize(15.0f);
    m_text->setFont(kEditFont);
    m_text->setTextSize(9.0f);
    // Alpha 0 makes the edit box's own border invisible.
    m_text->setEditBorderColor(new omUI::Color(0, 0, 0, 0));
    m_text->setTextColor(new omUI::Color(0, 0, 0, 255));
    m_text->setAlignment(TpPanTextItemRep::kRight);
    omRTB::connect(m_text->editFinishedCallbacks, this, &TpEditBox::onTextCommitted);
    omRTB::connect(m_text->editStartedCallbacks, this, &TpEditBox::onEditStarted);
}

TpEditBox::~TpEditBox() = default;

// The maximum comes first. The current value isn't clamped here; that happens at the next
// setValue() or commit.
void TpEditBox::setRange(std::int32_t maximum, std::int32_t minimum) {
    m_maximum = maximum;
    m_minimum = minimum;
    if (auto* number = dynamic_cast<omUI::NumEditBox*>(m_editBox.get())) {
        number->setRange(maximum, minimum);
    }
}

std::int32_t TpEditBox::clamped(std::int32_t value) const {
    if (value > m_maximum) {
        return m_maximum;
    }
    if (value < m_minimum) {
        return m_minimum;
    }
    return value;
}

omString::IString TpEditBox::valueText() const {
    // Room enough for any 32-bit value: "-2147483648" takes 11 characters and the terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", m_value);
    return omString::IString(digits, omString::kUTF8Encoding);
}

// Doesn't emit valueChangedCallbacks. With a maximum of 100 and the suffix "%", a value of 250 is
// stored as 100 and shown as "100%".
void TpEditBox::setValue(std::int32_t value) {
    m_value = clamped(value);
    omString::IString shown = valueText();
    shown += m_suffix;
    m_text->setText(shown);
    if (m_owner != nullptr) {
        m_owner->redrawItem(m_text.get(), false, false);
    }
}

void TpEditBox::setDisabled(bool disabled) {
    setInteractive(!disabled);
    m_background->setDisabled(disabled, this);
    m_text->setTextColor(new omUI::Color(0, 0, 0, disabled ? 100 : 255));
    // Setting the same value again rebuilds the text, which is what brings the new colour into
    // view.
    setValue(m_value);
}

// The factor applies to the base sizes 15 and 9, not to the current ones, so calls don't add up: 2
// gives 30 and 18 however often it is called.
void TpEditBox::setTextScale(float factor) {
    m_text->setEditFontSize(factor * 15.0f);
    m_text->setTextSize(factor * 9.0f);
}

void TpEditBox::setBackgroundImages(const omString::IString& normal, const omString::IString& active) {
    m_background->setImages(normal, normal, active, omString::IString());
}

void TpEditBox::setTextPosition(int x, int y) {
    m_text->setPosition(x, y);
}

// The extent of the text item, not the font size, which the item's own setTextSize() takes.
void TpEditBox::setTextSize(int width, int height) {
    m_text->setSize(width, height);
}

std::int32_t TpEditBox::backgroundState() const {
    return m_background->state();
}

void TpEditBox::setBackgroundState(std::int32_t state) {
    if (m_background->state() != state) {
        m_background->setState(state);
    }
}

void TpEditBox::onEditStarted(const TpPanEditableTextItem* item) {
    if (item != m_text.get()) {
        return;
    }
    setBackgroundState(2);
    if (m_owner != nullptr) {
        m_owner->redrawItem(this, true, true);
    }
    // The edit box was just filled with the shown text, suffix included; a numeric one now gets
    // the bare value. The range is passed again because another field may have used the box since.
    if (auto* number = dynamic_cast<omUI::NumEditBox*>(m_editBox.get())) {
        number->setValue(m_value);
        number->setRange(m_maximum, m_minimum);
    }
}

void TpEditBox::onTextCommitted(const TpPanEditableTextItem* item, const omString::IString& text) {
    if (item != m_text.get()) {
        return;
    }
    setBackgroundState(0);
    std::int32_t typed = 0;
    // Text from which no number can be read keeps the previous value. With a maximum of 100, "250"
    // is read as 250 and clamped to 100.
    if (omUI::readLeadingInt(text, typed)) {
        m_value = typed;
    }
    m_value = clamped(m_value);
    const omString::IString number = valueText();
    omString::IString shown = number;
    shown += m_suffix;
    m_text->setText(shown);
    if (m_owner != nullptr) {
        m_owner->redrawItem(m_text.get(), true, true);
    }
    // Reports the clamped number without the suffix, after the display is updated, and does so
    // even when the value hasn't changed.
    valueChangedCallbacks.emitArgs<TpEditBox*, const omString::IString&>(this, number);
}
