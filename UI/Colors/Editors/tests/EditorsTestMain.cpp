// One QApplication for the colour editor's tests, made before the first test with shared OpenGL
// contexts, as the program makes it. The tool windows the tests made in the window manager's slots go
// before it, as at the program's shutdown, and so do the scenes they handed to the event loop.
#include <QApplication>

#include <gtest/gtest.h>

#include "Toolkit/Win32/WinFactory.h"
#include "UI/Qt/QtWindowMgr.h"

namespace {

class EditorsApplication : public ::testing::Environment {
public:
    void SetUp() override {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        m_app = new QApplication(m_argc, m_argv);
    }
    void TearDown() override {
        TpQWindowMgr::instance()->closeAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (omUI::WinFactory* factory = omUI::WinFactory::instance()) {
            factory->releaseFakeMainWindow();
        }
        delete m_app;
    }

private:
    int m_argc = 1;
    char m_name[24] = "qs-coloreditors-tests";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_app = nullptr;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new EditorsApplication);

}  // namespace
