#pragma once
// The key-state table, fed by the key messages the queue hands out, and the reading of the window
// system's key events as key messages.

#include <QtGlobal>

#include "native/Types.h"

class QKeyEvent;

namespace native {

void noteKeyMessage(const MSG& msg);

// What a key event of the window system becomes: nothing, or a key message with or without the repeat
// bit, after the key-up of a release held back earlier when the press turns out to be a new one.
struct KeyEventPlan {
    bool post = true;
    bool repeat = false;
    bool releaseFirst = false;
};

// X11 puts a release before every repeated press of a held key; Qt marks the pair as a repeat only when
// both already wait in its queue, so under load a repeat can come as a plain release and press. A plain
// release of a key the server still holds down is held back: the press that follows with the same time
// is the repeat, one with another time is a new press after a real release.
KeyEventPlan planKeyEvent(const QKeyEvent& key, UINT vk);

// For the tests: the server's answer whether the key of an X key code is down, in place of asking it.
void setServerKeyProbe(bool (*probe)(quint32 nativeScanCode));

}  // namespace native
