// One QApplication for the preferences tests under the offscreen platform; the toolkit's fake main
// window goes before the application does.
#include <QApplication>

#include <gtest/gtest.h>

#include "PaintManager/Manager/PaintManager.h"
#include "Toolkit/Win32/WinFactory.h"

namespace {

class WidgetApplication : public ::testing::Environment {
public:
    void SetUp() override {
        m_app = new QApplication(m_argc, m_argv);
        // The program's canvas limits.
        PaintManager::Instance().SetCanvasSizeLimits(30000, 100000000);
    }
    void TearDown() override {
        if (omUI::WinFactory* factory = omUI::WinFactory::instance()) {
            factory->releaseFakeMainWindow();
        }
        delete m_app;
    }

private:
    int m_argc = 1;
    char m_name[24] = "qs-preferences-tests";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_app = nullptr;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new WidgetApplication);

}  // namespace
