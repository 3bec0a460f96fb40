// The brush library's controller, set groups and window over a small real library (SetA: a1 a2 a3,
// SetB "Mine": b1), with message boxes answered in place of the user.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "Brushes/Database/Sets/BrushPresetSet.h"
#include "Brushes/Management/BrushPackages.h"
#include "ManagerFixture.h"
#include "Tools/Brush/Brush.h"
#include "UI/Panes/Brushes/BrushGroup.h"
#include "UI/Panes/Brushes/BrushLibrary.h"
#include "UI/Panes/Brushes/BrushLibraryController.h"
#include "UI/Qt/DragScroll.h"
#include "native/MessageBox.h"

using namespace brushmanagertest;

namespace {

std::vector<std::string> g_boxes;
const char* g_press = "OK";

// Notes the text before it looks for the button, so a box is counted even when no label matches.
// The shortcut ampersand is removed, so "&OK" matches "OK".
QAbstractButton* answerBox(QMessageBox& box) {
    g_boxes.push_back(box.text().toStdString());
    for (QAbstractButton* button : box.buttons()) {
        if (button->text().remove(QLatin1Char('&')) == QLatin1String(g_press)) {
            return button;
        }
    }
    return nullptr;
}

class BrushLibraryWindows : public ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        ASSERT_TRUE(manager().initializeLibrary(omOS::Filename(u16(preferences))));
        // Comes after the library is open, and before any test looks up a brush's number through
        // command().
        manager().registerBrushCommands();
        native::setMessageBoxAnswerer(&answerBox);
        g_boxes.clear();
        g_press = "OK";
        // The controller is shared and outlives each test, so a selection left by the last one is
        // cleared; -1 means no set.
        controller().setSelectedSetIndex(-1);
    }
    void TearDown() override {
        native::setMessageBoxAnswerer(nullptr);
        manager().close();
        ManagerFixture::TearDown();
    }
    static TpBrushLibraryManager& manager() { return TpBrushLibraryManager::instance(); }
    static TpBrushLibraryController& controller() { return TpBrushLibraryController::instance(); }
    static std::uint32_t command(const char* id) { return TpBrushCommandMap::instance().commandForBrush(u16(id)); }
};

TEST_F(BrushLibraryWindows, ASetNamedBasicInAnyCaseThePinnedSetAndTheOnlySetWithBrushesStay) {
    // With -1 the set goes to the end: it becomes set 2, after SetA (0) and "Mine" (1).
    ASSERT_TRUE(manager().newBrushSet(u"bAsIc", -1));
    std::uint32_t made = 0;
    // With a brush of its own, the new set can be refused only for its name and not for being
    // empty.
    ASSERT_TRUE(manager().newBrushCopy(command("a1"), 2, -1, false, made));
    // Makes set 0 the pinned one, which is why its row below expects a refusal.
    manager().setCurrentBrushSet(manager().brushSet(0)->name);
    // Set 1 is the plain case that may go. Set 0 is pinned, set 2 has the kept name, -1 is no
    // selection and 7 is past the last set.
    struct Row {
        std::int64_t set;
        bool deletable;
    } rows[] = {{0, false}, {1, true}, {2, false}, {-1, false}, {7, false}};
    for (const Row& row : rows) {
        controller().setSelectedSetIndex(row.set);
        EXPECT_EQ(controller().canDeleteSet(), row.deletable) << "set " << row.set;
    }
    // Pinning: any existing set but the pinned one.
    controller().setSelectedSetIndex(0);
    EXPECT_FALSE(controller().canPinSet());
    controller().setSelectedSetIndex(1);
    EXPECT_TRUE(controller().canPinSet());
    // Built-in brush numbers are never deleted.
    EXPECT_FALSE(controller().canDeleteBrush(3));
    EXPECT_TRUE(controller().canDeleteBrush(std::int32_t(command("a2"))));
}

TEST_F(BrushLibraryWindows, CopyIntoAFullSetPutsTheCopyIntoANewSetRightAfterIt) {
    std::uint32_t made = 0;
    // Each pass adds one copy until the set is full. The ASSERT also ends the loop when a copy
    // fails, as the count would then never grow.
    while (manager().brushCountInSet(0) < TpBrushLibraryManager::kBrushSetCapacity) {
        ASSERT_TRUE(manager().newBrushCopy(command("a1"), 0, -1, false, made));
    }
    // copyBrush takes no arguments; it works on the selected command and the selected set, so both
    // are set first.
    TpBrush::setSelectedCommand(std::int32_t(command("a2")));
    controller().setSelectedSetIndex(0);
    controller().copyBrush();
    // Two sets become three: the new one takes index 1 and pushes "Mine" from 1 to 2.
    ASSERT_EQ(manager().brushSetCount(), 3u);
    EXPECT_EQ(manager().brushCountInSet(0), TpBrushLibraryManager::kBrushSetCapacity);
    ASSERT_EQ(manager().brushCountInSet(1), 1u) << "the copy goes into the new set after the full one";
    EXPECT_EQ(u8(manager().brushSetDisplayName(1)), "Set 01");
    EXPECT_EQ(u8(manager().brushNameForCommand(manager().commandOfBrushAt(1, 0))), "a2 copy");
    EXPECT_EQ(u8(manager().brushSetDisplayName(2)), "Mine");
}

TEST_F(BrushLibraryWindows, AFailedImportShowsTheManagersMessageAndChangesNothing) {
    const std::string path = program.path() + "/not-brushes.qelbrushes";
    {
        // The inner braces close the stream, so the text is on disk before the import reads it.
        std::ofstream out(path);
        out << "not a package";
    }
    const std::size_t before = manager().brushSetCount();
    const int code = controller().importFile(u16(path), -1);
    EXPECT_NE(code, 0);
    EXPECT_EQ(manager().brushSetCount(), before);
    ASSERT_EQ(g_boxes.size(), 1u);
    // The box must show the text that belongs to the returned code, not just some message.
    EXPECT_EQ(g_boxes[0], u8(brushImportMessage(code)));
    // A window that was never made is fine too; what must not happen is that a failed import shows
    // the library.
    EXPECT_FALSE(controller().window() != nullptr && controller().window()->isVisible());
}

TEST_F(BrushLibraryWindows, DeletingABrushAsksAndCancelKeepsIt) {
    // Fetched before the deletion, because the number is still needed afterwards to check that the
    // brush is in no set (-1).
    const std::uint32_t a2 = command("a2");
    g_press = "Cancel";
    EXPECT_FALSE(controller().deleteBrush(std::int32_t(a2)));
    EXPECT_EQ(manager().brushCountInSet(0), 3u);
    g_press = "OK";
    EXPECT_TRUE(controller().deleteBrush(std::int32_t(a2)));
    EXPECT_EQ(manager().brushCountInSet(0), 2u);
    EXPECT_EQ(manager().setIndexOfCommand(a2), -1);
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Are you sure you want to delete this brush?",
                                                 "Are you sure you want to delete this brush?"}));
}

TEST_F(BrushLibraryWindows, AGroupOf363PixelsHasSevenColumnsAndOf362Six) {
    std::vector<BrushSetEntry> sets;
    ASSERT_TRUE(manager().brushSetList(sets));
    TpQBrushGroup group;
    group.initFromSet(sets[0]);
    // The width 363 comes a second time after 362, so the layout is checked when it widens again
    // as well as when it narrows.
    for (const auto& [width, columns] : {std::pair{363, 7}, {362, 6}, {363, 7}, {100, 1}}) {
        group.layoutForWidth(width, false);
        EXPECT_EQ(group.columns(), columns) << "width " << width;
    }
}

}  // namespace
