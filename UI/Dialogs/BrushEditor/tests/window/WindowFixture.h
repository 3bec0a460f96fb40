#pragma once
// The brush editor's window over the factory brush library in a folder of the test's own: the library
// opened as the program opens it, Round Brush the brush tool's brush, the window made by the Qt window
// manager's maker and opened through the controller. Message boxes are recorded and answered from a
// queue (empty: the default button); the brush library's saves may be made to fail.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Management/BrushCommandMap.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Presets/BrushPreset.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "FileFormats/Framework/WinZIPFile.h"
#include "BrushRendering/WorkerPool.h"
#include "Native/tests/EventLoop.h"
#include "Tools/Brush/Brush.h"
#include "UI/Dialogs/BrushEditor/BrushEditorController.h"
#include "UI/Dialogs/BrushEditor/BrushEditorDialog.h"
#include "UI/Dialogs/BrushEditor/BrushEditorServices.h"
#include "UI/Dialogs/BrushEditor/tests/FactoryLibraryFolder.h"
#include "UI/Qt/QtWindowMgr.h"

namespace brusheditorwindowtest {

using omString::IString;

inline IString wide(const std::string& s) { return IString(s.c_str(), omString::kUTF8Encoding); }
inline std::string narrow(const IString& s) { return s.asUTF8(); }

inline IString& testIds(IString& out) {
    static int next = 0;
    out.sprintf(u"7E572000%08X%08X%08X", 0, 0, ++next);
    return out;
}

constexpr int32_t kRoundBrush = brusheditortest::kRoundBrushCommand;

// The program's services, with message boxes recorded and answered, and saves that can fail.
struct WindowServices : TpBrushEditorServices {
    WindowServices() { install(this); }
    ~WindowServices() override { install(nullptr); }
    int32_t messageBox(const IString& text, const IString& details, int32_t, int32_t, int32_t defaultButton) override {
        messages.push_back(narrow(text) + (details.isEmpty() ? "" : " | " + narrow(details)));
        if (answers.empty()) {
            return defaultButton;
        }
        const int32_t answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool saveBrush(BrushPreset* brush) override {
        ++saves;
        return !failSaves && TpBrushEditorServices::saveBrush(brush);
    }
    bool chooseImageFile(IString& path) override {
        if (chosenFile.empty()) {
            return false;
        }
        path = wide(chosenFile);
        return true;
    }
    std::vector<std::string> messages;
    std::deque<int32_t> answers;
    bool failSaves = false;
    int saves = 0;
    std::string chosenFile;
};

class WindowFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        BrushPresetDatabase::initializeModule(&testIds, nullptr);
        // Pictures are read and written through the program's image-file manager.
        installImageFileManager();
        installZIPFiles();
        installBrushEditorWindow();
    }
    static void TearDownTestSuite() {
        BrushPresetDatabase::releaseModule();
        npc::WorkerPool::instance().stop();
    }

    void SetUp() override {
        brusheditortest::prepareFactoryLibraryFolder(kPreferences, folder);
        if (!HasFatalFailure()) {
            brusheditortest::openFactoryLibrary(kPreferences);
        }
        if (HasFatalFailure()) {
            return;
        }
        controller().openWindow();
        ASSERT_NE(dialog(), nullptr);
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        controller().closeWindow();
        if (controller().isSavePending()) {
            controller().saveEditedBrush();
        }
        TpBrushLibraryManager::instance().close();
        TpBrushCommandMap::instance().clear();
        TpBrush::resetProcessState();
        TpBrushLibraryManager::setProgramFolder(IString());
        std::filesystem::remove_all(folder);
    }

    static TpQBrushEditorDialogController& controller() { return TpQBrushEditorDialogController::instance(); }
    static TpQBrushEditorDialog* dialog() {
        return dynamic_cast<TpQBrushEditorDialog*>(TpQWindowMgr::instance()->brushEditorDialog());
    }
    static om::RefPtr<BrushPreset> libraryBrush() {
        return TpBrushLibraryManager::instance().brushForCommand(kRoundBrush);
    }

    const std::string kPreferences = "qs-brusheditor-window-" + std::to_string(getpid());
    std::string folder;
    WindowServices services;
};

}  // namespace brusheditorwindowtest
