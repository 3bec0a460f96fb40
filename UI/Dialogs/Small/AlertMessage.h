#pragma once
// The alert message: a small modal dialog with a logo, a heading, a message and up to four buttons, with
// the caller's button texts or one of seven predefined button sets (kind 7 asks how to open a file:
// "Open", "Open as a Copy", "Cancel"). The caller reads the pressed button and the answer code after run.
// Main thread only.

#include "Base/String.h"
#include "UI/Dialogs/Framework/Win32Dialog.h"
#include "native/Types.h"

class TpDialogOwner;
class TpWin32AlertMessageDialog;

namespace native::Gdiplus {
class Bitmap;
}

class TpAlertMessageController {
public:
    virtual ~TpAlertMessageController() = default;
    // False, showing nothing, without a main window to show over.
    virtual bool run(TpDialogOwner* parentWindowController) = 0;
    virtual void close() = 0;

    // Custom buttons (kind 0): button 4 cleared; an empty text hides its button and those to its left.
    bool showAlert(TpDialogOwner* parentWindowController, const omString::IString& heading,
                   const omString::IString& message, int value, const omString::IString& button1,
                   const omString::IString& button2, const omString::IString& button3,
                   const omString::IString& extraText);
    // A predefined button set (kinds 1 to 7); the button texts are cleared.
    bool showAlertKind(TpDialogOwner* parentWindowController, const omString::IString& heading,
                       const omString::IString& message, int value, int kind, int secondValue,
                       const omString::IString& extraText);

    // The answer of a press of button index (0 to 3) for a kind; -1 where the kind gives none.
    static int answerCode(int kind, int buttonIndex);

    omString::IString heading;
    omString::IString message;
    int value = 0;
    omString::IString buttonTexts[4];
    omString::IString extraText;
    int kind = 0;
    int secondValue = 0;
    int result = 0;
    int pressedButton = -1;
};

class TpWinAlertMessageController final : public TpAlertMessageController {
public:
    TpWinAlertMessageController();
    ~TpWinAlertMessageController() override;

    // The process-wide controller, made on first use.
    static TpWinAlertMessageController& instance();

    bool run(TpDialogOwner* parentWindowController) override;
    // Ends the dialog with IDOK.
    void close() override;
    // Enabling also brings the dialog forward.
    void setEnabled(bool enabled);
    TpWin32AlertMessageDialog& dialog() { return *m_dialog; }

private:
    TpWin32AlertMessageDialog* m_dialog;
};

class TpWin32AlertMessageDialog final : public TpWin32Dialog {
public:
    static constexpr int kTemplate = 6523;
    static constexpr int kMessage = 6502;
    static constexpr int kHeading = 6505;
    static constexpr int kLogo = 6506;
    // Buttons 1 to 4, right to left.
    static constexpr int kButtons[4] = {6518, 6503, 6504, 6507};

    explicit TpWin32AlertMessageDialog(TpAlertMessageController* controller) : m_controller(controller) {}
    ~TpWin32AlertMessageDialog() override;

    native::INT_PTR onClose() override;
    native::INT_PTR onCommand(int code, int id) override;
    native::INT_PTR onInitDialog() override;
    native::INT_PTR onDrawItem(native::DRAWITEMSTRUCT* item) override;
    void onDpiChanged() override;

private:
    void loadLogo();
    void setUpButtons();

    TpAlertMessageController* m_controller;
    native::Gdiplus::Bitmap* m_logo = nullptr;
};
