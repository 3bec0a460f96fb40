/*
 * Stores styled text runs so that each object owns its strings. Both the constructor from arrays
 * and the copy constructor hand borrowed pointers to BuildRuns, which duplicates the texts and
 * copies the styles. Texts and styles are kept in two vectors with the same index, runCount long,
 * and the accessors check the index against that count.
 */
#include "Layers/Text/LayerTextObj.h"

#include <cstring>

namespace {

const TextRunStyle& defaultStyle() {
    static const TextRunStyle style;
    return style;
}

// Null and empty text both give a one-byte buffer holding the terminator, so a stored run text is
// not null.
std::unique_ptr<char[]> duplicate(const char* text) {
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    std::unique_ptr<char[]> copy(new char[length + 1]);
    if (length > 0) {
        std::memcpy(copy.get(), text, length);
    }
    copy[length] = '\0';
    return copy;
}

}  // namespace

LayerTextObj::LayerTextObj(const char* const* texts, const TextRunStyle* styles, int count, float sx, float sy,
                           float radians, const float position[2])
    : rotation(radians), scaleX(sx), scaleY(sy) {
    BuildRuns(texts, styles, count);
    if (position != nullptr) {
        positionX = position[0];
        positionY = position[1];
    }
}

LayerTextObj::LayerTextObj(const LayerTextObj& other)
    : Resource(),
      positionX(other.positionX),
      positionY(other.positionY),
      rotation(other.rotation),
      scaleX(other.scaleX),
      scaleY(other.scaleY),
      width(other.width),
      height(other.height) {
    // These pointers are borrowed from the other object for the length of the BuildRuns call only.
    std::vector<const char*> texts;
    texts.reserve(other.runTexts.size());
    for (const std::unique_ptr<char[]>& text : other.runTexts) {
        texts.push_back(text.get());
    }
    BuildRuns(texts.data(), other.runStyles.data(), other.runCount);
}

LayerTextObj::~LayerTextObj() = default;

// Appends to runTexts without clearing it, so it must run once, on an object that has no runs yet.
void LayerTextObj::BuildRuns(const char* const* texts, const TextRunStyle* styles, int count) {
    runCount = count > 0 ? count : 0;
    if (runCount == 0) {
        return;
    }
    runStyles.assign(static_cast<size_t>(runCount), TextRunStyle());
    runTexts.reserve(static_cast<size_t>(runCount));
    for (int i = 0; i < runCount; ++i) {
        TextRunStyle& style = runStyles[static_cast<size_t>(i)];
        if (styles != nullptr) {
            const TextRunStyle& from = styles[i];
            // The name is cut to 99 characters; the rest is taken as given (the colour unclamped).
            const void* end = std::memchr(from.fontName, '\0', sizeof from.fontName - 1);
            // The search covers the first 99 bytes: "Arial" ends at 5 and copies 5 characters,
            // while a name with no terminator there copies 99 and leaves the last byte for the
            // terminator.
            const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - from.fontName)
                                                 : sizeof from.fontName - 1;
            std::memcpy(style.fontName, from.fontName, length);
            style.fontName[length] = '\0';
            style.fontSize = from.fontSize;
            style.color = from.color;
            std::memcpy(style.styleFlags, from.styleFlags, sizeof style.styleFlags);
            style.styleValue = from.styleValue;
        }
        runTexts.push_back(duplicate(texts != nullptr ? texts[i] : nullptr));
    }
}

const char* LayerTextObj::GetRunText(int i) const {
    return i >= 0 && i < runCount ? runTexts[static_cast<size_t>(i)].get() : nullptr;
}

const TextRunStyle& LayerTextObj::GetRunStyle(int i) const {
    return i >= 0 && i < runCount ? runStyles[static_cast<size_t>(i)] : defaultStyle();
}
