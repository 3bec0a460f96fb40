/*
 * Turns image names and text into per-state images that a rep hands out for drawing, and measures
 * text. The setters on the items find or make the rep, empty its cache and store the values;
 * loading and text drawing wait until stateImage() is asked for a state, and the result then stays
 * in the rep's four-slot cache. Text is drawn for the size its owner item has at that moment, so
 * the cache must be emptied before a new size or text can show. fitTextToWidth() shortens the
 * drawn text on the surface it will be drawn on, while measureText() makes a small surface of its
 * own.
 */
#include "Toolkit/Panes/PanItems.h"

#include <algorithm>
#include <string>

#include "Canvas/Drawing/DrawImage.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ResourceManager.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Panes/PaneItemReps.h"

const char16_t* const kPaneDefaultFont = u"Microsoft Sans Serif";

namespace {

// A null asUTF8() becomes an empty string, since building a std::string from a null pointer is
// undefined.
std::string utf8(const omString::IString& text) {
    const char* bytes = text.asUTF8();
    return bytes != nullptr ? std::string(bytes) : std::string();
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// The first count units of the text, one fewer when the cut would split a surrogate pair.
omString::IString headOf(const omString::IString& text, int count) {
    count = std::clamp(count, 0, text.length());
    // With the units a, D83D, DE00 and a count of 2, the last kept unit is the high half D83D, so
    // count drops to 1 and just the a remains. A cut at the full length splits nothing and is not
    // checked.
    if (count > 0 && count < text.length() && isHighSurrogate(text.c_str()[count - 1])) {
        --count;
    }
    return text.substr(0, unsigned(count));
}

struct TextBox {
    float width = 0;
    float height = 0;
};

// Passes no colour and takes entries 2 and 3 of the filled box as width and height. The alignment
// goes in too, so the text is measured under the setting it is later drawn with.
TextBox measureOn(TpDrawImage& image, const omString::IString& text, float size, const omString::IString& font,
                  std::int32_t alignment) {
    float box[4] = {0, 0, 0, 0};
    image.drawText(utf8(text), 0, 0, size, nullptr, alignment, utf8(font).c_str(), box);
    return TextBox{box[2], box[3]};
}

}  // namespace

// ---- TpPanImageItemRep -----------------------------------------------------------------------------------

TpPanImageItemRep::TpPanImageItemRep(const omString::CString& name) : omUI::GenericLayoutItemRep(name) {}

TpPanImageItemRep::~TpPanImageItemRep() = default;

// Does not touch m_cache itself. stateImage() looks in the cache before it looks at the names, so
// setImages() and prepareRep() call resetImages() first; without that, old images would stay in
// use.
void TpPanImageItemRep::setImageNames(const omString::IString& normal, const omString::IString& over,
                                      const omString::IString& pressed, const omString::IString& disabled) {
    m_names[0] = normal;
    m_names[1] = over;
    m_names[2] = pressed;
    m_names[3] = disabled;
    markDirty();
}

// The isItemState() test guards the four-element array: a state it rejects gives null here and is
// ignored by cache().
omUI::Image* TpPanImageItemRep::cached(std::int32_t state) const {
    return isItemState(state) ? m_cache[state].get() : nullptr;
}

void TpPanImageItemRep::cache(std::int32_t state, omUI::Image* image) {
    if (isItemState(state)) {
        m_cache[state] = image;
    }
}

omUI::Image* TpPanImageItemRep::stateImage(std::int32_t state) {
    if (!isItemState(state)) {
        return nullptr;
    }
    if (omUI::Image* image = cached(state)) {
        return image;
    }
    if (m_names[state].isEmpty()) {
        return nullptr;
    }
    om::RefPtr<ilImage> loaded = uiResourceManager()->loadImage(m_names[state], false);
    // A failed load is not cached, so the next request for the state tries again.
    if (!loaded || loaded->validate() != 0) {
        return nullptr;
    }
    // A copy of its own: the swap below exchanges the bytes in place.
    om::RefPtr<ilKVMemoryImg> copy(new ilKVMemoryImg(loaded.get()));
    om::RefPtr<omUI::Image> image(new omUI::Image(copy.get(), 1.0f));
    if (swapRedBlue()) {
        image->setSwapRedBlue(true);
    }
    // The cache's reference keeps the image alive once the local one goes. The caller gets a plain
    // pointer, to be counted on until resetImages() or until the slot is filled anew.
    cache(state, image.get());
    return image.get();
}

void TpPanImageItemRep::resetImages() {
    omUI::GenericLayoutItemRep::resetImages();
    for (auto& image : m_cache) {
        image.reset();
    }
}

// ---- TpPanTextItemRep ------------------------------------------------------------------------------------

TpPanTextItemRep::TpPanTextItemRep(const omString::CString& name, omUI::WindowLayoutItem* owner)
    : TpPanImageItemRep(name), textColor(omUI::Color::create(0, 0, 0, 255)), m_owner(owner) {}

TpPanTextItemRep::~TpPanTextItemRep() = default;

// Follows the same path as the base version, but takes the state's name as the text to draw
// instead of an image to load.
omUI::Image* TpPanTextItemRep::stateImage(std::int32_t state) {
    if (!isItemState(state)) {
        return nullptr;
    }
    if (omUI::Image* image = cached(state)) {
        return image;
    }
    const omString::IString& text = name(state);
    if (text.isEmpty()) {
        return nullptr;
    }
    double width = 0;
    double height = 0;
    // The size is read from the owner now, not when the text was set. Without an owner or a size,
    // a 0 x 0 surface is requested.
    if (m_owner == nullptr || !m_owner->getSize(width, height)) {
        width = 0;
        height = 0;
    }
    const float scale = uiResourceManager()->scaleFactor;
    // An item of 100.5 x 20 at scale 1.5 asks for 150 x 30 pixels, the 150.75 being cut off, and a
    // font size of 10 becomes 15.
    const std::int32_t pixelWidth = std::int32_t(width * scale);
    const std::int32_t pixelHeight = std::int32_t(height * scale);
    const float size = fontSize * scale;
    om::RefPtr<TpDrawImage> surface = createDrawImage(pixelWidth, pixelHeight);
    if (!surface) {
        return nullptr;
    }
    const float W = float(surface->size.x);
    const float H = float(surface->size.y);
    // Opaque black is used when textColor is null, as after setText() with a null colour.
    std::int32_t c[4] = {0, 0, 0, 255};
    if (textColor) {
        textColor->components(c);
    }
    // The draw image writes the colour in the window's blue-first order itself.
    const PaintColor colour{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};

    float h0 = 0;
    float fittedHeight = 0;
    const omString::IString shown = fitTextToWidth(*surface, text, W, size, fontName, alignment, &h0, &fittedHeight);
    lastDrawnText = shown;
    // With H 30 and a whole-text height h0 of 18, y is 6; text as tall as the surface or taller
    // starts at 0.
    float y = H > h0 ? (H - h0) * 0.5f : 0.0f;
    // Here the height gained by shortening is taken off: with h0 18 and a fitted height of 20, y
    // goes from 6 to 4. Text that was not shortened has equal heights and does not move.
    if (alignment == kCentred || alignment == kRight) {
        y -= fittedHeight - h0;
    }
    const std::string drawn = utf8(shown);
    const std::string family = utf8(fontName);
    if (styled) {
        surface->drawTextStyled(drawn, 0, y, size, &colour, alignment, family.c_str(), nullptr, bold != 0, italic != 0,
                                underline != 0, strikeout != 0, baselineOffset);
    } else {
        surface->drawText(drawn, 0, y, size, &colour, alignment, family.c_str(), nullptr);
    }
    // Into the image library's red-first order, which the rep's swap turns back for the window.
    ilKVMemoryImg::swapRedBlue(surface.get());
    om::RefPtr<omUI::Image> image(new omUI::Image(surface.get(), 1.0f));
    if (swapRedBlue()) {
        image->setSwapRedBlue(true);
    }
    cache(state, image.get());
    return image.get();
}

// ---- items ----------------------------------------------------------------------------------------------

TpPanImageItem::TpPanImageItem(const omString::CString& name) : TpPanLayoutItem(name) {}

// Null without a rep and also with a rep of another class; in both cases setImages() sets a new
// one.
TpPanImageItemRep* TpPanImageItem::imageRep() const {
    return dynamic_cast<TpPanImageItemRep*>(rep());
}

void TpPanImageItem::setImages(const omString::IString& normal, const omString::IString& over,
                               const omString::IString& pressed, const omString::IString& disabled) {
    TpPanImageItemRep* held = imageRep();
    if (held == nullptr) {
        omString::CString repName(name());
        repName += "Rep";
        om::RefPtr<TpPanImageItemRep> made(new TpPanImageItemRep(repName));
        // The local reference ends with this block, so held stays valid below only because the
        // item keeps the rep it is given here.
        setRep(made.get());
        held = made.get();
    }
    held->resetImages();
    held->setImageNames(normal, over, pressed, disabled);
}

TpPanTextItem::TpPanTextItem(const omString::CString& name) : TpPanLayoutItem(name) {}

TpPanTextItemRep* TpPanTextItem::textRep() const {
    return dynamic_cast<TpPanTextItemRep*>(rep());
}

// Common start of the setters: finds or makes the rep and drops its images, so the next
// stateImage() draws with the new values. Passing this as the owner lets the rep ask for the
// item's size at drawing time.
TpPanTextItemRep* TpPanTextItem::prepareRep() {
    TpPanTextItemRep* held = textRep();
    if (held == nullptr) {
        omString::CString repName(name());
        repName += "Rep";
        om::RefPtr<TpPanTextItemRep> made(new TpPanTextItemRep(repName, this));
        setRep(made.get());
        held = made.get();
    }
    held->resetImages();
    return held;
}

void TpPanTextItem::setText(const omString::IString& text, float size, const omString::IString& fontName,
                            omUI::Color* colour, std::int32_t alignment) {
    TpPanTextItemRep* held = prepareRep();
    held->setText(text);
    held->fontSize = size;
    held->fontName = fontName;
    held->textColor = colour;
    held->alignment = alignment;
}

void TpPanTextItem::setText(const omString::IString& text, float size, const omString::IString& fontName,
                            std::int32_t alignment) {
    TpPanTextItemRep* held = prepareRep();
    held->setText(text);
    held->fontSize = size;
    held->fontName = fontName;
    held->alignment = alignment;
}

void TpPanTextItem::setText(const omString::IString& text, float size, std::int32_t alignment) {
    setText(text, size, kPaneDefaultFont, alignment);
}

void TpPanTextItem::setText(const omString::IString& text, std::int32_t alignment) {
    setText(text, 10.0f, kPaneDefaultFont, alignment);
}

void TpPanTextItem::setStyledText(const omString::IString& text, float size, const omString::IString& fontName,
                                  omUI::Color* colour, std::int32_t alignment, std::uint8_t bold, std::uint8_t italic,
                                  std::uint8_t underline, std::uint8_t strikeout, float baselineOffset) {
    setText(text, size, fontName, colour, alignment);
    // setText() has just found or made the rep, so this is not null. The style can still be filled
    // in now because drawing waits for a stateImage() call.
    TpPanTextItemRep* held = textRep();
    held->styled = true;
    held->bold = bold;
    held->italic = italic;
    held->underline = underline;
    held->strikeout = strikeout;
    held->baselineOffset = baselineOffset;
}

// ---- measuring ------------------------------------------------------------------------------------------

omString::IString fitTextToWidth(TpDrawImage& surface, const omString::IString& text, float width, float size,
                                 const omString::IString& fontName, std::int32_t alignment, float* fullHeight,
                                 float* fittedHeight) {
    omString::IString shown = text;
    TextBox box = measureOn(surface, shown, size, fontName, alignment);
    if (fullHeight != nullptr) {
        *fullHeight = box.height;
    }
    if (box.width > width) {
        const int length = text.length();
        // Estimates the cut from the average unit width, less one: a 20-unit text 200 wide in a
        // width of 100 keeps 10 - 1 = 9 units before the dots. The lower bound of 0 covers widths
        // too small for even one unit.
        const int keep = std::max(0, int(width / box.width * float(length)) - 1);
        shown = headOf(text, keep);
        shown += u"...";
        box = measureOn(surface, shown, size, fontName, alignment);
        // Stops once only the dots are left, however narrow the item.
        while (box.width > width && shown.length() > 3) {
            const omString::IString body = shown.substr(0, unsigned(shown.length() - 3));
            // The dots come off before the cut, so each turn drops at least one unit of real text
            // and the loop ends. If the body ends in a surrogate pair, headOf() drops both halves.
            shown = headOf(body, body.length() - 1);
            shown += u"...";
            box = measureOn(surface, shown, size, fontName, alignment);
        }
    }
    if (fittedHeight != nullptr) {
        *fittedHeight = box.height;
    }
    return shown;
}

omUI::Rectangle measureText(const omString::IString& text, float size, const omString::IString& fontName) {
    om::RefPtr<TpDrawImage> surface = createDrawImage(10, 10);
    // Without a surface the box is empty, so textWidth() and textHeight() give 0.
    if (!surface) {
        return omUI::Rectangle(0, 0, 0, 0);
    }
    const omString::IString font = fontName.isEmpty() ? omString::IString(kPaneDefaultFont) : fontName;
    float box[4] = {0, 0, 0, 0};
    surface->measureText(utf8(text), size, utf8(font).c_str(), box);
    return omUI::Rectangle(box[0], box[1], box[2], box[3]);
}

// Truncation can return almost one unit less than was measured: 41.9 becomes 41.
std::int32_t textWidth(const omString::IString& text, float size, const omString::IString& fontName) {
    return std::int32_t(measureText(text, size, fontName).width());
}

std::int32_t textHeight(const omString::IString& text, float size, const omString::IString& fontName) {
    return std::int32_t(measureText(text, size, fontName).height());
}
