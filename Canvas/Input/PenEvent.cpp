/*
 * Reads Shift and Ctrl through GetKeyState, whose negative result means the key is down, into
 * TpPenModifier bits.
 */
#include "Canvas/Input/PenEvent.h"

#include "native/Constants.h"
#include "native/Input.h"

int makeModifierBits() {
    int bits = 0;
    if (native::GetKeyState(native::VK_SHIFT) < 0) {
        bits |= TpPenModifier::kShift;
    }
    if (native::GetKeyState(native::VK_CONTROL) < 0) {
        bits |= TpPenModifier::kCtrl;
    }
    return bits;
}
