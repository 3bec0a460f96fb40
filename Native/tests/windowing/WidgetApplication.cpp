// One QApplication for the window tests, created before the first test (offscreen platform).
#include <QApplication>

#include <gtest/gtest.h>

#include "ThreadsEnded.h"

namespace {

class WidgetApplication : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = new QApplication(m_argc, m_argv);
    }
    void TearDown() override {
        delete m_app;
        qs_test::waitForOtherThreadsToEnd();
    }

private:
    int m_argc = 1;
    char m_name[24] = "qs-native-window-tests";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_app = nullptr;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new WidgetApplication);

}  // namespace
