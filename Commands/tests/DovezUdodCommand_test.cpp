// Paint undo records in the document's history, against a stand-in paint undo list, document and
// layer pane.

#include "Commands/Undo/DovezUdodCommand.h"

#include <algorithm>
#include <random>
#include <vector>

#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/Undo/LayerPaneController.h"
#include "PaintManager/CurrentLayerSync.h"
#include "PaintManager/PntUndoDatabase.h"
#include "UndoTestSupport.h"

namespace {

std::string g_paintLog;

// Records by handle, each undone or in effect, as the paint undo list keeps them.
class StandInUndoList : public PntUndoList {
public:
    struct Record {
        int handle;
        std::int64_t bytes;
        bool leavesRefresh;
        bool undone = false;
    };

    // A paint operation's record entering the list: appended, then handed to the callback.
    bool add(std::int64_t bytes = 1000, bool leavesRefresh = false) {
        records.push_back({nextHandle++, bytes, leavesRefresh});
        return onPaintUndoRecordAdded(records.back().handle);
    }
    Record* find(int handle) {
        auto it = std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.handle == handle; });
        return it != records.end() ? &*it : nullptr;
    }
    std::string state() const {
        std::string text;
        for (const Record& r : records) {
            text += (r.undone ? "-" : "+") + std::to_string(r.handle);
        }
        return text;
    }

    std::int64_t SizeOf(int handle) override {
        const Record* record = find(handle);
        return record != nullptr ? record->bytes : 0;
    }
    bool UndoByHandle(int handle, bool* refresh) override { return walk(handle, refresh, true); }
    bool RedoByHandle(int handle, bool* refresh) override { return walk(handle, refresh, false); }
    bool FlushUndoDatabase(int handle, bool archive) override {
        Record* record = find(handle);
        if (record == nullptr) {
            return false;
        }
        flushes += "f" + std::to_string(handle) + (archive ? "a" : "");
        const size_t at = size_t(record - records.data());
        if (archive && foldShare > 0 && at + 1 < records.size()) {
            // As a stroke record folds its pages into the next one: that one grows, and says so.
            records[at + 1].bytes += record->bytes * foldShare / 100;
            NoteResized(records[at + 1].handle);
        }
        records.erase(records.begin() + std::ptrdiff_t(at));
        return true;
    }

    std::vector<Record> records;
    std::string flushes;
    int nextHandle = 1;
    std::int64_t foldShare = 0;  // per cent of an archived record's bytes that go into the next record

private:
    bool walk(int handle, bool* refresh, bool undo) {
        Record* record = find(handle);
        g_paintLog += undo ? "U" : "R";
        if (record == nullptr) {
            return false;
        }
        record->undone = undo;
        if (record->leavesRefresh) {
            *refresh = true;
        }
        return true;
    }
};

// The document's change count, moved down while its undo or redo runs.
class CountingDocument : public TpPindleDocument {
public:
    void setModified(bool modified) override { count = !modified ? 0 : count + (walking ? -1 : 1); }
    bool isModified() const { return count != 0; }
    bool undo(bool* refresh) { return walk(refresh, true); }
    bool redo(bool* refresh) { return walk(refresh, false); }

    int count = 0;

private:
    bool walk(bool* refresh, bool undo) {
        walking = true;
        omUndo::Manager* manager = omUndo::currentManager();
        const bool ok = undo ? manager->undoIt(refresh) : manager->doIt(refresh);
        walking = false;
        return ok;
    }
    bool walking = false;
};

class RecordingPane : public TpLayerPaneController {
public:
    void blockUpdates(bool block, bool refreshWhenFree) override {
        log += block ? "B" : "u";
        log += refreshWhenFree ? "r" : "";
    }
    std::string log;
};

class DovezUdodTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_paintLog.clear();
        installedPntUndoList = &list;
        currentDocumentSlot()->document = &document;
        TpLayerPaneController::install(&pane);
        currentLayerSyncHook.SyncCurrentLayer = [](bool redraw, bool detach) {
            g_paintLog += redraw ? "S" : "s";
            g_paintLog += detach ? "!" : "";
        };
        currentLayerSyncHook.RefreshCurrentLayerStack = [] { g_paintLog += "F"; };
        manager = omUndo::createManager();
        omUndo::setCurrentManager(manager);
    }
    void TearDown() override {
        setCurrentUndoGroup(nullptr);
        omUndo::setCurrentManager(nullptr);
        EXPECT_TRUE(list.records.empty()) << "records left behind: " << list.state();
        currentLayerSyncHook = {};
        TpLayerPaneController::install(nullptr);
        currentDocumentSlot()->document = nullptr;
        installedPntUndoList = nullptr;
    }

    StandInUndoList list;
    CountingDocument document;
    RecordingPane pane;
    omUndo::Manager* manager = nullptr;
};

TEST_F(DovezUdodTest, AStrokeOutsideAnyGroupIsAStepOfItsOwn) {
    ASSERT_TRUE(list.add());
    ASSERT_EQ(manager->numGroups(false), 1);
    omUndo::Group* group = manager->groupAt(0);
    EXPECT_STREQ(group->name(), "GenericDovezUdod");
    ASSERT_EQ(group->numCommands(), 1);
    auto* command = dynamic_cast<TpDovezUdodCommand*>(group->commandAt(0));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->handle(), 1);
    EXPECT_STREQ(command->name(), "noname");

    ASSERT_TRUE(list.add());
    ASSERT_TRUE(document.undo(nullptr));
    EXPECT_EQ(list.state(), "+1-2");
    // Undo syncs the current layer with a redraw, redo without; only redo refreshes the stack after.
    EXPECT_EQ(g_paintLog, "SU");
    ASSERT_TRUE(document.redo(nullptr));
    EXPECT_EQ(list.state(), "+1+2");
    EXPECT_EQ(g_paintLog, "SUsRF");

    // A stroke after an undo deletes the undone step and releases its record (always asking for the
    // archive, which the list grants only to its oldest record).
    ASSERT_TRUE(document.undo(nullptr));
    ASSERT_TRUE(list.add());
    EXPECT_EQ(list.flushes, "f2a");
    EXPECT_EQ(list.state(), "+1+3");
    EXPECT_EQ(manager->numGroups(false), 2);
}

TEST_F(DovezUdodTest, RecordsMadeWhileAGroupIsCurrentJoinIt) {
    ASSERT_TRUE(list.add());
    omUndo::Group* merge = manager->newGroup("Merge Layers", false, false);
    setCurrentUndoGroupBlocking(merge);
    EXPECT_EQ(currentUndoGroup(), merge);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(list.add());
    }
    setCurrentUndoGroupBlocking(nullptr);
    EXPECT_EQ(pane.log, "Brur");
    EXPECT_EQ(merge->numCommands(), 3);
    EXPECT_EQ(manager->numGroups(false), 2);
    // One undo restores everything of the merge.
    ASSERT_TRUE(document.undo(nullptr));
    EXPECT_EQ(list.state(), "+1-2-3-4");
    ASSERT_TRUE(list.add());
    EXPECT_EQ(manager->numGroups(false), 2);
}

TEST_F(DovezUdodTest, TheChangeCountGoesUpOnTheStrokeAndDownOnEachWalk) {
    ASSERT_TRUE(list.add());
    EXPECT_EQ(document.count, 1);
    document.setModified(false);  // saved
    ASSERT_TRUE(list.add());
    EXPECT_EQ(document.count, 1);
    EXPECT_TRUE(document.isModified());
    ASSERT_TRUE(document.undo(nullptr));
    EXPECT_EQ(document.count, 0);
    EXPECT_FALSE(document.isModified());
    ASSERT_TRUE(document.redo(nullptr));
    EXPECT_EQ(document.count, -1);
    EXPECT_TRUE(document.isModified());
}

TEST_F(DovezUdodTest, RecordsThatLeaveTheRefreshToTheCallerSayItThroughTheWalk) {
    ASSERT_TRUE(list.add(10, true));
    bool refresh = false;
    ASSERT_TRUE(document.undo(&refresh));
    EXPECT_TRUE(refresh);
    ASSERT_TRUE(list.add(10, false));
    refresh = false;
    ASSERT_TRUE(document.undo(&refresh));
    EXPECT_FALSE(refresh);
}

TEST_F(DovezUdodTest, WithoutAManagerOrWithUndoOffTheRecordIsNotTaken) {
    manager->setMaxGroups(-1);
    EXPECT_FALSE(list.add());
    omUndo::setCurrentManager(nullptr);
    EXPECT_FALSE(list.add());
    EXPECT_EQ(document.count, 0);
    // The list keeps such records until it is cleared; nothing here will flush them.
    list.records.clear();
}

TEST_F(DovezUdodTest, HandleZeroIsSizedButNeverWalked) {
    omUndo::Group* group = manager->newGroup("g", false, false);
    auto* command = new TpDovezUdodCommand(group, nullptr, 0);
    EXPECT_EQ(command->size(), 40u);
    EXPECT_FALSE(command->doCommand());
    EXPECT_FALSE(command->undoCommand());
    EXPECT_EQ(g_paintLog, "");
}

TEST_F(DovezUdodTest, RecordSizesCountAgainstTheByteLimit) {
    manager->setMaxBytes(2500);
    ASSERT_TRUE(list.add(1000));
    EXPECT_EQ(manager->groupAt(0)->size(), 1040u);
    ASSERT_TRUE(list.add(1000));
    ASSERT_TRUE(list.add(1000));  // 2080 bytes before it: still within
    ASSERT_TRUE(list.add(1000));  // 3120 before it: the oldest step goes, archived as the oldest record
    EXPECT_EQ(manager->numGroups(false), 3);
    EXPECT_EQ(list.flushes, "f1a");
}

// Records of random sizes, each a step of its own, under a byte limit, where dropping the oldest record
// folds part of its bytes into the next one: the history keeps exactly the steps that weighing every kept
// record afresh before each drop would keep.
TEST_F(DovezUdodTest, TheByteLimitCountsTheGrowthOfFoldsAsAWholeRecountWould) {
    list.SetResizedCallback(onPaintUndoRecordResized);
    list.foldShare = 60;
    constexpr std::uint64_t kLimit = 40000;
    constexpr std::uint64_t kCommandBytes = 40;
    manager->setMaxBytes(std::int64_t(kLimit));
    std::vector<std::int64_t> model;  // the kept records' bytes, oldest first
    std::mt19937 random(12);
    for (int i = 0; i < 600; ++i) {
        const std::int64_t bytes = 200 + std::int64_t(random() % 9000);
        // The new record is in the list, and so can take a fold, before its command joins the history.
        model.push_back(bytes);
        const auto kept = [&] {
            std::uint64_t total = 0;
            for (size_t k = 0; k + 1 < model.size(); ++k) total += kCommandBytes + std::uint64_t(model[k]);
            return total;
        };
        for (;;) {
            std::uint64_t total = kept();
            if (total <= kLimit) break;
            bool deleted = false;
            while (total > kLimit && model.size() > 1) {
                const std::uint64_t gone = kCommandBytes + std::uint64_t(model.front());
                model[1] += model.front() * list.foldShare / 100;
                model.erase(model.begin());
                total = gone < total ? total - gone : 0;
                deleted = true;
            }
            if (!deleted) break;
        }
        ASSERT_TRUE(list.add(bytes));
        ASSERT_EQ(manager->numGroups(false), int(model.size())) << i;
        for (size_t k = 0; k < model.size(); ++k) {
            ASSERT_EQ(list.records[k].bytes, model[k]) << i << " record " << k;
        }
    }
}

TEST_F(DovezUdodTest, ARecordTheListLostFailsTheWalkAndClearsTheHistory) {
    ASSERT_TRUE(list.add());
    ASSERT_TRUE(list.add());
    list.records.pop_back();  // handle 2 is gone
    EXPECT_FALSE(document.undo(nullptr));
    EXPECT_EQ(manager->numGroups(false), 0);
    EXPECT_TRUE(list.records.empty());  // handle 1 was flushed with its group
    EXPECT_EQ(list.flushes, "f1a");
}

TEST_F(DovezUdodTest, ACurrentGroupTheManagerDeletesStopsBeingCurrent) {
    omUndo::Group* edit = manager->newGroup("Transform", false, true);
    setCurrentUndoGroup(edit);
    ASSERT_TRUE(list.add());
    manager->clearAllGroups();
    EXPECT_EQ(currentUndoGroup(), nullptr);
    // The next record makes a step of its own instead of reaching the freed group.
    ASSERT_TRUE(list.add());
    EXPECT_EQ(manager->numGroups(false), 1);
    EXPECT_STREQ(manager->groupAt(0)->name(), "GenericDovezUdod");
    EXPECT_EQ(pane.log, "");  // only the blocking form reaches the layer pane
}

TEST_F(DovezUdodTest, WithNoDocumentOpenRecordsStillJoinTheHistory) {
    currentDocumentSlot()->document = nullptr;
    ASSERT_TRUE(list.add());
    ASSERT_TRUE(manager->undoIt(nullptr));
    EXPECT_EQ(list.state(), "-1");
}

}  // namespace
