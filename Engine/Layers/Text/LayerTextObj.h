#pragma once
// The text of a text layer: styled runs and the placement of the whole block. The text editor builds it,
// the layer-transform tool moves it, the document formats write and read it; the painting core only
// stores, copies and hands it out. Runs and styles are fixed at construction; only the placement changes
// afterwards. A reference-counted object that a text layer holds; copying a layer copies its text object.

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Base/Resource.h"

// The style of one run, as exchanged with the text editor and the document formats: the field order and
// widths are fixed (128 bytes).
struct TextRunStyle {
    char fontName[100] = "Arial";  // at most 99 characters, always terminated
    float fontSize = 36.0f;
    PaintColor color = clampedColor(1, 0, 0, 1);
    uint8_t styleFlags[4] = {0, 0, 0, 0};  // the editor's style switches, not read here
    float styleValue = 0;                  // the editor's further style value, not read here

private:
    static PaintColor clampedColor(float r, float g, float b, float a) {
        PaintColor c{r, g, b, a};
        c.clamp();
        return c;
    }
};
static_assert(sizeof(TextRunStyle) == 128);

class LayerTextObj : public Resource {
public:
    // No runs, placement at the origin, scale 1.
    LayerTextObj() = default;
    // runCount runs from the texts and styles (0 or less: none). A missing text reads as empty, a missing
    // style array gives the default styles. The size is 0 until the editor measures the block.
    LayerTextObj(const char* const* texts, const TextRunStyle* styles, int runCount, float scaleX, float scaleY,
                 float rotation, const float position[2]);
    // A deep copy (a new resource id): its own texts, the same styles and placement.
    explicit LayerTextObj(const LayerTextObj& other);
    LayerTextObj& operator=(const LayerTextObj&) = delete;
    ~LayerTextObj() override;

    // Run i's text and style; an index outside 0 .. runCount - 1 answers null and the default style.
    const char* GetRunText(int i) const;
    const TextRunStyle& GetRunStyle(int i) const;
    float GetRotation() const { return rotation; }
    void GetScale(float& x, float& y) const {
        x = scaleX;
        y = scaleY;
    }

    // Both coordinates together.
    void SetPosition(const float position[2]) {
        positionX = position[0];
        positionY = position[1];
    }
    void SetRotation(float radians) { rotation = radians; }
    void SetScale(float x, float y) {
        scaleX = x;
        scaleY = y;
    }
    void SetSize(float w, float h) {
        width = w;
        height = h;
    }

    // Read directly by callers.
    int32_t runCount = 0;
    float positionX = 0, positionY = 0;
    float rotation = 0;  // radians
    float scaleX = 1.0f, scaleY = 1.0f;
    float width = 0, height = 0;  // the measured block, set by the editor after layout

private:
    void BuildRuns(const char* const* texts, const TextRunStyle* styles, int count);

    std::vector<std::unique_ptr<char[]>> runTexts;  // each its length + 1 bytes
    std::vector<TextRunStyle> runStyles;
};
