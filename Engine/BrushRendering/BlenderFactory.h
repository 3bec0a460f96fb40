#pragma once
// Blend-mode numbers and the blenders made from them. Every blend mode of the system has one number;
// layers, stamps and previews pass it to the factory. Numbers without a blender give Normal.

#include <memory>

#include "BrushRendering/Blender.h"

namespace npc {

// A new blender of the number's class with its defaults (no destination); Normal for every number
// without a blender, negative numbers and numbers above 100 included. Never null.
std::shared_ptr<Blender> CreateBlender(int number);

// True for exactly the 31 numbers that have a blender (65535, pass-through, is not one of them).
bool IsBlendModeSupported(int number);

// One blender per number 0..100, made on first request and kept. A blender taken from a set is shared:
// its inputs and factors are whatever its last user left. Unguarded: used from the painting thread.
class BlenderSet {
public:
    static constexpr int kSize = 101;

    // The set's blender for the number; null for numbers without a blender or outside 0..100.
    std::shared_ptr<Blender> get(int number);

    // The process-wide set.
    static BlenderSet& global();

private:
    std::shared_ptr<Blender> m_blenders[kSize];
};

}  // namespace npc
