#pragma once
// What the concrete actions share: the paint manager, checks of the layer and stack numbers a recording
// carries, and the typed arrays of their properties. Private to the actions' sources.

#include <cstdint>
#include <vector>

#include "Base/String.h"

#pragma push_macro("slots")
#undef slots
#include "PaintManager/Manager/PaintManager.h"
#pragma pop_macro("slots")

class omDictionary;

namespace actionsupport {

inline constexpr int32_t kCurrent = PaintManager::kCurrent;

inline PaintManager& pm() { return PaintManager::Instance(); }

// A stack slot that holds a stack (-2: the current one, when there is one).
inline bool isStack(int32_t stack) { return pm().GetLayerStack(stack) != nullptr; }

// A layer of the stack by index counted through groups from 1 (the selection layer above them excluded).
inline bool isLayer(int32_t layer, int32_t stack = kCurrent) {
    return isStack(stack) && layer >= 1 && layer <= pm().GetLayerCount(stack, true);
}

inline bool areLayers(const std::vector<int32_t>& layers, int32_t stack = kCurrent) {
    for (int32_t layer : layers) {
        if (!isLayer(layer, stack))
            return false;
    }
    return true;
}

// Arrays of numbers under a key. The readers replace the list when the key holds an array (entries that
// are no finite number are skipped) and leave it otherwise.
void setIntArray(omDictionary& dictionary, const char16_t* key, const std::vector<int32_t>& values);
void setRealArray(omDictionary& dictionary, const char16_t* key, const std::vector<float>& values);
bool readIntArray(const omDictionary& dictionary, const char16_t* key, std::vector<int32_t>& values);
bool readRealArray(const omDictionary& dictionary, const char16_t* key, std::vector<float>& values);

// The dictionary key of a number, e.g. "layer" and 3 give "layer3".
omString::IString numberedKey(const char* prefix, int32_t number);

}  // namespace actionsupport
