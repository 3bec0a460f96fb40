#pragma once
// What the dialog tests share: a main frame window and its owner, the hooks filled with recorders,
// and a user who acts on the dialog that a modal run shows, one step after another.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Native/dialog/Controls.h"
#include "UI/Dialogs/Framework/DialogHooks.h"
#include "UI/Dialogs/Framework/Win32Dialog.h"
#include "native/Constants.h"
#include "native/Dialogs.h"
#include "native/Messages.h"
#include "native/Windows.h"

namespace dialog_fixture {

using namespace native;

inline LRESULT frameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

class FakeOwner : public TpDialogOwner {
public:
    FakeOwner() {
        static const bool registered = [] {
            WNDCLASSEXW c;
            c.lpfnWndProc = frameProcedure;
            c.lpszClassName = u"qs.test.Frame";
            return RegisterClassExW(&c) != 0;
        }();
        (void)registered;
        frame = CreateWindowExW(0, u"qs.test.Frame", u"frame", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                                nullptr, nullptr, nullptr);
        ShowWindow(frame, SW_SHOW);
    }
    ~FakeOwner() override { DestroyWindow(frame); }
    HWND mainFrameWindow() const override { return frame; }
    void setModalDialogController(TpAboutBoxController* controller) override {
        registrations.push_back(controller);
    }

    HWND frame = nullptr;
    std::vector<TpAboutBoxController*> registrations;
};

struct Hooks {
    static inline FakeOwner* owner = nullptr;
    static inline std::vector<bool> toolWindowCalls;
    static inline int supportRuns = 0;
    // The modal stack's begin (true) and end (false) calls with their windows.
    static inline std::vector<std::pair<bool, native::HWND>> modalCalls;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Hooks::owner = &owner;
        Hooks::toolWindowCalls.clear();
        Hooks::supportRuns = 0;
        TpDialogHooks& hooks = TpDialogHooks::instance();
        hooks.applicationOwner = [] { return static_cast<TpDialogOwner*>(Hooks::owner); };
        hooks.enableQtToolWindows = [](bool enable) { Hooks::toolWindowCalls.push_back(enable); };
        hooks.runSupportOptionsDialog = [] { ++Hooks::supportRuns; };
        Hooks::modalCalls.clear();
        hooks.beginModal = [](native::HWND w) { Hooks::modalCalls.emplace_back(true, w); };
        hooks.endModal = [](native::HWND w) { Hooks::modalCalls.emplace_back(false, w); };
    }
    void TearDown() override {
        ++generation();  // the test's scripts end with it
        // Hosts of destroyed windows go with the deferred deletions no event loop runs here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TpDialogHooks::instance() = TpDialogHooks{};
        Hooks::owner = nullptr;
    }

    // The user's steps on the dialog a modal run shows, each after the messages of the one before
    // are handled. A run that the steps leave open is cancelled, so that a failing test ends.
    using Step = std::function<void(HWND dialog)>;
    void script(std::vector<Step> steps, const char16_t* caption) {
        script(std::move(steps), [caption] { return shown(caption); });
    }
    void script(std::vector<Step> steps, std::function<HWND()> find) {
        auto shared = std::make_shared<std::vector<Step>>(std::move(steps));
        next(shared, 0, std::move(find), ++generation());
    }

    static HWND shown(const char16_t* caption) { return FindWindowW(kDialogClass, caption); }

    FakeOwner owner;

private:
    // A script ends when a later one starts: its dialog is gone, and the one it finds is another.
    static int& generation() {
        static int value = 0;
        return value;
    }
    void next(std::shared_ptr<std::vector<Step>> steps, std::size_t index, std::function<HWND()> find,
              int id) {
        QTimer::singleShot(10, [this, steps, index, find, id] {
            if (id != generation()) {
                return;  // what find() looks at may be gone with its test
            }
            const HWND dialog = find();
            if (dialog == nullptr || !IsWindowVisible(dialog)) {
                return;  // the run is over
            }
            if (index >= steps->size()) {
                ADD_FAILURE() << "the dialog stayed open after the last step";
                EndDialog(dialog, IDCANCEL);
                return;
            }
            (*steps)[index](dialog);
            next(steps, index + 1, find, id);
        });
    }
};

inline QLineEdit* edit(HWND dialog, int id) {
    return controlAs<QLineEdit>(GetDlgItem(dialog, id));
}

inline void click(HWND dialog, int id) {
    QTest::mouseClick(controlAs<QPushButton>(GetDlgItem(dialog, id)), Qt::LeftButton);
}

// The user leaves a field: it loses the focus.
inline void leave(HWND dialog, int id) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(controlWidget(GetDlgItem(dialog, id)), &out);
}

inline void retype(HWND dialog, int id, const char* text) {
    QLineEdit* field = edit(dialog, id);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

inline std::u16string text(HWND dialog, int id) {
    char16_t buffer[256];
    GetDlgItemTextW(dialog, id, buffer, 256);
    return buffer;
}

}  // namespace dialog_fixture
