// Brush and set editing through the brush manager: each edit shows the same after a restart, new
// brushes get command numbers and items, deletions take the items away, refused edits change nothing.

#include <gtest/gtest.h>

#include <functional>

#include "Brushes/Presets/BrushPreset.h"
#include "ManagerFixture.h"

using namespace brushmanagertest;
using omString::IString;

namespace {

class BrushEditing : public ManagerFixture {
protected:
    // The lookup goes to the shared command map, which hands out a number when the id has none
    // yet. The first call for an id therefore fixes its number, and the order of calls matters.
    static std::uint32_t command(TpBrushLibraryManager&, const char* id) {
        return TpBrushCommandMap::instance().commandForBrush(u16(id));
    }
};

TEST_F(BrushEditing, EveryEditShowsTheSameAfterARestart) {
    auto manager = start();
    // Registering first gives each factory brush its number and its item, so the item counts below
    // change by the edit alone.
    manager->registerBrushCommands();
    // The edits run one after another on the same library, and each expected text builds on the
    // one before. Adding, removing or reordering an entry changes the texts of all that follow.
    struct Edit {
        const char* label;
        std::function<bool(TpBrushLibraryManager&)> run;
        const char* expected;  // the sets afterwards, brushes as id'name'
    };
    // Declared outside the table because the lambdas capture it by reference: each one that makes
    // a brush writes the new command number here for the loop to check.
    std::uint32_t made = 0;
    // A position or anchor of -1 means the end of the set. With its last argument true,
    // copyBrushAfter names the copy Do-It-Yourself Brush; with false the name comes from the
    // source, as in a2 copy. The new set asks for the taken name Mine and gets Set 01, and moving
    // set 0 to 3 among three sets puts it last.
    const std::vector<Edit> edits = {
        {"copy to the end of another set",
         [&](TpBrushLibraryManager& m) { return m.newBrushCopy(command(m, "a1"), 1, -1, false, made); },
         "SetA name: a1 a2 a3 | Mine: b1 Custom_1'a1 copy'"},
        {"copy after an anchor",
         [&](TpBrushLibraryManager& m) { return m.copyBrushAfter(command(m, "a2"), made, 0, command(m, "a1"), false); },
         "SetA name: a1 Custom_2'a2 copy' a2 a3 | Mine: b1 Custom_1'a1 copy'"},
        {"copy after the last brush",
         [&](TpBrushLibraryManager& m) { return m.copyBrushAfter(command(m, "b1"), made, 0, command(m, "a3"), true); },
         "SetA name: a1 Custom_2'a2 copy' a2 a3 Custom_3'Do-It-Yourself Brush' | Mine: b1 Custom_1'a1 copy'"},
        {"new do-it-yourself brush after an anchor",
         [&](TpBrushLibraryManager& m) { return m.newCustomBrush(BrushPreset::kSmear, 1, command(m, "b1"), made); },
         "SetA name: a1 Custom_2'a2 copy' a2 a3 Custom_3'Do-It-Yourself Brush' | Mine: b1 Custom_4'Do-It-Yourself "
         "Brush' Custom_1'a1 copy'"},
        {"delete a brush", [&](TpBrushLibraryManager& m) { return m.deleteBrush(command(m, "a2")); },
         "SetA name: a1 Custom_2'a2 copy' a3 Custom_3'Do-It-Yourself Brush' | Mine: b1 Custom_4'Do-It-Yourself "
         "Brush' Custom_1'a1 copy'"},
        {"move a brush before an anchor of another set",
         [&](TpBrushLibraryManager& m) { return m.moveBrush(command(m, "a3"), 1, command(m, "b1")); },
         "SetA name: a1 Custom_2'a2 copy' Custom_3'Do-It-Yourself Brush' | Mine: a3 b1 Custom_4'Do-It-Yourself "
         "Brush' Custom_1'a1 copy'"},
        {"move a brush to the end", [&](TpBrushLibraryManager& m) { return m.moveBrush(command(m, "a1"), 1, -1); },
         "SetA name: Custom_2'a2 copy' Custom_3'Do-It-Yourself Brush' | Mine: a3 b1 Custom_4'Do-It-Yourself Brush' "
         "Custom_1'a1 copy' a1"},
        {"new set at the front", [&](TpBrushLibraryManager& m) { return m.newBrushSet(u"Mine", 0); },
         "Set 01: | SetA name: Custom_2'a2 copy' Custom_3'Do-It-Yourself Brush' | Mine: a3 b1 "
         "Custom_4'Do-It-Yourself Brush' Custom_1'a1 copy' a1"},
        {"move a set", [&](TpBrushLibraryManager& m) { return m.moveBrushSet(0, 3); },
         "SetA name: Custom_2'a2 copy' Custom_3'Do-It-Yourself Brush' | Mine: a3 b1 Custom_4'Do-It-Yourself Brush' "
         "Custom_1'a1 copy' a1 | Set 01:"},
        {"rename a factory set",
         [&](TpBrushLibraryManager& m) {
             // Renaming returns nothing, so the lambda reports success itself and the expected
             // text is the real check.
             m.renameBrushSet(0, u"Renamed");
             return true;
         },
         "Renamed: Custom_2'a2 copy' Custom_3'Do-It-Yourself Brush' | Mine: a3 b1 Custom_4'Do-It-Yourself Brush' "
         "Custom_1'a1 copy' a1 | Set 01:"},
        {"delete a set with its brushes", [&](TpBrushLibraryManager& m) { return m.deleteBrushSet(0); },
         "Mine: a3 b1 Custom_4'Do-It-Yourself Brush' Custom_1'a1 copy' a1 | Set 01:"},
    };
    // Generated ids are shown as Custom_1, Custom_2, ... in the order the edits made them.
    std::map<std::string, std::string> labels;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.label);
        // Reset for each edit, so that a number from the edit before is not taken for a new brush.
        made = 0;
        const std::size_t itemsBefore = items.items.size();
        ASSERT_TRUE(edit.run(*manager));
        if (made != 0 && manager->brushForCommand(made)) {
            // The right side is evaluated before the new key is inserted, as C++17 orders
            // assignments, so the size does not count it yet: the first brush made becomes
            // Custom_1.
            labels[u8(manager->brushForCommand(made)->getId())] = "Custom_" + std::to_string(labels.size() + 1);
        }
        // The short form: names only where a brush has a personalized one.
        std::string shown;
        for (std::size_t s = 0; s < manager->brushSetCount(); ++s) {
            om::RefPtr<BrushPresetSet> set = manager->brushSet(s);
            shown += (s ? " | " : "") + u8(manager->brushSetDisplayName(s)) + ":";
            for (std::size_t b = 0; b < set->brushCount(); ++b) {
                om::RefPtr<BrushPreset> brush = set->brushAt(b);
                // Generated ids differ from the readable ones in the factory library, so they are
                // replaced by their labels. Ids without a label are shown as they are.
                const auto label = labels.find(u8(brush->getId()));
                shown += " " + (label != labels.end() ? label->second : u8(brush->getId()));
                if (!brush->getPersonalizedName().isEmpty()) {
                    shown += "'" + u8(brush->getPersonalizedName()) + "'";
                }
            }
        }
        EXPECT_EQ(shown, edit.expected);
        if (made != 0) {
            // A new brush: a number of the map's own range, bound to its id, and a registered item.
            EXPECT_GE(made, TpBrushCommandMap::kFirstCommand);
            ASSERT_TRUE(manager->brushForCommand(made));
            ASSERT_EQ(items.items.count(std::int32_t(made)), 1u);
            EXPECT_EQ(u8(items.items.at(std::int32_t(made)).name),
                      u8(TpBrushLibraryManager::brushDisplayName(*manager->brushForCommand(made))));
            // Exactly one item more: the new brush is registered, and registering it neither drops
            // nor doubles another.
            EXPECT_EQ(items.items.size(), itemsBefore + 1);
        }
        // The state is taken before the restart and compared with what the new manager reads from
        // disk, so an edit that changed memory alone would fail here.
        const std::string before = picture(*manager);
        manager = restart(std::move(manager));
        EXPECT_EQ(picture(*manager), before);
        // The next edit runs on the new manager, so its brushes need their items before the next
        // count is taken.
        manager->registerBrushCommands();
    }
}

TEST_F(BrushEditing, DeletionsTakeTheCommandItemsAway) {
    auto manager = start();
    manager->registerBrushCommands();
    const std::uint32_t a2 = command(*manager, "a2");
    const std::uint32_t b1 = command(*manager, "b1");
    ASSERT_TRUE(items.items.count(std::int32_t(a2)));
    EXPECT_TRUE(manager->deleteBrush(a2));
    EXPECT_FALSE(items.items.count(std::int32_t(a2)));
    EXPECT_EQ(u8(TpBrushCommandMap::instance().brushForCommand(a2)), "a2");  // the map keeps its entry
    // A number that belongs to no brush is refused, not ignored with a success.
    EXPECT_FALSE(manager->deleteBrush(99999));

    // Items the menus know under another id go by that id.
    static std::uint32_t remapped = 0;
    remapped = b1;
    TpCommandItemTable::installBrushCommandLookup([](std::uint32_t number, std::uint32_t& id) {
        // The id is written even when the answer is false, so users of the lookup must go by the
        // result and not by the output.
        id = 4242;
        return number == remapped;
    });
    manager->registerBrushCommands();
    ASSERT_TRUE(items.items.count(4242));
    EXPECT_TRUE(manager->deleteBrushSet(1));
    // The lookup is shared by the whole process, so it is taken out as soon as the deletion has
    // used it, before the checks.
    TpCommandItemTable::installBrushCommandLookup(nullptr);
    EXPECT_FALSE(items.items.count(4242));
    EXPECT_EQ(manager->brushSetCount(), 1u);
}

TEST_F(BrushEditing, RefusedEditsChangeNeitherTheLibraryNorTheItems) {
    auto manager = start();
    // Numbers out of set order, so that numbering afresh would show.
    const std::uint32_t b1 = command(*manager, "b1");
    manager->registerBrushCommands();
    const auto itemsBefore = items.items.size();
    const std::string before = picture(*manager);
    const std::uint32_t a1 = command(*manager, "a1");
    std::uint32_t made = 0;
    {
        // While the lock is held the library cannot write its user file, so each edit in this
        // block fails at the store. The block ends the lock before the restart needs the file.
        WriteLock lock(userFile());
        EXPECT_FALSE(manager->deleteBrushSet(0));
        EXPECT_FALSE(manager->deleteBrush(a1));
        EXPECT_FALSE(manager->newBrushCopy(a1, 0, -1, false, made));
        EXPECT_FALSE(manager->newCustomBrush(BrushPreset::kSmear, 0, a1, made));
        // Renaming reports nothing, so the comparison at the end of the block has to show that the
        // old name stayed.
        manager->renameBrushSet(0, u"Not kept");
        // A reset the library refuses keeps every number and item.
        manager->resetBrushLibrary();
        EXPECT_EQ(picture(*manager), before);
    }
    // Refused creations leave the output at 0, so a caller cannot mistake it for the number of a
    // new brush.
    EXPECT_EQ(made, 0u);
    EXPECT_EQ(items.items.size(), itemsBefore);
    EXPECT_EQ(command(*manager, "a1"), a1);
    EXPECT_EQ(command(*manager, "b1"), b1);
    // Numbering afresh in set order would have given 10000 to a1, so this catches a refused reset
    // that cleared the map anyway.
    EXPECT_EQ(b1, TpBrushCommandMap::kFirstCommand);
    manager = restart(std::move(manager));
    EXPECT_EQ(picture(*manager), before);

    // Missing sets and brushes.
    EXPECT_FALSE(manager->newBrushCopy(99999, 0, -1, false, made));
    EXPECT_FALSE(manager->newBrushCopy(a1, 7, -1, false, made));
    EXPECT_FALSE(manager->moveBrush(a1, 7, -1));
    // A missing anchor refuses the move instead of falling back to the end of the set, which is
    // what -1 asks for.
    EXPECT_FALSE(manager->moveBrush(a1, 1, 99999));
    EXPECT_FALSE(manager->deleteBrushSet(7));
    // A manager that has opened no library must refuse edits as well.
    TpBrushLibraryManager none;
    EXPECT_FALSE(none.newBrushSet(u"x", -1));
    EXPECT_FALSE(none.moveBrushSet(0, 1));
    EXPECT_FALSE(none.saveBrush(nullptr));
}

TEST_F(BrushEditing, ResetNumbersTheFactoryBrushesAfresh) {
    auto manager = start();
    manager->registerBrushCommands();
    std::uint32_t made = 0;
    ASSERT_TRUE(manager->newBrushCopy(command(*manager, "a1"), 0, -1, false, made));
    ASSERT_TRUE(manager->newBrushSet(u"Extra", -1));
    // While reloading is set, a reset does nothing: the two factory sets and Extra are still
    // there, three in all.
    manager->setReloading(true);
    manager->resetBrushLibrary();
    EXPECT_EQ(manager->brushSetCount(), 3u);
    manager->setReloading(false);

    manager->resetBrushLibrary();
    // Now the added set and the copied brush are gone, and with them the copy's item. The two
    // factory sets with their four brushes remain.
    EXPECT_EQ(manager->brushSetCount(), 2u);
    EXPECT_EQ(manager->totalBrushCount(), 4u);
    EXPECT_FALSE(items.items.count(std::int32_t(made)));
    // Numbers start again at 10000, in set order, each with its item.
    std::vector<std::int32_t> ids;
    // The map is walked in ascending order of its keys, so the list needs no sorting before the
    // comparison.
    for (const auto& [id, item] : items.items) {
        ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t>{10000, 10001, 10002, 10003}));
    EXPECT_EQ(u8(TpBrushCommandMap::instance().brushForCommand(10000)), "a1");
    const std::string before = picture(*manager);
    manager = restart(std::move(manager));
    EXPECT_EQ(picture(*manager), before);
}

TEST_F(BrushEditing, SetNamesBasicSetAndCapacity) {
    auto manager = start();
    // Taking 01 and 03 leaves 02 as the first free default name, so the search must fill gaps and
    // not count sets.
    ASSERT_TRUE(manager->library()->addBrushSet(u"x1", u"Set 01", u"S1", -1, -1));
    ASSERT_TRUE(manager->library()->addBrushSet(u"x3", u"Set 03", u"S3", -1, -1));
    ASSERT_TRUE(manager->library()->addBrushSet(u"bASIC", u"", u"SB", -1, -1));
    struct Case {
        const char16_t* wanted;
        const char* answer;
    } const cases[] = {{u"", "Set 02"}, {u"Set 03", "Set 02"}, {u"Fresh", "Fresh"}, {u"Mine", "Set 02"},
                       {u"SetA name", "Set 02"}, {u"x1", "Set 02"}};
    // A wanted name is kept only if no set has it, whether as its personalized name, like Mine, or
    // as its other name, like SetA name and x1. An empty or taken wish falls back to the first
    // free Set number.
    for (const Case& c : cases) {
        EXPECT_EQ(u8(manager->uniqueSetName(c.wanted)), c.answer) << u8(c.wanted);
    }
    EXPECT_TRUE(manager->isNotBasicSet(0));
    // Index 4 is the set added last, so its name is recognized in any letter case. Index 5 has no
    // set and gives false too, so false alone does not prove a basic set.
    EXPECT_FALSE(manager->isNotBasicSet(4));
    EXPECT_FALSE(manager->isNotBasicSet(5));

    // 35 brushes are not a full set, 36 are; an index without a set is not full.
    std::uint32_t made = 0;
    // Set 2 was added empty above, so the loop fills it to exactly one below the limit.
    while (manager->brushCountInSet(2) < 35) {
        ASSERT_TRUE(manager->newCustomBrush(BrushPreset::kSmear, 2, 0, made));
    }
    EXPECT_FALSE(manager->isBrushSetFull(2));
    ASSERT_TRUE(manager->newCustomBrush(BrushPreset::kSmear, 2, 0, made));
    EXPECT_TRUE(manager->isBrushSetFull(2));
    EXPECT_FALSE(manager->isBrushSetFull(9));
}

TEST_F(BrushEditing, SaveBrushWritesThroughItsTable) {
    auto manager = start();
    om::RefPtr<BrushPreset> brush = manager->brushForCommand(command(*manager, "a1"));
    ASSERT_TRUE(brush);
    // This changes the object in memory. The restart below shows that saveBrush, and not the
    // setter, carried it to the file.
    brush->setPersonalizedName(u"Edited");
    EXPECT_TRUE(manager->saveBrush(brush.get()));
    EXPECT_FALSE(manager->saveBrush(nullptr));
    manager = restart(std::move(manager));
    EXPECT_EQ(u8(manager->brushNameForCommand(command(*manager, "a1"))), "Edited");
}

}  // namespace
