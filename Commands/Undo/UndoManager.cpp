/*
 * Keeps the history of groups, moves the cursor through it for undo and redo, and trims it to the
 * step and byte limits. Groups before the cursor are done; the cursor itself rests on the next
 * group to redo, on a partly undone stepped group, or at the end. A group leaves the queue through
 * its destructor, which calls groupDestroyed to correct the links, cursor, step count and byte
 * total together. The loops here therefore just delete a group and look at the queue again. A
 * failed walk clears the whole history.
 */
#include "Commands/Undo/UndoImpl.h"

#include <algorithm>
#include "Commands/Undo/UndoTrace.h"

namespace omUndo {
namespace {

Manager* s_currentManager = nullptr;

}  // namespace

Manager* createManager() { return new ManagerImpl; }

Manager* currentManager() { return s_currentManager; }

void setCurrentManager(Manager* manager) {
    if (manager == s_currentManager) {
        return;
    }
    Manager* previous = s_currentManager;
    // The slot changes before the delete, so callbacks that run while the old history goes already
    // see the new manager, and the old one's destructor leaves the slot alone.
    s_currentManager = manager;
    delete previous;
}

ManagerImpl::ManagerImpl() = default;

ManagerImpl::~ManagerImpl() {
    if (s_currentManager == this) {
        s_currentManager = nullptr;
    }
    // Each delete takes the group out of the queue through groupDestroyed, which is what ends this
    // loop.
    while (!m_queue.empty()) {
        delete m_queue.front();
    }
    changedCallbacks.emitBool(false);
}

// Measures every group afresh and leaves the kept counts untouched; the walks use it for their
// trace lines.
std::uint64_t ManagerImpl::totalSize() const {
    std::uint64_t bytes = 0;
    for (const GroupImpl* group : m_queue) {
        bytes += group->size();
    }
    return bytes;
}

std::uint64_t ManagerImpl::countedSizeOf(GroupImpl* group) {
    if (group->m_stale) {
        const std::uint64_t bytes = group->size();
        // The old count is part of the total, so it is subtracted first and the unsigned sum
        // cannot wrap. With a total of 500 and a group that grew from 200 to 260, the result is
        // 560.
        m_counted = m_counted - group->m_counted + bytes;
        group->m_counted = bytes;
        group->m_stale = false;
    }
    return group->m_counted;
}

std::uint64_t ManagerImpl::countedSize() {
    // Taken out first: measuring runs the commands' size, which may mark other groups.
    while (!m_stale.empty()) {
        GroupImpl* group = m_stale.back();
        m_stale.pop_back();
        // A group can be listed twice if it was measured on its own and then marked again; the
        // second time it is no longer out of date and nothing is added.
        countedSizeOf(group);
    }
    return m_counted;
}

void ManagerImpl::groupDestroyed(Group* destroyed) {
    auto* group = static_cast<GroupImpl*>(destroyed);
    if (!group->m_queued) {
        return;
    }
    const bool atCursor = m_cursor != m_queue.end() && *m_cursor == group;
    const bool open = atCursor && group->isOpen();
    // Listeners run while the group is still queued and counted, though its commands are already
    // gone.
    groupDeletedCallbacks.emitPointer<Group>(destroyed);
    // A group deleted at the cursor leaves the cursor at the end, never on a freed entry.
    if (atCursor) {
        m_cursor = m_queue.end();
    }
    m_queue.erase(group);
    group->m_queued = false;
    if (!group->isDynamic()) {
        --m_staticGroups;
    }
    // Correct for a group out of date as well: what is subtracted is what was last added for it, 0
    // if it was never measured.
    m_counted -= group->m_counted;
    group->m_counted = 0;
    // Also when measured since it was listed: a group measured on its own stays on the list.
    m_stale.erase(std::remove(m_stale.begin(), m_stale.end(), group), m_stale.end());
    if (open) {
        notifyChanged();
    }
}

void ManagerImpl::notifyChanged() {
    if (m_held) {
        // However many changes come while notifications are held, they leave one pending notice.
        m_pending = true;
        return;
    }
    m_pending = false;
    changedCallbacks.emitBool(true);
}

void ManagerImpl::releaseNotifications() {
    // Cleared first, as notifyChanged would otherwise only mark the notice pending again.
    m_held = false;
    if (m_pending) {
        notifyChanged();
        m_pending = false;
    }
}

Group* ManagerImpl::newGroup(const char* name, bool dynamic, bool open) {
    if (m_maxGroups < 0) {
        return nullptr;
    }
    trace("--------------------------------------------------------\n");
    trace("omUndo::newGroup (%s, dynamic = %d)\n", name != nullptr ? name : "noname", dynamic ? 1 : 0);
    // The redo groups go first, so that the limits are then weighed against done groups only and
    // the cursor is at the end.
    pruneUndoneGroups();
    pruneTrailingInvalidGroups();
    if (!m_queue.empty()) {
        m_queue.back()->settle();
    }
    // One place is kept free: with a limit of 50 and 50 steps present, the oldest step goes and
    // the new group makes it 50 again.
    enforceLimits(1);

    auto* group = new GroupImpl(this, name, nextGroupId());
    // Set before the group is queued, so setDynamic does not touch the step count; the group is
    // counted once, below.
    group->setDynamic(dynamic);
    group->setOpen(open);
    m_queue.push_back(group);
    group->m_queued = true;
    m_stale.push_back(group);  // new groups start out of date
    if (!dynamic) {
        ++m_staticGroups;
    }
    m_cursor = m_queue.end();
    notifyChanged();
    return group;
}

void ManagerImpl::pruneUndoneGroups() {
    if (m_cursor == m_queue.end()) {
        return;
    }
    trace("omUndo::Manager: pruneUndoneGroups()\n");
    // Newest first, so that the cursor group goes last and the cursor never rests on a freed entry.
    GroupImpl* first = *m_cursor;
    while (!m_queue.empty()) {
        GroupImpl* newest = m_queue.back();
        delete newest;
        if (newest == first) {
            break;
        }
    }
    m_cursor = m_queue.end();
    notifyChanged();
}

void ManagerImpl::pruneTrailingInvalidGroups() {
    trace("omUndo::Manager: pruneTrailingInvalidGroups()\n");
    // Stops at the first group from the new end that is valid or may not be deleted; invalid
    // groups further back stay.
    while (!m_queue.empty() && !m_queue.back()->isValid() && m_queue.back()->isDeletable()) {
        delete m_queue.back();
        m_cursor = m_queue.end();
    }
}

std::uint64_t ManagerImpl::deleteOldestStep() {
    GroupImpl* oldest = m_queue.front();
    const bool wasDynamic = oldest->isDynamic();
    std::uint64_t bytes = countedSizeOf(oldest);
    delete oldest;
    // The followers belong to the same undo step. Left behind, the first of them would become the
    // oldest group and count as a step itself. With A, dynamic B and C, then D, the first three go
    // and D is the oldest.
    if (!wasDynamic) {
        while (!m_queue.empty() && m_queue.front()->isDynamic()) {
            bytes += countedSizeOf(m_queue.front());
            delete m_queue.front();
        }
    }
    notifyChanged();
    return bytes;
}

void ManagerImpl::enforceLimits(int reserve) {
    if (m_maxGroups != 0) {
        // A negative limit is below any count, so switching undo off deletes from the oldest group
        // on until the queue is empty or a group is not deletable.
        const int limit = m_maxGroups - reserve;
        while (!m_queue.empty() && numGroups(true) > limit && m_queue.front()->isDeletable()) {
            deleteOldestStep();
        }
    }
    if (m_maxBytes != 0) {
        // A negative byte limit acts as 0. The reserved place has no part here, since a new group
        // holds no commands yet.
        const auto limit = static_cast<std::uint64_t>(m_maxBytes < 0 ? 0 : m_maxBytes);
        // The kept total, with the deleted steps subtracted; it is taken again after deleting, since deleting
        // a paint record can fold its pixels into the next one and so grow that one (its group hears of it).
        for (;;) {
            std::uint64_t total = countedSize();
            if (total <= limit) {
                break;
            }
            bool deleted = false;
            while (total > limit && !m_queue.empty() && m_queue.front()->isDeletable()) {
                const std::uint64_t bytes = deleteOldestStep();
                total = bytes < total ? total - bytes : 0;
                deleted = true;
            }
            // The oldest group may not be deleted, so the total stays above the limit; without
            // this exit the outer loop would never end.
            if (!deleted) {
                break;
            }
        }
    }
    m_cursor = m_queue.end();
}

Group* ManagerImpl::groupAt(int index) const {
    const int count = static_cast<int>(m_queue.size());
    if (index < 0) {
        index += count;
    }
    if (index < 0 || index >= count) {
        return nullptr;
    }
    // From the nearer end.
    Queue::iterator it = m_queue.begin();
    // With ten groups, index 3 takes three steps from the front and index 7 three steps back from
    // the end.
    if (index <= count / 2) {
        for (int i = 0; i < index; ++i) {
            ++it;
        }
    } else {
        it = m_queue.end();
        for (int i = count; i > index; --i) {
            --it;
        }
    }
    return *it;
}

// Answers from a kept count, without a walk, as enforceLimits asks before each deletion. A queue
// of dynamic, static, dynamic, static has two static groups and a dynamic one in front, so three
// steps.
int ManagerImpl::numGroups(bool steps) const {
    if (!steps) {
        return static_cast<int>(m_queue.size());
    }
    // The oldest group always starts a step, dynamic or not.
    return m_staticGroups + (!m_queue.empty() && m_queue.front()->isDynamic() ? 1 : 0);
}

bool ManagerImpl::canUndo() const {
    // Nothing lies before the cursor, so only a partly undone group under it can still be undone;
    // the cursor stays on an open stepped group until all its commands are undone.
    if (m_cursor == m_queue.begin()) {
        if (m_queue.empty()) {
            return false;
        }
        const GroupImpl* oldest = m_queue.front();
        return oldest->isOpen() && oldest->currentIndex() != -1;
    }
    const GroupImpl* group = m_cursor == m_queue.end() ? m_queue.back() : *m_cursor;
    return !(group->isOpen() && group->currentIndex() == -1);
}

bool ManagerImpl::canRedo() const {
    if (m_cursor == m_queue.end()) {
        return false;
    }
    const GroupImpl* group = *m_cursor;
    if (group != m_queue.back() && !group->isOpen()) {
        return true;
    }
    // For the newest group or an open one, the commands beyond the current one decide; an empty
    // group gives -1 < -1, so no redo.
    return group->currentIndex() < group->numCommands() - 1;
}

Group* ManagerImpl::findGroup(int id) const {
    for (GroupImpl* group : m_queue) {
        if (group->id() == id) {
            return group;
        }
    }
    return nullptr;
}

bool ManagerImpl::undoWouldReach(int id) const {
    if (m_cursor == m_queue.begin()) {
        return false;
    }
    for (auto it = m_cursor; it != m_queue.begin();) {
        --it;
        const GroupImpl* group = *it;
        // Ids rise along the queue, so an older group also answers yes. With static 5 and dynamic
        // 6 and 7 before the cursor, id 6 is reached, while for id 4 the walk stops at 5 and
        // answers no.
        if (group->id() <= id) {
            return true;
        }
        if (!group->isDynamic()) {
            return false;
        }
    }
    return false;
}

bool ManagerImpl::undoIt(bool* needsRefresh) {
    if (tracing()) {
        trace("- omUndo::Manager: undoIt() - %d groups, %llu bytes used\n", numGroups(false),
              static_cast<unsigned long long>(totalSize()));
    }
    if (!canUndo()) {
        trace("- omUndo::Manager: undoIt() - at beginning of queue.\n");
        return true;
    }
    m_busy = true;
    busyCallbacks.emitBool(true);
    const Queue::iterator start = m_cursor;
    // A group with done commands under the cursor was only partly undone, so the walk goes on
    // inside it instead of stepping back first. At the oldest group canUndo has made sure of this,
    // so the cursor never steps back past the front.
    bool inside = m_cursor != m_queue.end() && (*m_cursor)->currentIndex() >= 0;
    int undone = 0;
    bool ok = true;
    for (;;) {
        if (!inside) {
            --m_cursor;
        }
        GroupImpl* group = *m_cursor;
        const int before = group->currentIndex();
        ok = group->undoIt(needsRefresh);
        // Read before the failure branch, which deletes the group.
        const int after = group->currentIndex();
        undone += before - after;
        if (!ok) {
            currentGroupIsInvalid();
            break;
        }
        inside = after >= 0;
        // Stops inside a stepped group, at the front, or at the static group that begins the step.
        // With A static, B and C dynamic and the cursor at the end, C, B and A are undone and the
        // cursor rests on A.
        if (inside || m_cursor == m_queue.begin() || !group->isDynamic()) {
            break;
        }
    }
    busyCallbacks.emitBool(false);
    m_busy = false;
    // Empty groups are skipped by walking again, as long as a walk gets anywhere.
    if (undone == 0 && (!ok || m_cursor != start)) {
        trace("- omUndo::Manager: undoIt() - empty group, undoing again.\n");
        // After an invalid group the history is already empty, so this call finds nothing to undo
        // and returns true.
        ok = undoIt(nullptr);
    }
    notifyChanged();
    return ok;
}

bool ManagerImpl::doIt(bool* needsRefresh) {
    if (tracing()) {
        trace("+ omUndo::Manager: doIt() - %d groups, %llu bytes used\n", numGroups(false),
              static_cast<unsigned long long>(totalSize()));
    }
    if (m_cursor == m_queue.end()) {
        trace("+ omUndo::Manager: doIt() - at end of queue.\n");
        return true;
    }
    m_busy = true;
    m_redoing = true;
    busyCallbacks.emitBool(true);
    const Queue::iterator start = m_cursor;
    int done = 0;
    bool ok = true;
    for (;;) {
        GroupImpl* group = *m_cursor;
        const int before = group->currentIndex();
        ok = group->doIt(needsRefresh);
        const int after = group->currentIndex();
        const int count = group->numCommands();
        done += after - before;
        // True while a stepped group has commands left, which keeps the cursor on it. With five
        // commands and step 2 the index goes 1, 3, 4, and only the last lets the cursor move on.
        // An empty group stays at -1 and is passed.
        const bool partly = after < count - 1 && after > -1;
        if (!ok) {
            currentGroupIsInvalid();
            break;
        }
        if (partly) {
            break;
        }
        ++m_cursor;
        // Dynamic groups directly after the one just redone belong to the same step, so the walk
        // takes them along.
        if (m_cursor == m_queue.end() || !(*m_cursor)->isDynamic()) {
            break;
        }
    }
    m_redoing = false;
    busyCallbacks.emitBool(false);
    m_busy = false;
    if (done == 0 && (!ok || m_cursor != start)) {
        trace("+ omUndo::Manager: doIt() - empty group, doing again.\n");
        ok = doIt(nullptr);
    }
    notifyChanged();
    return ok;
}

void ManagerImpl::associateGroups(int first, int last) {
    trace("omUndo::Manager: associateGroups (%d, %d)\n", first, last);
    bool met = false;
    for (GroupImpl* group : m_queue) {
        if (group->id() >= first && group->id() <= last) {
            // The first match becomes static and starts the step, the later ones dynamic. Static
            // groups 4, 5 and 6 thus count as one step instead of three, with setDynamic keeping
            // the count.
            group->setDynamic(met);
            met = true;
        }
    }
    notifyChanged();
}

void ManagerImpl::pointerDestroyed(const void* address) {
    for (GroupImpl* group : m_queue) {
        // A group that declared the address only becomes invalid and stays queued; a later undo or
        // redo that meets it clears the history.
        group->pointerDestroyed(address);
    }
}

void ManagerImpl::clearAllGroups() {
    trace("omUndo::Manager: clearAllGroups()\n");
    // Unlike the limits, this does not ask whether a group is deletable.
    while (!m_queue.empty()) {
        delete m_queue.front();
    }
    m_cursor = m_queue.end();
    notifyChanged();
}

void ManagerImpl::currentGroupIsInvalid() {
    if (m_queue.empty()) {
        return;
    }
    trace("omUndo::Manager: currentGroupIsInvalid()\n");
    clearAllGroups();
}

void ManagerImpl::deleteLastGroup() {
    // Does nothing while there is something to redo, since the newest group is then not the last
    // one done.
    if (m_cursor != m_queue.end() || m_queue.empty()) {
        return;
    }
    trace("omUndo::Manager: deleteLastGroup()\n");
    if (m_queue.back()->numCommands() == 0) {
        delete m_queue.back();
    } else {
        // A group that already holds commands is not dropped alone; the whole history goes with
        // it.
        clearAllGroups();
    }
    m_cursor = m_queue.end();
    notifyChanged();
}

void ManagerImpl::setMaxGroups(int maxGroups) {
    m_maxGroups = maxGroups;
    // With redo history present the limit is only stored, because enforceLimits leaves the cursor
    // at the end; newGroup applies it later, after pruning.
    if (m_cursor == m_queue.end()) {
        enforceLimits(0);
    }
}

void ManagerImpl::setMaxBytes(std::int64_t maxBytes) {
    m_maxBytes = maxBytes;
    if (m_cursor == m_queue.end()) {
        enforceLimits(0);
    }
}

}  // namespace omUndo
