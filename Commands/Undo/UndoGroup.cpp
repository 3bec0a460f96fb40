/*
 * Holds the links of the manager's queue and the commands of one group. m_current is the index of
 * the last done command: undoIt walks it down towards -1, doIt walks it up, and addCommand cuts
 * off what lies beyond it before appending. Whatever changes the commands also marks the group's
 * counted size out of date, which the manager corrects when it next needs the total. A failing
 * command invalidates its whole group, and the walks then refuse it.
 */
#include <algorithm>

#include "Commands/Undo/UndoImpl.h"
#include "Commands/Undo/UndoTrace.h"

namespace omUndo {

GroupQueue::iterator& GroupQueue::iterator::operator++() {
    m_node = m_node->m_next;
    return *this;
}

// Stepping back from the oldest group gives a null node, which equals the end, so callers compare
// with begin() before they step.
GroupQueue::iterator& GroupQueue::iterator::operator--() {
    m_node = m_node != nullptr ? m_node->m_prev : m_queue->m_tail;
    return *this;
}

void GroupQueue::push_back(GroupImpl* group) {
    group->m_prev = m_tail;
    group->m_next = nullptr;
    (m_tail != nullptr ? m_tail->m_next : m_head) = group;
    m_tail = group;
    ++m_size;
}

// The group must be in this queue: with no neighbour on a side, the head or tail is overwritten
// instead. Its links are cleared, so a walk must not stand on a group while it is erased.
void GroupQueue::erase(GroupImpl* group) {
    (group->m_prev != nullptr ? group->m_prev->m_next : m_head) = group->m_next;
    (group->m_next != nullptr ? group->m_next->m_prev : m_tail) = group->m_prev;
    group->m_prev = group->m_next = nullptr;
    --m_size;
}

GroupImpl::GroupImpl(ManagerImpl* manager, const char* name, int id)
    : m_id(id), m_manager(manager), m_name(name != nullptr ? name : ""), m_hasName(name != nullptr) {
    trace("  omUndo::Group: new group (%s)\n", this->name());
}

GroupImpl::~GroupImpl() {
    if (tracing()) {
        trace("  omUndo::Group: delete group (%s) - %llu bytes\n", name(), static_cast<unsigned long long>(size()));
    }
    if (m_manager != nullptr) {
        m_manager->busyCallbacks.emitBool(true);
    }
    // Every command hears of the deletion before any of them goes.
    for (Command* command : m_commands) {
        command->aboutToDelete();
    }
    for (Command* command : m_commands) {
        delete command;
    }
    // Emptied before the callbacks run, so that a listener asking for the size or the commands
    // meets no deleted command.
    m_commands.clear();
    destroyedCallbacks.emitPointer<Group>(this);
    if (m_manager != nullptr) {
        m_manager->groupDestroyed(this);
        m_manager->busyCallbacks.emitBool(false);
    }
}

// The flag keeps a group from being listed again on every change. A group outside the queue is not
// listed; newGroup lists it when it is queued.
void GroupImpl::unmeasured() {
    if (!m_stale) {
        m_stale = true;
        if (m_queued && m_manager != nullptr) {
            m_manager->m_stale.push_back(this);
        }
    }
}

void GroupImpl::notifyManager() {
    if (m_manager != nullptr) {
        m_manager->notifyChanged();
    }
}

void GroupImpl::addCommand(Command* command) {
    if (command == nullptr) {
        return;
    }
    if (command->m_id == 0) {
        command->m_id = nextCommandId();
        trace("    omUndo::Command: new (%s, %p)\n", command->name(), static_cast<void*>(command));
    }
    // With five commands and m_current 2, those at 3 and 4 are deleted, and the new one lands at
    // index 3 and becomes current. When the newest command is current the range is empty and
    // nothing is removed.
    removeCommands(m_current + 1, numCommands());
    settle();
    m_commands.push_back(command);
    m_current = numCommands() - 1;
    unmeasured();  // not measured here: the command's own part is not built yet
    // In a stepped group each command can be an undo step of its own, so a new one changes what
    // undo can offer.
    if (m_step > 0) {
        notifyManager();
    }
}

Command* GroupImpl::commandAt(int index) const {
    const int count = numCommands();
    // With four commands, -1 becomes 3, the newest, while -5 becomes -1 and gives null.
    if (index < 0) {
        index += count;
    }
    return index >= 0 && index < count ? m_commands[static_cast<std::size_t>(index)] : nullptr;
}

std::uint64_t GroupImpl::size() const {
    std::uint64_t bytes = 0;
    for (Command* command : m_commands) {
        bytes += command->size();
    }
    return bytes;
}

void GroupImpl::setDynamic(bool dynamic) {
    if (dynamic == m_dynamic) {
        return;
    }
    m_dynamic = dynamic;
    // Before the group is queued the manager has not counted it, so there is no count to adjust.
    if (m_queued) {
        m_manager->m_staticGroups += dynamic ? -1 : 1;
    }
}

void GroupImpl::declarePointer(const void* address) {
    if (address != nullptr && !isDeclared(address)) {
        m_declared.push_back(address);
    }
}

bool GroupImpl::isDeclared(const void* address) const {
    return std::find(m_declared.begin(), m_declared.end(), address) != m_declared.end();
}

void GroupImpl::pointerDestroyed(const void* address) {
    if (!isDeclared(address)) {
        return;
    }
    trace("!   omUndo::Group: pointer %p declared by group has been destroyed\n", address);
    trace("!   omUndo::Group: marking group (%s) invalid.\n", name());
    markInvalid();
}

void GroupImpl::removeCommands(int from, int to) {
    from = std::max(from, 0);
    if (from >= to || to > numCommands()) {
        return;
    }
    // Taken out first: a command's destructor may reach the group again.
    std::vector<Command*> removed(m_commands.begin() + from, m_commands.begin() + to);
    m_commands.erase(m_commands.begin() + from, m_commands.begin() + to);
    for (Command* command : removed) {
        delete command;
    }
    unmeasured();
    // Removing the tail beyond the current command leaves the index alone; the clamp gives -1 once
    // no commands remain.
    m_current = std::min(m_current, numCommands() - 1);
    if (m_step > 0) {
        notifyManager();
    }
}

bool GroupImpl::doIt(bool* needsRefresh) {
    if (tracing()) {
        trace("  + omUndo::Group: doIt() - (%s) %d commands %llu bytes.\n", name(), numCommands(),
              static_cast<unsigned long long>(size()));
    }
    if (!isValid()) {
        trace("  ! omUndo::Group: doIt() - (%s) invalid group.\n", name());
        return false;
    }
    if (m_step <= 0 && isDone()) {
        return true;
    }
    const int count = numCommands();
    // Without a step the whole group is walked, and commands already done are passed over by their
    // own flag. With step 2, m_current 1 and five commands, the range is 2 to 4 exclusive, so
    // commands 2 and 3 run and m_current ends at 3.
    const int begin = m_step <= 0 ? 0 : m_current + 1;
    const int end = m_step <= 0 ? count : std::min(m_current + 1 + m_step, count);
    if (begin >= end) {
        return true;
    }
    for (int index = begin; index < end; ++index) {
        Command* command = m_commands[static_cast<std::size_t>(index)];
        if (!command->doIt()) {
            trace("  ! omUndo::Group: 'do' of command %d (%s) returnedfailure status\n", index, command->name());
            trace("  ! omUndo::Group: marking group (%s) invalid.\n", name());
            markInvalid();
            return false;
        }
        // Moved only after success, so after a failure it still names the last command that was
        // done.
        m_current = index;
        // The flag is only ever raised here, so the caller sets it to false before the walk.
        if (command->needsRefresh() && needsRefresh != nullptr) {
            *needsRefresh = true;
        }
    }
    if (end == count) {
        setDone();
    }
    return true;
}

bool GroupImpl::undoIt(bool* needsRefresh) {
    if (tracing()) {
        trace("  - omUndo::Group: undoIt() - (%s) %d commands %llu bytes.\n", name(), numCommands(),
              static_cast<unsigned long long>(size()));
    }
    if (!isValid()) {
        trace("  ! omUndo::Group: undoIt() - (%s) invalid group.\n", name());
        return false;
    }
    if (m_step <= 0 && isUndone()) {
        return true;
    }
    // A step larger than the done commands left undoes those that are left.
    const int lowest = m_step <= 0 ? 0 : std::max(m_current - m_step + 1, 0);
    // Nothing is done any more, or the group is empty. With m_current 4 and step 2, lowest is 3
    // and commands 4 and 3 are undone.
    if (lowest > m_current) {
        return true;
    }
    while (m_current >= lowest) {
        const int index = m_current;
        Command* command = index < numCommands() ? m_commands[static_cast<std::size_t>(index)] : nullptr;
        if (command == nullptr || !command->undoIt()) {
            // The failed command counts as walked, so the manager sees progress and does not take
            // the group for an empty one.
            --m_current;
            trace("  ! omUndo::Group: 'undo' of command %d (%s) returnedfailure status\n", index,
                  command != nullptr ? command->name() : "noname");
            trace("  ! omUndo::Group: marking group (%s) invalid.\n", name());
            markInvalid();
            return false;
        }
        --m_current;
        if (command->needsRefresh() && needsRefresh != nullptr) {
            *needsRefresh = true;
        }
    }
    // Reached the first command, so the group as a whole is undone; a partial step leaves its
    // flags alone.
    if (lowest == 0) {
        setUndone();
    }
    return true;
}

}  // namespace omUndo
