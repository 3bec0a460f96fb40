#pragma once
// The factory brush library that the build makes beside the program (QS_FACTORY_LIBRARY), opened as the
// program opens it over a preferences folder of the test's own, with Round Brush the brush tool's brush.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Brushes/Management/BrushCmdsIO.h"
#include "Brushes/Management/BrushCommandMap.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Tools/Brush/Brush.h"

namespace brusheditortest {

constexpr int32_t kRoundBrushCommand = 20100;

inline omString::IString utf8Text(const std::string& s) { return omString::IString(s.c_str(), omString::kUTF8Encoding); }

// Empties the preferences folder (folder: its path), gives Round Brush its command there and points the
// brush library at the program's folder of the factory library.
inline void prepareFactoryLibraryFolder(const std::string& preferences, std::string& folder) {
    TpBrushCmdsIO placement;
    ASSERT_TRUE(placement.setFolder(omOS::Filename(utf8Text(preferences))));
    folder = placement.file().directory().asUTF8();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/brushCmds.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<commands version=\"1.0\">\n"
        << "  <command cmdId=\"" << kRoundBrushCommand << "\" brushId=\"Round Brush\"/>\n</commands>\n";
    TpBrushLibraryManager::setProgramFolder(
        utf8Text(std::filesystem::path(QS_FACTORY_LIBRARY).parent_path().parent_path().string()));
}

// Opens the library over the folder and makes Round Brush the brush tool's brush.
inline void openFactoryLibrary(const std::string& preferences) {
    TpBrushCommandMap::instance().clear();
    ASSERT_TRUE(TpBrushLibraryManager::instance().initializeLibrary(omOS::Filename(utf8Text(preferences))))
        << TpBrushLibraryManager::lastError().asUTF8();
    TpBrush::selectBrushCommand(kRoundBrushCommand);
    ASSERT_EQ(TpBrush::currentCommand(), kRoundBrushCommand);
}

}  // namespace brusheditortest
