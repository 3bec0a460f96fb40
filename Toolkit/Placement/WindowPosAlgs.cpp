/*
 * Runs a window's position algorithms in order and owns a reference to each.
 */
#include "Toolkit/Placement/WindowPosAlgs.h"

namespace omUI {

WindowPosAlgs::~WindowPosAlgs() {
    clear();
}

bool WindowPosAlgs::adjustMove(Window* window, double& dx, double& dy) {
    // A copy: an algorithm may change the list of its window.
    const std::vector<om::RefPtr<IWindowPosAlg>> algorithms = m_algorithms;
    for (const auto& algorithm : algorithms) {
        if (algorithm && !algorithm->adjustMove(window, dx, dy)) {
            return false;
        }
    }
    return true;
}

bool WindowPosAlgs::afterMove(Window* window) {
    // The copied references also keep an algorithm alive if it is removed from the list during its
    // own call.
    const std::vector<om::RefPtr<IWindowPosAlg>> algorithms = m_algorithms;
    for (const auto& algorithm : algorithms) {
        if (algorithm && algorithm->afterMove(window)) {
            return true;
        }
    }
    return false;
}

void WindowPosAlgs::append(IWindowPosAlg* algorithm) {
    m_algorithms.emplace_back(algorithm);
}

void WindowPosAlgs::clear() {
    // The member is emptied first, so a destructor run by the release finds an empty list.
    std::vector<om::RefPtr<IWindowPosAlg>> algorithms;
    algorithms.swap(m_algorithms);
}

}  // namespace omUI
