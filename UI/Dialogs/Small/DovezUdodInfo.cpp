/*
 * Values flow one way: update() reads the counters and hands each to a virtual setter, the
 * window's controller forwards it to its dialog, and the dialog formats it into a control. Showing
 * the window and pressing the update button both go through update(). Closing the window by hand
 * only hides it; closeDovezUdodInfo alone destroys it and frees the controller, which owns the
 * dialog.
 */
#include "UI/Dialogs/Small/DovezUdodInfo.h"

#include <cstdio>

#include "Base/MemoryManager.h"
#include "Base/SmartImageCache.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImagePageCache.h"
#include "UI/Dialogs/Framework/DialogHooks.h"
#include "native/Constants.h"
#include "native/Dialogs.h"
#include "native/Windows.h"

using namespace native;

// ---- the portable controller ------------------------------------------------------------------------------

void TpDovezUdodInfoController::update() {
    // Written ahead of the cache check, so this field advances even when the other fields keep
    // their earlier contents.
    setUpdatesPerformed(++m_updates);
    // The page cache is made with the first smart image; before that there is nothing to read.
    if (SmartImageCache::instance() == nullptr) {
        return;
    }
    SmartImagePageCache& cache = SmartImagePageCache::get();
    // A ratio of 0.875 becomes 87.5 here and reads "87.5%" in the field.
    setCacheHitRatio(cache.hitRatio() * 100.0f);
    setCacheHits(static_cast<int>(cache.hits));
    setCacheMisses(static_cast<int>(cache.misses));
    // Bytes become whole kilobytes, rounded down: 1572864 bytes show as "1536K" and 2047 bytes as
    // "1K". The shift comes before the narrowing cast, so totals beyond 32 bits of bytes still
    // fit.
    setImageCacheSize(static_cast<unsigned>(omMemoryUsedBytes() >> 10));
    setMaxImageCacheSize(static_cast<unsigned>(cache.budget >> 10));
    setMemoryImageCount(ilKVMemoryImg::instanceCount());
    setSmartImageCount(cache.liveImages);
    // Nothing counts layer stacks for this window.
    setLayerStackCount(0);
}

// ---- the window's controller ------------------------------------------------------------------------------

TpWinDovezUdodInfoController::TpWinDovezUdodInfoController() : m_dialog(new TpWin32DovezUdodInfoDialog(this)) {}

TpWinDovezUdodInfoController::~TpWinDovezUdodInfoController() {
    delete m_dialog;
}

// Without an owner window the && stops before createModeless, so no window is made and the result
// is false.
bool TpWinDovezUdodInfoController::open(TpDialogOwner* windowController) {
    const HWND owner = windowController != nullptr ? windowController->mainFrameWindow() : nullptr;
    return owner != nullptr && m_dialog->createModeless(TpWin32DovezUdodInfoDialog::kTemplate, owner);
}

void TpWinDovezUdodInfoController::show() {
    // There is no handle until a window has been created; show, hide and close then do nothing.
    if (m_dialog->windowHandle() != nullptr) {
        ShowWindow(m_dialog->windowHandle(), SW_SHOW);
    }
}

void TpWinDovezUdodInfoController::hide() {
    if (m_dialog->windowHandle() != nullptr) {
        ShowWindow(m_dialog->windowHandle(), SW_HIDE);
    }
}

void TpWinDovezUdodInfoController::close() {
    if (m_dialog->windowHandle() != nullptr) {
        DestroyWindow(m_dialog->windowHandle());
    }
}

void TpWinDovezUdodInfoController::setCacheHitRatio(float percent) { m_dialog->setCacheHitRatio(percent); }
void TpWinDovezUdodInfoController::setCacheHits(int value) { m_dialog->setCacheHits(value); }
void TpWinDovezUdodInfoController::setCacheMisses(int value) { m_dialog->setCacheMisses(value); }
void TpWinDovezUdodInfoController::setImageCacheSize(unsigned kilobytes) { m_dialog->setImageCacheSize(kilobytes); }
void TpWinDovezUdodInfoController::setMaxImageCacheSize(unsigned kilobytes) { m_dialog->setMaxImageCacheSize(kilobytes); }
void TpWinDovezUdodInfoController::setMemoryImageCount(int value) { m_dialog->setMemoryImageCount(value); }
void TpWinDovezUdodInfoController::setPagedOutSize(unsigned kilobytes) { m_dialog->setPagedOutSize(kilobytes); }
void TpWinDovezUdodInfoController::setSmartImageCount(int value) { m_dialog->setSmartImageCount(value); }
void TpWinDovezUdodInfoController::setUpdatesPerformed(int value) { m_dialog->setUpdatesPerformed(value); }
void TpWinDovezUdodInfoController::setLayerStackCount(int value) { m_dialog->setLayerStackCount(value); }

// ---- the dialog -------------------------------------------------------------------------------------------

INT_PTR TpWin32DovezUdodInfoDialog::onClose() {
    // Goes through the controller rather than destroying the window, so the handle stays valid and
    // the next show needs no new window.
    m_controller->hide();
    return 1;
}

INT_PTR TpWin32DovezUdodInfoDialog::onCommand(int code, int id) {
    // Reacts to this id whatever the notification code, while the cancel branch also demands
    // BN_CLICKED. That constant is 0, the code Windows also sends with IDCANCEL when Escape is
    // pressed in a dialog.
    if (id == kForceUpdate) {
        m_controller->update();
        return 1;
    }
    if (id == IDCANCEL && code == BN_CLICKED) {
        return onClose();
    }
    return 0;
}

void TpWin32DovezUdodInfoDialog::setText(int id, const char* text) {
    setItemText(id, omString::IString(text, omString::kUTF8Encoding));
}

void TpWin32DovezUdodInfoDialog::setUnsigned(int id, int value) {
    // The text is written as unsigned, so a negative count would appear as a large number: -1
    // gives 4294967295.
    SetDlgItemInt(windowHandle(), id, static_cast<UINT>(value), false);
}

void TpWin32DovezUdodInfoDialog::setKilobytes(int id, unsigned kilobytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%uK", kilobytes);
    setText(id, text);
}

void TpWin32DovezUdodInfoDialog::setCacheHitRatio(float percent) {
    // Large enough for the longest finite float: 39 digits, the point, one decimal, the percent
    // sign and the terminator need 43 characters, or 44 with a minus sign.
    char text[48];
    std::snprintf(text, sizeof text, "%.1f%%", static_cast<double>(percent));
    setText(kHitRatio, text);
}

void TpWin32DovezUdodInfoDialog::setCacheHits(int value) { setUnsigned(kCacheHits, value); }
void TpWin32DovezUdodInfoDialog::setCacheMisses(int value) { setUnsigned(kCacheMisses, value); }
void TpWin32DovezUdodInfoDialog::setImageCacheSize(unsigned kilobytes) { setKilobytes(kImageCacheSize, kilobytes); }
void TpWin32DovezUdodInfoDialog::setMaxImageCacheSize(unsigned kilobytes) { setKilobytes(kMaxImageCacheSize, kilobytes); }
void TpWin32DovezUdodInfoDialog::setMemoryImageCount(int value) { setUnsigned(kMemoryImageCount, value); }
void TpWin32DovezUdodInfoDialog::setPagedOutSize(unsigned kilobytes) { setKilobytes(kPagedOut, kilobytes); }
void TpWin32DovezUdodInfoDialog::setSmartImageCount(int value) { setUnsigned(kSmartImageCount, value); }
void TpWin32DovezUdodInfoDialog::setUpdatesPerformed(int value) { setUnsigned(kUpdatesPerformed, value); }
void TpWin32DovezUdodInfoDialog::setLayerStackCount(int value) { setUnsigned(kLayerStackCount, value); }

// ---- the commands -----------------------------------------------------------------------------------------

void showDovezUdodInfo(TpDialogOwner* windowController) {
    if (TpDovezUdodInfoController::instance() == nullptr) {
        auto* controller = new TpWinDovezUdodInfoController;
        TpDovezUdodInfoController::s_instance = controller;
        controller->open(windowController);
    }
    TpDovezUdodInfoController::instance()->show();
    // Runs on each call, not just the first, so a window that was hidden comes back with current
    // values.
    TpDovezUdodInfoController::instance()->update();
}

void hideDovezUdodInfo() {
    // Does not create the instance: hiding a window that was never shown has no effect.
    if (TpDovezUdodInfoController* controller = TpDovezUdodInfoController::instance()) {
        controller->hide();
    }
}

void closeDovezUdodInfo() {
    if (TpDovezUdodInfoController* controller = TpDovezUdodInfoController::instance()) {
        // The window goes first, because DestroyWindow delivers its messages before it returns and
        // the dialog object must still exist to receive them. Clearing the pointer last lets a
        // later show build a new instance.
        controller->close();
        delete controller;
        TpDovezUdodInfoController::s_instance = nullptr;
    }
}
