// One QApplication for the whole test program: the clipboard, bitmaps and file dialogs need the widget
// application. The tests run on Qt's offscreen platform.
#include <QApplication>

#include <clocale>

#include <gtest/gtest.h>

#include "windowing/ThreadsEnded.h"

namespace {

class WidgetApplication : public ::testing::Environment {
public:
    void SetUp() override {
        m_app = new QApplication(m_argc, m_argv);
        std::setlocale(LC_NUMERIC, "C");  // as the program does after creating the application
    }
    void TearDown() override {
        delete m_app;
        qs_test::waitForOtherThreadsToEnd();
    }

private:
    int m_argc = 1;
    char m_name[20] = "qs-platform-gui";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_app = nullptr;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new WidgetApplication);

}  // namespace
