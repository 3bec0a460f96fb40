// One QApplication for the brush windows. tests, created before the first test; the platform is
// the one the test's registration chose (offscreen, or xcb under Xvfb). The toolkit's fake main window
// goes before the application does.
#include <QApplication>

#include <clocale>

#include <gtest/gtest.h>

#include "Toolkit/Win32/WinFactory.h"

namespace {

class WidgetApplication : public ::testing::Environment {
public:
    void SetUp() override {
        m_app = new QApplication(m_argc, m_argv);
        // Numbers in files are always the "C" form, whatever the user's locale (the program does the same).
        std::setlocale(LC_NUMERIC, "C");
    }
    void TearDown() override {
        if (omUI::WinFactory* factory = omUI::WinFactory::instance()) {
            factory->releaseFakeMainWindow();
        }
        delete m_app;
    }

private:
    int m_argc = 1;
    char m_name[24] = "qs-brushpanes-tests";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_app = nullptr;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new WidgetApplication);

}  // namespace
