#pragma once
// The brush manager over real library files for the editing and package tests: a factory library of
// two sets (SetA: a1 a2 a3, SetB: b1) with a factory icon and paper texture, preference folders below
// the application-data folder, a recording command item table, and a text picture of what the
// manager shows, to compare a manager with a fresh start from the same files.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../Database/tests/ComposedSetsFixture.h"
#include "Brushes/Management/BrushCmdsIO.h"
#include "Brushes/Management/BrushCommandMap.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Management/CommandItemTable.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "FileFormats/Framework/WinZIPFile.h"
#include "Image/Memory/KVMemoryImg.h"

namespace brushmanagertest {

using brushtest::u16;
using brushtest::u8;

class RecordingItems : public TpCommandItemRegistry {
public:
    void registerCommandItem(const TpBrushCommandInfo& item) override { items[item.id] = item; }
    void unregisterCommandItem(std::int32_t id) override { items.erase(id); }
    std::map<std::int32_t, TpBrushCommandInfo> items;
};

// An opaque w x h picture whose every byte tells its place, so flips, shifts and channel swaps show.
inline om::RefPtr<ilKVMemoryImg> pattern(int width, int height, int channels, int seed) {
    om::RefPtr<ilKVMemoryImg> made(new ilKVMemoryImg(width, height, 1, channels, ilUChar, ilInterleaved));
    EXPECT_EQ(made->validate(), 0);
    auto* p = static_cast<std::uint8_t*>(made->pixelData);
    for (int i = 0; i < width * height; ++i) {
        for (int c = 0; c < channels; ++c) {
            p[i * channels + c] = (channels == 4 && c == 3) ? 255 : std::uint8_t(seed + i * 7 + c * 61);
        }
    }
    return made;
}

// The picture's size and bytes as four 8-bit channels; "none" for none.
inline std::string pixelsOf(ilImage* image) {
    if (image == nullptr) {
        return "none";
    }
    image->validate();
    const int width = image->getWidth();
    const int height = image->getHeight();
    std::vector<std::uint8_t> bytes(std::size_t(width) * std::size_t(height) * 4);
    image->getTile(0, 0, 0, width, height, 1, bytes.data(), 0, 0, 0, width, height, 1, nullptr);
    return std::to_string(width) + "x" + std::to_string(height) + ":" + std::string(bytes.begin(), bytes.end());
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ManagerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        BrushPresetDatabase::initializeModule(&brushtest::countingIds, nullptr);
        installImageFileManager();
        installZIPFiles();
        TpBrushCommandMap::instance().clear();
        TpCommandItemRegistry::install(&items);
        std::filesystem::create_directories(program.path() + "/Presets");
        factoryFile = program.path() + "/Presets/brushes_noCopic.sqlite3";
        brushtest::makeLibraryFile(factoryFile, 103,
                                   "BEGIN;" + brushtest::factorySql({{"SetA", 1, {"a1", "a2", "a3"}}, {"SetB", 2, {"b1"}}}) +
                                       "UPDATE BrushSet SET personalizedName='Mine' WHERE uuid='SetB';COMMIT;");
        {
            BrushPresetDatabase factory;
            ASSERT_TRUE(factory.open(u16(factoryFile), omString::IString()));
            ASSERT_TRUE(factory.loadImages());
            omString::IString iconId(u"palette_custombrush");
            ASSERT_TRUE(factory.addIcon(pattern(4, 4, 4, 9).get(), pattern(8, 8, 4, 9).get(), iconId, u"Custom",
                                        false, 0));
            omString::IString textureId(u"Paper");
            ASSERT_TRUE(factory.addTexture(pattern(4, 4, 1, 100).get(), textureId, 2, 3, u"Paper", false));
            factory.close();
        }
        TpBrushLibraryManager::setProgramFolder(u16(program.path()));
        preferences = preferenceFolder("");
        userFolder = userFolderOf(preferences);
    }
    void TearDown() override {
        TpCommandItemRegistry::install(nullptr);
        TpBrushLibraryManager::setProgramFolder(omString::IString());
        TpBrushCommandMap::instance().clear();
        for (const std::string& folder : made) {
            std::filesystem::remove_all(folder);
        }
        BrushPresetDatabase::releaseModule();
    }

    // A preference folder of this test (emptied), named with the suffix.
    std::string preferenceFolder(const std::string& suffix) {
        const std::string name = std::string("qs-brushedit-tests/") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix;
        const std::string folder = userFolderOf(name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        made.push_back(folder);
        return name;
    }
    static std::string userFolderOf(const std::string& preferenceName) {
        TpBrushCmdsIO placement;
        EXPECT_TRUE(placement.setFolder(omOS::Filename(u16(preferenceName))));
        return u8(placement.file().directory());
    }

    std::unique_ptr<TpBrushLibraryManager> start(const std::string& preferenceName = std::string()) {
        auto manager = std::make_unique<TpBrushLibraryManager>();
        EXPECT_TRUE(manager->initializeLibrary(omOS::Filename(u16(preferenceName.empty() ? preferences : preferenceName))));
        return manager;
    }

    // Closes the manager, saving its command numbers, and starts a fresh one on the same files with the
    // command map read back from the file alone.
    std::unique_ptr<TpBrushLibraryManager> restart(std::unique_ptr<TpBrushLibraryManager> manager) {
        manager->saveBrushCommands(omOS::Filename(u16(preferences)));
        manager->close();
        manager.reset();
        TpBrushCommandMap::instance().clear();
        return start();
    }

    // Sets in order (display name, name) with their brushes (id, display name, command number).
    static std::string picture(TpBrushLibraryManager& manager) {
        std::string text;
        for (std::size_t s = 0; s < manager.brushSetCount(); ++s) {
            om::RefPtr<BrushPresetSet> set = manager.brushSet(s);
            text += u8(manager.brushSetDisplayName(s)) + " (" + u8(set->name) + "):";
            for (std::size_t b = 0; b < set->brushCount(); ++b) {
                om::RefPtr<BrushPreset> brush = set->brushAt(b);
                text += " " + (brush ? u8(brush->getId()) + "'" + u8(TpBrushLibraryManager::brushDisplayName(*brush)) +
                                           "'#" + std::to_string(manager.commandOfBrushAt(s, b))
                                     : std::string("?"));
            }
            text += "\n";
        }
        return text;
    }

    // Holds the write lock of a library file from another connection: every write of the library fails
    // at once (no busy wait is set) while reads go on.
    class WriteLock {
    public:
        explicit WriteLock(const std::string& file) {
            EXPECT_EQ(sqlite3_open(file.c_str(), &m_db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        ~WriteLock() {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(m_db);
        }

    private:
        sqlite3* m_db = nullptr;
    };

    std::string userFile() const { return userFolder + "/UserBrushes_v103.sqlite3"; }

    brushtest::TempFolder program;
    std::string factoryFile;
    std::string preferences;
    std::string userFolder;
    std::vector<std::string> made;
    RecordingItems items;
};

}  // namespace brushmanagertest
