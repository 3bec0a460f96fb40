#pragma once
// The cursor the program sets over all of its windows for a while (the wait cursor during a long
// operation), in the shape of one current cursor that is set and later set back. Main thread only.

namespace native {

enum class CursorShape {
    none,  // the windows show their own cursors
    wait,
};

// Whether cursors can be shown at all (a GUI application exists).
bool canSetCursor();
// Makes shape the cursor over every window of the application and answers the shape it replaced.
// Without a GUI application nothing changes and the answer is none.
CursorShape setApplicationCursor(CursorShape shape);

}  // namespace native
