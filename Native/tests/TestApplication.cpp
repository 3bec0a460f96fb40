// One QCoreApplication for the whole test program, created before the first test. Shared by the
// test programs of the layers above that need an event loop.
#include <QCoreApplication>

#include <clocale>

#include <gtest/gtest.h>

namespace {

class QtApplication : public ::testing::Environment {
public:
    void SetUp() override {
        m_app = new QCoreApplication(m_argc, m_argv);
        // As the program does at start-up: Qt took the whole locale from the environment, numbers
        // stay in the "C" form.
        std::setlocale(LC_NUMERIC, "C");
    }
    void TearDown() override { delete m_app; }

private:
    int m_argc = 1;
    char m_name[16] = "qs-tests";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication* m_app = nullptr;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new QtApplication);

}  // namespace
