// One QApplication for the small windows' tests, created before the first test (offscreen platform).
// Numbers in files take the "C" form whatever the user's locale, as in the program.
#include <QApplication>

#include <clocale>

#include <gtest/gtest.h>

#include "windowing/ThreadsEnded.h"

namespace {

class SmallApplication : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = new QApplication(m_argc, m_argv);
        std::setlocale(LC_NUMERIC, "C");
    }
    void TearDown() override {
        delete m_app;
        qs_test::waitForOtherThreadsToEnd();
    }

private:
    int m_argc = 1;
    char m_name[24] = "qs-smalldialogs-tests";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_app = nullptr;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new SmallApplication);

}  // namespace
