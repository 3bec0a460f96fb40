#pragma once
// The tool-state keys that the hotkey handler hands to the current tool while they go down and up: the
// modifiers and the arrow keys. A tool that takes them implements the handler as a second base.

#include <cstdint>

namespace TpToolStateKey {
inline constexpr int32_t kAlt = 9000;
inline constexpr int32_t kShift = 9001;
inline constexpr int32_t kEscape = 9003;
inline constexpr int32_t kReturn = 9004;
inline constexpr int32_t kLeft = 9005;
inline constexpr int32_t kRight = 9006;
inline constexpr int32_t kUp = 9007;
inline constexpr int32_t kDown = 9008;
}  // namespace TpToolStateKey

class ITpToolStateKeyHandler {
public:
    virtual ~ITpToolStateKeyHandler() = default;
    // True when the key was handled.
    virtual bool keyPressed(int32_t key) = 0;
    virtual bool keyReleased(int32_t key) = 0;
};
