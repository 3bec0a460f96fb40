#pragma once
// The vocabulary the brush editor shares with its dialog, its rows and the brush-change listeners: the
// change bits, the check-box record, the delegate interface of the rows and the texture kinds.

#include <cstdint>

#include "Base/String.h"
#include "Tools/Brush/BrushParameterInfo.h"

// What a brush-change broadcast tells its listeners.
enum BrushChange : int32_t {
    kBrushChangeCurrent = 1,  // another brush became the current brush
    kBrushChangeName = 2,
    kBrushChangeIcon = 4,
    kBrushChangeParameters = 8,
    kBrushChangeColor = 16,  // the paint colour changed
    kBrushChangeShapeTexture = 32,
    kBrushChangePaperTexture = 64,
    kBrushChangeAll = 127,
};

// Texture kinds (the kind argument of the texture operations, and a texture's kind in the library) and
// texture colour kinds.
enum TpTextureKind : int32_t { kShapeTexture = 1, kPaperTexture = 2 };
enum TpTextureColorKind : int32_t { kGreyTexture = 1, kColorTexture = 2 };

// The description of one check box.
struct TpBrushParameterFlag {
    int32_t id = -1;
    int32_t second = -1;
    omString::IString label;
    bool checked = false;
};

// How parameter rows and check boxes report to their owner.
class TpQBrushParameterDelegate {
public:
    virtual ~TpQBrushParameterDelegate() = default;
    virtual void parameterToggled(int32_t id, bool checked) = 0;
    // dragging: the row's slider is held down.
    virtual void parameterValueChanged(int32_t id, float value, bool dragging) = 0;
    // The row's slider was released.
    virtual void parameterEditingFinished(int32_t id) = 0;
};

// The localized text of an English key.
omString::IString brushEditorText(const char16_t* key);
