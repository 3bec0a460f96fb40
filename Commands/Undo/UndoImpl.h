#pragma once
// The one implementation of omUndo::Group and omUndo::Manager; private to the undo library.

#include <cstddef>
#include <string>
#include <vector>

#include "Commands/Undo/Undo.h"

namespace omUndo {

class ManagerImpl;
class GroupImpl;

// The manager's queue: a doubly linked list threaded through the groups themselves, oldest first, so
// that a group costs no list node of its own. Iterators are positions: a group, or the end.
class GroupQueue {
public:
    class iterator {
    public:
        GroupImpl* operator*() const { return m_node; }
        iterator& operator++();
        // From the end to the newest group.
        iterator& operator--();
        bool operator==(const iterator&) const = default;

    private:
        friend class GroupQueue;
        iterator(GroupImpl* node, const GroupQueue* queue) : m_node(node), m_queue(queue) {}
        GroupImpl* m_node;
        const GroupQueue* m_queue;
    };

    iterator begin() const { return {m_head, this}; }
    iterator end() const { return {nullptr, this}; }
    bool empty() const { return m_head == nullptr; }
    std::size_t size() const { return m_size; }
    GroupImpl* front() const { return m_head; }
    GroupImpl* back() const { return m_tail; }
    void push_back(GroupImpl* group);
    void erase(GroupImpl* group);

private:
    GroupImpl* m_head = nullptr;
    GroupImpl* m_tail = nullptr;
    std::size_t m_size = 0;
};

class GroupImpl final : public Group, public State {
public:
    GroupImpl(ManagerImpl* manager, const char* name, int id);
    ~GroupImpl() override;

    bool doIt(bool* needsRefresh) override;
    bool undoIt(bool* needsRefresh) override;
    void addCommand(Command* command) override;
    Command* commandAt(int index) const override;
    int numCommands() const override { return static_cast<int>(m_commands.size()); }
    std::uint64_t size() const override;
    void sizeChanged() override { unmeasured(); }
    const char* name() const override { return m_hasName ? m_name.c_str() : "noname"; }
    int id() const override { return m_id; }
    int nextCommandId() override { return ++m_commandIds; }
    void setDeletable(bool deletable) override { m_deletable = deletable; }
    bool isDeletable() const override { return m_deletable; }
    bool isDynamic() const override { return m_dynamic; }
    void setDynamic(bool dynamic) override;
    void declarePointer(const void* address) override;
    bool isDeclared(const void* address) const override;
    void pointerDestroyed(const void* address) override;
    void setStep(int step) override { m_step = step; }
    int step() const override { return m_step; }
    void removeCommands(int from, int to) override;
    int currentIndex() const override { return m_current; }
    void setOpen(bool open) override { m_open = open; }
    bool isOpen() const override { return m_open; }
    void settle() override {}

    // omUndo::Group*: emitted from the destructor, after the commands are gone and just before the
    // manager takes the group out of its queue (a direct call: the manager outlives all its groups, and
    // a connection per group would cost three allocations).
    CallbackList destroyedCallbacks;

private:
    friend class ManagerImpl;
    friend class GroupQueue;

    void notifyManager();
    // The size the manager counts for the group is out of date: it measures the group again first.
    void unmeasured();

    std::vector<Command*> m_commands;
    // Nothing in the program declares pointers; a plain list keeps groups small.
    std::vector<const void*> m_declared;
    int m_id;
    int m_commandIds = 0;
    ManagerImpl* m_manager;
    std::string m_name;
    bool m_hasName;
    int m_step = -1;
    int m_current = -1;
    bool m_dynamic = false;
    bool m_deletable = true;
    bool m_open = false;

    // The group's links in the manager's queue while it is there.
    GroupImpl* m_prev = nullptr;
    GroupImpl* m_next = nullptr;
    bool m_queued = false;
    // The size the manager counts for it, measured when last asked; m_stale while commands joined or left
    // it or changed size since.
    std::uint64_t m_counted = 0;
    bool m_stale = true;
};

class ManagerImpl final : public Manager {
public:
    ManagerImpl();
    ~ManagerImpl() override;

    bool undoIt(bool* needsRefresh) override;
    bool doIt(bool* needsRefresh) override;
    Group* newGroup(const char* name, bool dynamic, bool open) override;
    Group* groupAt(int index) const override;
    Group* currentGroup() const override { return m_cursor != m_queue.end() ? *m_cursor : nullptr; }
    int numGroups(bool steps) const override;
    bool canUndo() const override;
    bool canRedo() const override;
    Group* findGroup(int id) const override;
    bool undoWouldReach(int id) const override;
    void deleteLastGroup() override;
    void clearAllGroups() override;
    void associateGroups(int first, int last) override;
    void pointerDestroyed(const void* address) override;
    int nextGroupId() override { return ++m_groupIds; }
    void setMaxGroups(int maxGroups) override;
    void setMaxBytes(std::int64_t maxBytes) override;
    int maxGroups() const override { return m_maxGroups; }
    std::int64_t maxBytes() const override { return m_maxBytes; }
    bool isBusy() const override { return m_busy; }
    bool isRedoing() const override { return m_redoing; }
    bool notificationsHeld() const override { return m_held; }
    void holdNotifications() override { m_held = true; }
    void releaseNotifications() override;
    void notifyChanged() override;

    // Every group reaches here from its destructor.
    void groupDestroyed(Group* group);

private:
    friend class GroupImpl;
    using Queue = GroupQueue;

    std::uint64_t totalSize() const;
    // The byte total of the queued groups, the groups out of date measured again first.
    std::uint64_t countedSize();
    // The group's counted size, measured again when out of date.
    std::uint64_t countedSizeOf(GroupImpl* group);
    void pruneUndoneGroups();
    void pruneTrailingInvalidGroups();
    // Deletes oldest steps until both limits hold with `reserve` places kept for new groups.
    void enforceLimits(int reserve);
    // Deletes the oldest group and, when it was not dynamic, the dynamic groups that then come first;
    // returns the bytes they reported just before.
    std::uint64_t deleteOldestStep();
    void currentGroupIsInvalid();

    Queue m_queue;
    Queue::iterator m_cursor = m_queue.end();
    int m_groupIds = 0;
    int m_maxGroups = 0;
    std::int64_t m_maxBytes = 10'000'000;
    bool m_busy = false;
    bool m_redoing = false;
    bool m_held = false;
    bool m_pending = false;
    // Groups in the queue that are not dynamic: the number of undo steps without a walk.
    int m_staticGroups = 0;
    // The counted sizes of the queued groups summed, and the queued groups whose count is out of date.
    std::uint64_t m_counted = 0;
    std::vector<GroupImpl*> m_stale;
};

}  // namespace omUndo
