/*
 * Shows a modal alert with a heading, a message and up to four buttons, and turns the pressed
 * button into an answer code. The portable controller first stores the texts and the kind in its
 * fields, then calls run, which opens the dialog. The dialog reads those fields while it
 * initialises and writes pressedButton and result back on a click, so they must be filled before
 * run and read after it. One shared controller owns the dialog, and the dialog owns its logo
 * bitmap.
 */
#include "UI/Dialogs/Small/AlertMessage.h"

#include "Platform/WinResourceManager.h"
#include "UI/Dialogs/Framework/DialogHooks.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Dialogs/Small/SmallText.h"
#include "native/Constants.h"
#include "native/Dialogs.h"
#include "native/Gdiplus.h"
#include "native/Windows.h"

using namespace native;
using omString::IString;

namespace {

// The answer of each button by kind; -1 leaves the answer as it was.
constexpr int kAnswers[8][4] = {
    {-1, -1, -1, -1},  // custom buttons
    {1, -1, -1, -1},   {2, 1, -1, -1}, {4, 3, -1, -1}, {2, 4, 3, -1},
    {6, 7, 2, -1},     {2, 5, -1, -1}, {2, 9, 8, -1},
};

}  // namespace

// ---- the portable controller ------------------------------------------------------------------------------

bool TpAlertMessageController::showAlert(TpDialogOwner* parentWindowController, const IString& headingText,
                                         const IString& messageText, int number, const IString& button1,
                                         const IString& button2, const IString& button3, const IString& extra) {
    heading = headingText;
    message = messageText;
    value = number;
    buttonTexts[0] = button1;
    buttonTexts[1] = button2;
    buttonTexts[2] = button3;
    buttonTexts[3] = IString();
    extraText = extra;
    // Kind 0 means the caller's own button texts. Its answers are all -1, so result stays
    // untouched and pressedButton carries the outcome.
    kind = 0;
    pressedButton = -1;
    return run(parentWindowController);
}

bool TpAlertMessageController::showAlertKind(TpDialogOwner* parentWindowController, const IString& headingText,
                                             const IString& messageText, int number, int buttonKind, int second,
                                             const IString& extra) {
    heading = headingText;
    message = messageText;
    value = number;
    kind = buttonKind;
    secondValue = second;
    extraText = extra;
    // Texts left from an earlier alert are cleared, because the controller is reused.
    for (IString& text : buttonTexts) {
        text = IString();
    }
    // Stays -1 when the dialog is closed without one of its buttons.
    pressedButton = -1;
    return run(parentWindowController);
}

// Looks the answer up after checking both indexes against the 8 x 4 table. Kind 7 with button 2
// gives 8; kind 1 with button 1, or any index out of range, gives -1.
int TpAlertMessageController::answerCode(int buttonKind, int buttonIndex) {
    if (buttonKind < 0 || buttonKind > 7 || buttonIndex < 0 || buttonIndex > 3) {
        return -1;
    }
    return kAnswers[buttonKind][buttonIndex];
}

// ---- the window's controller ------------------------------------------------------------------------------

TpWinAlertMessageController::TpWinAlertMessageController() : m_dialog(new TpWin32AlertMessageDialog(this)) {}

TpWinAlertMessageController::~TpWinAlertMessageController() {
    delete m_dialog;
}

// Made on first use and kept until the program ends. All callers share its fields, so each alert
// overwrites the outcome of the one before.
TpWinAlertMessageController& TpWinAlertMessageController::instance() {
    static TpWinAlertMessageController controller;
    return controller;
}

// The result tells only whether there was an owner window to open the dialog over, not what was
// answered.
bool TpWinAlertMessageController::run(TpDialogOwner* parentWindowController) {
    const HWND owner = parentWindowController != nullptr ? parentWindowController->mainFrameWindow() : nullptr;
    if (owner == nullptr) {
        return false;
    }
    m_dialog->runModal(TpWin32AlertMessageDialog::kTemplate, owner);
    return true;
}

// Does nothing without an open window, and leaves pressedButton and result as they are.
void TpWinAlertMessageController::close() {
    if (m_dialog->windowHandle() != nullptr) {
        EndDialog(m_dialog->windowHandle(), IDOK);
    }
}

void TpWinAlertMessageController::setEnabled(bool enabled) {
    const HWND window = m_dialog->windowHandle();
    if (window == nullptr) {
        return;
    }
    EnableWindow(window, enabled);
    if (enabled) {
        // Enabling also brings the alert to the front; disabling changes nothing else.
        SetForegroundWindow(window);
    }
}

// ---- the dialog -------------------------------------------------------------------------------------------

TpWin32AlertMessageDialog::~TpWin32AlertMessageDialog() {
    delete m_logo;
}

void TpWin32AlertMessageDialog::loadLogo() {
    omWinResourceManager* resources = omWinResourceManager::current();
    if (resources == nullptr) {
        return;
    }
    const float previous = resources->scaleFactor;
    // The scale belongs to the shared resource manager, so it is changed for this one load and
    // then put back.
    resources->scaleFactor = dpiScaleForWindow(windowHandle());
    Gdiplus::Bitmap* logo = resources->loadBitmap(IString(u"analyticsLogo.png"), true);
    resources->scaleFactor = previous;
    // This also runs on a DPI change, so the previous bitmap is freed before the new one takes its
    // place.
    delete m_logo;
    m_logo = logo;
}

void TpWin32AlertMessageDialog::setUpButtons() {
    const int kind = m_controller->kind;
    if (kind == 0) {
        bool hidden = false;
        for (int i = 0; i < 4; ++i) {
            // Once one text is empty, all later buttons are hidden too: "Yes", "", "No" shows only
            // "Yes".
            hidden = hidden || m_controller->buttonTexts[i].isEmpty();
            hideItem(kButtons[i], hidden);
            if (!hidden) {
                setItemText(kButtons[i], m_controller->buttonTexts[i]);
            }
        }
        return;
    }
    static const char16_t* const openTexts[] = {u"Cancel", u"Open as a Copy", u"Open"};
    static const char16_t* const okTexts[] = {u"Cancel", u"OK"};
    // Kind 7 shows three buttons whose order matches its answers: Cancel gives 2, Open as a Copy 9
    // and Open 8. A kind other than 0 or 7 shows Cancel and OK.
    const bool open = kind == 7;
    const int shown = open ? 3 : 2;
    for (int i = 0; i < 4; ++i) {
        hideItem(kButtons[i], i >= shown);
        if (i < shown) {
            setItemText(kButtons[i], smallLocalized(open ? openTexts[i] : okTexts[i]));
        }
    }
}

INT_PTR TpWin32AlertMessageDialog::onInitDialog() {
    loadLogo();
    setItemText(kHeading, m_controller->heading);
    setItemText(kMessage, m_controller->message);
    setUpButtons();
    return 1;
}

INT_PTR TpWin32AlertMessageDialog::onCommand(int code, int id) {
    (void)code;
    for (int i = 0; i < 4; ++i) {
        if (id == kButtons[i]) {
            // The outcome is stored before the dialog ends, so it is there when run returns.
            m_controller->pressedButton = i;
            const int answer = TpAlertMessageController::answerCode(m_controller->kind, i);
            // An answer of -1 keeps the result that was set earlier.
            if (answer != -1) {
                m_controller->result = answer;
            }
            EndDialog(windowHandle(), id);
            return 1;
        }
    }
    // Escape ends the dialog as its close box does.
    if (id == IDCANCEL) {
        // Reached only when no button has this id, so pressedButton stays -1.
        return onClose();
    }
    return 0;
}

INT_PTR TpWin32AlertMessageDialog::onClose() {
    m_controller->close();
    return 1;
}

INT_PTR TpWin32AlertMessageDialog::onDrawItem(DRAWITEMSTRUCT* item) {
    // Only the logo is drawn here; 0 reports other controls as not handled.
    if (item->CtlID != static_cast<UINT>(kLogo)) {
        return 0;
    }
    drawImageFitted(item, m_logo);
    return 1;
}

void TpWin32AlertMessageDialog::onDpiChanged() {
    // The logo is loaded at the new scale first, so the repaint asked for next uses the new
    // bitmap.
    loadLogo();
    InvalidateRect(getItem(kLogo), nullptr, true);
}
