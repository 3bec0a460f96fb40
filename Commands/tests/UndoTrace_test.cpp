// The undo trace: nothing is written until a file is opened; unnamed commands print as "(null)" in the
// do and undo lines and as "noname" elsewhere.

#include "Commands/Undo/UndoTrace.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "UndoTestSupport.h"

namespace {

// Passes a null name to get the placeholder texts, and leaves size() to the base class, which is
// where the 1024 bytes in the expected manager line come from.
class UnnamedCommand : public omUndo::Command {
public:
    explicit UnnamedCommand(omUndo::Group* group) : omUndo::Command(group, nullptr) {}
    bool doCommand() override { return true; }
    bool undoCommand() override { return true; }
};

TEST_F(UndoManagerTest, TheTraceFileGetsTheWalksOnceOpened) {
    EXPECT_FALSE(omUndo::tracing());
    const char* folder = std::getenv("TMPDIR");
    // The process id keeps test runs going on at the same time from sharing a file. A missing
    // TMPDIR must be caught first, since a std::string can't be built from null.
    const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/undo-trace-" +
                             std::to_string(getpid()) + ".txt";
    std::remove(path.c_str());
    ASSERT_TRUE(omUndo::setTraceFile(path.c_str()));
    EXPECT_TRUE(omUndo::tracing());
    // Group and command both go without a name, so each has to print its placeholder.
    new UnnamedCommand(manager->newGroup(nullptr, false, false));
    ASSERT_TRUE(manager->undoIt(nullptr));
    ASSERT_TRUE(manager->doIt(nullptr));
    manager->clearAllGroups();
    // A null path ends the tracing and returns false, as no file is open afterwards. This comes
    // before the file is read back.
    EXPECT_FALSE(omUndo::setTraceFile(nullptr));
    EXPECT_FALSE(omUndo::tracing());
    omUndo::trace("not written %d\n", 1);

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string trace = text.str();
    // With a start position of 0, rfind can match nowhere but at the beginning, so this checks
    // that the file starts with the separator.
    EXPECT_EQ(trace.rfind("\n------------------------------\n\n", 0), 0u);
    // Lines with an address are cut after "0x" because the digits differ from run to run. Each
    // text is searched for on its own, so their order is not checked.
    for (const char* line : {"omUndo::newGroup (noname, dynamic = 0)\n", "    omUndo::Command: new (noname, 0x",
                             "    - omUndo::Command: undoIt ((null), 0x", "    + omUndo::Command: doIt ((null), 0x",
                             "- omUndo::Manager: undoIt() - 1 groups, 1024 bytes used\n",
                             "omUndo::Manager: clearAllGroups()\n", "    omUndo::Command: delete (noname, 0x"}) {
        EXPECT_NE(trace.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(trace.find("not written"), std::string::npos);
    std::remove(path.c_str());
}

}  // namespace
