/*
 * Keeps the map of tools and moves four non-owning pointers into it: current, previous, temporary
 * and pending. A lasting switch deactivates the old tool and activates the new one. A temporary
 * tool only suspends the current one, which stays current underneath and resumes at the end unless
 * a different pending tool takes over.
 */
#include "Tools/Framework/Tool.h"

#include <cassert>

#include "Commands/Actions/ActionRecorder.h"

omToolManager::~omToolManager() {
    deleteAllTools();
    toolChangedCallbacks.clear();
    trackingCallbacks.clear();
}

bool omToolManager::registerTool(omTool* tool) {
    if (tool == nullptr) {
        return false;
    }
    // emplace leaves an existing entry untouched, so on a duplicate id the newcomer is deleted
    // here and the caller's pointer is dead after false.
    auto [it, inserted] = m_tools.emplace(tool->id(), tool);
    if (!inserted) {
        assert(!"a tool id is registered twice");
        delete tool;
        return false;
    }
    return true;
}

omTool* omToolManager::getTool(std::int32_t id) const {
    auto it = m_tools.find(id);
    return it == m_tools.end() ? nullptr : it->second;
}

void omToolManager::setCurrentTool(std::int32_t id) {
    if (omActionRecorder::instance().isPlaying()) {
        return;
    }
    omTool* tool = getTool(id);
    if (tool == nullptr) {
        return;
    }
    // Emitted before the switch, so listeners that ask currentTool still get the old tool.
    toolChangedCallbacks.emitInt(id);
    if (tool == m_currentTool) {
        return;
    }
    if (m_currentTool != nullptr) {
        m_currentTool->deactivate();
    }
    // The pointers move before activate runs, so the new tool already finds itself current.
    m_previousTool = m_currentTool;
    m_currentTool = tool;
    tool->activate();
}

void omToolManager::swapToPreviousTool() {
    if (omActionRecorder::instance().isPlaying() || m_previousTool == nullptr) {
        return;
    }
    if (m_currentTool != nullptr) {
        m_currentTool->deactivate();
    }
    // Swapping keeps both tools: with A current and B previous, one call gives B and A, a second
    // restores A and B.
    std::swap(m_currentTool, m_previousTool);
    m_currentTool->activate();
}

void omToolManager::beginTemporaryTool(std::int32_t id) {
    omTool* tool = getTool(id);
    // Before start-up made a tool current there is nothing to lie over.
    if (tool == nullptr || m_temporaryTool != nullptr || m_currentTool == nullptr || isToolActive(id)) {
        return;
    }
    m_currentTool->suspend();
    // Set before activate so that the tool can tell it is starting as a temporary one; a refusal
    // takes the flag back and resumes the current tool.
    tool->setTemporary(true);
    if (tool->activate()) {
        m_temporaryTool = tool;
    } else {
        tool->setTemporary(false);
        m_currentTool->resume();
    }
}

void omToolManager::setPendingTool(std::int32_t id) {
    if (m_temporaryTool != nullptr) {
        // An unknown id stores null, which cancels an earlier choice.
        m_pendingTool = getTool(id);
    }
}

void omToolManager::endTemporaryTool() {
    if (m_temporaryTool == nullptr) {
        return;
    }
    omTool* temporary = m_temporaryTool;
    temporary->deactivate();
    temporary->setTemporary(false);
    m_temporaryTool = nullptr;
    if (m_pendingTool != nullptr) {
        const std::int32_t pendingId = m_pendingTool->id();
        // Cleared before the switch so that the choice is used once. When it names the current
        // tool, control falls through to the plain resume.
        m_pendingTool = nullptr;
        if (m_currentTool == nullptr || pendingId != m_currentTool->id()) {
            // The suspended tool is not resumed first: setCurrentTool deactivates it and makes it previous.
            setCurrentTool(pendingId);
            return;
        }
    }
    if (m_currentTool != nullptr) {
        m_currentTool->resume();
    }
}

bool omToolManager::isToolActive(std::int32_t id) const {
    // A temporary tool hides the current one: with 1 current and 5 temporary, only 5 counts as
    // active.
    if (m_temporaryTool != nullptr) {
        return m_temporaryTool->id() == id;
    }
    return m_currentTool != nullptr && m_currentTool->id() == id;
}

bool omToolManager::isTemporaryTool(std::int32_t id) const {
    return m_temporaryTool != nullptr && m_temporaryTool->id() == id;
}

void omToolManager::deleteAllTools() {
    m_currentTool = m_previousTool = m_temporaryTool = m_pendingTool = nullptr;
    // Taken out of the map first: a destructor that asks the registry finds no half-deleted tool.
    std::map<std::int32_t, omTool*> tools;
    tools.swap(m_tools);
    for (auto& [id, tool] : tools) {
        delete tool;
    }
}
