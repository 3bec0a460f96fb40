// The module's start and end pair up: the engine's temporary folder it sets is its own text, replaced
// (not lost) by a later start and given back at the end.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "Brushes/Database/Library/BrushPresetDatabase.h"

namespace {

omString::IString& fixedId(omString::IString& out) {
    return out;
}

std::string temporaryFolder() {
    return sqlite3_temp_directory != nullptr ? std::string(sqlite3_temp_directory) : std::string("(none)");
}

}  // namespace

TEST(DatabaseModule, StartingAgainReplacesTheTemporaryFolderAndTheEndGivesItBack) {
    BrushPresetDatabase::initializeModule(&fixedId, "/tmp/qs-first");
    EXPECT_EQ(temporaryFolder(), "/tmp/qs-first");
    // A second start with a folder takes the place of the first (the old text is freed, not leaked).
    BrushPresetDatabase::initializeModule(&fixedId, "/tmp/qs-second");
    EXPECT_EQ(temporaryFolder(), "/tmp/qs-second");
    // A start without a folder leaves the one in place.
    BrushPresetDatabase::initializeModule(&fixedId, nullptr);
    EXPECT_EQ(temporaryFolder(), "/tmp/qs-second");

    BrushPresetDatabase::releaseModule();
    EXPECT_EQ(temporaryFolder(), "(none)");
    // Ending twice is harmless, and a start after the end sets the folder afresh.
    BrushPresetDatabase::releaseModule();
    BrushPresetDatabase::initializeModule(&fixedId, "/tmp/qs-third");
    EXPECT_EQ(temporaryFolder(), "/tmp/qs-third");
    BrushPresetDatabase::releaseModule();
    EXPECT_EQ(temporaryFolder(), "(none)");
}
