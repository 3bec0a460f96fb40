// One QApplication for the whole test program, named as the program names itself (the import folder
// of the preference backup lies in the application's own data location). Offscreen platform.
#include <QApplication>
#include <QLoggingCategory>

#include <clocale>

#include <gtest/gtest.h>

#include "Base/ProductInfo.h"
#include "windowing/ThreadsEnded.h"

namespace {

class WidgetApplication : public ::testing::Environment {
public:
    void SetUp() override {
        QCoreApplication::setOrganizationName(QString::fromUtf8(omProduct::kOrganisationName));
        QCoreApplication::setApplicationName(QString::fromUtf8(omProduct::kApplicationName));
        m_app = new QApplication(m_argc, m_argv);
        std::setlocale(LC_NUMERIC, "C");  // as the program does after creating the application
        QLoggingCategory::setFilterRules(QStringLiteral("preferences.importexport.debug=false"));
    }
    void TearDown() override {
        delete m_app;
        qs_test::waitForOtherThreadsToEnd();
    }

private:
    int m_argc = 1;
    char m_name[20] = "qs-xml-gui";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_app = nullptr;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new WidgetApplication);

}  // namespace
