#pragma once
// omUI::WinCursor: an omUI::Cursor as a platform cursor: a system cursor, a .cur file (or the
// program's cursor resource of that name), or a picture (an embedded "DATA" resource, an image file or
// the cursor's toolkit image) with the cursor's hot spot.

#include <memory>

#include "Toolkit/Platform/ToolkitImpl.h"
#include "native/Types.h"

namespace omUI {

class Cursor;

class WinCursor : public ToolkitCursorImpl {
public:
    explicit WinCursor(Cursor* owner);
    ~WinCursor() override;

    // Builds the owner's cursor; true when a handle exists afterwards.
    bool load() override;
    // Makes the handle current, remembering the one it replaced (unless that is the same handle).
    void set() override;
    // Puts the remembered handle back and forgets both.
    void restore() override;

    native::HCURSOR currentHandle() const { return m_current; }
    native::HCURSOR previousHandle() const { return m_previous; }

    // The system cursor of a named kind (0 to 5), else null.
    static native::HCURSOR systemCursor(std::int32_t kind);

    // The handle a cursor is built into, and whether it is ours to free. Acquires the imaging layer
    // while it lives.
    struct IconHolder {
        IconHolder();
        ~IconHolder();
        IconHolder(const IconHolder&) = delete;
        IconHolder& operator=(const IconHolder&) = delete;
        bool build(Cursor& cursor);
        void drop();
        native::HCURSOR handle = nullptr;
        bool owned = false;
    };

private:
    Cursor* m_owner;
    std::unique_ptr<IconHolder> m_holder;
    native::HCURSOR m_current = nullptr;
    native::HCURSOR m_previous = nullptr;
};

// The program's cursor resource of that name ("CURSOR/<name>", a .cur file), loaded once and kept for
// the run; null when the resources hold none. The canvas view's cursor loader.
native::HCURSOR loadCursorResource(const char16_t* name);

}  // namespace omUI
