#pragma once
// omUI::WindowManager: the registry of every toolkit window from the moment its implementation is
// attached until it is destroyed, in registration order and grouped by owner (the docking code moves
// an owner's windows together). One instance, made on first use and destroyed at exit.

#include <map>
#include <vector>

namespace omUI {

class Window;
class WindowVisitor;

class WindowManager {
public:
    static WindowManager& instance();
    // The instance when it exists (null before the first use and after exit).
    static WindowManager* existingInstance();

    WindowManager() = default;
    virtual ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Nothing for a registered window; otherwise appended to its owner's list (made on demand) when it
    // has an owner, and to the list of all windows.
    void add(Window* window);
    // Out of its owner's list (the owner's entry stays, possibly empty) and out of the list of all.
    void remove(Window* window);
    bool contains(const Window* window) const;
    // 0, leaving the list alone, for an owner without an entry; otherwise the list becomes the
    // owner's windows in registration order and the answer is their count.
    int windowsOfOwner(const Window* owner, std::vector<Window*>& windows) const;
    // Every registered window's acceptVisitor in order, until the visitor's continue flag is clear
    // after a window.
    void visitWindows(WindowVisitor& visitor);

    const std::vector<Window*>& windows() const { return m_windows; }

private:
    std::vector<Window*> m_windows;
    std::map<const Window*, std::vector<Window*>> m_owners;
};

}  // namespace omUI
