// One QApplication for the preferences tests under the offscreen platform, with the program's canvas
// limits; the marking menus, the application object and the toolkit's fake main window go before it.
#include <QApplication>

#include <gtest/gtest.h>

#include "PaintManager/Manager/PaintManager.h"
#include "Session/Application/Application.h"
#include "Session/Application/ApplicationSeams.h"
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
        // The marking-menu set and the application object leave the reset handlers' list while it exists.
        if (TpApplication::steps().deleteMarkingMenus) {
            TpApplication::steps().deleteMarkingMenus();
        }
        if (TpApplication::exists()) {
            TpApplication::instance()->shutdownApplication();
        }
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
