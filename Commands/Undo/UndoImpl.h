#pragma once
// The one implementation of omUndo::Group and omUndo::Manager; private to the undo library.

#include <list>
#include <set>
#include <string>
#include <vector>

#include "Commands/Undo/Undo.h"

namespace omUndo {

class ManagerImpl;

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
    const char* name() const override { return m_hasName ? m_name.c_str() : "noname"; }
    int id() const override { return m_id; }
    int nextCommandId() override { return ++m_commandIds; }
    void setDeletable(bool deletable) override { m_deletable = deletable; }
    bool isDeletable() const override { return m_deletable; }
    bool isDynamic() const override { return m_dynamic; }
    void setDynamic(bool dynamic) override;
    void declarePointer(const void* address) override;
    bool isDeclared(const void* address) const override { return m_declared.count(address) != 0; }
    void pointerDestroyed(const void* address) override;
    void setStep(int step) override { m_step = step; }
    int step() const override { return m_step; }
    void removeCommands(int from, int to) override;
    int currentIndex() const override { return m_current; }
    void setOpen(bool open) override { m_open = open; }
    bool isOpen() const override { return m_open; }
    void settle() override {}

    // omUndo::Group*: emitted from the destructor, after the commands are gone.
    CallbackList destroyedCallbacks;

private:
    friend class ManagerImpl;

    void notifyManager();

    std::vector<Command*> m_commands;
    std::set<const void*> m_declared;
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

    // The group's place in the manager's queue while it is there.
    std::list<GroupImpl*>::iterator m_entry;
    bool m_queued = false;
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
    bool notificationsHeld() const override { return m_held; }
    void holdNotifications() override { m_held = true; }
    void releaseNotifications() override;
    void notifyChanged() override;

    // The destroyed list of every group reaches here.
    void groupDestroyed(Group* group);

    // The receiver side of the connections to the groups' destroyed lists.
    CallbackList trackingCallbacks;

private:
    friend class GroupImpl;
    using Queue = std::list<GroupImpl*>;

    std::uint64_t totalSize() const;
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
    bool m_held = false;
    bool m_pending = false;
    // Groups in the queue that are not dynamic: the number of undo steps without a walk.
    int m_staticGroups = 0;
};

}  // namespace omUndo
