#pragma once
// A command that notes its do and undo in a shared journal, and a manager fixture that owns the
// current-manager slot for one test.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Commands/Undo/Undo.h"

struct Journal {
    std::set<std::string> applied;  // commands whose change is in effect
    std::string log;                // "+a-a+b" in order
    int deleted = 0;
};

class JournalCommand : public omUndo::Command {
public:
    // Constructed into the group; `run` makes the change at once, as the creators of commands do.
    JournalCommand(omUndo::Group* group, Journal& journal, std::string name, bool run = true,
                   std::uint64_t bytes = 16)
        : omUndo::Command(group, name.c_str()), m_journal(journal), m_name(std::move(name)), m_bytes(bytes) {
        if (run) {
            m_journal.applied.insert(m_name);
        }
    }
    ~JournalCommand() override { ++m_journal.deleted; }

    bool doCommand() override {
        if (failDo) {
            return false;
        }
        m_journal.applied.insert(m_name);
        m_journal.log += "+" + m_name;
        return true;
    }
    bool undoCommand() override {
        if (failUndo) {
            return false;
        }
        m_journal.applied.erase(m_name);
        m_journal.log += "-" + m_name;
        return true;
    }
    std::uint64_t size() override { return m_bytes; }

    bool failDo = false;
    bool failUndo = false;

private:
    Journal& m_journal;
    std::string m_name;
    std::uint64_t m_bytes;
};

class UndoManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = omUndo::createManager();
        omUndo::setCurrentManager(manager);
        omRTB::connect(manager->changedCallbacks, this, &UndoManagerTest::changed, trackingCallbacks);
    }
    void TearDown() override { omUndo::setCurrentManager(nullptr); }

    // A closed group holding one command per name, each already run.
    omUndo::Group* step(std::initializer_list<const char*> names, bool dynamic = false) {
        omUndo::Group* group = manager->newGroup("step", dynamic, false);
        for (const char* name : names) {
            new JournalCommand(group, journal, name);
        }
        return group;
    }
    std::string applied() const {
        std::string text;
        for (const std::string& name : journal.applied) {
            text += name;
        }
        return text;
    }

    void changed(bool) { ++changes; }

    omUndo::Manager* manager = nullptr;
    Journal journal;
    int changes = 0;
    CallbackList trackingCallbacks;
};
