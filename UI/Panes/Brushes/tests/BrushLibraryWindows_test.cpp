// The brush library's controller, set groups and window over a small real library (SetA: a1 a2 a3,
// SetB "Mine": b1), with message boxes answered in place of the user.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>

#include <set>

#include <gtest/gtest.h>

#include "Brushes/Database/Sets/BrushPresetSet.h"
#include "Brushes/Management/BrushPackages.h"
#include "ManagerFixture.h"
#include "Tools/Brush/Brush.h"
#include "UI/Panes/Brushes/BrushGroup.h"
#include "UI/Panes/Brushes/BrushLibrary.h"
#include "UI/Panes/Brushes/BrushLibraryController.h"
#include "UI/Panes/Brushes/BrushPersistenceHandler.h"
#include "UI/Panes/Brushes/InstallBrushWindows.h"
#include "UI/Qt/DragScroll.h"
#include "native/MessageBox.h"

using namespace brushmanagertest;

namespace {

std::vector<std::string> g_boxes;
const char* g_press = "OK";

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
        manager().registerBrushCommands();
        native::setMessageBoxAnswerer(&answerBox);
        g_boxes.clear();
        g_press = "OK";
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
    ASSERT_TRUE(manager().newBrushSet(u"bAsIc", -1));
    std::uint32_t made = 0;
    ASSERT_TRUE(manager().newBrushCopy(command("a1"), 2, -1, false, made));
    manager().setCurrentBrushSet(manager().brushSet(0)->name);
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
    while (manager().brushCountInSet(0) < TpBrushLibraryManager::kBrushSetCapacity) {
        ASSERT_TRUE(manager().newBrushCopy(command("a1"), 0, -1, false, made));
    }
    TpBrush::setSelectedCommand(std::int32_t(command("a2")));
    controller().setSelectedSetIndex(0);
    controller().copyBrush();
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
        std::ofstream out(path);
        out << "not a package";
    }
    const std::size_t before = manager().brushSetCount();
    const int code = controller().importFile(u16(path), -1);
    EXPECT_NE(code, 0);
    EXPECT_EQ(manager().brushSetCount(), before);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], u8(brushImportMessage(code)));
    EXPECT_FALSE(controller().window() != nullptr && controller().window()->isVisible());
}

TEST_F(BrushLibraryWindows, DeletingABrushAsksAndCancelKeepsIt) {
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
    for (const auto& [width, columns] : {std::pair{363, 7}, {362, 6}, {363, 7}, {100, 1}}) {
        group.layoutForWidth(width, false);
        EXPECT_EQ(group.columns(), columns) << "width " << width;
    }
}

TEST(BrushSetFileName, ASetNameLosesSeparatorsAndControlCharactersAndStopsAt200) {
    const std::u16string long250(250, u'x');
    const struct {
        std::u16string name;
        std::u16string file;
    } rows[] = {{u"Inks", u"Inks"},
                {u"a/b\\c", u"abc"},
                {u"tab\there\nnow", u"tabherenow"},
                {u"del\x7f.", u"del."},
                {u"..", u".."},
                {u"Pinsel \u00e4\u00f6", u"Pinsel \u00e4\u00f6"},
                {long250, std::u16string(200, u'x')},
                {u"", u""}};
    for (const auto& row : rows) {
        EXPECT_EQ(std::u16string(brushFileNameFromSetName(omString::IString(row.name.c_str())).c_str()), row.file)
            << u8(omString::IString(row.name.c_str()));
    }
}

// The file dialogs' shared folder, remembered from each chosen file.
class RememberingHandler final : public TpBrushPersistenceHandler {
public:
    omString::IString answer;
    omString::IString openedIn;
    bool chooseImportFile(omString::IString& path) override { return choose(path); }
    bool chooseExportFile(omString::IString& path, const omString::IString&) override { return choose(path); }

private:
    bool choose(omString::IString& path) {
        openedIn = lastFolder();
        if (answer.isEmpty()) {
            return false;
        }
        path = answer;
        rememberFolderOf(path);
        return true;
    }
};

TEST(BrushFileDialogs, EachDialogOpensWhereTheLastChosenFileWasAndAResetForgetsIt) {
    RememberingHandler handler;
    handler.setLastFolder(omString::IString());
    struct Step {
        bool exporting;
        const char16_t* answer;
        const char* openedIn;
    } steps[] = {{false, u"/home/p/sets/Inks.qelbrushes", ""},
                 {true, u"/tmp/out/Mine.qelbrushes", "/home/p/sets"},
                 {false, u"", "/tmp/out"},  // cancelled: the folder stays
                 {false, u"/Top.qelbrushes", "/tmp/out"},
                 {true, u"", "/"}};
    for (const Step& step : steps) {
        handler.answer = omString::IString(step.answer);
        omString::IString path;
        const bool chosen = step.exporting ? handler.chooseExportFile(path, omString::IString(u"Mine"))
                                           : handler.chooseImportFile(path);
        EXPECT_EQ(chosen, !handler.answer.isEmpty());
        EXPECT_EQ(u8(handler.openedIn), step.openedIn) << u8(handler.answer);
    }
    handler.resetPreferences(1);
    EXPECT_EQ(u8(handler.lastFolder()), "/") << "brush settings keep the folder";
    handler.resetPreferences(8);
    EXPECT_EQ(u8(handler.lastFolder()), "");
}

// The library window shown, with a group per set.
class BrushLibraryShown : public BrushLibraryWindows {
protected:
    void SetUp() override {
        BrushLibraryWindows::SetUp();
        installBrushWindows();
        TpBrush::setSelectedCommand(std::int32_t(command("a1")));
        controller().setSelectedSetIndex(0);
        controller().openWindow();
        library = controller().library();
        ASSERT_NE(library, nullptr);
        library->setGeometry(300, 100, 384, 600);
        library->rebuildGroups();
        library->toggleRandomize(false);
        QApplication::processEvents();
        ASSERT_EQ(library->groups().size(), 2);
    }
    void TearDown() override {
        library->toggleRandomize(false);
        controller().closeWindow();
        BrushLibraryWindows::TearDown();
    }
    TpQBrushGroup* group(int i) const { return library->groups()[i]; }
    // The brush whose button the set's group shows checked; 0 for none.
    std::uint32_t checkedIn(int set) const {
        for (const TpQBrushItem* item : group(set)->items()) {
            if (item->isChecked()) {
                return std::uint32_t(item->brushId);
            }
        }
        return 0;
    }
    TpBrushLibrary* library = nullptr;
};

TEST_F(BrushLibraryShown, ADropLandsByTheGroupUnderThePointerOrAtAnEnd) {
    QWidget* viewport = library->scrollArea()->viewport();
    const QRect first = group(0)->geometry();
    const QRect second = group(1)->geometry();
    ASSERT_LT(second.bottom() + 10, viewport->height()) << "the list leaves room below its groups";
    QWidget* content = library->contentWidget();
    const int x = first.center().x();
    const struct {
        const char* where;
        QPoint global;
        int index;
        bool below;
    } rows[] = {
        {"above the list", viewport->mapToGlobal(QPoint(x, -5)), 0, false},
        {"below the list", viewport->mapToGlobal(QPoint(x, viewport->height() + 5)), 1, true},
        {"first group, top", content->mapToGlobal(QPoint(x, first.top() + 1)), 0, false},
        {"first group, middle", content->mapToGlobal(QPoint(x, first.top() + first.height() / 2)), 0, false},
        {"first group, lower half", content->mapToGlobal(QPoint(x, first.top() + first.height() / 2 + 1)), 1, false},
        {"last group, lower half", content->mapToGlobal(QPoint(x, second.bottom() - 1)), 1, true},
        {"under every group", content->mapToGlobal(QPoint(x, second.bottom() + 5)), -1, false},
    };
    for (const auto& row : rows) {
        bool below = true;
        EXPECT_EQ(library->dropPosition(row.global, &below), row.index) << row.where;
        EXPECT_EQ(below, row.below) << row.where;
    }
}

TEST_F(BrushLibraryShown, AnImportWithTheLibraryOpenShowsEveryGroupAtOnceAndScrollsToTheNewSet) {
    const std::string path = program.path() + "/SetA.qelbrushes";
    ASSERT_TRUE(manager().exportBrushSetToFile(0, u16(path)));
    library->resize(384, 300);
    QApplication::processEvents();
    for (int imported = 1; imported <= 3; ++imported) {
        SCOPED_TRACE(imported);
        ASSERT_EQ(controller().importFile(u16(path), -1), 0);
        ASSERT_EQ(library->groups().size(), 2 + imported);
        // Nothing between the import and these checks runs the event loop.
        for (TpQBrushGroup* g : library->groups()) {
            EXPECT_TRUE(g->isVisible()) << u8(g->name());
        }
        QScrollBar* bar = library->scrollArea()->verticalScrollBar();
        QTRY_VERIFY(!library->isScrollAnimating());
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), bar->maximum()) << "the new set at the end of the list is scrolled into view";
        EXPECT_EQ(controller().selectedSetIndex(), 1 + imported);
    }
}

TEST_F(BrushLibraryShown, RenamingASetTakesATrimmedNewNameAndRefusesAnEmptyOrTakenOne) {
    const struct {
        const char16_t* typed;
        const char* name;
        std::size_t boxes;
    } rows[] = {{u"  Inks ", "Inks", 0}, {u"Mine", "Inks", 1}, {u"   ", "Inks", 2}, {u"Inks", "Inks", 2}};
    for (const auto& row : rows) {
        TpQBrushNameEdit* field = group(0)->nameField();
        field->setFullText(QString::fromStdU16String(row.typed));
        QMetaObject::invokeMethod(group(0), "editGroupName");
        EXPECT_EQ(u8(manager().brushSetDisplayName(0)), row.name) << u8(omString::IString(row.typed));
        EXPECT_EQ(field->fullText().toStdString(), row.name);
        EXPECT_EQ(field->toolTip().toStdString(), row.name);
        EXPECT_EQ(g_boxes.size(), row.boxes);
    }
    EXPECT_EQ(u8(manager().brushSetDisplayName(1)), "Mine");
}

TEST_F(BrushLibraryShown, RandomizeKeepsABrushOfTheSetOrPicksOneAndEachStrokeDrawsAgain) {
    // The set holding the selected brush keeps it.
    library->toggleRandomize(true);
    EXPECT_TRUE(controller().isRandomizeOn());
    EXPECT_TRUE(group(0)->randomizeToggle()->isChecked());
    EXPECT_EQ(checkedIn(0), command("a1"));

    // After each stroke a brush of the set, each of the three in time.
    std::set<std::uint32_t> drawn;
    for (int stroke = 0; stroke < 200 && drawn.size() < 3; ++stroke) {
        controller().randomBrushAfterStroke();
        const std::uint32_t picked = checkedIn(0);
        ASSERT_NE(manager().setIndexOfCommand(picked), -1);
        EXPECT_EQ(manager().setIndexOfCommand(picked), 0);
        drawn.insert(picked);
        TpBrush::setSelectedCommand(std::int32_t(picked));
    }
    EXPECT_EQ(drawn.size(), 3u);
    EXPECT_TRUE(controller().isRandomizeOn());

    // A click on a brush turns it off; strokes then leave the brush alone.
    QMetaObject::invokeMethod(library, "ItemSelected", Q_ARG(TYPE_BRUSH_ID, TYPE_BRUSH_ID(command("a2"))));
    EXPECT_FALSE(controller().isRandomizeOn());
    EXPECT_FALSE(group(0)->randomizeToggle()->isChecked());
    TpBrush::setSelectedCommand(std::int32_t(command("a2")));
    controller().randomBrushAfterStroke();
    EXPECT_EQ(checkedIn(0), command("a2"));

    // On in a set without the selected brush, that set's one brush becomes selected at once.
    controller().setSelectedSetIndex(1);
    group(1)->setSelected(true);
    library->toggleRandomize(true);
    EXPECT_EQ(checkedIn(1), command("b1"));

    // A stroke with a brush of another set selects that set, which turns randomize off.
    TpBrush::setSelectedCommand(std::int32_t(command("a3")));
    controller().randomBrushAfterStroke();
    EXPECT_EQ(controller().selectedSetIndex(), 0);
    EXPECT_FALSE(controller().isRandomizeOn());
    EXPECT_EQ(manager().setIndexOfCommand(checkedIn(0)), 0);
}

}  // namespace
