/*
 * Keeps plain pointers to the toolkit's windows in two indexes, one flat list and one list for
 * each owner, and walks them for visitors. Adding and removing both ask the window for its owner
 * at the time of the call, so the owner must be the same in both. The shared manager lives in a
 * function static, while a separate raw pointer tells whether it exists without creating it.
 */
#include "Toolkit/Windows/WindowManager.h"

#include <algorithm>
#include <memory>

#include "Toolkit/Windows/Window.h"
#include "Toolkit/Windows/WindowVisitor.h"

namespace omUI {

namespace {

WindowManager* g_windowManager = nullptr;

// Destroys the manager at exit and leaves the pointer null, so that a window destroyed later by the
// exit handlers finds no manager instead of a dead one.
struct WindowManagerHolder {
    std::unique_ptr<WindowManager> manager;
    ~WindowManagerHolder() {
        g_windowManager = nullptr;
        manager.reset();
    }
};

}  // namespace

WindowManager& WindowManager::instance() {
    static WindowManagerHolder holder;
    if (!holder.manager) {
        holder.manager = std::make_unique<WindowManager>();
        g_windowManager = holder.manager.get();
    }
    return *holder.manager;
}

WindowManager* WindowManager::existingInstance() {
    return g_windowManager;
}

WindowManager::~WindowManager() = default;

void WindowManager::add(Window* window) {
    if (window == nullptr || contains(window)) {
        return;
    }
    if (const Window* owner = window->owner()) {
        m_owners[owner].push_back(window);
    }
    m_windows.push_back(window);
}

void WindowManager::remove(Window* window) {
    if (const Window* owner = window->owner()) {
        const auto entry = m_owners.find(owner);
        if (entry != m_owners.end()) {
            auto& list = entry->second;
            list.erase(std::remove(list.begin(), list.end(), window), list.end());
        } else {
            // Leaves an empty entry behind. windowsOfOwner then empties the caller's list, where
            // without an entry it would leave it alone; both answer 0.
            m_owners[owner];
        }
    }
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
}

bool WindowManager::contains(const Window* window) const {
    return std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end();
}

int WindowManager::windowsOfOwner(const Window* owner, std::vector<Window*>& windows) const {
    const auto entry = m_owners.find(owner);
    if (entry == m_owners.end()) {
        return 0;
    }
    windows = entry->second;
    return int(windows.size());
}

void WindowManager::visitWindows(WindowVisitor& visitor) {
    // A copy: a visitor may close or open windows.
    const std::vector<Window*> windows = m_windows;
    for (Window* window : windows) {
        // Compares addresses only, so a window removed and destroyed during an earlier visit is
        // skipped without being touched. Windows added during the walk are not in the copy.
        if (!contains(window)) {
            continue;
        }
        window->acceptVisitor(visitor);
        // Tested after the visit, so a flag that is already clear at the start still lets one
        // window through.
        if (!visitor.continueFlag()) {
            break;
        }
    }
}

}  // namespace omUI
