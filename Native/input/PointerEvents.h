#pragma once
// The layer's side of the pointer messages: hosts hand their tablet and touch events here, and the
// queue notes every pointer message it hands out.

#include "native/Types.h"

class QTabletEvent;
class QTouchEvent;

namespace native {

// True when the event was turned into messages (it is then accepted).
bool postTabletEvent(HWND window, QTabletEvent* event);
bool postTouchEvent(HWND window, QTouchEvent* event);
// SM_DIGITIZER: NID_MULTI_INPUT | NID_READY when a touch screen of two or more points is present.
int digitizerMetrics();
// SM_XVIRTUALSCREEN .. SM_CMONITORS from Qt's screens.
int screenMetrics(int index);
// The default handling of a pointer message no handler took: the primary pointer (the pen, the first
// touch contact) acts as the mouse, as its messages are posted again as mouse messages.
LRESULT promotePointerToMouse(HWND window, UINT message, WPARAM wParam);
// A pointer message taken from the queue becomes the pointer's current message.
void notePointerMessage(const MSG& msg);

}  // namespace native
