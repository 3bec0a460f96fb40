#pragma once
// The wait cursor over every window of the program while a long synchronous operation runs. Create
// one at the start and release it at the end, on every path (letting the owner go does the same):
//
//     std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
//     ... long work ...
//     omWaitCursor::release(wait);
//
// Without a GUI application nothing is shown. Main thread only.

#include <memory>

namespace native {
enum class CursorShape;
}

class omWaitCursor {
public:
    // A new wait cursor, already shown.
    static std::unique_ptr<omWaitCursor> create();
    // Restores the cursor that was current before the first show and deletes the object; the owner
    // is empty afterwards.
    static void release(std::unique_ptr<omWaitCursor>& owner) { owner.reset(); }

    omWaitCursor(const omWaitCursor&) = delete;
    omWaitCursor& operator=(const omWaitCursor&) = delete;
    // Restores the remembered cursor, when there is one.
    ~omWaitCursor();

    // Shows the wait cursor again (after something else changed the cursor). The cursor it replaced
    // is remembered only the first time.
    void show();

private:
    omWaitCursor() = default;

    bool m_loaded = false;
    bool m_hasPrevious = false;
    native::CursorShape m_previous{};
};
