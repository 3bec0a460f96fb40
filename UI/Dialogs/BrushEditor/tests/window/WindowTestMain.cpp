// One QApplication for the brush editor's window tests, created before the first test (offscreen). The
// Qt window manager's windows, which live for the whole program as in the program itself, go before it,
// and the toolkit's fake main window with them.
#include <QApplication>

#include <gtest/gtest.h>

#include "Toolkit/Win32/WinFactory.h"
#include "UI/Qt/QtWindowMgr.h"

namespace {

class WidgetApplication : public ::testing::Environment {
public:
    void SetUp() override { m_app = new QApplication(m_argc, m_argv); }
    void TearDown() override {
        TpQWindowMgr::instance()->closeAllWindows();
        if (omUI::WinFactory* factory = omUI::WinFactory::instance()) {
            factory->releaseFakeMainWindow();
        }
        delete m_app;
    }

private:
    int m_argc = 1;
    char m_name[32] = "qs-brusheditor-window-tests";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_app = nullptr;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new WidgetApplication);

}  // namespace
