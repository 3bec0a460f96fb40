/*
 * Stores each warp step as a command with the engine states before and after it, and gathers the
 * steps of one warp in a single group. The first recordStep opens that group, later ones reuse it
 * through m_group, and warpFinished removes it.
 */
#include "Commands/Warp/WarpCommand.h"

WarpCommand::WarpCommand(omUndo::Group* group, const char* name, WarpEngineBase& engine, WarpCommandState* before,
                         WarpCommandState* after)
    : omUndo::Command(group, name), m_engine(engine), m_before(before), m_after(after) {}

WarpCommand::~WarpCommand() = default;

bool WarpCommand::doCommand() { return m_after && m_after->apply(m_engine); }

bool WarpCommand::undoCommand() { return m_before && m_before->apply(m_engine); }

WarpUndoRecorder::WarpUndoRecorder(omUndo::Manager* manager) : m_manager(manager) {
    if (m_manager != nullptr) {
        omRTB::connect(m_manager->groupDeletedCallbacks, this, &WarpUndoRecorder::groupDeleted, m_trackingCallbacks);
    }
}

WarpUndoRecorder::~WarpUndoRecorder() = default;

bool WarpUndoRecorder::recordStep(WarpEngineBase& engine, WarpCommandState& before, WarpCommandState& after) {
    if (m_manager == nullptr) {
        return false;
    }
    if (m_group == nullptr) {
        m_group = m_manager->newGroup("WarpLayers", false, true);
        if (m_group == nullptr) {
            return false;
        }
        // Undo and redo walk the open warp one drag at a time.
        m_group->setStep(1);
    }
    new WarpCommand(m_group, nullptr, engine, &before, &after);
    return true;
}

void WarpUndoRecorder::warpFinished(bool) { deleteGroup(); }

void WarpUndoRecorder::groupDeleted(omUndo::Group* group) {
    // The callback belongs to the manager, not to one group, so another group's deletion must
    // leave m_group alone.
    if (group == m_group) {
        m_group = nullptr;
    }
}

void WarpUndoRecorder::deleteGroup() {
    if (m_group == nullptr || m_manager == nullptr) {
        return;
    }
    omUndo::Group* group = m_group;
    // Forgotten before the manager is called, so the next recordStep opens a new group even if
    // this one stays.
    m_group = nullptr;
    // Emptying it first keeps deleteLastGroup from clearing the rest of the history.
    group->removeCommands(0, group->numCommands());
    // deleteLastGroup takes no argument, so it runs only when this group is the last; otherwise
    // the emptied group remains in the history.
    if (m_manager->groupAt(-1) == group && m_manager->currentGroup() == nullptr) {
        m_manager->deleteLastGroup();
    }
}
