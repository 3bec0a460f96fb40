#pragma once
// omUndo: the undo history of the open document.
//
// Every undoable change is an omUndo::Command, created straight into a named omUndo::Group by the code
// that makes the change. The manager keeps the byte total of the history as it goes: a group is measured
// again only after commands joined or left it or it was told that one changed size (sizeChanged). The omUndo::Manager keeps the groups oldest first with a cursor that separates
// done groups from undone ones; undo walks the cursor back one undo step (a group that is not dynamic
// with the dynamic groups that directly follow it), redo walks it forward. Open stepped groups, which
// a tool builds over an interactive edit, are undone and redone one command at a time.
//
// Used on the main thread, and from the asynchronous worker only while the main thread waits for it;
// nothing here takes a lock. Sizes are in bytes and 64-bit: large paint records pass 4 GB together.

#include <cstdint>

#include "Base/CallbackList.h"

namespace omUndo {

class Group;
class Manager;

// The flag word of groups and commands.
class State {
public:
    static constexpr std::uint32_t kHasBeenDone = 0x01;
    static constexpr std::uint32_t kHasBeenUndone = 0x02;
    static constexpr std::uint32_t kDone = 0x04;
    static constexpr std::uint32_t kUndone = 0x08;
    static constexpr std::uint32_t kValid = 0x10;

    std::uint32_t stateFlags() const { return m_state; }
    bool isDone() const { return (m_state & kDone) != 0; }
    bool isUndone() const { return (m_state & kUndone) != 0; }
    bool isValid() const { return (m_state & kValid) != 0; }
    bool hasBeenDone() const { return (m_state & kHasBeenDone) != 0; }
    bool hasBeenUndone() const { return (m_state & kHasBeenUndone) != 0; }

    void setDone() { m_state = (m_state & ~kUndone) | kDone | kHasBeenDone; }
    void setUndone() { m_state = (m_state & ~kDone) | kUndone | kHasBeenUndone; }
    // Nothing makes a state valid again.
    void markInvalid() { m_state &= ~kValid; }

private:
    std::uint32_t m_state = kValid;
};

// The base of every undoable change. Constructed with a group, the command joins it at once (after the
// group dropped its commands beyond the current one); it is not run: its creator runs doCommand itself
// when the change is not made yet. Deleted only by its group.
class Command : public State {
public:
    Command(Group* group, const char* name);
    virtual ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    virtual bool doCommand() = 0;
    virtual bool undoCommand() = 0;
    // Bytes held, for the manager's byte limit.
    virtual std::uint64_t size();
    // Called on every command of a group before the group deletes any of them.
    virtual void aboutToDelete() {}
    virtual bool needsRefresh() const { return m_needsRefresh; }
    virtual void setNeedsRefresh(bool needsRefresh) { m_needsRefresh = needsRefresh; }

    // The number within its group; 0 while the command belongs to no group.
    int id() const { return m_id; }
    // "noname" when the command has none.
    const char* name() const;
    // The name as given, null when none.
    const char* storedName() const { return m_name; }

    // Run by the groups' walks: once done (undone) the command is not run again until undone (done);
    // a failure marks the command invalid, after which both refuse.
    bool doIt();
    bool undoIt();

private:
    friend class GroupImpl;

    int m_id = 0;
    char* m_name = nullptr;
    bool m_needsRefresh = false;
};

// A named, ordered set of commands done and undone as a whole, or `step` commands at a time.
class Group {
public:
    virtual ~Group() = default;

    // The walks; *needsRefresh becomes true when a command left the screen refresh to the caller.
    virtual bool doIt(bool* needsRefresh) = 0;
    virtual bool undoIt(bool* needsRefresh) = 0;
    // Takes ownership; drops the commands after the current one first.
    virtual void addCommand(Command* command) = 0;
    // 0 is the oldest, -1 the newest; null out of range.
    virtual Command* commandAt(int index) const = 0;
    virtual int numCommands() const = 0;
    virtual std::uint64_t size() const = 0;
    // A command of the group now reports another size (without a command added or removed): the manager
    // asks the group again before it next weighs the history against its byte limit.
    virtual void sizeChanged() = 0;
    virtual const char* name() const = 0;
    virtual int id() const = 0;
    virtual int nextCommandId() = 0;
    virtual void setDeletable(bool deletable) = 0;
    virtual bool isDeletable() const = 0;
    virtual bool isDynamic() const = 0;
    virtual void setDynamic(bool dynamic) = 0;
    virtual void declarePointer(const void* address) = 0;
    virtual bool isDeclared(const void* address) const = 0;
    virtual void pointerDestroyed(const void* address) = 0;
    virtual void setStep(int step) = 0;
    virtual int step() const = 0;
    // Deletes the commands with from <= index < to; nothing when to is past the end.
    virtual void removeCommands(int from, int to) = 0;
    // The last done command; -1 when none is done.
    virtual int currentIndex() const = 0;
    virtual void setOpen(bool open) = 0;
    virtual bool isOpen() const = 0;
    virtual void settle() = 0;
};

class Manager {
public:
    virtual ~Manager() = default;

    // Undo (redo) one step. True also when there was nothing to walk; false when a command failed, in
    // which case the whole history has been cleared.
    virtual bool undoIt(bool* needsRefresh) = 0;
    virtual bool doIt(bool* needsRefresh) = 0;
    // Discards the redo history, enforces the limits with a place for the new group and appends it;
    // null while undo is off (a negative step limit).
    virtual Group* newGroup(const char* name, bool dynamic, bool open) = 0;
    // 0 the oldest, -1 the newest; null out of range.
    virtual Group* groupAt(int index) const = 0;
    // The group at the cursor; null at the end.
    virtual Group* currentGroup() const = 0;
    virtual int numGroups(bool steps) const = 0;
    virtual bool canUndo() const = 0;
    virtual bool canRedo() const = 0;
    virtual Group* findGroup(int id) const = 0;
    // Whether the next undo would reach the group with the id (or an older one).
    virtual bool undoWouldReach(int id) const = 0;
    virtual void deleteLastGroup() = 0;
    virtual void clearAllGroups() = 0;
    // The groups with ids in [first, last] become one undo step.
    virtual void associateGroups(int first, int last) = 0;
    virtual void pointerDestroyed(const void* address) = 0;
    virtual int nextGroupId() = 0;
    // 0 means no limit; a negative step limit switches undo off.
    virtual void setMaxGroups(int maxGroups) = 0;
    virtual void setMaxBytes(std::int64_t maxBytes) = 0;
    virtual int maxGroups() const = 0;
    virtual std::int64_t maxBytes() const = 0;
    virtual bool isBusy() const = 0;
    // A redo walk is under way.
    virtual bool isRedoing() const = 0;
    virtual bool notificationsHeld() const = 0;
    virtual void holdNotifications() = 0;
    virtual void releaseNotifications() = 0;
    virtual void notifyChanged() = 0;

    // bool: true when a walk starts or a group starts deleting its commands, false when it ends.
    CallbackList busyCallbacks;
    // omUndo::Group*: each group being destroyed.
    CallbackList groupDeletedCallbacks;
    // bool: true whenever the history changed; false once when the manager is destroyed.
    CallbackList changedCallbacks;
};

Manager* createManager();
Manager* currentManager();
// The slot owns the current manager: a different manager (or none) deletes the previous one.
void setCurrentManager(Manager* manager);

}  // namespace omUndo
