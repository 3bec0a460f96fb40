#pragma once
// omUI::Factory: the one object through which the portable toolkit reaches its platform back-end. It
// makes the platform implementations of panel windows, timers, cursors and edit boxes, knows the main
// window (and an optional second window) that docking refers to, and keeps the cursors by name.
//
// Exactly one factory exists: the back-end's, a process-wide object built before the application
// starts; constructing a second one is a programming error (ImplError) and leaves the first installed.
// Tests install a fake factory of their own.

#include <cstdint>

#include "Base/HashTable.h"
#include "Base/Linear/Vector2.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Core/Entity.h"

namespace omUI {

class Cursor;
class EditBox;
class PanelWindow;
class Timer;
class ToolkitCursorImpl;
class ToolkitEditBoxImpl;
class ToolkitPanelWindowImpl;
class ToolkitTimerImpl;
class Window;

class Factory : public Entity {
public:
    // Installs the factory; throws ImplError when one is already installed.
    Factory();
    // Uninstalls it and releases every cached cursor.
    ~Factory() override;

    // The installed factory; null before one is built and after it is destroyed.
    static Factory* instance();

    virtual void setMainWindow(Window* window) = 0;
    // The window that stands for the application's main window; null in the base.
    virtual Window* mainWindow();
    // Null: the program has no second window.
    virtual Window* secondWindow();
    // The cached cursor of a named kind, made and cached under its name on first request; null for a
    // kind without a name. The cache keeps it alive; the caller takes no reference.
    virtual Cursor* namedCursor(std::int32_t kind);
    // New implementations for their portable owner, which takes them over; null when none can be made.
    virtual ToolkitPanelWindowImpl* createPanelWindowImpl(PanelWindow* window) = 0;
    virtual ToolkitTimerImpl* createTimerImpl(Timer* timer) = 0;
    virtual ToolkitCursorImpl* createCursorImpl(Cursor* cursor) = 0;
    virtual ToolkitEditBoxImpl* createEditBoxImpl(EditBox* editBox) = 0;

    // The cursor cached under the name, or null.
    Cursor* findCursor(const omString::IString& name) const;
    // The file cursor cached under the file name, or a new one of that name, file and hot spot, cached.
    Cursor* cursorFromFile(const omString::IString& fileName, const omLinear::Point2d& hotspot);
    // Releases every cached cursor.
    void clearCursorCache();

protected:
    // Caches the cursor under the name, in place of any cursor cached there before.
    void cacheCursor(const omString::IString& name, Cursor* cursor);

private:
    struct NameHash {
        std::uint32_t operator()(const omString::IString& name) const { return name.hash(); }
    };

    omHashMapOf<omString::IString, om::RefPtr<Cursor>, NameHash> m_cursors;
};

}  // namespace omUI
