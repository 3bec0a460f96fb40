#pragma once
// The leaves of the own-drawn pane layouts that show a picture or one line of text. TpPanImageItem
// shows one of four named images by its rep's state; TpPanTextItem draws its text into an image of
// exactly its own pixel size, shortened with "..." when it does not fit. Both make their rep on the
// first setter, named after the item with "Rep" appended. Images and texts are made when a state is
// first drawn and kept until the next setter (or the rep's image reset): callers set the text again
// after a resize.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Layout/GenericLayoutItemRep.h"
#include "Toolkit/Panes/PanLayoutItem.h"

namespace omUI {
class Color;
class Image;
}  // namespace omUI

// The face pane text uses unless told otherwise.
extern const char16_t* const kPaneDefaultFont;

class TpDrawImage;

class TpPanImageItemRep : public omUI::GenericLayoutItemRep {
public:
    explicit TpPanImageItemRep(const omString::CString& name);
    ~TpPanImageItemRep() override;

    virtual void setImageNames(const omString::IString& normal, const omString::IString& over,
                               const omString::IString& pressed, const omString::IString& disabled);
    // The cached image of the state; else the named image loaded and cached (with the rep's red/blue
    // swap). A state without a name has no image: there is no fall-back to another state.
    virtual omUI::Image* stateImage(std::int32_t state);
    omUI::Image* currentStateImage() override { return stateImage(state()); }
    // Drops the cached state images too.
    void resetImages() override;

    const omString::IString& name(std::int32_t state) const { return m_names[state]; }

protected:
    omUI::Image* cached(std::int32_t state) const;
    void cache(std::int32_t state, omUI::Image* image);

private:
    omString::IString m_names[4];
    om::RefPtr<omUI::Image> m_cache[4];
};

class TpPanTextItemRep : public TpPanImageItemRep {
public:
    enum Alignment : std::int32_t { kLeft = 0, kCentred = 1, kRight = 2 };

    TpPanTextItemRep(const omString::CString& name, omUI::WindowLayoutItem* owner);
    ~TpPanTextItemRep() override;

    // The state's text drawn at the owner's size times the resource manager's image scale, shortened to
    // fit with "..." and centred vertically; null for an empty text.
    omUI::Image* stateImage(std::int32_t state) override;

    // The same text in all four states.
    void setText(const omString::IString& text) { setImageNames(text, text, text, text); }
    const omString::IString& text() const { return name(kNormal); }

    omString::IString fontName = kPaneDefaultFont;
    float fontSize = 10.0f;
    // 1 centred, 2 right-aligned, anything else left-aligned.
    std::int32_t alignment = kLeft;
    om::RefPtr<omUI::Color> textColor;
    bool styled = false;
    std::uint8_t bold = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeout = 0;
    float baselineOffset = 0.0f;
    // The text last drawn (for callers and tests): the state's text, possibly shortened.
    omString::IString lastDrawnText;

private:
    omUI::WindowLayoutItem* m_owner;
};

class TpPanImageItem : public TpPanLayoutItem {
public:
    explicit TpPanImageItem(const omString::CString& name);

    // Makes the rep when missing, empties its cache, stores the names; nothing is loaded yet.
    void setImages(const omString::IString& normal, const omString::IString& over, const omString::IString& pressed,
                   const omString::IString& disabled);
    TpPanImageItemRep* imageRep() const;
};

class TpPanTextItem : public TpPanLayoutItem {
public:
    explicit TpPanTextItem(const omString::CString& name);

    void setText(const omString::IString& text, float size, const omString::IString& fontName, omUI::Color* colour,
                 std::int32_t alignment);
    // Keeps the colour.
    void setText(const omString::IString& text, float size, const omString::IString& fontName, std::int32_t alignment);
    // The default face; keeps the colour.
    void setText(const omString::IString& text, float size, std::int32_t alignment);
    // Size 10 in the default face; keeps the colour.
    void setText(const omString::IString& text, std::int32_t alignment);
    // The first form with the style bytes and the baseline offset; the styled flag stays set from now on.
    void setStyledText(const omString::IString& text, float size, const omString::IString& fontName, omUI::Color* colour,
                       std::int32_t alignment, std::uint8_t bold, std::uint8_t italic, std::uint8_t underline,
                       std::uint8_t strikeout, float baselineOffset);

    TpPanTextItemRep* textRep() const;

private:
    TpPanTextItemRep* prepareRep();
};

// The text as it fits the width in pixels, measured on the surface: itself when it fits, else cut (never
// inside a surrogate pair) and ended with "...", down to the dots alone however narrow the width. The
// heights of the whole text's box and of the fitted one's go out where asked.
omString::IString fitTextToWidth(TpDrawImage& surface, const omString::IString& text, float width, float size,
                                 const omString::IString& fontName, std::int32_t alignment, float* fullHeight = nullptr,
                                 float* fittedHeight = nullptr);
// The text's box as the draw image measures it at the size (no scale applied), on a 10 x 10 surface.
omUI::Rectangle measureText(const omString::IString& text, float size, const omString::IString& fontName);
// The measured width and height truncated; an empty font name is the default face.
std::int32_t textWidth(const omString::IString& text, float size, const omString::IString& fontName);
std::int32_t textHeight(const omString::IString& text, float size, const omString::IString& fontName);
