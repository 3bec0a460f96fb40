#pragma once
// The portable side of the toolkit's platform implementations. A portable object that needs the
// platform (a timer, a cursor, later windows and controls) owns an implementation made on demand by
// the installed factory and talks to it only through these interfaces; the back-end derives its
// classes from them. Until its implementation exists a portable object does nothing, or answers a
// neutral default.

#include "Base/CallbackList.h"

namespace omUI {

class DumpFile;

class ToolkitImpl {
public:
    // The live-implementation count goes up.
    ToolkitImpl();
    // Emits `destroyed` before the object goes (owners that do not own it forget it there), then
    // lowers the count.
    virtual ~ToolkitImpl();
    ToolkitImpl(const ToolkitImpl&) = delete;
    ToolkitImpl& operator=(const ToolkitImpl&) = delete;

    // "ToolkitImpl <class> (ptr = 0x...)" at the level.
    virtual void dump(DumpFile& file, int level);

    // Implementation objects constructed and not yet destroyed.
    static int liveCount();

    // ToolkitImpl*: while the implementation is destroyed.
    CallbackList destroyed;
    CallbackList trackingCallbacks;
};

// The platform timer of an omUI::Timer. start reads the owner's interval and does nothing while
// running; stop does nothing while stopped. On every tick the implementation first stops itself when
// the owner is not repeating, then calls the owner's fire, and touches nothing of its own afterwards:
// a receiver of the fired signal may release the timer, and with it this implementation.
class ToolkitTimerImpl : public ToolkitImpl {
public:
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The platform cursor of an omUI::Cursor.
class ToolkitCursorImpl : public ToolkitImpl {
public:
    // Prepares the native cursor; true when one exists.
    virtual bool load() = 0;
    // Makes it the current cursor, remembering the one it replaced.
    virtual void set() = 0;
    // Puts back the cursor that set replaced.
    virtual void restore() = 0;
};

// Implementations of the windows and controls, declared with them.
class ToolkitPanelWindowImpl;
class ToolkitEditBoxImpl;

}  // namespace omUI
