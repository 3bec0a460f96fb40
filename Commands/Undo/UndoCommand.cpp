/*
 * Joins a new command to its group and guards how its change is run. The groups' walks call doIt
 * and undoIt, which check the State flags and pass on to the derived doCommand or undoCommand only
 * when needed. The outcome goes back into the flags, so a repeated walk changes nothing twice.
 */
#include <cstring>

#include "Commands/Undo/Undo.h"
#include "Commands/Undo/UndoTrace.h"

namespace omUndo {
namespace {

// Names given as none print as the C library of the original platform printed a null string.
const char* printable(const char* name) { return name != nullptr ? name : "(null)"; }

}  // namespace

Command::Command(Group* group, const char* name) {
    if (name != nullptr) {
        const std::size_t length = std::strlen(name);
        m_name = new char[length + 1];
        std::memcpy(m_name, name, length + 1);
    }
    // Joining comes last: addCommand traces the name, which must be stored by then. The derived
    // part is not built yet, so the group must not call virtual methods of the command here.
    if (group != nullptr) {
        group->addCommand(this);
    }
}

Command::~Command() {
    if (m_id != 0) {
        trace("    omUndo::Command: delete (%s, %p)\n", name(), static_cast<void*>(this));
    }
    delete[] m_name;
}

std::uint64_t Command::size() { return 1024; }

const char* Command::name() const { return m_name != nullptr ? m_name : "noname"; }

bool Command::doIt() {
    if (!isValid()) {
        return false;
    }
    bool ok = true;
    if (!isDone()) {
        if (tracing()) {
            trace("    + omUndo::Command: doIt (%s, %p), %llu bytes\n", printable(m_name), static_cast<void*>(this),
                  static_cast<unsigned long long>(size()));
        }
        ok = doCommand();
    }
    // Set after a failure too: the command then counts as done but invalid, and the validity check
    // refuses both directions from then on.
    setDone();
    if (!ok) {
        trace("    - omUndo::Command: 'do' of %s returned failure.  Marking invalid.\n", name());
        markInvalid();
    }
    return ok;
}

bool Command::undoIt() {
    if (!isValid()) {
        return false;
    }
    bool ok = true;
    if (!isUndone()) {
        if (tracing()) {
            trace("    - omUndo::Command: undoIt (%s, %p), %llu bytes\n", printable(m_name),
                  static_cast<void*>(this), static_cast<unsigned long long>(size()));
        }
        ok = undoCommand();
    }
    setUndone();
    if (!ok) {
        trace("    - omUndo::Command: undo of %s returned failure.  Marking invalid.\n", name());
        markInvalid();
    }
    return ok;
}

}  // namespace omUndo
