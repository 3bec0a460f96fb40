/*
 * Shows a modal progress dialog while a threaded task works and closes it when the task is done. A
 * controller made for each run stands between the task's runner and the window: it answers the
 * dialog's questions from the runner and passes a Cancel press on to it. After the dialog opens, a
 * 100 ms tick drives everything: it copies progress and title into the window, runs one idle task
 * and checks for the end. The tick's timer and target window are file-wide state, so they serve
 * one dialog at a time and are cleared by stopTicks.
 */
#include "AutoSave/Tasks/ProgressDialog.h"

#include <algorithm>

#include "AutoSave/Tasks/ThreadedTaskRunner.h"
#include "Base/Utility/IdleTasks.h"
#include "Platform/WinResourceManager.h"
#include "Session/Application/Application.h"
#include "Session/Application/ApplicationSeams.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "native/Constants.h"
#include "native/Gdi.h"
#include "native/Gdiplus.h"
#include "native/Timers.h"
#include "native/Windows.h"

using namespace native;
using omString::IString;

namespace {

TpProgressController* g_current = nullptr;
// The tick of the shown dialog. The platform layer's timers are thread timers, so a thread timer of the
// dialog's own hands each tick to it as its WM_TIMER 9988 (the modal run's loop dispatches it).
UINT_PTR g_tickTimer = 0;
HWND g_tickWindow = nullptr;

// A timer set without a window calls back here and not into a dialog, so the target comes from
// g_tickWindow. A tick that arrives after stopTicks finds null and does nothing.
void tick(HWND, UINT, UINT_PTR, DWORD) {
    if (g_tickWindow != nullptr)
        SendMessage(g_tickWindow, WM_TIMER, TpWin32ProgressDialog::kTimer, 0);
}

// Can be repeated: the id is zeroed after the kill, so a second call kills nothing. The final tick
// and the return of runModalOver both call it for the same dialog.
void stopTicks() {
    if (g_tickTimer != 0)
        KillTimer(nullptr, g_tickTimer);
    g_tickTimer = 0;
    g_tickWindow = nullptr;
}

HWND applicationFrame() {
    if (!TpApplication::exists())
        return nullptr;
    TpMainWindowController* controller = TpApplication::instance()->mainWindowController();
    return controller != nullptr ? static_cast<HWND>(controller->mainWindowHandle()) : nullptr;
}

}  // namespace

// ---- controllers ---------------------------------------------------------------------------------------

bool TpProgressController::runModal(TpThreadedTaskRunner& runner) {
    TpProgressController* controller = create();
    // Set before run, because code called from the modal loop finds the running controller through
    // current().
    g_current = controller;
    controller->attach(&runner);
    const bool answer = controller->run(applicationFrame());
    // The controller's destructor deletes the dialog object as well, so neither outlives this
    // call.
    delete controller;
    g_current = nullptr;
    return answer;
}

TpProgressController* TpProgressController::create() {
    return new TpWinProgressController;
}

TpProgressController* TpProgressController::current() {
    return g_current;
}

IString TpProgressController::title() {
    return m_runner != nullptr ? m_runner->title() : IString();
}

IString TpProgressController::detailTitle() {
    return m_runner != nullptr ? m_runner->detailTitle() : IString();
}

IString TpProgressController::detailText() {
    return m_runner != nullptr ? m_runner->detailText() : IString();
}

double TpProgressController::progress() {
    return m_runner != nullptr ? double(m_runner->progress()) : 0.0;
}

// Without a runner there is nothing to wait for, so the first tick already closes the dialog.
bool TpProgressController::isDone() {
    return m_runner == nullptr || m_runner->isDone();
}

bool TpProgressController::isCancellable() {
    return m_runner != nullptr && m_runner->isCancellable();
}

bool TpProgressController::wantsDetailedDialog() {
    return m_runner != nullptr && m_runner->wantsDetailedDialog();
}

void TpProgressController::cancel() {
    if (m_runner != nullptr)
        m_runner->cancel();
    else
        close();
}

TpWinProgressController::~TpWinProgressController() {
    delete m_dialog;
}

bool TpWinProgressController::run(HWND parent) {
    delete m_dialog;
    // The kind of dialog is chosen once, here; a task that changes its answer later does not
    // change the window.
    m_dialog = wantsDetailedDialog() ? new TpWin32ProgressExDialog(*this) : new TpWin32ProgressDialog(*this);
    return m_dialog->runModalOver(parent);
}

void TpWinProgressController::close() {
    if (m_dialog == nullptr || m_dialog->windowHandle() == nullptr)
        return;
    // A tick may have greyed Cancel, and a disabled control cannot take the keyboard focus, so it
    // is enabled before the focus moves to it.
    setCancelEnabled(true);
    m_dialog->focusItem(TpWin32ProgressDialog::kCancel);
    EndDialog(m_dialog->windowHandle(), 0);
}

void TpWinProgressController::setCancelEnabled(bool enabled) {
    if (m_dialog != nullptr)
        m_dialog->enableItem(TpWin32ProgressDialog::kCancel, enabled);
}

void TpWinProgressController::setProgress(double fraction) {
    if (m_dialog != nullptr)
        m_dialog->setBarPosition(fraction);
}

// ---- the dialog ------------------------------------------------------------------------------------------

bool TpWin32ProgressDialog::runModalOver(HWND parent) {
    // close() ends the dialog with 0, so a run that finishes by itself answers false. The runner
    // does not use this answer; it looks at its own done flag.
    const bool ended = runModal(templateId(), parent) != 0;
    stopTicks();
    return ended;
}

void TpWin32ProgressDialog::setBarPosition(double fraction) {
    // Clamped before the cast to unsigned, which a negative value must not reach. With the bar's
    // range of 0 to 1000, 0.5 becomes position 500 and 1.7 becomes 1000.
    const float clamped = std::clamp(float(fraction), 0.0f, 1.0f);
    SendMessage(getItem(barId()), PBM_SETPOS, static_cast<WPARAM>(static_cast<unsigned>(clamped * 1000.0f)), 0);
}

void TpWin32ProgressDialog::focusItem(int id) {
    if (HWND item = getItem(id))
        SetFocus(item);
}

INT_PTR TpWin32ProgressDialog::onInitDialog() {
    SendMessage(getItem(barId()), PBM_SETRANGE, 0, MAKELPARAM(0, 1000));
    // Ends a timer left by an earlier dialog before its id is overwritten.
    stopTicks();
    g_tickWindow = windowHandle();
    // With a null window the system chooses the timer's id, so the returned one is kept for
    // KillTimer. kTimer reaches the dialog only as the parameter of the message that tick sends.
    g_tickTimer = SetTimer(nullptr, kTimer, 100, &tick);
    const bool cancellable = m_controller.isCancellable();
    m_cancelDisabled = !cancellable;
    enableItem(kCancel, cancellable);
    setTitle(m_controller.title());
    return 1;
}

INT_PTR TpWin32ProgressDialog::onCommand(int code, int id) {
    if (id != kCancel || code != BN_CLICKED)
        return 0;
    // The dialog stays until the body has returned.
    m_controller.cancel();
    return 1;
}

INT_PTR TpWin32ProgressDialog::onTimer(UINT_PTR id) {
    (void)id;
    setBarPosition(m_controller.progress());
    // Works one way: once the button is grey the flag keeps later ticks from asking again, even if
    // the task became cancellable once more.
    if (!m_cancelDisabled && !m_controller.isCancellable()) {
        enableItem(kCancel, false);
        m_cancelDisabled = true;
    }
    setTitle(m_controller.title());
    // Runs before the done check, so a completion delivered by this idle task closes the dialog in
    // the same tick and not 100 ms later.
    omUtil::IdleTasks::instance()->runOne();
    if (m_controller.isDone()) {
        // The timer goes first, so no further tick is sent to a dialog that is ending.
        stopTicks();
        m_controller.close();
    }
    return 1;
}

TpWin32ProgressExDialog::~TpWin32ProgressExDialog() {
    if (m_headlineFont != nullptr)
        DeleteFont(m_headlineFont);
}

// Runs at the start and again after a DPI change. The member is cleared with the old font, so an
// early return leaves null and the destructor does not delete the same handle twice.
void TpWin32ProgressExDialog::makeHeadlineFont() {
    if (m_headlineFont != nullptr) {
        DeleteFont(m_headlineFont);
        m_headlineFont = nullptr;
    }
    LOGFONTW font;
    if (!GetDefaultGuiFont(&font))
        return;
    const std::u16string face = u"Microsoft Sans Serif";
    // The whole array is zeroed first, so the copied name is null-terminated and nothing of the
    // default face's name remains behind it.
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    std::copy(face.begin(), face.end(), font.lfFaceName);
    font.lfWeight = FW_BOLD;
    // A negative height asks for the height of the characters and not of the cell; a scaled value
    // of 24 is passed as -24.
    font.lfHeight = -scaleByWindowDpi(12, windowHandle());
    m_headlineFont = CreateFontIndirectW(&font);
    SendMessage(getItem(kHeadline), WM_SETFONT, reinterpret_cast<WPARAM>(m_headlineFont), MAKELPARAM(1, 0));
}

INT_PTR TpWin32ProgressExDialog::onInitDialog() {
    TpWin32ProgressDialog::onInitDialog();
    makeHeadlineFont();
    // Both lines of text are set once; the ticks refresh only the bar and the caption.
    setItemText(kHeadline, m_controller.detailTitle());
    setItemText(kText, m_controller.detailText());
    return 1;
}

void TpWin32ProgressExDialog::onDpiChanged() {
    makeHeadlineFont();
}

INT_PTR TpWin32ProgressExDialog::onDrawItem(DRAWITEMSTRUCT* item) {
    if (item->CtlID != static_cast<UINT>(kLogo))
        return 0;
    omWinResourceManager* resources = omWinResourceManager::current();
    if (resources == nullptr)
        return 1;
    // The scale factor belongs to the shared resource manager. It is changed only for this load
    // and put back at once, so other bitmaps keep their scale.
    const float previous = resources->scaleFactor;
    resources->scaleFactor = dpiScaleForWindow(windowHandle());
    Gdiplus::Bitmap* logo = resources->loadBitmap(IString(u"analyticsLogo.png"), true);
    resources->scaleFactor = previous;
    if (logo != nullptr) {
        drawImageFitted(item, logo);
        delete logo;
    }
    return 1;
}
